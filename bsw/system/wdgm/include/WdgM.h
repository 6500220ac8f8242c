// The watchdog manager: alive and deadline supervision of supervised
// entities, their local status and the global status, and the triggering of
// the hardware watchdogs through the watchdog interface while the global
// status allows it.
#pragma once

#include "Os_Types.h"
#include "Std_Types.h"
#include "WdgIf_Types.h"

#define WDGM_MODULE_ID 13u
#define WDGM_INSTANCE_ID 0u
#define WDGM_VENDOR_ID 0x7FFFu
#define WDGM_SW_MAJOR_VERSION 2u
#define WDGM_SW_MINOR_VERSION 0u
#define WDGM_SW_PATCH_VERSION 0u

// Service ids of the development errors.
#define WDGM_SID_INIT 0x00u
#define WDGM_SID_DEINIT 0x01u
#define WDGM_SID_GETVERSIONINFO 0x02u
#define WDGM_SID_SETMODE 0x03u
#define WDGM_SID_MAINFUNCTION 0x08u
#define WDGM_SID_GETMODE 0x0Bu
#define WDGM_SID_GETLOCALSTATUS 0x0Cu
#define WDGM_SID_GETGLOBALSTATUS 0x0Du
#define WDGM_SID_CHECKPOINTREACHED 0x0Eu
#define WDGM_SID_PERFORMRESET 0x0Fu
#define WDGM_SID_GETFIRSTEXPIREDSEID 0x10u

// Development errors.
#define WDGM_E_NO_INIT 0x10u
#define WDGM_E_PARAM_CONFIG 0x11u
#define WDGM_E_PARAM_MODE 0x12u
#define WDGM_E_PARAM_SEID 0x13u
#define WDGM_E_INV_POINTER 0x14u
#define WDGM_E_DISABLE_NOT_ALLOWED 0x15u
#define WDGM_E_CPID 0x16u
#define WDGM_E_SEDEACTIVATED 0x19u
#define WDGM_E_OS_COUNTER 0x80u

typedef uint8 WdgM_ModeType;
typedef uint16 WdgM_SupervisedEntityIdType;
typedef uint16 WdgM_CheckpointIdType;

typedef uint8 WdgM_GlobalStatusType;
#define WDGM_GLOBAL_STATUS_OK ((WdgM_GlobalStatusType)0u)
#define WDGM_GLOBAL_STATUS_FAILED ((WdgM_GlobalStatusType)1u)
#define WDGM_GLOBAL_STATUS_EXPIRED ((WdgM_GlobalStatusType)2u)
#define WDGM_GLOBAL_STATUS_STOPPED ((WdgM_GlobalStatusType)3u)
#define WDGM_GLOBAL_STATUS_DEACTIVATED ((WdgM_GlobalStatusType)4u)

typedef uint8 WdgM_LocalStatusType;
#define WDGM_LOCAL_STATUS_OK ((WdgM_LocalStatusType)0u)
#define WDGM_LOCAL_STATUS_FAILED ((WdgM_LocalStatusType)1u)
#define WDGM_LOCAL_STATUS_EXPIRED ((WdgM_LocalStatusType)2u)
#define WDGM_LOCAL_STATUS_DEACTIVATED ((WdgM_LocalStatusType)4u)

// ---------------------------------------------------------------------------
// Configuration

typedef struct {
  uint16 MinMargin;
  uint16 MaxMargin;
  uint8 AliveSupervisionCheckpointId;
  uint8 SupervisedEntityId;
  uint16 ExpectedAliveIndications;
  uint16 SupervisionReferenceCycle;  // main-function cycles per judgement
} WdgM_AliveSupervisionType;

typedef struct {
  uint8 StartCheckpointId;
  uint8 StopCheckpointId;
  uint8 SupervisedEntityId;
  TickType DeadlineMin;  // ticks of the entity's counter
  TickType DeadlineMax;
} WdgM_DeadlineSupervisionType;

typedef struct {
  uint8 FailedAliveSupervisionRefCycleTol;
  uint8 SupervisedEntityId;
} WdgM_LocalStatusParamsType;

typedef struct {
  uint16 TriggerConditionValue;  // ms
  uint8 DeviceIdx;
  WdgIf_ModeType WdgMode;
} WdgM_TriggerType;

typedef struct {
  uint16 ExpiredSupervisionCycleTol;
  uint32 SchMWdgMSupervisionCycle;
  uint32 SupervisionCycle;  // ms
  uint16 NoOfAliveSupervision;
  uint16 NoOfDeadlineSupervision;
  uint16 NoOfLocalStatusParams;
  uint8 NoOfTrigger;
  const WdgM_AliveSupervisionType* PtrToAliveSupervision;
  const WdgM_DeadlineSupervisionType* PtrToDeadlineSupervision;
  const WdgM_LocalStatusParamsType* PtrToLocalStatusParams;
  const WdgM_TriggerType* PtrToTrigger;
} WdgM_PrvModeType;

