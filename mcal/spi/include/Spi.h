// The SPI handler/driver: types, configuration types and services. Every
// slave on the simulated bus is a device that a tool plays (SpiDevice.h).
#pragma once

#include "Std_Types.h"

#define SPI_MODULE_ID 83u
#define SPI_VENDOR_ID 0x7FFFu
#define SPI_INSTANCE_ID 0u

typedef uint8 Spi_ChannelType;
typedef uint16 Spi_JobType;
typedef uint8 Spi_SequenceType;
typedef uint8 Spi_HWUnitType;
typedef uint16 Spi_NumberOfDataType;
typedef uint8 Spi_DataBufferType;
#define SPI_DATATYPE Spi_DataBufferType
typedef void (*Spi_NotificationType)(void);

typedef uint8 Spi_StatusType;
#define SPI_UNINIT 0u
#define SPI_IDLE 1u
#define SPI_BUSY 2u

typedef uint8 Spi_JobResultType;
#define SPI_JOB_OK 0u
#define SPI_JOB_PENDING 1u
#define SPI_JOB_FAILED 2u
#define SPI_JOB_QUEUED 3u

typedef uint8 Spi_SeqResultType;
#define SPI_SEQ_OK 0u
#define SPI_SEQ_PENDING 1u
#define SPI_SEQ_FAILED 2u
#define SPI_SEQ_CANCELED 3u

typedef uint8 Spi_AsyncModeType;
#define SPI_POLLING_MODE 0u
#define SPI_INTERRUPT_MODE 1u

typedef uint8 Spi_StatusRegisterType;
#define SPI_STATUS_REGISTER_NORMAL 0u
#define SPI_STATUS_REGISTER_ERROR 1u

// Service ids.
#define SPI_SID_INIT 0u
#define SPI_SID_DEINIT 1u
#define SPI_SID_WRITEIB 2u
#define SPI_SID_ASYNCTRANSMIT 3u
#define SPI_SID_READIB 4u
#define SPI_SID_SETUPEB 5u
#define SPI_SID_GETSTATUS 6u
#define SPI_SID_GETJOBRESULT 7u
#define SPI_SID_GETSEQUENCERESULT 8u
#define SPI_SID_GETVERSIONINFO 9u
#define SPI_SID_SYNCTRANSMIT 10u
#define SPI_SID_GETHWUNITSTATUS 11u
#define SPI_SID_CANCEL 12u
#define SPI_SID_SETASYNCMODE 13u
#define SPI_SID_MAINFUNCTION_HANDLING 16u

// Development errors.
#define SPI_E_PARAM_CHANNEL 0x0Au
#define SPI_E_PARAM_JOB 0x0Bu
#define SPI_E_PARAM_SEQ 0x0Cu
#define SPI_E_PARAM_LENGTH 0x0Du
#define SPI_E_PARAM_UNIT 0x0Eu
#define SPI_E_PARAM_POINTER 0x10u
#define SPI_E_UNINIT 0x1Au
#define SPI_E_SEQ_PENDING 0x2Au
#define SPI_E_SEQ_IN_PROCESS 0x3Au
#define SPI_E_ALREADY_INITIALIZED 0x4Au

// Hardware units 0 to 3; unit 0 serves synchronous transmissions.
#define SPI_HW_UNIT_COUNT 4u

typedef struct {
  Spi_ChannelType Id;
  boolean UseEB;
  uint32 DefaultData;  // the low byte is sent when no transmit data are given
  Spi_NumberOfDataType MaxEBLength;
  Spi_NumberOfDataType NumIBBuffers;
} Spi_ChannelConfigType;

typedef struct {
  Spi_JobType Id;
  uint8 Priority;  // higher is more urgent
  uint32 DeviceId;  // index of the slave device
  Spi_HWUnitType HwUnit;
  Spi_NotificationType EndNotification;
  const Spi_ChannelType* ChannelList;
  uint32 ChannelListLength;
} Spi_JobConfigType;

typedef struct {
  Spi_SequenceType Id;
  boolean Interruptible;
  Spi_NotificationType EndNotification;
  const Spi_JobType* JobList;
  uint32 JobListLength;
  uint8 HwUnitsUsed;  // bit n: hardware unit n
} Spi_SequenceConfigType;

