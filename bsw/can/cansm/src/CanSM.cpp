// The CAN state manager: puts each CAN network into the communication mode
// that the communication manager asks for, by driving its controllers (and
// transceiver) through the CAN interface, and runs bus-off recovery, the
// baud-rate change and the transmit-timeout restart on networks in full
// communication. Services only store requests and indications; every
// sequence is stepped by the main function, and times are counted in its
// calls (ticks). No call into another module is made inside an exclusive area.
#include "CanSM_Prv.h"

extern "C" {
// The three entries cover a table of exactly three networks. With a larger CANSM_NUM_NETWORKS the
// remaining elements would start at 0, which is CANSM_BSM_S_NOCOM, and mode indications before
// CanSM_Init would no longer be reported as uninitialised.
CanSM_NetworkModeStateType CanSM_currComM_Mode_a[CANSM_NUM_NETWORKS] = {
    CANSM_BSM_S_NOT_INITIALIZED, CANSM_BSM_S_NOT_INITIALIZED, CANSM_BSM_S_NOT_INITIALIZED};
// Target mode of each network. The main function compares it with the state above and steps the
// network while the two differ; a sequence that gives up also writes it, which drops the pending
// request.
ComM_ModeType CanSM_reqComM_Mode_a[CANSM_NUM_NETWORKS];
// Mode last reported to the communication manager, returned by CanSM_GetCurrentComMode. It can
// differ from the internal state: during bus-off recovery it is silent communication while the
// state stays CANSM_BSM_S_FULLCOM.
ComM_ModeType CanSM_BusSMMode_t_a_u8[CANSM_NUM_NETWORKS];
CanSM_NoPN_PreNoCom_Substates CanSM_NoPN_PreNoCom_Substates_a[CANSM_NUM_NETWORKS];
CanSM_Pre_FullCom_Substates CanSM_Pre_FullCom_Substates_a[CANSM_NUM_NETWORKS];
// One tick timer per network, shared by the mode sequences, bus-off recovery, the baud-rate change
// and the transmit-timeout restart. Starting it for one of them discards the time another was
// measuring.
CanSM_TimerConfig CanSM_TimerConfig_a[CANSM_NUM_NETWORKS];
// One flag per network, not per controller: an indication from whichever controller of the network
// sets it, and the step that was waiting for it clears it.
boolean CanSM_Ctrl_ModeInd_a[CANSM_NUM_NETWORKS];
boolean CanSM_Trcv_ModeInd_a[CANSM_NUM_NETWORKS];
// Refused requests since the last clearing, shared by the sequences like the timer.
uint8 CanSM_Num_Unsuccessful_ModeReq_a[CANSM_NUM_NETWORKS];
// Becomes TRUE when a network first reaches no communication after CanSM_Init. Until then mode
// requests, mode queries and baud-rate services for it return E_NOT_OK.
boolean CanSM_stInit_a[CANSM_NUM_NETWORKS];
boolean CanSM_InitStatus_b = FALSE;
CanSM_BusOffRecoveryStateType CanSM_currBOR_State_a[CANSM_NUM_NETWORKS];
// Recoveries completed since the last passed bus-off check; it selects the short or the long
// recovery time.
uint8 CanSM_BusOff_Cntr_a[CANSM_NUM_NETWORKS];
uint8 CanSM_stBORMode_a[CANSM_NUM_NETWORKS];
// Keeps the main function's recovery step and CanSM_ControllerBusOff from changing the recovery
// state of one network at the same time.
uint8 CanSM_stMutex_a[CANSM_NUM_NETWORKS];
boolean CanSM_stBusOffISRPend_a[CANSM_NUM_NETWORKS];
// The rate that passed the last check, or CANSM_NO_BAUDRATE. Any other value also makes the main
// function call CanSM_ChangeBaudTrans, so ending a change means resetting it.
uint32 CanSM_ChangeBaudRate_Value_a[CANSM_NUM_NETWORKS];
boolean CanSM_CheckBR_Status_a[CANSM_NUM_NETWORKS];
CanSM_ChangeBR_Substates CanSM_ChangeBR_Substates_a[CANSM_NUM_NETWORKS];
CanSM_TxTimeoutexception_Substates CanSM_TxTimeoutexception_Substates_a[CANSM_NUM_NETWORKS];
// Copy of the current network's sub-state, taken at the start of its pass through the main
// function. It is shared by all networks and is valid just for that pass.
CanSM_TxTimeoutexception_Substates CanSM_T_Tx_Timeout_Exception;
}

