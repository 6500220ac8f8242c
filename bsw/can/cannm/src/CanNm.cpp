// CAN network management: keeps a CAN network awake while this ECU (or,
// through its NM PDUs, another node) needs it and lets it fall asleep in a
// coordinated way. Each channel runs the states bus sleep, repeat message,
// normal operation, ready sleep and prepare bus sleep on its own clock, which
// advances 10 ms per main-function call; every timer is a start time on that
// clock, and a time has passed once the unsigned difference reaches it, so the
// clock may wrap. Services only store requests; the main function acts on
// them. No other module is called inside an exclusive area.
#include <algorithm>
#include <cstring>

#include "CanNm_Prv.h"

extern "C" {
CanNm_RamType CanNm_RamData_s[CANNM_NUM_CHANNELS];
}

namespace {

constexpr uint8 kNoChannel = 0xFFu;

void ReportError(uint8 instance, uint8 sid, uint8 error) {
  (void)Det_ReportError(CANNM_MODULE_ID, instance, sid, error);
}

const CanNm_ChannelConfigType& Cfg(uint8 ch) { return CanNm_ChannelConfigData_cs[ch]; }

bool Elapsed(const CanNm_RamType& r, CanNm_TimerType start, CanNm_TimerType time) {
  return static_cast<CanNm_TimerType>(r.ctSwFrTimer - start) >= time;
}

// The channel of a service's network handle once the checks every service
// makes have passed (handle, initialisation, pointers, in that order), or
// kNoChannel after the development error.
uint8 CheckedChannel(NetworkHandleType handle, uint8 sid, bool pointersOk) {
  const uint8 ch = (handle < CANNM_NUM_HANDLES) ? CanNm_HandleTable[handle] : kNoChannel;
  if (ch >= CANNM_NUM_CHANNELS) {
    ReportError(handle, sid, CANNM_E_INVALID_CHANNEL);
    return kNoChannel;
  }
  if (CanNm_RamData_s[ch].State_u8 == NM_STATE_UNINIT) {
    ReportError(handle, sid, CANNM_E_NO_INIT);
    return kNoChannel;
  }
  if (!pointersOk) {
    ReportError(handle, sid, CANNM_E_PARAM_POINTER);
    return kNoChannel;
  }
  return ch;
}

void SetStateAndMode(CanNm_RamType& r, Nm_StateType state, Nm_ModeType mode) {
  SchM_Enter_CanNm_ChangeStateNoNest();
  r.State_u8 = state;
  r.Mode_u8 = mode;
  SchM_Exit_CanNm_ChangeStateNoNest();
}

// Transmission on: the next PDU goes out in this call's transmit step when
// immediate transmissions are pending, otherwise after the cycle offset.
void CanNm_StartTransmission(uint8 ch) {
  CanNm_RamType& r = CanNm_RamData_s[ch];
  r.MsgTxStatus_b = TRUE;
  r.TxConfirmation_b = FALSE;
  r.MsgCyclePeriod = (r.ImmediateNmTx_u8 > 0u) ? 0u : Cfg(ch).MsgCycleOffset;
  r.PrevMsgCycleTimestamp = r.ctSwFrTimer;
  r.PrevMsgTimeoutTimestamp = r.ctSwFrTimer;
}

// A request from (prepare) bus sleep announces itself with a burst of PDUs.
void LoadImmediateTransmissions(uint8 ch) {
  CanNm_RamType& r = CanNm_RamData_s[ch];
  r.ImmediateNmTx_u8 = Cfg(ch).ImmediateNmTransmissions_u8;
  if (Cfg(ch).ActiveWakeupBitEnabled_b != FALSE) {
    r.TxCtrlBitVector_u8 |= CANNM_CBV_ACTIVE_WAKEUP;
  }
}

void CanNm_GotoNetworkMode(uint8 ch) {
  CanNm_RamType& r = CanNm_RamData_s[ch];
  SetStateAndMode(r, NM_STATE_REPEAT_MESSAGE, NM_MODE_NETWORK);
  Nm_NetworkMode(Cfg(ch).NetworkHandle);
  if (Cfg(ch).RepeatMessageTime != 0u) {
    r.ctRepeatMessageTimer = r.ctSwFrTimer;
  }
  r.ctNMTimeoutTimer = r.ctSwFrTimer;
  CanNm_StartTransmission(ch);
}

void CanNm_GotoPrepareBusSleep(uint8 ch) {
  CanNm_RamType& r = CanNm_RamData_s[ch];
  r.TxCtrlBitVector_u8 = static_cast<uint8>(r.TxCtrlBitVector_u8 & ~CANNM_CBV_ACTIVE_WAKEUP);
  SetStateAndMode(r, NM_STATE_PREPARE_BUS_SLEEP, NM_MODE_PREPARE_BUS_SLEEP);
  Nm_PrepareBusSleepMode(Cfg(ch).NetworkHandle);
  r.ctWaitBusSleepTimer = r.ctSwFrTimer;
}

void CanNm_GotoBusSleep(uint8 ch) {
  CanNm_RamType& r = CanNm_RamData_s[ch];
  SetStateAndMode(r, NM_STATE_BUS_SLEEP, NM_MODE_BUS_SLEEP);
  r.RxStatus_b = FALSE;
  Nm_BusSleepMode(Cfg(ch).NetworkHandle);
}

void GotoReadySleep(CanNm_RamType& r) {
  SetStateAndMode(r, NM_STATE_READY_SLEEP, NM_MODE_NETWORK);
  r.MsgTxStatus_b = FALSE;
}

void GotoNormalOperation(CanNm_RamType& r) {
  SetStateAndMode(r, NM_STATE_NORMAL_OPERATION, NM_MODE_NETWORK);
  r.ctRemoteSleepIndTimer = r.ctSwFrTimer;
  r.stRemoteSleepInd = FALSE;
}

// Repeat message is over: normal operation while the network is requested.
void LeaveRepeatMessage(CanNm_RamType& r) {
  if (r.NetworkReqState_u8 == CANNM_NETWORK_RELEASED_E) {
    GotoReadySleep(r);
  } else {
    GotoNormalOperation(r);
  }
}

// Restarts an NM timeout that ran out in repeat message or normal operation
// and reports it; nothing else happens while the network is needed.
void SuperviseNmTimeout(uint8 ch) {
  CanNm_RamType& r = CanNm_RamData_s[ch];
  if (Elapsed(r, r.ctNMTimeoutTimer, Cfg(ch).NMTimeoutTime)) {
    r.ctNMTimeoutTimer = r.ctSwFrTimer;
    ReportError(Cfg(ch).NetworkHandle, CANNM_SID_MAINFUNCTION, CANNM_E_NETWORK_TIMEOUT);
  }
}

// What a received PDU or a confirmation does to the timers of a channel in
// network mode.
void ProcessEvents(uint8 ch, Nm_StateType state, bool received, bool confirmed) {
  CanNm_RamType& r = CanNm_RamData_s[ch];
  const CanNm_ChannelConfigType& c = Cfg(ch);
  if (r.Mode_u8 != NM_MODE_NETWORK) {
    return;
  }
  if (received) {
    r.ctNMTimeoutTimer = r.ctSwFrTimer;
    r.ctRemoteSleepIndTimer = r.ctSwFrTimer;
    const bool awakeStates = (state == NM_STATE_NORMAL_OPERATION) || (state == NM_STATE_READY_SLEEP);
    if (awakeStates && (r.stRemoteSleepInd != FALSE)) {
      r.stRemoteSleepInd = FALSE;
      Nm_RemoteSleepCancellation(c.NetworkHandle);
    }
    if ((state == NM_STATE_NORMAL_OPERATION) && (c.stBusLoadReductionActive_b != FALSE)) {
      r.MsgCyclePeriod = c.MsgReducedTime;
      r.PrevMsgCycleTimestamp = r.ctSwFrTimer;
      r.PrevMsgTimeoutTimestamp = r.ctSwFrTimer;
    }
  } else if (confirmed) {
    r.ctNMTimeoutTimer = r.ctSwFrTimer;
    r.TxTimeoutMonitoringActive_b = FALSE;
  } else {
    // nothing happened on the bus for this channel
  }
}

// One main-function step of a channel's NM state, taken from the state the
// call started in and whether a PDU arrived since the last call:
// - Bus sleep: a network request loads the immediate transmissions and enters
//   repeat message; a received PDU alone only indicates (and reports) a
//   network start, the channel stays asleep.
// - Prepare bus sleep: a received PDU enters repeat message; otherwise a
//   request before the wait time has passed enters it with the immediate
//   transmissions, and once the wait time has passed the channel sleeps.
// - Repeat message: with communication enabled an NM timeout is restarted and
//   reported; once the repeat-message time has passed the channel goes to
//   normal operation while the network is requested, else to ready sleep.
// - Normal operation: with communication enabled an NM timeout is restarted
//   and reported, and remote sleep is indicated, a single time, when the
//   remote-sleep time passes without a received PDU; a release goes to ready
//   sleep, which stops transmission.
// - Ready sleep: the NM timeout (restarted by every received PDU) ends it
//   into prepare bus sleep when communication is enabled, even if a request
//   came in the same call; otherwise a request returns the channel to normal
//   operation (not repeat message) with transmission restarted.
// A channel that ends the step in prepare bus sleep with a zero wait time goes
// on to bus sleep, one in repeat message with a zero repeat-message time
// leaves it as above, both in the same call.
void StepStateMachine(uint8 ch, Nm_StateType state, bool received) {
  CanNm_RamType& r = CanNm_RamData_s[ch];
  const CanNm_ChannelConfigType& c = Cfg(ch);
  const bool requested = (r.NetworkReqState_u8 == CANNM_NETWORK_REQUESTED_E);
  const bool commEnabled = (r.stCanNmComm != FALSE);
  switch (state) {
    case NM_STATE_BUS_SLEEP:
      if (requested) {
        LoadImmediateTransmissions(ch);
        CanNm_GotoNetworkMode(ch);
      } else if (received) {
        Nm_NetworkStartIndication(c.NetworkHandle);
        ReportError(c.NetworkHandle, CANNM_SID_MAINFUNCTION, CANNM_E_NET_START_IND);
      } else {
        // asleep
      }
      break;
    case NM_STATE_PREPARE_BUS_SLEEP:
      if (received) {
        CanNm_GotoNetworkMode(ch);
      } else if (!Elapsed(r, r.ctWaitBusSleepTimer, c.WaitBusSleepTime)) {
        if (requested) {
          LoadImmediateTransmissions(ch);
          CanNm_GotoNetworkMode(ch);
        }
      } else {
        CanNm_GotoBusSleep(ch);
      }
      break;
    case NM_STATE_READY_SLEEP:
      if (Elapsed(r, r.ctNMTimeoutTimer, c.NMTimeoutTime) && commEnabled) {
        CanNm_GotoPrepareBusSleep(ch);
      } else if (requested) {
        SetStateAndMode(r, NM_STATE_NORMAL_OPERATION, NM_MODE_NETWORK);
        CanNm_StartTransmission(ch);
        r.ctRemoteSleepIndTimer = r.ctSwFrTimer;
        r.stRemoteSleepInd = FALSE;
      } else {
        // waiting for the NM timeout
      }
      break;
    case NM_STATE_NORMAL_OPERATION:
      if (commEnabled) {
        SuperviseNmTimeout(ch);
        if (Elapsed(r, r.ctRemoteSleepIndTimer, c.RemoteSleepIndTime) && (r.stRemoteSleepInd == FALSE)) {
          r.stRemoteSleepInd = TRUE;
          r.ctRemoteSleepIndTimer = r.ctSwFrTimer;
          Nm_RemoteSleepIndication(c.NetworkHandle);
        }
      }
      if (!requested) {
        GotoReadySleep(r);
      }
      break;
    case NM_STATE_REPEAT_MESSAGE:
      if (commEnabled) {
        SuperviseNmTimeout(ch);
      }
      if (Elapsed(r, r.ctRepeatMessageTimer, c.RepeatMessageTime)) {
        LeaveRepeatMessage(r);
      }
      break;
    default:
      break;
  }
  // States entered just now that are configured to be left at once.
  if ((r.State_u8 == NM_STATE_PREPARE_BUS_SLEEP) && (c.WaitBusSleepTime == 0u)) {
    CanNm_GotoBusSleep(ch);
  } else if ((r.State_u8 == NM_STATE_REPEAT_MESSAGE) && (c.RepeatMessageTime == 0u)) {
    LeaveRepeatMessage(r);
  } else {
    // nothing more this call
  }
}

void CanNm_MainFunctionTx(uint8 ch) {
  CanNm_RamType& r = CanNm_RamData_s[ch];
  const CanNm_ChannelConfigType& c = Cfg(ch);
  const bool sending = (r.stCanNmComm != FALSE) && (r.MsgTxStatus_b != FALSE);
  if (sending && Elapsed(r, r.PrevMsgCycleTimestamp, r.MsgCyclePeriod)) {
    if (r.ImmediateNmTx_u8 == 0u) {
      r.MsgCyclePeriod = c.MsgCycleTime;
    } else {
      --r.ImmediateNmTx_u8;
      r.MsgCyclePeriod = (r.ImmediateNmTx_u8 == 0u) ? c.MsgCycleOffset : c.ImmediateNmCycleTime;
    }
    SchM_Enter_CanNm_UpdateTxPduDataNoNest();
    if (c.ControlBitVectorPos_u8 != CANNM_PDU_OFF) {
      r.TxBuffer_au8[c.ControlBitVectorPos_u8] = r.TxCtrlBitVector_u8;
    }
    if (c.UserDataLength_u8 != 0u) {
      (void)std::memcpy(&r.TxBuffer_au8[c.PduLength_u8 - c.UserDataLength_u8], r.UserDataBuffer_au8,
                        c.UserDataLength_u8);
    }
    SchM_Exit_CanNm_UpdateTxPduDataNoNest();
    const Std_ReturnType result = CanIf_Transmit(c.TxPduId, &r.Pdu_s);
    r.TxTimeoutMonitoringActive_b = TRUE;
    r.PrevMsgCycleTimestamp = r.ctSwFrTimer;
    if ((result == E_OK) && (r.TxConfirmation_b != FALSE)) {
      r.PrevMsgTimeoutTimestamp = r.ctSwFrTimer;
      r.TxConfirmation_b = FALSE;
    }
  }
  if ((r.TxTimeoutMonitoringActive_b != FALSE) && sending &&
      Elapsed(r, r.PrevMsgTimeoutTimestamp, c.MsgTimeoutTime)) {
    r.TxTimeoutMonitoringActive_b = FALSE;
    Nm_TxTimeoutException(c.NetworkHandle);
  }
}

void CanNm_InternalMainProcess(uint8 ch) {
  CanNm_RamType& r = CanNm_RamData_s[ch];
  const Nm_StateType state = r.State_u8;
  if (state == NM_STATE_UNINIT) {
    ReportError(Cfg(ch).NetworkHandle, CANNM_SID_MAINFUNCTION, CANNM_E_NO_INIT);
    return;
  }
  r.ctSwFrTimer += CANNM_MAIN_FUNCTION_PERIOD;
  SchM_Enter_CanNm_MainFunctionNoNest();
  const bool received = (r.RxIndication_b != FALSE);
  const bool confirmed = (r.TxConfirmation_b != FALSE);
  r.RxIndication_b = FALSE;
  r.TxConfirmation_b = FALSE;
  r.RxCtrlBitVector_u8 = 0u;
  SchM_Exit_CanNm_MainFunctionNoNest();
  ProcessEvents(ch, state, received, confirmed);
  StepStateMachine(ch, state, received);
  CanNm_MainFunctionTx(ch);
}

// Takes a received PDU over. Only the bytes the PDU has are read: a shorter
// PDU overwrites the start of the receive buffer, and a node id or control
// bit vector beyond its end is not taken.
void CanNm_ProcessRxPdu(uint8 ch, const PduInfoType& pdu) {
  CanNm_RamType& r = CanNm_RamData_s[ch];
  const CanNm_ChannelConfigType& c = Cfg(ch);
  const PduLengthType length = std::min<PduLengthType>(pdu.SduLength, c.PduLength_u8);
  SchM_Enter_CanNm_RxIndicationNoNest();
  (void)std::memcpy(r.RxBuffer_au8, pdu.SduDataPtr, length);
  if (c.NodeIdPos_u8 < length) {
    r.RxNodeId_u8 = pdu.SduDataPtr[c.NodeIdPos_u8];
  }
  if (c.ControlBitVectorPos_u8 < length) {
    r.RxCtrlBitVector_u8 = pdu.SduDataPtr[c.ControlBitVectorPos_u8];
  }
  r.RxIndication_b = TRUE;
  r.RxStatus_b = TRUE;
  SchM_Exit_CanNm_RxIndicationNoNest();
  Nm_PduRxIndication(c.NetworkHandle);
}

}  // namespace

