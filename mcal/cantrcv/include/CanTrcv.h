// The CAN transceiver driver: the services that other modules call, the
// configuration types and the operations tools reach through the device
// "CanTrcv".
#pragma once

#include "Can_GeneralTypes.h"
#include "Std_Types.h"

#define CANTRCV_MODULE_ID 70u
// Module and vendor id together tell whose driver this is; 70 is the AUTOSAR module id of the CAN
// transceiver driver.
#define CANTRCV_VENDOR_ID 0x7FFFu

// Development errors.
#define CANTRCV_E_INVALID_TRANSCEIVER 0x01u
// Several services can share one error code, so a report is clear only together with the service
// id.
#define CANTRCV_E_PARAM_POINTER 0x02u
#define CANTRCV_E_UNINIT 0x11u
#define CANTRCV_E_TRCV_NOT_STANDBY 0x21u
#define CANTRCV_E_TRCV_NOT_NORMAL 0x22u
#define CANTRCV_E_PARAM_TRCV_WAKEUP_MODE 0x23u
#define CANTRCV_E_PARAM_TRCV_OPMODE 0x24u
#define CANTRCV_E_BAUDRATE_NOT_SUPPORTED 0x25u
#define CANTRCV_E_NO_TRCV_CONTROL 0x26u

// Service ids (the development error tracer's API ids).
#define CANTRCV_SID_INIT 0u
// The ids run without a gap from 0 to 15. Changing one would make existing traces name the wrong
// service.
#define CANTRCV_SID_SETOPMODE 1u
#define CANTRCV_SID_GETOPMODE 2u
#define CANTRCV_SID_GETBUSWUREASON 3u
#define CANTRCV_SID_GETVERSIONINFO 4u
#define CANTRCV_SID_SETWAKEUPMODE 5u
#define CANTRCV_SID_MAINFUNCTION 6u
#define CANTRCV_SID_CHECKWAKEUP 7u
#define CANTRCV_SID_MAINFUNCTIONDIAGNOSTICS 8u
#define CANTRCV_SID_GETTRCVSYSTEMDATA 9u
#define CANTRCV_SID_CLEARTRCVWUFFLAG 10u
#define CANTRCV_SID_READTRCVTIMEOUTFLAG 11u
#define CANTRCV_SID_CLEARTRCVTIMEOUTFLAG 12u
#define CANTRCV_SID_READTRCVSILENCEFLAG 13u
#define CANTRCV_SID_CHECKWAKEFLAG 14u
#define CANTRCV_SID_SETPNACTIVATIONSTATE 15u

// A plain aggregate: members left out of an initialiser become zero, and a member inserted before
// the end shifts every positional initialiser after it.
typedef struct {
  uint8 ChannelId;
  boolean ChannelUsed;
  boolean ControlsPowerSupply;
  boolean HwPnSupport;
  CanTrcv_TrcvModeType InitState;
  boolean WUByBusUsed;
  uint32 EcuMWakeupSourceId;
  uint32 EcuMPorWakeupSourceId;
  uint32 EcuMSysErrWakeupSourceId;
  uint32 DemEventId;
  uint32 ProviderId;
  uint32 HwId;
  uint32 FallbackProviderId;
  uint32 FallbackHwId;
} CanTrcv_ChannelConfigType;

typedef struct CanTrcv_ConfigType_s {
  // Has to equal the number of elements behind channel_info, since the pointer itself carries no
  // length.
  uint32 num_channels;
  // Not owned by this structure. The driver's state holds the configuration by pointer, so both
  // the structure and this array have to outlive its use.
  const CanTrcv_ChannelConfigType* channel_info;
} CanTrcv_ConfigType;

// The simulated transceiver's registers.
typedef struct {
  CanTrcv_TrcvWakeupModeType WakeupMode;
  CanTrcv_TrcvFlagStateType WufFlag;
  CanTrcv_TrcvFlagStateType TimeOutFlagState;
  CanTrcv_TrcvFlagStateType SilenceFlagState;
  CanTrcv_TrcvFlagStateType Wakeup;
  CanTrcv_TrcvFlagStateType PorFlag;
  CanTrcv_TrcvFlagStateType SysErrFlag;
  // The 32-bit counters wrap from 4294967295 to 0, so compare two readings by unsigned difference:
  // from 4294967294 to 3 gives 5.
  uint32 MainFunctionCount;
  uint32 DiagnosticsCount;
} CanTrcv_InternalTestData;

// This ECU's configuration (config/cantrcv).
extern const CanTrcv_ConfigType CanTrcv_ConfigData;