namespace {

// --- Small helpers --------------------------------------------------------------------

void ReportError(uint8 sid, uint8 error) {
  (void)Det_ReportError(CANSM_MODULE_ID, CANSM_INSTANCE_ID, sid, error);
}

// Two areas protect the data: this one the mode, recovery, timer and indication state, the baud
// area the three baud-rate arrays. Helpers that enter an area themselves are not called with it
// held, which is why some exist in a locking and a non-locking form.
void EnterNw() { SchM_Enter_CanSM_BOR_Nw_ModesNoNest(); }
void ExitNw() { SchM_Exit_CanSM_BOR_Nw_ModesNoNest(); }
void EnterBaud() { SchM_Enter_CanSM_BaudModesNoNest(); }
void ExitBaud() { SchM_Exit_CanSM_BaudModesNoNest(); }

// Network index of a communication-manager channel, CANSM_NUM_NETWORKS + 1
// when no network has it.
uint8 CanSM_GetHandle(NetworkHandleType ComMChannelId) {
  for (uint8 i = 0u; i < CANSM_NUM_NETWORKS; ++i) {
    if (CanSM_NetworkIndex_a[i] == ComMChannelId) {
      return i;
    }
  }
  // Callers must test the result with >= rather than ==, since it lies one above the usual end
  // value: with three networks an unknown channel gives 4, not 3.
  return CANSM_NUM_NETWORKS + 1u;
}

const CanSM_NetworkConf_t& Conf(uint8 net) { return CanSM_NetworkConf_a[net]; }
NetworkHandleType Channel(uint8 net) { return Conf(net).comM_channelId; }

// Timer helpers; the caller holds the network area.
void StartTimer(uint8 net) {
  CanSM_TimerConfig_a[net].cntTick_u16 = 0u;
  CanSM_TimerConfig_a[net].stTimer = CANSM_TIMER_RUNNING;
}
// Stopping freezes the tick count but does not clear it, so TimedOut can still be true afterwards.
// Its result has a meaning just in a wait state, which is entered through StartTimer.
void StopTimer(uint8 net) { CanSM_TimerConfig_a[net].stTimer = CANSM_TIMER_ELAPSED; }
// The comparison is strict: with a limit of 10 ticks, a wait times out when the eleventh tick has
// been counted.
bool TimedOut(uint8 net) { return CanSM_TimerConfig_a[net].cntTick_u16 > CANSM_MODEREQ_TIMEOUT; }

void LockedStartTimer(uint8 net) {
  EnterNw();
  StartTimer(net);
  ExitNw();
}
void LockedStopTimer(uint8 net) {
  EnterNw();
  StopTimer(net);
  ExitNw();
}

// Reads and clears the controller mode indication flag.
bool TakeCtrlFlag(uint8 net) {
  // Reading and clearing happen in one area. If they were split, an indication arriving in between
  // would be wiped without having been seen.
  EnterNw();
  const bool set = (CanSM_Ctrl_ModeInd_a[net] != FALSE);
  CanSM_Ctrl_ModeInd_a[net] = FALSE;
  ExitNw();
  return set;
}

// Drops an indication left over from earlier, so that the next request is not taken as
// acknowledged before it was made.
void ClearCtrlFlag(uint8 net) {
  EnterNw();
  CanSM_Ctrl_ModeInd_a[net] = FALSE;
  ExitNw();
}

// Reads the transceiver flag, clearing it when a transceiver is configured
// (without one it stays set, so every transceiver step passes at once).
bool TakeTrcvFlag(uint8 net) {
  EnterNw();
  const bool set = (CanSM_Trcv_ModeInd_a[net] != FALSE);
  if (CanSM_Network_TrcvConfigd_a[net] != FALSE) {
    CanSM_Trcv_ModeInd_a[net] = FALSE;
  }
  ExitNw();
  return set;
}

// Adds one refused request; returns the new count.
uint8 CountRefusal(uint8 net) {
  EnterNw();
  const uint8 n = ++CanSM_Num_Unsuccessful_ModeReq_a[net];
  ExitNw();
  return n;
}

// True when more refused requests were counted than a sequence tolerates.
bool RefusalsExhausted(uint8 net) {
  // The count is left as it is here; the caller goes on to a fallback that clears it. With a limit
  // of 3, the fourth refusal exhausts it.
  EnterNw();
  const bool exhausted = (CanSM_Num_Unsuccessful_ModeReq_a[net] > CANSM_MODEREQ_REPEAT_MAX);
  ExitNw();
  return exhausted;
}

// The same check for a caller holding the network area; an exhausted count
// is cleared, as the sequence gives up.
bool TakeExhaustedRefusals(uint8 net) {
  if (CanSM_Num_Unsuccessful_ModeReq_a[net] > CANSM_MODEREQ_REPEAT_MAX) {
    CanSM_Num_Unsuccessful_ModeReq_a[net] = 0u;
    return true;
  }
  return false;
}

void ClearRefusals(uint8 net) {
  EnterNw();
  CanSM_Num_Unsuccessful_ModeReq_a[net] = 0u;
  ExitNw();
}

// Requests a controller mode for every controller of the network in order;
// false at the first refusal (the counter then grows by 1).
bool RequestControllers(uint8 net, CanIf_ControllerModeType mode) {
  // The end index is inclusive, so a network with one controller has equal start and end. After a
  // refusal the next attempt starts again at the first controller, and the whole attempt counts as
  // one refusal however many controllers were left.
  for (uint8 c = Conf(net).cntrl_startidx_u8; c <= Conf(net).cntrl_endidx_u8; ++c) {
    if (CanIf_SetControllerMode(c, mode) == E_NOT_OK) {
      (void)CountRefusal(net);
      return false;
    }
  }
  return true;
}

void SetPduModes(uint8 net, CanIf_PduSetModeType mode) {
  for (uint8 c = Conf(net).cntrl_startidx_u8; c <= Conf(net).cntrl_endidx_u8; ++c) {
    (void)CanIf_SetPduMode(c, mode);
  }
}

// The indication takes a pointer, so the mode is handed over through a local copy that is gone
// once this function returns.
void TellComM(uint8 net, ComM_ModeType mode) {
  ComM_ModeType m = mode;
  ComM_BusSM_ModeIndication(Channel(net), &m);
}

void TellBswM(uint8 net, CanSM_BswMCurrentStateType state) { BswM_CanSM_CurrentState(Channel(net), state); }

// A network whose event id is CANSM_NO_DEM_EVENT has no bus-off event to report.
void ReportBusOffEvent(uint8 net, Dem_EventStatusType status) {
  if (Conf(net).busoffErrID != CANSM_NO_DEM_EVENT) {
    Dem_ReportErrorStatus(Conf(net).busoffErrID, status);
  }
}

// Tries once and does not wait. On E_NOT_OK the main function skips its recovery step for this
// call, while CanSM_ControllerBusOff leaves a pending mark instead.
Std_ReturnType CanSM_GetMutex(uint8 net) {
  Std_ReturnType r = E_NOT_OK;
  SchM_Enter_CanSM_GetMutexNoNest();
  if (CanSM_stMutex_a[net] == CANSM_MUTEX_FREE) {
    CanSM_stMutex_a[net] = CANSM_MUTEX_TAKEN;
    r = E_OK;
  }
  SchM_Exit_CanSM_GetMutexNoNest();
  return r;
}

// Frees the mutex without checking who took it, so it may be called just by the side whose
// CanSM_GetMutex returned E_OK.
void CanSM_ReleaseMutex(uint8 net) {
  SchM_Enter_CanSM_GetMutexNoNest();
  CanSM_stMutex_a[net] = CANSM_MUTEX_FREE;
  SchM_Exit_CanSM_GetMutexNoNest();
}

// Level of the next recovery: level 2 once borCntL1L2 recoveries were made.
CanSM_BusOffRecoveryStateType RecoveryLevel(uint8 net) {
  // With borCntL1L2_u8 at 5, counts 0 to 4 give level 1 and a count of 5 or more gives level 2.
  // The caller holds the network area.
  return (CanSM_BusOff_Cntr_a[net] < Conf(net).borCntL1L2_u8) ? CANSM_S_BUS_OFF_RECOVERY_L1
                                                              : CANSM_S_BUS_OFF_RECOVERY_L2;
}

// A sequence whose requests were refused too often gives up: the network
// falls back to pre-no-communication and the mode manager is told. `reset`
// clears the sequence's own state inside the network area; the caller
// reports the timeout.
void FallBackToPreNoCom(uint8 net, void (*reset)(uint8)) {
  // The state and the requested mode change together. The state CANSM_BSM_S_PRE_NOCOM still
  // differs from the requested no communication, so the next main function call starts shutting
  // the network down without a new request.
  EnterNw();
  CanSM_currComM_Mode_a[net] = CANSM_BSM_S_PRE_NOCOM;
  CanSM_reqComM_Mode_a[net] = COMM_NO_COMMUNICATION;
  CanSM_Num_Unsuccessful_ModeReq_a[net] = 0u;
  if (CanSM_Network_PN_Supported_a[net] == FALSE) {
    CanSM_NoPN_PreNoCom_Substates_a[net] = CANSM_NO_PN_S_CC_STOPPED;
  }
  // The callback runs with the network area held, so it may just write state: it must not enter
  // the area again or call another module.
  reset(net);
  ExitNw();
  TellBswM(net, CANSM_BSWM_NO_COMMUNICATION);
}

// --- Pre-no-communication sequence ------------------------------------------------------

CanSM_NoPN_PreNoCom_Substates PreNoComSub(uint8 net) {
  EnterNw();
  const CanSM_NoPN_PreNoCom_Substates s = CanSM_NoPN_PreNoCom_Substates_a[net];
  ExitNw();
  return s;
}

// End of the shutdown, reached from CanSM_Init or the main function. It also sets the pre-full
// sub-state to its first request, because a later request for full communication changes the state
// but not that sub-state. tellComM is false when the end is reached inside the first CanSM_Init.
void NoComReached(uint8 net, bool tellComM) {
  EnterNw();
  StopTimer(net);
  CanSM_Num_Unsuccessful_ModeReq_a[net] = 0u;
  CanSM_currComM_Mode_a[net] = CANSM_BSM_S_NOCOM;
  CanSM_NoPN_PreNoCom_Substates_a[net] = CANSM_NO_PN_DEFAULT;
  CanSM_Pre_FullCom_Substates_a[net] = CANSM_PRE_FULLCOM_S_TRCV_NORMAL;
  CanSM_stInit_a[net] = TRUE;
  CanSM_BusSMMode_t_a_u8[net] = COMM_NO_COMMUNICATION;
  ExitNw();
  // The PDU modes and the communication manager are called after the area is left, when the stored
  // state is already complete. A query made from inside the indication therefore sees the new
  // mode.
  SetPduModes(net, CANIF_SET_OFFLINE);
  if (tellComM) {
    TellComM(net, COMM_NO_COMMUNICATION);
  }
}

// A controller step of the sequence: stop or sleep request, then the next
// request state (indication present) or the wait state.
void NoPN_ControllerStep(uint8 net, CanIf_ControllerModeType mode, CanSM_NoPN_PreNoCom_Substates next,
                         CanSM_NoPN_PreNoCom_Substates wait) {
  // A refused step keeps its sub-state and is repeated at the next main function call. Once the
  // limit is exceeded the error is reported and counting restarts at 0; shutting down has no other
  // mode to fall back to, so it goes on trying.
  if (!RequestControllers(net, mode)) {
    EnterNw();
    const bool exhausted = TakeExhaustedRefusals(net);
    ExitNw();
    if (exhausted) {
      ReportError(CANSM_MAINFUNCTION_SID, CANSM_E_MODE_REQUEST_TIMEOUT);
    }
    return;
  }
  EnterNw();
  // The indication may already have arrived from within the request call. The sequence then moves
  // on without passing through the wait state or using the timer.
  if (CanSM_Ctrl_ModeInd_a[net] != FALSE) {
    CanSM_Ctrl_ModeInd_a[net] = FALSE;
    CanSM_NoPN_PreNoCom_Substates_a[net] = next;
    CanSM_Num_Unsuccessful_ModeReq_a[net] = 0u;
  } else {
    CanSM_NoPN_PreNoCom_Substates_a[net] = wait;
    StartTimer(net);
  }
  ExitNw();
}

// A refused transceiver request of the pre-no-communication sequence.
void NoPN_TrcvRefused(uint8 net) {
  // The limit is tested before this refusal is added. An exhausted count sends the whole shutdown
  // back to stopping the controllers, whereas a controller step that is refused too often just
  // repeats itself.
  EnterNw();
  const bool exhausted = TakeExhaustedRefusals(net);
  if (exhausted) {
    CanSM_NoPN_PreNoCom_Substates_a[net] = CANSM_NO_PN_S_CC_STOPPED;
  } else {
    ++CanSM_Num_Unsuccessful_ModeReq_a[net];
  }
  ExitNw();
  if (exhausted) {
    ReportError(CANSM_MAINFUNCTION_SID, CANSM_E_MODE_REQUEST_TIMEOUT);
  }
}

// Third step of the shutdown, after stop and sleep of the controllers: the transceiver goes to
// normal first and to standby in the next step.
void CanSM_NoPN_Normal2NormalWait(uint8 net) {
  if (CanIf_SetTrcvMode(Conf(net).trcv_hndle_u8, CANTRCV_TRCVMODE_NORMAL) != E_OK) {
    NoPN_TrcvRefused(net);
    return;
  }
  if (TakeTrcvFlag(net)) {
    EnterNw();
    CanSM_NoPN_PreNoCom_Substates_a[net] = CANSM_NO_PN_S_TRCV_STANDBY;
    CanSM_Num_Unsuccessful_ModeReq_a[net] = 0u;
    ExitNw();
  } else {
    EnterNw();
    CanSM_NoPN_PreNoCom_Substates_a[net] = CANSM_NO_PN_S_TRCV_NORMAL_WAIT;
    StartTimer(net);
    ExitNw();
  }
}

// Last step of the shutdown. When the transceiver flag is already set, no communication is reached
// in this same call.
void CanSM_NoPN_Standby2StandbyWait(uint8 net) {
  if (CanIf_SetTrcvMode(Conf(net).trcv_hndle_u8, CANTRCV_TRCVMODE_STANDBY) != E_OK) {
    NoPN_TrcvRefused(net);
    return;
  }
  if (TakeTrcvFlag(net)) {
    // CanSM_InitStatus_b is still FALSE during the first CanSM_Init, so an arrival there is not
    // announced to the communication manager.
    NoComReached(net, CanSM_InitStatus_b != FALSE);
  } else {
    EnterNw();
    CanSM_NoPN_PreNoCom_Substates_a[net] = CANSM_NO_PN_S_TRCV_STANDBY_WAIT;
    StartTimer(net);
    ExitNw();
  }
}

// The request steps, each run when the sub-state is its request state at
// that moment, so that steps whose indications are present finish together.
void CanSM_NoPN_PreNoCom_Continuous(uint8 net) {
  // The sub-state is read anew before each test, and the tests stand in sequence order. If every
  // indication is present as soon as its request returns, one call leads from stopping the
  // controllers to no communication; in another order the chain would break off until the next
  // main function call.
  if (PreNoComSub(net) == CANSM_NO_PN_S_CC_STOPPED) {
    NoPN_ControllerStep(net, CANIF_CS_STOPPED, CANSM_NO_PN_S_CC_SLEEP, CANSM_NO_PN_S_CC_STOPPED_WAIT);
  }
  if (PreNoComSub(net) == CANSM_NO_PN_S_CC_SLEEP) {
    NoPN_ControllerStep(net, CANIF_CS_SLEEP, CANSM_NO_PN_S_TRCV_NORMAL, CANSM_NO_PN_S_CC_SLEEP_WAIT);
  }
  if (PreNoComSub(net) == CANSM_NO_PN_S_TRCV_NORMAL) {
    CanSM_NoPN_Normal2NormalWait(net);
  }
  if (PreNoComSub(net) == CANSM_NO_PN_S_TRCV_STANDBY) {
    CanSM_NoPN_Standby2StandbyWait(net);
  }
}

// A wait state of a controller step: on the indication, on to the next
// request state and run the chain; on timeout, back to the request state.
void NoPN_ControllerWait(uint8 net, CanSM_NoPN_PreNoCom_Substates next, CanSM_NoPN_PreNoCom_Substates retry) {
  // The indication is tested before the timeout, so one that arrives in the last tick still
  // counts. The follow-up runs after the area is left because it calls the CAN interface.
  EnterNw();
  bool proceed = false;
  if (CanSM_Ctrl_ModeInd_a[net] != FALSE) {
    StopTimer(net);
    CanSM_Ctrl_ModeInd_a[net] = FALSE;
    CanSM_NoPN_PreNoCom_Substates_a[net] = next;
    CanSM_Num_Unsuccessful_ModeReq_a[net] = 0u;
    proceed = true;
  } else if (TimedOut(net)) {
    StopTimer(net);
    // A missing indication repeats the request but adds nothing to the refusal count, so timeouts
    // alone do not exhaust a sequence.
    CanSM_NoPN_PreNoCom_Substates_a[net] = retry;
  }
  ExitNw();
  if (proceed) {
    CanSM_NoPN_PreNoCom_Continuous(net);
  }
}

// One main function step of the shutdown. It first looks for an exhausted count, restarts from
// stopping the controllers if it finds one and leaves the new request to the next call. Otherwise
// a request state runs the chain and a wait state looks for its indication or timeout.
void CanSM_NoPN_Prep2NoCom(uint8 net) {
  EnterNw();
  const bool exhausted = TakeExhaustedRefusals(net);
  if (exhausted) {
    CanSM_NoPN_PreNoCom_Substates_a[net] = CANSM_NO_PN_S_CC_STOPPED;
  }
  const CanSM_NoPN_PreNoCom_Substates sub = CanSM_NoPN_PreNoCom_Substates_a[net];
  ExitNw();
  if (exhausted) {
    ReportError(CANSM_MAINFUNCTION_SID, CANSM_E_MODE_REQUEST_TIMEOUT);
    return;
  }
  switch (sub) {
    case CANSM_NO_PN_S_CC_STOPPED:
    case CANSM_NO_PN_S_CC_SLEEP:
    case CANSM_NO_PN_S_TRCV_NORMAL:
    case CANSM_NO_PN_S_TRCV_STANDBY:
      CanSM_NoPN_PreNoCom_Continuous(net);
      break;
    case CANSM_NO_PN_S_CC_STOPPED_WAIT:
      NoPN_ControllerWait(net, CANSM_NO_PN_S_CC_SLEEP, CANSM_NO_PN_S_CC_STOPPED);
      break;
    case CANSM_NO_PN_S_CC_SLEEP_WAIT:
      NoPN_ControllerWait(net, CANSM_NO_PN_S_TRCV_NORMAL, CANSM_NO_PN_S_CC_SLEEP);
      break;
    case CANSM_NO_PN_S_TRCV_NORMAL_WAIT:
      // Same pattern as NoPN_ControllerWait, but with the transceiver flag, which stays set on a
      // network without a transceiver.
      if (TakeTrcvFlag(net)) {
        EnterNw();
        StopTimer(net);
        CanSM_NoPN_PreNoCom_Substates_a[net] = CANSM_NO_PN_S_TRCV_STANDBY;
        CanSM_Num_Unsuccessful_ModeReq_a[net] = 0u;
        ExitNw();
        CanSM_NoPN_PreNoCom_Continuous(net);
      } else {
        EnterNw();
        if (TimedOut(net)) {
          StopTimer(net);
          CanSM_NoPN_PreNoCom_Substates_a[net] = CANSM_NO_PN_S_TRCV_NORMAL;
        }
        ExitNw();
      }
      break;
    case CANSM_NO_PN_S_TRCV_STANDBY_WAIT:
      if (TakeTrcvFlag(net)) {
        // The communication manager is told in any case here, since the main function runs its
        // steps only after CanSM_Init has finished.
        NoComReached(net, true);
      } else {
        EnterNw();
        if (TimedOut(net)) {
          StopTimer(net);
          CanSM_NoPN_PreNoCom_Substates_a[net] = CANSM_NO_PN_S_TRCV_STANDBY;
        }
        ExitNw();
      }
      break;
    default:
      break;
  }
}

// --- Pre-full-communication sequence ---------------------------------------------------

CanSM_Pre_FullCom_Substates PreFullSub(uint8 net) {
  EnterNw();
  const CanSM_Pre_FullCom_Substates s = CanSM_Pre_FullCom_Substates_a[net];
  ExitNw();
  return s;
}

// Abandons the way to full communication. The stored request is replaced by no communication, so
// the communication manager has to ask again once the network is down.
void CanSM_PreFullCom2PreNoCom(uint8 net) {
  FallBackToPreNoCom(net, [](uint8 n) { CanSM_Pre_FullCom_Substates_a[n] = CANSM_PRE_FULLCOM_DEFAULT; });
  ReportError(CANSM_MAINFUNCTION_SID, CANSM_E_MODE_REQUEST_TIMEOUT);
}

// Final step into full communication. Besides the state it enables bus-off recovery, clears the
// recovery count and starts the timer that the bus-off check measures with. The same main function
// call already makes the first bus-off check.
void CanSM_PreFull_StartedWait2End(uint8 net) {
  EnterNw();
  CanSM_Ctrl_ModeInd_a[net] = FALSE;
  CanSM_Pre_FullCom_Substates_a[net] = CANSM_PRE_FULLCOM_DEFAULT;
  CanSM_currComM_Mode_a[net] = CANSM_BSM_S_FULLCOM;
  CanSM_Num_Unsuccessful_ModeReq_a[net] = 0u;
  CanSM_BusOff_Cntr_a[net] = 0u;
  StartTimer(net);
  CanSM_currBOR_State_a[net] = CANSM_S_BUS_OFF_CHECK;
  CanSM_stBORMode_a[net] = CANSM_BOR_ENABLED;
  CanSM_BusSMMode_t_a_u8[net] = COMM_FULL_COMMUNICATION;
  ExitNw();
  // The PDUs go online before the communication manager hears of full communication, so its users
  // can transmit as soon as they are told.
  TellBswM(net, CANSM_BSWM_FULL_COMMUNICATION);
  SetPduModes(net, CANIF_SET_ONLINE);
  TellComM(net, COMM_FULL_COMMUNICATION);
}

// A controller step of the pre-full sequence.
void PreFull_ControllerStep(uint8 net, CanIf_ControllerModeType mode, CanSM_Pre_FullCom_Substates wait) {
  // The refusal was already counted by RequestControllers, so the limit is tested at once and the
  // sequence can give up in the same call.
  if (!RequestControllers(net, mode)) {
    if (RefusalsExhausted(net)) {
      CanSM_PreFullCom2PreNoCom(net);
    }
    return;
  }
  bool reached = false;
  EnterNw();
  if (CanSM_Ctrl_ModeInd_a[net] != FALSE) {
    CanSM_Ctrl_ModeInd_a[net] = FALSE;
    if (mode == CANIF_CS_STOPPED) {
      CanSM_Pre_FullCom_Substates_a[net] = CANSM_PRE_FULLCOM_S_CC_STARTED;
    } else {
      // Reaching the end calls other modules and enters the network area itself, so it is just
      // noted here and carried out after ExitNw.
      reached = true;
    }
  } else {
    CanSM_Pre_FullCom_Substates_a[net] = wait;
    StartTimer(net);
  }
  ExitNw();
  if (reached) {
    CanSM_PreFull_StartedWait2End(net);
  }
}

// First step of the sequence. A refusal leaves the sub-state unchanged, so the next main function
// call repeats the request.
void CanSM_PreFull_Standby2Normal(uint8 net) {
  if (CanIf_SetTrcvMode(Conf(net).trcv_hndle_u8, CANTRCV_TRCVMODE_NORMAL) != E_OK) {
    if (RefusalsExhausted(net)) {
      CanSM_PreFullCom2PreNoCom(net);
    }
    (void)CountRefusal(net);
    return;
  }
  const bool flag = TakeTrcvFlag(net);
  EnterNw();
  if (flag) {
    CanSM_Pre_FullCom_Substates_a[net] = CANSM_PRE_FULLCOM_S_CC_STOPPED;
  } else {
    CanSM_Pre_FullCom_Substates_a[net] = CANSM_PRE_FULLCOM_S_TRCV_NORMAL_WAIT;
    StartTimer(net);
  }
  ExitNw();
}

// Same chaining as in the shutdown: transceiver normal, controllers stopped, controllers started,
// as far as the indications allow in one call.
void CanSM_PreFullCom_Continuous(uint8 net) {
  if (PreFullSub(net) == CANSM_PRE_FULLCOM_S_TRCV_NORMAL) {
    CanSM_PreFull_Standby2Normal(net);
  }
  if (PreFullSub(net) == CANSM_PRE_FULLCOM_S_CC_STOPPED) {
    PreFull_ControllerStep(net, CANIF_CS_STOPPED, CANSM_PRE_FULLCOM_S_CC_STOPPED_WAIT);
  }
  if (PreFullSub(net) == CANSM_PRE_FULLCOM_S_CC_STARTED) {
    PreFull_ControllerStep(net, CANIF_CS_STARTED, CANSM_PRE_FULLCOM_S_CC_STARTED_WAIT);
  }
}

// Returns to the request state when a wait has timed out.
void PreFullTimeout(uint8 net, CanSM_Pre_FullCom_Substates retry) {
  EnterNw();
  if (TimedOut(net)) {
    StopTimer(net);
    CanSM_Pre_FullCom_Substates_a[net] = retry;
  }
  ExitNw();
}

// Ends an acknowledged wait: the next request is made at once.
void PreFullAcknowledged(uint8 net, CanSM_Pre_FullCom_Substates next) {
  // The refusal count is not cleared between the steps, unlike in the shutdown. The limit
  // therefore covers the whole sequence: with a limit of 3, two refusals of the transceiver and
  // two of the controllers together end it.
  EnterNw();
  StopTimer(net);
  CanSM_Pre_FullCom_Substates_a[net] = next;
  ExitNw();
  CanSM_PreFullCom_Continuous(net);
}

// One main function step towards full communication, for a network in CANSM_BSM_S_PRE_FULLCOM. An
// exhausted count from an earlier call ends the sequence before any further request is made.
void CanSM_NO2FULL_COM(uint8 net) {
  EnterNw();
  const bool exhausted = TakeExhaustedRefusals(net);
  const CanSM_Pre_FullCom_Substates sub = CanSM_Pre_FullCom_Substates_a[net];
  ExitNw();
  if (exhausted) {
    CanSM_PreFullCom2PreNoCom(net);
    return;
  }
  switch (sub) {
    case CANSM_PRE_FULLCOM_S_TRCV_NORMAL:
    case CANSM_PRE_FULLCOM_S_CC_STOPPED:
    case CANSM_PRE_FULLCOM_S_CC_STARTED:
      CanSM_PreFullCom_Continuous(net);
      break;
    case CANSM_PRE_FULLCOM_S_TRCV_NORMAL_WAIT:
      if (TakeTrcvFlag(net)) {
        PreFullAcknowledged(net, CANSM_PRE_FULLCOM_S_CC_STOPPED);
      } else {
        PreFullTimeout(net, CANSM_PRE_FULLCOM_S_TRCV_NORMAL);
      }
      break;
    case CANSM_PRE_FULLCOM_S_CC_STOPPED_WAIT:
      if (TakeCtrlFlag(net)) {
        PreFullAcknowledged(net, CANSM_PRE_FULLCOM_S_CC_STARTED);
      } else {
        PreFullTimeout(net, CANSM_PRE_FULLCOM_S_CC_STOPPED);
      }
      break;
    case CANSM_PRE_FULLCOM_S_CC_STARTED_WAIT:
      if (TakeCtrlFlag(net)) {
        // The timer is stopped first because the final step starts it again for the bus-off check.
        LockedStopTimer(net);
        CanSM_PreFull_StartedWait2End(net);
      } else {
        PreFullTimeout(net, CANSM_PRE_FULLCOM_S_CC_STARTED);
      }
      break;
    default:
      break;
  }
}

// --- Full and silent communication ------------------------------------------------------

void CanSM_FULL2SILENT_COM(uint8 net) {
  // Recovery is switched off together with the state change, so a later bus-off starts no restart
  // in silent communication. The first shutdown step is prepared as well, since silent
  // communication is the way from full to no communication.
  EnterNw();
  CanSM_stBORMode_a[net] = CANSM_BOR_DISABLED;
  CanSM_currBOR_State_a[net] = CANSM_BOR_IDLE;
  CanSM_Num_Unsuccessful_ModeReq_a[net] = 0u;
  CanSM_currComM_Mode_a[net] = CANSM_BSM_S_SILENTCOM;
  CanSM_BusSMMode_t_a_u8[net] = COMM_SILENT_COMMUNICATION;
  if (CanSM_Network_PN_Supported_a[net] == FALSE) {
    CanSM_NoPN_PreNoCom_Substates_a[net] = CANSM_NO_PN_S_CC_STOPPED;
  }
  ExitNw();
  TellBswM(net, CANSM_BSWM_SILENT_COMMUNICATION);
  // Just the transmit side goes offline; the controllers are not asked to change mode and
  // reception goes on.
  SetPduModes(net, CANIF_SET_TX_OFFLINE);
  TellComM(net, COMM_SILENT_COMMUNICATION);
}

// The controllers were left started in silent communication, so no mode request and no wait is
// needed: transmission goes online and the bus-off check starts afresh with a recovery count of 0.
void CanSM_SILENT2FULL_COM(uint8 net) {
  TellBswM(net, CANSM_BSWM_FULL_COMMUNICATION);
  SetPduModes(net, CANIF_SET_TX_ONLINE);
  EnterNw();
  CanSM_currComM_Mode_a[net] = CANSM_BSM_S_FULLCOM;
  CanSM_BusSMMode_t_a_u8[net] = COMM_FULL_COMMUNICATION;
  CanSM_BusOff_Cntr_a[net] = 0u;
  StartTimer(net);
  CanSM_currBOR_State_a[net] = CANSM_S_BUS_OFF_CHECK;
  CanSM_stBORMode_a[net] = CANSM_BOR_ENABLED;
  ExitNw();
  TellComM(net, COMM_FULL_COMMUNICATION);
}

// Chooses the step from the current state and the requested mode. Pairs without a branch do
// nothing, for example a network in CANSM_BSM_S_CHANGE_BAUDRATE, which CanSM_ChangeBaudTrans steps
// instead.
void CanSM_NetworkModeTrans(uint8 net, ComM_ModeType mode) {
  EnterNw();
  const CanSM_NetworkModeStateType state = CanSM_currComM_Mode_a[net];
  ExitNw();
  const bool pn = (CanSM_Network_PN_Supported_a[net] != FALSE);
  if ((state == CANSM_BSM_S_PRE_FULLCOM) && (mode == COMM_FULL_COMMUNICATION)) {
    CanSM_NO2FULL_COM(net);
  } else if ((state == CANSM_BSM_S_FULLCOM) && (mode != COMM_FULL_COMMUNICATION)) {
    CanSM_FULL2SILENT_COM(net);
  } else if ((state == CANSM_BSM_S_SILENTCOM) && (mode == COMM_FULL_COMMUNICATION)) {
    CanSM_SILENT2FULL_COM(net);
  } else if ((state == CANSM_BSM_S_SILENTCOM) && (mode == COMM_NO_COMMUNICATION)) {
    // The state moves first and the first shutdown step follows in the same call; later calls take
    // the next branch.
    EnterNw();
    CanSM_currComM_Mode_a[net] = CANSM_BSM_S_PRE_NOCOM;
    ExitNw();
    TellBswM(net, CANSM_BSWM_NO_COMMUNICATION);
    if (!pn) {
      CanSM_NoPN_Prep2NoCom(net);
    }
  } else if ((state == CANSM_BSM_S_PRE_NOCOM) && (mode == COMM_NO_COMMUNICATION)) {
    if (!pn) {
      CanSM_NoPN_Prep2NoCom(net);
    }
  } else {
    // nothing to do in this state
  }
}

// --- Bus-off recovery ------------------------------------------------------------------

void CanSM_BusOffTransitions(uint8 net) {
  // Applies a bus-off, either directly from CanSM_ControllerBusOff or later from the main function
  // for a pending one. A first bus-off just sets CANSM_S_RESTART_CC and reports silent
  // communication; the restart itself is made by the main function's recovery step.
  EnterNw();
  const CanSM_BusOffRecoveryStateType bor = CanSM_currBOR_State_a[net];
  ExitNw();
  if ((bor == CANSM_S_BUS_OFF_CHECK) || (bor == CANSM_S_NO_BUS_OFF)) {
    TellBswM(net, CANSM_BSWM_BUS_OFF);
    EnterNw();
    CanSM_BusSMMode_t_a_u8[net] = COMM_SILENT_COMMUNICATION;
    CanSM_currBOR_State_a[net] = CANSM_S_RESTART_CC;
    ExitNw();
    TellComM(net, COMM_SILENT_COMMUNICATION);
    ReportBusOffEvent(net, DEM_EVENT_STATUS_PREFAILED);
  } else {
    // A bus-off during recovery: restart at once, the recovery goes on.
    for (uint8 c = Conf(net).cntrl_startidx_u8; c <= Conf(net).cntrl_endidx_u8; ++c) {
      (void)CanIf_SetControllerMode(c, CANIF_CS_STARTED);
    }
  }
}

// Decides whether the bus works again after a start or a recovery. With borTxConf set, one
// controller with a confirmed transmission is enough. Otherwise the time decides, again strictly:
// with borTimeTxEnsured_u16 at 100 the check passes at 101 ticks.
bool BusOffCheckPassed(uint8 net) {
  if (Conf(net).borTxConf != FALSE) {
    for (uint8 c = Conf(net).cntrl_startidx_u8; c <= Conf(net).cntrl_endidx_u8; ++c) {
      if (CanIf_GetTxConfirmationState(c) == CANIF_TX_RX_NOTIFICATION) {
        return true;
      }
    }
    return false;
  }
  EnterNw();
  const bool passed = (CanSM_TimerConfig_a[net].cntTick_u16 > Conf(net).borTimeTxEnsured_u16);
  ExitNw();
  return passed;
}

// The restart of the controllers; false when its refusals are exhausted and
// the main function must return at once.
bool RestartControllers(uint8 net) {
  if (RequestControllers(net, CANIF_CS_STARTED)) {
    // The timer starts in both cases but measures different things: the recovery time when the
    // indication is already there, the timeout of the indication otherwise.
    EnterNw();
    if (CanSM_Ctrl_ModeInd_a[net] != FALSE) {
      CanSM_Ctrl_ModeInd_a[net] = FALSE;
      CanSM_currBOR_State_a[net] = RecoveryLevel(net);
    } else {
      CanSM_currBOR_State_a[net] = CANSM_S_RESTART_CC_WAIT;
    }
    StartTimer(net);
    ExitNw();
    return true;
  }
  // Below the limit the state stays CANSM_S_RESTART_CC, so the next call repeats the restart. True
  // lets the caller release the mutex as usual.
  if (!RefusalsExhausted(net)) {
    return true;
  }
  FallBackToPreNoCom(net, [](uint8 n) { CanSM_currBOR_State_a[n] = CANSM_BOR_IDLE; });
  // The caller returns at once on false and does not reach its own release. Without this line the
  // mutex would stay taken and later recovery steps of the network would be skipped.
  CanSM_ReleaseMutex(net);
  ReportError(CANSM_MAINFUNCTION_SID, CANSM_E_MODE_REQUEST_TIMEOUT);
  return false;
}

// The bus-off step of one network; false when the main function must end.
bool CanSM_BusOffStep(uint8 net) {
  // The mark is read before the mutex is taken. A bus-off that arrives during the step below is
  // therefore applied one main function call later, after that call's step.
  EnterNw();
  const bool pending = (CanSM_stBusOffISRPend_a[net] != FALSE);
  ExitNw();
  // While the mutex is held, CanSM_ControllerBusOff cannot change the recovery state and leaves a
  // pending mark instead.
  if (CanSM_GetMutex(net) == E_OK) {
    EnterNw();
    const CanSM_BusOffRecoveryStateType bor = CanSM_currBOR_State_a[net];
    const uint8 recoveries = CanSM_BusOff_Cntr_a[net];
    const uint16 ticks = CanSM_TimerConfig_a[net].cntTick_u16;
    ExitNw();
    switch (bor) {
      case CANSM_S_BUS_OFF_CHECK:
        if (BusOffCheckPassed(net)) {
          // A passed check clears the recovery count, so the next bus-off starts with level 1
          // again. If bus-off returns before the check passes, the count is kept and leads towards
          // level 2.
          ReportBusOffEvent(net, DEM_EVENT_STATUS_PASSED);
          EnterNw();
          CanSM_currBOR_State_a[net] = CANSM_S_NO_BUS_OFF;
          StopTimer(net);
          CanSM_BusOff_Cntr_a[net] = 0u;
          CanSM_Num_Unsuccessful_ModeReq_a[net] = 0u;
          ExitNw();
        }
        break;
      case CANSM_S_BUS_OFF_RECOVERY_L1:
      case CANSM_S_BUS_OFF_RECOVERY_L2: {
        const CanSM_NetworkConf_t& cfg = Conf(net);
        // The count picks the time, by the same comparison as RecoveryLevel. With borCntL1L2_u8 at
        // 2, the first two recoveries wait borTimeL1_u16 ticks and the third waits borTimeL2_u16.
        // Here the limit itself is enough, unlike the strict timeouts.
        const bool done = (recoveries < cfg.borCntL1L2_u8) ? (ticks >= cfg.borTimeL1_u16)
                                                          : (ticks >= cfg.borTimeL2_u16);
        if (done) {
          // End of the recovery time. PDUs go online and the mode manager is told before the state
          // returns to the check and the communication manager hears of full communication. The
          // timer for the check starts last.
          EnterNw();
          StopTimer(net);
          ++CanSM_BusOff_Cntr_a[net];
          ExitNw();
          SetPduModes(net, CANIF_SET_ONLINE);
          TellBswM(net, CANSM_BSWM_FULL_COMMUNICATION);
          EnterNw();
          CanSM_BusSMMode_t_a_u8[net] = COMM_FULL_COMMUNICATION;
          CanSM_currBOR_State_a[net] = CANSM_S_BUS_OFF_CHECK;
          ExitNw();
          TellComM(net, COMM_FULL_COMMUNICATION);
          LockedStartTimer(net);
        }
        break;
      }
      case CANSM_S_RESTART_CC_WAIT:
        EnterNw();
        if (CanSM_Ctrl_ModeInd_a[net] != FALSE) {
          // The stop ends the timeout measurement; the start below resets the ticks, so the
          // recovery time counts from the indication and not from the request.
          StopTimer(net);
          CanSM_Ctrl_ModeInd_a[net] = FALSE;
          CanSM_currBOR_State_a[net] = RecoveryLevel(net);
          StartTimer(net);
        } else if (TimedOut(net)) {
          // No indication in time: the restart is requested again at the next call, without
          // counting a refusal.
          StopTimer(net);
          CanSM_currBOR_State_a[net] = CANSM_S_RESTART_CC;
        }
        ExitNw();
        break;
      case CANSM_S_RESTART_CC:
        if (!RestartControllers(net)) {
          return false;
        }
        break;
      default:
        break;
    }
    // Released before a pending bus-off is applied below, and after each path of the switch except
    // the exhausted restart, which has already released it.
    CanSM_ReleaseMutex(net);
  }
  if (pending) {
    CanSM_BusOffTransitions(net);
    EnterNw();
    CanSM_stBusOffISRPend_a[net] = FALSE;
    ExitNw();
  }
  return true;
}

// --- Baud-rate change ------------------------------------------------------------------

// A wait state of the baud-rate change or the transmit-timeout restart: the
// indication completes the step (`done`), a timeout returns to the request
// state `retry`; either stops the timer first.
template <typename Sub>
void ControllerWait(uint8 net, bool indicated, bool timedOut, void (*done)(uint8), void (*setSub)(uint8, Sub),
                    Sub retry) {
  // Nothing has happened yet, so the network keeps waiting with its timer running.
  if (!indicated && !timedOut) {
    return;
  }
  // This happens outside any area because `done` calls other modules and may start the timer again
  // for the next wait. An indication takes precedence over a timeout seen in the same call.
  LockedStopTimer(net);
  if (indicated) {
    done(net);
  } else {
    setSub(net, retry);
  }
}

// Has the signature ControllerWait expects for `setSub`, as SetTxToSub has for the
// transmit-timeout restart.
void SetBaudSub(uint8 net, CanSM_ChangeBR_Substates sub) {
  EnterBaud();
  CanSM_ChangeBR_Substates_a[net] = sub;
  ExitBaud();
}

CanSM_ChangeBR_Substates BaudSub(uint8 net) {
  EnterBaud();
  const CanSM_ChangeBR_Substates s = CanSM_ChangeBR_Substates_a[net];
  ExitBaud();
  return s;
}

// Clearing the stored rate keeps the main function from stepping the change any further, and a new
// change then needs a new CanSM_CheckBaudrate. The fallback needs no reset of its own, because the
// sub-state lies in the baud area and was reset before.
void CanSM_ChangeBR2PreNoCom(uint8 net) {
  EnterBaud();
  CanSM_ChangeBR_Substates_a[net] = CANSM_BR_DEFAULT;
  CanSM_ChangeBaudRate_Value_a[net] = CANSM_NO_BAUDRATE;
  ExitBaud();
  FallBackToPreNoCom(net, [](uint8) {});
  ReportError(CANSM_MAINFUNCTION_SID, CANSM_E_MODE_REQUEST_TIMEOUT);
}

// A refused controller request of the change; abandons it above the limit.
void ChangeBR_Refused(uint8 net) {
  if (RefusalsExhausted(net)) {
    CanSM_ChangeBR2PreNoCom(net);
  }
}

// The controllers have stopped: no communication is reported and the new
// rate is set.
void ChangeBR_Stopped(uint8 net) {
  EnterNw();
  CanSM_BusSMMode_t_a_u8[net] = COMM_NO_COMMUNICATION;
  ExitNw();
  TellComM(net, COMM_NO_COMMUNICATION);
  EnterBaud();
  // The rate is copied out of the area first, since the calls into the CAN interface must be made
  // outside it.
  const uint32 rate = CanSM_ChangeBaudRate_Value_a[net];
  ExitBaud();
  for (uint8 c = Conf(net).cntrl_startidx_u8; c <= Conf(net).cntrl_endidx_u8; ++c) {
    // The first refusal ends the loop; the controllers are restarted afterwards in either case.
    if (CanIf_ChangeBaudrate(c, rate) == E_NOT_OK) {
      break;
    }
  }
  SetBaudSub(net, CANSM_BR_S_CC_STARTED);
}

// Chooses where the network goes after the change. Requests made meanwhile were stored by
// CanSM_RequestComMode, so the target may no longer be full communication.
void CanSM_ChangeBR_PrepFin2Fin(uint8 net) {
  EnterNw();
  const ComM_ModeType requested = CanSM_reqComM_Mode_a[net];
  ExitNw();
  if (requested == COMM_FULL_COMMUNICATION) {
    EnterNw();
    CanSM_currComM_Mode_a[net] = CANSM_BSM_S_FULLCOM;
    CanSM_currBOR_State_a[net] = CANSM_S_BUS_OFF_CHECK;
    CanSM_stBORMode_a[net] = CANSM_BOR_ENABLED;
    CanSM_BusSMMode_t_a_u8[net] = COMM_FULL_COMMUNICATION;
    ExitNw();
    TellBswM(net, CANSM_BSWM_FULL_COMMUNICATION);
    SetPduModes(net, CANIF_SET_ONLINE);
    TellComM(net, COMM_FULL_COMMUNICATION);
    LockedStartTimer(net);
  } else if (requested == COMM_NO_COMMUNICATION) {
    EnterNw();
    CanSM_currComM_Mode_a[net] = CANSM_BSM_S_PRE_NOCOM;
    if (CanSM_Network_PN_Supported_a[net] == FALSE) {
      CanSM_NoPN_PreNoCom_Substates_a[net] = CANSM_NO_PN_S_CC_STOPPED;
    }
    ExitNw();
    TellBswM(net, CANSM_BSWM_NO_COMMUNICATION);
  } else {
    CanSM_FULL2SILENT_COM(net);
  }
}

// The change is closed before the follow-up state is chosen: the sub-state returns to default and
// both the rate and the check result are cleared, so one passed check serves for one change.
void ChangeBR_Started(uint8 net) {
  ClearRefusals(net);
  EnterBaud();
  CanSM_ChangeBR_Substates_a[net] = CANSM_BR_DEFAULT;
  CanSM_CheckBR_Status_a[net] = FALSE;
  CanSM_ChangeBaudRate_Value_a[net] = CANSM_NO_BAUDRATE;
  ExitBaud();
  CanSM_ChangeBR_PrepFin2Fin(net);
}

// A controller step of the change: request the mode; with the indication
// already present the step is done, otherwise wait for it.
void ChangeBR_ControllerStep(uint8 net, CanIf_ControllerModeType mode, CanSM_ChangeBR_Substates wait,
                             void (*done)(uint8)) {
  if (!RequestControllers(net, mode)) {
    ChangeBR_Refused(net);
    return;
  }
  // The flag is consumed here, so the next step of the change cannot mistake this indication for
  // its own.
  if (TakeCtrlFlag(net)) {
    done(net);
  } else {
    SetBaudSub(net, wait);
    LockedStartTimer(net);
  }
}

void CanSM_ChangeBR_Stopped2Started(uint8 net) {
  ChangeBR_ControllerStep(net, CANIF_CS_STOPPED, CANSM_BR_S_CC_STOPPED_WAIT, ChangeBR_Stopped);
}

void CanSM_ChangeBR_Started2PrepFin(uint8 net) {
  ChangeBR_ControllerStep(net, CANIF_CS_STARTED, CANSM_BR_S_CC_STARTED_WAIT, ChangeBR_Started);
}

// If the stop is acknowledged at once, the rate is set and the start is requested in the same
// call.
void CanSM_ChangeBR_Continuous(uint8 net) {
  if (BaudSub(net) == CANSM_BR_S_CC_STOPPED) {
    CanSM_ChangeBR_Stopped2Started(net);
  }
  if (BaudSub(net) == CANSM_BR_S_CC_STARTED) {
    CanSM_ChangeBR_Started2PrepFin(net);
  }
}

// Runs while a rate is stored, so also between a passed check and the call of
// CanSM_ChangeBaudrate. The sub-state is then CANSM_BR_DEFAULT and the switch does nothing.
void CanSM_ChangeBaudTrans(uint8 net) {
  EnterNw();
  const bool exhausted = TakeExhaustedRefusals(net);
  const bool timedOut = TimedOut(net);
  ExitNw();
  if (exhausted) {
    CanSM_ChangeBR2PreNoCom(net);
    return;
  }
  switch (BaudSub(net)) {
    case CANSM_BR_S_CC_STOPPED:
    case CANSM_BR_S_CC_STARTED:
      CanSM_ChangeBR_Continuous(net);
      break;
    case CANSM_BR_S_CC_STOPPED_WAIT:
      ControllerWait(
          net, TakeCtrlFlag(net), timedOut,
          [](uint8 n) {
            // After the stop the rate is set and the sub-state moves to the start request, which
            // the next line makes in the same call.
            ChangeBR_Stopped(n);
            CanSM_ChangeBR_Continuous(n);
          },
          SetBaudSub, CANSM_BR_S_CC_STOPPED);
      break;
    case CANSM_BR_S_CC_STARTED_WAIT:
      ControllerWait(net, TakeCtrlFlag(net), timedOut, ChangeBR_Started, SetBaudSub, CANSM_BR_S_CC_STARTED);
      break;
    default:
      break;
  }
}

// --- Transmit-timeout exception -----------------------------------------------------------

void SetTxToSub(uint8 net, CanSM_TxTimeoutexception_Substates sub) {
  EnterNw();
  CanSM_TxTimeoutexception_Substates_a[net] = sub;
  ExitNw();
}

// Ends the restart and puts the recovery state at CANSM_S_NO_BUS_OFF, the state in which
// CanSM_TxTimeoutException accepts an exception.
void TxTimeoutDone(uint8 net) {
  EnterNw();
  CanSM_Ctrl_ModeInd_a[net] = FALSE;
  CanSM_Num_Unsuccessful_ModeReq_a[net] = 0u;
  CanSM_TxTimeoutexception_Substates_a[net] = CANSM_TxTimeoutException_DEFAULT;
  CanSM_currBOR_State_a[net] = CANSM_S_NO_BUS_OFF;
  ExitNw();
}

void CanSM_TxTimeoutException_Started(uint8 net) {
  // Clears any older indication first, so that just one given during or after this request can
  // complete the step. On a refusal the sub-state stays and the next main function call tries
  // again.
  ClearCtrlFlag(net);
  if (!RequestControllers(net, CANIF_CS_STARTED)) {
    return;
  }
  if (TakeCtrlFlag(net)) {
    TxTimeoutDone(net);
  } else {
    EnterNw();
    CanSM_TxTimeoutexception_Substates_a[net] = CANSM_TxTimeoutException_S_CC_STARTED_WAIT;
    StartTimer(net);
    ExitNw();
  }
}

void TxTimeoutStopped(uint8 net) {
  EnterNw();
  CanSM_Ctrl_ModeInd_a[net] = FALSE;
  CanSM_Num_Unsuccessful_ModeReq_a[net] = 0u;
  CanSM_TxTimeoutexception_Substates_a[net] = CANSM_TxTimeoutException_S_CC_STARTED;
  ExitNw();
  // The start is requested at once, without waiting for the next main function call.
  CanSM_TxTimeoutException_Started(net);
}

void CanSM_TxTimeoutException_Stopped(uint8 net) {
  ClearCtrlFlag(net);
  if (!RequestControllers(net, CANIF_CS_STOPPED)) {
    return;
  }
  EnterNw();
  // The flag is read but not cleared here; TxTimeoutStopped clears it.
  const bool flag = (CanSM_Ctrl_ModeInd_a[net] != FALSE);
  if (!flag) {
    CanSM_TxTimeoutexception_Substates_a[net] = CANSM_TxTimeoutException_S_CC_STOPPED_WAIT;
    StartTimer(net);
  }
  ExitNw();
  if (flag) {
    TxTimeoutStopped(net);
  }
}

// Steps the restart after a transmit timeout. Too many refusals report an error and begin again
// with the stop; unlike the other sequences of full communication, this one does not fall back to
// no communication.
void CanSM_TxTimeoutException_StateMachine(uint8 net) {
  EnterNw();
  const bool exhausted = TakeExhaustedRefusals(net);
  if (exhausted) {
    CanSM_TxTimeoutexception_Substates_a[net] = CANSM_TxTimeoutException_S_CC_STOPPED;
  }
  const bool flag = (CanSM_Ctrl_ModeInd_a[net] != FALSE);
  const bool timedOut = TimedOut(net);
  ExitNw();
  if (exhausted) {
    ReportError(CANSM_MAINFUNCTION_SID, CANSM_E_MODE_REQUEST_TIMEOUT);
    return;
  }
  // The copy from the start of the pass decides, not the array. A sub-state written during this
  // call, such as a return to the stop request after a timeout, takes effect at the next call.
  switch (CanSM_T_Tx_Timeout_Exception) {
    case CANSM_TxTimeoutException_S_CC_STOPPED:
      CanSM_TxTimeoutException_Stopped(net);
      break;
    case CANSM_TxTimeoutException_S_CC_STOPPED_WAIT:
      ControllerWait(net, flag, timedOut, TxTimeoutStopped, SetTxToSub, CANSM_TxTimeoutException_S_CC_STOPPED);
      break;
    case CANSM_TxTimeoutException_S_CC_STARTED:
      CanSM_TxTimeoutException_Started(net);
      break;
    case CANSM_TxTimeoutException_S_CC_STARTED_WAIT:
      ControllerWait(net, flag, timedOut, TxTimeoutDone, SetTxToSub, CANSM_TxTimeoutException_S_CC_STARTED);
      break;
    default:
      break;
  }
}

// Common checks of the services that take a network handle: the network
// index, or CANSM_NUM_NETWORKS after a development error.
uint8 CheckedNetwork(uint8 sid, NetworkHandleType handle) {
  if (CanSM_InitStatus_b == FALSE) {
    ReportError(sid, CANSM_E_UNINIT);
    return CANSM_NUM_NETWORKS;
  }
  // An unknown channel comes back as CANSM_NUM_NETWORKS + 1 and is turned into CANSM_NUM_NETWORKS,
  // after the error is reported with the calling service's id.
  const uint8 net = CanSM_GetHandle(handle);
  if (net >= CANSM_NUM_NETWORKS) {
    ReportError(sid, CANSM_E_INVALID_NETWORK_HANDLE);
    return CANSM_NUM_NETWORKS;
  }
  return net;
}

}  // namespace

