// The FlexRay state manager of the single cluster: brings controller and
// transceiver to the communication mode that the communication manager asks
// for (start-up, optional wake-up pattern, waiting for synchronous operation,
// halting, recovery after a loss of synchronisation) and reports the mode
// reached to the communication manager, its state to the mode manager and
// start-up failures to the network management. The state machine runs in
// the main function; its timers count main-function calls. No call into
// another module is made inside an exclusive area.
#include "FrSM_Prv.h"

#include <initializer_list>

extern "C" {
// Runs a state machine that takes one FlexRay controller from READY, through an optional WAKEUP,
// to STARTUP and ONLINE, and back by way of HALT_REQ. FrSM_RequestComMode only stores the wanted
// mode, except that it halts at once when leaving ONLINE; FrSM_MainFunction_0 reads that request
// and the controller's status, advances the three timers and lets the function of the current
// state decide. FrSM_Init must come first, since the other services refuse to work until
// FrSM_stInit is set. A step that another module refuses mostly leaves the state alone, so the
// next cyclic call tries it again.
FrSM_StateType FrSM_State = FRSM_READY;
ComM_ModeType FrSM_ComReq = COMM_NO_COMMUNICATION;
FrSM_StateType FrSM_EcuPassiveState = FRSM_ECU_ACTIVE;
FrSM_WakeUpType FrSM_WakeupState = FRSM_NO_WUP;
uint16 FrSM_StartupCntr;
uint16 FrSM_WakeupCounter;
boolean FrSM_BusTrafficDetected;
boolean FrSM_WakeupTransmitted;
boolean FrSM_WakeupFinished;
boolean FrSM_stInit = FALSE;
boolean FrSM_HaltPending = FALSE;
FrSM_TimerConfig FrSM_Timer1Config_a;
FrSM_TimerConfig FrSM_Timer2Config_a;
FrSM_TimerConfig FrSM_Timer3Config_a;

// Indexed directly by the state number, so the order of the entries must follow the FRSM_ state
// values: ONLINE is 5 and finds FRSM_BSWM_ONLINE at index 5. Numbers that are not states of the
// machine, such as 0, 6 and 8 to 11, hold the default mode. The passive table below has the same
// layout.
const FrSM_BswM_StateType FrSM_BswMStates_ActiveMode[FRSM_KEYSLOT_ONLY + 1u] = {
    FRSM_BSWM_DEFAULT_MODE, FRSM_BSWM_READY,        FRSM_BSWM_WAKEUP,       FRSM_BSWM_STARTUP,
    FRSM_BSWM_HALT_REQ,     FRSM_BSWM_ONLINE,       FRSM_BSWM_DEFAULT_MODE, FRSM_BSWM_ONLINE_PASSIVE,
    FRSM_BSWM_DEFAULT_MODE, FRSM_BSWM_DEFAULT_MODE, FRSM_BSWM_DEFAULT_MODE, FRSM_BSWM_DEFAULT_MODE,
    FRSM_BSWM_KEYSLOT_ONLY};
const FrSM_BswM_StateType FrSM_BswMStates_PassiveMode[FRSM_KEYSLOT_ONLY + 1u] = {
    FRSM_BSWM_DEFAULT_MODE,
    FRSM_BSWM_READY_ECU_PASSIVE,
    FRSM_BSWM_WAKEUP_ECU_PASSIVE,
    FRSM_BSWM_STARTUP_ECU_PASSIVE,
    FRSM_BSWM_HALT_REQ_ECU_PASSIVE,
    FRSM_BSWM_ONLINE_ECU_PASSIVE,
    FRSM_BSWM_DEFAULT_MODE,
    FRSM_BSWM_ONLINE_PASSIVE_ECU_PASSIVE,
    FRSM_BSWM_DEFAULT_MODE,
    FRSM_BSWM_DEFAULT_MODE,
    FRSM_BSWM_DEFAULT_MODE,
    FRSM_BSWM_DEFAULT_MODE,
    FRSM_BSWM_KEYSLOT_ONLY_ECU_PASSIVE};
}

