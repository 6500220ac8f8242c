// Run, post-run, go-down and shutdown of the ECU state manager; the selected
// shutdown target, cause and boot target; the wake-up sources and their
// validation.
#include "BswM.h"
#include "ComM.h"
#include "Det.h"
#include "EcuM_Prv.h"
#include "NvM.h"
#include "Os.h"
#include "Rte_Main.h"

extern "C" {

// Holds the run-time half of the state manager: services record what users and wake-up sources ask
// for, and the cyclic main function acts on it. Run and post-run requests are one flag per user,
// folded into a single requested or released report to BswM. A wake-up source moves from pending
// to validated or expired, and a cleared source may be set anew. An accepted go-down freezes the
// shutdown target and cause, and the next main function call starts the shutdown. The wake-up sets
// may change between two steps, so they are copied or updated with interrupts suspended, while the
// callouts and BswM are called with interrupts resumed.
boolean EcuM_Prv_userRUNReqStatus_ab[ECUM_CFG_NUM_FLEX_USERS] = {FALSE};
boolean EcuM_Prv_userPostRUNReqStatus_ab[ECUM_CFG_NUM_FLEX_USERS] = {FALSE};
uint8 EcuM_Prv_RunRequested_u8 = 0u;
uint8 EcuM_Prv_Post_Run_Requested_u8 = 0u;
uint16 EcuM_Prv_RunMinDuration_u16 = 0u;
boolean EcuM_Prv_KillAllRUNRequests_b = FALSE;
boolean EcuM_Prv_KillAllPostRUNRequests_b = FALSE;
boolean EcuM_Prv_flgGoDown_b = FALSE;
boolean EcuM_Prv_flgShutdownInfoDoNotUpdate_b = FALSE;
EcuM_ShutdownCauseType EcuM_Prv_dataSelectedShutdownCause_u8 = 0u;
EcuM_BootTargetType EcuM_Prv_dataSelectedBootTarget_u8 = 0u;
uint8 EcuM_Prv_dataSelectedBootTargetInit_u8 = 0u;

EcuM_WakeupSourceType EcuM_Prv_dataPendingWakeupEvents_u32 = 0u;
EcuM_WakeupSourceType EcuM_Prv_dataValidatedWakeupEvents_u32 = 0u;
EcuM_WakeupSourceType EcuM_Prv_dataExpiredWakeupEvents_u32 = 0u;
EcuM_WakeupSourceType EcuM_Prv_dataPndWkpEventsInd_u32 = 0u;
EcuM_WakeupSourceType EcuM_Prv_dataValWkpEventsInd_u32 = 0u;
EcuM_WakeupSourceType EcuM_Prv_dataClrWkpEventsInd_u32 = 0u;
EcuM_WakeupSourceType EcuM_Prv_dataOldPendingWakeupEvents_u32 = 0u;
uint16 EcuM_Prv_WkpSrcValidationTimeoutCtr_u16 = 0u;

}  // extern "C"

