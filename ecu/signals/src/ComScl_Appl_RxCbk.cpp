// Reception callouts: Com calls one per received I-PDU before it unpacks the
// signals. Each counts the reception in the producer of the PDU (and of each
// updated signal group), runs the configured checksum, alive-counter or
// end-to-end checks, reports them to the diagnostic event manager and puts
// the failures into the low nibble of the producer. They always let Com
// continue.
#include "ComScl_Appl_ApplPorts.h"
#include "ComScl_Appl_Cbk.h"
#include "ComScl_Appl_Data.h"
#include "Dem.h"
#include "kvo_ComScl.h"
#include "kvo_E2EWP_P02_Inl.h"

namespace {

// Payload length in bytes handed to kvo_ComScl_UnPackSignal with each field. FrPdu21 has its own
// longer value, so a descriptor must carry the length of the PDU it describes.
constexpr uint8 kMsgLength = 8u;
constexpr uint8 kMsgLengthFrPdu21 = 12u;
// The byte order decides what a start bit means. An 8-bit field filling byte 0 starts at bit 0 in
// Intel order (its lowest bit) but at bit 7 in Motorola order (its highest bit), so start bit and
// order have to be changed together.
constexpr boolean kIntel = TRUE;
constexpr boolean kMotorola = FALSE;

// Environment data of the end-to-end verdicts.
constexpr Dem_DebugDataType kE2ECrcEnvData = 236u;
constexpr Dem_DebugDataType kE2ESequenceEnvData = 234u;

// Diagnostic events of the callouts.
constexpr Dem_EventIdType kEvMsg12Sequence = 20u;
constexpr Dem_EventIdType kEvMsg12Crc = 21u;
constexpr Dem_EventIdType kEvMsg12Reception = 22u;
constexpr Dem_EventIdType kEvFrPdu12Grp1Counter = 23u;
constexpr Dem_EventIdType kEvFrPdu12Grp1Checksum = 24u;
constexpr Dem_EventIdType kEvFrPdu21Grp1Toggle = 26u;
constexpr Dem_EventIdType kEvFrPdu21Grp1Checksum = 27u;
constexpr Dem_EventIdType kEvMsg02Grp1Counter = 29u;
constexpr Dem_EventIdType kEvMsg02Grp1Checksum = 30u;
constexpr Dem_EventIdType kEvMsg14Grp1Sequence = 32u;
constexpr Dem_EventIdType kEvMsg14Grp1Crc = 33u;
constexpr Dem_EventIdType kEvMsg24Grp1Counter = 34u;
constexpr Dem_EventIdType kEvMsg24Grp1Checksum = 35u;
constexpr Dem_EventIdType kEvMsg12ReadFailed = 37u;
constexpr Dem_EventIdType kEvFrPdu15Checksum = 49u;
constexpr Dem_EventIdType kEvFrPdu15Counter = 50u;
constexpr Dem_EventIdType kEvMsg02Counter = 64u;
constexpr Dem_EventIdType kEvMsg02Checksum = 65u;
constexpr Dem_EventIdType kEvMsg02Reception = 66u;
constexpr Dem_EventIdType kEvMsg04Counter = 68u;
constexpr Dem_EventIdType kEvMsg04Checksum = 69u;
constexpr Dem_EventIdType kEvMsg05Reception = 71u;
constexpr Dem_EventIdType kEvMsg06Counter = 72u;

// PREPASSED and PREFAILED are votes for the event manager's debouncing, not final results, so one
// bad reception need not set a fault.
void Passed(Dem_EventIdType event) { Dem_ReportErrorStatus(event, DEM_EVENT_STATUS_PREPASSED); }

// The two bytes are stored as environment data. Checksum failures pass expected and received,
// counter failures pass previous and received, and end-to-end failures pass a fixed marker and the
// verdict.
void Failed(Dem_EventIdType event, uint8 debug0, uint8 debug1) {
  Dem_ReportErrorStatusWithEnvData(event, DEM_EVENT_STATUS_PREFAILED, debug0, debug1);
}

// Masking after the step keeps the count wrapping inside its own bits and also drops the failure
// bits of the previous reception. The result therefore starts without failures, and the checks OR
// theirs in afterwards.
uint8 NextCount(uint8 producer) {
  return static_cast<uint8>((producer + COMSCL_APPL_PRODUCER_STEP) & COMSCL_APPL_PRODUCER_COUNT);
}

// Moving the producer away from its consumer value is what makes the periodic copy step fetch the
// PDU.
void CountPdu(uint8 index) {
  ComScl_Appl_TransferData_Producer_au8[index] = NextCount(ComScl_Appl_TransferData_Producer_au8[index]);
}

// Groups have producers of their own, so a PDU that arrives without a group update leaves the
// group's producer equal to its consumer and the copy step skips the group.
void CountGroup(uint8 index) {
  ComScl_Appl_TransferDataSigGrp_Producer_au8[index] =
      NextCount(ComScl_Appl_TransferDataSigGrp_Producer_au8[index]);
}

// Bits are numbered from the lowest bit of byte 0, whatever the byte order of the signals. Bit 52
// is byte 6, shift 4. There is no length check, so the bit must lie inside the PDU.
bool BitSet(const uint8* ptr, uint8 bit) { return ((ptr[bit / 8u] >> (bit % 8u)) & 1u) != 0u; }

// A checksum field: where it lies and which bytes it covers.
struct Checksum {
  uint8 firstByte;  // first covered byte
  uint8 length;     // covered bytes
  // Counted from the start of the PDU, not from firstByte; CheckChecksum converts it.
  uint8 startBit;   // field position in the PDU
  boolean intel;
  Dem_EventIdType event;
  uint8 msgLength;
};

// Selects the evaluator in CheckChecksum. It has no effect when CheckedCount gets no checksum
// descriptor.
enum class ChecksumKind { kXor8, kJ1850 };

// Evaluates one checksum; on failure ORs the checksum bit into *counter.
// Returns whether it passed.
bool CheckChecksum(const uint8* ptr, const Checksum& c, ChecksumKind kind, uint8* counter) {
  const uint8 received = static_cast<uint8>(kvo_ComScl_UnPackSignal(ptr, c.startBit, 8u, c.intel, c.msgLength));
  // Preset so that the failure report has a defined value even if the evaluator does not write
  // one.
  uint8 expected = received;
  // The evaluator sees only the covered area, so the field position is rebased to it. For the
  // group checksum of Msg02, start bit 55 with first byte 1 gives 55 - 8 = 47, which is bit 7 of
  // the sixth covered byte.
  const uint8 fieldInArea = static_cast<uint8>(c.startBit - c.firstByte * 8u);
  const boolean ok = (kind == ChecksumKind::kXor8)
                         ? kvo_ComScl_EvalChk_XOR8(ptr + c.firstByte, c.length, fieldInArea, 8u, &expected)
                         : kvo_ComScl_EvalChk_J1850(ptr + c.firstByte, c.length, fieldInArea, 8u, &expected);
  if (ok == TRUE) {
    Passed(c.event);
    return true;
  }
  *counter = static_cast<uint8>(*counter | COMSCL_APPL_CHECKSUM_FAILED);
  Failed(c.event, expected, received);
  return false;
}

// An alive counter: any change against the previous reception passes.
struct AliveCounter {
  uint8 startBit;
  // At most 8, since the unpacked value is narrowed to uint8.
  uint8 bitSize;
  boolean intel;
  Dem_EventIdType event;
  uint8 msgLength;
};

// The new value is remembered before the verdict, even when it fails. A stuck counter thus keeps
// failing on repeats and passes again at the first change: after 3, 3, 4 only the second reception
// fails.
bool CheckAliveCounter(const uint8* ptr, const AliveCounter& a, uint8* memory, uint8* counter) {
  const uint8 received = static_cast<uint8>(kvo_ComScl_UnPackSignal(ptr, a.startBit, a.bitSize, a.intel, a.msgLength));
  const uint8 previous = *memory;
  *memory = received;
  if (kvo_ComScl_EvalAc_Std(received, previous) == TRUE) {
    Passed(a.event);
    return true;
  }
  *counter = static_cast<uint8>(*counter | COMSCL_APPL_COUNTER_FAILED);
  Failed(a.event, previous, received);
  return false;
}

// Judges an end-to-end read by the verdict it left in the check state.
void JudgeE2E(E2E_P02CheckStatusType status, Dem_EventIdType crcEvent, Dem_EventIdType sequenceEvent,
              uint8* counter) {
  // The verdict comes from the end-to-end state, so callers must reach this only after a
  // successful read; otherwise it could belong to an earlier reception.
  switch (status) {
    case E2E_P02STATUS_OK:
    // Lost receptions within the tolerated limit count as a pass for both events.
    case E2E_P02STATUS_OKSOMELOST:
      Passed(crcEvent);
      Passed(sequenceEvent);
      break;
    // With a wrong CRC the received counter proves nothing, so the sequence event gets no vote at
    // all.
    case E2E_P02STATUS_WRONGCRC:
      *counter = static_cast<uint8>(*counter | COMSCL_APPL_CHECKSUM_FAILED);
      Failed(crcEvent, kE2ECrcEnvData, status);
      break;
    // These verdicts concern only the sequence, so the CRC event gets a pass while the counter bit
    // is set.
    case E2E_P02STATUS_INITIAL:
    case E2E_P02STATUS_REPEATED:
    case E2E_P02STATUS_WRONGSEQUENCE:
      *counter = static_cast<uint8>(*counter | COMSCL_APPL_COUNTER_FAILED);
      Passed(crcEvent);
      Failed(sequenceEvent, kE2ESequenceEnvData, status);
      break;
    // Neither event gets a vote and no failure bit is set, so the reception is still counted like
    // one that passed.
    default:  // no new data, synchronising: nothing to report
      break;
  }
}

// Checksum, then (while still valid) alive counter; returns the new producer.
uint8 CheckedCount(uint8 producer, const uint8* ptr, const Checksum* checksum, ChecksumKind kind,
                   const AliveCounter* alive, uint8* memory, bool* valid) {
  // Works on a local copy, and the caller stores the result in one write. The copy step therefore
  // cannot see a new count that still lacks its failure bits.
  uint8 next = NextCount(producer);
  bool ok = true;
  if (checksum != nullptr) {
    ok = CheckChecksum(ptr, *checksum, kind, &next);
  }
  // A failed checksum also leaves the counter memory alone, so the next good reception is compared
  // with the last counter that was actually evaluated. Consequently at most one of the two failure
  // bits is set per reception. Without a checksum descriptor the counter is checked on its own.
  if (alive != nullptr && ok) {
    ok = CheckAliveCounter(ptr, *alive, memory, &next);
  }
  // Callers that have no group depending on the result pass nullptr.
  if (valid != nullptr) {
    *valid = ok;
  }
  return next;
}

}  // namespace