typedef struct WdgM_ConfigType_s {
  WdgM_ModeType InitialMode;
  uint8 NoOfMode;
  uint16 ErrorImproperCaller;  // production-error ids; 0: not used
  uint16 ErrorSupervision;
  uint16 ErrorSetMode;
  TickType* PtrToRunningCounterValue;  // start value per deadline supervision; 0: not running
  uint16* PtrToDeadlineIndices;        // the checkpoints' lists of deadline supervisions
  const WdgM_PrvModeType* PtrToMode;
} WdgM_ConfigType;

// The dynamic record of a supervised entity.
typedef struct {
  uint8 FailedAliveSupervisionRefCycleCtr;
  uint8 FailedAliveSupervisionRefCycleTol;
  uint16 IndividualSupervisionCycleCtr;
  uint32 IndividualAliveUpdateCtr;
  uint16 AliveSupervisionIdx;  // of the current mode; NoOfAliveSupervision: none
  WdgM_LocalStatusType NewLocalStatus;  // bits while supervising: 0 failed, 1 expired, 2 deactivated
  WdgM_LocalStatusType OldLocalStatus;  // the status last reported
} WdgM_SupervisedEntityDynType;

// The deadline supervisions of the current mode in which a checkpoint is
// start or stop.
typedef struct {
  uint16 NoOfDeadlineSupervision;
  uint16* PtrToDeadlineIndices;
} WdgM_CheckpointDynType;

typedef struct {
  WdgM_CheckpointDynType* PtrToCheckpointDyn;
} WdgM_CheckpointType;

typedef struct {
  uint16 NoOfCheckpoint;
  boolean PartionEnabled;
  CounterType TimerId;  // null: no deadline supervision
  Os_ApplicationType OsApplicationId;
  const WdgM_CheckpointType* PtrToCheckpoint;
  WdgM_SupervisedEntityDynType* PtrToSupervisedEntityDyn;
  // The entity's local-status mode port.
  Std_ReturnType (*SwitchLocalStatusMode)(uint8 mode);
} WdgM_SupervisedEntityType;

// The debug record of the first expiry.
typedef struct {
  uint8 FirstExpiredSupervisedEntityId_t;
  uint16 FirstExpiredCheckpointId_t;
  TickType FirstElapsedCounterValue;
  uint8 FirstExpiredLocation_t;  // 1 alive, 2 deadline in the main function, 3 deadline at a checkpoint
} WdgM_Qx_FirstExpiredEntityInfoType;

extern "C" {

// ---------------------------------------------------------------------------
// State, readable by tools
extern WdgM_GlobalStatusType WdgM_GlobalStatus;
extern WdgM_GlobalStatusType WdgM_Prv_SetMode_GlobalStatus;
extern boolean WdgM_Prv_FirstDeactivation_b;
extern WdgM_ModeType WdgM_Mode;
extern const WdgM_ConfigType* WdgM_ConfigSetPtr;
extern boolean WdgM_AliveSupervisionActive;
extern uint16 WdgM_ExpiredSupervisionCycleCtr;
extern uint32 WdgM_MainFunction_Cnt_u32;
extern WdgM_SupervisedEntityIdType WdgM_FirstExpiredSupervisedEntityId;
extern WdgM_SupervisedEntityIdType WdgM_FirstExpiredSupervisedEntityId_Comp;
extern WdgM_Qx_FirstExpiredEntityInfoType WdgM_Qx_FirstExpiredEntityInfo_st;
extern uint8 WdgM_Qx_FirstExpiredEntity_Cnt_u8;

// ---------------------------------------------------------------------------
// Services
void WdgM_Init(const WdgM_ConfigType* ConfigPtr);
void WdgM_DeInit(void);
void WdgM_GetVersionInfo(Std_VersionInfoType* VersionInfo);
Std_ReturnType WdgM_SetMode(WdgM_ModeType Mode, uint16 CallerID);
// Cyclic work, every 10 ms.
void WdgM_MainFunction(void);
Std_ReturnType WdgM_GetMode(WdgM_ModeType* Mode);
Std_ReturnType WdgM_GetLocalStatus(WdgM_SupervisedEntityIdType SEID, WdgM_LocalStatusType* Status);
Std_ReturnType WdgM_GetGlobalStatus(WdgM_GlobalStatusType* Status);
Std_ReturnType WdgM_CheckpointReached(WdgM_SupervisedEntityIdType SEID, WdgM_CheckpointIdType CheckpointID);
void WdgM_PerformReset(void);
Std_ReturnType WdgM_GetFirstExpiredSEID(WdgM_SupervisedEntityIdType* SEID);
}