namespace {

// Nothing reported yet. Arbitrate treats this as different from both real states, so the first
// pass that can decide always sends a report.
constexpr uint8 kReported_None = 0u;
constexpr uint8 kReported_Requested = ECUM_RUNSTATUS_REQUESTED;
constexpr uint8 kReported_Released = ECUM_RUNSTATUS_RELEASED;

void ReportError(uint8 serviceId, uint8 errorId) {
  (void)Det_ReportError(ECUM_MODULE_ID, 0u, serviceId, errorId);
}

// Common gate of the services: reports ECUM_E_UNINIT under the caller's own service id, so a
// caller only has to return.
bool Initialised(uint8 serviceId) {
  if (EcuM_Prv_flgIsModuleInitialised_b == FALSE) {
    ReportError(serviceId, ECUM_E_UNINIT);
    return false;
  }
  return true;
}

// A wake-up source argument: not 0 and within 8 bits.
bool ValidSources(EcuM_WakeupSourceType sources) { return (sources != 0u) && (sources <= 0xFFu); }

// Reports one of RUN or POST_RUN to the mode manager when it changed.
void Arbitrate(const boolean* requests, uint8* reported, EcuM_StateType state) {
  bool held = false;
  for (uint32 i = 0u; i < ECUM_CFG_NUM_FLEX_USERS; ++i) {
    held = held || (requests[i] != FALSE);
  }
  if (held) {
    if ((*reported == kReported_Released) || (*reported == kReported_None)) {
      BswM_EcuM_RequestedState(state, ECUM_RUNSTATUS_REQUESTED);
      *reported = kReported_Requested;
    }
  } else if (EcuM_Prv_RunMinDuration_u16 == 0u) {
    if ((*reported == kReported_Requested) || (*reported == kReported_None)) {
      BswM_EcuM_RequestedState(state, ECUM_RUNSTATUS_RELEASED);
      *reported = kReported_Released;
    }
  }
}

// Calls the communication manager for every configured source in the set
// that has a channel; returns the bits of those sources.
EcuM_WakeupSourceType IndicateChannels(EcuM_WakeupSourceType set) {
  // Collects only sources that have a channel, which lets EcuM_ValidateWakeupEvent leave the
  // others out during RUN.
  EcuM_WakeupSourceType withChannel = 0u;
  for (const EcuM_Cfg_dataWkupSrcStruct_tst& row : EcuM_Cfg_idxWakeupSourcesPC_au32) {
    if (((row.WakeupSourceId & set) != 0u) && (row.IsComChannelPresent != FALSE)) {
      ComM_EcuM_WakeUpIndication(row.ComChannelReferance);
      withChannel |= row.WakeupSourceId;
    }
  }
  return withChannel;
}

// One validation pass over the wake-up sources: tells BswM what became
// pending, validated or cleared since the last pass, starts newly pending
// sources, checks the pending ones for validation, and once the validation
// time has run out reports the rest as expired and stops them.
void ValidateWakeups() {
  // 1. Snapshot.
  Os_SuspendAllInterrupts();
  // All five values are taken in one locked section so that they belong to the same moment. The
  // rest of the pass can then call out with interrupts enabled.
  const EcuM_WakeupSourceType pending = EcuM_Prv_dataPendingWakeupEvents_u32;
  const uint16 timeout = EcuM_Prv_WkpSrcValidationTimeoutCtr_u16;
  const EcuM_WakeupSourceType pendingInd = EcuM_Prv_dataPndWkpEventsInd_u32;
  const EcuM_WakeupSourceType validatedInd = EcuM_Prv_dataValWkpEventsInd_u32;
  const EcuM_WakeupSourceType clearedInd = EcuM_Prv_dataClrWkpEventsInd_u32;
  Os_ResumeAllInterrupts();

  // 2. Indications of what changed since the last pass.
  if (pendingInd != 0u) {
    BswM_EcuM_CurrentWakeup(pendingInd, ECUM_WKSTATUS_PENDING);
  }
  if (validatedInd != 0u) {
    BswM_EcuM_CurrentWakeup(validatedInd, ECUM_WKSTATUS_VALIDATED);
    (void)IndicateChannels(validatedInd);
  }
  if ((clearedInd != 0u) && ((clearedInd & (pendingInd | validatedInd)) == 0u)) {
    BswM_EcuM_CurrentWakeup(clearedInd, ECUM_WKSTATUS_NONE);
  }
  Os_SuspendAllInterrupts();
  // Only the bits just reported are removed. If 0x01 was copied and an interrupt added 0x04
  // meanwhile, 0x05 & ~0x01 leaves 0x04 for the next pass; writing 0 here would lose it.
  EcuM_Prv_dataPndWkpEventsInd_u32 &= ~pendingInd;
  EcuM_Prv_dataValWkpEventsInd_u32 &= ~validatedInd;
  EcuM_Prv_dataClrWkpEventsInd_u32 &= ~clearedInd;
  Os_ResumeAllInterrupts();
  if ((pending & ~EcuM_Prv_dataOldPendingWakeupEvents_u32) != 0u) {
    EcuM_StartWakeupSources(EcuM_Prv_dataOldPendingWakeupEvents_u32 ^ pending);
  }
  // Serves as the working set of the steps below and as the base against which the next pass looks
  // for newly pending sources.
  EcuM_Prv_dataOldPendingWakeupEvents_u32 = pending;

  // 3. Validation of the sources still pending.
  if (EcuM_Prv_dataOldPendingWakeupEvents_u32 != 0u) {
    for (const EcuM_Cfg_dataWkupSrcStruct_tst& row : EcuM_Cfg_idxWakeupSourcesPC_au32) {
      if ((row.WakeupSourceId & EcuM_Prv_dataOldPendingWakeupEvents_u32) != 0u) {
        // The project callout checks one source at a time and can confirm it through
        // EcuM_ValidateWakeupEvent, which changes the global sets. It must therefore run outside
        // the locked section.
        EcuM_CheckValidation(row.WakeupSourceId);
      }
      Os_SuspendAllInterrupts();
      const bool validated = (row.WakeupSourceId & EcuM_Prv_dataValidatedWakeupEvents_u32) != 0u;
      if (validated) {
        // Reloading the working set drops a source that validation has just taken out of pending,
        // so the expiry step does not count it as failed.
        EcuM_Prv_dataOldPendingWakeupEvents_u32 = EcuM_Prv_dataPendingWakeupEvents_u32;
      }
      Os_ResumeAllInterrupts();
    }
  }

  // 4. Expiry.
  if ((timeout == 0u) && ((EcuM_Prv_dataOldPendingWakeupEvents_u32 & pending) != 0u)) {
    Os_SuspendAllInterrupts();
    const EcuM_WakeupSourceType expiring = EcuM_Prv_dataOldPendingWakeupEvents_u32;
    // Exclusive-or moves a bit that is set in pending and clear in expired. With pending 0x06,
    // expired 0x01 and expiring 0x06, the results are 0x00 and 0x07.
    EcuM_Prv_dataPendingWakeupEvents_u32 ^= expiring;
    EcuM_Prv_dataExpiredWakeupEvents_u32 ^= expiring;
    EcuM_Prv_dataOldPendingWakeupEvents_u32 = 0u;
    const EcuM_WakeupSourceType expired = EcuM_Prv_dataExpiredWakeupEvents_u32;
    Os_ResumeAllInterrupts();
    BswM_EcuM_CurrentWakeup(expired, ECUM_WKSTATUS_EXPIRED);
    EcuM_StopWakeupSources(expired);
  }

  // 5. One cycle less to wait.
  Os_SuspendAllInterrupts();
  // Reads the live counter rather than the copy, because EcuM_SetWakeupEvent may have raised it
  // during the pass. The test keeps the unsigned value from wrapping from 0 to 65535.
  if (EcuM_Prv_WkpSrcValidationTimeoutCtr_u16 != 0u) {
    --EcuM_Prv_WkpSrcValidationTimeoutCtr_u16;
  }
  Os_ResumeAllInterrupts();
}

// The checks of the four RUN/POST_RUN services; the user index on success.
bool CheckUser(uint8 serviceId, EcuM_UserType user, uint32* index) {
  if (!Initialised(serviceId)) {
    return false;
  }
  for (uint32 i = 0u; i < ECUM_CFG_NUM_FLEX_USERS; ++i) {
    if (EcuM_Cfg_flexUsers_au16[i] == user) {
      *index = i;
      return true;
    }
  }
  ReportError(serviceId, ECUM_E_INVALID_PAR);
  return false;
}

// Shared by RUN and POST_RUN; the caller picks the flag array and the matching kill latch.
// Requests are not counted: a second one from the same user is reported and refused, and the first
// stays in force, so a single release ends it. The user is checked before the latch, so an unknown
// id gives ECUM_E_INVALID_PAR even after a kill.
Std_ReturnType Request(uint8 serviceId, EcuM_UserType user, boolean killed, boolean* flags) {
  uint32 index = 0u;
  if (!CheckUser(serviceId, user, &index)) {
    return E_NOT_OK;
  }
  if (killed != FALSE) {
    ReportError(serviceId, ECUM_E_ALL_RUN_REQUESTS_KILLED);
    return E_NOT_OK;
  }
  if (flags[index] != FALSE) {
    ReportError(serviceId, ECUM_E_MULTIPLE_RUN_REQUESTS);
    return E_NOT_OK;
  }
  flags[index] = TRUE;
  return E_OK;
}

// Does not look at the kill latch. After a kill the flags are already FALSE, so a late release
// ends in the mismatch error.
Std_ReturnType Release(uint8 serviceId, EcuM_UserType user, boolean* flags) {
  uint32 index = 0u;
  if (!CheckUser(serviceId, user, &index)) {
    return E_NOT_OK;
  }
  if (flags[index] == FALSE) {
    ReportError(serviceId, ECUM_E_MISMATCHED_RUN_RELEASE);
    return E_NOT_OK;
  }
  flags[index] = FALSE;
  return E_OK;
}

// Takes a pointer so that the global set is read inside the locked section; passing its value
// would read it in the caller, before the lock.
EcuM_WakeupSourceType ReadSet(uint8 serviceId, const EcuM_WakeupSourceType* set) {
  if (!Initialised(serviceId)) {
    return 0u;
  }
  Os_SuspendAllInterrupts();
  const EcuM_WakeupSourceType value = *set;
  Os_ResumeAllInterrupts();
  return value;
}

}  // namespace

