// CAN time synchronisation, slave side: takes the seconds of a time domain's
// SYNC message, stamps its reception with the time-base manager's raw clock,
// and on the matching follow-up (FUP) adds the nanoseconds it carries and the
// time elapsed since the SYNC, then hands the time to the time-base manager.
// The main function drops a SYNC whose FUP does not come in time. Every byte
// of a message comes from the bus: length, domain, type, sequence counter and
// nanoseconds are checked before anything is taken over. Nothing is sent.
#include "CanTSyn_Prv.h"
#include "vecu_ByteOrder.h"

extern "C" {
CanTSyn_Rx_Status_t CanTSyn_RxRam[CANTSYN_NUM_SLAVES];
const CanTSyn_ConfigType* CanTSyn_Config_ptr = nullptr;
boolean CanTSyn_stInitStatus = FALSE;
}

namespace {

constexpr uint32 kNsPerSecond = 1000000000u;
constexpr uint8 kCounterMask = 0x0Fu;
constexpr uint8 kOverflowMask = 0x03u;
constexpr uint8 kSgwBit = 0x04u;

void ReportError(uint8 sid, uint8 error) {
  (void)Det_ReportError(CANTSYN_MODULE_ID, CANTSYN_INSTANCE_ID, sid, error);
}

// Whether a message type without (crc false) or with CRC suits the domain's CRC mode.
bool TypeAccepted(const CanTSyn_Rx_Configuration_t& cfg, bool crc) {
  if (crc) {
    return cfg.RxCrc == CANTSYN_CRC_IGNORED;
  }
  return cfg.RxCrc == CANTSYN_CRC_IGNORED || cfg.RxCrc == CANTSYN_CRC_NOT_VALIDATED;
}

// The first SYNC after initialisation passes; later ones only when their
// counter is 1 to the jump width ahead of the last (modulo 16). The counter is
// kept either way, so that after a gap the next consecutive one passes.
bool CanTSyn_Rx_Sequence_check(CanTSyn_Rx_Status_t& ram, const CanTSyn_Rx_Configuration_t& cfg, uint8 counter) {
  bool passed;
  if (ram.Rx_first_reception_flag == 0u) {
    ram.Rx_first_reception_flag = 1u;
    passed = true;
  } else {
    const uint8 step = static_cast<uint8>((counter - ram.Rx_sequence_count) & kCounterMask);
    passed = step >= 1u && step <= cfg.Sc_JumpWidth;
  }
  ram.Rx_sequence_count = counter;
  return passed;
}

void ReceiveSync(CanTSyn_Rx_Status_t& ram, const CanTSyn_Rx_Configuration_t& cfg, const uint8* data) {
  StbM_TimeStampRawType received = 0u;
  if (StbM_GetCurrentTimeRaw(&received) != E_OK) {
    return;
  }
  const bool crc = data[0] == CANTSYN_SYNC_CRC;
  const bool inSequence = CanTSyn_Rx_Sequence_check(ram, cfg, static_cast<uint8>(data[2] & kCounterMask));
  if (!inSequence || !TypeAccepted(cfg, crc)) {
    // A rejected SYNC leaves a waiting one and its reception time alone.
    return;
  }
  ram.Message_received_time = received;
  ram.User_byte_0 = data[3];
  if (!crc) {
    ram.User_byte_1 = data[1];
  }
  ram.Received_second = vecu::ReadBe32(&data[4]);
  ram.Rx_SYNC_Received = 1u;
  ram.Receive_follow_up_timeout_counter = cfg.Receive_follow_up_timeout_ticks;
}

// The FUP's time; false when it is rejected.
bool AssembleFup(CanTSyn_Rx_Status_t& ram, const CanTSyn_Rx_Configuration_t& cfg, const uint8* data,
                 StbM_TimeStampType* time) {
  const bool crc = data[0] == CANTSYN_FUP_CRC;
  if (static_cast<uint8>(data[2] & kCounterMask) != ram.Rx_sequence_count || !TypeAccepted(cfg, crc)) {
    return false;
  }
  const uint32 nanoseconds = vecu::ReadBe32(&data[4]);
  if (nanoseconds >= kNsPerSecond) {
    return false;
  }
  StbM_TimeStampRawType elapsed = 0u;
  if (StbM_GetCurrentTimeDiff(ram.Message_received_time, &elapsed) != E_OK) {
    return false;
  }
  if (!crc) {
    ram.User_byte_2 = data[1];
  }
  uint32 seconds = ram.Received_second + elapsed / kNsPerSecond;
  uint32 sum = nanoseconds + elapsed % kNsPerSecond;
  if (sum >= kNsPerSecond) {
    sum -= kNsPerSecond;
    ++seconds;
  }
  seconds += static_cast<uint32>(data[3] & kOverflowMask);
  ram.Received_second = seconds;
  ram.Received_nanosecond = sum;
  ram.Received_SGW = (data[3] & kSgwBit) != 0u ? 1u : 0u;
  time->timeBaseStatus = ram.Received_SGW != 0u ? kSgwBit : 0u;
  time->nanoseconds = sum;
  time->seconds = seconds;
  time->secondsHi = 0u;
  return true;
}

void ReceiveFup(CanTSyn_Rx_Status_t& ram, const CanTSyn_Rx_Configuration_t& cfg, const uint8* data) {
  if (ram.Rx_SYNC_Received == 0u) {
    return;
  }
  StbM_TimeStampType time;
  const bool accepted = AssembleFup(ram, cfg, data, &time);
  ram.Rx_SYNC_Received = 0u;  // every FUP ends the wait
  if (accepted) {
    const StbM_UserDataType user = {static_cast<uint8>(data[0] == CANTSYN_FUP_CRC ? 1u : 3u), ram.User_byte_0,
                                    ram.User_byte_1, ram.User_byte_2};
    (void)StbM_BusSetGlobalTime(cfg.StbM_BaseId, &time, &user);
  }
}

}  // namespace

