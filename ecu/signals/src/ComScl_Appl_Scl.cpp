// Receive scaling of the FlexRay PDUs: the same mechanism as the CAN
// functions in ComScl_Appl_Scl_Rx.cpp (gate on new valid data, group members
// only with new group data, fixed values, factor rows and limits), with a
// default of 1 for most raw values outside their range. None of them reports
// signal-value events. A signed raw value stored into an unsigned port keeps
// its bit pattern.
#include "ComScl_Appl_ApplPorts.h"
#include "ComScl_Appl_Data.h"
#include "ComScl_Appl_Ports.h"
#include "ComScl_Appl_Scl.h"
#include "ComScl_Appl_Scl_Conv.h"
#include "Det.h"

using comscl::Conv;
using comscl::InRange;
using comscl::Limit;

namespace {

// Pastes the full variable name, so RAW(FrPdu01Sig02Bit, s8) reads
// ComScl_Appl_RawSignal_FrPdu01Sig02Bit_Rx_s8. Group members have no _Rx_ part in their names and
// are read through their group struct instead.
#define RAW(name, type) ComScl_Appl_RawSignal_##name##_Rx_##type

// Positions in ComScl_Appl_RxPduFlags_au8. They are written out by hand here, so they must agree
// with the index list that the timeout callbacks build their enum from; a wrong number would gate
// a function on another PDU's flags.
constexpr uint8 kPduFrPdu01 = 27u, kPduFrPdu05 = 28u, kPduFrPdu06 = 29u, kPduFrPdu07 = 30u, kPduFrPdu09 = 32u,
                kPduFrPdu11 = 34u, kPduFrPdu12 = 35u, kPduFrPdu13 = 36u, kPduFrPdu14 = 37u, kPduFrPdu15 = 38u,
                kPduFrPdu16 = 39u, kPduFrPdu17 = 40u, kPduFrPdu18 = 41u, kPduFrPdu21 = 44u;

// Arguments of Det_ReportError in call order: module, instance, API and error code.
constexpr uint16 kDetModule = 255u;
constexpr uint8 kDetInstance = 44u;
constexpr uint8 kDetApi = 1u;
constexpr uint8 kDetGroupWithoutPdu = 2u;

// Tests the bit without clearing it, so a second call of a scaling function while the bit is still
// set processes the same raw values again.
bool NewData(uint8 flags) { return (flags & COMSCL_APPL_FLAG_NEW_VALID) != 0u; }
bool PduNew(uint8 pdu) { return NewData(ComScl_Appl_RxPduFlags_au8[pdu]); }
bool GroupNew(uint8 group) { return NewData(ComScl_Appl_RxSigGrpFlags_au8[group]); }

// A group with new data while its PDU has none is a development error; the
// call then does nothing else.
bool GroupWithoutPdu(uint8 pdu, bool groupNew) {
  // Reads the PDU flag first, so a group that arrives together with its PDU is not reported.
  if (!PduNew(pdu) && groupNew) {
    (void)Det_ReportError(kDetModule, kDetInstance, kDetApi, kDetGroupWithoutPdu);
    return true;
  }
  // False also covers the case where neither the PDU nor a group has new data, which is why
  // callers still test PduNew afterwards.
  return false;
}

// "raw lo..hi, else 1" into port type T (bit pattern for signed raw values).
template <typename T, typename R>
T RawOr1(R x, int64_t lo, int64_t hi) {
  // With limits 0 and 63, raw 63 gives 63 and raw 64 gives 1. A valid raw 1 gives the same port
  // value as the default.
  return InRange(x, lo, hi) ? static_cast<T>(x) : static_cast<T>(1);
}
// "raw lo..hi give v, else 1".
template <typename T, typename R>
T FixedOr1(R x, int64_t lo, int64_t hi, T v) {
  // The raw value only decides between v and 1; its own amount never reaches the port.
  return InRange(x, lo, hi) ? v : static_cast<T>(1);
}
// "raw 0..hi, raw -(hi+1)..-1 give neg, else 1" of the signed small signals.
template <typename T, typename R>
T SplitOr1(R x, int64_t hi, T neg) {
  // With hi 3 and neg 7, raw 2 gives 2, raw -4 to -1 gives 7, and raw 4 or -5 gives 1.
  if (InRange(x, 0, hi)) return static_cast<T>(x);
  if (InRange(x, -(hi + 1), -1)) return neg;
  return static_cast<T>(1);
}

// A processing callout fills a local; the port takes it only on E_OK.
template <typename T>
void Process(Std_ReturnType (*callout)(T*), T& port) {
  // The callout writes to the local, so whatever it leaves there on failure is dropped and the
  // port keeps its last value; there is no fallback to 1. If it returns E_OK without writing, the
  // port becomes 0.
  T local = 0;
  if (callout(&local) == E_OK) port = local;
}

}  // namespace