extern "C" {

void CanNm_Init(const CanNm_ConfigType* ConfigPtr) {
  (void)ConfigPtr;  // the compiled tables are used
  for (uint8 ch = 0u; ch < CANNM_NUM_CHANNELS; ++ch) {
    const CanNm_ChannelConfigType& c = Cfg(ch);
    if (c.stChannelActive_b == FALSE) {
      continue;
    }
    CanNm_RamType& r = CanNm_RamData_s[ch];
    r = CanNm_RamType{};
    r.Mode_u8 = NM_MODE_BUS_SLEEP;
    r.State_u8 = NM_STATE_BUS_SLEEP;
    r.NetworkReqState_u8 = CANNM_NETWORK_RELEASED_E;
    r.stCanNmComm = TRUE;
    r.Pdu_s.SduDataPtr = r.TxBuffer_au8;
    r.Pdu_s.SduLength = c.PduLength_u8;
    if (c.NodeIdPos_u8 != CANNM_PDU_OFF) {
      r.TxBuffer_au8[c.NodeIdPos_u8] = c.NodeId_u8;
    }
    if (c.ControlBitVectorPos_u8 != CANNM_PDU_OFF) {
      r.TxBuffer_au8[c.ControlBitVectorPos_u8] = 0u;
    }
    if (c.UserDataLength_u8 != 0u) {
      (void)std::memset(&r.TxBuffer_au8[c.PduLength_u8 - c.UserDataLength_u8], 0xFF, c.UserDataLength_u8);
      (void)std::memset(r.UserDataBuffer_au8, 0xFF, c.UserDataLength_u8);
    }
  }
}

void CanNm_MainFunction(void) {
  for (uint8 ch = 0u; ch < CANNM_NUM_CHANNELS; ++ch) {
    CanNm_InternalMainProcess(ch);
  }
}

Nm_ReturnType CanNm_PassiveStartUp(NetworkHandleType nmChannelHandle) {
  const uint8 ch = CheckedChannel(nmChannelHandle, CANNM_SID_PASSIVESTARTUP, true);
  if (ch == kNoChannel) {
    return NM_E_NOT_OK;
  }
  CanNm_RamType& r = CanNm_RamData_s[ch];
  if (r.State_u8 != NM_STATE_BUS_SLEEP) {
    return NM_E_NOT_EXECUTED;
  }
  SetStateAndMode(r, NM_STATE_REPEAT_MESSAGE, NM_MODE_NETWORK);
  r.ctNMTimeoutTimer = r.ctSwFrTimer;
  Nm_NetworkMode(nmChannelHandle);
  CanNm_StartTransmission(ch);
  if (Cfg(ch).RepeatMessageTime == 0u) {
    GotoReadySleep(r);
  } else {
    r.ctRepeatMessageTimer = r.ctSwFrTimer;
  }
  return NM_E_OK;
}

Nm_ReturnType CanNm_NetworkRequest(NetworkHandleType nmChannelHandle) {
  const uint8 ch = CheckedChannel(nmChannelHandle, CANNM_SID_NETWORKREQUEST, true);
  if (ch == kNoChannel) {
    return NM_E_NOT_OK;
  }
  CanNm_RamData_s[ch].NetworkReqState_u8 = CANNM_NETWORK_REQUESTED_E;
  return NM_E_OK;
}

Nm_ReturnType CanNm_NetworkRelease(NetworkHandleType nmChannelHandle) {
  const uint8 ch = CheckedChannel(nmChannelHandle, CANNM_SID_NETWORKRELEASE, true);
  if (ch == kNoChannel) {
    return NM_E_NOT_OK;
  }
  CanNm_RamType& r = CanNm_RamData_s[ch];
  if (r.stCanNmComm == FALSE) {
    return NM_E_NOT_EXECUTED;
  }
  r.NetworkReqState_u8 = CANNM_NETWORK_RELEASED_E;
  return NM_E_OK;
}

Nm_ReturnType CanNm_SetUserData(NetworkHandleType nmChannelHandle, const uint8* nmUserDataPtr) {
  const uint8 ch = CheckedChannel(nmChannelHandle, CANNM_SID_SETUSERDATA, nmUserDataPtr != nullptr);
  if (ch == kNoChannel) {
    return NM_E_NOT_OK;
  }
  SchM_Enter_CanNm_SetUserDataNoNest();
  (void)std::memcpy(CanNm_RamData_s[ch].UserDataBuffer_au8, nmUserDataPtr, Cfg(ch).UserDataLength_u8);
  SchM_Exit_CanNm_SetUserDataNoNest();
  return NM_E_OK;
}

Nm_ReturnType CanNm_GetUserData(NetworkHandleType nmChannelHandle, uint8* nmUserDataPtr) {
  const uint8 ch = CheckedChannel(nmChannelHandle, CANNM_SID_GETUSERDATA, nmUserDataPtr != nullptr);
  if (ch == kNoChannel) {
    return NM_E_NOT_OK;
  }
  const CanNm_RamType& r = CanNm_RamData_s[ch];
  const CanNm_ChannelConfigType& c = Cfg(ch);
  SchM_Enter_CanNm_GetUserDataNoNest();
  const bool received = (r.RxStatus_b != FALSE);
  if (received) {
    (void)std::memcpy(nmUserDataPtr, &r.RxBuffer_au8[c.PduLength_u8 - c.UserDataLength_u8], c.UserDataLength_u8);
  }
  SchM_Exit_CanNm_GetUserDataNoNest();
  return received ? NM_E_OK : NM_E_NOT_OK;
}

Nm_ReturnType CanNm_GetPduData(NetworkHandleType nmChannelHandle, uint8* nmPduDataPtr) {
  const uint8 ch = CheckedChannel(nmChannelHandle, CANNM_SID_GETPDUDATA, nmPduDataPtr != nullptr);
  if (ch == kNoChannel) {
    return NM_E_NOT_OK;
  }
  const CanNm_RamType& r = CanNm_RamData_s[ch];
  SchM_Enter_CanNm_GetPduDataNoNest();
  const bool received = (r.RxStatus_b != FALSE);
  if (received) {
    (void)std::memcpy(nmPduDataPtr, r.RxBuffer_au8, Cfg(ch).PduLength_u8);
  }
  SchM_Exit_CanNm_GetPduDataNoNest();
  return received ? NM_E_OK : NM_E_NOT_OK;
}

Nm_ReturnType CanNm_GetState(NetworkHandleType nmChannelHandle, Nm_StateType* nmStatePtr, Nm_ModeType* nmModePtr) {
  const uint8 ch =
      CheckedChannel(nmChannelHandle, CANNM_SID_GETSTATE, (nmStatePtr != nullptr) && (nmModePtr != nullptr));
  if (ch == kNoChannel) {
    return NM_E_NOT_OK;
  }
  SchM_Enter_CanNm_GetStateNoNest();
  *nmStatePtr = CanNm_RamData_s[ch].State_u8;
  *nmModePtr = CanNm_RamData_s[ch].Mode_u8;
  SchM_Exit_CanNm_GetStateNoNest();
  return NM_E_OK;
}

Nm_ReturnType CanNm_DisableCommunication(NetworkHandleType nmChannelHandle) {
  const uint8 ch = CheckedChannel(nmChannelHandle, CANNM_SID_DISABLECOMMUNICATION, true);
  if (ch == kNoChannel) {
    return NM_E_NOT_OK;
  }
  CanNm_RamType& r = CanNm_RamData_s[ch];
  if (r.Mode_u8 != NM_MODE_NETWORK) {
    return NM_E_NOT_EXECUTED;
  }
  r.stCanNmComm = FALSE;
  return NM_E_OK;
}

Nm_ReturnType CanNm_EnableCommunication(NetworkHandleType nmChannelHandle) {
  const uint8 ch = CheckedChannel(nmChannelHandle, CANNM_SID_ENABLECOMMUNICATION, true);
  if (ch == kNoChannel) {
    return NM_E_NOT_OK;
  }
  CanNm_RamType& r = CanNm_RamData_s[ch];
  if ((r.stCanNmComm != FALSE) || (r.Mode_u8 != NM_MODE_NETWORK)) {
    return NM_E_NOT_EXECUTED;
  }
  SchM_Enter_CanNm_EnableCommunicationNoNest();
  r.stCanNmComm = TRUE;
  r.ctNMTimeoutTimer = r.ctSwFrTimer;
  r.ctRemoteSleepIndTimer = r.ctSwFrTimer;
  if (r.State_u8 != NM_STATE_READY_SLEEP) {
    CanNm_StartTransmission(ch);
  }
  SchM_Exit_CanNm_EnableCommunicationNoNest();
  return NM_E_OK;
}

Nm_ReturnType CanNm_CheckRemoteSleepIndication(NetworkHandleType nmChannelHandle, boolean* nmRemoteSleepIndPtr) {
  const uint8 ch =
      CheckedChannel(nmChannelHandle, CANNM_SID_CHECKREMOTESLEEPINDICATION, nmRemoteSleepIndPtr != nullptr);
  if (ch == kNoChannel) {
    return NM_E_NOT_OK;
  }
  const CanNm_RamType& r = CanNm_RamData_s[ch];
  if ((r.State_u8 != NM_STATE_NORMAL_OPERATION) && (r.State_u8 != NM_STATE_READY_SLEEP)) {
    return NM_E_NOT_EXECUTED;
  }
  *nmRemoteSleepIndPtr = r.stRemoteSleepInd;
  return NM_E_OK;
}

void CanNm_RxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr) {
  const uint8 instance = static_cast<uint8>(RxPduId);
  if (RxPduId >= CANNM_NUM_CHANNELS) {
    ReportError(instance, CANNM_SID_RXINDICATION, CANNM_E_INVALID_PDUID);
    return;
  }
  if (CanNm_RamData_s[RxPduId].State_u8 == NM_STATE_UNINIT) {
    ReportError(instance, CANNM_SID_RXINDICATION, CANNM_E_NO_INIT);
    return;
  }
  if ((PduInfoPtr == nullptr) || (PduInfoPtr->SduDataPtr == nullptr)) {
    ReportError(instance, CANNM_SID_RXINDICATION, CANNM_E_PARAM_POINTER);
    return;
  }
  CanNm_ProcessRxPdu(static_cast<uint8>(RxPduId), *PduInfoPtr);
}

// NM PDUs are not confirmed to this module in this ECU.
void CanNm_TxConfirmation(PduIdType TxPduId) { (void)TxPduId; }

// NM PDUs are only sent by the main function.
Std_ReturnType CanNm_Transmit(PduIdType CanNmTxPduId, const PduInfoType* PduInfoPtr) {
  (void)CanNmTxPduId;
  (void)PduInfoPtr;
  return E_NOT_OK;
}

void CanNm_GetVersionInfo(Std_VersionInfoType* VersionInfo) {
  if (VersionInfo == nullptr) {
    ReportError(0u, CANNM_SID_GETVERSIONINFO, CANNM_E_PARAM_POINTER);
    return;
  }
  *VersionInfo = Std_VersionInfoType{CANNM_VENDOR_ID, CANNM_MODULE_ID, CANNM_SW_MAJOR_VERSION,
                                     CANNM_SW_MINOR_VERSION, CANNM_SW_PATCH_VERSION};
}

}  // extern "C"
