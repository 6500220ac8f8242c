// The communication manager's users, inhibitions and partial-network
// clusters: user requests become request counters of channels and PNCs,
// channel modes become the users' current modes, limitations and wake-up
// inhibitions are counted per user and PNC, and each PNC runs its own state
// machine whose request bits travel as Com signals.
#include "ComM_Prv.h"

extern "C" {
// Per user, the three channel counts say how many of its channels are in each mode, and the two
// inhibition counters how many reasons currently restrict it. A counter of 0 means unrestricted.
ComM_UserVarType ComM_UserStruct[COMM_NO_OF_USERS];
ComM_PncRamStructType ComM_PncRamStruct[COMM_NO_OF_PNCS];
// Last request bit taken per bus and cluster. The PNC counters move only when a received bit
// differs from the value kept here, so repeated reception of the same bit is not counted twice.
boolean ComM_EIRA_RxSigVal[COMM_NO_OF_EIRA_BUSES][COMM_NO_OF_PNCS];
boolean ComM_ERA_RxSigVal[COMM_NO_OF_ERA_CHANNELS][COMM_NO_OF_PNCS];
}

namespace {

using comm::ReportError;

constexpr ComM_UserHandleType kLastUser = COMM_NO_OF_USERS - 1u;
constexpr NetworkHandleType kLastChannel = COMM_NO_OF_CHANNELS - 1u;

// Counters that must not go below 0: at 0 they stay and the service reports.
void CountUp(uint8& counter) { ++counter; }
// Both callers run this inside an exclusive area, so the error report is made with interrupts
// suspended.
void CountDown(uint8& counter, uint8 serviceId) {
  if (counter == 0u) {
    ReportError(serviceId, COMM_E_CNTR_UNDERFLW);
  } else {
    --counter;
  }
}

// There is no check at 0: a release must match an earlier inhibition, or the counter wraps from 0
// to 65535 and the user or PNC stays inhibited. ComM_LimitChannelToNoComMode keeps the pairing by
// testing the channel's status bit first.
void ChangeCounter(uint16& counter, boolean status) {
  if (status != FALSE) {
    ++counter;
  } else {
    --counter;
  }
}

// Every type other than COMM_LIMITTONOCOM selects the wake-up counter, here and in the PNC
// overload.
uint16& InhibitionCounter(ComM_UserVarType& user, ComM_InhibitionType type) {
  return (type == COMM_LIMITTONOCOM) ? user.LimitToNoComCtr_u16 : user.WakeUpInhibitionCtr_u16;
}
uint16& InhibitionCounter(ComM_PncRamStructType& pnc, ComM_InhibitionType type) {
  return (type == COMM_LIMITTONOCOM) ? pnc.LimitToNoComCtr_u16 : pnc.WakeUpInhibitionCtr_u16;
}

// The worst channel decides: with two channels in full and one in silent communication the user is
// in silent communication. When all three counts are 0 the result is full communication.
ComM_ModeType LowestMode(const ComM_UserVarType& user) {
  if (user.numChannelsInNoCom_u8 != 0u) {
    return COMM_NO_COMMUNICATION;
  }
  if (user.numChannelsInSilentCom_u8 != 0u) {
    return COMM_SILENT_COMMUNICATION;
  }
  return COMM_FULL_COMMUNICATION;
}

// Returns a reference so the caller can change the count in place. A mode that is neither full nor
// silent is counted as no communication.
uint8& ModeCount(ComM_UserVarType& user, ComM_ModeType mode) {
  if (mode == COMM_FULL_COMMUNICATION) {
    return user.numChannelsInFullCom_u8;
  }
  if (mode == COMM_SILENT_COMMUNICATION) {
    return user.numChannelsInSilentCom_u8;
  }
  return user.numChannelsInNoCom_u8;
}

// The common checks of the user services with a result pointer.
Std_ReturnType CheckUserService(ComM_UserHandleType user, const ComM_ModeType* mode, uint8 serviceId) {
  // Initialisation is tested before the parameters, so an uninitialised module answers
  // COMM_E_UNINIT even for a bad user or a null pointer.
  if (!comm::IsInitialised()) {
    ReportError(serviceId, COMM_E_NOT_INITED);
    return COMM_E_UNINIT;
  }
  if ((user > kLastUser) || (mode == nullptr)) {
    ReportError(serviceId, COMM_E_WRONG_PARAMETERS);
    return E_NOT_OK;
  }
  return E_OK;
}

// ---- partial-network clusters ----------------------------------------------

// The position of the PNC in the channel's PNC list, whose Tx signal list
// runs parallel to it; COMM_NO_OF_PNCS when the channel does not carry it.
uint8 PncSlot(const ComM_ChannelType& ch, PNCHandleType pnc) {
  for (uint8 i = 0u; i < ch.numPncs_u8; ++i) {
    if (ch.Pncs_p[i] == pnc) {
      return i;
    }
  }
  return COMM_NO_OF_PNCS;
}

// COMM_NO_SIGNAL covers three cases: the channel does not carry the PNC, it has no Tx signal list,
// or the list entry itself is COMM_NO_SIGNAL. Testing the slot first keeps COMM_NO_OF_PNCS from
// being used as an index.
uint16 TxSignal(const ComM_ChannelType& ch, PNCHandleType pnc) {
  const uint8 slot = PncSlot(ch, pnc);
  if ((slot == COMM_NO_OF_PNCS) || (ch.TxSigIdList_p == nullptr)) {
    return COMM_NO_SIGNAL;
  }
  return ch.TxSigIdList_p[slot];
}

void SendRequestBit(uint16 signal, boolean value) {
  const boolean bit = value;
  (void)Com_SendSignal(signal, &bit);
}

// kPassiveGateways restricts a send to passive gateway channels, for when only their value has
// changed.
enum class SendTo { kAll, kPassiveGateways };

// Sends the PNC's request bit on the channels of the PNC that carry one.
// With the value chosen per channel: 1 on active gateways, or the given
// state on passive ones.
void SendOnChannels(PNCHandleType pnc, SendTo which, boolean activeValue, boolean passiveValue) {
  const ComM_PncConfigStruct_t& cfg = ComM_PncList[pnc];
  for (uint8 i = 0u; i < cfg.NumChannels; ++i) {
    const ComM_ChannelType& ch = ComM_ChanelList[cfg.Channels[i]];
    const uint16 signal = TxSignal(ch, pnc);
    if (signal == COMM_NO_SIGNAL) {
      continue;
    }
    // A channel whose gateway type is not passive, so also one with no gateway role, is given
    // activeValue.
    const bool passiveGw = ch.PncGwType == COMM_GATEWAY_TYPE_PASSIVE;
    if ((which == SendTo::kPassiveGateways) && !passiveGw) {
      continue;
    }
    SendRequestBit(signal, passiveGw ? passiveValue : activeValue);
  }
}

// Holds one request per channel while the PNC is requested: entering PNC_REQUESTED adds it and
// going from there to PNC_READY_SLEEP takes it back. PNC_REQUESTED has no other exit, so the two
// balance.
void PncToChannelInterface(PNCHandleType pnc, ComM_PncModeType state, ComM_PncModeType previous) {
  const ComM_PncConfigStruct_t& cfg = ComM_PncList[pnc];
  SchM_Enter_ComM_PNCNoNest();
  for (uint8 i = 0u; i < cfg.NumChannels; ++i) {
    const NetworkHandleType channel = cfg.Channels[i];
    ComM_ChannelVarType& ram = ComM_ChannelStruct[channel];
    if (state == PNC_REQUESTED) {
      CountUp(ram.PncRequestCtr_u8);
      // On channels configured for it, each entry into PNC_REQUESTED also raises the network
      // request flag, even if the channel was already requested by another PNC.
      if (ComM_ChanelList[channel].PncNmRequest != FALSE) {
        ram.NmNetworkRequestStatus_b = TRUE;
      }
    } else if ((state == PNC_READY_SLEEP) && (previous == PNC_REQUESTED)) {
      CountDown(ram.PncRequestCtr_u8, COMM_PNC_CHANNELINTERFACE_APIID);
    }
  }
  SchM_Exit_ComM_PNCNoNest();
}

// What one run of the state machine works on. The events are a snapshot taken before the run. A
// previousState that differs from the current state marks the entry pass, in which a state
// function does its entry actions and returns its own state; when they are equal it evaluates the
// events instead.
struct PncPass {
  PNCHandleType pnc;
  ComM_PncRamStructType* ram;
  ComM_PncEventStructType ev;
  ComM_PncModeType previousState;
};

ComM_PncModeType PncNoCommunication(const PncPass& p) {
  ComM_PncRamStructType& ram = *p.ram;
  if (p.previousState != PNC_NO_COMMUNICATION) {
    BswM_ComM_CurrentPNCMode(p.pnc, PNC_NO_COMMUNICATION);
    return PNC_NO_COMMUNICATION;
  }
  ComM_PncModeType next = PNC_NO_COMMUNICATION;
  // The order sets the priority: an active request wins over a passive one, and a mere wake-up
  // comes last. A wake-up alone leads to PNC_PREPARE_SLEEP, which gives requests the time of the
  // prepare-sleep timer to arrive.
  if (p.ev.activeRequestState_b != FALSE) {
    next = PNC_REQUESTED;
  } else if (p.ev.passiveRequestState_b != FALSE) {
    next = PNC_READY_SLEEP;
  } else if (p.ev.wakeupRequestState_b != FALSE) {
    next = PNC_PREPARE_SLEEP;
  }
  // The wake-up is used up on leaving, whichever event caused the exit. Otherwise the flag would
  // still be set on the return to PNC_NO_COMMUNICATION and wake the PNC again.
  if (next != PNC_NO_COMMUNICATION) {
    SchM_Enter_ComM_PNC1NoNest();
    ram.WakeUpStatus_b = FALSE;
    SchM_Exit_ComM_PNC1NoNest();
  }
  return next;
}

ComM_PncModeType PncRequested(const PncPass& p) {
  ComM_PncRamStructType& ram = *p.ram;
  if (p.previousState != PNC_REQUESTED) {
    BswM_ComM_CurrentPNCMode(p.pnc, PNC_REQUESTED);
    PncToChannelInterface(p.pnc, PNC_REQUESTED, p.previousState);
    // Passive gateways get the active ERA state rather than a plain 1. If the PNC is requested
    // only by a bit received through a passive gateway, ERACnt_u8 is 1 and ActiveERACnt_u8 is 0,
    // so active gateways send 1 and passive ones 0.
    SendOnChannels(p.pnc, SendTo::kAll, TRUE, p.ev.activeERAState_b);
    // Remembers what the passive gateways were last sent, so that later passes send again only on
    // a change.
    ram.ActiveERAStateOld_b = p.ev.activeERAState_b;
    return PNC_REQUESTED;
  }
  if (p.ev.activeRequestState_b == FALSE) {
    return PNC_READY_SLEEP;
  }
  // The PNC can stay requested while the source of the request changes, for instance when a user
  // joins a request received through a passive gateway. Only the passive gateways' bit depends on
  // that, so only they are updated.
  if (p.ev.activeERAState_b != ram.ActiveERAStateOld_b) {
    SendOnChannels(p.pnc, SendTo::kPassiveGateways, TRUE, p.ev.activeERAState_b);
    ram.ActiveERAStateOld_b = p.ev.activeERAState_b;
  }
  return PNC_REQUESTED;
}

ComM_PncModeType PncReadySleep(const PncPass& p) {
  if (p.previousState != PNC_READY_SLEEP) {
    BswM_ComM_CurrentPNCMode(p.pnc, PNC_READY_SLEEP);
    PncToChannelInterface(p.pnc, PNC_READY_SLEEP, p.previousState);
    // The request bits were set on entering PNC_REQUESTED, so they are cleared only when coming
    // from there. From the other states there is nothing to withdraw.
    if (p.previousState == PNC_REQUESTED) {
      SendOnChannels(p.pnc, SendTo::kAll, FALSE, FALSE);
    }
    return PNC_READY_SLEEP;
  }
  if (p.ev.activeRequestState_b != FALSE) {
    return PNC_REQUESTED;
  }
  if (p.ev.passiveRequestState_b == FALSE) {
    return PNC_PREPARE_SLEEP;
  }
  return PNC_READY_SLEEP;
}

ComM_PncModeType PncPrepareSleep(const PncPass& p) {
  ComM_PncRamStructType& ram = *p.ram;
  if (p.previousState != PNC_PREPARE_SLEEP) {
    BswM_ComM_CurrentPNCMode(p.pnc, PNC_PREPARE_SLEEP);
    // The timer counts calls of ComM_LPncMainFunction, not milliseconds. With a value of 2, the
    // entry call loads 2, the next call leaves 1 and stays, and the one after reaches 0 and goes
    // to PNC_NO_COMMUNICATION.
    ram.PrepareSleepTimer_u16 = ComM_PncList[p.pnc].PrepareSleepTimer;
    return PNC_PREPARE_SLEEP;
  }
  // The test for 0 keeps a configured time of 0 from wrapping to 65535; such a PNC leaves on the
  // call after entry.
  if (ram.PrepareSleepTimer_u16 != 0u) {
    --ram.PrepareSleepTimer_u16;
  }
  // Requests are looked at before the expired timer, so one that arrives in the very call in which
  // the timer reaches 0 still keeps the PNC awake.
  if (p.ev.activeRequestState_b != FALSE) {
    return PNC_REQUESTED;
  }
  if (p.ev.passiveRequestState_b != FALSE) {
    return PNC_READY_SLEEP;
  }
  if (ram.PrepareSleepTimer_u16 == 0u) {
    return PNC_NO_COMMUNICATION;
  }
  return PNC_PREPARE_SLEEP;
}

ComM_PncModeType PncNextState(const PncPass& p) {
  switch (p.ram->PncState_e) {
    case PNC_NO_COMMUNICATION:
      return PncNoCommunication(p);
    case PNC_REQUESTED:
      return PncRequested(p);
    case PNC_READY_SLEEP:
      return PncReadySleep(p);
    case PNC_PREPARE_SLEEP:
      return PncPrepareSleep(p);
    default:
      // Handing back the state unchanged ends the loop in ComM_LPncMainFunction.
      return p.ram->PncState_e;
  }
}

// A received request bit of one PNC: the count of set bits follows the value.
void TakeRequestBit(uint16 signal, boolean& stored, uint8& counter, uint8* activeCounter) {
  if (signal == COMM_NO_SIGNAL) {
    return;
  }
  // Starts from the stored value, so a reception that writes nothing to it counts as no change.
  boolean value = stored;
  (void)Com_ReceiveSignal(signal, &value);
  // Reduces any non-zero value to TRUE; without this, two different non-zero values would look
  // like a change and be counted twice.
  value = (value != FALSE) ? TRUE : FALSE;
  if (value == stored) {
    return;
  }
  stored = value;
  if (value != FALSE) {
    ++counter;
    if (activeCounter != nullptr) {
      ++*activeCounter;
    }
  } else {
    // Each counter holds the number of buses whose bit is set: with the bit set on two buses it is
    // 2, and the request ends only when both have cleared it. The tests for 0 prevent a wrap to
    // 255.
    if (counter != 0u) {
      --counter;
    }
    if ((activeCounter != nullptr) && (*activeCounter != 0u)) {
      --*activeCounter;
    }
  }
}

}  // namespace

