// Receive scaling of the CAN PDUs: after the copy step of its period each
// function turns the raw buffers of its PDU into the application ports. A
// function converts only when its PDU carries new valid data (bit 6 of the
// flag byte); group members additionally need their group's bit 6. Four
// functions check signal values and report them as diagnostic events on every
// call.
#include "Bfx.h"
#include "ComScl_Appl_ApplPorts.h"
#include "ComScl_Appl_Data.h"
#include "ComScl_Appl_Ports.h"
#include "ComScl_Appl_Scl.h"
#include "ComScl_Appl_Scl_Conv.h"
#include "Dem.h"
#include "Det.h"

using comscl::Conv;
using comscl::InRange;
using comscl::Limit;
using comscl::Short;

namespace {

// Pastes the signal name and type suffix into one identifier: RAW(Msg00Sig02Bit, u8) becomes
// ComScl_Appl_RawSignal_Msg00Sig02Bit_Rx_u8. The suffix is part of the variable's name, not a
// cast, so it has to follow the declared type of the raw buffer.
#define RAW(name, type) ComScl_Appl_RawSignal_##name##_Rx_##type

// These are indexes into ComScl_Appl_RxPduFlags_au8. They can't be derived from the message number
// throughout: Msg30 sits at index 26.
constexpr uint8 kPduMsg00 = 0u, kPduMsg01 = 1u, kPduMsg02 = 2u, kPduMsg03 = 3u, kPduMsg04 = 4u,
                kPduMsg05 = 5u, kPduMsg06 = 6u, kPduMsg07 = 7u, kPduMsg08 = 8u, kPduMsg09 = 9u,
                kPduMsg10 = 10u, kPduMsg11 = 11u, kPduMsg12 = 12u, kPduMsg13 = 13u, kPduMsg14 = 14u,
                kPduMsg15 = 15u, kPduMsg16 = 16u, kPduMsg17 = 17u, kPduMsg18 = 18u, kPduMsg19 = 19u,
                kPduMsg20 = 20u, kPduMsg21 = 21u, kPduMsg22 = 22u, kPduMsg23 = 23u, kPduMsg24 = 24u,
                kPduMsg30 = 26u;

// Group with new data while its PDU has none.
constexpr uint16 kDetModule = 255u;
constexpr uint8 kDetInstance = 44u;
constexpr uint8 kDetApi = 1u;
constexpr uint8 kDetGroupWithoutPdu = 2u;

// The event ids go to the Dem as they stand. They are not one continuous run, since the Msg23
// events start at 73 after 63.
constexpr Dem_EventIdType kEvMsg00Sig02BitUninit = 57u;
constexpr Dem_EventIdType kEvMsg01Sig05BitInvalid = 58u;
constexpr Dem_EventIdType kEvMsg01Sig05BitInvalid2 = 59u;
constexpr Dem_EventIdType kEvMsg01Sig05BitInvalid3 = 60u;
constexpr Dem_EventIdType kEvMsg01Sig16BitError = 61u;
constexpr Dem_EventIdType kEvMsg01Sig16BitInvalid = 62u;
constexpr Dem_EventIdType kEvMsg02Sig08BitInvalid = 63u;
constexpr Dem_EventIdType kEvMsg23Sig08BitError = 73u;
constexpr Dem_EventIdType kEvMsg23Sig08BitInvalid = 74u;
constexpr Dem_EventIdType kEvMsg23Sig08BitNull = 75u;

bool NewData(uint8 flags) { return (flags & COMSCL_APPL_FLAG_NEW_VALID) != 0u; }

// No valid data since start, or a timeout, DLC, checksum or counter failure
// pending: the signal-value checks of such a PDU count as failed.
bool NotValid(uint8 flags) {
  // The mask keeps five bits and the comparison wants exactly one of them set, so flags of 0 count
  // as not valid and so does VALID_ONCE together with TIMEOUT. The new-data bit is outside the
  // mask. Callers therefore test NewData first and use this for the remaining case.
  return (flags & (COMSCL_APPL_FLAG_VALID_ONCE | COMSCL_APPL_FLAG_COUNTER | COMSCL_APPL_FLAG_CHECKSUM |
                   COMSCL_APPL_FLAG_DLC | COMSCL_APPL_FLAG_TIMEOUT)) != COMSCL_APPL_FLAG_VALID_ONCE;
}

// Hands over the pre-debounced states, which leaves the decision on a final failure to the Dem's
// debouncing. That is why callers report the stored verdict again on calls without new data.
void Report(Dem_EventIdType event, boolean failed) {
  Dem_ReportErrorStatus(event, failed ? DEM_EVENT_STATUS_PREFAILED : DEM_EVENT_STATUS_PREPASSED);
}

bool GroupWithoutPdu(uint8 pdu, uint8 group) {
  // True tells the caller to give up this call. If neither the PDU nor the group has new data the
  // result is false, and the caller's own flag checks decide what happens next.
  if (!NewData(ComScl_Appl_RxPduFlags_au8[pdu]) && NewData(ComScl_Appl_RxSigGrpFlags_au8[group])) {
    (void)Det_ReportError(kDetModule, kDetInstance, kDetApi, kDetGroupWithoutPdu);
    return true;
  }
  return false;
}

// "raw lo..hi, else 0": the raw value inside its range, 0 outside.
template <typename T, typename R>
T RawOr0(R x, int64_t lo, int64_t hi) {
  // The range is tested on the raw type before the cast, so an oversized raw value can't wrap into
  // a plausible small one. With range 0 to 7, raw 5 gives 5 and raw 9 gives 0. A reader of the
  // port can't tell a rejected value from a real 0 when 0 lies in the range.
  return InRange(x, lo, hi) ? static_cast<T>(x) : static_cast<T>(0);
}
// "raw lo..hi limited to max, else 0".
template <typename T, typename R>
T RawLimOr0(R x, int64_t lo, int64_t hi, int64_t max) {
  // Two different bounds apply: hi decides whether the raw value is accepted, max caps what is
  // passed on. With 0, 7 and 6, raw 7 is accepted and becomes 6, while raw 8 is rejected and
  // becomes 0.
  return InRange(x, lo, hi) ? static_cast<T>(Limit(static_cast<int64_t>(x), lo, max)) : static_cast<T>(0);
}

}  // namespace