extern "C" {
// C linkage lets C modules call the services, but it also removes the parameter types from the
// symbol names: a changed signature is not noticed by the linker, so callers have to be rebuilt
// with this header.
void CanTrcv_Init(const CanTrcv_ConfigType* ConfigPtr);
Std_ReturnType CanTrcv_SetOpMode(uint8 Transceiver, CanTrcv_TrcvModeType OpMode);
// The value comes back through the pointer and the return value carries only the status, so test
// the status before using the value.
Std_ReturnType CanTrcv_GetOpMode(uint8 Transceiver, CanTrcv_TrcvModeType* OpMode);
Std_ReturnType CanTrcv_GetBusWuReason(uint8 Transceiver, CanTrcv_TrcvWakeupReasonType* reason);
Std_ReturnType CanTrcv_SetWakeupMode(uint8 Transceiver, CanTrcv_TrcvWakeupModeType TrcvWakeupMode);
Std_ReturnType CanTrcv_CheckWakeup(uint8 Transceiver);
Std_ReturnType CanTrcv_CheckWakeFlag(uint8 Transceiver);
// Takes no transceiver: the activation is one setting for the whole driver, like the single
// CanTrcv_PNActivation below.
Std_ReturnType CanTrcv_SetPNActivationState(CanTrcv_PNActivationType ActivationState);

// Defined empty here: no module above listens to them.
void CanIf_ClearTrcvWufFlagIndication(uint8 Transceiver);
// A CAN interface module that defines these two names itself would clash at link time; the empty
// definitions have to go when one is added.
void CanIf_CheckTrcvWakeFlagIndication(uint8 Transceiver);
}

// The implementation; the services above forward with fromAction FALSE, the
// device's actions and polls call it with TRUE.
void CanTrcv_Init_helper(const CanTrcv_ConfigType* ConfigPtr, boolean fromAction);
// Outside the extern "C" block, so the helpers have C++ linkage and C code has to use the services
// above.
Std_ReturnType CanTrcv_SetOpMode_helper(uint8 Transceiver, CanTrcv_TrcvModeType OpMode, boolean fromAction);
Std_ReturnType CanTrcv_GetOpMode_helper(uint8 Transceiver, CanTrcv_TrcvModeType* OpMode, boolean fromAction);
Std_ReturnType CanTrcv_GetBusWuReason_helper(uint8 Transceiver, CanTrcv_TrcvWakeupReasonType* reason,
                                             boolean fromAction);
void CanTrcv_GetVersionInfo_helper(Std_VersionInfoType* versioninfo, boolean fromAction);
Std_ReturnType CanTrcv_SetWakeupMode_helper(uint8 Transceiver, CanTrcv_TrcvWakeupModeType TrcvWakeupMode,
                                            boolean fromAction);
void CanTrcv_MainFunction_helper(void);
Std_ReturnType CanTrcv_CheckWakeup_helper(uint8 Transceiver, boolean fromAction);
void CanTrcv_MainFunctionDiagnostics_helper(void);
Std_ReturnType CanTrcv_GetTrcvSystemData_helper(uint8 Transceiver, uint32* TrcvSysData, boolean fromAction);
Std_ReturnType CanTrcv_ClearTrcvWufFlag_helper(uint8 Transceiver, boolean fromAction);
Std_ReturnType CanTrcv_ReadTrcvTimeoutFlag_helper(uint8 Transceiver, CanTrcv_TrcvFlagStateType* FlagState,
                                                  boolean fromAction);
Std_ReturnType CanTrcv_ClearTrcvTimeoutFlag_helper(uint8 Transceiver, boolean fromAction);
Std_ReturnType CanTrcv_ReadTrcvSilenceFlag_helper(uint8 Transceiver, CanTrcv_TrcvFlagStateType* FlagState,
                                                  boolean fromAction);
Std_ReturnType CanTrcv_CheckWakeFlag_helper(uint8 Transceiver, boolean fromAction);
Std_ReturnType CanTrcv_SetPNActivationState_helper(CanTrcv_PNActivationType ActivationState, boolean fromAction);

// Operations for tools; they check only that the transceiver is configured.
Std_ReturnType CanTrcv_InjectWakeupReason(uint8 Transceiver, CanTrcv_TrcvWakeupReasonType reason);
// The pointer is writable, so a tool can set the simulated registers directly, past the parameter
// and state checks a service may make.
CanTrcv_InternalTestData* CanTrcv_GetTestData(uint8 Transceiver);
// The services set the wake-up mode but none of them reads it back; tools read it here.
Std_ReturnType CanTrcv_GetWakeupMode(uint8 Transceiver, CanTrcv_TrcvWakeupModeType* wumode);
const CanTrcv_ConfigType* CanTrcv_GetInternalConfig(void);
Std_ReturnType CanTrcv_InjectBusError(uint8 Transceiver, boolean errorFlag);

// The driver's state: the configuration in use (null until init) and the
// partial-network activation.
extern const CanTrcv_ConfigType* CanTrcv_CurrentConfigData;
// Kept apart from the channel configuration, which is const and cannot hold a value that changes
// while the driver runs.
extern CanTrcv_PNActivationType CanTrcv_PNActivation;