extern "C" {

void CanTSyn_Init(const CanTSyn_ConfigType* ConfigPtr) {
  (void)ConfigPtr;  // the compiled configuration is used
  CanTSyn_Config_ptr = &CanTSyn_Config;
  for (uint8 i = 0u; i < CanTSyn_Config_ptr->NumTDSlave && i < CANTSYN_NUM_SLAVES; ++i) {
    CanTSyn_RxRam[i] = CanTSyn_Rx_Status_t{};
    CanTSyn_RxRam[i].Receive_follow_up_timeout_counter =
        CanTSyn_Config_ptr->CanTSyn_Rx_config_ptr[i].Receive_follow_up_timeout_ticks;
  }
  CanTSyn_stInitStatus = TRUE;
}

void CanTSyn_RxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr) {
  if (CanTSyn_stInitStatus == FALSE) {
    ReportError(CANTSYN_RXINDICATION_SID, CANTSYN_E_UNINIT);
    return;
  }
  if (PduInfoPtr == nullptr || PduInfoPtr->SduDataPtr == nullptr) {
    ReportError(CANTSYN_RXINDICATION_SID, CANTSYN_E_NULL_POINTER);
    return;
  }
  if (RxPduId >= CanTSyn_Config_ptr->NumTDSlave || RxPduId >= CANTSYN_NUM_SLAVES) {
    ReportError(CANTSYN_RXINDICATION_SID, CANTSYN_E_INVALID_PDUID);
    return;
  }
  if (PduInfoPtr->SduLength < CANTSYN_MESSAGE_LENGTH) {
    return;
  }
  const uint8* data = PduInfoPtr->SduDataPtr;
  const CanTSyn_Rx_Configuration_t& cfg = CanTSyn_Config_ptr->CanTSyn_Rx_config_ptr[RxPduId];
  if ((data[2] >> 4) != cfg.Timedomain_id) {
    return;
  }
  CanTSyn_Rx_Status_t& ram = CanTSyn_RxRam[RxPduId];
  switch (data[0]) {
    case CANTSYN_SYNC_NOT_CRC:
    case CANTSYN_SYNC_CRC:
      ReceiveSync(ram, cfg, data);
      break;
    case CANTSYN_FUP_NOT_CRC:
    case CANTSYN_FUP_CRC:
      ReceiveFup(ram, cfg, data);
      break;
    default:
      break;
  }
}

void CanTSyn_MainFunction(void) {
  if (CanTSyn_stInitStatus == FALSE) {
    ReportError(CANTSYN_MAINFUNCTION_SID, CANTSYN_E_UNINIT);
    return;
  }
  for (uint8 i = 0u; i < CanTSyn_Config_ptr->NumTDSlave && i < CANTSYN_NUM_SLAVES; ++i) {
    CanTSyn_Rx_Status_t& ram = CanTSyn_RxRam[i];
    if (ram.Rx_SYNC_Received != 0u && ram.Receive_follow_up_timeout_counter > 0u) {
      --ram.Receive_follow_up_timeout_counter;
      if (ram.Receive_follow_up_timeout_counter == 0u) {
        ram.Rx_SYNC_Received = 0u;
      }
    }
  }
}

// This ECU is no time master: nothing is transmitted.
void CanTSyn_SetTransmissionMode(uint8 CtrlIdx, CanTSyn_TransmissionModeType Mode) {
  (void)CtrlIdx;
  (void)Mode;
}

void CanTSyn_TxConfirmation(PduIdType TxPduId) { (void)TxPduId; }

}  // extern "C"