// --- Services ----------------------------------------------------------------------------

extern "C" void CanSM_Init(const CanSM_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  for (uint8 net = 0u; net < CANSM_NUM_NETWORKS; ++net) {
    const bool trcv = (CanSM_Network_TrcvConfigd_a[net] != FALSE);
    const bool pn = (CanSM_Network_PN_Supported_a[net] != FALSE);
    EnterNw();
    CanSM_currComM_Mode_a[net] = CANSM_BSM_S_NOT_INITIALIZED;
    CanSM_currBOR_State_a[net] = CANSM_BOR_IDLE;
    CanSM_BusOff_Cntr_a[net] = 0u;
    CanSM_stBORMode_a[net] = CANSM_BOR_DISABLED;
    CanSM_stMutex_a[net] = CANSM_MUTEX_FREE;
    CanSM_reqComM_Mode_a[net] = COMM_NO_COMMUNICATION;
    CanSM_stBusOffISRPend_a[net] = FALSE;
    CanSM_stInit_a[net] = FALSE;
    CanSM_TimerConfig_a[net].cntTick_u16 = 0u;
    CanSM_TimerConfig_a[net].stTimer = CANSM_TIMER_INIT;
    CanSM_NoPN_PreNoCom_Substates_a[net] = CANSM_NO_PN_S_CC_STOPPED;
    CanSM_Pre_FullCom_Substates_a[net] = CANSM_PRE_FULLCOM_DEFAULT;
    CanSM_TxTimeoutexception_Substates_a[net] = CANSM_TxTimeoutException_DEFAULT;
    CanSM_Num_Unsuccessful_ModeReq_a[net] = 0u;
    // Without a transceiver the flag is preset and TakeTrcvFlag leaves it set, so the transceiver
    // steps do not wait for an indication that nobody gives.
    CanSM_Trcv_ModeInd_a[net] = trcv ? FALSE : TRUE;
    if (trcv && pn) {
      CanSM_NoPN_PreNoCom_Substates_a[net] = CANSM_NO_PN_DEFAULT;
    }
    CanSM_Ctrl_ModeInd_a[net] = FALSE;
    // The state must leave CANSM_BSM_S_NOT_INITIALIZED before the first requests below. Otherwise
    // an indication given during those requests would be rejected as uninitialised and lost to the
    // sequence.
    CanSM_currComM_Mode_a[net] = CANSM_BSM_S_PRE_NOCOM;
    ExitNw();
    EnterBaud();
    CanSM_ChangeBaudRate_Value_a[net] = CANSM_NO_BAUDRATE;
    CanSM_CheckBR_Status_a[net] = FALSE;
    CanSM_ChangeBR_Substates_a[net] = CANSM_BR_DEFAULT;
    ExitBaud();
    if (!pn) {
      // Makes the first shutdown requests right away; what is not acknowledged at once is
      // continued by the main function.
      CanSM_NoPN_PreNoCom_Continuous(net);
    }
    ReportBusOffEvent(net, DEM_EVENT_STATUS_PASSED);
    TellBswM(net, CANSM_BSWM_NO_COMMUNICATION);
    EnterNw();
    CanSM_BusSMMode_t_a_u8[net] = COMM_NO_COMMUNICATION;
    ExitNw();
  }
  CanSM_T_Tx_Timeout_Exception = CANSM_TxTimeoutException_DEFAULT;
  // Set last: until here the main function returns at once, and the services that check it report
  // CANSM_E_UNINIT.
  CanSM_InitStatus_b = TRUE;
}