namespace {

// The settings come from FrSM_Config_a[0]; the pointer given to FrSM_Init is tested for null but
// not read.
const FrSM_ConfigType& Cfg() { return FrSM_Config_a[0]; }
NetworkHandleType Channel() { return Cfg().ComMChannelId; }

// Returns E_NOT_OK whatever Det answers, so a service can report and leave in one statement.
Std_ReturnType Report(uint8 sid, uint8 error) {
  (void)Det_ReportError(FRSM_MODULE_ID, FRSM_INSTANCE_ID, sid, error);
  return E_NOT_OK;
}

// --- Timers: running from tick 1, elapsed once the tick passes the duration.
void Start(FrSM_TimerConfig& t) {
  t.FrSM_TimerState = FRSM_TIMER_RUNNING;
  // With a duration of 3, the next three calls of Advance bring the tick to 2, 3 and 4, and 4 > 3
  // makes the timer elapse: it lasts as many calls as its duration. Durations 0 and 1 both elapse
  // on the first call.
  t.FrSM_TimerTick = 1u;
}
void Cancel(FrSM_TimerConfig& t) { t.FrSM_TimerState = FRSM_TIMER_CANCELLED; }
bool Is(const FrSM_TimerConfig& t, FrSM_TimerStateType s) { return t.FrSM_TimerState == s; }
void Advance(FrSM_TimerConfig& t, uint32 duration) {
  // Only a running timer counts. ELAPSED therefore stays set until the timer is started or
  // cancelled, and a state may react to it in a later call.
  if (Is(t, FRSM_TIMER_RUNNING)) {
    ++t.FrSM_TimerTick;
    if (t.FrSM_TimerTick > duration) {
      t.FrSM_TimerState = FRSM_TIMER_ELAPSED;
    }
  }
}
FrSM_TimerConfig& T1() { return FrSM_Timer1Config_a; }
FrSM_TimerConfig& T2() { return FrSM_Timer2Config_a; }
FrSM_TimerConfig& T3() { return FrSM_Timer3Config_a; }

// --- Locked reads.
FrSM_StateType ReadState() {
  // The lock covers just the copy into a local, so callers act on a snapshot and can call other
  // modules with interrupts enabled.
  SchM_Enter_FrSM_StateNoNest();
  const FrSM_StateType s = FrSM_State;
  SchM_Exit_FrSM_StateNoNest();
  return s;
}
ComM_ModeType ReadRequest() {
  SchM_Enter_FrSM_ReqstModeNoNest();
  const ComM_ModeType m = FrSM_ComReq;
  SchM_Exit_FrSM_ReqstModeNoNest();
  return m;
}
bool EcuPassive() {
  SchM_Enter_FrSM_EcuPassiveNoNest();
  const FrSM_StateType s = FrSM_EcuPassiveState;
  SchM_Exit_FrSM_EcuPassiveNoNest();
  return s == FRSM_ECU_PASSIVE;
}

// --- Recurring steps.
Std_ReturnType TransceiverOn() {
  // A passive ECU may listen but not send, so its transceiver is switched to receive-only.
  const FrTrcv_TrcvModeType mode = EcuPassive() ? FRTRCV_TRCVMODE_RECEIVEONLY : FRTRCV_TRCVMODE_NORMAL;
  const Std_ReturnType r = FrIf_SetTransceiverMode(0u, FR_CHANNEL_A, mode);
  (void)FrIf_ClearTransceiverWakeup(0u, FR_CHANNEL_A);
  // Only the mode change decides the result; a failure to clear the wake-up flag does not stop a
  // start-up.
  return r;
}
Std_ReturnType Restart() {
  const Std_ReturnType init = FrIf_ControllerInit(0u);
  // Communication is started even if the initialisation failed, but the result is E_OK only when
  // both calls succeeded.
  const Std_ReturnType start = FrIf_StartCommunication(0u);
  return (init == E_OK && start == E_OK) ? E_OK : E_NOT_OK;
}
void Indicate(ComM_ModeType m) {
  // The communication manager takes the mode by pointer, hence the local copy.
  ComM_ModeType mode = m;
  ComM_BusSM_ModeIndication(Channel(), &mode);
}
void StartupErrorIfT3Cancelled() {
  // FrSM_MainFunction_0 cancels T3 after reporting that it elapsed. A state that is still trying
  // and finds T3 cancelled thus repeats the error in each such call.
  if (Is(T3(), FRSM_TIMER_CANCELLED)) {
    FrNm_StartupError(Channel());
  }
}
void TryHalt() {
  if (FrIf_HaltCommunication(0u) == E_OK) {
    // Flag and state change only when the halt is accepted; after a refusal both stay as they were
    // and HaltPending tries again.
    FrSM_HaltPending = FALSE;
    FrSM_State = FRSM_HALT_REQ;
  }
}
void NoComTransition() {
  FrIf_StateType was = FRIF_STATE_OFFLINE;
  (void)FrIf_GetState(0u, &was);
  (void)FrIf_SetState(FRIF_GOTO_OFFLINE, 0u);
  // The interface state was read before going offline, so a second run finds it offline already
  // and neither indicates the mode nor asks for a halt again.
  if (was == FRIF_STATE_ONLINE) {
    Indicate(COMM_NO_COMMUNICATION);
    // Set before the attempt because TryHalt clears it on success; the other order would leave a
    // halt pending that was already accepted.
    FrSM_HaltPending = TRUE;
    TryHalt();
  }
}
// The cluster's time can be read only while the controller is synchronous;
// otherwise the driver refuses it without a development error.
bool Synchronous() {
  uint8 cycle = 0u;
  uint16 macrotick = 0u;
  return FrIf_GetGlobalTime(0u, &cycle, &macrotick) == E_OK;
}
// The controller refuses a halt while it is not synchronous (or in error).
// The interface is offline by then and the communication manager has heard
// of no communication, so the halt is repeated, whatever is requested
// meanwhile, until the controller takes it or stops by itself; HALT_REQ then
// leads to READY and from there to a new start-up. The driver reports each
// refused halt to Det, so after the first refusal the halt is asked for
// again only in a call that finds the controller synchronous. True while a
// halt is pending: the state's own transitions wait.
bool HaltPending(const Fr_POCStatusType& poc) {
  if (FrSM_HaltPending == FALSE) {
    return false;
  }
  if (poc.Freeze != FALSE || poc.State == FR_POCSTATE_HALT) {
    FrSM_HaltPending = FALSE;
    FrSM_State = FRSM_HALT_REQ;
  } else if (Synchronous()) {
    TryHalt();
  }
  // True even if the halt was accepted in this very call, so the caller does not run Online or
  // KeySlotOnly after the state has moved to HALT_REQ.
  return true;
}
// From ONLINE or KEYSLOT_ONLY after the cluster was lost: a new start-up.
void RestartFromOnline() {
  (void)FrIf_SetState(FRIF_GOTO_OFFLINE, 0u);
  Indicate(COMM_NO_COMMUNICATION);
  if (Restart() == E_OK) {
    Start(T2());
    Start(T3());
    // The start just made counts as the first attempt.
    FrSM_StartupCntr = 1u;
    FrSM_State = FRSM_STARTUP;
  } else {
    // READY makes a fresh start once the controller reports its ready state and full communication
    // is still requested.
    FrSM_State = FRSM_READY;
  }
}
void ToStandby() {
  (void)FrIf_SetTransceiverMode(0u, FR_CHANNEL_A, FRTRCV_TRCVMODE_STANDBY);
  (void)FrIf_ControllerInit(0u);
  FrSM_State = FRSM_READY;
}

// --- The states.
void Ready(ComM_ModeType req, const Fr_POCStatusType& poc) {
  // The controller may need some calls to become ready after its initialisation; until then
  // nothing is started.
  if (req != COMM_FULL_COMMUNICATION || poc.State != FR_POCSTATE_READY) {
    return;
  }
  if (Cfg().FrSMIsWakeupEcu == FALSE) {
    const Std_ReturnType trcv = TransceiverOn();
    const Std_ReturnType start = FrIf_StartCommunication(0u);
    // If either call failed, the state remains READY and both are repeated in the next call.
    if (trcv == E_OK && start == E_OK) {
      FrSM_StartupCntr = 1u;
      FrSM_WakeupState = FRSM_NO_WUP;
      FrSM_State = FRSM_STARTUP;
      Start(T2());
      Start(T3());
      if (Cfg().FrSMDelayStartupWithoutWakeup != FALSE) {
        Start(T1());
      }
    }
  } else if (TransceiverOn() == E_OK && FrIf_SendWUP(0u) == E_OK) {
    // The wake-up pattern is sent only after the transceiver took its mode; a failure of either
    // leaves READY unchanged for another try.
    FrSM_StartupCntr = 1u;
    FrSM_WakeupState = FRSM_SINGLE_CHANNEL_WUP;
    FrSM_State = FRSM_WAKEUP;
    Start(T1());
    Start(T3());
    FrSM_WakeupCounter = 1u;
    FrSM_WakeupTransmitted = FALSE;
    FrSM_WakeupFinished = FALSE;
  }
}

void Wakeup(ComM_ModeType req, const Fr_POCStatusType& poc) {
  if (poc.State == FR_POCSTATE_READY) {
    if (poc.WakeupStatus == FR_WAKEUP_RECEIVED_HEADER || poc.WakeupStatus == FR_WAKEUP_RECEIVED_WUP) {
      FrSM_BusTrafficDetected = TRUE;
    } else if (poc.WakeupStatus == FR_WAKEUP_TRANSMITTED) {
      FrSM_WakeupTransmitted = TRUE;
    }
    // The pattern sent on entry counts as 1. With 3 repetitions configured, patterns go out at
    // counts 1 and 2, and at 3 the wake-up is finished: three patterns in all, unless traffic from
    // another node ends it earlier. A refused pattern is not counted.
    if (FrSM_BusTrafficDetected == FALSE && FrSM_WakeupCounter < Cfg().FrSMWakeupRepetitions) {
      if (FrIf_SendWUP(0u) != E_NOT_OK) {
        ++FrSM_WakeupCounter;
      }
    } else {
      FrSM_WakeupFinished = TRUE;
    }
  }
  if (req == COMM_NO_COMMUNICATION) {
    (void)FrIf_SetTransceiverMode(0u, FR_CHANNEL_A, FRTRCV_TRCVMODE_STANDBY);
    (void)FrIf_ControllerInit(0u);
    FrSM_State = FRSM_READY;
    Cancel(T3());
  } else if (req == COMM_FULL_COMMUNICATION && FrSM_WakeupFinished != FALSE &&
             FrSM_WakeupState == FRSM_SINGLE_CHANNEL_WUP && poc.Freeze == FALSE) {
    // With at most one pattern configured, T1 starts anew and runs on into STARTUP, where its end
    // restarts T2.
    if (Cfg().FrSMWakeupRepetitions < 2u) {
      if (FrIf_StartCommunication(0u) == E_OK) {
        Start(T1());
        Start(T2());
        FrSM_State = FRSM_STARTUP;
      }
    } else if (FrSM_WakeupTransmitted != FALSE || !Is(T1(), FRSM_TIMER_RUNNING)) {
      if (FrIf_StartCommunication(0u) == E_OK) {
        Cancel(T1());
        Start(T2());
        FrSM_State = FRSM_STARTUP;
      }
    } else if (FrIf_StartCommunication(0u) == E_OK) {
      // T1 is still running and is left so. T2 is not started here; Startup does that when T1
      // elapses.
      FrSM_State = FRSM_STARTUP;
    }
  } else {
    StartupErrorIfT3Cancelled();
  }
}

void StartupT2Elapsed(const Fr_POCStatusType& poc) {
  const bool active = poc.State == FR_POCSTATE_NORMAL_ACTIVE;
  // Retries by a new wake-up come first, and only if this start-up began with one. Otherwise, or
  // when they are used up, the controller is merely restarted.
  if (FrSM_StartupCntr <= Cfg().FrSMStartupRepetitionsWithWakeup && FrSM_WakeupState != FRSM_NO_WUP && !active) {
    (void)TransceiverOn();
    (void)FrIf_ControllerInit(0u);
    if (Cfg().FrSMIsWakeupEcu != FALSE && FrIf_SendWUP(0u) == E_OK) {
      FrSM_State = FRSM_WAKEUP;
      FrSM_WakeupCounter = 1u;
    } else {
      FrSM_State = FRSM_READY;
    }
    ++FrSM_StartupCntr;
    Cancel(T2());
  } else if (FrSM_StartupCntr <= Cfg().FrSMStartupRepetitions && !active) {
    (void)TransceiverOn();
    if (Restart() == E_OK) {
      Start(T2());
      ++FrSM_StartupCntr;
      StartupErrorIfT3Cancelled();
    } else {
      FrSM_State = FRSM_READY;
    }
  } else {
    // Attempts are used up. Without T2 no further restart follows, but the state stays STARTUP and
    // can still go online if the controller becomes active.
    Cancel(T2());
    StartupErrorIfT3Cancelled();
  }
}

void Startup(ComM_ModeType req, const Fr_POCStatusType& poc) {
  if (req == COMM_NO_COMMUNICATION) {
    Cancel(T1());
    Cancel(T2());
    Cancel(T3());
    // If the transceiver refuses standby, the state stays STARTUP and the next call repeats the
    // whole step.
    if (FrIf_SetTransceiverMode(0u, FR_CHANNEL_A, FRTRCV_TRCVMODE_STANDBY) == E_OK) {
      (void)FrIf_ControllerInit(0u);
      FrSM_State = FRSM_READY;
    }
    return;
  }
  if (req != COMM_FULL_COMMUNICATION) {
    return;
  }
  if (poc.Freeze == FALSE && poc.State == FR_POCSTATE_NORMAL_ACTIVE) {
    Cancel(T1());
    Cancel(T2());
    // If the interface refuses to go online, T3 goes on supervising and the next call tries again.
    if (FrIf_SetState(FRIF_GOTO_ONLINE, 0u) == E_OK) {
      // Full communication is indicated only when all slots may be used; with the key slot alone
      // the communication manager is not told yet.
      if (poc.SlotMode == FR_SLOTMODE_ALL) {
        Indicate(COMM_FULL_COMMUNICATION);
        FrSM_State = FRSM_ONLINE;
      } else {
        FrSM_State = FRSM_KEYSLOT_ONLY;
      }
      Cancel(T3());
    }
  } else if (Is(T1(), FRSM_TIMER_ELAPSED) && FrSM_WakeupState == FRSM_SINGLE_CHANNEL_WUP &&
             poc.State != FR_POCSTATE_NORMAL_ACTIVE) {
    Start(T2());
    // Without this, T1 would stay elapsed, restart T2 in every call and keep T2 from ever
    // elapsing.
    Cancel(T1());
  } else if (Is(T2(), FRSM_TIMER_ELAPSED)) {
    StartupT2Elapsed(poc);
  } else {
    StartupErrorIfT3Cancelled();
  }
}

void Online(ComM_ModeType req, const Fr_POCStatusType& poc) {
  if (req == COMM_NO_COMMUNICATION) {
    NoComTransition();
  } else if (req == COMM_FULL_COMMUNICATION && (poc.Freeze != FALSE || poc.State == FR_POCSTATE_HALT)) {
    RestartFromOnline();
  } else if (poc.Freeze == FALSE && poc.State == FR_POCSTATE_NORMAL_PASSIVE) {
    // The interface stays online while the controller is passive, so the way back to ONLINE needs
    // only the indication. T3 limits how long the recovery may take before an error is reported.
    Indicate(COMM_NO_COMMUNICATION);
    FrSM_State = FRSM_ONLINEPASSIVE;
    Start(T3());
  }
}

void OnlinePassive(ComM_ModeType req, const Fr_POCStatusType& poc) {
  if (req == COMM_NO_COMMUNICATION) {
    (void)FrIf_SetState(FRIF_GOTO_OFFLINE, 0u);
    // No indication is needed, as the communication manager heard of the loss when this state was
    // entered. A refused halt leaves the state, and the next call asks again.
    if (FrIf_HaltCommunication(0u) == E_OK) {
      FrSM_State = FRSM_HALT_REQ;
      Cancel(T3());
    }
  } else if (poc.Freeze == FALSE && poc.State != FR_POCSTATE_HALT) {
    if (poc.State == FR_POCSTATE_NORMAL_ACTIVE && poc.SlotMode == FR_SLOTMODE_ALL) {
      Indicate(COMM_FULL_COMMUNICATION);
      FrSM_State = FRSM_ONLINE;
      Cancel(T3());
    } else if (poc.State == FR_POCSTATE_NORMAL_ACTIVE) {
      (void)FrIf_SetState(FRIF_GOTO_ONLINE, 0u);
      FrSM_State = FRSM_KEYSLOT_ONLY;
      Cancel(T3());
    } else {
      StartupErrorIfT3Cancelled();
    }
  } else {
    (void)FrIf_SetState(FRIF_GOTO_OFFLINE, 0u);
    (void)FrIf_ControllerInit(0u);
    // Marks the new start as one without wake-up, so that StartupT2Elapsed restarts the controller
    // instead of sending patterns. T3 is not restarted and still counts from the loss of
    // synchronisation.
    FrSM_WakeupState = FRSM_NO_WUP;
    if (FrIf_StartCommunication(0u) == E_OK) {
      FrSM_StartupCntr = 1u;
      Start(T2());
      FrSM_State = FRSM_STARTUP;
    } else {
      FrSM_State = FRSM_READY;
    }
  }
}

void KeySlotOnly(ComM_ModeType req, const Fr_POCStatusType& poc) {
  if (req == COMM_FULL_COMMUNICATION) {
    const bool lost = poc.Freeze != FALSE || poc.State == FR_POCSTATE_HALT;
    // Once the controller has left key-slot-only mode, for example after FrSM_AllSlots, the full
    // communication held back in Startup is indicated.
    if (poc.Freeze == FALSE && poc.State == FR_POCSTATE_NORMAL_ACTIVE && poc.SlotMode == FR_SLOTMODE_ALL) {
      Indicate(COMM_FULL_COMMUNICATION);
      FrSM_State = FRSM_ONLINE;
    } else if (lost && Cfg().FrSMCheckWakeupReason != FALSE) {
      RestartFromOnline();
    } else if (poc.Freeze == FALSE && poc.State == FR_POCSTATE_NORMAL_PASSIVE) {
      Indicate(COMM_NO_COMMUNICATION);
      FrSM_State = FRSM_ONLINEPASSIVE;
      Start(T3());
    }
  } else if (req == COMM_NO_COMMUNICATION) {
    NoComTransition();
  }
}

void HaltReq(const Fr_POCStatusType& poc) {
  // The request is not looked at: a halt under way is completed first, and READY then deals with
  // whatever is wanted.
  if (poc.Freeze != FALSE || poc.State == FR_POCSTATE_HALT) {
    ToStandby();
  }
}

void Transition(FrSM_StateType state, ComM_ModeType req, const Fr_POCStatusType& poc) {
  switch (state) {
    case FRSM_READY:
      Ready(req, poc);
      break;
    case FRSM_WAKEUP:
      Wakeup(req, poc);
      break;
    case FRSM_STARTUP:
      Startup(req, poc);
      break;
    case FRSM_ONLINE:
      if (!HaltPending(poc)) {
        Online(req, poc);
      }
      break;
    case FRSM_ONLINEPASSIVE:
      // HaltPending is not asked here, because the flag is set only by NoComTransition, which runs
      // from ONLINE and KEYSLOT_ONLY, and those states are kept while it is set.
      OnlinePassive(req, poc);
      break;
    case FRSM_KEYSLOT_ONLY:
      if (!HaltPending(poc)) {
        KeySlotOnly(req, poc);
      }
      break;
    case FRSM_HALT_REQ:
      HaltReq(poc);
      break;
    default:
      break;
  }
}

FrSM_BswM_StateType BswMState(FrSM_StateType s) {
  // Guards the table access: both tables end at index FRSM_KEYSLOT_ONLY.
  if (s > FRSM_KEYSLOT_ONLY) {
    return FRSM_BSWM_DEFAULT_MODE;
  }
  return EcuPassive() ? FrSM_BswMStates_PassiveMode[s] : FrSM_BswMStates_ActiveMode[s];
}

}  // namespace

