// The ADC driver: analogue conversions of port pins in ADC mode, run on the
// driver's own worker thread at one pass per master-clock millisecond.
#pragma once

#include "Std_Types.h"

#define ADC_MODULE_ID 123u
#define ADC_VENDOR_ID 0x7FFFu
#define ADC_SW_MAJOR_VERSION 1u
#define ADC_SW_MINOR_VERSION 0u
#define ADC_SW_PATCH_VERSION 38u

// Service ids.
#define ADC_SID_INIT 0x00u
#define ADC_SID_DEINIT 0x01u
#define ADC_SID_START_GROUP_CONVERSION 0x02u
#define ADC_SID_STOP_GROUP_CONVERSION 0x03u
#define ADC_SID_READ_GROUP 0x04u
// The values skipped before this one, 0x05 and 0x06, belong to the standard's hardware trigger
// services, which have no id here. Keep the gap, as the ids are reported with errors.
#define ADC_SID_ENABLE_GROUP_NOTIFICATION 0x07u
#define ADC_SID_DISABLE_GROUP_NOTIFICATION 0x08u
#define ADC_SID_GET_GROUP_STATUS 0x09u
#define ADC_SID_GET_VERSION_INFO 0x0Au
#define ADC_SID_GET_STREAM_LAST_POINTER 0x0Bu
#define ADC_SID_SETUP_RESULT_BUFFER 0x0Cu

// Development errors.
#define ADC_E_UNINIT 0x0Au
#define ADC_E_BUSY 0x0Bu
#define ADC_E_IDLE 0x0Cu
#define ADC_E_ALREADY_INITIALIZED 0x0Du
#define ADC_E_PARAM_CONFIG 0x0Eu
#define ADC_E_PARAM_POINTER 0x14u
#define ADC_E_PARAM_GROUP 0x15u
#define ADC_E_NOTIF_CAPABILITY 0x18u
#define ADC_E_BUFFER_UNINIT 0x19u

typedef uint32 Adc_ChannelType;  // a port pin id
typedef uint32 Adc_GroupType;
// Results and channel limits share this signed 32-bit type, so they compare without conversion.
// Result buffers must be arrays of it, not of 16-bit values.
typedef sint32 Adc_ValueGroupType;
typedef uint8 Adc_GroupPriorityType;
typedef uint32 Adc_StreamNumSampleType;
// The callback gets no argument, so it can't tell which group finished; groups that need telling
// apart need separate functions.
typedef void (*Adc_NotificationType)(void);

// In the standard's terms, completed means that a result is available but the stream buffer isn't
// full yet, while stream completed means that all requested samples are there.
typedef enum { ADC_IDLE = 0, ADC_BUSY = 1, ADC_COMPLETED = 2, ADC_STREAM_COMPLETED = 3 } Adc_StatusType;
typedef enum {
  ADC_RANGE_UNDER_LOW = 0,
  ADC_RANGE_BETWEEN = 1,
  ADC_RANGE_OVER_HIGH = 2,
  ADC_RANGE_ALWAYS = 3,
  ADC_RANGE_NOT_UNDER_LOW = 4,
  ADC_RANGE_NOT_BETWEEN = 5,
  ADC_RANGE_NOT_OVER_HIGH = 6
} Adc_ChannelRangeSelectType;
typedef enum { ADC_ACCESS_MODE_SINGLE = 0, ADC_ACCESS_MODE_STREAMING = 1 } Adc_GroupAccessModeType;
typedef enum { ADC_CONV_MODE_ONESHOT = 0, ADC_CONV_MODE_CONTINUOUS = 1 } Adc_GroupConvModeType;
typedef enum { ADC_STREAM_BUFFER_LINEAR = 0, ADC_STREAM_BUFFER_CIRCULAR = 1 } Adc_StreamBufferModeType;

typedef struct {
  Adc_ChannelType Id;
  Adc_ChannelRangeSelectType RangeSelect;
  Adc_ValueGroupType MinValue;
  Adc_ValueGroupType MaxValue;
} Adc_ChannelConfigType;