extern "C" {

void ComScl_Appl_Scl_Rx_FrPdu01(void) {
  if (!PduNew(kPduFrPdu01)) return;
  ApplPort_FrPdu01Sig02Bit = SplitOr1<uint8>(RAW(FrPdu01Sig02Bit, s8), 1, static_cast<uint8>(3u));
  // Set without looking at any raw value, so it is 1 after every accepted reception.
  ApplPort_FrPdu01Sig01Bit = 1u;
  ApplPort_FrPdu01Sig03Bit = SplitOr1<uint8>(RAW(FrPdu01Sig03Bit, s8), 3, static_cast<uint8>(7u));
  ApplPort_FrPdu01Sig04Bit = FixedOr1<uint8>(RAW(FrPdu01Sig04Bit, s8), -8, 7, 255u);
  ApplPort_FrPdu01Sig05Bit = SplitOr1<uint8>(RAW(FrPdu01Sig05Bit, s8), 15, static_cast<uint8>(31u));
  // No range check: every sint8 value is taken over, and raw -1 reads as 255 in the port.
  ApplPort_FrPdu01Sig08Bit = static_cast<uint8>(RAW(FrPdu01Sig08Bit, s8));
  ApplPort_FrPdu01Sig09Bit = SplitOr1<uint16>(RAW(FrPdu01Sig09Bit, s16), 255, static_cast<uint16>(512u));
  const sint16 s12 = RAW(FrPdu01Sig12Bit, s16);
  // The signed 12-bit range goes through factor row 44 with limits 0 and 65535. Any other raw
  // value skips the conversion and gives 1.
  ApplPort_FrPdu01Sig12Bit = InRange(s12, -2048, 2047) ? Conv<uint16>(44u, s12, 0, 65535) : static_cast<uint16>(1u);
  const sint16 s16 = RAW(FrPdu01Sig16Bit, s16);
  // Negative values are caught first and give 30000, and 3 to 30001 gives 30001. What remains, 0
  // to 2 and 30002 to 32767, is stored unchanged.
  if (s16 < 0) {
    ApplPort_FrPdu01Sig16Bit = 30000u;
  } else if (s16 >= 3 && s16 <= 30001) {
    ApplPort_FrPdu01Sig16Bit = 30001u;
  } else {
    ApplPort_FrPdu01Sig16Bit = static_cast<uint16>(s16);
  }
}

void ComScl_Appl_Scl_Rx_FrPdu05(void) {
  if (!PduNew(kPduFrPdu05)) return;
  ApplPort_FrPdu05Sig06Bit = SplitOr1<uint8>(RAW(FrPdu05Sig06Bit, s8), 31, static_cast<uint8>(63u));
  // Raw FrPdu05Sig07Bit acts as a switch: at 127 this port reads 65535 whatever its own raw value
  // is. Otherwise -1024 to 1023 gives 11 and the rest gives 1.
  ApplPort_FrPdu05Sig11Bit = (RAW(FrPdu05Sig07Bit, u8) == 127u)
                                 ? static_cast<uint16>(65535u)
                                 : FixedOr1<uint16>(RAW(FrPdu05Sig11Bit, s16), -1024, 1023, 11u);
  ApplPort_FrPdu05Sig13Bit = FixedOr1<uint16>(RAW(FrPdu05Sig13Bit, s16), -4096, 4095, 13u);
  ApplPort_FrPdu05Sig14Bit = FixedOr1<uint16>(RAW(FrPdu05Sig14Bit, s16), -8192, 8191, 14u);
}

void ComScl_Appl_Scl_Rx_FrPdu06(void) {
  if (!PduNew(kPduFrPdu06)) return;
  Process(UserDefinedProcessingFrPdu06Sig07Bit, ApplPort_FrPdu06Sig07Bit);
  ApplPort_FrPdu06Sig06Bit = RawOr1<uint8>(RAW(FrPdu06Sig06Bit, u8), 0, 63);
  // Tests the raw signal and not the port written above, so the result of that callout has no
  // influence here. Below 64 the callout for FrPdu06Sig10Bit is not called at all; from 64 on, a
  // failing callout leaves the previous value, possibly still 65535.
  if (RAW(FrPdu06Sig07Bit, u8) < 64u) {
    ApplPort_FrPdu06Sig10Bit = 65535u;
  } else {
    Process(UserDefinedProcessingFrPdu06Sig10Bit, ApplPort_FrPdu06Sig10Bit);
  }
  Process(UserDefinedProcessingFrPdu06Sig11Bit, ApplPort_FrPdu06Sig11Bit);
  Process(UserDefinedProcessingFrPdu06Sig13Bit, ApplPort_FrPdu06Sig13Bit);
  Process(UserDefinedProcessingFrPdu06Sig14Bit, ApplPort_FrPdu06Sig14Bit);
}

void ComScl_Appl_Scl_Rx_FrPdu07(void) {
  if (!PduNew(kPduFrPdu07)) return;
  Process(UserDefinedProcessingFrPdu07Sig10Bit, ApplPort_FrPdu07Sig10Bit);
  Process(UserDefinedProcessingFrPdu07Sig07Bit, ApplPort_FrPdu07Sig07Bit);
  Process(UserDefinedProcessingFrPdu07Sig11Bit, ApplPort_FrPdu07Sig11Bit);
  // Raw FrPdu07Sig14Bit from -8192 up to and including 0 forces 65535 here. The raw signal is
  // read, so the later update of its own port does not matter.
  if (InRange(RAW(FrPdu07_FrPdu07Sig14Bit, s16), -8192, 0)) {
    ApplPort_FrPdu07Sig13Bit = 65535u;
  } else {
    Process(UserDefinedProcessingFrPdu07Sig13Bit, ApplPort_FrPdu07Sig13Bit);
  }
  Process(UserDefinedProcessingFrPdu07Sig14Bit, ApplPort_FrPdu07Sig14Bit);
}

void ComScl_Appl_Scl_Rx_FrPdu09(void) {
  if (!PduNew(kPduFrPdu09)) return;
  Process(UserDefinedProcessingFrPdu09Sig16Bit, ApplPort_FrPdu09Sig16Bit);
}

void ComScl_Appl_Scl_Rx_FrPdu11(void) {
  if (!PduNew(kPduFrPdu11)) return;
  const sint16 s16 = RAW(FrPdu11Sig16Bit, s16);
  // A raw FrPdu11Sig16Bit of 0 or less overrides this signal with 65535. The same value also
  // arises when s16 is positive and this raw value is -1, through the bit pattern.
  ApplPort_FrPdu11Sig15Bit = (s16 <= 0) ? static_cast<uint16>(65535u)
                                        : RawOr1<uint16>(RAW(FrPdu11Sig15Bit, s16), -16384, 16383);
  // Only values of 0 or less refresh the held copy, and the port always repeats that copy. After
  // raw -2 the port is 65534; a following raw 10 leaves it at 65534.
  if (s16 <= 0) ComScl_Appl_ApplPort_FrPdu11Sig16Bit_l = static_cast<uint16>(s16);
  ApplPort_FrPdu11Sig16Bit = ComScl_Appl_ApplPort_FrPdu11Sig16Bit_l;
}

void ComScl_Appl_Scl_Rx_FrPdu12(void) {
  // Both group flags are combined in the check below, so new data in either group without new PDU
  // data gives one Det report and ends the call.
  const bool g1 = GroupNew(ComScl_Appl_RxSigGrp_FrPdu12SigGroup01);
  const bool g2 = GroupNew(ComScl_Appl_RxSigGrp_FrPdu12SigGroup02);
  if (GroupWithoutPdu(kPduFrPdu12, g1 || g2)) return;
  if (!PduNew(kPduFrPdu12)) return;
  ApplPort_FrPdu12Sig01Bit = RAW(FrPdu12Sig01Bit, u8);
  ApplPort_FrPdu12Sig02Bit = FixedOr1<uint8>(RAW(FrPdu12Sig02Bit, u8), 0, 3, 255u);
  ApplPort_FrPdu12Sig03Bit = RawOr1<uint8>(RAW(FrPdu12Sig03Bit, u8), 0, 7);
  const uint16 s16 = RAW(FrPdu12Sig16Bit, u16);
  // The bounds are inclusive and tested in rising order, so each branch starts just above the
  // previous one: 55 uses row 55, 56 to 2090 gives 2090, and 2091 starts row 56. The last branch
  // takes all remaining uint16 values, so no default is needed.
  if (s16 <= 55u) {
    ApplPort_FrPdu12Sig16Bit = Conv<uint16>(55u, s16, 0, 2090);
  } else if (s16 <= 2090u) {
    ApplPort_FrPdu12Sig16Bit = 2090u;
  } else if (s16 <= 10002u) {
    ApplPort_FrPdu12Sig16Bit = Conv<uint16>(56u, s16, 2091, 10002);
  } else if (s16 <= 40355u) {
    ApplPort_FrPdu12Sig16Bit = Conv<uint16>(57u, s16, 10003, 40355);
  } else {
    ApplPort_FrPdu12Sig16Bit = Conv<uint16>(58u, s16, 40356, 65535);
  }
  // Without new group data the member ports keep their earlier values, even though the PDU's own
  // signals above were updated.
  if (g1) {
    const auto& g = ComScl_Appl_RawSigGrp_FrPdu12SigGroup01_st;
    ApplPort_FrPdu12Sig04Bit = RawOr1<uint8>(g.ComScl_Appl_RawSignal_FrPdu12Sig04Bit_u8, 0, 15);
    // Limited to 0 to 127, so a raw 200 gives 127 and not the default 1.
    ApplPort_FrPdu12Sig08Bit = static_cast<uint8>(Limit(g.ComScl_Appl_RawSignal_FrPdu12Sig08Bit_u8, 0, 127));
    const uint16 s12 = g.ComScl_Appl_RawSignal_FrPdu12Sig12Bit_u16;
    if (s12 <= 1706u) {
      ApplPort_FrPdu12Sig12Bit = Conv<uint16>(54u, s12);
    } else if (s12 <= 4095u) {
      ApplPort_FrPdu12Sig12Bit = 4095u;
    } else {
      ApplPort_FrPdu12Sig12Bit = 1u;
    }
  }
  if (g2) {
    const auto& g = ComScl_Appl_RawSigGrp_FrPdu12SigGroup02_st;
    const uint16 s09 = g.ComScl_Appl_RawSignal_FrPdu12Sig09Bit_u16;
    // Rows 52 and 53 share the limits 0 and 511; only the factor row changes at 255.
    if (s09 <= 255u) {
      ApplPort_FrPdu12Sig09Bit = Conv<uint16>(52u, s09, 0, 511);
    } else if (s09 <= 511u) {
      ApplPort_FrPdu12Sig09Bit = Conv<uint16>(53u, s09, 0, 511);
    } else {
      ApplPort_FrPdu12Sig09Bit = 1u;
    }
    // Depends on the raw FrPdu12Sig09Bit: up to 255 it forces 255. Above that this signal's own
    // value counts, even where FrPdu12Sig09Bit itself is out of range: with s09 600 and raw 12,
    // the ports read 1 and 12.
    ApplPort_FrPdu12Sig05Bit =
        (s09 <= 255u) ? static_cast<uint8>(255u) : RawOr1<uint8>(g.ComScl_Appl_RawSignal_FrPdu12Sig05Bit_u8, 0, 31);
  }
}

void ComScl_Appl_Scl_Rx_FrPdu13(void) {
  if (!PduNew(kPduFrPdu13)) return;
  ApplPort_FrPdu13Sig01Bit = FixedOr1<uint8>(RAW(FrPdu13Sig01Bit, s8), -1, 0, 255u);
  ApplPort_FrPdu13Sig02Bit = FixedOr1<uint8>(RAW(FrPdu13Sig02Bit, s8), -2, 1, 0u);
  ApplPort_FrPdu13Sig03Bit = FixedOr1<uint8>(RAW(FrPdu13Sig03Bit, s8), -4, 3, 5u);
  ApplPort_FrPdu13Sig04Bit = SplitOr1<uint8>(RAW(FrPdu13Sig04Bit, s8), 7, static_cast<uint8>(15u));
  ApplPort_FrPdu13Sig05Bit = SplitOr1<uint8>(RAW(FrPdu13Sig05Bit, s8), 15, static_cast<uint8>(31u));
  ApplPort_FrPdu13Sig08Bit = static_cast<uint8>(RAW(FrPdu13Sig08Bit, s8));
  const sint16 s12 = RAW(FrPdu13Sig12Bit, s16);
  const sint16 s09 = RAW(FrPdu13Sig09Bit, s16);
  // Raw FrPdu13Sig12Bit from -2048 to 0 takes precedence over this signal's own value, zero
  // included.
  if (InRange(s12, -2048, 0)) {
    ApplPort_FrPdu13Sig09Bit = 65535u;
  } else if (InRange(s09, -256, 255)) {
    // The cast comes before the limit, so negative values turn into large ones and end at the
    // upper limit: raw -1 becomes 65535 and then 511, while raw 100 stays 100.
    ApplPort_FrPdu13Sig09Bit = static_cast<uint16>(Limit(static_cast<uint16>(s09), 0, 511));
  } else {
    ApplPort_FrPdu13Sig09Bit = 1u;
  }
  ApplPort_FrPdu13Sig12Bit = SplitOr1<uint16>(s12, 2047, static_cast<uint16>(4095u));
  ApplPort_FrPdu13Sig16Bit = static_cast<uint16>(RAW(FrPdu13Sig16Bit, s16));
}

void ComScl_Appl_Scl_Rx_FrPdu14(void) {
  if (!PduNew(kPduFrPdu14)) return;
  ApplPort_FrPdu14Sig01Bit = RAW(FrPdu14Sig01Bit, u8);
  ApplPort_FrPdu14Sig02Bit = RawOr1<uint8>(RAW(FrPdu14Sig02Bit, u8), 0, 3);
  ApplPort_FrPdu14Sig03Bit = RawOr1<uint8>(RAW(FrPdu14Sig03Bit, u8), 0, 7);
  ApplPort_FrPdu14Sig04Bit = RawOr1<uint8>(RAW(FrPdu14Sig04Bit, u8), 0, 15);
  ApplPort_FrPdu14Sig05Bit = RawOr1<uint8>(RAW(FrPdu14Sig05Bit, u8), 0, 31);
  const uint16 s12 = RAW(FrPdu14Sig12Bit, u16);
  // The same bound of 100 decides here and for FrPdu14Sig12Bit below: s12 100 gives 255 and 100,
  // s12 101 gives the raw byte and 0.
  ApplPort_FrPdu14Sig08Bit = (s12 <= 100u) ? static_cast<uint8>(255u) : RAW(FrPdu14Sig08Bit, u8);
  ApplPort_FrPdu14Sig09Bit = RawOr1<uint16>(RAW(FrPdu14Sig09Bit, u16), 0, 511);
  if (s12 <= 100u) {
    ApplPort_FrPdu14Sig12Bit = s12;
  } else if (s12 <= 4095u) {
    ApplPort_FrPdu14Sig12Bit = 0u;
  } else {
    ApplPort_FrPdu14Sig12Bit = 1u;
  }
  ApplPort_FrPdu14Sig16Bit = RAW(FrPdu14Sig16Bit, u16);
}

void ComScl_Appl_Scl_Rx_FrPdu15(void) {
  if (!PduNew(kPduFrPdu15)) return;
  ApplPort_FrPdu15Sig12Bit = RawOr1<uint16>(RAW(FrPdu15_FrPdu15Sig12Bit, u16), 0, 4095);
  ApplPort_FrPdu15Sig03Bit = RawOr1<uint8>(RAW(FrPdu15_FrPdu15Sig03Bit, u8), 0, 7);
  ApplPort_FrPdu15Sig04Bit = RawOr1<uint8>(RAW(FrPdu15_FrPdu15Sig04Bit, u8), 0, 15);
  const uint16 s09 = RAW(FrPdu15_FrPdu15Sig09Bit, u16);
  const uint8 s05 = RAW(FrPdu15_FrPdu15Sig05Bit, u8);
  // Raw FrPdu15Sig09Bit up to 200 overrides this signal. Otherwise 0 to 4 passes unchanged, 5 to
  // 31 goes through row 59 with limits 11 and 255, and larger values give 1.
  if (s09 <= 200u) {
    ApplPort_FrPdu15Sig05Bit = 255u;
  } else if (s05 <= 4u) {
    ApplPort_FrPdu15Sig05Bit = s05;
  } else if (s05 <= 31u) {
    ApplPort_FrPdu15Sig05Bit = Conv<uint8>(59u, s05, 11, 255);
  } else {
    ApplPort_FrPdu15Sig05Bit = 1u;
  }
  ApplPort_FrPdu15Sig08Bit = RAW(FrPdu15_FrPdu15Sig08Bit, u8);
  if (s09 <= 200u) {
    ApplPort_FrPdu15Sig09Bit = Conv<uint16>(60u, s09);
  } else if (s09 <= 511u) {
    ApplPort_FrPdu15Sig09Bit = 65535u;
  } else {
    ApplPort_FrPdu15Sig09Bit = 1u;
  }
  const uint16 s16 = RAW(FrPdu15_FrPdu15Sig16Bit, u16);
  // Raw values above 2295 give 255 here, not the usual 1.
  ApplPort_FrPdu15Sig16Bit = (s16 <= 2295u) ? Conv<uint16>(61u, s16) : static_cast<uint16>(255u);
}

void ComScl_Appl_Scl_Rx_FrPdu16(void) {
  if (!PduNew(kPduFrPdu16)) return;
  const uint32 s32 = RAW(FrPdu16Sig32Bit, u32);
  const uint32 s24 = RAW(FrPdu16Sig24Bit, u32);
  // Above this bound FrPdu16Sig24Bit is forced to 0 while FrPdu16Sig32Bit below falls to its
  // default 1, so keep both comparisons on the same number.
  if (s32 > 3294967295u) {
    ApplPort_FrPdu16Sig24Bit = 0u;
  } else {
    ApplPort_FrPdu16Sig24Bit = (s24 <= 16777215u) ? Conv<uint32>(62u, s24, 0, 16777215) : 1u;
  }
  if (s32 <= 2147483647u) {
    ApplPort_FrPdu16Sig32Bit = Conv<uint32>(63u, s32);
  } else if (s32 <= 3294967295u) {
    ApplPort_FrPdu16Sig32Bit = 4294967295u;
  } else {
    ApplPort_FrPdu16Sig32Bit = 1u;
  }
}

void ComScl_Appl_Scl_Rx_FrPdu17(void) {
  if (!PduNew(kPduFrPdu17)) return;
  const sint32 s32 = RAW(FrPdu17_FrPdu17Sig32Bit, s32);
  const sint32 s24 = RAW(FrPdu17_FrPdu17Sig24Bit, s32);
  // Zero counts with the negative values here but not for FrPdu17Sig32Bit below: s32 0 gives
  // 4294967295 for this port and a row 65 conversion for the other.
  if (s32 <= 0) {
    ApplPort_FrPdu17Sig24Bit = 4294967295u;
  } else if (InRange(s24, -8388608, -1)) {
    ApplPort_FrPdu17Sig24Bit = 0u;
  } else if (InRange(s24, 0, 8388607)) {
    ApplPort_FrPdu17Sig24Bit = Conv<uint32>(64u, s24, 0, 16777215);
  } else {
    ApplPort_FrPdu17Sig24Bit = 1u;
  }
  if (s32 < 0) {
    ApplPort_FrPdu17Sig32Bit = 0u;
  } else if (s32 == 0) {
    ApplPort_FrPdu17Sig32Bit = Conv<uint32>(65u, s32);
  } else {
    ApplPort_FrPdu17Sig32Bit = Conv<uint32>(66u, s32);
  }
}

void ComScl_Appl_Scl_Rx_FrPdu18(void) {
  if (!PduNew(kPduFrPdu18)) return;
  const uint32 s32 = RAW(FrPdu18Sig32Bit, u32);
  const uint32 s24 = RAW(FrPdu18Sig24Bit, u32);
  // Tested before the signal's own value, so a large FrPdu18Sig32Bit wins over any s24. Otherwise
  // s24 is converted up to 7549746, reads 16777215 up to the 24-bit maximum, and gives 1 beyond
  // it.
  if (s32 > 2294967295u) {
    ApplPort_FrPdu18Sig24Bit = 4294967295u;
  } else if (s24 <= 7549746u) {
    ApplPort_FrPdu18Sig24Bit = Conv<uint32>(67u, s24, 0, 16777215);
  } else if (s24 <= 16777215u) {
    ApplPort_FrPdu18Sig24Bit = 16777215u;
  } else {
    ApplPort_FrPdu18Sig24Bit = 1u;
  }
  if (s32 <= 2147483647u) {
    ApplPort_FrPdu18Sig32Bit = Conv<uint32>(68u, s32);
  } else if (s32 <= 2294967295u) {
    ApplPort_FrPdu18Sig32Bit = 4294967295u;
  } else {
    ApplPort_FrPdu18Sig32Bit = 1u;
  }
}

void ComScl_Appl_Scl_Rx_FrPdu21(void) {
  const bool g = GroupNew(ComScl_Appl_RxSigGrp_FrPdu21SigGroup01);
  if (GroupWithoutPdu(kPduFrPdu21, g)) return;
  if (!PduNew(kPduFrPdu21)) return;
  const uint32 s24 = RAW(FrPdu21Sig24Bit, u32);
  ApplPort_FrPdu21Sig24Bit = (s24 <= 16777215u) ? Conv<uint32>(71u, s24) : 1u;
  // Every uint32 raw value is converted, so this port has no default branch.
  ApplPort_FrPdu21Sig32Bit = Conv<uint32>(72u, RAW(FrPdu21Sig32Bit, u32));
  if (g) {
    const auto& r = ComScl_Appl_RawSigGrp_FrPdu21SigGroup01_st;
    ApplPort_FrPdu21Sig01Bit = r.ComScl_Appl_RawSignal_FrPdu21Sig01Bit_b;
    ApplPort_FrPdu21Sig08Bit = Conv<uint8>(69u, r.ComScl_Appl_RawSignal_FrPdu21Sig08Bit_u8);
    ApplPort_FrPdu21Sig16Bit = Conv<uint16>(70u, r.ComScl_Appl_RawSignal_FrPdu21Sig16Bit_u16);
  }
}

}  // extern "C"
