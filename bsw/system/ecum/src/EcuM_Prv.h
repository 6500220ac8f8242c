// The ECU state manager's state, shared by its start-up and run units and
// read by tests and debuggers.
#pragma once

#include "EcuM_Cfg.h"

// Names the phases and the variables through which the start-up and run units work together.
// Start-up fills in the configuration pointer, the default shutdown target and the first wake-up
// events, then sets the initialised flag that most services test first. Wake-up sets hold one bit
// per source, and code that can be interrupted changes them with interrupts suspended.
#define ECUM_PRV_PHASE_STARTUP_ONE 1u
#define ECUM_PRV_PHASE_STARTUP_TWO 2u
#define ECUM_PRV_PHASE_RUN 3u
#define ECUM_PRV_PHASE_GO_DOWN 4u
#define ECUM_PRV_PHASE_SHUTDOWN 5u

extern "C" {
extern uint8 EcuM_Prv_dataPresentPhase_u8;
extern boolean EcuM_Prv_flgIsModuleInitialised_b;
extern const EcuM_ConfigType* EcuM_Qx_adrConfigPtr_st;
extern boolean EcuM_Prv_flgIsStartupTwoCalled_ab[1];
extern EcuM_ShutdownTargetInfoType EcuM_Prv_dataSelectedShutdownTarget_st;
// Working copy of the persisted block: it holds the previous run's choice once read, then the
// current one.
extern EcuM_ShutdownTargetInfoType EcuM_Qx_dataShutdownInfo_st;
// Previous run's choice, saved before the block is overwritten.
extern EcuM_ShutdownTargetInfoType EcuM_Prv_dataShutdownInfo_st;
extern boolean EcuM_Prv_flgNvMReadStatus_b;

extern boolean EcuM_Prv_userRUNReqStatus_ab[ECUM_CFG_NUM_FLEX_USERS];
extern boolean EcuM_Prv_userPostRUNReqStatus_ab[ECUM_CFG_NUM_FLEX_USERS];
extern uint8 EcuM_Prv_RunRequested_u8;
extern uint8 EcuM_Prv_Post_Run_Requested_u8;
extern uint16 EcuM_Prv_RunMinDuration_u16;
extern boolean EcuM_Prv_KillAllRUNRequests_b;
extern boolean EcuM_Prv_KillAllPostRUNRequests_b;
extern boolean EcuM_Prv_flgGoDown_b;
extern boolean EcuM_Prv_flgShutdownInfoDoNotUpdate_b;
extern EcuM_ShutdownCauseType EcuM_Prv_dataSelectedShutdownCause_u8;
extern EcuM_BootTargetType EcuM_Prv_dataSelectedBootTarget_u8;
extern uint8 EcuM_Prv_dataSelectedBootTargetInit_u8;

extern EcuM_WakeupSourceType EcuM_Prv_dataPendingWakeupEvents_u32;
extern EcuM_WakeupSourceType EcuM_Prv_dataValidatedWakeupEvents_u32;
extern EcuM_WakeupSourceType EcuM_Prv_dataExpiredWakeupEvents_u32;
// The three Ind sets hold changes that the next validation pass still has to report.
extern EcuM_WakeupSourceType EcuM_Prv_dataPndWkpEventsInd_u32;
extern EcuM_WakeupSourceType EcuM_Prv_dataValWkpEventsInd_u32;
extern EcuM_WakeupSourceType EcuM_Prv_dataClrWkpEventsInd_u32;
extern EcuM_WakeupSourceType EcuM_Prv_dataOldPendingWakeupEvents_u32;
extern uint16 EcuM_Prv_WkpSrcValidationTimeoutCtr_u16;

// The consistency check of a post-build variant (start-up step 5).
void EcuM_Prv_CheckConfiguration(const EcuM_ConfigType* config);
}