namespace comm {

void InitUsersAndPncs() {
  for (ComM_UserHandleType u = 0u; u < COMM_NO_OF_USERS; ++u) {
    ComM_UserStruct[u] = ComM_UserVarType{};
    ComM_UserStruct[u].RequestedUserMode_t = COMM_NO_COMMUNICATION;
    ComM_UserStruct[u].IndicatedUserMode_t = COMM_NO_COMMUNICATION;
    // All channels of a user start in no communication; ComM_LUpdateChannelModes then moves them
    // one by one between the counts.
    ComM_UserStruct[u].numChannelsInNoCom_u8 = ComM_UserList[u].NumAllChannels_u8;
  }
  for (ComM_PncRamStructType& pnc : ComM_PncRamStruct) {
    pnc = ComM_PncRamStructType{};
    pnc.PncState_e = PNC_NO_COMMUNICATION;
  }
}

// Takes no exclusive area itself; ComM_LimitChannelToNoComMode calls it inside one. A user reached
// several ways is counted once for each, so one in two PNCs of the channel gets +2. The release
// walks the same lists and takes 2 away again.
void TranslateInhibitionStatus(NetworkHandleType channel, ComM_InhibitionType type, boolean status) {
  const ComM_ChannelType& ch = ComM_ChanelList[channel];
  for (uint8 i = 0u; i < ch.numDirectUsers_u8; ++i) {
    ChangeCounter(InhibitionCounter(ComM_UserStruct[ch.DirectUsers_p[i]], type), status);
  }
  for (uint8 i = 0u; i < ch.numPncs_u8; ++i) {
    const PNCHandleType pnc = ch.Pncs_p[i];
    ChangeCounter(InhibitionCounter(ComM_PncRamStruct[pnc], type), status);
    const ComM_PncConfigStruct_t& pcfg = ComM_PncList[pnc];
    for (uint8 k = 0u; k < pcfg.NumUsers_u8; ++k) {
      ChangeCounter(InhibitionCounter(ComM_UserStruct[pcfg.Users_p[k]], type), status);
    }
  }
}

}  // namespace comm

