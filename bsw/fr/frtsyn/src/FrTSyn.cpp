// FlexRay time synchronisation, slave side: takes the last SYNC message of
// time domain 0 received from the cluster, checks its sequence counter and
// nanoseconds, and converts the time it carries to now with the FlexRay cycle
// and macrotick at processing time before handing it to the time-base
// manager. The message time counts from the start of cycle 0 that follows
// the message's cycle (FCNT): processed before the cycle counter wraps, it
// lies 64 cycles ahead of the cycle-based elapsed time. Only PDUs of the
// full 16 bytes are taken.
#include <cstring>

#include "FrTSyn_Prv.h"
#include "vecu_ByteOrder.h"

extern "C" {
const FrTSyn_ConfigType* FrTSyn_Config_ptr = nullptr;
FrTSyn_SlavePduStatus_tst FrTSyn_SlavePduStatus_ast[FRTSYN_NUM_SLAVES];
boolean FrTSyn_InitStatus_u8 = FALSE;
}

namespace {

constexpr uint8 kSidMainFunction = 0x04u;
constexpr uint8 kSidRxIndication = 0x42u;
constexpr uint8 kTypeSyncNoCrc = 0x10u;
constexpr uint8 kTypeSyncCrc = 0x20u;
constexpr uint8 kSgwBit = 0x02u;
constexpr uint8 kStatusSyncToGateway = 0x04u;
constexpr uint64 kNsPerSecond = 1000000000u;
constexpr uint64 kSecondsMask = 0xFFFFFFFFFFFFull;  // 48-bit seconds
constexpr uint64 kCycleCount = 64u;

void Report(uint8 sid, uint8 error) { (void)Det_ReportError(FRTSYN_MODULE_ID, FRTSYN_INSTANCE_ID, sid, error); }

// Sequence counter: the first message after init is taken; later ones when
// they step forward by 1 to the jump width (mod 16). The counter seen is
// kept either way.
bool SequenceAccepted(FrTSyn_SlavePduStatus_tst& st, uint8 counter, uint8 jumpWidth) {
  const uint8 step = static_cast<uint8>((counter - st.SequenceCount_u8) & 0x0Fu);
  const bool first = st.First_Received_Flag_u8 == 0u;
  st.First_Received_Flag_u8 = 1u;
  st.SequenceCount_u8 = counter;
  return first || (step >= 1u && step <= jumpWidth);
}

// The message time moved to now; false when the cluster's time is unreadable.
bool TimeStamp(const FrTSyn_SlavePduConfig_tst& row, const FrTSyn_SlavePduStatus_tst& st, const uint8* msg,
               StbM_TimeStampType& out) {
  uint8 cycle = 0u;
  uint16 macrotick = 0u;
  if (FrIf_GetGlobalTime(row.CtrlIndex_u8, &cycle, &macrotick) != E_OK) {
    return false;
  }
  const uint64 d = st.Macrotickduration_u16;
  const uint64 m = st.Macrotickspercycle_u16;
  const uint64 elapsed = (static_cast<uint64>(cycle) * m + macrotick) * d;
  uint64 seconds = (static_cast<uint64>(vecu::ReadBe16(&msg[6])) << 32) | vecu::ReadBe32(&msg[8]);
  uint64 ns = vecu::ReadBe32(&msg[12]) + elapsed % kNsPerSecond;
  seconds += elapsed / kNsPerSecond + ns / kNsPerSecond;
  ns %= kNsPerSecond;
  const uint8 fcnt = static_cast<uint8>(msg[3] >> 2);
  if (cycle >= fcnt) {
    const uint64 wrap = kCycleCount * m * d;
    const uint64 wrapNs = wrap % kNsPerSecond;
    if (ns < wrapNs) {
      ns += kNsPerSecond;
      seconds -= 1u;
    }
    ns -= wrapNs;
    seconds -= wrap / kNsPerSecond;
  }
  seconds &= kSecondsMask;
  out.nanoseconds = static_cast<uint32>(ns);
  out.seconds = static_cast<uint32>(seconds);
  out.secondsHi = static_cast<uint16>(seconds >> 32);
  out.timeBaseStatus = (msg[3] & kSgwBit) != 0u ? kStatusSyncToGateway : 0u;
  return true;
}

void Process(const FrTSyn_SlavePduConfig_tst& row, FrTSyn_SlavePduStatus_tst& st) {
  st.MsgReceived_en = FRTSYN_MSG_NOT_RXED;
  uint8 msg[FRTSYN_MSG_LENGTH];
  SchM_Enter_FrTSyn_ProcessRxMessageNoNest();
  std::memcpy(msg, row.FrTSyn_SlaveBuffer_ptr_pu8, FRTSYN_MSG_LENGTH);
  SchM_Exit_FrTSyn_ProcessRxMessageNoNest();

  const uint8 type = msg[0];
  if ((type != kTypeSyncNoCrc && type != kTypeSyncCrc) || (msg[2] >> 4) != row.TimeDomain_Id_u8) {
    return;
  }
  if (!SequenceAccepted(st, static_cast<uint8>(msg[2] & 0x0Fu), row.SC_JumpWidth_u8)) {
    return;
  }
  if (vecu::ReadBe32(&msg[12]) >= kNsPerSecond) {
    return;
  }
  StbM_UserDataType user{};
  user.userByte0 = msg[4];
  user.userByte1 = msg[5];
  if (type == kTypeSyncCrc && row.Crc_en == FRTSYN_CRC_IGNORED) {
    user.userDataLength = 2u;
  } else if (type == kTypeSyncNoCrc && row.Crc_en != FRTSYN_CRC_VALIDATED) {
    user.userDataLength = 3u;
    user.userByte2 = msg[1];
  } else {
    return;
  }
  StbM_TimeStampType stamp{};
  if (!TimeStamp(row, st, msg, stamp)) {
    return;
  }
  (void)StbM_BusSetGlobalTime(row.StbM_BaseId_u16, &stamp, &user);
}

}  // namespace

