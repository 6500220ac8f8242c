// The communication manager's channel state machine: per channel, the
// requests of users, partial networks, diagnostics and passive wake-ups are
// turned into a state, the mode of that state is requested from the channel's
// bus state manager (whose present mode is always polled, never taken from its
// indications), and the network management of full-NM channels is driven.
#include "ComM_Prv.h"

extern "C" {
// Advances one channel per call of ComM_LChannelMainFunction. The service calls and
// network-management indications merely leave marks in the channel's entry of ComM_ChannelStruct;
// the main function gathers the requests into a Pass and then alternates mode handling and state
// evaluation until the state settles. Each state function returns the next state, and those that
// act on a mark clear it when leaving, so that it cannot act twice. When the polled bus mode has
// changed, the mode manager, diagnostics and the users' side are told. ComM_Init must have run, or
// the main function reports an error and returns.
ComM_ChannelVarType ComM_ChannelStruct[COMM_NO_OF_CHANNELS];
ComM_GlobalVarType ComM_GlobalStruct = {COMM_UNINIT, 0u, COMM_ECUGROUPCLASS_INIT, FALSE};
}

namespace {

using comm::ReportError;

constexpr NetworkHandleType kLastChannel = COMM_NO_OF_CHANNELS - 1u;

// Four states share two modes, so a step between network requested and ready sleep leaves the
// channel mode as it is.
ComM_ModeType ModeOfState(ComM_StateType state) {
  switch (state) {
    case COMM_NO_COM_NO_PENDING_REQUEST:
    case COMM_NO_COM_REQUEST_PENDING:
      return COMM_NO_COMMUNICATION;
    case COMM_FULL_COM_NETWORK_REQUESTED:
    case COMM_FULL_COM_READY_SLEEP:
      return COMM_FULL_COMMUNICATION;
    case COMM_SILENT_COM:
      return COMM_SILENT_COMMUNICATION;
    default:
      ReportError(COMM_MAINFNC_APIID, COMM_E_WRONG_PARAMETERS);
      return COMM_NO_COMMUNICATION;
  }
}

// What one pass of a channel's main function evaluates.
struct Pass {
  NetworkHandleType channel;
  const ComM_ChannelType* cfg;
  ComM_ChannelVarType* ram;
  // Both requests are sampled once per call, so all evaluations of one pass decide on the same
  // values.
  bool activeRequest;
  bool passiveRequest;
  // The state before the latest transition; it equals the current state until the pass makes its
  // first one.
  ComM_StateType previousState;
  // Transitions made so far in this pass; ready sleep uses the number to tell an ended request
  // from a passive wake-up.
  uint8 stateChanges;
};

// True in the evaluation right after a transition. After a step from 0 to 1, previousState is 0
// while state 1 is evaluated; the next call starts with both at 1.
bool Entering(const Pass& p, ComM_StateType state) { return p.previousState != state; }

// The entry argument means that the last transition changed the mode. The new mode is then
// requested without polling; otherwise the bus is polled and the request repeated whenever its
// mode still differs.
void ModeHandling(const Pass& p, bool entry) {
  const ComM_BusSmApiType& api = ComM_BusSmApi[p.cfg->BusType_e];
  ComM_ChannelVarType& ram = *p.ram;
  bool requestNeeded = false;
  if (entry) {
    requestNeeded = true;
    if ((ram.ChannelMode_u8 == COMM_NO_COMMUNICATION) && (p.cfg->ComMNmVariant_e == FULL)) {
      (void)Nm_NetworkRelease(p.channel);
    }
  } else {
    // A bus state manager that does not write a mode leaves the last one.
    ComM_ModeType busMode = ram.BusSmMode_u8;
    (void)api.BusSm_GetCurrentComMode(p.channel, &busMode);
    ram.BusSmMode_u8 = busMode;
    requestNeeded = (busMode != ram.ChannelMode_u8);
  }
  // A refused request is just reported here; the next poll finds the modes still different and
  // asks again.
  if (requestNeeded && (api.BusSm_RequestComMode(p.channel, ram.ChannelMode_u8) == E_NOT_OK)) {
    ReportError(COMM_MAINFNC_APIID, COMM_E_ERROR_IN_PROV_SERVICE);
  }
}

ComM_StateType NoComNoPendingRequest(const Pass& p) {
  // A channel that has just come to rest stays there until the next call even with a request
  // present, so a pass cannot run through the whole cycle again.
  if (!Entering(p, COMM_NO_COM_NO_PENDING_REQUEST) && (p.activeRequest || p.passiveRequest)) {
    return COMM_NO_COM_REQUEST_PENDING;
  }
  return COMM_NO_COM_NO_PENDING_REQUEST;
}

ComM_StateType NoComRequestPending(const Pass& p) {
  ComM_ChannelVarType& ram = *p.ram;
  ComM_StateType next = COMM_NO_COM_REQUEST_PENDING;
  // On entry the request is known to exist, since the same Pass values led here, so just the
  // permission is tested. Later calls first check whether the request is gone.
  if (Entering(p, COMM_NO_COM_REQUEST_PENDING)) {
    if (ram.CommunicationAllowed_b != FALSE) {
      next = COMM_FULL_COM_NETWORK_REQUESTED;
    }
  } else if (!p.activeRequest && !p.passiveRequest) {
    next = COMM_NO_COM_NO_PENDING_REQUEST;
  } else if (ram.CommunicationAllowed_b != FALSE) {
    next = COMM_FULL_COM_NETWORK_REQUESTED;
  }
  // The passive wake-up is used up when this state is left; otherwise it would wake the channel
  // again after its next sleep.
  if (next != COMM_NO_COM_REQUEST_PENDING) {
    ram.PassiveRequestState_u8 = 0u;
  }
  return next;
}

ComM_StateType FullComNetworkRequested(const Pass& p) {
  ComM_ChannelVarType& ram = *p.ram;
  const bool entering = Entering(p, COMM_FULL_COM_NETWORK_REQUESTED);
  ComM_StateType next = COMM_FULL_COM_NETWORK_REQUESTED;
  switch (p.cfg->ComMNmVariant_e) {
    case FULL:
      if (entering) {
        if (p.activeRequest) {
          (void)Nm_NetworkRequest(p.channel);
          ram.NmNetworkRequestStatus_b = FALSE;
        } else {
          next = COMM_FULL_COM_READY_SLEEP;  // a passive wake-up
        }
      } else if (ram.NmBusSleepIndicationStatus_b != FALSE) {
        next = COMM_NO_COM_NO_PENDING_REQUEST;
      } else if (!p.activeRequest) {
        next = COMM_FULL_COM_READY_SLEEP;
      } else if (ram.NmNetworkRequestStatus_b != FALSE) {
        (void)Nm_NetworkRequest(p.channel);
        ram.NmNetworkRequestStatus_b = FALSE;
      }
      break;
    case LIGHT:
    case NONE:
      if (entering) {
        // Counts main function calls. A duration of 3 is loaded on entry and falls to 2, 1 and 0
        // in the next three calls; the third may leave if no active request is left.
        ram.MinFullComTimeoutCtr_u16 = p.cfg->TMinFullComModeDuration_u16;
      } else {
        if (ram.MinFullComTimeoutCtr_u16 != 0u) {
          --ram.MinFullComTimeoutCtr_u16;
        }
        if ((ram.MinFullComTimeoutCtr_u16 == 0u) && !p.activeRequest) {
          next = COMM_FULL_COM_READY_SLEEP;
        }
      }
      break;
    case PASSIVE:
      // A passive channel never requests the network itself, so it moves straight on and starts up
      // in ready sleep.
      if (entering) {
        next = COMM_FULL_COM_READY_SLEEP;
      }
      break;
  }
  // The sleep indication has done its work; left set, it would end the next full communication at
  // once.
  if (next == COMM_NO_COM_NO_PENDING_REQUEST) {
    ram.NmBusSleepIndicationStatus_b = FALSE;
  }
  return next;
}

// The ready-sleep state of a channel, by its NM variant: on entry a full NM
// releases the network (or starts passively after several changes in one
// pass) and a light NM starts its timeout; while in it, a new request, NM's
// sleep indications or the light timeout choose the next state.
ComM_StateType FullComReadySleep(const Pass& p) {
  ComM_ChannelVarType& ram = *p.ram;
  // Coming from silent communication matches neither this nor staying: no network-management call
  // is made, no timeout starts, and the marks are looked at from the next call on.
  const bool enteringFromRequested = p.previousState == COMM_FULL_COM_NETWORK_REQUESTED;
  const bool staying = !Entering(p, COMM_FULL_COM_READY_SLEEP);
  ComM_StateType next = COMM_FULL_COM_READY_SLEEP;
  switch (p.cfg->ComMNmVariant_e) {
    case FULL:
      if (enteringFromRequested) {
        // A request that ended gives one change, from requested to here, and releases the network.
        // A passive wake-up steps through requested within the same pass: from rest that makes 3
        // changes, or 2 if the channel was already pending, and leads to a passive start.
        if (p.stateChanges <= 1u) {
          (void)Nm_NetworkRelease(p.channel);
        } else {
          (void)Nm_PassiveStartUp(p.channel);
        }
      } else if (staying) {
        // Bus sleep comes before a new request, and a request before the prepare indication, so a
        // channel needed again does not fall silent first.
        if (ram.NmBusSleepIndicationStatus_b != FALSE) {
          next = COMM_NO_COM_NO_PENDING_REQUEST;
        } else if (p.activeRequest) {
          next = COMM_FULL_COM_NETWORK_REQUESTED;
        } else if (ram.NmPrepareBusSleepIndicationStatus_b != FALSE) {
          next = COMM_SILENT_COM;
        }
      }
      break;
    case LIGHT:
      if (enteringFromRequested) {
        ram.LightTimeoutCtr_u32 = p.cfg->NmLightTimeout_u32;
        // A timeout of 0 goes to rest within the same pass. A timeout of 2 falls to 1 and then 0,
        // so the second call after entry ends the state.
        if (ram.LightTimeoutCtr_u32 == 0u) {
          next = COMM_NO_COM_NO_PENDING_REQUEST;
        }
      } else if (staying) {
        if (p.activeRequest) {
          next = COMM_FULL_COM_NETWORK_REQUESTED;
        } else if (ram.LightTimeoutCtr_u32 != 0u) {
          --ram.LightTimeoutCtr_u32;
          if (ram.LightTimeoutCtr_u32 == 0u) {
            next = COMM_NO_COM_NO_PENDING_REQUEST;
          }
        }
      }
      break;
    case NONE:
      // An internal bus has nothing to wait for and goes to rest at once; other channels of this
      // variant stay in ready sleep.
      if (enteringFromRequested && (p.cfg->BusType_e == COMM_BUS_TYPE_INTERNAL)) {
        next = COMM_NO_COM_NO_PENDING_REQUEST;
      }
      break;
    case PASSIVE:
      if (enteringFromRequested) {
        (void)Nm_PassiveStartUp(p.channel);
      } else if (staying) {
        if (ram.NmBusSleepIndicationStatus_b != FALSE) {
          next = COMM_NO_COM_NO_PENDING_REQUEST;
        } else if (ram.NmPrepareBusSleepIndicationStatus_b != FALSE) {
          next = COMM_SILENT_COM;
        }
      }
      break;
  }
  // The lock keeps the indications, which set these marks, from getting in between. The prepare
  // mark is outdated in any next state, but a bus-sleep mark survives unless the channel goes to
  // rest, so silent communication can still act on it.
  if (next != COMM_FULL_COM_READY_SLEEP) {
    SchM_Enter_ComM_ChannelNoNest();
    ram.NmPrepareBusSleepIndicationStatus_b = FALSE;
    if (next == COMM_NO_COM_NO_PENDING_REQUEST) {
      ram.NmBusSleepIndicationStatus_b = FALSE;
    }
    SchM_Exit_ComM_ChannelNoNest();
  }
  return next;
}

ComM_StateType SilentCom(const Pass& p) {
  ComM_ChannelVarType& ram = *p.ram;
  ComM_StateType next = COMM_SILENT_COM;
  if (!Entering(p, COMM_SILENT_COM)) {
    if (ram.NmBusSleepIndicationStatus_b != FALSE) {
      next = COMM_NO_COM_NO_PENDING_REQUEST;
    } else if ((p.cfg->ComMNmVariant_e == FULL) && p.activeRequest) {
      next = COMM_FULL_COM_NETWORK_REQUESTED;
    } else if (ram.NmNetworkModeStatus_b != FALSE) {
      next = COMM_FULL_COM_READY_SLEEP;
    }
  }
  // Whatever the way out, both marks are dropped, since they concern the silent phase that has
  // just ended.
  if (next != COMM_SILENT_COM) {
    SchM_Enter_ComM_ChannelNoNest();
    ram.NmNetworkModeStatus_b = FALSE;
    ram.NmBusSleepIndicationStatus_b = FALSE;
    SchM_Exit_ComM_ChannelNoNest();
  }
  return next;
}

ComM_StateType NextState(const Pass& p) {
  switch (p.ram->ChannelState_e) {
    case COMM_NO_COM_NO_PENDING_REQUEST:
      return NoComNoPendingRequest(p);
    case COMM_NO_COM_REQUEST_PENDING:
      return NoComRequestPending(p);
    case COMM_FULL_COM_NETWORK_REQUESTED:
      return FullComNetworkRequested(p);
    case COMM_FULL_COM_READY_SLEEP:
      return FullComReadySleep(p);
    case COMM_SILENT_COM:
      return SilentCom(p);
    default:
      // An unknown state returns itself, which ends the loop of the main function.
      return p.ram->ChannelState_e;
  }
}

void NotifyChannelMode(NetworkHandleType channel, ComM_ModeType mode) {
  BswM_ComM_CurrentMode(channel, mode);
  switch (mode) {
    case COMM_NO_COMMUNICATION:
      Dcm_ComM_NoComModeEntered(channel);
      break;
    case COMM_SILENT_COMMUNICATION:
      Dcm_ComM_SilentComModeEntered(channel);
      break;
    case COMM_FULL_COMMUNICATION:
      Dcm_ComM_FullComModeEntered(channel);
      break;
    default:
      break;
  }
}

// The checks of the network-management indications; true when the
// indication is to be taken.
bool NmIndicationAccepted(NetworkHandleType channel, uint8 serviceId) {
  if (!comm::IsInitialised()) {
    ReportError(serviceId, COMM_E_NOT_INITED);
    return false;
  }
  if (channel > kLastChannel) {
    ReportError(serviceId, COMM_E_WRONG_PARAMETERS);
    return false;
  }
  const ComM_NMVariantType variant = ComM_ChanelList[channel].ComMNmVariant_e;
  // Light and no network management drop the indication without an error report.
  return (variant == FULL) || (variant == PASSIVE);
}

void SetDiagnostic(NetworkHandleType channel, uint8 serviceId, boolean active) {
  if (channel > kLastChannel) {
    ReportError(serviceId, COMM_E_WRONG_PARAMETERS);
    return;
  }
  // Holds a state, not a count; it feeds the active request of the next pass, and ComM_Init clears
  // it.
  ComM_ChannelStruct[channel].DiagnosticRequestState_b = active;
}

}  // namespace

