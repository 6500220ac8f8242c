// ECU state manager: start-up, run and post-run handling, shutdown and boot
// targets, wake-up sources, and the project callouts it calls.
#pragma once

#include "EcuM_Types.h"

// Declares the interface of the ECU state manager, from start-up to switching off. EcuM_Init and
// then EcuM_StartupTwo bring the module up; after that EcuM_MainFunction turns the stored requests
// into reports to the mode manager and works through the wake-up sources. Most services just check
// their arguments and change shared state, which the next cyclic call picks up. The callouts are
// the points where project code takes part in start-up, wake-up handling and shutdown. The service
// and error numbers identify a failed check to the error tracer.
#define ECUM_MODULE_ID 10u
#define ECUM_VENDOR_ID 0x7FFFu
#define ECUM_SW_MAJOR_VERSION 2u
#define ECUM_SW_MINOR_VERSION 0u
#define ECUM_SW_PATCH_VERSION 0u

// Service ids.
#define ECUM_SID_GETVERSIONINFO 0x00u
// The id travels with the error code to Det_ReportError, so the same error can be told apart by
// service: 0x10 with id 0x03 is a RUN request made before initialisation.
#define ECUM_SID_SHUTDOWN 0x02u
#define ECUM_SID_REQUESTRUN 0x03u
#define ECUM_SID_RELEASERUN 0x04u
#define ECUM_SID_SELECTSHUTDOWNTARGET 0x06u
#define ECUM_SID_GETLASTSHUTDOWNTARGET 0x08u
#define ECUM_SID_GETSHUTDOWNTARGET 0x09u
#define ECUM_SID_REQUESTPOSTRUN 0x0Au
#define ECUM_SID_RELEASEPOSTRUN 0x0Bu
#define ECUM_SID_SETWAKEUPEVENT 0x0Cu
#define ECUM_SID_GETPENDINGWAKEUPEVENTS 0x0Du
#define ECUM_SID_SELECTBOOTTARGET 0x12u
#define ECUM_SID_GETBOOTTARGET 0x13u
#define ECUM_SID_VALIDATEWAKEUPEVENT 0x14u
#define ECUM_SID_GETVALIDATEDWAKEUPEVENTS 0x15u
#define ECUM_SID_CLEARWAKEUPEVENT 0x16u
#define ECUM_SID_MAINFUNCTION 0x18u
#define ECUM_SID_GETEXPIREDWAKEUPEVENTS 0x19u
#define ECUM_SID_STARTUPTWO 0x1Au
#define ECUM_SID_SELECTSHUTDOWNCAUSE 0x1Bu
#define ECUM_SID_GETSHUTDOWNCAUSE 0x1Cu
#define ECUM_SID_GODOWN 0x1Fu
#define ECUM_SID_SETSTATE 0x2Bu
#define ECUM_SID_CURRENTSTATE 0x30u

// Development errors.
#define ECUM_E_UNINIT 0x10u
#define ECUM_E_NULL_POINTER 0x12u
#define ECUM_E_INVALID_PAR 0x13u
#define ECUM_E_MULTIPLE_RUN_REQUESTS 0x14u
#define ECUM_E_MISMATCHED_RUN_RELEASE 0x15u
#define ECUM_E_STATE_PAR_OUT_OF_RANGE 0x16u
#define ECUM_E_UNKNOWN_WAKEUP_SOURCE 0x17u
#define ECUM_E_NULL_POINTER_LAST_TARGET 0x19u
#define ECUM_E_NO_LAST_SHUTDOWN_TARGET 0x1Au
// Raised when a shutdown target or cause is selected after EcuM_GoDown was accepted, since both
// are frozen from then on.
#define ECUM_E_SHUTDOWN_INFO_UPDATED 0xFEu
// Raised for a request made after the matching kill function. A release at that point gets
// ECUM_E_MISMATCHED_RUN_RELEASE instead, because the kill has already cleared the user's flag.
#define ECUM_E_ALL_RUN_REQUESTS_KILLED 0xFFu

// Reasons passed to EcuM_ErrorHook.
#define ECUM_E_HOOK_CONFIGURATION_DATA_INCONSISTENT 0x18u
#define ECUM_E_HOOK_NULL_CONFIG 0x30u
#define ECUM_E_HOOK_CONFIG_NOT_IN_TABLE 0x31u

typedef uint16 EcuM_UserType;
typedef uint8 EcuM_ResetType;

typedef struct {
  EcuM_ShutdownTargetType ShutdownTarget;
  // Has a meaning for a reset target only; selecting off leaves the earlier value in place.
  EcuM_ShutdownModeType mode;
} EcuM_ShutdownTargetInfoType;