// Stores a request for the main function; E_OK means accepted, not reached. Invalid modes, running
// bus-off recovery and unfinished mode changes are refused, and the request stored before stays in
// force.
extern "C" Std_ReturnType CanSM_RequestComMode(NetworkHandleType NetworkHandle, ComM_ModeType ComM_Mode) {
  const uint8 net = CheckedNetwork(CANSM_REQUESTCOMMODE_SID, NetworkHandle);
  if (net >= CANSM_NUM_NETWORKS) {
    return E_NOT_OK;
  }
  // Errors are collected here and reported after the area is left; 0 means no error.
  uint8 error = 0u;
  Std_ReturnType result = E_OK;
  EnterNw();
  const CanSM_NetworkModeStateType state = CanSM_currComM_Mode_a[net];
  const CanSM_BusOffRecoveryStateType bor = CanSM_currBOR_State_a[net];
  if (((state == CANSM_BSM_S_NOCOM) && (ComM_Mode == COMM_SILENT_COMMUNICATION)) ||
      (ComM_Mode > COMM_FULL_COMMUNICATION)) {
    error = CANSM_E_INVALID_COMM_REQUEST;
  } else if ((bor == CANSM_S_BUS_OFF_RECOVERY_L1) || (bor == CANSM_S_BUS_OFF_RECOVERY_L2) ||
             (bor == CANSM_S_RESTART_CC) || (bor == CANSM_S_RESTART_CC_WAIT)) {
    error = CANSM_E_BUSOFF_RECOVERY_ACTIVE;
  } else if (CanSM_stInit_a[net] == FALSE) {
    // The network has not yet reached its first no communication. This is refused without a
    // development error.
    result = E_NOT_OK;
  } else if ((state == CANSM_BSM_S_FULLCOM) && (ComM_Mode == COMM_NO_COMMUNICATION)) {
    // Full communication is left through silent communication.
    CanSM_reqComM_Mode_a[net] = COMM_SILENT_COMMUNICATION;
  } else if ((state == CANSM_BSM_S_NOCOM) && (ComM_Mode == COMM_FULL_COMMUNICATION)) {
    // Request and state change in one area, so the main function sees both together and starts the
    // pre-full sequence at its next call.
    CanSM_reqComM_Mode_a[net] = COMM_FULL_COMMUNICATION;
    CanSM_currComM_Mode_a[net] = CANSM_BSM_S_PRE_FULLCOM;
  } else if ((state == CANSM_BSM_S_PRE_FULLCOM) || (state == CANSM_BSM_S_PRE_NOCOM)) {
    error = CANSM_E_WAIT_MODE_INDICATION;
  } else {
    // Left for this branch are repeated requests, the ways out of silent communication and
    // requests during a baud-rate change, which are applied when the change ends. So after a
    // release from full communication, a second request for no communication in silent
    // communication is stored here as it is.
    CanSM_reqComM_Mode_a[net] = ComM_Mode;
  }
  ExitNw();
  if (error != 0u) {
    ReportError(CANSM_REQUESTCOMMODE_SID, error);
    result = E_NOT_OK;
  }
  return result;
}

