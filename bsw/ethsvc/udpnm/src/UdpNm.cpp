// UDP network management: keeps an Ethernet network awake while this ECU
// needs it and lets it fall asleep in a coordinated way, announcing itself
// with NM PDUs sent as UDP datagrams through the socket adaptor. A channel
// runs the states bus sleep, repeat message, normal operation, ready sleep
// and prepare bus sleep on its own clock, which advances by the main-function
// period on each call; every timer is a start time on that clock, and a time
// has passed once the unsigned difference reaches it, so the clock may wrap.
// Services only store requests; the main function acts on them. No other
// module is called inside an exclusive area.
#include <algorithm>
#include <cstring>

#include "UdpNm_Prv.h"

extern "C" {
UdpNm_RamType UdpNm_RamData_s[UDPNM_NUM_CHANNELS];
}

namespace {

constexpr uint8 kNoChannel = 0xFFu;

void ReportError(uint8 instance, uint8 sid, uint8 error) {
  (void)Det_ReportError(UDPNM_MODULE_ID, instance, sid, error);
}

const UdpNm_ConfigType& Cfg(uint8 ch) { return UdpNm_ConfigData_cs[ch]; }

bool Elapsed(const UdpNm_RamType& r, UdpNm_TimerType start, UdpNm_TimerType time) {
  return static_cast<UdpNm_TimerType>(r.ctSwFrTimer - start) >= time;
}

bool ModuleInitialised() {
  for (const UdpNm_RamType& r : UdpNm_RamData_s) {
    if (r.State_u8 != NM_STATE_UNINIT) {
      return true;
    }
  }
  return false;
}

// The channel of a service's network handle once the checks every service
// makes have passed (initialisation, handle, pointers, in that order), or
// kNoChannel after the development error.
uint8 CheckedChannel(NetworkHandleType handle, uint8 sid, bool pointersOk) {
  if (!ModuleInitialised()) {
    ReportError(handle, sid, UDPNM_E_NO_INIT);
    return kNoChannel;
  }
  const uint8* table = UdpNm_GlobalConfigData_cs.HandleMappingTable_pcu8;
  const uint8 ch = (handle < UDPNM_NUM_HANDLES) ? table[handle] : kNoChannel;
  if (ch >= UDPNM_NUM_CHANNELS) {
    ReportError(handle, sid, UDPNM_E_INVALID_CHANNEL);
    return kNoChannel;
  }
  if (UdpNm_RamData_s[ch].State_u8 == NM_STATE_UNINIT) {  // a channel configured inactive
    ReportError(handle, sid, UDPNM_E_NO_INIT);
    return kNoChannel;
  }
  if (!pointersOk) {
    ReportError(handle, sid, UDPNM_E_PARAM_POINTER);
    return kNoChannel;
  }
  return ch;
}

// The same for the socket adaptor's entries, whose PDU id is the channel.
bool CheckedPdu(PduIdType pduId, uint8 sid) {
  const uint8 instance = static_cast<uint8>(pduId);
  if (!ModuleInitialised()) {
    ReportError(instance, sid, UDPNM_E_NO_INIT);
    return false;
  }
  if ((pduId >= UDPNM_NUM_CHANNELS) || (UdpNm_RamData_s[pduId].State_u8 == NM_STATE_UNINIT)) {
    ReportError(instance, sid, UDPNM_E_INVALID_PDUID);
    return false;
  }
  return true;
}

void SetStateAndMode(UdpNm_RamType& r, Nm_StateType state, Nm_ModeType mode) {
  SchM_Enter_UdpNm_ChangeStateNoNest();
  r.State_u8 = state;
  r.Mode_u8 = mode;
  SchM_Exit_UdpNm_ChangeStateNoNest();
}

// The state changes to `state` (mode network) and the NM interface hears of it.
void ChangeNetworkState(uint8 ch, Nm_StateType state) {
  UdpNm_RamType& r = UdpNm_RamData_s[ch];
  const Nm_StateType previous = r.State_u8;
  SetStateAndMode(r, state, NM_MODE_NETWORK);
  Nm_StateChangeNotification(Cfg(ch).NetworkHandle, previous, state);
}

// Transmission on: the next PDU goes out in this call's transmission step
// when immediate transmissions are pending, otherwise after the cycle offset.
void StartTransmission(UdpNm_RamType& r, const UdpNm_ConfigType& c) {
  r.MsgTxStatus_b = TRUE;
  r.TxConfirmation_b = FALSE;
  r.MsgCyclePeriod = (r.ImmediateNmTx_u8 > 0u) ? 0u : c.MsgCycleOffset;
  r.PrevMsgCycleTimestamp = r.ctSwFrTimer;
  r.PrevMsgTimeoutTimestamp = r.ctSwFrTimer;
}

// From bus sleep or prepare bus sleep into repeat message.
void GotoNetworkMode(uint8 ch) {
  UdpNm_RamType& r = UdpNm_RamData_s[ch];
  const UdpNm_ConfigType& c = Cfg(ch);
  const Nm_StateType previous = r.State_u8;
  SetStateAndMode(r, NM_STATE_REPEAT_MESSAGE, NM_MODE_NETWORK);
  Nm_NetworkMode(c.NetworkHandle);
  if (c.RepeatMessageTime != 0u) {
    r.ctRepeatMessageTimer = r.ctSwFrTimer;
  }
  r.ctNMTimeoutTimer = r.ctSwFrTimer;
  StartTransmission(r, c);
  Nm_StateChangeNotification(c.NetworkHandle, previous, NM_STATE_REPEAT_MESSAGE);
}

// A request from (prepare) bus sleep announces itself with immediate PDUs.
void RequestedFromSleep(uint8 ch) {
  UdpNm_RamData_s[ch].ImmediateNmTx_u8 = Cfg(ch).ImmediateNmTransmissions_u8;
  GotoNetworkMode(ch);
}

void GotoReadySleep(uint8 ch) {
  ChangeNetworkState(ch, NM_STATE_READY_SLEEP);
  UdpNm_RamData_s[ch].MsgTxStatus_b = FALSE;
}

void GotoNormalFromRepeatMessage(uint8 ch) {
  UdpNm_RamType& r = UdpNm_RamData_s[ch];
  r.ctRemoteSleepIndTimer = r.ctSwFrTimer;
  r.stRemoteSleepInd_b = FALSE;
  ChangeNetworkState(ch, NM_STATE_NORMAL_OPERATION);
}

void GotoNormalFromReadySleep(uint8 ch) {
  UdpNm_RamType& r = UdpNm_RamData_s[ch];
  StartTransmission(r, Cfg(ch));
  r.ctRemoteSleepIndTimer = r.ctSwFrTimer;
  r.stRemoteSleepInd_b = FALSE;
  ChangeNetworkState(ch, NM_STATE_NORMAL_OPERATION);
}

// Repeat message is over: normal operation while the network is requested.
void LeaveRepeatMessage(uint8 ch) {
  if (UdpNm_RamData_s[ch].NetworkReqState_u8 == UDPNM_NETWORK_RELEASED_E) {
    GotoReadySleep(ch);
  } else {
    GotoNormalFromRepeatMessage(ch);
  }
}

void GotoPrepareBusSleep(uint8 ch) {
  UdpNm_RamType& r = UdpNm_RamData_s[ch];
  const UdpNm_ConfigType& c = Cfg(ch);
  const Nm_StateType previous = r.State_u8;
  SetStateAndMode(r, NM_STATE_PREPARE_BUS_SLEEP, NM_MODE_PREPARE_BUS_SLEEP);
  Nm_PrepareBusSleepMode(c.NetworkHandle);
  Nm_StateChangeNotification(c.NetworkHandle, previous, NM_STATE_PREPARE_BUS_SLEEP);
  r.ctWaitBusSleepTimer = r.ctSwFrTimer;
}

void GotoBusSleep(uint8 ch) {
  UdpNm_RamType& r = UdpNm_RamData_s[ch];
  const UdpNm_ConfigType& c = Cfg(ch);
  const Nm_StateType previous = r.State_u8;
  SetStateAndMode(r, NM_STATE_BUS_SLEEP, NM_MODE_BUS_SLEEP);
  r.RxStatus_b = FALSE;
  Nm_StateChangeNotification(c.NetworkHandle, previous, NM_STATE_BUS_SLEEP);
  Nm_BusSleepMode(c.NetworkHandle);
}

// What a received PDU or a confirmation does to the timers of a channel in
// network mode.
void ProcessEvents(uint8 ch, Nm_StateType state, bool received, bool confirmed) {
  UdpNm_RamType& r = UdpNm_RamData_s[ch];
  if (r.Mode_u8 != NM_MODE_NETWORK) {
    return;
  }
  if (received) {
    r.ctNMTimeoutTimer = r.ctSwFrTimer;
    r.ctRemoteSleepIndTimer = r.ctSwFrTimer;
    const bool awakeStates = (state == NM_STATE_NORMAL_OPERATION) || (state == NM_STATE_READY_SLEEP);
    if (awakeStates && (r.stRemoteSleepInd_b != FALSE)) {
      r.stRemoteSleepInd_b = FALSE;
      Nm_RemoteSleepCancellation(Cfg(ch).NetworkHandle);
    }
  } else if (confirmed) {
    r.PrevMsgTimeoutTimestamp = r.ctSwFrTimer;
    r.TxTimeoutMonitoringActive_b = FALSE;
    r.ctNMTimeoutTimer = r.ctSwFrTimer;
  } else {
    // nothing happened on the network for this channel
  }
}

// An NM timeout that ran out while the network is needed starts again.
void RestartElapsedNmTimeout(UdpNm_RamType& r, bool nmTimeoutElapsed) {
  if ((r.stUdpNmComm_b != FALSE) && nmTimeoutElapsed) {
    r.ctNMTimeoutTimer = r.ctSwFrTimer;
  }
}

// One main-function step of a channel's NM state: a request wakes a sleeping
// channel (a received message only indicates a network start); prepare-bus-
// sleep ends on traffic, a request or after its wait; ready sleep ends on the
// NM timeout or a request; normal operation signals remote sleep. A state
// whose time is zero is left at once.
void StepStateMachine(uint8 ch, Nm_StateType state, bool received) {
  UdpNm_RamType& r = UdpNm_RamData_s[ch];
  const UdpNm_ConfigType& c = Cfg(ch);
  const bool requested = (r.NetworkReqState_u8 == UDPNM_NETWORK_REQUESTED_E);
  const bool commEnabled = (r.stUdpNmComm_b != FALSE);
  const bool nmTimeoutElapsed = Elapsed(r, r.ctNMTimeoutTimer, c.NMTimeoutTime);
  switch (state) {
    case NM_STATE_BUS_SLEEP:
      if (requested) {
        RequestedFromSleep(ch);
      } else if (received) {
        Nm_NetworkStartIndication(c.NetworkHandle);
      } else {
        // asleep
      }
      break;
    case NM_STATE_PREPARE_BUS_SLEEP:
      if (received) {
        GotoNetworkMode(ch);
      } else if (Elapsed(r, r.ctWaitBusSleepTimer, c.WaitBusSleepTime)) {
        GotoBusSleep(ch);
      } else if (requested) {
        RequestedFromSleep(ch);
      } else {
        // waiting for bus sleep
      }
      break;
    case NM_STATE_READY_SLEEP:
      if (nmTimeoutElapsed && commEnabled) {
        GotoPrepareBusSleep(ch);
      } else if (requested) {
        GotoNormalFromReadySleep(ch);
      } else {
        // waiting for the NM timeout
      }
      break;
    case NM_STATE_NORMAL_OPERATION:
      if (commEnabled) {
        RestartElapsedNmTimeout(r, nmTimeoutElapsed);
        if (Elapsed(r, r.ctRemoteSleepIndTimer, c.RemoteSleepIndTime) && (r.stRemoteSleepInd_b == FALSE)) {
          r.stRemoteSleepInd_b = TRUE;
          r.ctRemoteSleepIndTimer = r.ctSwFrTimer;
          Nm_RemoteSleepIndication(c.NetworkHandle);
        }
      }
      if (!requested) {
        GotoReadySleep(ch);
      }
      break;
    case NM_STATE_REPEAT_MESSAGE:
      RestartElapsedNmTimeout(r, nmTimeoutElapsed);
      if (Elapsed(r, r.ctRepeatMessageTimer, c.RepeatMessageTime)) {
        LeaveRepeatMessage(ch);
      }
      break;
    default:
      break;
  }
  // States entered just now that are configured to be left at once.
  if ((r.State_u8 == NM_STATE_PREPARE_BUS_SLEEP) && (c.WaitBusSleepTime == 0u)) {
    GotoBusSleep(ch);
  } else if ((r.State_u8 == NM_STATE_REPEAT_MESSAGE) && (c.RepeatMessageTime == 0u)) {
    LeaveRepeatMessage(ch);
  } else {
    // nothing more this call
  }
}

// The PDU image gets the current control bit vector and user data.
void RefreshTxPdu(UdpNm_RamType& r, const UdpNm_ConfigType& c) {
  SchM_Enter_UdpNm_UpdateTxPduDataNoNest();
  if (c.ControlBitVectorPos_u8 != UDPNM_PDU_OFF) {
    r.TxBuffer_au8[c.ControlBitVectorPos_u8] = r.TxCtrlBitVector_u8;
  }
  if (c.UserDataLength_u16 != 0u) {
    (void)std::memcpy(&r.TxBuffer_au8[c.PduLength_u16 - c.UserDataLength_u16], r.UserDataBuffer_au8,
                      c.UserDataLength_u16);
  }
  SchM_Exit_UdpNm_UpdateTxPduDataNoNest();
}

// Sends the PDU when it is due; a refused transmission waits for the next
// period like a sent one. Then the transmit-timeout supervision: with no
// confirmation of a sent PDU in time, the NM interface hears of it once.
void MainFunctionTx(uint8 ch) {
  UdpNm_RamType& r = UdpNm_RamData_s[ch];
  const UdpNm_ConfigType& c = Cfg(ch);
  const bool sending = (r.stUdpNmComm_b != FALSE) && (r.MsgTxStatus_b != FALSE);
  if (sending && Elapsed(r, r.PrevMsgCycleTimestamp, r.MsgCyclePeriod)) {
    if (r.ImmediateNmTx_u8 == 0u) {
      r.MsgCyclePeriod = c.MsgCycleTime;
    } else {
      --r.ImmediateNmTx_u8;
      r.MsgCyclePeriod = (r.ImmediateNmTx_u8 == 0u) ? c.MsgCycleOffset : c.ImmediateNmCycleTime;
    }
    RefreshTxPdu(r, c);
    if (SoAd_IfTransmit(c.TxPduId, &r.Pdu_s) == E_OK) {
      r.PrevMsgTimeoutTimestamp = r.ctSwFrTimer;
      r.TxTimeoutMonitoringActive_b = TRUE;
    }
    r.PrevMsgCycleTimestamp = r.ctSwFrTimer;
  }
  if ((r.TxTimeoutMonitoringActive_b != FALSE) && Elapsed(r, r.PrevMsgTimeoutTimestamp, c.MsgTimeoutTime)) {
    r.TxTimeoutMonitoringActive_b = FALSE;
    Nm_TxTimeoutException(c.NetworkHandle);
  }
}

void InternalMainProcess(uint8 ch) {
  UdpNm_RamType& r = UdpNm_RamData_s[ch];
  const UdpNm_ConfigType& c = Cfg(ch);
  const Nm_StateType state = r.State_u8;
  if (state == NM_STATE_UNINIT) {
    ReportError(c.NetworkHandle, UDPNM_SID_MAINFUNCTION, UDPNM_E_NO_INIT);
    return;
  }
  r.ctSwFrTimer += c.MainFunctionPeriod;
  SchM_Enter_UdpNm_MainFunctionNoNest();
  const bool received = (r.RxIndication_b != FALSE);
  const bool confirmed = (r.TxConfirmation_b != FALSE);
  r.RxIndication_b = FALSE;
  r.TxConfirmation_b = FALSE;
  SchM_Exit_UdpNm_MainFunctionNoNest();
  ProcessEvents(ch, state, received, confirmed);
  StepStateMachine(ch, state, received);
  MainFunctionTx(ch);
}

// Takes a received PDU over. Only the bytes the PDU has are read: the bytes
// of the channel's PDU length beyond a shorter PDU read as 0xFF, and a
// longer PDU gives only the channel's length.
void ProcessRxPdu(uint8 ch, const PduInfoType& pdu) {
  UdpNm_RamType& r = UdpNm_RamData_s[ch];
  const UdpNm_ConfigType& c = Cfg(ch);
  const PduLengthType length = std::min<PduLengthType>(pdu.SduLength, c.PduLength_u16);
  SchM_Enter_UdpNm_SoAdIfRxIndicationNoNest();
  (void)std::memcpy(r.RxBuffer_au8, pdu.SduDataPtr, length);
  (void)std::memset(&r.RxBuffer_au8[length], 0xFF, c.PduLength_u16 - length);
  if (c.NodeIdPos_u8 != UDPNM_PDU_OFF) {
    r.RxNodeId_u8 = r.RxBuffer_au8[c.NodeIdPos_u8];
  }
  if (c.ControlBitVectorPos_u8 != UDPNM_PDU_OFF) {
    r.RxCtrlBitVector_u8 = r.RxBuffer_au8[c.ControlBitVectorPos_u8];
  }
  r.RxIndication_b = TRUE;
  r.RxStatus_b = TRUE;
  SchM_Exit_UdpNm_SoAdIfRxIndicationNoNest();
  Nm_PduRxIndication(c.NetworkHandle);
}

}  // namespace