extern "C" {

// PDUs that are only counted.
#define COMSCL_APPL_COUNT_ONLY(X) \
  X(Msg01, 1)                     \
  X(Msg03, 3)                     \
  X(Msg07, 7)                     \
  X(Msg08, 8)                     \
  X(Msg09, 9)                     \
  X(Msg10, 10)                    \
  X(Msg11, 11)                    \
  X(Msg13, 13)                    \
  X(Msg15, 15)                    \
  X(Msg16, 16)                    \
  X(Msg17, 17)                    \
  X(Msg18, 18)                    \
  X(Msg19, 19)                    \
  X(Msg20_Rx, 20)                 \
  X(Msg21_Rx, 21)                 \
  X(Msg22_Rx, 22)                 \
  X(Msg23_Rx, 23)                 \
  X(Msg30, 26)                    \
  X(FrPdu01, 27)                  \
  X(FrPdu05, 28)                  \
  X(FrPdu06, 29)                  \
  X(FrPdu07, 30)                  \
  X(FrPdu08, 31)                  \
  X(FrPdu09, 32)                  \
  X(FrPdu10, 33)                  \
  X(FrPdu11, 34)                  \
  X(FrPdu13, 36)                  \
  X(FrPdu14, 37)                  \
  X(FrPdu16, 39)                  \
  X(FrPdu17, 40)                  \
  X(FrPdu18, 41)                  \
  X(FrPdu19, 42)                  \
  X(FrPdu20, 43)

// The index is a literal that must equal the PDU's position in the producer array. The 33 entries
// here and the 12 callouts written out below cover the 45 received PDUs once each; a PDU given a
// callout of its own has to leave the list, or the function is defined twice.
#define COMSCL_APPL_DEFINE_COUNT_ONLY(pdu, index)           \
  boolean Com_RxCbk_##pdu(PduIdType id, const uint8* ptr) { \
    (void)id;                                               \
    (void)ptr;                                              \
    CountPdu(index);                                        \
    return TRUE;                                            \
  }
