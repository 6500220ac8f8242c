// Copy step of the periods: for every PDU whose producer moved since the last
// copy, fetch its signals from Com into the raw buffers (twice at most, until
// no reception overlapped the fetch) and turn the producer into the PDU's
// flag byte. Signal groups are copied from inside their PDU's fetch; a group
// has new data (bit 6) only in the period whose fetch copied it.
#include <cstring>

#include "Com.h"
#include "ComScl_Appl_ApplPorts.h"
#include "ComScl_Appl_Data.h"
#include "Dem.h"
#include "Det.h"

namespace {

using SwitchFn = boolean (*)(void);
using GroupCopyFn = void (*)(void);

struct RxSignal {
  uint8 period;
  uint8 pdu;
  Com_SignalIdType id;
  void* buffer;
  uint8 size;
  SwitchFn enabled;  // nullptr: always fetched
};

struct RxPdu {
  uint8 period;
  uint8 pdu;
  Dem_EventIdType event;  // reception event, 0: none
  GroupCopyFn groupCopy;  // nullptr: none
  uint16 groups;          // the PDU's signal groups, one bit per group index
};

static_assert(COMSCL_APPL_NUM_RX_SIGGRPS <= 16u, "one bit per group");
constexpr uint16 GroupBit(uint8 k) { return static_cast<uint16>(1u << k); }
constexpr uint16 kGroupsOf_NONE = 0u;
constexpr uint16 kGroupsOf_Msg02 = GroupBit(ComScl_Appl_RxSigGrp_Msg02SigGroup01);
constexpr uint16 kGroupsOf_Msg14 = GroupBit(ComScl_Appl_RxSigGrp_Msg14SigGroup01);
constexpr uint16 kGroupsOf_Msg24 = GroupBit(ComScl_Appl_RxSigGrp_Msg24SigGroup01);
constexpr uint16 kGroupsOf_Msg25_Array =
    GroupBit(ComScl_Appl_RxSigGrp_Msg25_Array1) | GroupBit(ComScl_Appl_RxSigGrp_Msg25_Array2) |
    GroupBit(ComScl_Appl_RxSigGrp_Msg25_Array3) | GroupBit(ComScl_Appl_RxSigGrp_Msg25_Array4);
constexpr uint16 kGroupsOf_FrPdu12 =
    GroupBit(ComScl_Appl_RxSigGrp_FrPdu12SigGroup01) | GroupBit(ComScl_Appl_RxSigGrp_FrPdu12SigGroup02);
constexpr uint16 kGroupsOf_FrPdu21 = GroupBit(ComScl_Appl_RxSigGrp_FrPdu21SigGroup01);

#define ALWAYS nullptr
#define NONE 0u
#define ComScl_Appl_RxSigGrpCopy_NONE nullptr

constexpr RxSignal kSignals[] = {
#define COMSCL_RAW(period, index, id, name, type, sw)                                              \
  {period, index, id, &ComScl_Appl_RawSignal_##name##_Rx_##type, sizeof(ComScl_Appl_Raw_##type), \
   static_cast<SwitchFn>(sw)},
#include "ComScl_Appl_RawSignals.def"
};

constexpr RxPdu kPdus[] = {
#define COMSCL_PDU(period, index, event, groupCopy) \
  {period, index, event, ComScl_Appl_RxSigGrpCopy_##groupCopy, kGroupsOf_##groupCopy},
#include "ComScl_Appl_RawSignals.def"
};

#undef ALWAYS
#undef NONE
#undef ComScl_Appl_RxSigGrpCopy_NONE

constexpr uint16 kNumSignals = sizeof(kSignals) / sizeof(kSignals[0]);
constexpr uint16 kNumPdus = sizeof(kPdus) / sizeof(kPdus[0]);
static_assert(kNumSignals == 210u, "210 received signals");
static_assert(kNumPdus == COMSCL_APPL_NUM_RX_PDUS, "45 received PDUs");

// The signals of one PDU follow each other in the table.
struct SignalRange {
  uint16 first;
  uint16 count;
};

constexpr SignalRange RangeOf(uint8 pdu) {
  SignalRange r{0u, 0u};
  bool found = false;
  for (uint16 i = 0u; i < kNumSignals; ++i) {
    if (kSignals[i].pdu == pdu) {
      if (!found) {
        r.first = i;
        found = true;
      }
      ++r.count;
    }
  }
  return r;
}

constexpr auto MakeRanges() {
  struct Ranges {
    SignalRange of[COMSCL_APPL_NUM_RX_PDUS];
  } ranges{};
  for (uint8 p = 0u; p < COMSCL_APPL_NUM_RX_PDUS; ++p) {
    ranges.of[p] = RangeOf(p);
  }
  return ranges;
}

constexpr auto kRanges = MakeRanges();

// Det report of a reception that overlapped both fetches of a PDU.
constexpr uint16 kDetModuleId = 255u;
constexpr uint8 kDetInstanceId = 44u;
constexpr uint8 kDetApiCopy = 0u;
constexpr uint8 kDetErrorOverlap = 1u;
constexpr uint8 kMaxFetches = 2u;

// Fetches one value from Com. Com writes the signal in its configured type;
// the value passes through a local wide enough for any signal, so that a
// configuration whose type is wider than the buffer cannot write beyond it.
void Fetch(Com_SignalIdType id, void* buffer, uint8 size) {
  uint64 value = 0u;
  (void)Com_ReceiveSignal(id, &value);
  std::memcpy(buffer, &value, size);
}

void FetchShadow(Com_SignalIdType id, void* field, uint8 size) {
  uint64 value = 0u;
  Com_ReceiveShadowSignal(id, &value);
  std::memcpy(field, &value, size);
}

uint8 FlagsAfterCopy(uint8 flags, uint8 producer, uint8 failureMask) {
  uint8 next = static_cast<uint8>((flags & 0xB0u) | (producer & failureMask) | COMSCL_APPL_FLAG_RECEIVED);
  if ((producer & (COMSCL_APPL_CHECKSUM_FAILED | COMSCL_APPL_COUNTER_FAILED)) == 0u) {
    next = static_cast<uint8>(next | COMSCL_APPL_FLAG_VALID_ONCE | COMSCL_APPL_FLAG_NEW_VALID);
  }
  return next;
}

// Takes bit 6 (new valid data) from the given groups.
void ClearGroupsNewData(uint16 groups) {
  for (uint8 k = 0u; k < COMSCL_APPL_NUM_RX_SIGGRPS; ++k) {
    if ((groups & GroupBit(k)) != 0u) {
      ComScl_Appl_RxSigGrpFlags_au8[k] =
          static_cast<uint8>(ComScl_Appl_RxSigGrpFlags_au8[k] & ~COMSCL_APPL_FLAG_NEW_VALID);
    }
  }
}

void FetchPdu(const RxPdu& pdu) {
  const SignalRange range = kRanges.of[pdu.pdu];
  for (uint16 i = range.first; i < range.first + range.count; ++i) {
    const RxSignal& s = kSignals[i];
    if (s.enabled == nullptr || s.enabled() == TRUE) {
      Fetch(s.id, s.buffer, s.size);
    }
  }
  if (pdu.groupCopy != nullptr) {
    pdu.groupCopy();
  }
}

// Copies one PDU; false when a reception overlapped both fetches, which ends
// the period's copy.
bool CopyPdu(const RxPdu& pdu) {
  const uint8 i = pdu.pdu;
  uint8 producer = ComScl_Appl_TransferData_Producer_au8[i];
  // The PDU's groups lose the new data of an earlier period here; a group
  // copy inside this fetch gives it back. Left set, a group would have new
  // data while its PDU has none, which ends the scaling in a development
  // error.
  ClearGroupsNewData(pdu.groups);
  if (ComScl_Appl_TransferData_Consumer_au8[i] == producer) {
    ComScl_Appl_RxPduFlags_au8[i] = static_cast<uint8>(ComScl_Appl_RxPduFlags_au8[i] & ~COMSCL_APPL_FLAG_NEW_VALID);
    return true;
  }
  if (pdu.event != 0u) {
    Dem_ReportErrorStatus(pdu.event, DEM_EVENT_STATUS_PREPASSED);
  }
  // A torn fetch hands the groups it copied back (their consumer counters
  // as before the fetch), so that they are copied and converted after the
  // next clean fetch. Groups of other PDUs are not touched.
  uint8 groupConsumers[COMSCL_APPL_NUM_RX_SIGGRPS];
  if (pdu.groups != 0u) {
    std::memcpy(groupConsumers, ComScl_Appl_TransferDataSigGrp_Consumer_au8, sizeof(groupConsumers));
  }
  uint8 fetches = 0u;
  bool consistent = false;
  while (!consistent && fetches < kMaxFetches) {
    producer = ComScl_Appl_TransferData_Producer_au8[i];
    FetchPdu(pdu);
    ++fetches;
    consistent = ComScl_Appl_TransferData_Producer_au8[i] == producer;
  }
  if (!consistent && ComScl_Appl_TransferData_Producer_au8[i] != producer) {
    (void)Det_ReportError(kDetModuleId, kDetInstanceId, kDetApiCopy, kDetErrorOverlap);
    // The raw buffers may now mix two receptions: keep the scaling off them
    // until a clean copy succeeds.
    ComScl_Appl_RxPduFlags_au8[i] = static_cast<uint8>(ComScl_Appl_RxPduFlags_au8[i] & ~COMSCL_APPL_FLAG_NEW_VALID);
    for (uint8 k = 0u; k < COMSCL_APPL_NUM_RX_SIGGRPS; ++k) {
      if ((pdu.groups & GroupBit(k)) != 0u) {
        ComScl_Appl_TransferDataSigGrp_Consumer_au8[k] = groupConsumers[k];
      }
    }
    ClearGroupsNewData(pdu.groups);
    return false;
  }
  ComScl_Appl_RxPduFlags_au8[i] = FlagsAfterCopy(ComScl_Appl_RxPduFlags_au8[i], producer, 0x0Eu);
  ComScl_Appl_TransferData_Consumer_au8[i] = producer;
  return true;
}

void CopyPeriod(uint8 period) {
  for (const RxPdu& pdu : kPdus) {
    if (pdu.period == period && !CopyPdu(pdu)) {
      return;
    }
  }
}

// One group member: the Com group-signal id and its field in the record.
struct GroupSignal {
  Com_SignalIdType id;
  void* field;
  uint8 size;
  SwitchFn enabled;
};

template <unsigned N>
void CopyGroup(uint8 k, Com_SignalGroupIdType groupId, Dem_EventIdType event, const GroupSignal (&signals)[N]) {
  const uint8 producer = ComScl_Appl_TransferDataSigGrp_Producer_au8[k];
  // Nothing new since the last copy. Bit 6 stays as this examination of the
  // PDU left it: cleared before the first fetch, or set by the first fetch's
  // copy when a reception without a group update made a second fetch.
  if (ComScl_Appl_TransferDataSigGrp_Consumer_au8[k] == producer) {
    return;
  }
  if (event != 0u) {
    Dem_ReportErrorStatus(event, DEM_EVENT_STATUS_PREPASSED);
  }
  (void)Com_ReceiveSignalGroup(groupId);
  for (const GroupSignal& s : signals) {
    if (s.enabled == nullptr || s.enabled() == TRUE) {
      FetchShadow(s.id, s.field, s.size);
    }
  }
  ComScl_Appl_RxSigGrpFlags_au8[k] = FlagsAfterCopy(ComScl_Appl_RxSigGrpFlags_au8[k], producer, 0x0Cu);
  ComScl_Appl_TransferDataSigGrp_Consumer_au8[k] = producer;
}

#define FIELD(record, member) &record.member, sizeof(record.member)

}  // namespace

extern "C" {

void Rx_Proc_5ms_ComScl_Appl_RxCpy(void) { CopyPeriod(5u); }
void Rx_Proc_10ms_ComScl_Appl_RxCpy(void) { CopyPeriod(10u); }
void Rx_Proc_20ms_ComScl_Appl_RxCpy(void) { CopyPeriod(20u); }
void Rx_Proc_50ms_ComScl_Appl_RxCpy(void) { CopyPeriod(50u); }
void Rx_Proc_100ms_ComScl_Appl_RxCpy(void) { CopyPeriod(100u); }

void ComScl_Appl_RxSigGrpCopy_Msg02(void) {
  if (isVariant_Msg02SigGroup01_Rx_NetPort() != TRUE) {
    return;
  }
  auto& r = ComScl_Appl_RawSigGrp_Msg02SigGroup01_st;
  const GroupSignal signals[] = {
      {106u, FIELD(r, ComScl_Appl_RawSignal_Msg02Sig01Bit_u8), isVariant_RxTxSigNetPort_Enabled},
      {105u, FIELD(r, ComScl_Appl_RawSignal_Msg02Sig03Bit_u8), isVariant_Msg02Sig03Bit_Rx_NetPort},
      {107u, FIELD(r, ComScl_Appl_RawSignal_Msg02Sig08Bit_u8), isVariant_Msg02Sig08Bit_Rx_NetPort},
  };
  CopyGroup(ComScl_Appl_RxSigGrp_Msg02SigGroup01, 22u, 31u, signals);
}

void ComScl_Appl_RxSigGrpCopy_Msg14(void) {
  if (isVariant_Msg14SigGroup01_Rx_NetPort() != TRUE) {
    return;
  }
  auto& r = ComScl_Appl_RawSigGrp_Msg14SigGroup01_st;
  const GroupSignal signals[] = {
      {109u, FIELD(r, ComScl_Appl_RawSignal_Msg14Sig08Bit_u8), nullptr},
      {108u, FIELD(r, ComScl_Appl_RawSignal_Msg14Sig04Bit_u8), isVariant_Msg14Sig04Bit_Rx_NetPort},
  };
  CopyGroup(ComScl_Appl_RxSigGrp_Msg14SigGroup01, 23u, 0u, signals);
}

void ComScl_Appl_RxSigGrpCopy_Msg24(void) {
  auto& r = ComScl_Appl_RawSigGrp_Msg24SigGroup01_st;
  const GroupSignal signals[] = {
      {110u, FIELD(r, ComScl_Appl_RawSignal_Msg24Sig04Bit_u8), nullptr},
      {111u, FIELD(r, ComScl_Appl_RawSignal_Msg24Sig08Bit_u8), nullptr},
      {113u, FIELD(r, ComScl_Appl_RawSignal_Msg24Sig16Bit_u16), nullptr},
      {112u, FIELD(r, ComScl_Appl_RawSignal_Msg24Sig12Bit_u16), nullptr},
  };
  CopyGroup(ComScl_Appl_RxSigGrp_Msg24SigGroup01, 24u, 36u, signals);
}

void ComScl_Appl_RxSigGrpCopy_Msg25_Array(void) {
  auto& r1 = ComScl_Appl_RawSigGrp_Msg25_Array1_st;
  const GroupSignal group3[] = {
      {114u, FIELD(r1, ComScl_Appl_RawSignal_Msg25_Array00_u8), nullptr},
      {115u, FIELD(r1, ComScl_Appl_RawSignal_Msg25_Array01_u8), nullptr},
      {116u, FIELD(r1, ComScl_Appl_RawSignal_Msg25_Array02_u8), nullptr},
      {117u, FIELD(r1, ComScl_Appl_RawSignal_Msg25_Array03_u8), nullptr},
  };
  CopyGroup(ComScl_Appl_RxSigGrp_Msg25_Array1, 25u, 0u, group3);
  auto& r2 = ComScl_Appl_RawSigGrp_Msg25_Array2_st;
  const GroupSignal group4[] = {
      {118u, FIELD(r2, ComScl_Appl_RawSignal_Msg25_Array04_u8), nullptr},
      {119u, FIELD(r2, ComScl_Appl_RawSignal_Msg25_Array05_u8), nullptr},
  };
  CopyGroup(ComScl_Appl_RxSigGrp_Msg25_Array2, 26u, 0u, group4);
  const GroupSignal group5[] = {
      {120u, FIELD(ComScl_Appl_RawSigGrp_Msg25_Array3_st, ComScl_Appl_RawSignal_Msg25_Array06_u8), nullptr},
  };
  CopyGroup(ComScl_Appl_RxSigGrp_Msg25_Array3, 27u, 0u, group5);
  const GroupSignal group6[] = {
      {121u, FIELD(ComScl_Appl_RawSigGrp_Msg25_Array4_st, ComScl_Appl_RawSignal_Msg25_Array07_u8), nullptr},
  };
  CopyGroup(ComScl_Appl_RxSigGrp_Msg25_Array4, 28u, 0u, group6);
}

void ComScl_Appl_RxSigGrpCopy_FrPdu12(void) {
  auto& r1 = ComScl_Appl_RawSigGrp_FrPdu12SigGroup01_st;
  const GroupSignal group7[] = {
      {122u, FIELD(r1, ComScl_Appl_RawSignal_FrPdu12Sig04Bit_u8), nullptr},
      {123u, FIELD(r1, ComScl_Appl_RawSignal_FrPdu12Sig08Bit_u8), nullptr},
      {124u, FIELD(r1, ComScl_Appl_RawSignal_FrPdu12Sig12Bit_u16), nullptr},
  };
  CopyGroup(ComScl_Appl_RxSigGrp_FrPdu12SigGroup01, 29u, 25u, group7);
  auto& r2 = ComScl_Appl_RawSigGrp_FrPdu12SigGroup02_st;
  const GroupSignal group8[] = {
      {125u, FIELD(r2, ComScl_Appl_RawSignal_FrPdu12Sig05Bit_u8), nullptr},
      {126u, FIELD(r2, ComScl_Appl_RawSignal_FrPdu12Sig09Bit_u16), nullptr},
  };
  CopyGroup(ComScl_Appl_RxSigGrp_FrPdu12SigGroup02, 30u, 0u, group8);
}

void ComScl_Appl_RxSigGrpCopy_FrPdu21(void) {
  auto& r = ComScl_Appl_RawSigGrp_FrPdu21SigGroup01_st;
  const GroupSignal signals[] = {
      {127u, FIELD(r, ComScl_Appl_RawSignal_FrPdu21Sig01Bit_b), nullptr},
      {128u, FIELD(r, ComScl_Appl_RawSignal_FrPdu21Sig08Bit_u8), nullptr},
      {129u, FIELD(r, ComScl_Appl_RawSignal_FrPdu21Sig16Bit_u16), nullptr},
  };
  CopyGroup(ComScl_Appl_RxSigGrp_FrPdu21SigGroup01, 31u, 28u, signals);
}

}  // extern "C"
