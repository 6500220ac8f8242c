// The FlexRay network management of the single cluster channel: keeps the
// cluster awake while this node or another one asks for it. State changes
// that depend on time happen only at the end of a repetition cycle, read
// from the interface's global time; while the cluster is not synchronised
// no repetition cycle ends. Vote and user data travel in one 8-byte PDU
// (byte 0 the control bit vector, bytes 1 to 7 user data). Callbacks to the
// network-management interface are never made inside an exclusive area, and
// nothing beyond the bytes of a received PDU is read.
#include <cstring>

#include "FrNm_Prv.h"

extern "C" {
// Runs a network-management state machine over this one RAM record. FrNm_RxIndication and the
// service calls leave flags, votes and data in it; FrNm_MainFunction evaluates them and moves
// between Bus Sleep, Synchronize, Repeat Message, Normal Operation and Ready Sleep.
// FrNm_MainFunctionTx refreshes and sends the vote PDU, and FrNm_SyncLossProc falls back to
// Synchronize when the global time is lost. FrNm_Init has to run first: before it, the cyclic
// functions and FrNm_RxIndication only report an error.
FrNm_RamType FrNm_RamData_s[1];
// FrNm_Init points this at TxBuffer_au8 in the RAM record, so whatever FrNm_MainFunctionTx writes
// there is what gets sent.
PduInfoType FrNm_VotePduInfo_s[1];
}