extern "C" {

void ComM_Init(const ComM_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  ComM_GlobalStruct.ComM_EcuGroupClassification_u8 = COMM_ECUGROUPCLASS_INIT;
  ComM_GlobalStruct.ComM_InhibitCounter_u16 = 0u;
  ComM_GlobalStruct.ComM_LimitECUToNoCom_b = FALSE;
  // Users and partial networks are set up before the channel loop, which may already pass on an
  // inhibition.
  comm::InitUsersAndPncs();
  for (NetworkHandleType ch = 0u; ch < COMM_NO_OF_CHANNELS; ++ch) {
    ComM_ChannelVarType& ram = ComM_ChannelStruct[ch];
    const uint32 lightTimeout = ram.LightTimeoutCtr_u32;  // not touched by the initialisation
    ram = ComM_ChannelVarType{};
    ram.LightTimeoutCtr_u32 = lightTimeout;
    ram.ChannelState_e = COMM_NO_COM_NO_PENDING_REQUEST;
    ram.ChannelMode_u8 = COMM_NO_COMMUNICATION;
    ram.BusSmMode_u8 = COMM_NO_COMMUNICATION;
    ram.InhibitionReqStatus_u8 = ComM_ChanelList[ch].InhibitionInitValue_u8;
    if ((ram.InhibitionReqStatus_u8 & COMM_MASK_LIMITTONOCOM) != 0u) {
      comm::TranslateInhibitionStatus(ch, COMM_LIMITTONOCOM, TRUE);
    }
  }
  // Set last, so that main functions and indications are refused until each channel has its start
  // values.
  ComM_GlobalStruct.ComM_InitStatus = COMM_INIT;
}

void ComM_DeInit(void) {
  if (!comm::IsInitialised()) {
    ReportError(COMM_DEINIT_APIID, COMM_E_NOT_INITED);
    return;
  }
  // The status drops first, which makes the checked services refuse calls during the scan; the
  // first channel not at rest brings it back.
  ComM_GlobalStruct.ComM_InitStatus = COMM_UNINIT;
  for (const ComM_ChannelVarType& ram : ComM_ChannelStruct) {
    if (ram.ChannelState_e != COMM_NO_COM_NO_PENDING_REQUEST) {
      ComM_GlobalStruct.ComM_InitStatus = COMM_INIT;
      break;
    }
  }
}

Std_ReturnType ComM_GetStatus(ComM_InitStatusType* Status) {
  if (Status == nullptr) {
    ReportError(COMM_GETSTATUS_APIID, COMM_E_WRONG_PARAMETERS);
    return E_NOT_OK;
  }
  *Status = ComM_GlobalStruct.ComM_InitStatus;
  // The status has already been written at this point, so an uninitialised caller gets the value
  // along with the error.
  if (!comm::IsInitialised()) {
    ReportError(COMM_GETSTATUS_APIID, COMM_E_NOT_INITED);
    return COMM_E_UNINIT;
  }
  return E_OK;
}

Std_ReturnType ComM_GetState(NetworkHandleType Channel, ComM_StateType* State) {
  if (!comm::IsInitialised()) {
    ReportError(COMM_GETSTATE_APIID, COMM_E_NOT_INITED);
    return COMM_E_UNINIT;
  }
  if ((Channel > kLastChannel) || (State == nullptr)) {
    ReportError(COMM_GETSTATE_APIID, COMM_E_WRONG_PARAMETERS);
    return E_NOT_OK;
  }
  *State = ComM_ChannelStruct[Channel].ChannelState_e;
  return E_OK;
}

void ComM_CommunicationAllowed(NetworkHandleType Channel, boolean Allowed) {
  if (!comm::IsInitialised()) {
    ReportError(COMM_COMMUNICATIONALLOWED_APIID, COMM_E_NOT_INITED);
    return;
  }
  if (Channel > kLastChannel) {
    ReportError(COMM_COMMUNICATIONALLOWED_APIID, COMM_E_WRONG_PARAMETERS);
    return;
  }
  // Only stored here; the main function reads it while a request is pending.
  ComM_ChannelStruct[Channel].CommunicationAllowed_b = Allowed;
}

void ComM_DCM_ActiveDiagnostic(NetworkHandleType Channel) {
  SetDiagnostic(Channel, COMM_DCM_ACTIVEDIAGNOSTIC_APIID, TRUE);
}

void ComM_DCM_InactiveDiagnostic(NetworkHandleType Channel) {
  SetDiagnostic(Channel, COMM_DCM_INACTIVEDIAGNOSTIC_APIID, FALSE);
}

void ComM_BusSM_ModeIndication(NetworkHandleType Channel, ComM_ModeType* ComMode) {
  if (!comm::IsInitialised()) {
    ReportError(COMM_BUSSM_MODEINDICATION_APIID, COMM_E_NOT_INITED);
  } else if ((ComMode == nullptr) || (Channel > kLastChannel)) {
    ReportError(COMM_BUSSM_MODEINDICATION_APIID, COMM_E_WRONG_PARAMETERS);
  }
}

void ComM_Nm_NetworkStartIndication(NetworkHandleType Channel) {
  if (NmIndicationAccepted(Channel, COMM_NM_NETWORKSTARTINDICATION_APIID)) {
    ComM_ChannelVarType& ram = ComM_ChannelStruct[Channel];
    SchM_Enter_ComM_ChannelNoNest();
    // A network start counts only while the channel has no communication. A mark taken later would
    // stay until the next pending state and act as a wake-up that never happened.
    if (ram.ChannelMode_u8 == COMM_NO_COMMUNICATION) {
      ram.PassiveRequestState_u8 |= COMM_NM_NETWORKSTART_INDICATED;
    }
    SchM_Exit_ComM_ChannelNoNest();
  }
}

void ComM_Nm_RestartIndication(NetworkHandleType Channel) {
  if (NmIndicationAccepted(Channel, COMM_NM_RESTARTINDICATION_APIID)) {
    ComM_ChannelVarType& ram = ComM_ChannelStruct[Channel];
    SchM_Enter_ComM_ChannelNoNest();
    if (ram.ChannelMode_u8 == COMM_NO_COMMUNICATION) {
      // Restart has its own bit, but the main function tests the whole byte against 0, so either
      // indication makes the same passive request.
      ram.PassiveRequestState_u8 |= COMM_NM_RESTART_INDICATED;
    }
    SchM_Exit_ComM_ChannelNoNest();
  }
}

void ComM_Nm_NetworkMode(NetworkHandleType Channel) {
  if (NmIndicationAccepted(Channel, COMM_NM_NETWORKMODE_APIID)) {
    ComM_ChannelVarType& ram = ComM_ChannelStruct[Channel];
    SchM_Enter_ComM_ChannelNoNest();
    if (ram.ChannelMode_u8 == COMM_SILENT_COMMUNICATION) {
      ram.NmNetworkModeStatus_b = TRUE;
    }
    SchM_Exit_ComM_ChannelNoNest();
  }
}

void ComM_Nm_PrepareBusSleepMode(NetworkHandleType Channel) {
  if (NmIndicationAccepted(Channel, COMM_NM_PREPAREBUSSLEEPMODE_APIID)) {
    ComM_ChannelVarType& ram = ComM_ChannelStruct[Channel];
    SchM_Enter_ComM_ChannelNoNest();
    // Tests the state, not the mode, as network requested has full communication too. A mark set
    // there would send the channel to silent as soon as it reached ready sleep.
    if (ram.ChannelState_e == COMM_FULL_COM_READY_SLEEP) {
      ram.NmPrepareBusSleepIndicationStatus_b = TRUE;
    }
    SchM_Exit_ComM_ChannelNoNest();
  }
}

void ComM_Nm_BusSleepMode(NetworkHandleType Channel) {
  if (NmIndicationAccepted(Channel, COMM_NM_BUSSLEEPMODE_APIID)) {
    ComM_ChannelVarType& ram = ComM_ChannelStruct[Channel];
    SchM_Enter_ComM_ChannelNoNest();
    // Without communication there is nothing to put to sleep, and a stale mark would cut short the
    // next full communication.
    if ((ram.ChannelMode_u8 == COMM_SILENT_COMMUNICATION) ||
        (ram.ChannelMode_u8 == COMM_FULL_COMMUNICATION)) {
      ram.NmBusSleepIndicationStatus_b = TRUE;
    }
    SchM_Exit_ComM_ChannelNoNest();
  }
}

void ComM_Nm_TransmissionFailure(NetworkHandleType Channel) { (void)Channel; }

void ComM_Nm_NetworkTimeoutException(NetworkHandleType Channel) { (void)Channel; }

Std_ReturnType ComM_Dummy_RequestComMode(NetworkHandleType Channel, ComM_ModeType ComMode) {
  (void)Channel;
  (void)ComMode;
  return E_OK;
}

Std_ReturnType ComM_Dummy_GetCurrentComMode(NetworkHandleType Channel, ComM_ModeType* ComMode) {
  // Answers with the channel's own mode, so the comparison in ModeHandling finds the request
  // fulfilled and does not repeat it. With bad arguments the output stays as it was, yet the
  // result is E_OK.
  if ((Channel <= kLastChannel) && (ComMode != nullptr)) {
    *ComMode = ComM_ChannelStruct[Channel].ChannelMode_u8;
  }
  return E_OK;
}

void ComM_LChannelMainFunction(NetworkHandleType ChannelIndex) {
  if (!comm::IsInitialised()) {
    ReportError(COMM_MAINFNC_APIID, COMM_E_NOT_INITED);
    return;
  }
  if (ChannelIndex > kLastChannel) {
    return;
  }
  ComM_ChannelVarType& ram = ComM_ChannelStruct[ChannelIndex];
  const ComM_ChannelType& cfg = ComM_ChanelList[ChannelIndex];

  bool userRequest = ram.UserRequestCtr_u8 != 0u;
  // Both the ECU classification and the channel must have the bit: classification 0x01 with
  // channel status 0x02 still lets user requests through. Diagnostic and partial-network requests
  // are added below and are not affected.
  if (((ComM_GlobalStruct.ComM_EcuGroupClassification_u8 & COMM_MASK_LIMITTONOCOM) != 0u) &&
      ((ram.InhibitionReqStatus_u8 & COMM_MASK_LIMITTONOCOM) != 0u)) {
    userRequest = false;
  }
  Pass p{ChannelIndex, &cfg, &ram,
         userRequest || (ram.DiagnosticRequestState_b != FALSE) || (ram.PncRequestCtr_u8 != 0u),
         ram.PassiveRequestState_u8 != 0u, ram.ChannelState_e, 0u};
  // Kept for the comparison after the loop, as ModeHandling overwrites the field when it polls.
  const ComM_ModeType busModeAtEntry = ram.BusSmMode_u8;
  bool entry = false;
  // One call can make several transitions: with an active request and permission, a channel at
  // rest goes through pending to network requested at once. The loop ends when a state chooses
  // itself, after its entry work is done.
  for (;;) {
    ModeHandling(p, entry);
    const ComM_StateType next = NextState(p);
    if (next == ram.ChannelState_e) {
      break;
    }
    // State and mode change under one lock, so the indications do not see the new state with the
    // old mode.
    SchM_Enter_ComM_Channel();
    p.previousState = ram.ChannelState_e;
    ram.ChannelState_e = next;
    ++p.stateChanges;
    const ComM_ModeType mode = ModeOfState(next);
    // A step from network requested to ready sleep keeps full communication, so the next round
    // polls the bus rather than treating it as a new mode.
    entry = mode != ram.ChannelMode_u8;
    if (entry) {
      ram.ChannelMode_u8 = mode;
    }
    SchM_Exit_ComM_Channel();
  }
  // The trigger is the polled bus mode, not the request. A mode requested in this call is
  // therefore announced in a later pass, once the bus state manager reports it, but the value
  // passed on is the channel's own mode.
  if (ram.BusSmMode_u8 != busModeAtEntry) {
    NotifyChannelMode(ChannelIndex, ram.ChannelMode_u8);
    ComM_LUpdateChannelModes(ChannelIndex, busModeAtEntry, ram.BusSmMode_u8);
  }
}

}  // extern "C"
