// The GPT driver: general-purpose timer channels that count timer ticks of a
// configured frequency on the master clock.
#pragma once

#include "Std_Types.h"

#define GPT_MODULE_ID 100u
#define GPT_VENDOR_ID 0x7FFFu
#define GPT_SW_MAJOR_VERSION 1u
#define GPT_SW_MINOR_VERSION 0u
#define GPT_SW_PATCH_VERSION 38u

// Service ids.
#define GPT_SID_GET_VERSION_INFO 0x00u
#define GPT_SID_INIT 0x01u
#define GPT_SID_DEINIT 0x02u
#define GPT_SID_GET_TIME_ELAPSED 0x03u
#define GPT_SID_GET_TIME_REMAINING 0x04u
#define GPT_SID_START_TIMER 0x05u
#define GPT_SID_STOP_TIMER 0x06u
#define GPT_SID_ENABLE_NOTIFICATION 0x07u
#define GPT_SID_DISABLE_NOTIFICATION 0x08u
#define GPT_SID_SET_MODE 0x09u
#define GPT_SID_DISABLE_WAKEUP 0x0Au
#define GPT_SID_ENABLE_WAKEUP 0x0Bu

// Development errors.
#define GPT_E_UNINIT 0x0Au
#define GPT_E_BUSY 0x0Bu
#define GPT_E_ALREADY_INITIALIZED 0x0Du
#define GPT_E_PARAM_CHANNEL 0x14u
#define GPT_E_PARAM_VALUE 0x15u
#define GPT_E_PARAM_POINTER 0x16u
#define GPT_E_PARAM_MODE 0x1Fu

typedef uint32 Gpt_ChannelType;
typedef uint32 Gpt_ValueType;
typedef uint32 Gpt_WakeupSourceType;
typedef void (*Gpt_NotificationType)(void);

typedef enum { GPT_MODE_NORMAL = 0, GPT_MODE_SLEEP = 1 } Gpt_ModeType;
typedef enum {
  GPT_DRIVER_MODE_UNINITIALIZED = 0,
  GPT_DRIVER_MODE_NORMAL = 1,
  GPT_DRIVER_MODE_SLEEP = 2
} Gpt_DriverModeType;
typedef enum {
  GPT_CHANNEL_STATE_UNKNOWN = 0,
  GPT_CHANNEL_STATE_INITIALIZED = 1,
  GPT_CHANNEL_STATE_RUNNING = 2,
  GPT_CHANNEL_STATE_STOPPED = 3,
  GPT_CHANNEL_STATE_EXPIRED = 4
} Gpt_ChannelStateType;

typedef struct {
  Gpt_ChannelType Id;
  Gpt_NotificationType NotifyFunction;  // may be null
  boolean WakeupEnabled;                // the channel may be used for wakeup
  Gpt_WakeupSourceType WakeupSourceId;
  double Frequency;  // timer ticks per second
  boolean OneShot;
} Gpt_ChannelConfigType;

typedef struct Gpt_ConfigType_s {
  uint32 ChannelCount;
  const Gpt_ChannelConfigType* Channels;
} Gpt_ConfigType;

// The generated configuration: channels 1, 2, 3, 0 at 1 Hz, continuous.
extern const Gpt_ConfigType Gpt_ConfigData;
#define GPT_CHANNEL_COUNT 4u

extern "C" {
void Gpt_Init(const Gpt_ConfigType* ConfigPtr);
void Gpt_DeInit(void);
void Gpt_GetVersionInfo(Std_VersionInfoType* VersionInfoPtr);
Gpt_ValueType Gpt_GetTimeElapsed(Gpt_ChannelType Channel);
Gpt_ValueType Gpt_GetTimeRemaining(Gpt_ChannelType Channel);
void Gpt_StartTimer(Gpt_ChannelType Channel, Gpt_ValueType Value);
void Gpt_StopTimer(Gpt_ChannelType Channel);
void Os_Entry_Gpt_IrqHandler(void);
}

// The driver's own entry points (also used by the devices' actions, with
// fromAction true: the error then goes to the device only).
void Gpt_Impl_Init(const Gpt_ConfigType* configPtr);
void Gpt_Impl_DeInit();
void Gpt_Impl_GetVersionInfo(Std_VersionInfoType* versioninfo);
boolean Gpt_Impl_GetTimeElapsed(Gpt_ChannelType channel, Gpt_ValueType* value);
boolean Gpt_Impl_GetTimeRemaining(Gpt_ChannelType channel, Gpt_ValueType* value);
boolean Gpt_Impl_StartTimer(Gpt_ChannelType channel, Gpt_ValueType value, boolean fromAction);
boolean Gpt_Impl_StopTimer(Gpt_ChannelType channel, boolean fromAction);
boolean Gpt_Impl_EnableNotification(Gpt_ChannelType channel, boolean fromAction);
boolean Gpt_Impl_DisableNotification(Gpt_ChannelType channel, boolean fromAction);
boolean Gpt_Impl_SetMode(uint32 mode, boolean fromAction);
boolean Gpt_Impl_EnableWakeup(Gpt_ChannelType channel, boolean fromAction);
boolean Gpt_Impl_DisableWakeup(Gpt_ChannelType channel, boolean fromAction);
void Gpt_Impl_IrqHandler();