namespace {

// Service ids under which Report tells Det which function found the error.
constexpr uint8 kSidPassiveStartUp = 1u;
constexpr uint8 kSidNetworkRequest = 2u;
constexpr uint8 kSidNetworkRelease = 3u;
constexpr uint8 kSidEnableCommunication = 5u;
constexpr uint8 kSidGetUserData = 7u;
constexpr uint8 kSidGetPduData = 8u;
constexpr uint8 kSidDisableCommunication = 12u;
constexpr uint8 kSidCheckRemoteSleepInd = 13u;
constexpr uint8 kSidGetState = 14u;
constexpr uint8 kSidGetVersionInfo = 15u;
constexpr uint8 kSidTxConfirmation = 64u;
constexpr uint8 kSidTriggerTransmit = 65u;
constexpr uint8 kSidRxIndication = 66u;
constexpr uint8 kSidStartupError = 230u;
constexpr uint8 kSidMainFunction = 240u;
constexpr uint8 kSidMainFunctionTx = 241u;
constexpr uint8 kSidSyncLossProc = 242u;

constexpr uint8 kVoteBit = 0x80u;
constexpr uint8 kRepeatMessageBit = 0x01u;
// A PDU id carries the channel in bits 0 to 5 and, on reception, the kind of content in bits 6 and
// 7: id 0x80 is channel 0 with kind 2. Kind 1 has no constant here; it is handled as data without
// a vote.
constexpr PduIdType kChannelBits = 0x3Fu;
constexpr uint8 kKindVote = 0u;
constexpr uint8 kKindVoteAndData = 2u;
constexpr uint8 kKindDataImpliedVote = 3u;
constexpr uint8 kCtrlIdx = 0u;
// The longest network-management vector that FlexRay allows is 12 bytes.
constexpr uint8 kNmVectorSize = 12u;

const FrNm_ChannelConfigType& Cfg() { return FrNm_ChannelConfigData_cs[0]; }
FrNm_RamType& Ram() { return FrNm_RamData_s[0]; }
NetworkHandleType Net() { return Cfg().nmNetworkId_u8; }

void Report(uint8 sid, uint8 error) { (void)Det_ReportError(FRNM_MODULE_ID, FRNM_INSTANCE_ID, sid, error); }

bool Uninit() { return Ram().State_e == NM_STATE_UNINIT; }

bool ValidNetwork(NetworkHandleType net) {
  // The range test must come first, as the handle indexes the table.
  return net < FRNM_NUMBER_OF_HANDLES && FrNm_HandleTable[net] != FRNM_NO_CHANNEL;
}

// The checks every network service makes first: the handle, then the state.
bool CheckNetwork(NetworkHandleType net, uint8 sid) {
  if (!ValidNetwork(net)) {
    Report(sid, FRNM_E_INVALID_CHANNEL);
    return false;
  }
  if (Uninit()) {
    Report(sid, FRNM_E_UNINIT);
    return false;
  }
  return true;
}

// Reports a null pointer; false when it is one.
bool CheckPointer(const void* p, uint8 sid) {
  if (p == nullptr) {
    Report(sid, FRNM_E_NULL_POINTER);
    return false;
  }
  return true;
}

// Writes mode and state as a pair inside one exclusive area, so that they do not drift apart. The
// Enter functions below write only State_e because they move within network mode.
void ChangeState(Nm_ModeType mode, Nm_StateType state) {
  SchM_Enter_FrNm_ChangeStateNoNest();
  Ram().Mode_e = mode;
  Ram().State_e = state;
  SchM_Exit_FrNm_ChangeStateNoNest();
}

void Notify(NetworkHandleType net, Nm_StateType from, Nm_StateType to) { Nm_StateChangeNotification(net, from, to); }

// The global time of the cluster, and whether it ends a repetition cycle.
struct Time {
  bool valid = false;
  uint8 cycle = 0u;
  uint16 macrotick = 0u;
};
// When valid is false, cycle and macrotick carry no time and must not be used.
Time ReadTime() {
  Time t;
  t.valid = FrIf_GetGlobalTime(kCtrlIdx, &t.cycle, &t.macrotick) == E_OK;
  return t;
}
bool CycleEnds(const Time& t, uint8 cycles) {
  // With a repetition of 4, cycles 3, 7 and 11 end one, as (3 + 1) % 4 is 0. A repetition of 0 is
  // caught before the modulo and never ends.
  return t.valid && cycles != 0u && ((static_cast<uint32>(t.cycle) + 1u) % cycles) == 0u;
}

// The state changes before the callbacks, so an upper layer that asks for it from inside one
// already sees Bus Sleep.
void GoToBusSleep(Nm_StateType from) {
  ChangeState(NM_MODE_BUS_SLEEP, NM_STATE_BUS_SLEEP);
  Notify(Net(), from, NM_STATE_BUS_SLEEP);
  Nm_BusSleepMode(Net());
  Ram().RxStatus_b = FALSE;
}

// Calls the upper layer only if a remote sleep indication is outstanding, so a repeated
// cancellation stays silent.
void CancelRemoteSleep() {
  if (Ram().stRemoteSleepInd != FALSE) {
    Ram().stRemoteSleepInd = FALSE;
    Nm_RemoteSleepCancellation(Net());
  }
}

void EnterRepeatMessage(Nm_StateType from) {
  FrNm_RamType& r = Ram();
  r.State_e = NM_STATE_REPEAT_MESSAGE;
  // Reloaded on entry; RepeatMessage counts it down by one per repetition cycle.
  r.ctRepeatMessageCnt_u16 = Cfg().RepeatMessageCnt_u16;
  CancelRemoteSleep();
  Notify(Net(), from, NM_STATE_REPEAT_MESSAGE);
  r.RxRepeatMsgInd_b = FALSE;
}

void EnterNormalOperation(Nm_StateType from) {
  FrNm_RamType& r = Ram();
  r.State_e = NM_STATE_NORMAL_OPERATION;
  // Restarts the countdown that NormalOperation runs.
  r.ctRemoteSleepIndCnt_u16 = Cfg().RemoteSleepIndCnt_u16;
  r.stRemoteSleepInd = FALSE;
  Notify(Net(), from, NM_STATE_NORMAL_OPERATION);
}

void EnterReadySleep(Nm_StateType from) {
  FrNm_RamType& r = Ram();
  r.State_e = NM_STATE_READY_SLEEP;
  r.ctReadySleepCnt_u16 = Cfg().ReadySleepCnt_u16;
  // Drops the votes collected so far, so that only votes arriving from now on can prolong Ready
  // Sleep.
  r.RxNmVote_u8 = 0u;
  Notify(Net(), from, NM_STATE_READY_SLEEP);
}

void LeaveRepeatMessage(bool& repeat, bool requested) {
  FrNm_RamType& r = Ram();
  // Cleared through the reference because FrNm_MainFunction stores the value back as
  // stRepeatMessage_b. Left set, it would lead into Repeat Message again at the next cycle end.
  repeat = false;
  r.ctRepeatMessageCnt_u16 = FRNM_STOPPED;
  r.CBV_u8 = static_cast<uint8>(r.CBV_u8 & ~kRepeatMessageBit);
  if (requested) {
    EnterNormalOperation(NM_STATE_REPEAT_MESSAGE);
  } else {
    EnterReadySleep(NM_STATE_REPEAT_MESSAGE);
  }
}

// Counts repetition cycles without a vote and goes to sleep when they run out. With a reload of 3,
// quiet ends take the counter to 2, 1 and 0, and the fourth one enters Bus Sleep.
void ReadySleep(bool end, bool vote, bool& repeat, bool requested) {
  if (!end) {
    return;
  }
  FrNm_RamType& r = Ram();
  const uint16 reload = Cfg().ReadySleepCnt_u16;
  if (vote) {
    // A reload of 0 would meet the expiry test below in this same call, so a vote sets 1 to stay
    // awake for this cycle. The next quiet end takes it to 0 and sleeps at once.
    r.ctReadySleepCnt_u16 = reload == 0u ? 1u : reload;
    r.RxNmVote_u8 = 0u;
  }
  // The order sets the priority: an expired counter wins even over a local request, whose flag
  // then starts the network again from Bus Sleep in a later call.
  if (r.ctReadySleepCnt_u16 == 0u) {
    GoToBusSleep(NM_STATE_READY_SLEEP);
  } else if (repeat) {
    EnterRepeatMessage(NM_STATE_READY_SLEEP);
  } else if (requested) {
    EnterNormalOperation(NM_STATE_READY_SLEEP);
  } else if (r.stFrNmComm != FALSE && !vote && r.ctReadySleepCnt_u16 != FRNM_STOPPED) {
    // Reached only with communication enabled; while it is disabled the countdown stands still.
    --r.ctReadySleepCnt_u16;
    if (r.ctReadySleepCnt_u16 == 0u && reload == 0u) {
      GoToBusSleep(NM_STATE_READY_SLEEP);
    }
  }
}

void NormalOperation(bool end, bool& repeat, bool requested) {
  FrNm_RamType& r = Ram();
  // This countdown runs on each call, not only at a cycle end. From 2 it goes to 1 and 0, and the
  // third call gives the indication; FRNM_STOPPED then keeps it from being repeated.
  if (r.stFrNmComm != FALSE && r.ctRemoteSleepIndCnt_u16 != FRNM_STOPPED) {
    if (r.ctRemoteSleepIndCnt_u16 == 0u) {
      r.stRemoteSleepInd = TRUE;
      r.ctRemoteSleepIndCnt_u16 = FRNM_STOPPED;
      Nm_RemoteSleepIndication(Net());
    } else {
      --r.ctRemoteSleepIndCnt_u16;
    }
  }
  if (!end) {
    return;
  }
  if (repeat) {
    EnterRepeatMessage(NM_STATE_NORMAL_OPERATION);
  } else if (!requested) {
    EnterReadySleep(NM_STATE_NORMAL_OPERATION);
  }
}

void RepeatMessage(bool end, bool& repeat, bool requested) {
  if (!end) {
    return;
  }
  FrNm_RamType& r = Ram();
  // From 2, the first end gives 1 and the second gives 0 and leaves the state. The test for 0
  // keeps the counter from wrapping.
  if (r.ctRepeatMessageCnt_u16 != FRNM_STOPPED && r.ctRepeatMessageCnt_u16 != 0u) {
    --r.ctRepeatMessageCnt_u16;
  }
  if (r.ctRepeatMessageCnt_u16 == 0u) {
    LeaveRepeatMessage(repeat, requested);
  }
}

// Bus Sleep and Synchronize: a readable time clears a start-up error, and a
// repetition-cycle end enters Repeat Message.
void Synchronise(const Time& t, bool end, bool& repeat) {
  FrNm_RamType& r = Ram();
  if (t.valid) {
    r.stStartupError_b = FALSE;
  }
  if (end) {
    r.Mode_e = NM_MODE_NETWORK;
    r.State_e = NM_STATE_REPEAT_MESSAGE;
    Nm_NetworkMode(Net());
    // The caller stores this as stRepeatMessage_b, where it stays set until LeaveRepeatMessage
    // clears it.
    repeat = true;
    r.ctRepeatMessageCnt_u16 = Cfg().RepeatMessageCnt_u16;
    Notify(Net(), NM_STATE_SYNCHRONIZE, NM_STATE_REPEAT_MESSAGE);
  }
}

// Copies at most the configured PDU length, and never more than arrived.
uint8 ReceivedLength(const PduInfoType* info) {
  // With a configured length of 8, 5 received bytes give 5 and 12 give 8. Comparing before the
  // cast ensures that only a value that fits is narrowed.
  return info->SduLength < Cfg().PduLength_u8 ? static_cast<uint8>(info->SduLength) : Cfg().PduLength_u8;
}

}  // namespace