typedef struct Spi_ConfigType_s {
  const Spi_ChannelConfigType* Channels;
  uint32 ChannelCount;
  uint32 HighestChannelId;
  const Spi_JobConfigType* Jobs;
  uint32 JobCount;
  uint32 HighestJobId;
  const Spi_SequenceConfigType* Sequences;
  uint32 SequenceCount;
  uint32 HighestSequenceId;
} Spi_ConfigType;

// This ECU's configuration (config/spi), the only one the driver takes.
extern const Spi_ConfigType Spi_ConfigData;

extern "C" {
void Spi_Init(const Spi_ConfigType* ConfigPtr);
Std_ReturnType Spi_DeInit(void);
Std_ReturnType Spi_SetupEB(Spi_ChannelType Channel, const SPI_DATATYPE* SrcDataBufferPtr,
                           SPI_DATATYPE* DesDataBufferPtr, Spi_NumberOfDataType Length);
Std_ReturnType Spi_AsyncTransmit(Spi_SequenceType Sequence);
Std_ReturnType Spi_SyncTransmit(Spi_SequenceType Sequence);
Spi_StatusType Spi_GetStatus(void);
Spi_JobResultType Spi_GetJobResult(Spi_JobType Job);
Spi_SeqResultType Spi_GetSequenceResult(Spi_SequenceType Sequence);
Spi_StatusType Spi_GetHWUnitStatus(Spi_HWUnitType HWUnit);
Std_ReturnType Spi_SetAsyncMode(Spi_AsyncModeType Mode);
void Spi_GetVersionInfo(Std_VersionInfoType* versioninfo);
void Spi_MainFunction_Handling(void);
void Os_Entry_Spi_IrqHandler(void);
}

// The implementation behind the services.
void Spi_Impl_Init(const Spi_ConfigType* configPtr);
Std_ReturnType Spi_Impl_DeInit(void);
Std_ReturnType Spi_Impl_WriteIB(Spi_ChannelType channelId, const SPI_DATATYPE* dataBufferPtr);
Std_ReturnType Spi_Impl_ReadIB(Spi_ChannelType channelId, SPI_DATATYPE* dataBufferPtr);
Std_ReturnType Spi_Impl_SetupEB(Spi_ChannelType channel, const SPI_DATATYPE* src, SPI_DATATYPE* dst,
                                Spi_NumberOfDataType length);
Std_ReturnType Spi_Impl_AsyncTransmit(Spi_SequenceType seq);
Std_ReturnType Spi_Impl_SyncTransmit(Spi_SequenceType seq);
void Spi_Impl_Cancel(Spi_SequenceType sequenceId);
Spi_StatusType Spi_Impl_GetStatus(void);
Spi_JobResultType Spi_Impl_GetJobResult(Spi_JobType job);
Spi_SeqResultType Spi_Impl_GetSequenceResult(Spi_SequenceType seq);
Spi_StatusType Spi_Impl_GetHWUnitStatus(Spi_HWUnitType unit);
Std_ReturnType Spi_Impl_SetAsyncMode(Spi_AsyncModeType mode);
void Spi_Impl_GetVersionInfo(Std_VersionInfoType* versioninfo);
void Spi_Impl_ProcessRxTx(void);
// Copies a channel's next transmit data out, or received data in (no checks;
// nothing for a channel that is not configured).
void Spi_Impl_GetTxData(Spi_ChannelType channelId, SPI_DATATYPE* buffer);
void Spi_Impl_PutRxData(Spi_ChannelType channelId, SPI_DATATYPE* buffer);
void Spi_SetStatusRegister_Internal(Spi_StatusRegisterType status);
Spi_StatusRegisterType Spi_GetStatusRegister_Internal(void);

extern Spi_StatusType Spi_DriverState;
extern Spi_StatusRegisterType SpiHwStatusRegister;
// Called in every pass of a synchronous transmission's wait (null: none).
extern Spi_NotificationType Spi_Impl_SyncTxHook;