COMSCL_APPL_COUNT_ONLY(COMSCL_APPL_DEFINE_COUNT_ONLY)
#undef COMSCL_APPL_DEFINE_COUNT_ONLY

boolean Com_RxCbk_Msg00_Rx(PduIdType id, const uint8* ptr) {
  CountPdu(ComScl_Appl_RxPdu_Msg00_Rx);
  (void)Msg00PduUserCallout(id, ptr);
  // The result of the user callout is dropped and does not stop the reception.
  return TRUE;
}

// The PDU and its signal group are checked separately, each with its own checksum, counter memory
// and producer. The variant switches turn single checks off by passing nullptr; with both PDU
// checks off, valid comes back true and the group is judged by its update bit alone.
boolean Com_RxCbk_Msg02(PduIdType id, const uint8* ptr) {
  static constexpr Checksum kChecksum{0u, 8u, 7u, kMotorola, kEvMsg02Checksum, kMsgLength};
  static constexpr AliveCounter kAlive{27u, 4u, kMotorola, kEvMsg02Counter, kMsgLength};
  // Covers bytes 1 to 7, leaving out byte 0 with the PDU's own checksum.
  static constexpr Checksum kGroupChecksum{1u, 7u, 55u, kMotorola, kEvMsg02Grp1Checksum, kMsgLength};
  static constexpr AliveCounter kGroupAlive{58u, 3u, kMotorola, kEvMsg02Grp1Counter, kMsgLength};
  constexpr uint8 kGroupUpdateBit = 9u;

  bool valid = false;
  const uint8 producer = CheckedCount(
      ComScl_Appl_TransferData_Producer_au8[ComScl_Appl_RxPdu_Msg02], ptr,
      isVariant_Msg02Sig08Bit_Checksum_Rx_NetPort() == TRUE ? &kChecksum : nullptr, ChecksumKind::kXor8,
      isVariant_Msg02Sig04Bit_Rx_NetPort() == TRUE ? &kAlive : nullptr, &ComScl_Appl_BufferedRxAliveCounter_Msg02_u8,
      &valid);
  // Stands for the arrival of the PDU only, so it passes even when the checksum or counter failed.
  Passed(kEvMsg02Reception);
  ComScl_Appl_TransferData_Producer_au8[ComScl_Appl_RxPdu_Msg02] = producer;

  // A PDU that failed a check skips its group.
  if (valid && isVariant_Msg02SigGroup01_Rx_NetPort() == TRUE && BitSet(ptr, kGroupUpdateBit)) {
    // A failure here marks only the group; the PDU's producer is already stored. When the group is
    // skipped its producer stays put, and the copy step keeps the group's earlier raw values.
    ComScl_Appl_TransferDataSigGrp_Producer_au8[ComScl_Appl_RxSigGrp_Msg02SigGroup01] = CheckedCount(
        ComScl_Appl_TransferDataSigGrp_Producer_au8[ComScl_Appl_RxSigGrp_Msg02SigGroup01], ptr,
        isVariant_Msg02Sig08Bit_Rx_NetPort() == TRUE ? &kGroupChecksum : nullptr, ChecksumKind::kXor8,
        isVariant_Msg02Sig03Bit_Rx_NetPort() == TRUE ? &kGroupAlive : nullptr,
        &ComScl_Appl_BufferedRxAliveCounter_Msg02SigGroup01_u8, nullptr);
  }
  (void)Msg02PduUserCallout(id, ptr);
  return TRUE;
}