extern "C" {

void FrNm_Init(const FrNm_ConfigType* /*ConfigPtr*/) {
  FrNm_RamType& r = Ram();
  // Starts from a fresh record, so a repeated call also drops requests, votes and received data.
  r = FrNm_RamType{};
  r.Mode_e = NM_MODE_BUS_SLEEP;
  r.State_e = NM_STATE_BUS_SLEEP;
  // User data read 0xFF until the PDU router supplies some, while the control bit vector starts at
  // 0.
  std::memset(r.TxBuffer_au8, 0xFF, sizeof r.TxBuffer_au8);
  r.TxBuffer_au8[0] = 0u;
  std::memset(r.TxUserDataBuff_au8, 0xFF, sizeof r.TxUserDataBuff_au8);
  r.stFrNmComm = TRUE;
  // FRNM_STOPPED marks a counter that is not running, as opposed to 0, which means expired.
  r.ctRepeatMessageCnt_u16 = FRNM_STOPPED;
  r.ctReadySleepCnt_u16 = FRNM_STOPPED;
  r.SyncLossTimeout = FRNM_STOPPED;
  r.ctMsgTimeoutCnt_Vote_u16 = FRNM_STOPPED;
  r.ctMsgTimeoutCnt_Data_u16 = FRNM_STOPPED;
  r.ctRemoteSleepIndCnt_u16 = FRNM_STOPPED;
  FrNm_VotePduInfo_s[0].SduDataPtr = r.TxBuffer_au8;
  FrNm_VotePduInfo_s[0].SduLength = Cfg().PduLength_u8;
}

void FrNm_MainFunction_0(void) { FrNm_MainFunction(0u); }
void FrNm_MainFunctionTx_0(void) { FrNm_MainFunctionTx(0u, 0u, 0u); }
void FrNm_SyncLossProc_0(void) { FrNm_SyncLossProc(0u); }

// Takes the flags and the time once at the top and bases its decisions on them. It should run once
// per communication cycle: a second call within the last cycle of a repetition would count the
// same end twice.
void FrNm_MainFunction(uint8 /*channel*/) {
  if (Uninit()) {
    Report(kSidMainFunction, FRNM_E_UNINIT);
    return;
  }
  FrNm_RamType& r = Ram();
  uint8 vector[kNmVectorSize] = {};
  uint8 vectorCycle = 0u;
  // Votes arrive on two paths: in PDUs through FrNm_RxIndication, and in the vector read from the
  // controller here, which is looked at only if the read succeeded.
  const bool hwVote =
      FrIf_GetNmVector(kCtrlIdx, &vectorCycle, vector) == E_OK && (vector[0] & kVoteBit) != 0u;
  const bool received = r.RxIndication_b != FALSE || hwVote;
  // Consumed in each call, so one reception gives at most one start indication.
  r.RxIndication_b = FALSE;
  const Time t = ReadTime();
  const bool end = CycleEnds(t, Cfg().RepetitionCycle_u8);
  bool repeat = r.stRepeatMessage_b != FALSE;
  const bool requested = r.stNetworkRequested_b != FALSE;

  switch (r.Mode_e) {
    case NM_MODE_NETWORK: {
      // RxNmVote_u8 is kept until ReadySleep evaluates it at a cycle end, so a vote received in
      // mid-repetition still counts; hwVote covers this call only.
      const bool vote = hwVote || (r.RxNmVote_u8 & kVoteBit) != 0u;
      // A vote from the vector does not pass through FrNm_RxIndication, which cancels remote sleep
      // for votes in PDUs, so it is done here.
      if (hwVote && r.stRemoteSleepInd != FALSE) {
        r.stRemoteSleepInd = FALSE;
        r.ctRemoteSleepIndCnt_u16 = Cfg().RemoteSleepIndCnt_u16;
        Nm_RemoteSleepCancellation(Net());
      }
      if (r.State_e == NM_STATE_READY_SLEEP) {
        ReadySleep(end, vote, repeat, requested);
      } else if (r.State_e == NM_STATE_NORMAL_OPERATION) {
        NormalOperation(end, repeat, requested);
      } else if (r.State_e == NM_STATE_REPEAT_MESSAGE) {
        RepeatMessage(end, repeat, requested);
      }
      break;
    }
    case NM_MODE_BUS_SLEEP:
      // A local request enters Synchronize at once and, if this call falls on a cycle end, goes on
      // to Repeat Message in the same pass.
      if (requested) {
        ChangeState(NM_MODE_SYNCHRONIZE, NM_STATE_SYNCHRONIZE);
        Notify(Net(), NM_STATE_BUS_SLEEP, NM_STATE_SYNCHRONIZE);
        Synchronise(t, end, repeat);
      } else if (received) {
        Nm_NetworkStartIndication(Net());
        Synchronise(t, end, repeat);
      }
      break;
    case NM_MODE_SYNCHRONIZE:
      Synchronise(t, end, repeat);
      break;
    default:
      break;
  }
  // A configured count of 0 means no Repeat Message phase: the state entered at this cycle end is
  // left again in the same call, after its entry was notified.
  if (r.State_e == NM_STATE_REPEAT_MESSAGE && Cfg().RepeatMessageCnt_u16 == 0u && end) {
    LeaveRepeatMessage(repeat, requested);
  }
  r.stRepeatMessage_b = repeat ? TRUE : FALSE;
}

void FrNm_MainFunctionTx(uint8 /*channel*/, uint8 votingOffset, uint8 /*dataOffset*/) {
  if (Uninit()) {
    Report(kSidMainFunctionTx, FRNM_E_UNINIT);
    return;
  }
  FrNm_RamType& r = Ram();
  if (r.stFrNmComm == FALSE) {
    return;
  }
  bool sendNow = false;
  if (r.Mode_e == NM_MODE_NETWORK || r.Mode_e == NM_MODE_SYNCHRONIZE) {
    const Time t = ReadTime();
    // With a voting cycle of 4 and offset 0 this is true in cycles 3, 7, 11 and so on. An offset
    // must be below the voting cycle to match at all.
    sendNow = t.valid && Cfg().VotingCycle_u8 != 0u &&
              ((static_cast<uint32>(t.cycle) + 1u) % Cfg().VotingCycle_u8) == votingOffset;
    // Started only when it is not running, as reloading it on each call would keep the timeout
    // from ever expiring.
    if (r.ctMsgTimeoutCnt_Vote_u16 == FRNM_STOPPED && Cfg().MsgTimeoutCnt_u16 != 0u) {
      r.ctMsgTimeoutCnt_Vote_u16 = Cfg().MsgTimeoutCnt_u16;
    }
  }
  // The other states send nothing, and the timeout count stands still in them.
  if (r.State_e != NM_STATE_NORMAL_OPERATION && r.State_e != NM_STATE_REPEAT_MESSAGE) {
    return;
  }
  r.TxBuffer_au8[0] = r.CBV_u8;
  // The router writes into TxUserDataBuff_au8. Its result is not evaluated, so if it leaves the
  // buffer alone the previous user data are used again.
  PduInfoType user{r.TxUserDataBuff_au8, FRNM_USER_DATA_LENGTH};
  (void)PduR_FrNmTriggerTransmit(Cfg().PduRId, &user);
  SchM_Enter_FrNm_MainFunctionTxNoNest();
  // Only this copy runs inside the exclusive area; the router call stays outside it.
  std::memcpy(&r.TxBuffer_au8[1], r.TxUserDataBuff_au8, FRNM_USER_DATA_LENGTH);
  SchM_Exit_FrNm_MainFunctionTxNoNest();
  if (sendNow) {
    (void)FrIf_Transmit(Cfg().TxPduId, &FrNm_VotePduInfo_s[0]);
  }
  // A count of 2 reaches 0 after two calls, and the third reports the timeout and stops the
  // counter. The next call starts a new count.
  if (r.ctMsgTimeoutCnt_Vote_u16 == 0u) {
    r.ctMsgTimeoutCnt_Vote_u16 = FRNM_STOPPED;
    Nm_TxTimeoutException(Net());
  } else if (r.ctMsgTimeoutCnt_Vote_u16 != FRNM_STOPPED) {
    --r.ctMsgTimeoutCnt_Vote_u16;
  }
}

void FrNm_SyncLossProc(uint8 /*channel*/) {
  if (Uninit()) {
    Report(kSidSyncLossProc, FRNM_E_UNINIT);
    return;
  }
  if (ReadTime().valid) {
    return;
  }
  const FrNm_RamType& r = Ram();
  const Nm_StateType from = r.State_e;
  // Ready Sleep without a local request is left as it is; FrNm_StartupError is what takes that
  // case to Bus Sleep.
  const bool fallBack = (from == NM_STATE_READY_SLEEP && r.stNetworkRequested_b != FALSE) ||
                        from == NM_STATE_NORMAL_OPERATION || from == NM_STATE_REPEAT_MESSAGE;
  if (fallBack) {
    ChangeState(NM_MODE_SYNCHRONIZE, NM_STATE_SYNCHRONIZE);
    Notify(Net(), from, NM_STATE_SYNCHRONIZE);
  }
}

Std_ReturnType FrNm_PassiveStartUp(NetworkHandleType nmNetworkHandle) {
  if (!CheckNetwork(nmNetworkHandle, kSidPassiveStartUp)) {
    return E_NOT_OK;
  }
  if (Ram().State_e != NM_STATE_BUS_SLEEP) {
    return NM_E_NOT_EXECUTED;
  }
  // Joins the network without setting stNetworkRequested_b, so without a later request the node
  // leaves Repeat Message for Ready Sleep, not Normal Operation.
  ChangeState(NM_MODE_SYNCHRONIZE, NM_STATE_SYNCHRONIZE);
  Notify(nmNetworkHandle, NM_STATE_BUS_SLEEP, NM_STATE_SYNCHRONIZE);
  return E_OK;
}

Std_ReturnType FrNm_NetworkRequest(NetworkHandleType nmNetworkHandle) {
  if (!CheckNetwork(nmNetworkHandle, kSidNetworkRequest)) {
    return E_NOT_OK;
  }
  if (Ram().State_e == NM_STATE_BUS_SLEEP) {
    ChangeState(NM_MODE_SYNCHRONIZE, NM_STATE_SYNCHRONIZE);
    Notify(nmNetworkHandle, NM_STATE_BUS_SLEEP, NM_STATE_SYNCHRONIZE);
  }
  // Outside Bus Sleep the flag alone is enough: the main function acts on it at a repetition-cycle
  // end.
  Ram().stNetworkRequested_b = TRUE;
  return E_OK;
}

Std_ReturnType FrNm_NetworkRelease(NetworkHandleType nmNetworkHandle) {
  if (!CheckNetwork(nmNetworkHandle, kSidNetworkRelease)) {
    return E_NOT_OK;
  }
  FrNm_RamType& r = Ram();
  r.stNetworkRequested_b = FALSE;
  // Normally a release only clears the flag. After a start-up error in Synchronize no cycle end
  // may come to move the state on, so the way to Bus Sleep is taken here.
  if (r.State_e == NM_STATE_SYNCHRONIZE && r.stStartupError_b != FALSE) {
    ChangeState(NM_MODE_BUS_SLEEP, NM_STATE_BUS_SLEEP);
    Notify(nmNetworkHandle, NM_STATE_SYNCHRONIZE, NM_STATE_BUS_SLEEP);
    Nm_BusSleepMode(nmNetworkHandle);
    r.RxStatus_b = FALSE;
    r.stStartupError_b = FALSE;
  }
  return E_OK;
}

Std_ReturnType FrNm_EnableCommunication(NetworkHandleType nmNetworkHandle) {
  if (!CheckNetwork(nmNetworkHandle, kSidEnableCommunication)) {
    return E_NOT_OK;
  }
  FrNm_RamType& r = Ram();
  if (r.stFrNmComm != FALSE || r.Mode_e != NM_MODE_NETWORK) {
    return NM_E_NOT_EXECUTED;
  }
  // Restarts the countdowns from their configured values, as the sleep counters stood still while
  // communication was disabled.
  r.ctMsgTimeoutCnt_Vote_u16 = FRNM_STOPPED;
  r.ctMsgTimeoutCnt_Data_u16 = FRNM_STOPPED;
  r.ctReadySleepCnt_u16 = Cfg().ReadySleepCnt_u16;
  r.ctRemoteSleepIndCnt_u16 = Cfg().RemoteSleepIndCnt_u16;
  r.stFrNmComm = TRUE;
  return E_OK;
}

Std_ReturnType FrNm_DisableCommunication(NetworkHandleType nmNetworkHandle) {
  if (!CheckNetwork(nmNetworkHandle, kSidDisableCommunication)) {
    return E_NOT_OK;
  }
  FrNm_RamType& r = Ram();
  if (r.stFrNmComm == FALSE || r.Mode_e != NM_MODE_NETWORK) {
    return NM_E_NOT_EXECUTED;
  }
  // Stops FrNm_MainFunctionTx and holds both sleep countdowns; reception carries on.
  r.stFrNmComm = FALSE;
  return E_OK;
}

Std_ReturnType FrNm_GetUserData(NetworkHandleType nmNetworkHandle, uint8* nmUserDataPtr) {
  const bool net = ValidNetwork(nmNetworkHandle);
  if (!net) {
    Report(kSidGetUserData, FRNM_E_INVALID_CHANNEL);
  }
  // CheckPointer comes first in the condition, so a bad handle and a null pointer are both
  // reported in one call. The getters below do the same.
  if (!CheckPointer(nmUserDataPtr, kSidGetUserData) || !net) {
    return E_NOT_OK;
  }
  if (Uninit()) {
    Report(kSidGetUserData, FRNM_E_UNINIT);
    return E_NOT_OK;
  }
  SchM_Enter_FrNm_GetUserDataNoNest();
  // Starts after the control bit vector. The caller's buffer must have room for
  // FrNm_UserDataLen_au8[0] bytes.
  std::memcpy(nmUserDataPtr, &Ram().RxBuffer_au8[1], FrNm_UserDataLen_au8[0]);
  SchM_Exit_FrNm_GetUserDataNoNest();
  return E_OK;
}

Std_ReturnType FrNm_GetPduData(NetworkHandleType nmNetworkHandle, uint8* nmPduDataPtr) {
  const bool net = ValidNetwork(nmNetworkHandle);
  if (!net) {
    Report(kSidGetPduData, FRNM_E_INVALID_CHANNEL);
  }
  if (!CheckPointer(nmPduDataPtr, kSidGetPduData) || !net) {
    return E_NOT_OK;
  }
  if (Uninit()) {
    Report(kSidGetPduData, FRNM_E_UNINIT);
    return E_NOT_OK;
  }
  SchM_Enter_FrNm_GetPduDataNoNest();
  // Copies the configured length however short the last reception was, so the caller's buffer must
  // hold PduLength_u8 bytes.
  std::memcpy(nmPduDataPtr, Ram().RxBuffer_au8, Cfg().PduLength_u8);
  SchM_Exit_FrNm_GetPduDataNoNest();
  return E_OK;
}

Std_ReturnType FrNm_CheckRemoteSleepIndication(NetworkHandleType nmNetworkHandle, boolean* nmRemoteSleepIndPtr) {
  const bool net = ValidNetwork(nmNetworkHandle);
  if (!net) {
    Report(kSidCheckRemoteSleepInd, FRNM_E_INVALID_CHANNEL);
  }
  if (!CheckPointer(nmRemoteSleepIndPtr, kSidCheckRemoteSleepInd) || !net) {
    return E_NOT_OK;
  }
  if (Uninit()) {
    Report(kSidCheckRemoteSleepInd, FRNM_E_UNINIT);
    return E_NOT_OK;
  }
  // Outside network mode the caller's variable is left unwritten.
  if (Ram().Mode_e != NM_MODE_NETWORK) {
    return NM_E_NOT_EXECUTED;
  }
  *nmRemoteSleepIndPtr = Ram().stRemoteSleepInd;
  return E_OK;
}

Std_ReturnType FrNm_GetState(NetworkHandleType nmNetworkHandle, Nm_StateType* nmStatePtr, Nm_ModeType* nmModePtr) {
  const bool net = ValidNetwork(nmNetworkHandle);
  if (!net) {
    Report(kSidGetState, FRNM_E_INVALID_CHANNEL);
  }
  // Both checks run before the combined test, so two null pointers give two reports.
  const bool state = CheckPointer(nmStatePtr, kSidGetState);
  const bool mode = CheckPointer(nmModePtr, kSidGetState);
  if (!net || !state || !mode) {
    return E_NOT_OK;
  }
  if (Uninit()) {
    Report(kSidGetState, FRNM_E_UNINIT);
    return E_NOT_OK;
  }
  SchM_Enter_FrNm_GetStateNoNest();
  *nmStatePtr = Ram().State_e;
  *nmModePtr = Ram().Mode_e;
  SchM_Exit_FrNm_GetStateNoNest();
  return E_OK;
}

// Refuses each request; user data are instead pulled from the PDU router in FrNm_MainFunctionTx.
Std_ReturnType FrNm_Transmit(PduIdType /*FrNmTxPduId*/, const PduInfoType* /*FrNmSduPtr*/) { return E_NOT_OK; }

void FrNm_RxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr) {
  bool ok = true;
  // The single channel is number 0, so a set channel bit is an error. The pointers are still
  // checked before returning, so both errors can be reported.
  if ((RxPduId & kChannelBits) != 0u) {
    Report(kSidRxIndication, FRNM_E_PDU_ID_INVALID);
    ok = false;
  }
  if (PduInfoPtr == nullptr || PduInfoPtr->SduDataPtr == nullptr) {
    Report(kSidRxIndication, FRNM_E_NULL_POINTER);
    ok = false;
  }
  if (!ok) {
    return;
  }
  if (Uninit()) {
    Report(kSidRxIndication, FRNM_E_UNINIT);
    return;
  }
  FrNm_RamType& r = Ram();
  // Set for each kind of PDU, so data without a vote also triggers the start indication in Bus
  // Sleep.
  r.RxIndication_b = TRUE;
  const uint8 kind = static_cast<uint8>((RxPduId >> 6) & 0x03u);
  const uint8 length = ReceivedLength(PduInfoPtr);
  bool vote = false;
  if (kind == kKindVote || kind == kKindVoteAndData) {
    // An empty PDU has no control bit vector to read. The bytes are ORed together, so a PDU
    // without a vote does not erase an earlier vote.
    if (length != 0u) {
      r.RxNmVote_u8 = static_cast<uint8>(r.RxNmVote_u8 | PduInfoPtr->SduDataPtr[0]);
    }
    vote = (r.RxNmVote_u8 & kVoteBit) != 0u;
  } else if (kind == kKindDataImpliedVote) {
    // For this kind the arrival itself is the vote; the PDU's bytes are not consulted for it.
    r.RxNmVote_u8 = kVoteBit;
    vote = true;
  }
  if (vote && r.stRemoteSleepInd != FALSE) {
    if (r.State_e == NM_STATE_NORMAL_OPERATION) {
      // Only Normal Operation runs this countdown, so it is restarted only there.
      r.ctRemoteSleepIndCnt_u16 = Cfg().RemoteSleepIndCnt_u16;
    }
    r.stRemoteSleepInd = FALSE;
    Nm_RemoteSleepCancellation(Net());
  }
  if (kind != kKindVote) {
    SchM_Enter_FrNm_RxIndicationNoNest();
    // A PDU shorter than the last one replaces only its own bytes; the rest keep their earlier
    // values.
    std::memcpy(r.RxBuffer_au8, PduInfoPtr->SduDataPtr, length);
    SchM_Exit_FrNm_RxIndicationNoNest();
    // With length 0 the buffer still holds an older PDU's byte 0, which must not be evaluated
    // again.
    if (length != 0u && (r.RxBuffer_au8[0] & kRepeatMessageBit) != 0u) {
      r.RxRepeatMsgInd_b = TRUE;
    }
    r.RxStatus_b = TRUE;
  }
  Nm_PduRxIndication(Net());
}