// Channels points to an array of pointers, and NumChannels must match its length, as nothing else
// marks the end. A result buffer needs NumChannels times NumSamples values: 8 channels with 4
// samples each take 32.
typedef struct {
  Adc_GroupType Id;
  uint32 Index;  // the position of the group's device
  Adc_NotificationType Notification;
  const Adc_ChannelConfigType* const* Channels;
  uint32 NumChannels;
  Adc_GroupPriorityType Priority;
  Adc_StreamNumSampleType NumSamples;  // samples per channel in the result buffer
  Adc_GroupAccessModeType AccessMode;
  Adc_GroupConvModeType ConversionMode;
  // Matters for streaming access only: a linear buffer ends the conversion when full, a circular
  // one starts again at its beginning.
  Adc_StreamBufferModeType StreamingMode;
} Adc_GroupConfigType;

typedef struct {
  const Adc_GroupConfigType* Groups;
  uint32 NumGroups;
} Adc_HwUnitConfigType;

// Root of a read-only tree of units, groups and channels, where each level holds a pointer and a
// count. Group ids are numbered across units, as group 1 on unit 1 shows, so finding a group by id
// may mean looking through more than one unit.
typedef struct Adc_ConfigType_s {
  const Adc_HwUnitConfigType* HwUnits;
  uint32 NumHwUnits;
  Adc_GroupType HighestGroupId;
} Adc_ConfigType;

// The generated configuration: group 0 (channels 16 to 23) on unit 0,
// group 1 (channels 48 to 51) on unit 1.
extern const Adc_ConfigType Adc_ConfigData;

extern "C" {
void Adc_Init(const Adc_ConfigType* ConfigPtr);
void Adc_DeInit(void);
Std_ReturnType Adc_SetupResultBuffer(Adc_GroupType Group, Adc_ValueGroupType* DataBufferPtr);
Std_ReturnType Adc_ReadGroup(Adc_GroupType Group, Adc_ValueGroupType* DataBufferPtr);
Adc_StatusType Adc_GetGroupStatus(Adc_GroupType Group);
// The double pointer receives an address inside the result buffer instead of copied values, so
// that buffer must stay valid while the caller uses it.
Adc_StreamNumSampleType Adc_GetStreamLastPointer(Adc_GroupType Group, Adc_ValueGroupType** PtrToSamplePtr);
void Adc_GetVersionInfo(Std_VersionInfoType* versioninfo);
void Os_Entry_Adc_IrqHandler(void);
}

// These functions sit outside the C linkage block, so only C++ code can call them by these names.
void Adc_Impl_Init(const Adc_ConfigType* configPtr);
void Adc_Impl_DeInit();
Std_ReturnType Adc_Impl_SetupResultBuffer(Adc_GroupType groupId, Adc_ValueGroupType* dataBufferPtr);
Std_ReturnType Adc_Impl_ReadGroup(Adc_GroupType groupId, Adc_ValueGroupType* dataBufferPtr);
Adc_StatusType Adc_Impl_GetGroupStatus(Adc_GroupType groupId);
Adc_StreamNumSampleType Adc_Impl_GetStreamLastPointer(Adc_GroupType groupId, Adc_ValueGroupType** ptrToSamplePtr);
void Adc_Impl_GetVersionInfo(Std_VersionInfoType* versioninfo);
// The group control services exist only under these names.
void Adc_Impl_StartGroupConversion(Adc_GroupType groupId);
// Like the other group control services this returns nothing, so a caller can't learn of a
// rejected request from the call itself.
void Adc_Impl_StopGroupConversion(Adc_GroupType groupId);
void Adc_Impl_EnableGroupNotification(Adc_GroupType groupId);
void Adc_Impl_DisableGroupNotification(Adc_GroupType groupId);
// The status without a development error (for the group devices).
Adc_StatusType Adc_Impl_GetGroupStatusQuiet(Adc_GroupType groupId);
void Adc_Impl_Irq();

// Bridge to the devices (AdcDevice.cpp).
void Adc_Device_UpdateValues(uint32 groupIndex, uint32 interval, const Adc_ValueGroupType* values);
// Takes one of the service ids and one of the development errors defined above; swapping them
// would compile unnoticed, since all three parameters have the same type.
void Adc_Device_RaiseDETError(uint32 instanceId, uint32 apiId, uint32 errorId);
void Adc_Device_RaiseStatus(boolean initialised);
void Adc_Device_RaiseIrq();