extern "C" Std_ReturnType CanSM_GetCurrentComMode(NetworkHandleType NetworkHandle, ComM_ModeType* ComM_ModePtr) {
  const uint8 net = CheckedNetwork(CANSM_GETCURRENTCOMMODE_SID, NetworkHandle);
  if (net >= CANSM_NUM_NETWORKS) {
    return E_NOT_OK;
  }
  if (ComM_ModePtr == nullptr) {
    ReportError(CANSM_GETCURRENTCOMMODE_SID, CANSM_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  Std_ReturnType result = E_NOT_OK;
  EnterNw();
  // Before the first arrival in no communication there is no mode to report, and the output is
  // left unwritten.
  if (CanSM_stInit_a[net] != FALSE) {
    *ComM_ModePtr = CanSM_BusSMMode_t_a_u8[net];
    result = E_OK;
  }
  ExitNw();
  return result;
}

extern "C" void CanSM_ControllerModeIndication(uint8 ControllerId, CanIf_ControllerModeType ControllerMode) {
  (void)ControllerMode;  // any indication counts as the arrival of the requested mode
  if (ControllerId >= CANSM_NUM_CONTROLLERS) {
    ReportError(CANSM_CONTROLLERMODEINDICATION_SID, CANSM_E_PARAM_CONTROLLER);
    return;
  }
  const uint8 net = CanSM_ControllerConf_a[ControllerId];
  bool uninit = false;
  EnterNw();
  // Tests the state of the network and not CanSM_InitStatus_b, which is still FALSE during the
  // first CanSM_Init, when indications for its requests must already be accepted.
  if (CanSM_currComM_Mode_a[net] == CANSM_BSM_S_NOT_INITIALIZED) {
    uninit = true;
  } else {
    CanSM_Ctrl_ModeInd_a[net] = TRUE;
  }
  ExitNw();
  if (uninit) {
    ReportError(CANSM_CONTROLLERMODEINDICATION_SID, CANSM_E_UNINIT);
  }
}

extern "C" void CanSM_TransceiverModeIndication(uint8 TransceiverId, CanTrcv_TrcvModeType TransceiverMode) {
  (void)TransceiverMode;
  for (uint8 net = 0u; net < CANSM_NUM_NETWORKS; ++net) {
    // The search ends at the first network with this transceiver, so each transceiver handle must
    // belong to one network.
    if (Conf(net).trcv_hndle_u8 == TransceiverId) {
      bool uninit = false;
      EnterNw();
      if (CanSM_currComM_Mode_a[net] == CANSM_BSM_S_NOT_INITIALIZED) {
        uninit = true;
      } else {
        CanSM_Trcv_ModeInd_a[net] = TRUE;
      }
      ExitNw();
      if (uninit) {
        ReportError(CANSM_TRANSCEIVERMODEINDICATION_SID, CANSM_E_UNINIT);
      }
      return;
    }
  }
  ReportError(CANSM_TRANSCEIVERMODEINDICATION_SID, CANSM_E_PARAM_TRANSCEIVER);
}

extern "C" void CanSM_ControllerBusOff(uint8 ControllerId) {
  if (ControllerId >= CANSM_NUM_CONTROLLERS) {
    ReportError(CANSM_CONTROLLERBUSOFF_SID, CANSM_E_PARAM_CONTROLLER);
    return;
  }
  if (CanSM_InitStatus_b == FALSE) {
    ReportError(CANSM_CONTROLLERBUSOFF_SID, CANSM_E_UNINIT);
    return;
  }
  const uint8 net = CanSM_ControllerConf_a[ControllerId];
  // Transmission is stopped before the recovery state is looked at, so it goes offline even where
  // recovery is disabled and nothing further happens.
  SetPduModes(net, CANIF_SET_TX_OFFLINE);
  EnterNw();
  const bool enabled = (CanSM_stBORMode_a[net] == CANSM_BOR_ENABLED) && (CanSM_stInit_a[net] != FALSE);
  const bool pending = (CanSM_stBusOffISRPend_a[net] != FALSE);
  ExitNw();
  if (!enabled) {
    return;
  }
  // With the mutex free the bus-off is applied at once, in the caller's context. The restart still
  // waits for the main function.
  if (CanSM_GetMutex(net) == E_OK) {
    CanSM_BusOffTransitions(net);
    CanSM_ReleaseMutex(net);
  } else if (!pending) {
    // The main function holds the recovery: it applies the bus-off after its step.
    EnterNw();
    CanSM_stBusOffISRPend_a[net] = TRUE;
    ExitNw();
  }
}

extern "C" void CanSM_ControllerErrorPassive(uint8 Controller) { (void)Controller; }

extern "C" void CanSM_TxTimeoutException(NetworkHandleType Channel) {
  const uint8 net = CheckedNetwork(CANSM_TXTIMEOUTEXCEPTION_SID, Channel);
  if (net >= CANSM_NUM_NETWORKS) {
    return;
  }
  EnterNw();
  // Accepted just in full communication with the bus-off check passed, because the restart shares
  // the timer, the indication flag and the refusal count with recovery and the mode sequences. In
  // other states the exception is dropped without an error.
  if ((CanSM_currComM_Mode_a[net] == CANSM_BSM_S_FULLCOM) && (CanSM_currBOR_State_a[net] == CANSM_S_NO_BUS_OFF)) {
    CanSM_TxTimeoutexception_Substates_a[net] = CANSM_TxTimeoutException_S_CC_STOPPED;
  }
  ExitNw();
}

extern "C" Std_ReturnType CanSM_CheckBaudrate(uint8 Indx_Network, const uint32 dBaudRate_u32) {
  const uint8 net = CheckedNetwork(CANSM_CHECKBAUDRATE_SID, Indx_Network);
  if (net >= CANSM_NUM_NETWORKS) {
    return E_NOT_OK;
  }
  EnterNw();
  const bool initialised = (CanSM_stInit_a[net] != FALSE);
  ExitNw();
  if (!initialised) {
    return E_NOT_OK;
  }
  Std_ReturnType result = E_OK;
  // Every controller of the network must accept the rate; the first refusal settles the result.
  for (uint8 c = Conf(net).cntrl_startidx_u8; c <= Conf(net).cntrl_endidx_u8; ++c) {
    if (CanIf_CheckBaudrate(c, dBaudRate_u32) == E_NOT_OK) {
      result = E_NOT_OK;
      break;
    }
  }
  EnterNw();
  const bool changing = (CanSM_currComM_Mode_a[net] == CANSM_BSM_S_CHANGE_BAUDRATE);
  ExitNw();
  // A running change still reads the stored rate when its controllers have stopped, so a check
  // made meanwhile returns its result but does not overwrite it. Otherwise a failed check also
  // cancels an earlier passed one.
  if (!changing) {
    EnterBaud();
    CanSM_CheckBR_Status_a[net] = (result == E_OK) ? TRUE : FALSE;
    CanSM_ChangeBaudRate_Value_a[net] = (result == E_OK) ? dBaudRate_u32 : CANSM_NO_BAUDRATE;
    ExitBaud();
  }
  return result;
}

extern "C" Std_ReturnType CanSM_ChangeBaudrate(uint8 Indx_Network, const uint32 dBaudRate_u32) {
  const uint8 net = CheckedNetwork(CANSM_CHANGEBAUDRATE_SID, Indx_Network);
  if (net >= CANSM_NUM_NETWORKS) {
    return E_NOT_OK;
  }
  EnterBaud();
  const uint32 checked = CanSM_ChangeBaudRate_Value_a[net];
  const bool passed = (CanSM_CheckBR_Status_a[net] != FALSE);
  ExitBaud();
  // The rate must be the one that last passed CanSM_CheckBaudrate for this network. After a passed
  // check of 500, a change to 250 is refused.
  if ((checked == CANSM_NO_BAUDRATE) || !passed || (checked != dBaudRate_u32)) {
    ReportError(CANSM_CHANGEBAUDRATE_SID, CANSM_E_VALID_BAUDRATE);
    return E_NOT_OK;
  }
  EnterNw();
  const bool ready = (CanSM_stInit_a[net] != FALSE) && (CanSM_currComM_Mode_a[net] == CANSM_BSM_S_FULLCOM) &&
                     (CanSM_currBOR_State_a[net] == CANSM_S_NO_BUS_OFF);
  // Recovery is switched off with the state change, because stopping the controllers on purpose
  // must not mix with a bus-off restart. If the network is not ready, the checked rate stays
  // stored and the call can be repeated later.
  if (ready) {
    CanSM_currComM_Mode_a[net] = CANSM_BSM_S_CHANGE_BAUDRATE;
    CanSM_stBORMode_a[net] = CANSM_BOR_DISABLED;
    CanSM_currBOR_State_a[net] = CANSM_BOR_IDLE;
  }
  ExitNw();
  if (!ready) {
    return E_NOT_OK;
  }
  SetBaudSub(net, CANSM_BR_S_CC_STOPPED);
  TellBswM(net, CANSM_BSWM_CHANGE_BAUDRATE);
  // The first request is made in the caller's context and the main function continues from there.
  // E_OK means the change has begun, not that the new rate is in use.
  CanSM_ChangeBR_Continuous(net);
  return E_OK;
}

extern "C" Std_ReturnType CanSM_GetBusoff_Substate(uint8 ControllerId, CanSM_BusOffRecoveryStateType* BORStatePtr) {
  if (CanSM_InitStatus_b == FALSE) {
    ReportError(CANSM_GETBUSOFFSUBSTATE_SID, CANSM_E_UNINIT);
    return E_NOT_OK;
  }
  if (ControllerId >= CANSM_NUM_CONTROLLERS) {
    ReportError(CANSM_GETBUSOFFSUBSTATE_SID, CANSM_E_PARAM_CONTROLLER);
    return E_NOT_OK;
  }
  if (BORStatePtr == nullptr) {
    ReportError(CANSM_GETBUSOFFSUBSTATE_SID, CANSM_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  // The state is kept per network, so controllers of the same network give the same answer.
  EnterNw();
  *BORStatePtr = CanSM_currBOR_State_a[CanSM_ControllerConf_a[ControllerId]];
  ExitNw();
  return E_OK;
}

extern "C" Std_ReturnType CanSM_GetNetworkMode_Substate(uint8 Indx_Network,
                                                        CanSM_NetworkModeStateType* NetworkMode_SubstatePtr) {
  const uint8 net = CheckedNetwork(CANSM_GETNETWORKMODESUBSTATE_SID, Indx_Network);
  if (net >= CANSM_NUM_NETWORKS) {
    return E_NOT_OK;
  }
  if (NetworkMode_SubstatePtr == nullptr) {
    ReportError(CANSM_GETNETWORKMODESUBSTATE_SID, CANSM_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  EnterNw();
  *NetworkMode_SubstatePtr = CanSM_currComM_Mode_a[net];
  ExitNw();
  return E_OK;
}

extern "C" void CanSM_MainFunction(void) {
  if (CanSM_InitStatus_b == FALSE) {
    return;
  }
  for (uint8 net = 0u; net < CANSM_NUM_NETWORKS; ++net) {
    EnterNw();
    const ComM_ModeType requested = CanSM_reqComM_Mode_a[net];
    const CanSM_NetworkModeStateType state = CanSM_currComM_Mode_a[net];
    CanSM_T_Tx_Timeout_Exception = CanSM_TxTimeoutexception_Substates_a[net];
    // Counted once per call and before any step, so the steps of this pass see the new value. A
    // timer started during the pass still stands at 0 at its end.
    if (CanSM_TimerConfig_a[net].stTimer == CANSM_TIMER_RUNNING) {
      ++CanSM_TimerConfig_a[net].cntTick_u16;
    }
    ExitNw();
    EnterBaud();
    const uint32 rate = CanSM_ChangeBaudRate_Value_a[net];
    ExitBaud();
    // The resting states share their numbers with the communication modes: 0 none, 1 silent, 2
    // full. The passing states from 4 to 6 equal no mode, so a network in CANSM_BSM_S_PRE_FULLCOM
    // with full communication requested (5 against 2) is stepped at every call until it arrives.
    if (static_cast<uint8>(state & 0xFFu) != requested) {
      CanSM_NetworkModeTrans(net, requested);
    }
    if (rate != CANSM_NO_BAUDRATE) {
      CanSM_ChangeBaudTrans(net);
    }
    if (CanSM_T_Tx_Timeout_Exception != CANSM_TxTimeoutException_DEFAULT) {
      CanSM_TxTimeoutException_StateMachine(net);
    }
    // Read after the steps above, so a network that has just reached full communication is checked
    // in this call, and one that has just left it is not.
    EnterNw();
    const bool recovery = (CanSM_stBORMode_a[net] == CANSM_BOR_ENABLED);
    ExitNw();
    if (recovery && !CanSM_BusOffStep(net)) {
      // After a restart was given up the whole call ends: networks with a higher index get neither
      // a tick nor a step until the next call.
      return;
    }
  }
}