boolean Com_RxCbk_Msg04(PduIdType id, const uint8* ptr) {
  (void)id;
  // Both checks run in every variant. This is the one PDU here whose checksum uses the J1850
  // evaluator.
  static constexpr Checksum kChecksum{0u, 8u, 0u, kIntel, kEvMsg04Checksum, kMsgLength};
  static constexpr AliveCounter kAlive{8u, 4u, kIntel, kEvMsg04Counter, kMsgLength};
  ComScl_Appl_TransferData_Producer_au8[ComScl_Appl_RxPdu_Msg04] =
      CheckedCount(ComScl_Appl_TransferData_Producer_au8[ComScl_Appl_RxPdu_Msg04], ptr, &kChecksum,
                   ChecksumKind::kJ1850, &kAlive, &ComScl_Appl_BufferedRxAliveCounter_Msg04_u8, nullptr);
  return TRUE;
}

boolean Com_RxCbk_Msg05(PduIdType id, const uint8* ptr) {
  (void)id;
  (void)ptr;
  CountPdu(ComScl_Appl_RxPdu_Msg05);
  Passed(kEvMsg05Reception);
  return TRUE;
}

boolean Com_RxCbk_Msg06(PduIdType id, const uint8* ptr) {
  (void)id;
  // A 6-bit counter in the low bits of byte 7. The PDU has no checksum check, so the counter is
  // evaluated on every reception.
  static constexpr AliveCounter kAlive{61u, 6u, kMotorola, kEvMsg06Counter, kMsgLength};
  ComScl_Appl_TransferData_Producer_au8[ComScl_Appl_RxPdu_Msg06] =
      CheckedCount(ComScl_Appl_TransferData_Producer_au8[ComScl_Appl_RxPdu_Msg06], ptr, nullptr,
                   ChecksumKind::kXor8, &kAlive, &ComScl_Appl_BufferedRxAliveCounter_Msg06_u8, nullptr);
  return TRUE;
}