extern "C" {

// Counts down, arbitrates and validates, in that order. Before any of this it looks for a go-down
// accepted since the last call and, if there is one, notifies the project, shuts down BswM and
// SchM and then stops the OS.
void EcuM_MainFunction(void) {
  if (!Initialised(ECUM_SID_MAINFUNCTION)) {
    return;
  }
  if (EcuM_Prv_flgGoDown_b != FALSE) {
    EcuM_OnGoOffOne();
    BswM_DeInit();
    SchM_Deinit();
    Os_ShutdownOS(0x17u);
  }
  // Ends the start-up phase on the first cyclic call. EcuM_ValidateWakeupEvent depends on this
  // value to decide which sources it may confirm.
  EcuM_Prv_dataPresentPhase_u8 = ECUM_PRV_PHASE_RUN;
  if (EcuM_Prv_RunMinDuration_u16 != 0u) {
    // Counted down before arbitration, so the pass that reaches 0 can already report a release:
    // from 3, successive passes see 2, 1 and 0, and the third one may release.
    --EcuM_Prv_RunMinDuration_u16;
  }
  Arbitrate(EcuM_Prv_userRUNReqStatus_ab, &EcuM_Prv_RunRequested_u8, ECUM_STATE_APP_RUN);
  Arbitrate(EcuM_Prv_userPostRUNReqStatus_ab, &EcuM_Prv_Post_Run_Requested_u8,
            ECUM_STATE_APP_POST_RUN);
  ValidateWakeups();
}

// Only latches the go-down, which leaves the real work to the main function. Callers must be
// listed in the configuration, and a refusal returns E_NOT_OK without an error report.
Std_ReturnType EcuM_GoDown(uint16 caller) {
  if (!Initialised(ECUM_SID_GODOWN)) {
    return E_NOT_OK;
  }
  // A repeated call succeeds without looking at the caller, as the go-down is already under way.
  if (EcuM_Prv_flgGoDown_b != FALSE) {
    return E_OK;
  }
  bool allowed = false;
  for (const uint16 valid : EcuM_Cfg_idxGoDownValidCallerArr_au16) {
    allowed = allowed || (valid == caller);
  }
  if (!allowed) {
    return E_NOT_OK;
  }
  Std_ReturnType result = E_NOT_OK;
  Os_SuspendAllInterrupts();
  const EcuM_ShutdownTargetType target = EcuM_Prv_dataSelectedShutdownTarget_st.ShutdownTarget;
  // Other targets can come from the configured default, since EcuM_SelectShutdownTarget accepts
  // just these two. They leave every flag untouched.
  if ((target == ECUM_SHUTDOWN_TARGET_OFF) || (target == ECUM_SHUTDOWN_TARGET_RESET)) {
    EcuM_Prv_flgGoDown_b = TRUE;
    // From here on the selection services refuse a new target or cause, so the shutdown uses the
    // one checked above.
    EcuM_Prv_flgShutdownInfoDoNotUpdate_b = TRUE;
    EcuM_Prv_dataPresentPhase_u8 = ECUM_PRV_PHASE_GO_DOWN;
    result = E_OK;
  }
  Os_ResumeAllInterrupts();
  return result;
}

Std_ReturnType EcuM_RequestRUN(EcuM_UserType user) {
  return Request(ECUM_SID_REQUESTRUN, user, EcuM_Prv_KillAllRUNRequests_b,
                 EcuM_Prv_userRUNReqStatus_ab);
}

Std_ReturnType EcuM_ReleaseRUN(EcuM_UserType user) {
  return Release(ECUM_SID_RELEASERUN, user, EcuM_Prv_userRUNReqStatus_ab);
}

Std_ReturnType EcuM_RequestPOST_RUN(EcuM_UserType user) {
  return Request(ECUM_SID_REQUESTPOSTRUN, user, EcuM_Prv_KillAllPostRUNRequests_b,
                 EcuM_Prv_userPostRUNReqStatus_ab);
}

Std_ReturnType EcuM_ReleasePOST_RUN(EcuM_UserType user) {
  return Release(ECUM_SID_RELEASEPOSTRUN, user, EcuM_Prv_userPostRUNReqStatus_ab);
}

// Drops all current requests and latches the refusal of new ones; nothing in this unit lifts the
// latch. BswM learns of the release from the next arbitration that finds the minimum duration at
// 0.
void EcuM_KillAllRUNRequests(void) {
  for (boolean& flag : EcuM_Prv_userRUNReqStatus_ab) {
    flag = FALSE;
  }
  EcuM_Prv_KillAllRUNRequests_b = TRUE;
}

void EcuM_KillAllPostRUNRequests(void) {
  for (boolean& flag : EcuM_Prv_userPostRUNReqStatus_ab) {
    flag = FALSE;
  }
  EcuM_Prv_KillAllPostRUNRequests_b = TRUE;
}

void EcuM_Qx_KillAllRequests(void) {
  EcuM_KillAllRUNRequests();
  EcuM_KillAllPostRUNRequests();
}

// Stores the choice and mirrors it into the persisted block, so the next start can read it through
// EcuM_GetLastShutdownTarget. A reset takes modes 0 to 2; for off the mode argument is neither
// checked nor stored.
Std_ReturnType EcuM_SelectShutdownTarget(EcuM_ShutdownTargetType shutdownTarget,
                                         EcuM_ShutdownModeType shutdownMode) {
  if (!Initialised(ECUM_SID_SELECTSHUTDOWNTARGET)) {
    return E_NOT_OK;
  }
  if (EcuM_Prv_flgShutdownInfoDoNotUpdate_b != FALSE) {
    ReportError(ECUM_SID_SELECTSHUTDOWNTARGET, ECUM_E_SHUTDOWN_INFO_UPDATED);
    return E_NOT_OK;
  }
  const bool accepted = ((shutdownTarget == ECUM_SHUTDOWN_TARGET_RESET) && (shutdownMode <= 2u)) ||
                        (shutdownTarget == ECUM_SHUTDOWN_TARGET_OFF);
  if (!accepted) {
    ReportError(ECUM_SID_SELECTSHUTDOWNTARGET, ECUM_E_STATE_PAR_OUT_OF_RANGE);
    return E_NOT_OK;
  }
  Os_SuspendAllInterrupts();
  EcuM_Prv_dataSelectedShutdownTarget_st.ShutdownTarget = shutdownTarget;
  // Off keeps the earlier mode: after reset with mode 1, a call with off and mode 7 stores off and
  // still holds 1.
  if (shutdownTarget == ECUM_SHUTDOWN_TARGET_RESET) {
    EcuM_Prv_dataSelectedShutdownTarget_st.mode = shutdownMode;
  }
  EcuM_Qx_dataShutdownInfo_st = EcuM_Prv_dataSelectedShutdownTarget_st;
  Os_ResumeAllInterrupts();
  (void)NvM_SetRamBlockStatus(ECUM_CFG_SHUTDOWN_INFO_BLOCK, TRUE);
  return E_OK;
}

// Writes the mode only for a reset target, so a null mode pointer is accepted when off is
// selected. This is why the selection is copied before the pointers are checked.
Std_ReturnType EcuM_GetShutdownTarget(EcuM_ShutdownTargetType* shutdownTarget,
                                      EcuM_ShutdownModeType* shutdownMode) {
  if (!Initialised(ECUM_SID_GETSHUTDOWNTARGET)) {
    return E_NOT_OK;
  }
  Os_SuspendAllInterrupts();
  const EcuM_ShutdownTargetInfoType selected = EcuM_Prv_dataSelectedShutdownTarget_st;
  Os_ResumeAllInterrupts();
  if ((shutdownTarget == nullptr) ||
      ((shutdownMode == nullptr) && (selected.ShutdownTarget == ECUM_SHUTDOWN_TARGET_RESET))) {
    ReportError(ECUM_SID_GETSHUTDOWNTARGET, ECUM_E_NULL_POINTER);
    return E_NOT_OK;
  }
  *shutdownTarget = selected.ShutdownTarget;
  if (selected.ShutdownTarget == ECUM_SHUTDOWN_TARGET_RESET) {
    *shutdownMode = selected.mode;
  }
  return E_OK;
}

// Answers from the copy saved when the persisted block was read, not from the current selection.
// It fails until that read has succeeded.
Std_ReturnType EcuM_GetLastShutdownTarget(EcuM_ShutdownTargetType* shutdownTarget,
                                          EcuM_ShutdownModeType* shutdownMode) {
  if (!Initialised(ECUM_SID_GETLASTSHUTDOWNTARGET)) {
    return E_NOT_OK;
  }
  if (shutdownTarget == nullptr) {
    ReportError(ECUM_SID_GETLASTSHUTDOWNTARGET, ECUM_E_NULL_POINTER_LAST_TARGET);
    return E_NOT_OK;
  }
  if (EcuM_Prv_flgNvMReadStatus_b == FALSE) {
    ReportError(ECUM_SID_GETLASTSHUTDOWNTARGET, ECUM_E_NO_LAST_SHUTDOWN_TARGET);
    return E_NOT_OK;
  }
  *shutdownTarget = EcuM_Prv_dataShutdownInfo_st.ShutdownTarget;
  // A null mode pointer is reported, but the target has been delivered by then and the call still
  // returns E_OK.
  if (shutdownMode == nullptr) {
    ReportError(ECUM_SID_GETLASTSHUTDOWNTARGET, ECUM_E_NULL_POINTER_LAST_TARGET);
  } else if (EcuM_Prv_dataShutdownInfo_st.ShutdownTarget == ECUM_SHUTDOWN_TARGET_RESET) {
    *shutdownMode = EcuM_Prv_dataShutdownInfo_st.mode;
  }
  return E_OK;
}

Std_ReturnType EcuM_SelectShutdownCause(EcuM_ShutdownCauseType shutdownCause) {
  if (!Initialised(ECUM_SID_SELECTSHUTDOWNCAUSE)) {
    return E_NOT_OK;
  }
  if (EcuM_Prv_flgShutdownInfoDoNotUpdate_b != FALSE) {
    ReportError(ECUM_SID_SELECTSHUTDOWNCAUSE, ECUM_E_SHUTDOWN_INFO_UPDATED);
    return E_NOT_OK;
  }
  // Causes 0 to 4 are accepted.
  if (shutdownCause > 4u) {
    ReportError(ECUM_SID_SELECTSHUTDOWNCAUSE, ECUM_E_INVALID_PAR);
    return E_NOT_OK;
  }
  Os_SuspendAllInterrupts();
  EcuM_Prv_dataSelectedShutdownCause_u8 = shutdownCause;
  Os_ResumeAllInterrupts();
  return E_OK;
}

Std_ReturnType EcuM_GetShutdownCause(EcuM_ShutdownCauseType* shutdownCause) {
  if (!Initialised(ECUM_SID_GETSHUTDOWNCAUSE)) {
    return E_NOT_OK;
  }
  if (shutdownCause == nullptr) {
    ReportError(ECUM_SID_GETSHUTDOWNCAUSE, ECUM_E_NULL_POINTER);
    return E_NOT_OK;
  }
  Os_SuspendAllInterrupts();
  *shutdownCause = EcuM_Prv_dataSelectedShutdownCause_u8;
  Os_ResumeAllInterrupts();
  return E_OK;
}

Std_ReturnType EcuM_SelectBootTarget(EcuM_BootTargetType target) {
  if (target > ECUM_BOOT_TARGET_SYS_BOOTLOADER) {
    ReportError(ECUM_SID_SELECTBOOTTARGET, ECUM_E_INVALID_PAR);
    return E_NOT_OK;
  }
  Os_SuspendAllInterrupts();
  EcuM_Prv_dataSelectedBootTarget_u8 = target;
  // Marks that a choice was made. Without it EcuM_GetBootTarget could not tell a selected target
  // from the initial 0, and it answers with the OEM bootloader as long as this is unset.
  EcuM_Prv_dataSelectedBootTargetInit_u8 = TRUE;
  Os_ResumeAllInterrupts();
  return E_OK;
}

Std_ReturnType EcuM_GetBootTarget(EcuM_BootTargetType* target) {
  if (target == nullptr) {
    ReportError(ECUM_SID_GETBOOTTARGET, ECUM_E_NULL_POINTER);
    return E_NOT_OK;
  }
  Os_SuspendAllInterrupts();
  *target = (EcuM_Prv_dataSelectedBootTargetInit_u8 != FALSE) ? EcuM_Prv_dataSelectedBootTarget_u8
                                                               : ECUM_BOOT_TARGET_OEM_BOOTLOADER;
  Os_ResumeAllInterrupts();
  return E_OK;
}

// Has no initialisation check because EcuM_Init calls it for the reset reason before the module
// counts as initialised.
void EcuM_SetWakeupEvent(EcuM_WakeupSourceType sources) {
  if (!ValidSources(sources)) {
    ReportError(ECUM_SID_SETWAKEUPEVENT, ECUM_E_UNKNOWN_WAKEUP_SOURCE);
    return;
  }
  Os_SuspendAllInterrupts();
  const EcuM_WakeupSourceType known = EcuM_Prv_dataPendingWakeupEvents_u32 |
                                      EcuM_Prv_dataValidatedWakeupEvents_u32 |
                                      EcuM_Prv_dataExpiredWakeupEvents_u32;
  Os_ResumeAllInterrupts();
  // A source already pending, validated or expired is ignored until it is cleared. With sources
  // 0x05 and known 0x01, only 0x04 goes on.
  const EcuM_WakeupSourceType fresh = sources & ~known;
  uint16 timeout = 0u;
  for (const EcuM_Cfg_dataWkupSrcStruct_tst& row : EcuM_Cfg_idxWakeupSourcesPC_au32) {
    if (((row.WakeupSourceId & fresh & ECUM_CFG_WKUP_VALIDATION_MASK) != 0u) &&
        (row.ValidationTimeout > timeout)) {
      // Keeps the longest validation time among the new sources that need validation.
      timeout = row.ValidationTimeout;
    }
  }
  Os_SuspendAllInterrupts();
  // Sources that need no validation go straight to validated; the others wait as pending. Both
  // kinds are noted for the next pass, which tells BswM.
  const EcuM_WakeupSourceType now = fresh & ECUM_CFG_WKUP_NO_VALIDATION_MASK;
  const EcuM_WakeupSourceType later = fresh & ECUM_CFG_WKUP_VALIDATION_MASK;
  EcuM_Prv_dataValidatedWakeupEvents_u32 |= now;
  EcuM_Prv_dataValWkpEventsInd_u32 |= now;
  EcuM_Prv_dataPendingWakeupEvents_u32 |= later;
  EcuM_Prv_dataPndWkpEventsInd_u32 |= later;
  // One counter serves all pending sources and is only ever raised here. With 3 cycles left, a new
  // source with 5 sets it to 5, which also gives the older ones more time, while one with 2 leaves
  // it at 3.
  if (timeout > EcuM_Prv_WkpSrcValidationTimeoutCtr_u16) {
    EcuM_Prv_WkpSrcValidationTimeoutCtr_u16 = timeout;
  }
  Os_ResumeAllInterrupts();
}

// Confirms sources that are pending and quietly ignores the rest. The channels and BswM are told
// directly from here, so no indication is left for the next pass.
void EcuM_ValidateWakeupEvent(EcuM_WakeupSourceType sources) {
  if (!Initialised(ECUM_SID_VALIDATEWAKEUPEVENT)) {
    return;
  }
  if (!ValidSources(sources)) {
    ReportError(ECUM_SID_VALIDATEWAKEUPEVENT, ECUM_E_UNKNOWN_WAKEUP_SOURCE);
    return;
  }
  Os_SuspendAllInterrupts();
  EcuM_WakeupSourceType valid = sources & EcuM_Prv_dataPendingWakeupEvents_u32;
  Os_ResumeAllInterrupts();
  if (valid == 0u) {
    return;
  }
  const EcuM_WakeupSourceType withChannel = IndicateChannels(valid);
  if (EcuM_Prv_dataPresentPhase_u8 == ECUM_PRV_PHASE_RUN) {
    // During RUN only sources with a channel are confirmed. If 0x06 is pending and just 0x02 has a
    // channel, 0x04 stays pending.
    valid = withChannel;
  }
  Os_SuspendAllInterrupts();
  EcuM_Prv_dataValidatedWakeupEvents_u32 |= valid;
  EcuM_Prv_dataPendingWakeupEvents_u32 &= ~valid;
  // Withdraws a pending report not yet sent, so that it cannot follow the validated one.
  EcuM_Prv_dataPndWkpEventsInd_u32 &= ~valid;
  Os_ResumeAllInterrupts();
  BswM_EcuM_CurrentWakeup(valid, ECUM_WKSTATUS_VALIDATED);
}

// Removes the sources from every set and makes them eligible for EcuM_SetWakeupEvent again. Only
// bits found in one of the sets are noted as cleared, so clearing an unknown source causes no
// report to BswM.
void EcuM_ClearWakeupEvent(EcuM_WakeupSourceType sources) {
  if (!Initialised(ECUM_SID_CLEARWAKEUPEVENT)) {
    return;
  }
  if (!ValidSources(sources)) {
    ReportError(ECUM_SID_CLEARWAKEUPEVENT, ECUM_E_UNKNOWN_WAKEUP_SOURCE);
    return;
  }
  Os_SuspendAllInterrupts();
  const EcuM_WakeupSourceType present =
      sources & (EcuM_Prv_dataPendingWakeupEvents_u32 | EcuM_Prv_dataValidatedWakeupEvents_u32 |
                 EcuM_Prv_dataExpiredWakeupEvents_u32);
  if (present != 0u) {
    EcuM_Prv_dataClrWkpEventsInd_u32 |= present;
    EcuM_Prv_dataPendingWakeupEvents_u32 &= ~present;
    EcuM_Prv_dataValidatedWakeupEvents_u32 &= ~present;
    EcuM_Prv_dataExpiredWakeupEvents_u32 &= ~present;
    // Reports still waiting for these sources are dropped, as they would describe a state that no
    // longer holds.
    EcuM_Prv_dataPndWkpEventsInd_u32 &= ~present;
    EcuM_Prv_dataValWkpEventsInd_u32 &= ~present;
  }
  Os_ResumeAllInterrupts();
}

EcuM_WakeupSourceType EcuM_GetPendingWakeupEvents(void) {
  return ReadSet(ECUM_SID_GETPENDINGWAKEUPEVENTS, &EcuM_Prv_dataPendingWakeupEvents_u32);
}

EcuM_WakeupSourceType EcuM_GetValidatedWakeupEvents(void) {
  return ReadSet(ECUM_SID_GETVALIDATEDWAKEUPEVENTS, &EcuM_Prv_dataValidatedWakeupEvents_u32);
}

EcuM_WakeupSourceType EcuM_GetExpiredWakeupEvents(void) {
  return ReadSet(ECUM_SID_GETEXPIREDWAKEUPEVENTS, &EcuM_Prv_dataExpiredWakeupEvents_u32);
}

// Last step of the shutdown: runs the project's second go-off callout, then resets or switches
// off. Any target other than reset ends in switching off.
void EcuM_Shutdown(void) {
  if (!Initialised(ECUM_SID_SHUTDOWN)) {
    return;
  }
  EcuM_Prv_dataPresentPhase_u8 = ECUM_PRV_PHASE_SHUTDOWN;
  EcuM_OnGoOffTwo();
  if (EcuM_Prv_dataSelectedShutdownTarget_st.ShutdownTarget == ECUM_SHUTDOWN_TARGET_RESET) {
    // The reset type has 8 bits, so only the low byte of the mode is handed over.
    EcuM_AL_Reset(static_cast<EcuM_ResetType>(EcuM_Prv_dataSelectedShutdownTarget_st.mode & 0xFFu));
  } else {
    EcuM_AL_SwitchOff();
  }
}

void EcuM_SetState(EcuM_StateType state) {
  if (!Initialised(ECUM_SID_SETSTATE)) {
    return;
  }
  if ((state != ECUM_STATE_STARTUP) && (state != ECUM_STATE_APP_RUN) &&
      (state != ECUM_STATE_APP_POST_RUN) && (state != ECUM_STATE_SHUTDOWN)) {
    ReportError(ECUM_SID_SETSTATE, ECUM_E_STATE_PAR_OUT_OF_RANGE);
  }
}

void EcuM_Qx_CurrentState(void) {
  if (!Initialised(ECUM_SID_CURRENTSTATE)) {
    return;
  }
  BswM_EcuM_CurrentState(ECUM_STATE_STARTUP);
}

// Works before initialisation, since it reads constants only.
void EcuM_GetVersionInfo(Std_VersionInfoType* versioninfo) {
  if (versioninfo == nullptr) {
    ReportError(ECUM_SID_GETVERSIONINFO, ECUM_E_NULL_POINTER);
    return;
  }
  *versioninfo = Std_VersionInfoType{ECUM_VENDOR_ID, ECUM_MODULE_ID, ECUM_SW_MAJOR_VERSION,
                                     ECUM_SW_MINOR_VERSION, ECUM_SW_PATCH_VERSION};
}

}  // extern "C"