extern "C" {

void FrSM_Init(const FrSM_ConfigType* ConfigPtr) {
  if (ConfigPtr == nullptr) {
    (void)Report(FRSM_SID_INIT, FRSM_E_NULL_PTR);
    return;
  }
  FrSM_ComReq = COMM_NO_COMMUNICATION;
  FrSM_State = FRSM_READY;
  FrSM_EcuPassiveState = FRSM_ECU_ACTIVE;
  FrSM_WakeupState = FRSM_NO_WUP;
  FrSM_StartupCntr = 0u;
  FrSM_HaltPending = FALSE;
  for (FrSM_TimerConfig* t : {&T1(), &T2(), &T3()}) {
    t->FrSM_TimerState = FRSM_TIMER_INIT;
    t->FrSM_TimerTick = 0u;
  }
  // Set after all state has its start value, so a cyclic call that comes earlier returns without
  // acting on half-initialised data.
  FrSM_stInit = TRUE;
  (void)FrIf_ControllerInit(0u);
}

Std_ReturnType FrSM_RequestComMode(NetworkHandleType NetworkHandle, ComM_ModeType ComM_Mode) {
  if (FrSM_stInit == FALSE) {
    return Report(FRSM_SID_REQUESTCOMMODE, FRSM_E_UNINIT);
  }
  if (NetworkHandle != Channel()) {
    return Report(FRSM_SID_REQUESTCOMMODE, FRSM_E_INV_HANDLE);
  }
  if (ComM_Mode != COMM_NO_COMMUNICATION && ComM_Mode != COMM_FULL_COMMUNICATION) {
    return Report(FRSM_SID_REQUESTCOMMODE, FRSM_E_INV_MODE);
  }
  SchM_Enter_FrSM_ReqstModeNoNest();
  FrSM_ComReq = ComM_Mode;
  SchM_Exit_FrSM_ReqstModeNoNest();
  // Leaving full communication halts at once; the main function goes on from HALT_REQ.
  if (ComM_Mode == COMM_NO_COMMUNICATION && ReadState() == FRSM_ONLINE) {
    NoComTransition();
  }
  return E_OK;
}

Std_ReturnType FrSM_GetCurrentComMode(NetworkHandleType NetworkHandle, ComM_ModeType* ComM_ModePtr) {
  if (FrSM_stInit == FALSE) {
    return Report(FRSM_SID_GETCURRENTCOMMODE, FRSM_E_UNINIT);
  }
  if (NetworkHandle != Channel()) {
    return Report(FRSM_SID_GETCURRENTCOMMODE, FRSM_E_INV_HANDLE);
  }
  if (ComM_ModePtr == nullptr) {
    return Report(FRSM_SID_GETCURRENTCOMMODE, FRSM_E_NULL_PTR);
  }
  FrIf_StateType frif = FRIF_STATE_OFFLINE;
  // The state alone is not enough: while a refused halt is pending it is still ONLINE, but the
  // interface is already offline and the answer must be no communication.
  const bool online = ReadState() == FRSM_ONLINE && FrIf_GetState(0u, &frif) == E_OK && frif == FRIF_STATE_ONLINE;
  *ComM_ModePtr = online ? COMM_FULL_COMMUNICATION : COMM_NO_COMMUNICATION;
  return E_OK;
}

Std_ReturnType FrSM_SetEcuPassive(boolean FrSM_Passive) {
  if (FrSM_stInit == FALSE) {
    return Report(FRSM_SID_SETECUPASSIVE, FRSM_E_UNINIT);
  }
  // Any value other than TRUE selects the active ECU.
  const bool passive = FrSM_Passive == TRUE;
  SchM_Enter_FrSM_EcuPassiveNoNest();
  FrSM_EcuPassiveState = passive ? FRSM_ECU_PASSIVE : FRSM_ECU_ACTIVE;
  SchM_Exit_FrSM_EcuPassiveNoNest();
  // In READY the transceiver is left alone; TransceiverOn picks the mode from the stored setting
  // at the next start.
  if (ReadState() != FRSM_READY) {
    (void)FrIf_SetTransceiverMode(0u, FR_CHANNEL_A, passive ? FRTRCV_TRCVMODE_RECEIVEONLY : FRTRCV_TRCVMODE_NORMAL);
    (void)FrIf_ClearTransceiverWakeup(0u, FR_CHANNEL_A);
  }
  return E_OK;
}

Std_ReturnType FrSM_AllSlots(NetworkHandleType NetworkHandle) {
  if (FrSM_stInit == FALSE) {
    return Report(FRSM_SID_ALLSLOTS, FRSM_E_UNINIT);
  }
  if (NetworkHandle != Channel()) {
    return Report(FRSM_SID_ALLSLOTS, FRSM_E_INV_HANDLE);
  }
  return FrIf_AllSlots(0u);
}

void FrSM_MainFunction_0(void) {
  if (FrSM_stInit == FALSE) {
    return;
  }
  const ComM_ModeType req = ReadRequest();
  const FrSM_StateType prev = ReadState();
  Fr_POCStatusType poc{};
  // If the status cannot be read, the timers stand still and no transition is made, so no decision
  // rests on an empty status.
  if (FrIf_GetPOCStatus(0u, &poc) == E_OK) {
    Advance(T1(), Cfg().FrSM_Duration_Timer1);
    Advance(T2(), Cfg().FrSM_Duration_Timer2);
    Advance(T3(), Cfg().FrSM_Duration_Timer3);
    Transition(prev, req, poc);
    // Tested after the transition, so reaching the goal in the call in which T3 elapses cancels it
    // and no error is reported.
    if (Is(T3(), FRSM_TIMER_ELAPSED)) {
      FrNm_StartupError(Channel());
      Cancel(T3());
    }
  }
  const FrSM_StateType now = ReadState();
  // The mode manager hears only of changes made during this call; a restart that stays in STARTUP
  // is not reported.
  if (now != prev) {
    BswM_FrSM_CurrentState(Channel(), BswMState(now));
  }
}

}  // extern "C"