boolean Com_RxCbk_Msg12(PduIdType id, const uint8* ptr) {
  (void)id;
  uint8 producer = NextCount(ComScl_Appl_TransferData_Producer_au8[ComScl_Appl_RxPdu_Msg12]);
  // The notification has to precede the read: in end-to-end profile 2 a check without announced
  // new data ends in the no-new-data verdict, for which JudgeE2E reports nothing.
  kvo_E2EWP_NewDataNotification_Msg12();
  if (kvo_E2EWP_Read_Msg12(ptr) != E_OK) {
    // A failed read is recorded in the PDU's flag byte rather than in the producer, and the CRC
    // and sequence events get no vote.
    ComScl_Appl_RxPduFlags_au8[ComScl_Appl_RxPdu_Msg12] =
        static_cast<uint8>(ComScl_Appl_RxPduFlags_au8[ComScl_Appl_RxPdu_Msg12] | COMSCL_APPL_FLAG_TIMEOUT);
    Failed(kEvMsg12ReadFailed, 0u, 0u);
  } else {
    JudgeE2E(kvo_E2EWP_CheckState_Cfg_Msg12.Status, kEvMsg12Crc, kEvMsg12Sequence, &producer);
  }
  // Reported whatever the outcome of the read, because the PDU did arrive.
  Passed(kEvMsg12Reception);
  ComScl_Appl_TransferData_Producer_au8[ComScl_Appl_RxPdu_Msg12] = producer;
  return TRUE;
}