extern "C" {

void FrTSyn_Init(const FrTSyn_ConfigType* /*ConfigPtr*/) {
  FrTSyn_Config_ptr = &FrTSyn_Config;
  for (uint8 i = 0u; i < FrTSyn_Config_ptr->NumTDSlave_u8; ++i) {
    const FrTSyn_SlavePduConfig_tst& row = FrTSyn_Config_ptr->FrTSyn_SlavePduConfig_ptr[i];
    FrTSyn_SlavePduStatus_tst& st = FrTSyn_SlavePduStatus_ast[i];
    st.Macrotickduration_u16 = FrIf_GetMacrotickDuration(row.CtrlIndex_u8);
    st.Macrotickspercycle_u16 = FrIf_GetMacroticksPerCycle(row.CtrlIndex_u8);
    st.SequenceCount_u8 = 0u;
    st.MsgReceived_en = FRTSYN_MSG_NOT_RXED;
    st.First_Received_Flag_u8 = 0u;
    std::memset(row.FrTSyn_SlaveBuffer_ptr_pu8, 0, FRTSYN_MSG_LENGTH);
  }
  FrTSyn_InitStatus_u8 = TRUE;
}

void FrTSyn_RxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr) {
  if (FrTSyn_InitStatus_u8 == FALSE) {
    Report(kSidRxIndication, FRTSYN_E_UNINIT);
    return;
  }
  if (PduInfoPtr == nullptr || PduInfoPtr->SduDataPtr == nullptr) {
    Report(kSidRxIndication, FRTSYN_E_NULL_POINTER);
    return;
  }
  if (RxPduId >= FrTSyn_Config_ptr->NumTDSlave_u8) {
    Report(kSidRxIndication, FRTSYN_E_INVALID_PDUID);
    return;
  }
  if (PduInfoPtr->SduLength < FRTSYN_MSG_LENGTH) {
    return;
  }
  std::memcpy(FrTSyn_Config_ptr->FrTSyn_SlavePduConfig_ptr[RxPduId].FrTSyn_SlaveBuffer_ptr_pu8,
              PduInfoPtr->SduDataPtr, FRTSYN_MSG_LENGTH);
  FrTSyn_SlavePduStatus_ast[RxPduId].MsgReceived_en = FRTSYN_MSG_RXED;
}

void FrTSyn_MainFunction(void) {
  if (FrTSyn_InitStatus_u8 == FALSE) {
    Report(kSidMainFunction, FRTSYN_E_UNINIT);
    return;
  }
  for (uint8 i = 0u; i < FrTSyn_Config_ptr->NumTDSlave_u8; ++i) {
    if (FrTSyn_SlavePduStatus_ast[i].MsgReceived_en == FRTSYN_MSG_RXED) {
      Process(FrTSyn_Config_ptr->FrTSyn_SlavePduConfig_ptr[i], FrTSyn_SlavePduStatus_ast[i]);
    }
  }
}

void FrTSyn_SetTransmissionMode(uint8 /*CtrlIdx*/, uint8 /*Mode*/) {}

Std_ReturnType FrTSyn_TriggerTransmit(PduIdType /*TxPduId*/, PduInfoType* /*PduInfoPtr*/) { return E_NOT_OK; }

}  // extern "C"