// Answered in every state, also before initialisation.
void FrNm_GetVersionInfo(Std_VersionInfoType* versioninfo) {
  if (!CheckPointer(versioninfo, kSidGetVersionInfo)) {
    return;
  }
  *versioninfo = Std_VersionInfoType{FRNM_VENDOR_ID, FRNM_MODULE_ID, FRNM_SW_MAJOR_VERSION, FRNM_SW_MINOR_VERSION,
                                     FRNM_SW_PATCH_VERSION};
}

void FrNm_TxConfirmation(PduIdType TxPduId) {
  if ((TxPduId & kChannelBits) != 0u) {
    Report(kSidTxConfirmation, FRNM_E_PDU_ID_INVALID);
    return;
  }
  if (Uninit()) {
    Report(kSidTxConfirmation, FRNM_E_UNINIT);
    return;
  }
  // Stops the timeout; FrNm_MainFunctionTx starts a new count on its next call in network or
  // synchronize mode.
  Ram().ctMsgTimeoutCnt_Vote_u16 = FRNM_STOPPED;
  PduR_FrNmTxConfirmation(Cfg().PduRId);
}

Std_ReturnType FrNm_TriggerTransmit(PduIdType TxPduId, PduInfoType* PduInfoPtr) {
  bool ok = true;
  if (PduInfoPtr == nullptr || PduInfoPtr->SduDataPtr == nullptr) {
    Report(kSidTriggerTransmit, FRNM_E_NULL_POINTER);
    ok = false;
  }
  if ((TxPduId & kChannelBits) != 0u) {
    Report(kSidTriggerTransmit, FRNM_E_PDU_ID_INVALID);
    ok = false;
  }
  if (!ok) {
    return E_NOT_OK;
  }
  std::memcpy(PduInfoPtr->SduDataPtr, FrNm_VotePduInfo_s[0].SduDataPtr, FrNm_VotePduInfo_s[0].SduLength);
  PduInfoPtr->SduLength = FrNm_VotePduInfo_s[0].SduLength;
  return E_OK;
}

void FrNm_StartupError(NetworkHandleType NetworkHandle) {
  if (!CheckNetwork(NetworkHandle, kSidStartupError)) {
    return;
  }
  FrNm_RamType& r = Ram();
  r.stStartupError_b = TRUE;
  const Nm_StateType from = r.State_e;
  // With a request pending the state is kept and the error stays recorded. It is cleared when
  // Synchronise next gets a readable time, or by FrNm_NetworkRelease on its way from Synchronize
  // to Bus Sleep.
  if (r.stNetworkRequested_b == FALSE && (from == NM_STATE_READY_SLEEP || from == NM_STATE_SYNCHRONIZE)) {
    ChangeState(NM_MODE_BUS_SLEEP, NM_STATE_BUS_SLEEP);
    r.stRepeatMessage_b = FALSE;
    Notify(NetworkHandle, from, NM_STATE_BUS_SLEEP);
    Nm_BusSleepMode(NetworkHandle);
    r.RxStatus_b = FALSE;
    r.stStartupError_b = FALSE;
  }
}

}  // extern "C"