extern "C" {

// Signal adaptation of Msg00: on new data each raw signal becomes its
// application value (ranges scaled, special and out-of-range codes mapped to
// their substitutes) and the steering-angle record is built. Sig02's event
// fails for a value outside 1 to 3 or an invalid I-PDU.
void ComScl_Appl_Scl_Rx_Msg00_Rx(void) {
  // Static, because the verdict must outlive the call: when no new data has come and the PDU is
  // still valid, neither branch below runs and the last verdict is reported again.
  static boolean isDemFailure_Msg00Sig02Bit_DemEventUNINITIALIZED = FALSE;
  const uint8 flags = ComScl_Appl_RxPduFlags_au8[kPduMsg00];
  if (NewData(flags)) {
    isDemFailure_Msg00Sig02Bit_DemEventUNINITIALIZED = FALSE;
    if (isVariant_Msg00Sig01Bit_Rx_SigProc()) {
      ApplPort_Msg00Sig01Bit = RAW(Msg00Sig01Bit, b);
    }
    const uint8 s02 = RAW(Msg00Sig02Bit, u8);
    // The port receives a validity code here, not the raw number. The verdict was cleared just
    // above, so one good value is enough to turn the report back to passed.
    if (InRange(s02, 1, 3)) {
      ApplPort_Msg00Sig02Bit = VALID_E;
    } else {
      ApplPort_Msg00Sig02Bit = INVALID_E;
      isDemFailure_Msg00Sig02Bit_DemEventUNINITIALIZED = TRUE;
    }
    ApplPort_Msg00Sig03Bit = RawOr0<uint8>(RAW(Msg00Sig03Bit, u8), 0, 7);
    ApplPort_Msg00Sig04Bit = RawOr0<uint8>(RAW(Msg00Sig04Bit, u8), 0, 15);
    const uint8 s05 = RAW(Msg00Sig05Bit, u8);
    // Raw 0 to 3 shift down by one, so raw 0 gives -1 and raw 3 gives 2. Raw 4 to 31 share the
    // substitute 15, and larger values give 0, the same result as raw 1.
    if (s05 <= 3u) {
      ApplPort_Msg00Sig05Bit = static_cast<sint8>(static_cast<int>(s05) - 1);
    } else if (s05 <= 31u) {
      ApplPort_Msg00Sig05Bit = 15;
    } else {
      ApplPort_Msg00Sig05Bit = 0;
    }
    const uint8 s08 = RAW(Msg00Sig08Bit, u8);
    // Raw 102 to 255 match neither branch, so the _l variable keeps its earlier value and the port
    // is written with that again. Raw 0 to 9 and 101 give the substitute 85.
    if (InRange(s08, 10, 100)) {
      ComScl_Appl_ApplPort_Msg00Sig08Bit_l = Short<uint8>(0u, s08, 1, 100);
    } else if (s08 <= 9u || s08 == 101u) {
      ComScl_Appl_ApplPort_Msg00Sig08Bit_l = 85u;
    }
    ApplPort_Msg00Sig08Bit = ComScl_Appl_ApplPort_Msg00Sig08Bit_l;
    // The record treats the same raw value differently from the port: outside 10 to 100 Mode_UB
    // becomes 255 instead of holding a value, and MsgCounter_UB takes the raw value without a
    // check. A variant that is off leaves its field as it was.
    if (isVariant_Msg00Sig08Bit_Mode_UB_Rx_SigProc()) {
      ComScl_Appl_NMSG_Sas_ST_l.Mode_UB = InRange(s08, 10, 100) ? s08 : static_cast<uint8>(255u);
    }
    if (isVariant_Msg00Sig08Bit_Rx_SigProc()) {
      ComScl_Appl_NMSG_Sas_ST_l.MsgCounter_UB = s08;
    }
    const uint16 s16 = RAW(Msg00Sig16Bit, u16);
    // The conversion window 6144 to 59392 reaches 26624 to either side of 32768, which matches the
    // two limits. Values beyond it saturate, for example raw 6000 gives -26624 and raw 60000 gives
    // 26624.
    if (s16 <= 6143u) {
      ComScl_Appl_NMSG_Sas_ST_l.SteeringWheelAngle_SW = -26624;
    } else if (s16 <= 59392u) {
      ComScl_Appl_NMSG_Sas_ST_l.SteeringWheelAngle_SW = Conv<sint16>(7u, s16, -26624, 26624);
    } else {
      ComScl_Appl_NMSG_Sas_ST_l.SteeringWheelAngle_SW = 26624;
    }
    // Copies the whole record once its fields are settled, so any field added to it must be filled
    // before this line.
    NMSG_Sas_ST = ComScl_Appl_NMSG_Sas_ST_l;
    const uint16 s09 = RAW(Msg00Sig09Bit, u16);
    ApplPort_Msg00Sig09Bit = InRange(s09, 6, 508) ? Conv<uint16>(1u, s09) : static_cast<uint16>(0u);
    const uint16 s12 = RAW(Msg00Sig12Bit, u16);
    uint16& l12 = ComScl_Appl_ApplPort_Msg00Sig12Bit_l;
    // The branches rely on ascending order, since each tests just its upper bound: raw 300 falls
    // through to conversion 3. Codes 4092 and 4095 give 65535 and 4094 gives 0. Raw 4093 and
    // values above 4095 match nothing, so l12 keeps its earlier value.
    if (s12 <= 10u) {
      l12 = 1u;
    } else if (s12 <= 200u) {
      l12 = Conv<uint16>(2u, s12);
    } else if (s12 <= 600u) {
      l12 = Conv<uint16>(3u, s12);
    } else if (s12 <= 1000u) {
      l12 = Conv<uint16>(4u, s12);
    } else if (s12 <= 2550u) {
      l12 = Conv<uint16>(5u, s12);
    } else if (s12 <= 4091u) {
      l12 = 255u;
    } else if (s12 == 4092u || s12 == 4095u) {
      l12 = 65535u;
    } else if (s12 == 4094u) {
      l12 = 0u;
    }
    ApplPort_Msg00Sig12Bit = l12;
    // Uses the same raw signal as the steering angle above, but through conversion 6 and without
    // the saturation steps.
    ApplPort_Msg00Sig16Bit = Short<sint32>(6u, RAW(Msg00Sig16Bit, u16));
  } else if (NotValid(flags)) {
    isDemFailure_Msg00Sig02Bit_DemEventUNINITIALIZED = TRUE;
  }
  Report(kEvMsg00Sig02BitUninit, isDemFailure_Msg00Sig02Bit_DemEventUNINITIALIZED);
}

// Signal adaptation of Msg01: on new data each raw signal of the configured
// variants becomes its application value, special raw codes mapped to their
// substitutes. Sig05 (judged by Sig04's code) and Sig16 report their events;
// an invalid I-PDU fails them all.
void ComScl_Appl_Scl_Rx_Msg01(void) {
  static boolean isDemFailure_Msg01Sig05Bit_DemEvent_INVALID = FALSE;
  static boolean isDemFailure_Msg01Sig05Bit_DemEvent_INVALID2 = FALSE;
  static boolean isDemFailure_Msg01Sig05Bit_DemEvent_INVALID3 = FALSE;
  static boolean isDemFailure_Msg01Sig16Bit_DemEvent_ERROR = FALSE;
  static boolean isDemFailure_Msg01Sig16Bit_DemEvent_INVALID = FALSE;
  // Evaluated once up front so that conversion, failure handling and reporting below follow the
  // same variant decision.
  const bool sig05 = isVariant_Msg01Sig05Bit_Rx_NetPort() && isVariant_Msg01Sig05Bit_Rx_SigProc();
  const bool sig16 = isVariant_Msg01Sig16Bit_Rx_NetPort();
  const uint8 flags = ComScl_Appl_RxPduFlags_au8[kPduMsg01];
  if (NewData(flags)) {
    isDemFailure_Msg01Sig05Bit_DemEvent_INVALID = FALSE;
    isDemFailure_Msg01Sig05Bit_DemEvent_INVALID2 = FALSE;
    isDemFailure_Msg01Sig05Bit_DemEvent_INVALID3 = FALSE;
    isDemFailure_Msg01Sig16Bit_DemEvent_ERROR = FALSE;
    isDemFailure_Msg01Sig16Bit_DemEvent_INVALID = FALSE;
    // Both are read outside the variant checks because Sig16 further down depends on them even
    // when their own ports are switched off.
    const sint8 s01 = RAW(Msg01Sig01Bit, s8);
    const sint8 s02 = RAW(Msg01Sig02Bit, s8);
    if (isVariant_Msg01Sig01Bit_Rx_NetPort() && isVariant_Msg01Sig01Bit_Rx_SigProc()) {
      ApplPort_Msg01Sig01Bit = RawOr0<sint8>(s01, -1, 0);
    }
    if (isVariant_Msg01Sig02Bit_Rx_NetPort()) {
      // Raw -1, 0 and 1 all become -1, and anything else, such as -2, becomes 0. The port
      // therefore does not carry the raw value.
      ApplPort_Msg01Sig02Bit = InRange(s02, -1, 1) ? static_cast<sint8>(-1) : static_cast<sint8>(0);
    }
    const uint8 s03 = RAW(Msg01Sig03Bit, u8);
    sint8& l03 = ComScl_Appl_ApplPort_Msg01Sig03Bit_l;
    // Raw 0 and 1 pass through, 2 to 4 have a conversion of their own each, and 5 and 6 give the
    // ends of the sint8 range. From 7 up the default leaves l03 at its earlier value, which is
    // then written to the port again.
    switch (s03) {
      case 0u: l03 = 0; break;
      case 1u: l03 = 1; break;
      case 2u: l03 = Conv<sint8>(8u, s03); break;
      case 3u: l03 = Conv<sint8>(9u, s03); break;
      case 4u: l03 = Conv<sint8>(10u, s03); break;
      case 5u: l03 = 127; break;
      case 6u: l03 = -128; break;
      default: break;
    }
    ApplPort_Msg01Sig03Bit = l03;
    // Read regardless of the variant, since the Sig05 checks below judge by this code.
    const sint8 s04 = RAW(Msg01Sig04Bit, s8);
    if (isVariant_Msg01Sig04Bit_Rx_SigProc()) {
      ApplPort_Msg01Sig04Bit = InRange(s04, -8, 7) ? Conv<sint8>(11u, s04) : static_cast<sint8>(-127);
    }
    if (sig05) {
      sint8& l05 = ComScl_Appl_ApplPort_Msg01Sig05Bit_l;
      // The checks on s04 overlap on purpose of the conditions: s04 = 0 fails INVALID here and
      // INVALID2 in the next check. For s04 = 3 to 7 just INVALID fails, and l05 keeps its earlier
      // value.
      if (s04 == 0 || InRange(s04, 3, 7)) {
        isDemFailure_Msg01Sig05Bit_DemEvent_INVALID = TRUE;
      }
      if (InRange(s04, -1, 2)) {
        l05 = 0;
        isDemFailure_Msg01Sig05Bit_DemEvent_INVALID2 = TRUE;
      }
      // These codes lie outside the two checks above, so INVALID3 fails alone. Code -8 gives 127,
      // while -7 and 8 give -128.
      if (s04 == -8) {
        l05 = 127;
        isDemFailure_Msg01Sig05Bit_DemEvent_INVALID3 = TRUE;
      } else if (s04 == -7 || s04 == 8) {
        l05 = -128;
        isDemFailure_Msg01Sig05Bit_DemEvent_INVALID3 = TRUE;
      }
      // The raw Sig05 value counts only if s04 raised none of the verdicts, for example with s04 =
      // -3. An accepted raw value then yields 0, not the value itself. An out-of-range one fails
      // the three events together and leaves l05 unchanged.
      if (!isDemFailure_Msg01Sig05Bit_DemEvent_INVALID && !isDemFailure_Msg01Sig05Bit_DemEvent_INVALID2 &&
          !isDemFailure_Msg01Sig05Bit_DemEvent_INVALID3) {
        if (InRange(RAW(Msg01Sig05Bit, s8), -16, 15)) {
          l05 = 0;
        } else {
          isDemFailure_Msg01Sig05Bit_DemEvent_INVALID = TRUE;
          isDemFailure_Msg01Sig05Bit_DemEvent_INVALID2 = TRUE;
          isDemFailure_Msg01Sig05Bit_DemEvent_INVALID3 = TRUE;
        }
      }
      ApplPort_Msg01Sig05Bit = l05;
    }
    const sint8 s08 = RAW(Msg01Sig08Bit, s8);
    uint8& l08 = ComScl_Appl_ApplPort_Msg01Sig08Bit_l;
    // Values from -124 up are converted and limited to 0 to 255. Of the codes below, -125, -126
    // and -128 have substitutes; -127 matches no branch and holds the earlier value.
    if (s08 >= -124) {
      l08 = Short<uint8>(12u, s08, 0, 255);
    } else if (s08 == -125) {
      l08 = 0u;
    } else if (s08 == -126) {
      l08 = 254u;
    } else if (s08 == -128) {
      l08 = 255u;
    }
    ApplPort_Msg01Sig08Bit = l08;
    const sint16 s09 = RAW(Msg01Sig09Bit, s16);
    sint16& l09 = ComScl_Appl_ApplPort_Msg01Sig09Bit_l;
    // The plain range comes first and the codes under it follow one by one: -255 gives -1 and -251
    // gives 200. Raw -252 and anything outside -256 to 255 keep the earlier value. For -256 both
    // limits are 0, which pins the result to 0.
    if (InRange(s09, -250, 255)) {
      l09 = s09;
    } else if (s09 == -256) {
      l09 = Short<sint16>(13u, s09, 0, 0);
    } else if (s09 == -255) {
      l09 = -1;
    } else if (s09 == -254) {
      l09 = -32768;
    } else if (s09 == -253) {
      l09 = 32767;
    } else if (s09 == -251) {
      l09 = 200;
    }
    ApplPort_Msg01Sig09Bit = l09;
    const sint16 s12 = RAW(Msg01Sig12Bit, s16);
    ApplPort_Msg01Sig12Bit = InRange(s12, -2048, 2047) ? Conv<sint16>(14u, s12, -32767, 32766) : static_cast<sint16>(0);
    if (sig16) {
      const sint16 s16 = RAW(Msg01Sig16Bit, s16);
      // This start value does not reach the port: every path that raises a verdict sets v, and
      // without a verdict v becomes the raw value.
      sint16 v = 0;
      if (s16 == -32768) {
        v = 32767;
        isDemFailure_Msg01Sig16Bit_DemEvent_ERROR = TRUE;
      }
      // Checked after the error code and independent of it, so raw -32768 with s01 = 0 fails both
      // events. The code -32767 is looked at only when s01 is not 0, and then gives 255.
      if (s01 == 0) {
        v = 32767;
        isDemFailure_Msg01Sig16Bit_DemEvent_INVALID = TRUE;
      } else if (s16 == -32767) {
        v = 255;
        isDemFailure_Msg01Sig16Bit_DemEvent_INVALID = TRUE;
      }
      if (!isDemFailure_Msg01Sig16Bit_DemEvent_ERROR && !isDemFailure_Msg01Sig16Bit_DemEvent_INVALID) {
        v = s16;
      }
      // Comes last so that it overrides whatever was chosen above. It changes the value alone;
      // verdicts already raised stay raised.
      if (s02 == -2) {
        v = 5;
      }
      ApplPort_Msg01Sig16Bit = v;
    }
  } else if (NotValid(flags)) {
    if (sig05) {
      isDemFailure_Msg01Sig05Bit_DemEvent_INVALID = TRUE;
      isDemFailure_Msg01Sig05Bit_DemEvent_INVALID2 = TRUE;
      isDemFailure_Msg01Sig05Bit_DemEvent_INVALID3 = TRUE;
    }
    if (sig16) {
      isDemFailure_Msg01Sig16Bit_DemEvent_ERROR = TRUE;
      isDemFailure_Msg01Sig16Bit_DemEvent_INVALID = TRUE;
    }
  }
  // Events of a variant that is switched off are not reported at all, rather than reported as
  // passed.
  if (sig05) {
    Report(kEvMsg01Sig05BitInvalid, isDemFailure_Msg01Sig05Bit_DemEvent_INVALID);
    Report(kEvMsg01Sig05BitInvalid2, isDemFailure_Msg01Sig05Bit_DemEvent_INVALID2);
    Report(kEvMsg01Sig05BitInvalid3, isDemFailure_Msg01Sig05Bit_DemEvent_INVALID3);
  }
  if (sig16) {
    Report(kEvMsg01Sig16BitError, isDemFailure_Msg01Sig16Bit_DemEvent_ERROR);
    Report(kEvMsg01Sig16BitInvalid, isDemFailure_Msg01Sig16Bit_DemEvent_INVALID);
  }
}

// Signal adaptation of Msg02 and its signal group: the raw signals become
// application values on new data, the group's only when the group has new data
// too. Sig08's event fails for a raw 0, or when the I-PDU or the group is not
// valid.
void ComScl_Appl_Scl_Rx_Msg02(void) {
  static boolean isDemFailure_Msg02Sig08Bit_DemEvent_INVALID = FALSE;
  // Comes before any port or verdict is touched, so a group and PDU that disagree change nothing
  // in this call.
  if (GroupWithoutPdu(kPduMsg02, ComScl_Appl_RxSigGrp_Msg02SigGroup01)) {
    return;
  }
  // Combines the group's and the signal's switch, because either one being off means Sig08 is
  // neither converted nor reported.
  const bool sig08 = isVariant_Msg02SigGroup01_Rx_NetPort() && isVariant_Msg02Sig08Bit_Rx_NetPort();
  const uint8 flags = ComScl_Appl_RxPduFlags_au8[kPduMsg02];
  const uint8 gflags = ComScl_Appl_RxSigGrpFlags_au8[ComScl_Appl_RxSigGrp_Msg02SigGroup01];
  if (NewData(flags)) {
    isDemFailure_Msg02Sig08Bit_DemEvent_INVALID = FALSE;
    if (isVariant_Msg02Sig04Bit_Rx_NetPort()) {
      const uint8 s04 = RAW(Msg02Sig04Bit, u8);
      ApplPort_Msg02Sig04Bit = (s04 <= 15u) ? Short<sint16>(16u, s04) : static_cast<sint16>(0);
    }
    const uint8 s05 = RAW(Msg02Sig05Bit, u8);
    // Three separate windows have their own conversion. The gaps between them (0 to 9, 16 to 19
    // and 26 to 30) give 255, while raw 32 and above gives 0, so the two substitutes tell a
    // reserved code from an out-of-range one.
    if (InRange(s05, 10, 15)) {
      ApplPort_Msg02Sig05Bit = Conv<uint8>(17u, s05, 1, 5);
    } else if (InRange(s05, 20, 25)) {
      ApplPort_Msg02Sig05Bit = Conv<uint8>(18u, s05, 1, 5);
    } else if (s05 == 31u) {
      ApplPort_Msg02Sig05Bit = Conv<uint8>(19u, s05, 1, 5);
    } else if (s05 >= 32u) {
      ApplPort_Msg02Sig05Bit = 0u;
    } else {
      ApplPort_Msg02Sig05Bit = 255u;
    }
    if (isVariant_Msg02Sig08Bit_Checksum_Rx_NetPort()) {
      // The port gets a code and not the received number: 8 for raw 0 to 127, 7 for 128 and above.
      ApplPort_Msg02Sig08Bit_Checksum = (RAW(Msg02Sig08Bit_Checksum, u8) <= 127u) ? 8 : 7;
    }
    const uint16 s12 = RAW(Msg02Sig12Bit, u16);
    ApplPort_Msg02Sig12Bit = (s12 <= 4095u) ? Conv<sint16>(20u, s12, -32767, 32766) : static_cast<sint16>(0);
    const uint16 s16 = RAW(Msg02Sig16Bit, u16);
    // Raw 0 and 1 are set to 0 before the conversion, so conversion 21 works on values from 2
    // upward.
    ApplPort_Msg02Sig16Bit = (s16 <= 1u) ? static_cast<uint16>(0u) : Conv<uint16>(21u, s16, 0, 65535);
    // Nested in the PDU's new-data branch, so group members need both flags. If the group has
    // nothing new, its ports keep their values while the other Msg02 ports are refreshed.
    if (NewData(gflags) && isVariant_Msg02SigGroup01_Rx_NetPort()) {
      const ComScl_Appl_RawSigGrp_Msg02SigGroup01_tst& g = ComScl_Appl_RawSigGrp_Msg02SigGroup01_st;
      if (isVariant_Msg02Sig03Bit_Rx_NetPort() && isVariant_Msg02Sig03Bit_Rx_SigProc()) {
        const uint8 s03 = g.ComScl_Appl_RawSignal_Msg02Sig03Bit_u8;
        ApplPort_Msg02Sig03Bit = InRange(s03, 3, 7) ? Conv<uint8>(15u, s03) : static_cast<uint8>(0u);
      }
      if (isVariant_Msg02Sig08Bit_Rx_NetPort()) {
        const uint8 s08 = g.ComScl_Appl_RawSignal_Msg02Sig08Bit_u8;
        // Raw 0 moves to 255 and raw 255 moves down to 254. At the port 255 therefore stands for
        // raw 0 alone, whereas 254 can come from raw 254 or 255.
        if (s08 == 0u) {
          ApplPort_Msg02Sig08Bit = 255u;
          isDemFailure_Msg02Sig08Bit_DemEvent_INVALID = TRUE;
        } else if (s08 == 255u) {
          ApplPort_Msg02Sig08Bit = 254u;
        } else {
          ApplPort_Msg02Sig08Bit = s08;
        }
      }
    }
  } else if (NotValid(flags) && sig08) {
    isDemFailure_Msg02Sig08Bit_DemEvent_INVALID = TRUE;
  }
  // Separate from the PDU branch on purpose of order: new PDU data has just cleared the verdict,
  // and a group that is not valid must set it again before the report.
  if (!NewData(gflags) && NotValid(gflags) && sig08) {
    isDemFailure_Msg02Sig08Bit_DemEvent_INVALID = TRUE;
  }
  if (sig08) {
    Report(kEvMsg02Sig08BitInvalid, isDemFailure_Msg02Sig08Bit_DemEvent_INVALID);
  }
}

// Without new data it returns at once and the ports keep their last values. There are no events
// here, so nothing has to be reported on such a call.
void ComScl_Appl_Scl_Rx_Msg03(void) {
  if (!NewData(ComScl_Appl_RxPduFlags_au8[kPduMsg03])) return;
  // A one-bit signed signal holds 0 or -1, so a set bit arrives as -1 and is turned into 1 for the
  // port.
  ApplPort_Msg03Sig01Bit = (RAW(Msg03Sig01Bit, s8) == -1) ? 1u : 0u;
  if (isVariant_Mixed01_Enabled()) {
    ApplPort_Msg03Sig02Bit = RawOr0<sint8>(RAW(Msg03Sig02Bit, s8), -2, 1);
  }
  ApplPort_Msg03Sig03Bit = RawOr0<sint8>(RAW(Msg03Sig03Bit, s8), -4, 3);
  ApplPort_Msg03Sig04Bit = RawOr0<sint8>(RAW(Msg03Sig04Bit, s8), -8, 7);
  ApplPort_Msg03Sig05Bit = RawOr0<sint8>(RAW(Msg03Sig05Bit, s8), -16, 15);
  const sint8 s08 = RAW(Msg03Sig08Bit, s8);
  // Non-negative and negative values use different conversions. Beyond -36 to 35 the result
  // saturates by sign: raw 36 gives 127 and raw -37 gives -128.
  if (InRange(s08, 0, 35)) {
    ApplPort_Msg03Sig08Bit = Conv<sint8>(22u, s08, -128, 127);
  } else if (InRange(s08, -36, -1)) {
    ApplPort_Msg03Sig08Bit = Conv<sint8>(23u, s08, -128, 127);
  } else {
    ApplPort_Msg03Sig08Bit = (s08 < 0) ? static_cast<sint8>(-128) : static_cast<sint8>(127);
  }
  ApplPort_Msg03Sig09Bit = RawOr0<sint16>(RAW(Msg03Sig09Bit, s16), -256, 255);
  ApplPort_Msg03Sig12Bit = RawOr0<sint16>(RAW(Msg03Sig12Bit, s16), -2048, 2047);
  ApplPort_Msg03Sig16Bit = RAW(Msg03Sig16Bit, s16);
}

void ComScl_Appl_Scl_Rx_Msg04(void) {
  if (!NewData(ComScl_Appl_RxPduFlags_au8[kPduMsg04])) return;
  // The top code of each range is folded onto the value below it: raw 16383 gives 16382, while raw
  // 16384 is out of range and gives 0.
  ApplPort_Msg04Sig14Bit = RawLimOr0<uint16>(RAW(Msg04Sig14Bit, u16), 0, 16383, 16382);
  ApplPort_Msg04Sig13Bit = RawLimOr0<uint16>(RAW(Msg04Sig13Bit, u16), 0, 8191, 8190);
  ApplPort_Msg04Sig11Bit = RawLimOr0<uint16>(RAW(Msg04Sig11Bit, u16), 0, 2047, 2046);
  ApplPort_Msg04Sig10Bit = RawLimOr0<uint16>(RAW(Msg04Sig10Bit, u16), 0, 1023, 1022);
  // Unlike its neighbours this one has no zero substitute: raw 127 to 255 all become 126.
  ApplPort_Msg04Sig08Bit = static_cast<uint8>(Limit(RAW(Msg04Sig08Bit, u8), 0, 126));
  ApplPort_Msg04Sig04Bit = RawOr0<uint8>(RAW(Msg04Sig04Bit, u8), 0, 15);
}

void ComScl_Appl_Scl_Rx_Msg05(void) {
  if (!NewData(ComScl_Appl_RxPduFlags_au8[kPduMsg05])) return;
  ApplPort_Msg05Sig14Bit = RawOr0<sint16>(RAW(Msg05Sig14Bit, s16), -8192, 8191);
  ApplPort_Msg05Sig13Bit = RawOr0<sint16>(RAW(Msg05Sig13Bit, s16), -4096, 4095);
  // Reduces the signal to two values: raw 2 to 1023 gives 65535, while 0, 1 and anything above
  // 1023 give 0.
  ApplPort_Msg05Sig11Bit = InRange(RAW(Msg05Sig11Bit, u16), 2, 1023) ? 65535u : 0u;
  const uint16 s10 = RAW(Msg05Sig10Bit, u16);
  // Only 250 and the range 252 to 511 set a new value. For any other raw value, 251 included, the
  // earlier one is written to the port again.
  if (s10 == 250u) {
    ComScl_Appl_ApplPort_Msg05Sig10Bit_l = 0u;
  } else if (InRange(s10, 252, 511)) {
    ComScl_Appl_ApplPort_Msg05Sig10Bit_l = 65535u;
  }
  ApplPort_Msg05Sig10Bit = ComScl_Appl_ApplPort_Msg05Sig10Bit_l;
  ApplPort_Msg05Sig07Bit = RawOr0<sint8>(RAW(Msg05Sig07Bit, s8), -64, 63);
  ApplPort_Msg05Sig06Bit = RawOr0<sint8>(RAW(Msg05Sig06Bit, s8), -32, 31);
}

void ComScl_Appl_Scl_Rx_Msg06(void) {
  if (!NewData(ComScl_Appl_RxPduFlags_au8[kPduMsg06])) return;
  ApplPort_Msg06Sig06Bit = RawOr0<uint8>(RAW(Msg06Sig06Bit, u8), 0, 63);
  ApplPort_Msg06Sig07Bit = RawOr0<uint8>(RAW(Msg06Sig07Bit, u8), 0, 127);
  const uint16 s10 = RAW(Msg06Sig10Bit, u16);
  // Accepted values are squeezed into 59 to 498, so raw 10 gives 59 and raw 700 gives 498. A 0 at
  // the port can thus only mean a raw value above 1023. Sig11 below works the same way with 42 to
  // 840.
  ApplPort_Msg06Sig10Bit = (s10 <= 1023u) ? static_cast<uint16>(Limit(s10, 59, 498)) : static_cast<uint16>(0u);
  const uint16 s11 = RAW(Msg06Sig11Bit, u16);
  ApplPort_Msg06Sig11Bit = (s11 <= 2047u) ? static_cast<uint16>(Limit(s11, 42, 840)) : static_cast<uint16>(0u);
  ApplPort_Msg06Sig13Bit = RawLimOr0<uint16>(RAW(Msg06Sig13Bit, u16), 0, 8191, 8190);
  ApplPort_Msg06Sig14Bit = RawLimOr0<uint16>(RAW(Msg06Sig14Bit, u16), 0, 16383, 16382);
}

void ComScl_Appl_Scl_Rx_Msg07(void) {
  if (!NewData(ComScl_Appl_RxPduFlags_au8[kPduMsg07])) return;
  ApplPort_Msg07Sig06Bit = RawOr0<sint8>(RAW(Msg07Sig06Bit, s8), -32, 31);
  ApplPort_Msg07Sig07Bit = RawOr0<sint8>(RAW(Msg07Sig07Bit, s8), -64, 63);
  ApplPort_Msg07Sig10Bit = RawOr0<sint16>(RAW(Msg07Sig10Bit, s16), -512, 511);
  ApplPort_Msg07Sig11Bit = RawOr0<sint16>(RAW(Msg07Sig11Bit, s16), -1024, 1023);
  const sint16 s13 = RAW(Msg07Sig13Bit, s16);
  // The range check must come first, otherwise raw -5000 would count as an ordinary negative value
  // and give -32768 instead of 0. Inside the range, raw 0 to 100 gives 7 and larger values give
  // 32767.
  if (!InRange(s13, -4096, 4095)) {
    ApplPort_Msg07Sig13Bit = 0;
  } else if (s13 < 0) {
    ApplPort_Msg07Sig13Bit = -32768;
  } else if (s13 <= 100) {
    ApplPort_Msg07Sig13Bit = 7;
  } else {
    ApplPort_Msg07Sig13Bit = 32767;
  }
  const sint16 s14 = RAW(Msg07Sig14Bit, s16);
  // Same pattern around a single point: raw 143 gives 341, and accepted values below or above it
  // go to the ends of the sint16 range.
  if (!InRange(s14, -8192, 8191)) {
    ApplPort_Msg07Sig14Bit = 0;
  } else if (s14 == 143) {
    ApplPort_Msg07Sig14Bit = 341;
  } else {
    ApplPort_Msg07Sig14Bit = (s14 < 143) ? static_cast<sint16>(-32768) : static_cast<sint16>(32767);
  }
}

void ComScl_Appl_Scl_Rx_Msg08(void) {
  if (!NewData(ComScl_Appl_RxPduFlags_au8[kPduMsg08])) return;
  ApplPort_Msg08Sig15Bit = RawLimOr0<uint16>(RAW(Msg08Sig15Bit, u16), 0, 32767, 32766);
}

void ComScl_Appl_Scl_Rx_Msg09(void) {
  if (!NewData(ComScl_Appl_RxPduFlags_au8[kPduMsg09])) return;
  const uint16 s16 = RAW(Msg09Sig16Bit, u16);
  ApplPort_Msg09Sig16Bit = (s16 <= 16383u) ? Conv<uint16>(24u, s16, 0, 65535) : static_cast<uint16>(0u);
  ApplPort_Msg09Sig15Bit = RawOr0<sint16>(RAW(Msg09Sig15Bit, s16), -16384, 16383);
}

void ComScl_Appl_Scl_Rx_Msg10(void) {
  if (!NewData(ComScl_Appl_RxPduFlags_au8[kPduMsg10])) return;
  const uint16 s16 = RAW(Msg10Sig16Bit, u16);
  // The fixed results at both ends equal the conversion's limits, 222 and 253, and each uint16
  // value has a branch, so no zero substitute is needed.
  if (s16 <= 295u) {
    ApplPort_Msg10Sig16Bit = 222u;
  } else if (s16 <= 337u) {
    ApplPort_Msg10Sig16Bit = Conv<uint16>(25u, s16, 222, 253);
  } else {
    ApplPort_Msg10Sig16Bit = 253u;
  }
}

void ComScl_Appl_Scl_Rx_Msg11(void) {
  if (!NewData(ComScl_Appl_RxPduFlags_au8[kPduMsg11])) return;
  // Both raw values are read first because the Sig15 port depends on Sig16 as well.
  const sint16 s15 = RAW(Msg11Sig15Bit, s16);
  const sint16 s16 = RAW(Msg11Sig16Bit, s16);
  sint16& l15 = ComScl_Appl_ApplPort_Msg11Sig15Bit_l;
  // Sig16 decides how Sig15 is treated. Up to 9 it forces 32767. From 10 to 217, or outside its
  // range, Sig15's own value counts: raw 50 gives -32768, raw 300 is limited to -101 and raw -150
  // stays. With Sig16 at 218 to 16383, or Sig15 out of range, l15 keeps its earlier value.
  if (InRange(s16, -16384, 9)) {
    l15 = 32767;
  } else if (InRange(s16, 10, 217) || !InRange(s16, -16384, 16383)) {
    if (InRange(s15, 7, 90)) {
      l15 = -32768;
    } else if (InRange(s15, -16384, 16383)) {
      l15 = static_cast<sint16>(Limit(s15, -200, -101));
    }
  }
  ApplPort_Msg11Sig15Bit = l15;
  // No out-of-range case here: values below 10 or above 217 saturate even if the Sig15 logic above
  // treats them as outside the range.
  if (s16 < 10) {
    ApplPort_Msg11Sig16Bit = -32768;
  } else if (s16 <= 217) {
    ApplPort_Msg11Sig16Bit = Conv<sint16>(26u, s16, 222, 32767);
  } else {
    ApplPort_Msg11Sig16Bit = 32767;
  }
}

void ComScl_Appl_Scl_Rx_Msg12(void) {
  if (!NewData(ComScl_Appl_RxPduFlags_au8[kPduMsg12])) return;
  const uint8 s03 = RAW(Msg12Sig03Bit, u8);
  ApplPort_Msg12Sig03Bit = (s03 <= 7u) ? Conv<sint8>(27u, s03) : static_cast<sint8>(0);
  const uint8 s02 = RAW(Msg12Sig02Bit, u8);
  // The lower limit of 36 keeps converted results away from 0, so a 0 at the port marks a raw
  // value above 3. Sig05 below follows the same idea with 45.
  ApplPort_Msg12Sig02Bit = (s02 <= 3u) ? Conv<uint8>(28u, s02, 36, 255) : static_cast<uint8>(0u);
  ApplPort_Msg12Sig01Bit = RAW(Msg12Sig01Bit, u8);
  const uint8 s05 = RAW(Msg12Sig05Bit, u8);
  ApplPort_Msg12Sig05Bit = (s05 <= 31u) ? Conv<sint8>(29u, s05, 45, 127) : static_cast<sint8>(0);
  const uint8 s04 = RAW(Msg12Sig04Bit, u8);
  // The amount is dropped: raw 1 to 12 gives the constant 36, and anything else gives 0.
  ApplPort_Msg12Sig04Bit = InRange(s04, 1, 12) ? static_cast<uint8>(36u) : static_cast<uint8>(0u);
  ApplPort_Msg12Sig09Bit = RawOr0<uint16>(RAW(Msg12Sig09Bit, u16), 0, 511);
  ApplPort_Msg12Sig08Bit = RAW(Msg12Sig08Bit, u8);
  ApplPort_Msg12Sig16Bit = RAW(Msg12Sig16Bit, u16);
  // Accepts 0 to 63 only, so raw 64 already gives 0.
  ApplPort_Msg12Sig12Bit = RawOr0<uint16>(RAW(Msg12Sig12Bit, u16), 0, 63);
}

void ComScl_Appl_Scl_Rx_Msg13(void) {
  if (!NewData(ComScl_Appl_RxPduFlags_au8[kPduMsg13])) return;
  ApplPort_Msg13Sig01Bit = (RAW(Msg13Sig01Bit, s8) == -1) ? 1u : 0u;
  ApplPort_Msg13Sig02Bit = RawOr0<sint8>(RAW(Msg13Sig02Bit, s8), -2, 1);
  ApplPort_Msg13Sig03Bit = RawOr0<sint8>(RAW(Msg13Sig03Bit, s8), -4, 3);
  const sint8 s04 = RAW(Msg13Sig04Bit, s8);
  // The user functions work in place on a local copy, conversion first and callout second, and the
  // port is written once after both. Their return values do not matter here. An out-of-range raw
  // value leaves the port unchanged instead of setting 0.
  if (InRange(s04, -8, 7)) {
    sint8 l = s04;
    (void)UserDefinedConversion_Msg13Sig04Bit(&l);
    (void)UserCallout_Msg13Sig04Bit(&l);
    ApplPort_Msg13Sig04Bit = l;
  }
  const sint8 s05 = RAW(Msg13Sig05Bit, s8);
  // The two halves of the range have their own conversion function: raw 5 goes through the first
  // and raw -5 through the second. Outside -16 to 15 the port is not written.
  if (InRange(s05, 0, 15)) {
    sint8 l = s05;
    (void)UserDefinedConversion_Msg13Sig05Bit_0(&l);
    ApplPort_Msg13Sig05Bit = l;
  } else if (InRange(s05, -16, -1)) {
    sint8 l = s05;
    (void)UserDefinedConversion_Msg13Sig05Bit_1(&l);
    ApplPort_Msg13Sig05Bit = l;
  }
  {
    sint8 l = RAW(Msg13Sig08Bit, s8);
    (void)UserCallout_Msg13Sig08Bit(&l);
    ApplPort_Msg13Sig08Bit = l;
  }
  {
    sint16 l = RAW(Msg13Sig09Bit, s16);
    // Here the return value does count: unless it is E_OK the local result is dropped and the port
    // keeps its last value.
    if (UserDefinedProcessing_Msg13Sig09Bit(&l) == E_OK) {
      ApplPort_Msg13Sig09Bit = l;
    }
  }
  {
    sint16 l = RAW(Msg13Sig12Bit, s16);
    // The callout runs only after successful processing and before the port is written, so it sees
    // the processed value and can still change it. Sig16 follows the same order.
    if (UserDefinedProcessing_Msg13Sig12Bit(&l) == E_OK) {
      (void)UserCallout_Msg13Sig12Bit(&l);
      ApplPort_Msg13Sig12Bit = l;
    }
  }
  {
    sint16 l = RAW(Msg13Sig16Bit, s16);
    if (UserDefinedProcessing_Msg13Sig16Bit(&l) == E_OK) {
      (void)UserCallout_Msg13Sig16Bit(&l);
      ApplPort_Msg13Sig16Bit = l;
    }
  }
}

void ComScl_Appl_Scl_Rx_Msg14(void) {
  // Checks the group against the PDU first; on a mismatch none of the Msg14 ports is updated.
  if (GroupWithoutPdu(kPduMsg14, ComScl_Appl_RxSigGrp_Msg14SigGroup01)) return;
  if (!NewData(ComScl_Appl_RxPduFlags_au8[kPduMsg14])) return;
  const uint16 s12 = RAW(Msg14Sig12Bit, u16);
  // Outside 81 to 432 the last converted value is repeated, because the _l variable outlives the
  // call.
  if (InRange(s12, 81, 432)) {
    ComScl_Appl_ApplPort_Msg14Sig12Bit_l = Conv<uint16>(30u, s12, 45, 65535);
  }
  ApplPort_Msg14Sig12Bit = ComScl_Appl_ApplPort_Msg14Sig12Bit_l;
  ApplPort_Msg14Sig16Bit = static_cast<uint16>(Limit(RAW(Msg14Sig16Bit, u16), 0, 65534));
  const uint16 s09 = RAW(Msg14Sig09Bit, u16);
  // The second branch relies on the first: it catches 0 to 19 and 253 to 511, which give 65535.
  // Raw 512 and above gives 0.
  if (InRange(s09, 20, 252)) {
    ApplPort_Msg14Sig09Bit = Conv<uint16>(32u, s09, 33, 65535);
  } else if (s09 <= 511u) {
    ApplPort_Msg14Sig09Bit = 65535u;
  } else {
    ApplPort_Msg14Sig09Bit = 0u;
  }
  const uint8 s05 = RAW(Msg14Sig05Bit, u8);
  ApplPort_Msg14Sig05Bit = (s05 <= 31u) ? Conv<uint8>(33u, s05, 123, 255) : static_cast<uint8>(0u);
  ApplPort_Msg14Sig03Bit = RawLimOr0<uint8>(RAW(Msg14Sig03Bit, u8), 0, 7, 6);
  ApplPort_Msg14Sig02Bit = RawLimOr0<uint8>(RAW(Msg14Sig02Bit, u8), 0, 3, 2);
  ApplPort_Msg14Sig01Bit = RAW(Msg14Sig01Bit, u8);
  // Group members need the group's own new-data flag and its variant on top of the PDU check
  // above; otherwise their ports stay as they were.
  if (NewData(ComScl_Appl_RxSigGrpFlags_au8[ComScl_Appl_RxSigGrp_Msg14SigGroup01]) &&
      isVariant_Msg14SigGroup01_Rx_NetPort()) {
    const ComScl_Appl_RawSigGrp_Msg14SigGroup01_tst& g = ComScl_Appl_RawSigGrp_Msg14SigGroup01_st;
    const uint8 s08 = g.ComScl_Appl_RawSignal_Msg14Sig08Bit_u8;
    // The out-of-range substitute is 139 here, not 0 as for most other signals of this PDU.
    ApplPort_Msg14Sig08Bit = (s08 <= 7u) ? Conv<uint8>(31u, s08) : static_cast<uint8>(139u);
    if (isVariant_Msg14Sig04Bit_Rx_NetPort()) {
      ApplPort_Msg14Sig04Bit = RawLimOr0<uint8>(g.ComScl_Appl_RawSignal_Msg14Sig04Bit_u8, 0, 15, 14);
    }
  }
}

void ComScl_Appl_Scl_Rx_Msg15(void) {
  if (!NewData(ComScl_Appl_RxPduFlags_au8[kPduMsg15])) return;
  ApplPort_Msg15Sig12Bit = RawOr0<sint16>(RAW(Msg15Sig12Bit, s16), -2048, 2047);
  // Signals that fill their whole raw type, like this one and Sig08, are copied without a range
  // check. The narrower ones around them give 0 outside their signed range.
  ApplPort_Msg15Sig16Bit = RAW(Msg15Sig16Bit, s16);
  ApplPort_Msg15Sig08Bit = RAW(Msg15Sig08Bit, s8);
  ApplPort_Msg15Sig09Bit = RawOr0<sint16>(RAW(Msg15Sig09Bit, s16), -256, 255);
  ApplPort_Msg15Sig05Bit = RawOr0<sint8>(RAW(Msg15Sig05Bit, s8), -16, 15);
  ApplPort_Msg15Sig04Bit = RawOr0<sint8>(RAW(Msg15Sig04Bit, s8), -8, 7);
  ApplPort_Msg15Sig03Bit = RawOr0<sint8>(RAW(Msg15Sig03Bit, s8), -4, 3);
  ApplPort_Msg15Sig02Bit = RawOr0<sint8>(RAW(Msg15Sig02Bit, s8), -2, 1);
  ApplPort_Msg15Sig01Bit = (RAW(Msg15Sig01Bit, s8) == -1) ? 1u : 0u;
}

void ComScl_Appl_Scl_Rx_Msg16(void) {
  if (!NewData(ComScl_Appl_RxPduFlags_au8[kPduMsg16])) return;
  const uint32 s32 = RAW(Msg16Sig32Bit, u32);
  // Conversion results start at 59, so 0 is left to mark raw values outside 18 to 250. The upper
  // limit is simply the largest uint32.
  ApplPort_Msg16Sig32Bit = InRange(s32, 18, 250) ? Conv<uint32>(34u, s32, 59, comscl::HiOf<uint32>()) : 0u;
  const uint32 s24 = RAW(Msg16Sig24Bit, u32);
  // Above 420 the last converted value is held, in contrast to Sig32, which falls back to 0.
  if (s24 <= 420u) {
    ComScl_Appl_ApplPort_Msg16Sig24Bit_l = Conv<uint32>(35u, s24, 42, comscl::HiOf<uint32>());
  }
  ApplPort_Msg16Sig24Bit = ComScl_Appl_ApplPort_Msg16Sig24Bit_l;
}

void ComScl_Appl_Scl_Rx_Msg17(void) {
  if (!NewData(ComScl_Appl_RxPduFlags_au8[kPduMsg17])) return;
  const sint32 s32 = RAW(Msg17Sig32Bit, s32);
  // Compares with one point: exactly 400 passes, and anything else goes to the lowest or highest
  // sint32 depending on its side.
  ApplPort_Msg17Sig32Bit = (s32 == 400) ? 400 : ((s32 < 400) ? comscl::LoOf<sint32>() : comscl::HiOf<sint32>());
  const sint32 s24 = RAW(Msg17Sig24Bit, s32);
  // Tested first so that values outside the signed 24-bit range give 0. Of the rest, 0 to 400 pass
  // unchanged and the others become 400: raw 250 gives 250, raw 500 gives 400.
  if (!InRange(s24, -8388608, 8388607)) {
    ApplPort_Msg17Sig24Bit = 0u;
  } else if (InRange(s24, 0, 400)) {
    ApplPort_Msg17Sig24Bit = static_cast<uint32>(s24);
  } else {
    ApplPort_Msg17Sig24Bit = 400u;
  }
}

void ComScl_Appl_Scl_Rx_Msg18(void) {
  if (!NewData(ComScl_Appl_RxPduFlags_au8[kPduMsg18])) return;
  ApplPort_Msg18Sig24Bit = RawLimOr0<uint32>(RAW(Msg18Sig24Bit, u32), 0, 16777215, 16777214);
  const uint32 s32 = RAW(Msg18Sig32Bit, u32);
  // The all-ones code is the one value replaced, by 0; the others pass unchanged.
  ApplPort_Msg18Sig32Bit = (s32 == 4294967295u) ? 0u : s32;
}

void ComScl_Appl_Scl_Rx_Msg19(void) {
  if (!NewData(ComScl_Appl_RxPduFlags_au8[kPduMsg19])) return;
  // The raw buffer is 32 bits wide but the signal has 24, hence the check against the signed
  // 24-bit range. Sig32 uses the full width and needs none.
  ApplPort_Msg19Sig24Bit = RawOr0<sint32>(RAW(Msg19Sig24Bit, s32), -8388608, 8388607);
  ApplPort_Msg19Sig32Bit = RAW(Msg19Sig32Bit, s32);
}

void ComScl_Appl_Scl_Rx_Msg20_Rx(void) {
  if (!NewData(ComScl_Appl_RxPduFlags_au8[kPduMsg20])) return;
  const uint16 s12 = RAW(Msg20Sig12Bit, u16);
  ApplPort_Msg20Sig12Bit = (s12 <= 4095u) ? Conv<uint16>(36u, s12) : static_cast<uint16>(0u);
  const uint32 s20 = RAW(Msg20Sig20Bit, u32);
  ApplPort_Msg20Sig20Bit = (s20 <= 1048575u) ? Short<uint32>(37u, s20) : 0u;
  // The upper bound belongs to the range: raw 1000000 passes and raw 1000001 gives 0.
  ApplPort_Msg20Sig32Bit = RawOr0<uint32>(RAW(Msg20Sig32Bit, u32), 0, 1000000);
}

void ComScl_Appl_Scl_Rx_Msg21_Rx(void) {
  if (!NewData(ComScl_Appl_RxPduFlags_au8[kPduMsg21])) return;
  const sint16 s12 = RAW(Msg21Sig12Bit, s16);
  ApplPort_Msg21Sig12Bit = InRange(s12, -2048, 2047) ? Conv<sint16>(38u, s12, -32767, 32766) : static_cast<sint16>(0);
  const sint32 s32 = RAW(Msg21Sig32Bit, s32);
  // A value outside this range leaves the last converted one in place, while Sig12 and Sig20 fall
  // back to 0.
  if (InRange(s32, -1000000, 10000000)) {
    ComScl_Appl_ApplPort_Msg21Sig32Bit_l = Conv<sint32>(39u, s32);
  }
  ApplPort_Msg21Sig32Bit = ComScl_Appl_ApplPort_Msg21Sig32Bit_l;
  const sint32 s20 = RAW(Msg21Sig20Bit, s32);
  ApplPort_Msg21Sig20Bit = InRange(s20, -524288, 524287) ? Short<sint32>(40u, s20) : 0;
}

void ComScl_Appl_Scl_Rx_Msg22_Rx(void) {
  if (!NewData(ComScl_Appl_RxPduFlags_au8[kPduMsg22])) return;
  // Needs no range check, since each uint8 raw value is converted and the port is wider than the
  // raw signal.
  ApplPort_Msg22Sig08Bit = Conv<uint16>(41u, RAW(Msg22Sig08Bit, u8));
  const uint16 s10 = RAW(Msg22Sig10Bit, u16);
  // Raw 1001 to 1023 gives 65535, which is also the conversion's upper limit, and raw 1024 and
  // above gives 0.
  if (s10 <= 1000u) {
    ApplPort_Msg22Sig10Bit = Conv<uint16>(42u, s10, 0, 65535);
  } else if (s10 <= 1023u) {
    ApplPort_Msg22Sig10Bit = 65535u;
  } else {
    ApplPort_Msg22Sig10Bit = 0u;
  }
  // The cap lies well below the accepted range's end: raw 10000000 to 16777215 becomes 9999999,
  // and only larger values give 0.
  ApplPort_Msg22Sig24Bit = RawLimOr0<uint32>(RAW(Msg22Sig24Bit, u32), 0, 16777215, 9999999);
}

// Signal adaptation of Msg23: the two bit fields go into one 16-bit value and
// Sig08's bit record is built from its parts; where the signals are checked,
// the parts decide Sig08's error, invalid and null events (all failed for an
// invalid I-PDU).
void ComScl_Appl_Scl_Rx_Msg23_Rx(void) {
  static boolean isDemFailure_Msg23Sig08Bit_DemEventERROR = FALSE;
  static boolean isDemFailure_Msg23Sig08Bit_DemEventINVALID = FALSE;
  static boolean isDemFailure_Msg23Sig08Bit_DemEventNULL = FALSE;
  // Gates the checks, the update of bits 5 and 6 and the reports together, so without it these
  // bits of Sig08 stay as they were.
  const bool checked = isVariant_RxTxSigNetPort_Enabled();
  const uint8 flags = ComScl_Appl_RxPduFlags_au8[kPduMsg23];
  if (NewData(flags)) {
    isDemFailure_Msg23Sig08Bit_DemEventERROR = FALSE;
    isDemFailure_Msg23Sig08Bit_DemEventINVALID = FALSE;
    isDemFailure_Msg23Sig08Bit_DemEventNULL = FALSE;
    uint16& bf = ComScl_Appl_ApplPort_Msg23BitFieldU16_l;
    const uint8 bf01 = RAW(Msg23BitField01, u8);
    // The field has 5 bits, so only values below 32 are stored, in bits 8 to 12. A larger value
    // leaves those bits as they were.
    if (bf01 < 32u) {
      Bfx_Prv_PutBits_u16u8u8u16_Inl(&bf, 8u, 5u, bf01);
    }
    ApplPort_Msg23BitFieldU16 = bf;
    // Fills the low byte and leaves the upper bits alone. With field 01 = 3, field 02 = 33 and
    // bits 13 to 15 clear, the value is 3 * 256 + 33 = 801.
    Bfx_Prv_PutBits_u16u8u8u16_Inl(&bf, 0u, 8u, RAW(Msg23BitField02, u8));
    ApplPort_Msg23BitFieldU16 = bf;

    // The record is updated bit by bit in a variable that outlives the call, so bits not written
    // below keep their earlier state.
    uint8& l = ComScl_Appl_ApplPort_Msg23Sig08Bit_l;
    const uint8 b0 = RAW(Msg23Sig08Bit_b0, u8);
    const uint8 b1 = RAW(Msg23Sig08Bit_b1, u8);
    const uint8 b5 = RAW(Msg23Sig08Bit_b5, u8);
    if (isVariant_Mixed01_Enabled()) {
      Bfx_Prv_PutBit_u8u8u8_Inl(&l, 0u, TRUE);
    }
    Bfx_Prv_PutBit_u8u8u8_Inl(&l, 1u, (b1 != 0u) ? TRUE : FALSE);
    if (checked) {
      // Both codes fail the error event, but 3 also clears bits 5 and 6 while 2 leaves them at
      // their earlier value.
      if (b5 == 3u) {
        Bfx_Prv_PutBits_u8u8u8u8_Inl(&l, 5u, 2u, 0u);
        isDemFailure_Msg23Sig08Bit_DemEventERROR = TRUE;
      } else if (b5 == 2u) {
        isDemFailure_Msg23Sig08Bit_DemEventERROR = TRUE;
      }
      if (b1 == 0u) {
        Bfx_Prv_PutBits_u8u8u8u8_Inl(&l, 5u, 2u, 0u);
        isDemFailure_Msg23Sig08Bit_DemEventINVALID = TRUE;
      }
      // Checked last, so its pattern 3 in bits 5 and 6 wins over the zeros written above. With b5
      // = 3, b1 = 0 and b0 = 0 the three events fail together and the bits end up as 3.
      if (b0 == 0u) {
        Bfx_Prv_PutBits_u8u8u8u8_Inl(&l, 5u, 2u, 3u);
        isDemFailure_Msg23Sig08Bit_DemEventNULL = TRUE;
      }
      if (!isDemFailure_Msg23Sig08Bit_DemEventERROR && !isDemFailure_Msg23Sig08Bit_DemEventINVALID &&
          !isDemFailure_Msg23Sig08Bit_DemEventNULL) {
        // With the codes 2 and 3 already caught above, this separates 0 and 1, which are stored,
        // from 4 and higher. Those fail the three events and leave bits 5 and 6 unchanged.
        if (b5 < 2u) {
          Bfx_Prv_PutBits_u8u8u8u8_Inl(&l, 5u, 2u, b5);
        } else {
          isDemFailure_Msg23Sig08Bit_DemEventERROR = TRUE;
          isDemFailure_Msg23Sig08Bit_DemEventINVALID = TRUE;
          isDemFailure_Msg23Sig08Bit_DemEventNULL = TRUE;
        }
      }
    }
    ApplPort_Msg23Sig08Bit = l;

    const uint16 s16 = RAW(Msg23Sig16Bit, u16);
    // The conversion is limited to 32766, which keeps 32767 free as the mark for raw values above
    // 65429.
    ApplPort_Msg23Sig16Bit = (s16 <= 65429u) ? Conv<sint16>(43u, s16, -32767, 32766) : static_cast<sint16>(32767);
  } else if (NotValid(flags) && checked) {
    isDemFailure_Msg23Sig08Bit_DemEventERROR = TRUE;
    isDemFailure_Msg23Sig08Bit_DemEventINVALID = TRUE;
    isDemFailure_Msg23Sig08Bit_DemEventNULL = TRUE;
  }
  if (checked) {
    Report(kEvMsg23Sig08BitError, isDemFailure_Msg23Sig08Bit_DemEventERROR);
    Report(kEvMsg23Sig08BitInvalid, isDemFailure_Msg23Sig08Bit_DemEventINVALID);
    Report(kEvMsg23Sig08BitNull, isDemFailure_Msg23Sig08Bit_DemEventNULL);
  }
}

void ComScl_Appl_Scl_Rx_Msg24(void) {
  if (GroupWithoutPdu(kPduMsg24, ComScl_Appl_RxSigGrp_Msg24SigGroup01)) return;
  if (!NewData(ComScl_Appl_RxPduFlags_au8[kPduMsg24])) return;
  ApplPort_Msg24Sig10Bit = RawOr0<uint16>(RAW(Msg24Sig10Bit, u16), 0, 1023);
  // These ports change only when the group has new data as well; Sig10 above needs the PDU's flag
  // alone.
  if (NewData(ComScl_Appl_RxSigGrpFlags_au8[ComScl_Appl_RxSigGrp_Msg24SigGroup01])) {
    const ComScl_Appl_RawSigGrp_Msg24SigGroup01_tst& g = ComScl_Appl_RawSigGrp_Msg24SigGroup01_st;
    ApplPort_Msg24Sig04Bit = RawOr0<uint8>(g.ComScl_Appl_RawSignal_Msg24Sig04Bit_u8, 0, 15);
    ApplPort_Msg24Sig08Bit = g.ComScl_Appl_RawSignal_Msg24Sig08Bit_u8;
    ApplPort_Msg24Sig16Bit = g.ComScl_Appl_RawSignal_Msg24Sig16Bit_u16;
    ApplPort_Msg24Sig12Bit = RawOr0<uint16>(g.ComScl_Appl_RawSignal_Msg24Sig12Bit_u16, 0, 4095);
  }
}

void ComScl_Appl_Scl_Rx_Msg30(void) {
  if (!NewData(ComScl_Appl_RxPduFlags_au8[kPduMsg30])) return;
  const uint16 s12 = RAW(Msg30Sig12Bit, u16);
  // Any raw value from 1 to 200 gives the constant 200. For 0 or more than 200 the _l variable
  // keeps what it held and the port is written with that.
  if (InRange(s12, 1, 200)) {
    ComScl_Appl_ApplPort_Msg30Sig12Bit_l = 200u;
  }
  ApplPort_Msg30Sig12Bit = ComScl_Appl_ApplPort_Msg30Sig12Bit_l;
  const uint32 s24 = RAW(Msg30Sig24Bit, u32);
  // Two ranges and the single code 200 set 255. Values between them, such as 100 or 190, repeat
  // the earlier value.
  if (InRange(s24, 1, 67) || InRange(s24, 122, 179) || s24 == 200u) {
    ComScl_Appl_ApplPort_Msg30Sig24Bit_l = 255;
  }
  ApplPort_Msg30Sig24Bit = ComScl_Appl_ApplPort_Msg30Sig24Bit_l;
}

}  // extern "C"