boolean Com_RxCbk_Msg14(PduIdType id, const uint8* ptr) {
  (void)id;
  CountPdu(ComScl_Appl_RxPdu_Msg14);
  // No update bit is tested, so where the variant has the group, it counts with every reception of
  // the PDU.
  if (isVariant_Msg14SigGroup01_Rx_NetPort() == TRUE) {
    uint8 group = NextCount(ComScl_Appl_TransferDataSigGrp_Producer_au8[ComScl_Appl_RxSigGrp_Msg14SigGroup01]);
    // Variants without this signal count the group but skip the end-to-end check.
    if (isVariant_Msg14Sig04Bit_Rx_NetPort() == TRUE) {
      kvo_E2EWP_NewDataNotification_Msg14_Msg14SigGroup01();
      if (kvo_E2EWP_Read_Msg14_Msg14SigGroup01(ptr) != E_OK) {
        ComScl_Appl_RxSigGrpFlags_au8[ComScl_Appl_RxSigGrp_Msg14SigGroup01] = static_cast<uint8>(
            ComScl_Appl_RxSigGrpFlags_au8[ComScl_Appl_RxSigGrp_Msg14SigGroup01] | COMSCL_APPL_FLAG_TIMEOUT);
      } else {
        JudgeE2E(kvo_E2EWP_CheckState_Cfg_Msg14_Msg14SigGroup01.Status, kEvMsg14Grp1Crc, kEvMsg14Grp1Sequence,
                 &group);
      }
    }
    // Stored once, after the verdict, so that count and failure bits appear together.
    ComScl_Appl_TransferDataSigGrp_Producer_au8[ComScl_Appl_RxSigGrp_Msg14SigGroup01] = group;
  }
  return TRUE;
}

boolean Com_RxCbk_Msg24(PduIdType id, const uint8* ptr) {
  (void)id;
  // Covers bytes 0 to 4 only; the update bit in byte 6 lies outside the protected area.
  static constexpr Checksum kChecksum{0u, 5u, 7u, kMotorola, kEvMsg24Grp1Checksum, kMsgLength};
  static constexpr AliveCounter kAlive{11u, 4u, kMotorola, kEvMsg24Grp1Counter, kMsgLength};
  constexpr uint8 kGroupUpdateBit = 52u;
  CountPdu(ComScl_Appl_RxPdu_Msg24);
  if (BitSet(ptr, kGroupUpdateBit)) {
    ComScl_Appl_TransferDataSigGrp_Producer_au8[ComScl_Appl_RxSigGrp_Msg24SigGroup01] =
        CheckedCount(ComScl_Appl_TransferDataSigGrp_Producer_au8[ComScl_Appl_RxSigGrp_Msg24SigGroup01], ptr,
                     &kChecksum, ChecksumKind::kXor8, &kAlive,
                     &ComScl_Appl_BufferedRxAliveCounter_Msg24SigGroup01_u8, nullptr);
  }
  return TRUE;
}

boolean Com_RxCbk_Msg25_Array(PduIdType id, const uint8* ptr) {
  (void)id;
  constexpr uint8 kGroupUpdateBit = 0u;
  CountPdu(ComScl_Appl_RxPdu_Msg25_Array);
  // The first two groups share one update bit.
  if (BitSet(ptr, kGroupUpdateBit)) {
    CountGroup(ComScl_Appl_RxSigGrp_Msg25_Array1);
    CountGroup(ComScl_Appl_RxSigGrp_Msg25_Array2);
  }
  // The last two groups have no update bit and count with every reception.
  CountGroup(ComScl_Appl_RxSigGrp_Msg25_Array3);
  CountGroup(ComScl_Appl_RxSigGrp_Msg25_Array4);
  return TRUE;
}