struct EcuM_ConfigType_s;
typedef struct EcuM_ConfigType_s EcuM_ConfigType;

extern "C" {
// Start-up: phase one (does not return while the ECU runs) and phase two,
// called first in the OS start-up hook.
void EcuM_Init(void);
void EcuM_StartupTwo(void);
// Single-block callback of the persisted shutdown information (block 2).
Std_ReturnType EcuM_Qx_NvMSingleBlockCallbackFunction(uint8 ServiceId, uint8 JobResult);

// Cyclic work, called from the 10 ms task.
void EcuM_MainFunction(void);

// E_OK means that the go-down was accepted, not that it is done: the next EcuM_MainFunction
// carries it out.
Std_ReturnType EcuM_GoDown(uint16 caller);
Std_ReturnType EcuM_RequestRUN(EcuM_UserType user);
Std_ReturnType EcuM_ReleaseRUN(EcuM_UserType user);
Std_ReturnType EcuM_RequestPOST_RUN(EcuM_UserType user);
Std_ReturnType EcuM_ReleasePOST_RUN(EcuM_UserType user);
void EcuM_Qx_KillAllRequests(void);
void EcuM_KillAllRUNRequests(void);
void EcuM_KillAllPostRUNRequests(void);
Std_ReturnType EcuM_SelectShutdownTarget(EcuM_ShutdownTargetType shutdownTarget,
                                         EcuM_ShutdownModeType shutdownMode);
Std_ReturnType EcuM_GetShutdownTarget(EcuM_ShutdownTargetType* shutdownTarget,
                                      EcuM_ShutdownModeType* shutdownMode);
Std_ReturnType EcuM_GetLastShutdownTarget(EcuM_ShutdownTargetType* shutdownTarget,
                                          EcuM_ShutdownModeType* shutdownMode);
Std_ReturnType EcuM_SelectShutdownCause(EcuM_ShutdownCauseType shutdownCause);
Std_ReturnType EcuM_GetShutdownCause(EcuM_ShutdownCauseType* shutdownCause);
// The two boot target services do not check for initialisation, so they can be used before
// EcuM_Init has finished.
Std_ReturnType EcuM_SelectBootTarget(EcuM_BootTargetType target);
Std_ReturnType EcuM_GetBootTarget(EcuM_BootTargetType* target);
void EcuM_SetWakeupEvent(EcuM_WakeupSourceType sources);
void EcuM_ValidateWakeupEvent(EcuM_WakeupSourceType sources);
void EcuM_ClearWakeupEvent(EcuM_WakeupSourceType sources);
EcuM_WakeupSourceType EcuM_GetPendingWakeupEvents(void);
EcuM_WakeupSourceType EcuM_GetValidatedWakeupEvents(void);
// For all three getters, 0 stands for an empty set and also for a module that is not initialised.
EcuM_WakeupSourceType EcuM_GetExpiredWakeupEvents(void);
void EcuM_Shutdown(void);
void EcuM_SetState(EcuM_StateType state);
void EcuM_Qx_CurrentState(void);
void EcuM_GetVersionInfo(Std_VersionInfoType* versioninfo);

// Callouts of the project.
void EcuM_AL_SetProgrammableInterrupts(void);
void EcuM_AL_DriverInitZero(void);
const EcuM_ConfigType* EcuM_DeterminePbConfiguration(void);
void EcuM_AL_DriverInitOne(const EcuM_ConfigType* ConfigPtr);
void EcuM_ErrorHook(uint16 reason);
void EcuM_SwitchOsAppMode(void);
void EcuM_User_Driver_Init(void);
void EcuM_User_NvM_PostReadAll(void);
void EcuM_OnGoOffOne(void);
void EcuM_OnGoOffTwo(void);
void EcuM_AL_SwitchOff(void);
void EcuM_AL_Reset(EcuM_ResetType reset);
void EcuM_CheckValidation(EcuM_WakeupSourceType wakeupSource);
void EcuM_StartWakeupSources(EcuM_WakeupSourceType wakeupSource);
void EcuM_StopWakeupSources(EcuM_WakeupSourceType wakeupSource);
void EcuM_CheckWakeup(EcuM_WakeupSourceType wakeupSource);

// Markers set by the shutdown callouts.
extern volatile boolean EcuM_IsOnGoOffOneReached_b;
extern volatile boolean EcuM_IsOnGoOffTwoReached_b;
extern volatile boolean EcuM_IsALSwitchOffReached_b;
}