extern "C" {

// The request is recorded and counted even while it is inhibited; the return value only tells the
// user that it is limited. Silent communication cannot be requested and is reported as a wrong
// parameter.
Std_ReturnType ComM_RequestComMode(ComM_UserHandleType User, ComM_ModeType ComMode) {
  if (!comm::IsInitialised()) {
    ReportError(COMM_REQUESTCOMMODE_APIID, COMM_E_NOT_INITED);
    return COMM_E_UNINIT;
  }
  if ((User > kLastUser) ||
      ((ComMode != COMM_NO_COMMUNICATION) && (ComMode != COMM_FULL_COMMUNICATION))) {
    ReportError(COMM_REQUESTCOMMODE_APIID, COMM_E_WRONG_PARAMETERS);
    return E_NOT_OK;
  }
  ComM_UserVarType& user = ComM_UserStruct[User];
  const ComM_UsersType& cfg = ComM_UserList[User];
  // Counting only on a change makes each user contribute at most one request to each listed
  // channel and PNC, however often it repeats the call.
  if (user.RequestedUserMode_t != ComMode) {
    user.RequestedUserMode_t = ComMode;
    const bool full = ComMode == COMM_FULL_COMMUNICATION;
    SchM_Enter_ComM_UserNoNest();
    for (uint8 i = 0u; i < cfg.NumDirectChannels_u8; ++i) {
      uint8& ctr = ComM_ChannelStruct[cfg.DirectChannels_p[i]].UserRequestCtr_u8;
      full ? CountUp(ctr) : CountDown(ctr, COMM_REQUESTCOMMODE_APIID);
    }
    for (uint8 i = 0u; i < cfg.NumPnc_u8; ++i) {
      uint8& ctr = ComM_PncRamStruct[cfg.Pncs_p[i]].UserRequestCnt_u8;
      full ? CountUp(ctr) : CountDown(ctr, COMM_REQUESTCOMMODE_APIID);
    }
    SchM_Exit_ComM_UserNoNest();
  }
  // A limitation to no communication always inhibits. A wake-up inhibition does so only while some
  // channel of the user is not yet in full communication, since otherwise nothing has to be woken.
  const bool inhibited =
      (user.LimitToNoComCtr_u16 != 0u) ||
      ((user.WakeUpInhibitionCtr_u16 != 0u) && (user.numChannelsInFullCom_u8 != cfg.NumAllChannels_u8));
  if (inhibited && (ComMode == COMM_FULL_COMMUNICATION)) {
    // Counts each refused call, repeated ones included, and stops at 65535 instead of wrapping to
    // 0.
    if (ComM_GlobalStruct.ComM_InhibitCounter_u16 != 0xFFFFu) {
      ++ComM_GlobalStruct.ComM_InhibitCounter_u16;
    }
    return COMM_E_MODE_LIMITATION;
  }
  return E_OK;
}

Std_ReturnType ComM_GetCurrentComMode(ComM_UserHandleType User, ComM_ModeType* ComMode) {
  const Std_ReturnType r = CheckUserService(User, ComMode, COMM_GETCURRENTCOMMODE_APIID);
  // The result is written only after the checks pass; on an error the caller's variable keeps its
  // old value.
  if (r == E_OK) {
    *ComMode = LowestMode(ComM_UserStruct[User]);
  }
  return r;
}

// Gives what the inhibitions permit, not what is requested or reached: one inhibition of either
// type is enough for no communication.
Std_ReturnType ComM_GetMaxComMode(ComM_UserHandleType User, ComM_ModeType* ComMode) {
  const Std_ReturnType r = CheckUserService(User, ComMode, COMM_GETMAXCOMMODE_APIID);
  if (r == E_OK) {
    const ComM_UserVarType& user = ComM_UserStruct[User];
    *ComMode = ((user.WakeUpInhibitionCtr_u16 != 0u) || (user.LimitToNoComCtr_u16 != 0u))
                   ? COMM_NO_COMMUNICATION
                   : COMM_FULL_COMMUNICATION;
  }
  return r;
}

Std_ReturnType ComM_GetRequestedComMode(ComM_UserHandleType User, ComM_ModeType* ComMode) {
  const Std_ReturnType r = CheckUserService(User, ComMode, COMM_GETREQUESTEDCOMMODE_APIID);
  if (r == E_OK) {
    *ComMode = ComM_UserStruct[User].RequestedUserMode_t;
  }
  return r;
}

// Moves one channel from one mode count to another for each of its users. Example with two
// channels, both in no communication: the first going to full gives counts 1 and 1, the lowest
// mode stays and nothing is indicated; the second gives 0 and 2, and the user is told full
// communication.
void ComM_LUpdateChannelModes(NetworkHandleType Channel, ComM_ModeType PreviousMode,
                              ComM_ModeType CurrentMode) {
  if ((PreviousMode == CurrentMode) || (Channel > kLastChannel)) {
    return;
  }
  const ComM_ChannelType& ch = ComM_ChanelList[Channel];
  for (uint8 i = 0u; i < ch.numAllUsers_u8; ++i) {
    const ComM_UserHandleType u = ch.AllUsers_p[i];
    ComM_UserVarType& user = ComM_UserStruct[u];
    SchM_Enter_ComM_ChannelNoNest();
    uint8& previous = ModeCount(user, PreviousMode);
    // Keeps a previous mode that was never counted from wrapping the count to 255.
    if (previous != 0u) {
      --previous;
    }
    ++ModeCount(user, CurrentMode);
    SchM_Exit_ComM_ChannelNoNest();
    // Once a limited user has lost its last channel, its request is dropped. It therefore does not
    // start communication again by itself when the limitation is lifted; the user has to ask anew.
    // The call comes after the exclusive area is left, as ComM_RequestComMode enters one of its
    // own.
    if ((user.LimitToNoComCtr_u16 != 0u) &&
        (user.numChannelsInNoCom_u8 == ComM_UserList[u].NumAllChannels_u8)) {
      (void)ComM_RequestComMode(u, COMM_NO_COMMUNICATION);
    }
    const ComM_ModeType lowest = LowestMode(user);
    // The RTE mode switch is made only when the user's lowest mode changes, not on each channel
    // change.
    if (lowest != user.IndicatedUserMode_t) {
      user.IndicatedUserMode_t = lowest;
      ComM_Rte_Switch_UM_currentMode(u, lowest);
    }
  }
}

Std_ReturnType ComM_LimitChannelToNoComMode(NetworkHandleType Channel, boolean Status) {
  if (!comm::IsInitialised()) {
    ReportError(COMM_LIMITTONOCOMMODE_APIID, COMM_E_NOT_INITED);
    return COMM_E_UNINIT;
  }
  if (Channel > kLastChannel) {
    ReportError(COMM_LIMITTONOCOMMODE_APIID, COMM_E_WRONG_PARAMETERS);
    return E_NOT_OK;
  }
  // While the whole ECU is limited, single channels can be neither limited nor released: the ECU
  // limitation owns the same status bits and counters.
  if (ComM_GlobalStruct.ComM_LimitECUToNoCom_b != FALSE) {
    return E_NOT_OK;
  }
  ComM_ChannelVarType& ram = ComM_ChannelStruct[Channel];
  const boolean limited = ((ram.InhibitionReqStatus_u8 & COMM_MASK_LIMITTONOCOM) != 0u) ? TRUE : FALSE;
  const boolean wanted = (Status != FALSE) ? TRUE : FALSE;
  // The channel's status bit shows whether its limitation is already counted. Returning here for a
  // repeated call keeps the counters of users and PNCs in step with that bit.
  if (limited == wanted) {
    return E_OK;
  }
  Std_ReturnType result = E_OK;
  SchM_Enter_ComM_LimitationNoNest();
  if (wanted != FALSE) {
    // A limitation is accepted only while the network is requested in full communication; in other
    // states nothing is changed and E_NOT_OK is returned. Releasing has no such condition.
    if (ram.ChannelState_e == COMM_FULL_COM_NETWORK_REQUESTED) {
      ram.InhibitionReqStatus_u8 |= COMM_MASK_LIMITTONOCOM;
      comm::TranslateInhibitionStatus(Channel, COMM_LIMITTONOCOM, TRUE);
    } else {
      result = E_NOT_OK;
    }
  } else {
    ram.InhibitionReqStatus_u8 &= static_cast<uint8>(~COMM_MASK_LIMITTONOCOM);
    comm::TranslateInhibitionStatus(Channel, COMM_LIMITTONOCOM, FALSE);
  }
  SchM_Exit_ComM_LimitationNoNest();
  return result;
}

// Sets the counters outright instead of adding to them, so limitations of single channels are
// absorbed: a user with a count of 2 goes to 1, and to 0 on release. The channels' limitation bits
// are set and cleared along with them, so bits and counters agree afterwards. Wake-up inhibitions
// are left alone.
Std_ReturnType ComM_LimitECUToNoComMode(boolean Status) {
  if (!comm::IsInitialised()) {
    ReportError(COMM_LIMITTONOCOMMODE_APIID, COMM_E_NOT_INITED);
    return COMM_E_UNINIT;
  }
  const boolean wanted = (Status != FALSE) ? TRUE : FALSE;
  if (ComM_GlobalStruct.ComM_LimitECUToNoCom_b == wanted) {
    return E_OK;
  }
  ComM_GlobalStruct.ComM_LimitECUToNoCom_b = wanted;
  const uint16 count = (wanted != FALSE) ? 1u : 0u;
  SchM_Enter_ComM_LimitationNoNest();
  for (ComM_ChannelVarType& ram : ComM_ChannelStruct) {
    if (wanted != FALSE) {
      ram.InhibitionReqStatus_u8 |= COMM_MASK_LIMITTONOCOM;
    } else {
      ram.InhibitionReqStatus_u8 &= static_cast<uint8>(~COMM_MASK_LIMITTONOCOM);
    }
  }
  for (ComM_UserVarType& user : ComM_UserStruct) {
    user.LimitToNoComCtr_u16 = count;
  }
  for (ComM_PncRamStructType& pnc : ComM_PncRamStruct) {
    pnc.LimitToNoComCtr_u16 = count;
  }
  SchM_Exit_ComM_LimitationNoNest();
  return E_OK;
}

Std_ReturnType ComM_GetInhibitionStatus(NetworkHandleType Channel, ComM_InhibitionStatusType* Status) {
  if (!comm::IsInitialised()) {
    ReportError(COMM_GETINHIBITIONSTATUS_APIID, COMM_E_NOT_INITED);
    return COMM_E_UNINIT;
  }
  if ((Channel > kLastChannel) || (Status == nullptr)) {
    ReportError(COMM_GETINHIBITIONSTATUS_APIID, COMM_E_WRONG_PARAMETERS);
    return E_NOT_OK;
  }
  *Status = ComM_ChannelStruct[Channel].InhibitionReqStatus_u8;
  return E_OK;
}

Std_ReturnType ComM_ReadInhibitCounter(uint16* CounterValue) {
  if (!comm::IsInitialised()) {
    ReportError(COMM_READINHIBITCOUNTER_APIID, COMM_E_NOT_INITED);
    return COMM_E_UNINIT;
  }
  if (CounterValue == nullptr) {
    ReportError(COMM_READINHIBITCOUNTER_APIID, COMM_E_WRONG_PARAMETERS);
    return E_NOT_OK;
  }
  *CounterValue = ComM_GlobalStruct.ComM_InhibitCounter_u16;
  return E_OK;
}

Std_ReturnType ComM_ResetInhibitCounter(void) {
  if (!comm::IsInitialised()) {
    ReportError(COMM_RESETINHIBITCOUNTER_APIID, COMM_E_NOT_INITED);
    return COMM_E_UNINIT;
  }
  ComM_GlobalStruct.ComM_InhibitCounter_u16 = 0u;
  return E_OK;
}

// Stored as given. ComM_LPncMainFunction reads the limitation bit of it to decide whether a
// limitation may suppress user requests of a PNC.
Std_ReturnType ComM_SetECUGroupClassification(ComM_InhibitionStatusType Status) {
  if (!comm::IsInitialised()) {
    ReportError(COMM_SETECUGROUPCLASS_APIID, COMM_E_NOT_INITED);
    return COMM_E_UNINIT;
  }
  ComM_GlobalStruct.ComM_EcuGroupClassification_u8 = Status;
  return E_OK;
}

void ComM_EcuM_WakeUpIndication(NetworkHandleType Channel) {
  if (!comm::IsInitialised()) {
    ReportError(COMM_ECUM_WAKEUPINDICATION_APIID, COMM_E_NOT_INITED);
    return;
  }
  if (Channel > kLastChannel) {
    ReportError(COMM_ECUM_WAKEUPINDICATION_APIID, COMM_E_WRONG_PARAMETERS);
    return;
  }
  // A wake-up on one channel wakes every channel that has no communication.
  SchM_Enter_ComM_ChannelNoNest();
  for (ComM_ChannelVarType& ram : ComM_ChannelStruct) {
    if (ram.ChannelMode_u8 == COMM_NO_COMMUNICATION) {
      ram.PassiveRequestState_u8 |= COMM_ECUM_WAKEUP_INDICATED;
    }
  }
  SchM_Exit_ComM_ChannelNoNest();
  SchM_Enter_ComM_PNCNoNest();
  // Only sleeping PNCs are marked. The flag is read in PNC_NO_COMMUNICATION alone, so one set in
  // another state would linger and wake the PNC later.
  for (ComM_PncRamStructType& pnc : ComM_PncRamStruct) {
    if (pnc.PncState_e == PNC_NO_COMMUNICATION) {
      pnc.WakeUpStatus_b = TRUE;
    }
  }
  SchM_Exit_ComM_PNCNoNest();
}

void ComM_LPncMainFunction(PNCHandleType PncIndex) {
  if (!comm::IsInitialised() || (PncIndex >= COMM_NO_OF_PNCS)) {
    return;
  }
  ComM_PncRamStructType& ram = ComM_PncRamStruct[PncIndex];
  bool userRequest = ram.UserRequestCnt_u8 != 0u;
  // A limitation removes only the users' requests, and only if the ECU classification has the
  // limitation bit. Requests received as ERA bits still keep the PNC requested.
  if (((ComM_GlobalStruct.ComM_EcuGroupClassification_u8 & COMM_MASK_LIMITTONOCOM) != 0u) &&
      (ram.LimitToNoComCtr_u16 != 0u)) {
    userRequest = false;
  }
  PncPass p{PncIndex, &ram, {}, ram.PncState_e};
  // True for a local user or a bit received through an active gateway; this is the value sent on
  // passive gateways. The active request below also counts bits from the other gateways.
  p.ev.activeERAState_b = ((ram.ActiveERACnt_u8 != 0u) || userRequest) ? TRUE : FALSE;
  p.ev.activeRequestState_b = (userRequest || (ram.ERACnt_u8 != 0u)) ? TRUE : FALSE;
  p.ev.passiveRequestState_b = (ram.EIRACnt_u8 != 0u) ? TRUE : FALSE;
  p.ev.wakeupRequestState_b = ram.WakeUpStatus_b;
  // The first pass evaluates the events, since the previous state equals the current one. If it
  // yields a new state, a second pass does that state's entry actions and returns the same state,
  // which ends the loop. A call thus makes at most one transition: from PNC_REQUESTED without
  // requests it reaches PNC_READY_SLEEP, and PNC_PREPARE_SLEEP no sooner than the next call.
  for (;;) {
    const ComM_PncModeType next = PncNextState(p);
    if (next == ram.PncState_e) {
      break;
    }
    p.previousState = ram.PncState_e;
    ram.PncState_e = next;
  }
}

// Updates the passive requests of the PNCs from one bus; the state machine acts on them at its
// next ComM_LPncMainFunction.
void ComM_EIRA_CallBack(uint8 PnBusId) {
  if (PnBusId >= COMM_NO_OF_EIRA_BUSES) {
    return;
  }
  SchM_Enter_ComM_EIRANoNest();
  for (PNCHandleType pnc = 0u; pnc < COMM_NO_OF_PNCS; ++pnc) {
    TakeRequestBit(ComM_EIRA_RxSig[PnBusId][pnc], ComM_EIRA_RxSigVal[PnBusId][pnc],
                   ComM_PncRamStruct[pnc].EIRACnt_u8, nullptr);
  }
  SchM_Exit_ComM_EIRANoNest();
}

// The gateway type must be the same in each call for a bus: a bit counted as active when set is
// taken off the active counter only if the type is active when it clears.
void ComM_ERA_CallBack(uint8 PnBusId, ComM_PncGatewayType channelGwType) {
  if (PnBusId >= COMM_NO_OF_ERA_CHANNELS) {
    return;
  }
  SchM_Enter_ComM_ERANoNest();
  for (PNCHandleType pnc = 0u; pnc < COMM_NO_OF_PNCS; ++pnc) {
    ComM_PncRamStructType& ram = ComM_PncRamStruct[pnc];
    TakeRequestBit(ComM_ERA_RxSig[PnBusId][pnc], ComM_ERA_RxSigVal[PnBusId][pnc], ram.ERACnt_u8,
                   (channelGwType == COMM_GATEWAY_TYPE_ACTIVE) ? &ram.ActiveERACnt_u8 : nullptr);
  }
  SchM_Exit_ComM_ERANoNest();
}

}  // extern "C"