boolean Com_RxCbk_FrPdu12(PduIdType id, const uint8* ptr) {
  (void)id;
  static constexpr Checksum kChecksum{0u, 3u, 7u, kMotorola, kEvFrPdu12Grp1Checksum, kMsgLength};
  static constexpr AliveCounter kAlive{19u, 4u, kMotorola, kEvFrPdu12Grp1Counter, kMsgLength};
  constexpr uint8 kGroup1UpdateBit = 48u;
  constexpr uint8 kGroup2UpdateBit = 49u;
  CountPdu(ComScl_Appl_RxPdu_FrPdu12);
  if (BitSet(ptr, kGroup1UpdateBit)) {
    ComScl_Appl_TransferDataSigGrp_Producer_au8[ComScl_Appl_RxSigGrp_FrPdu12SigGroup01] =
        CheckedCount(ComScl_Appl_TransferDataSigGrp_Producer_au8[ComScl_Appl_RxSigGrp_FrPdu12SigGroup01], ptr,
                     &kChecksum, ChecksumKind::kXor8, &kAlive,
                     &ComScl_Appl_BufferedRxAliveCounter_FrPdu12SigGroup01_u8, nullptr);
  }
  // Independent of the first group: it has its own update bit, no checks, and counts even if the
  // first group just failed.
  if (BitSet(ptr, kGroup2UpdateBit)) {
    CountGroup(ComScl_Appl_RxSigGrp_FrPdu12SigGroup02);
  }
  return TRUE;
}

boolean Com_RxCbk_FrPdu15(PduIdType id, const uint8* ptr) {
  (void)id;
  // Same field positions as in Msg04, but evaluated with XOR8.
  static constexpr Checksum kChecksum{0u, 8u, 0u, kIntel, kEvFrPdu15Checksum, kMsgLength};
  static constexpr AliveCounter kAlive{8u, 4u, kIntel, kEvFrPdu15Counter, kMsgLength};
  ComScl_Appl_TransferData_Producer_au8[ComScl_Appl_RxPdu_FrPdu15] =
      CheckedCount(ComScl_Appl_TransferData_Producer_au8[ComScl_Appl_RxPdu_FrPdu15], ptr, &kChecksum,
                   ChecksumKind::kXor8, &kAlive, &ComScl_Appl_BufferedRxAliveCounter_FrPdu15_u8, nullptr);
  return TRUE;
}

boolean Com_RxCbk_FrPdu21(PduIdType id, const uint8* ptr) {
  (void)id;
  // The checksum does not start on a byte boundary: in Intel order it takes bits 1 to 7 of byte 0
  // and bit 0 of byte 1, because bit 0 of byte 0 is the toggle.
  static constexpr Checksum kChecksum{0u, 5u, 1u, kIntel, kEvFrPdu21Grp1Checksum, kMsgLengthFrPdu21};
  // A one-bit alive counter passes only when the bit alternates. If one reception is lost, the
  // next shows the same value as the last and fails: 1, (0 lost), 1.
  static constexpr AliveCounter kToggle{0u, 1u, kIntel, kEvFrPdu21Grp1Toggle, kMsgLengthFrPdu21};
  constexpr uint8 kGroupUpdateBit = 32u;
  CountPdu(ComScl_Appl_RxPdu_FrPdu21);
  if (BitSet(ptr, kGroupUpdateBit)) {
    // The stored toggle is a boolean, while the check works on a uint8, so it goes through a
    // local. If the checksum fails, the local is unchanged and the old toggle is written back.
    uint8 memory = ComScl_Appl_BufferedRxAliveCounter_FrPdu21SigGroup01_b;
    ComScl_Appl_TransferDataSigGrp_Producer_au8[ComScl_Appl_RxSigGrp_FrPdu21SigGroup01] =
        CheckedCount(ComScl_Appl_TransferDataSigGrp_Producer_au8[ComScl_Appl_RxSigGrp_FrPdu21SigGroup01], ptr,
                     &kChecksum, ChecksumKind::kXor8, &kToggle, &memory, nullptr);
    ComScl_Appl_BufferedRxAliveCounter_FrPdu21SigGroup01_b = (memory != 0u) ? TRUE : FALSE;
  }
  return TRUE;
}

}  // extern "C"