extern "C" {

void UdpNm_Init(const UdpNm_ConfigType* UdpNmConfigPtr) {
  if (UdpNmConfigPtr == nullptr) {
    ReportError(0u, UDPNM_SID_INIT, UDPNM_E_INIT_FAILED);
    return;
  }
  // The compiled tables are used; the pointer is only checked.
  for (uint8 ch = 0u; ch < UDPNM_NUM_CHANNELS; ++ch) {
    const UdpNm_ConfigType& c = Cfg(ch);
    if (c.stChannelActive_b == FALSE) {
      continue;
    }
    UdpNm_RamType& r = UdpNm_RamData_s[ch];
    r = UdpNm_RamType{};
    r.Mode_u8 = NM_MODE_BUS_SLEEP;
    r.State_u8 = NM_STATE_BUS_SLEEP;
    r.NetworkReqState_u8 = UDPNM_NETWORK_RELEASED_E;
    r.stUdpNmComm_b = TRUE;
    r.Pdu_s.SduDataPtr = r.TxBuffer_au8;
    r.Pdu_s.SduLength = c.PduLength_u16;
    if (c.NodeIdPos_u8 != UDPNM_PDU_OFF) {
      r.TxBuffer_au8[c.NodeIdPos_u8] = c.NodeId_u8;
    }
    if (c.ControlBitVectorPos_u8 != UDPNM_PDU_OFF) {
      r.TxBuffer_au8[c.ControlBitVectorPos_u8] = 0u;
    }
    if (c.UserDataLength_u16 != 0u) {
      (void)std::memset(&r.TxBuffer_au8[c.PduLength_u16 - c.UserDataLength_u16], 0xFF, c.UserDataLength_u16);
      (void)std::memset(r.UserDataBuffer_au8, 0xFF, c.UserDataLength_u16);
    }
  }
}

void UdpNm_MainFunction(uint8 channel) {
  if (channel < UDPNM_NUM_CHANNELS) {
    InternalMainProcess(channel);
  }
}

void UdpNm_MainFunction_0(void) { UdpNm_MainFunction(0u); }

Nm_ReturnType UdpNm_NetworkRequest(NetworkHandleType nmChannelHandle) {
  const uint8 ch = CheckedChannel(nmChannelHandle, UDPNM_SID_NETWORKREQUEST, true);
  if (ch == kNoChannel) {
    return NM_E_NOT_OK;
  }
  UdpNm_RamData_s[ch].NetworkReqState_u8 = UDPNM_NETWORK_REQUESTED_E;
  return NM_E_OK;
}

Nm_ReturnType UdpNm_NetworkRelease(NetworkHandleType nmChannelHandle) {
  const uint8 ch = CheckedChannel(nmChannelHandle, UDPNM_SID_NETWORKRELEASE, true);
  if (ch == kNoChannel) {
    return NM_E_NOT_OK;
  }
  UdpNm_RamType& r = UdpNm_RamData_s[ch];
  if (r.stUdpNmComm_b == FALSE) {
    return NM_E_NOT_EXECUTED;
  }
  r.NetworkReqState_u8 = UDPNM_NETWORK_RELEASED_E;
  return NM_E_OK;
}

Nm_ReturnType UdpNm_PassiveStartUp(NetworkHandleType nmChannelHandle) {
  const uint8 ch = CheckedChannel(nmChannelHandle, UDPNM_SID_PASSIVESTARTUP, true);
  if (ch == kNoChannel) {
    return NM_E_NOT_OK;
  }
  UdpNm_RamType& r = UdpNm_RamData_s[ch];
  const UdpNm_ConfigType& c = Cfg(ch);
  if (r.State_u8 != NM_STATE_BUS_SLEEP) {
    return NM_E_NOT_EXECUTED;
  }
  SetStateAndMode(r, NM_STATE_REPEAT_MESSAGE, NM_MODE_NETWORK);
  Nm_StateChangeNotification(c.NetworkHandle, NM_STATE_BUS_SLEEP, NM_STATE_REPEAT_MESSAGE);
  r.ctNMTimeoutTimer = r.ctSwFrTimer;
  Nm_NetworkMode(c.NetworkHandle);
  r.ImmediateNmTx_u8 = 0u;
  StartTransmission(r, c);
  if (c.RepeatMessageTime != 0u) {
    r.ctRepeatMessageTimer = r.ctSwFrTimer;
  } else {
    GotoReadySleep(ch);
  }
  return NM_E_OK;
}

Nm_ReturnType UdpNm_SetUserData(NetworkHandleType nmChannelHandle, const uint8* nmUserDataPtr) {
  const uint8 ch = CheckedChannel(nmChannelHandle, UDPNM_SID_SETUSERDATA, nmUserDataPtr != nullptr);
  if (ch == kNoChannel) {
    return NM_E_NOT_OK;
  }
  SchM_Enter_UdpNm_SetUserDataNoNest();
  (void)std::memcpy(UdpNm_RamData_s[ch].UserDataBuffer_au8, nmUserDataPtr, Cfg(ch).UserDataLength_u16);
  SchM_Exit_UdpNm_SetUserDataNoNest();
  return NM_E_OK;
}

Nm_ReturnType UdpNm_GetUserData(NetworkHandleType nmChannelHandle, uint8* nmUserDataPtr) {
  const uint8 ch = CheckedChannel(nmChannelHandle, UDPNM_SID_GETUSERDATA, nmUserDataPtr != nullptr);
  if (ch == kNoChannel) {
    return NM_E_NOT_OK;
  }
  const UdpNm_RamType& r = UdpNm_RamData_s[ch];
  const UdpNm_ConfigType& c = Cfg(ch);
  SchM_Enter_UdpNm_GetUserDataNoNest();
  const bool received = (r.RxStatus_b != FALSE);
  if (received) {
    (void)std::memcpy(nmUserDataPtr, &r.RxBuffer_au8[c.PduLength_u16 - c.UserDataLength_u16],
                      c.UserDataLength_u16);
  }
  SchM_Exit_UdpNm_GetUserDataNoNest();
  return received ? NM_E_OK : NM_E_NOT_OK;
}

Nm_ReturnType UdpNm_GetPduData(NetworkHandleType nmChannelHandle, uint8* nmPduDataPtr) {
  const uint8 ch = CheckedChannel(nmChannelHandle, UDPNM_SID_GETPDUDATA, nmPduDataPtr != nullptr);
  if (ch == kNoChannel) {
    return NM_E_NOT_OK;
  }
  const UdpNm_RamType& r = UdpNm_RamData_s[ch];
  SchM_Enter_UdpNm_GetPduDataNoNest();
  const bool received = (r.RxStatus_b != FALSE);
  if (received) {
    (void)std::memcpy(nmPduDataPtr, r.RxBuffer_au8, Cfg(ch).PduLength_u16);
  }
  SchM_Exit_UdpNm_GetPduDataNoNest();
  return received ? NM_E_OK : NM_E_NOT_OK;
}

Nm_ReturnType UdpNm_GetState(NetworkHandleType nmChannelHandle, Nm_StateType* nmStatePtr, Nm_ModeType* nmModePtr) {
  const uint8 ch =
      CheckedChannel(nmChannelHandle, UDPNM_SID_GETSTATE, (nmStatePtr != nullptr) && (nmModePtr != nullptr));
  if (ch == kNoChannel) {
    return NM_E_NOT_OK;
  }
  SchM_Enter_UdpNm_GetStateNoNest();
  *nmStatePtr = UdpNm_RamData_s[ch].State_u8;
  *nmModePtr = UdpNm_RamData_s[ch].Mode_u8;
  SchM_Exit_UdpNm_GetStateNoNest();
  return NM_E_OK;
}

Nm_ReturnType UdpNm_CheckRemoteSleepIndication(NetworkHandleType nmChannelHandle, boolean* nmRemoteSleepIndPtr) {
  const uint8 ch =
      CheckedChannel(nmChannelHandle, UDPNM_SID_CHECKREMOTESLEEPINDICATION, nmRemoteSleepIndPtr != nullptr);
  if (ch == kNoChannel) {
    return NM_E_NOT_OK;
  }
  const UdpNm_RamType& r = UdpNm_RamData_s[ch];
  if ((r.State_u8 != NM_STATE_NORMAL_OPERATION) && (r.State_u8 != NM_STATE_READY_SLEEP)) {
    return NM_E_NOT_EXECUTED;
  }
  *nmRemoteSleepIndPtr = r.stRemoteSleepInd_b;
  return NM_E_OK;
}

void UdpNm_GetVersionInfo(Std_VersionInfoType* versioninfo) {
  if (versioninfo == nullptr) {
    ReportError(0u, UDPNM_SID_GETVERSIONINFO, UDPNM_E_PARAM_POINTER);
    return;
  }
  *versioninfo = Std_VersionInfoType{UDPNM_VENDOR_ID, UDPNM_MODULE_ID, UDPNM_SW_MAJOR_VERSION,
                                     UDPNM_SW_MINOR_VERSION, UDPNM_SW_PATCH_VERSION};
}

void UdpNm_SoAdIfRxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr) {
  if (!CheckedPdu(RxPduId, UDPNM_SID_SOADIFRXINDICATION)) {
    return;
  }
  if ((PduInfoPtr == nullptr) || (PduInfoPtr->SduDataPtr == nullptr)) {
    ReportError(static_cast<uint8>(RxPduId), UDPNM_SID_SOADIFRXINDICATION, UDPNM_E_PARAM_POINTER);
    return;
  }
  ProcessRxPdu(static_cast<uint8>(RxPduId), *PduInfoPtr);
}

void UdpNm_SoAdIfTxConfirmation(PduIdType TxPduId) {
  if (!CheckedPdu(TxPduId, UDPNM_SID_SOADIFTXCONFIRMATION)) {
    return;
  }
  SchM_Enter_UdpNm_MainFunctionNoNest();
  UdpNm_RamData_s[TxPduId].TxConfirmation_b = TRUE;
  SchM_Exit_UdpNm_MainFunctionNoNest();
}

}  // extern "C"
