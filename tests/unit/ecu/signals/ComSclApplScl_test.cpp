// Receive scaling of the CAN PDUs and the conversion arithmetic behind it,
// with recording fakes of Com, Dem and Det. Expected values come from the
// tests' own model of the arithmetic and the rules as listed per signal.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <tuple>
#include <vector>

#include "Com.h"
#include "ComScl_Appl_Data.h"
#include "ComScl_Appl_Ports.h"
#include "ComScl_Appl_Scl.h"
#include "ComScl_Appl_Scl_Conv.h"
#include "DemFake.h"
#include "Det.h"

namespace {

using demfake::g_reports;
using demfake::kFailed;
using demfake::kPassed;
using demfake::Report;

// Development errors in the order reported, as module, instance, API and error id.
std::vector<std::tuple<uint16, uint8, uint8, uint8>> g_det;

}  // namespace

extern "C" {
Std_ReturnType Det_ReportError(uint16 ModuleId, uint8 InstanceId, uint8 ApiId, uint8 ErrorId) {
  g_det.emplace_back(ModuleId, InstanceId, ApiId, ErrorId);
  return E_OK;
}
// The scaling tests write the raw values directly, so these stubs need to satisfy the linker and
// no more; they leave the caller's buffer alone.
uint8 Com_ReceiveSignal(Com_SignalIdType, void*) { return E_OK; }
uint8 Com_ReceiveSignalGroup(Com_SignalGroupIdType) { return E_OK; }
void Com_ReceiveShadowSignal(Com_SignalIdType, void*) {}
}

namespace {

// ---- an independent model of the conversion --------------------------------

// (A + B x) / (C + D x) at 32 bits, rounded to nearest with halves away from
// zero, computed on exact 64-bit magnitudes.
int64_t Model(int32_t a, int32_t b, int32_t c, int32_t d, int64_t x, bool isSigned, int64_t lo, int64_t hi) {
  // The sums are formed in unsigned arithmetic, where wrapping at 32 bits is defined. A negative x
  // enters as its two's complement, so the low 32 bits of the result are the same as in signed
  // arithmetic.
  const uint32_t ux = static_cast<uint32_t>(x);
  const uint32_t n32 = static_cast<uint32_t>(a) + static_cast<uint32_t>(b) * ux;
  const uint32_t d32 = static_cast<uint32_t>(c) + static_cast<uint32_t>(d) * ux;
  // One negative factor is enough to make the whole fraction signed, even for an unsigned signal.
  const bool s = isSigned || a < 0 || b < 0 || c < 0 || d < 0;
  // The same 32 bits are read in one of two ways: 0xFFFFFFFF is -1 when signed and 4294967295 when
  // not. Widening to 64 bits afterwards keeps that value exact in the steps below.
  const int64_t n = s ? static_cast<int64_t>(static_cast<int32_t>(n32)) : static_cast<int64_t>(n32);
  const int64_t den = s ? static_cast<int64_t>(static_cast<int32_t>(d32)) : static_cast<int64_t>(d32);
  int64_t q;
  // The zero numerator is tested before the zero denominator, so 0 / 0 counts as 0 and does not
  // saturate.
  if (n == 0) {
    q = 0;
  } else if (den == 0) {
    // Division by zero goes to the limit on the numerator's side. An unsigned numerator that is
    // not 0 can only lie above, hence the upper limit.
    q = (n > 0 || !s) ? hi : lo;
  } else {
    // The magnitudes are taken in 64 bits because the negation of -2^31 does not fit 32.
    const uint64_t an = static_cast<uint64_t>(n < 0 ? -n : n);
    const uint64_t ad = static_cast<uint64_t>(den < 0 ? -den : den);
    // Adding half a denominator before an integer division rounds to nearest; doubling both sides
    // avoids halving an odd denominator. 7 / 2 becomes (14 + 2) / 4 = 4, and 5 / 4 becomes (10 +
    // 4) / 8 = 1.
    const int64_t mag = static_cast<int64_t>((2 * an + ad) / (2 * ad));
    // The sign is put on after rounding the magnitude, which is what sends halves away from zero:
    // -7 / 2 gives -4 and not -3.
    q = ((n < 0) != (den < 0)) ? -mag : mag;
  }
  // The limits come last and apply to the zero result as well: with a lower limit of 36, a row of
  // zeros gives 36.
  return q < lo ? lo : (q > hi ? hi : q);
}

// Builds a factor row from A to D; the leading member plays no part in the model and is set to 0.
ComScl_Appl_Scl_Factors_tst R(int32_t a, int32_t b, int32_t c, int32_t d) { return {0u, a, b, c, d}; }

TEST(SclArithmetic, RationalConversionRoundsSaturatesAndLimits) {
  constexpr int64_t kLo16 = -32768, kHi16 = 32767;
  struct Case {
    const char* what;
    ComScl_Appl_Scl_Factors_tst row;
    int64_t x;
    bool isSigned;
    int64_t lo, hi, expected;
  };
  // Row 24 with 16383 is 59035 * 16383 / 16384 = 59031.4, so 59031. In the true rational the
  // denominator grows with x: 629145600 / (11324621 + 650117100) = 0.95, so 1. The cases above
  // 2^30 have quotients just over one half, such as 0x40000001 / 0x7FFFFFFF. There, doubling the
  // remainder in signed 32 bits would overflow and round the wrong way.
  const Case cases[] = {
      {"raw / 2, 3 gives 2", R(0, 2, 4, 0), 3, false, 0, 65535, 2},
      {"row 24, 16383", R(0, 59035, 16384, 0), 16383, false, 0, 65535, 59031},
      {"7 / 2 rounds up", R(7, 0, 2, 0), 0, true, kLo16, kHi16, 4},
      {"-7 / 2 rounds away from zero", R(-7, 0, 2, 0), 0, true, kLo16, kHi16, -4},
      {"7 / -2", R(7, 0, -2, 0), 0, true, kLo16, kHi16, -4},
      {"5 / 4 rounds down", R(5, 0, 4, 0), 0, false, 0, 255, 1},
      {"-5 / 4", R(-5, 0, 4, 0), 0, true, kLo16, kHi16, -1},
      {"true rational, D not 0", R(0, 6291456, 11324621, 6501171), 100, false, 0, 255, 1},
      {"zero numerator whatever the denominator", R(0, 0, 0, 0), 77, false, 0, 255, 0},
      {"zero numerator meets a lower limit above 0", R(0, 0, 0, 0), 77, false, 36, 255, 36},
      {"zero denominator, positive numerator", R(5, 1, 0, 0), 3, true, -100, 100, 100},
      {"zero denominator, negative numerator", R(-5, -1, 0, 0), 3, true, -100, 100, -100},
      {"zero denominator, unsigned", R(5, 1, 0, 0), 3, false, 0, 65535, 65535},
      {"quotient above Hi", R(0, 1000, 1, 0), 100, false, 222, 253, 253},
      {"quotient below Lo", R(0, 1, 1000, 0), 100, false, 222, 253, 222},
      {"product wraps at 32 bits", R(0, 65537, 1, 0), 65535, false, 0, 4294967295, 4294967295u},
      {"signed product wraps", R(-2147483647 - 1, 65537, 1, 0), 65535, true, INT32_MIN, INT32_MAX, 2147483647},
      // -2^31 / -1 does not fit 32 bits: the true quotient lies above every limit.
      {"-2^31 / -1 gives Hi", R(-2147483647 - 1, 0, -1, 0), 100, false, 0, 65535, 65535},
      // remainders beyond 2^30 round on their true value
      {"signed denominator above 2^30", R(0x40000001, 0, 0x7FFFFFFF, 0), 0, true, INT32_MIN, INT32_MAX, 1},
      {"unsigned denominator above 2^31", R(0, 1, 0x7FFFFFFF, 1), 0x80000000LL, false, 0, 4294967295, 1},
      {"negative remainder beyond 2^30", R(-0x40000001, 0, 0x7FFFFFFF, 0), 0, true, INT32_MIN, INT32_MAX, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(comscl::Rational(c.row, c.x, c.isSigned, c.lo, c.hi), c.expected);
    // The model is held against the same hand-written results as the code. That is what allows the
    // random test further down to use it as its reference.
    EXPECT_EQ(Model(c.row.FactorA, c.row.FactorB, c.row.FactorC, c.row.FactorD, c.x, c.isSigned, c.lo, c.hi),
              c.expected);
  }
}

TEST(SclArithmetic, ShortcutFormWrapsAndLimitsWithoutDivision) {
  struct Case {
    ComScl_Appl_Scl_Factors_tst row;
    int64_t x;
    bool isSigned;
    int64_t lo, hi, expected;
  };
  // The shortcut computes A + B x at 32 bits and then applies the limits. The first row gives
  // -2147483648 + 65537 = -2147418111, read as signed because A is negative although the signal is
  // not. The row 3, 0, 0, 0 gives 3, while the full division would saturate at 255. For this
  // reason the model is not consulted in this test.
  const Case cases[] = {
      {R(-2147483647 - 1, 65537, 1, 0), 1, false, INT32_MIN, INT32_MAX, -2147418111},
      {R(-2147483647 - 1, 65537, 1, 0), 65535, false, INT32_MIN, INT32_MAX, 2147483647},
      {R(-1, 1, 1, 0), 50, false, 1, 100, 49},
      {R(-1, 1, 1, 0), 101, false, 1, 100, 100},
      {R(124, 1, 1, 0), -124, true, 0, 255, 0},
      {R(124, 1, 1, 0), 127, true, 0, 255, 251},
      {R(-10, -5, 1, 0), -3, true, INT32_MIN, INT32_MAX, 5},
      {R(100, 50, 1, 0), 1000, false, 0, 4294967295, 50100},
      // no zero guard: C and D are not read
      {R(0, 0, 0, 0), 9, false, 0, 255, 0},
      {R(3, 0, 0, 0), 9, false, 0, 255, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(comscl::Shortcut(c.row, c.x, c.isSigned, c.lo, c.hi), c.expected)
        << c.row.FactorA << "+" << c.row.FactorB << "*" << c.x;
  }
}

TEST(SclArithmetic, RandomRowsMatchTheModel) {
  std::mt19937 rng(71);
  // The range runs from the lowest signed to the highest unsigned 32-bit value, so raw values of
  // both kinds are drawn.
  std::uniform_int_distribution<int64_t> any(INT32_MIN, UINT32_MAX);
  // A mix of four kinds of factor, equally likely: -3 to 3 for zeros and small divisors, values up
  // to about 100000, the two ends of the 32-bit range, and arbitrary bits. Purely random bits
  // would hardly ever give a zero denominator.
  auto pick = [&]() -> int32_t {
    switch (rng() % 4) {
      case 0: return static_cast<int32_t>(rng() % 7) - 3;
      case 1: return static_cast<int32_t>(rng() % 200000) - 100000;
      case 2: return (rng() & 1u) ? INT32_MIN : INT32_MAX;
      default: return static_cast<int32_t>(rng());
    }
  };
  for (int i = 0; i < 200000; ++i) {
    // C++ leaves the order in which the four arguments are evaluated open, so with another
    // compiler the same seed may build other rows. The failure message therefore prints the
    // complete row, x and the signedness.
    const ComScl_Appl_Scl_Factors_tst r = R(pick(), pick(), pick(), pick());
    // Every third x comes from the factor generator, so that small and extreme values meet the
    // rows more often than the even distribution would allow.
    const int64_t x = (i % 3 == 0) ? static_cast<int64_t>(pick()) : any(rng);
    const bool s = (rng() & 1u) != 0u;
    // The limits leave room for quotients that pass unchanged as well as for ones that are cut
    // off. The lower limit is negative for signed signals only.
    const int64_t lo = s ? -40000 : 0;
    const int64_t hi = 70000;
    ASSERT_EQ(comscl::Rational(r, x, s, lo, hi), Model(r.FactorA, r.FactorB, r.FactorC, r.FactorD, x, s, lo, hi))
        << r.FactorA << " " << r.FactorB << " " << r.FactorC << " " << r.FactorD << " x " << x << " s " << s;
  }
}

// ---- the scaling functions ---------------------------------------------------

constexpr uint8 kNew = COMSCL_APPL_FLAG_NEW_VALID | COMSCL_APPL_FLAG_VALID_ONCE;

// Resets the factor rows, the reception flags and the recorded reports. Ports, staging copies and
// raw values are not reset and survive from test to test, so a test has to preset those it wants
// to see unchanged.
class RxScaling : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(ComScl_Appl_Scl_Factors, 0, sizeof(ComScl_Appl_Scl_Factors));
    // Cleared flags stand for a PDU that has never been received.
    std::memset(ComScl_Appl_RxPduFlags_au8, 0, sizeof(ComScl_Appl_RxPduFlags_au8));
    std::memset(ComScl_Appl_RxSigGrpFlags_au8, 0, sizeof(ComScl_Appl_RxSigGrpFlags_au8));
    g_reports.clear();
    g_det.clear();
  }
  static void ConstantRows() {
    // Loads the configured constant rows into the working table in place of the zeros from SetUp.
    // It overwrites the whole table, so single rows changed with Row have to be set afterwards.
    std::memcpy(ComScl_Appl_Scl_Factors, ComScl_Appl_Scl_Factors_acst, sizeof(ComScl_Appl_Scl_Factors));
  }
  // Replaces one working row, as a calibration tool would; the constant table stays as it is.
  static void Row(unsigned k, int32_t a, int32_t b, int32_t c, int32_t d) { ComScl_Appl_Scl_Factors[k] = R(a, b, c, d); }
};

// One signal of one function: the raw value goes in, the port is read back.
// `keep` cases preset the port (and its staging copy) to a marker first.
template <typename Raw, typename Port>
struct SigCase {
  Raw raw;
  int64_t expected;  // kKeep: the port keeps its previous value
};
// The ports hold at most 32 bits, so this value cannot clash with a real expected result.
constexpr int64_t kKeep = INT64_MIN;

// Runs one signal through its function, once per case, with new data flagged for the PDU each
// time. Other signals of the same PDU are converted along with it from whatever raw values they
// hold, but they are not checked here.
template <typename Raw, typename Port, size_t N>
void RunTable(const char* name, uint8 pdu, void (*fn)(void), Raw& raw, Port& port, Port* staging,
              const SigCase<Raw, Port> (&cases)[N], Port marker) {
  for (const auto& c : cases) {
    // Port and staging copy both get the marker. If the copy kept the result of the previous case,
    // a function that skips its update but still copies to the port would seem to have changed it.
    port = marker;
    if (staging != nullptr) *staging = marker;
    raw = c.raw;
    ComScl_Appl_RxPduFlags_au8[pdu] = kNew;
    fn();
    // For a kept port the marker itself is the expected value, so a marker should differ from the
    // values the signal's rules can give.
    const int64_t want = (c.expected == kKeep) ? static_cast<int64_t>(marker) : c.expected;
    EXPECT_EQ(static_cast<int64_t>(port), want) << name << " raw " << static_cast<int64_t>(c.raw);
  }
}
// The table is passed as variable arguments because the commas inside its braces would otherwise
// split it into many macro arguments. rawName and rawType are pasted into the name of the raw
// variable. The cast gives a nullptr staging argument the pointer type that template deduction
// needs.
#define TABLE(fn, pdu, rawName, rawType, port, staging, marker, ...)                                              \
  do {                                                                                                            \
    const SigCase<ComScl_Appl_Raw_##rawType, decltype(port)> cases_[] = __VA_ARGS__;                             \
    RunTable(#port, pdu, fn, ComScl_Appl_RawSignal_##rawName##_Rx_##rawType, port,                  \
             static_cast<decltype(port)*>(staging), cases_,              \
             static_cast<decltype(port)>(marker));                                                                \
  } while (0)

TEST_F(RxScaling, NoNewDataWritesNoPort) {
  // 1234 and 5 are both plain values for this signal, so the port shows clearly whether the
  // conversion ran.
  ApplPort_Msg04Sig14Bit = 1234u;
  ComScl_Appl_RawSignal_Msg04Sig14Bit_Rx_u16 = 5u;
  ComScl_Appl_RxPduFlags_au8[4] = COMSCL_APPL_FLAG_VALID_ONCE;  // received before, nothing new
  ComScl_Appl_Scl_Rx_Msg04();
  EXPECT_EQ(ApplPort_Msg04Sig14Bit, 1234u);
  ComScl_Appl_RxPduFlags_au8[4] = kNew;
  ComScl_Appl_Scl_Rx_Msg04();
  EXPECT_EQ(ApplPort_Msg04Sig14Bit, 5u);
}

TEST_F(RxScaling, Msg00RulesWithTheWorkingTableAtZero) {
  // With the rows at zero a converted interval shows its lower limit or 0, and the remaining
  // results are the fixed codes. For Msg00Sig08Bit, raw 10 to 100 is converted and gives 1, while
  // 9 and 101 give the fixed 85.
  auto* fn = ComScl_Appl_Scl_Rx_Msg00_Rx;
  TABLE(fn, 0, Msg00Sig08Bit, u8, ApplPort_Msg00Sig08Bit, &ComScl_Appl_ApplPort_Msg00Sig08Bit_l, 77,
        {{0, 85}, {9, 85}, {10, 1}, {100, 1}, {101, 85}, {102, kKeep}, {255, kKeep}});
  // Above 4091 each raw value has a rule of its own: 4092 and 4095 give 65535, 4094 gives 0, and
  // 4093 keeps the port, as do values that do not fit twelve bits.
  TABLE(fn, 0, Msg00Sig12Bit, u16, ApplPort_Msg00Sig12Bit, &ComScl_Appl_ApplPort_Msg00Sig12Bit_l, 777,
        {{0, 1}, {10, 1}, {11, 0}, {2550, 0}, {2551, 255}, {4091, 255}, {4092, 65535}, {4093, kKeep},
         {4094, 0}, {4095, 65535}, {4096, kKeep}, {65535, kKeep}});
  TABLE(fn, 0, Msg00Sig16Bit, u16, ApplPort_Msg00Sig16Bit, nullptr, 77, {{0, 0}, {1, 0}, {65535, 0}});
  // The raw value is unsigned but the port is signed: 0 becomes -1. The value 32, which needs a
  // sixth bit, gives 0 and does not fall under the rule for 4 to 31.
  TABLE(fn, 0, Msg00Sig05Bit, u8, ApplPort_Msg00Sig05Bit, nullptr, 77,
        {{0, -1}, {1, 0}, {2, 1}, {3, 2}, {4, 15}, {31, 15}, {32, 0}});
  TABLE(fn, 0, Msg00Sig09Bit, u16, ApplPort_Msg00Sig09Bit, nullptr, 77, {{5, 0}, {6, 0}, {508, 0}, {509, 0}});
  TABLE(fn, 0, Msg00Sig03Bit, u8, ApplPort_Msg00Sig03Bit, nullptr, 77, {{7, 7}, {8, 0}});
  TABLE(fn, 0, Msg00Sig04Bit, u8, ApplPort_Msg00Sig04Bit, nullptr, 77, {{15, 15}, {16, 0}});
}

TEST_F(RxScaling, Msg00SteeringRecordAndConstantRows) {
  ConstantRows();
  auto* fn = ComScl_Appl_Scl_Rx_Msg00_Rx;
  // The constant row subtracts 1, so both ends of the interval shift: 10 gives 9 and 100 gives 99.
  TABLE(fn, 0, Msg00Sig08Bit, u8, ApplPort_Msg00Sig08Bit, &ComScl_Appl_ApplPort_Msg00Sig08Bit_l, 77,
        {{10, 9}, {50, 49}, {100, 99}});
  // The row is -2147483648 + 65537 * raw, which spreads 16 bits over the whole signed 32-bit
  // range: raw 1 gives -2147418111, 32768 gives 32768 and 65535 gives 2147483647.
  TABLE(fn, 0, Msg00Sig16Bit, u16, ApplPort_Msg00Sig16Bit, nullptr, 77,
        {{0, INT32_MIN}, {1, -2147418111}, {32768, 32768}, {65535, 2147483647}});
  ComScl_Appl_RawSignal_Msg00Sig08Bit_Rx_u8 = 9u;
  // 6143 and 59393 both lie 26625 away from the midpoint 32768, one step more than the limit of
  // 26624, so they are the nearest values that must already show it.
  for (auto [raw, angle] : {std::pair<uint16, sint16>{0u, -26624}, {6143u, -26624}, {59393u, 26624}, {65535u, 26624}}) {
    ComScl_Appl_RawSignal_Msg00Sig16Bit_Rx_u16 = raw;
    ComScl_Appl_RxPduFlags_au8[0] = kNew;
    ComScl_Appl_Scl_Rx_Msg00_Rx();
    EXPECT_EQ(NMSG_Sas_ST.SteeringWheelAngle_SW, angle) << raw;
    EXPECT_EQ(NMSG_Sas_ST.Mode_UB, 255u);
    EXPECT_EQ(NMSG_Sas_ST.MsgCounter_UB, 9u);
  }
  Row(7, 0, 1, 1, 0);  // a live row inside the converted interval, limited to +-26624
  ComScl_Appl_RawSignal_Msg00Sig08Bit_Rx_u8 = 42u;
  // Row 7 now passes the raw value through, so 30000 exceeds the limit inside the converted
  // interval, where the result has to be cut to 26624 as well.
  ComScl_Appl_RawSignal_Msg00Sig16Bit_Rx_u16 = 30000u;
  ComScl_Appl_RxPduFlags_au8[0] = kNew;
  ComScl_Appl_Scl_Rx_Msg00_Rx();
  EXPECT_EQ(NMSG_Sas_ST.SteeringWheelAngle_SW, 26624);
  EXPECT_EQ(NMSG_Sas_ST.Mode_UB, 42u);
}

TEST_F(RxScaling, Msg00ValueEventFollowsSig02BitAndTheFlagByte) {
  // The cases form a sequence. The port is not reset between them, so a case without new data is
  // judged on the verdict left by the one before it; reordering them changes the expected results.
  // The flag byte alone can fail the event: with a timeout or checksum bit set the port stays
  // VALID_E while event 57 is reported as failed.
  struct Case {
    uint8 flags, raw;
    ApplPort_Msg00Sig02Bit_E port;
    Dem_EventStatusType status;
  };
  // without new data the previous verdict stands, unless a failure is pending
  const Case cases[] = {
      {kNew, 0u, INVALID_E, kFailed},
      {COMSCL_APPL_FLAG_VALID_ONCE, 2u, INVALID_E, kFailed},
      {kNew, 2u, VALID_E, kPassed},
      {COMSCL_APPL_FLAG_VALID_ONCE, 0u, VALID_E, kPassed},
      {COMSCL_APPL_FLAG_VALID_ONCE | COMSCL_APPL_FLAG_TIMEOUT, 2u, VALID_E, kFailed},
      {kNew, 3u, VALID_E, kPassed},
      {kNew, 4u, INVALID_E, kFailed},
      {kNew, 1u, VALID_E, kPassed},
      {COMSCL_APPL_FLAG_VALID_ONCE | COMSCL_APPL_FLAG_CHECKSUM, 1u, VALID_E, kFailed},
  };
  for (const Case& c : cases) {
    g_reports.clear();
    ComScl_Appl_RawSignal_Msg00Sig02Bit_Rx_u8 = c.raw;
    ComScl_Appl_RxPduFlags_au8[0] = c.flags;
    ComScl_Appl_Scl_Rx_Msg00_Rx();
    EXPECT_EQ(ApplPort_Msg00Sig02Bit, c.port) << int(c.flags) << " " << int(c.raw);
    // The whole vector is compared, so each call has to make exactly one report, also when no new
    // data arrived.
    EXPECT_EQ(g_reports, (std::vector<Report>{{57u, c.status, 0u, 0u}})) << int(c.flags) << " " << int(c.raw);
  }
}

TEST_F(RxScaling, Msg01BeforeAnyReceptionFailsEveryCheckAndWritesNothing) {
  // The 9s are markers; as the PDU has never been received, both ports must still hold them at the
  // end.
  ApplPort_Msg01Sig08Bit = 9u;
  ApplPort_Msg01Sig16Bit = 9;
  // The function is called three times to show that the failures are reported anew on each call,
  // and not just on the first.
  for (int call = 0; call < 3; ++call) {
    g_reports.clear();
    ComScl_Appl_Scl_Rx_Msg01();
    EXPECT_EQ(g_reports, (std::vector<Report>{{58u, kFailed, 0u, 0u},
                                              {59u, kFailed, 0u, 0u},
                                              {60u, kFailed, 0u, 0u},
                                              {61u, kFailed, 0u, 0u},
                                              {62u, kFailed, 0u, 0u}}));
  }
  EXPECT_EQ(ApplPort_Msg01Sig08Bit, 9u);
  EXPECT_EQ(ApplPort_Msg01Sig16Bit, 9);
}

TEST_F(RxScaling, Msg01RulesInBothTableStates) {
  auto* fn = ComScl_Appl_Scl_Rx_Msg01;
  // Here -128 and -126 are fixed codes and -127 keeps the port, while from -125 upwards the zero
  // row gives 0. With the constant rows loaded, the same interval becomes 124 + raw: -124 gives 0,
  // 0 gives 124 and 127 gives 251, and the code for -126 stays 254.
  TABLE(fn, 1, Msg01Sig08Bit, s8, ApplPort_Msg01Sig08Bit, &ComScl_Appl_ApplPort_Msg01Sig08Bit_l, 77,
        {{-128, 255}, {-127, kKeep}, {-126, 254}, {-125, 0}, {-124, 0}, {127, 0}});
  // In the signed nine-bit range the lowest values are codes of their own, such as -254 for -32768
  // and -251 for 200. The two points from -250 up to 255 are passed on unchanged, and 256 and -257
  // lie outside and keep the port.
  TABLE(fn, 1, Msg01Sig09Bit, s16, ApplPort_Msg01Sig09Bit, &ComScl_Appl_ApplPort_Msg01Sig09Bit_l, 77,
        {{-257, kKeep}, {-256, 0}, {-255, -1}, {-254, -32768}, {-253, 32767}, {-252, kKeep}, {-251, 200},
         {-250, -250}, {255, 255}, {256, kKeep}});
  TABLE(fn, 1, Msg01Sig03Bit, u8, ApplPort_Msg01Sig03Bit, &ComScl_Appl_ApplPort_Msg01Sig03Bit_l, 77,
        {{0, 0}, {1, 1}, {2, 0}, {4, 0}, {5, 127}, {6, -128}, {7, kKeep}});
  TABLE(fn, 1, Msg01Sig12Bit, s16, ApplPort_Msg01Sig12Bit, nullptr, 77, {{-2049, 0}, {-2048, 0}, {2047, 0}});
  ConstantRows();
  TABLE(fn, 1, Msg01Sig08Bit, s8, ApplPort_Msg01Sig08Bit, &ComScl_Appl_ApplPort_Msg01Sig08Bit_l, 77,
        {{-124, 0}, {0, 124}, {127, 251}, {-126, 254}});
}

TEST_F(RxScaling, Msg01Sig05BitAndSig16BitChecks) {
  // The five flags stand for events 58 to 62, where true means that the event is reported as
  // failed.
  struct Case {
    sint8 s01, s02, s04, s05;
    sint16 s16;
    int64_t port05;  // kKeep: unchanged
    sint16 port16;
    bool f58, f59, f60, f61, f62;
  };
  // The first row is the case in which the five events pass, and the rows below change one or two
  // inputs of it. A port can be valid while its event fails: s04 of -8 still writes 127 but fails
  // event 60. With s02 at -2 the Sig16Bit port gets 5, yet a raw -32768 fails event 61 all the
  // same.
  const Case cases[] = {
      {-1, 0, -3, 0, 100, 0, 100, false, false, false, false, false},
      {-1, 0, -3, 16, 100, kKeep, 100, true, true, true, false, false},
      {-1, 0, 0, 0, 100, 0, 100, true, true, false, false, false},
      {-1, 0, 5, 0, 100, kKeep, 100, true, false, false, false, false},
      {-1, 0, 2, 0, 100, 0, 100, false, true, false, false, false},
      {-1, 0, -8, 0, 100, 127, 100, false, false, true, false, false},
      {-1, 0, -7, 0, 100, -128, 100, false, false, true, false, false},
      {-1, 0, -3, 0, -32768, 0, 32767, false, false, false, true, false},
      {0, 0, -3, 0, 100, 0, 32767, false, false, false, false, true},
      {-1, 0, -3, 0, -32767, 0, 255, false, false, false, false, true},
      {-1, -2, -3, 0, 100, 0, 5, false, false, false, false, false},
      {-1, -2, -3, 0, -32768, 0, 5, false, false, false, true, false},
  };
  for (const Case& c : cases) {
    g_reports.clear();
    // 33 is not among the results expected for this port, so it proves that the port was kept. The
    // staging copy gets it too, for the same reason as in RunTable.
    ApplPort_Msg01Sig05Bit = ComScl_Appl_ApplPort_Msg01Sig05Bit_l = 33;
    ComScl_Appl_RawSignal_Msg01Sig01Bit_Rx_s8 = c.s01;
    ComScl_Appl_RawSignal_Msg01Sig02Bit_Rx_s8 = c.s02;
    ComScl_Appl_RawSignal_Msg01Sig04Bit_Rx_s8 = c.s04;
    ComScl_Appl_RawSignal_Msg01Sig05Bit_Rx_s8 = c.s05;
    ComScl_Appl_RawSignal_Msg01Sig16Bit_Rx_s16 = c.s16;
    ComScl_Appl_RxPduFlags_au8[1] = kNew;
    ComScl_Appl_Scl_Rx_Msg01();
    const auto st = [](bool f) { return f ? kFailed : kPassed; };
    SCOPED_TRACE(testing::Message() << "s04 " << int(c.s04) << " s05 " << int(c.s05) << " s16 " << c.s16);
    EXPECT_EQ(ApplPort_Msg01Sig05Bit, c.port05 == kKeep ? 33 : c.port05);
    EXPECT_EQ(ApplPort_Msg01Sig16Bit, c.port16);
    // The reports must come in ascending order of event id, one for each event on each call.
    EXPECT_EQ(g_reports, (std::vector<Report>{{58u, st(c.f58), 0u, 0u},
                                              {59u, st(c.f59), 0u, 0u},
                                              {60u, st(c.f60), 0u, 0u},
                                              {61u, st(c.f61), 0u, 0u},
                                              {62u, st(c.f62), 0u, 0u}}));
  }
}

TEST_F(RxScaling, Msg02GroupWithoutItsPduIsADevelopmentError) {
  ApplPort_Msg02Sig05Bit = 99u;
  ApplPort_Msg02Sig08Bit = 99u;
  ComScl_Appl_RawSigGrp_Msg02SigGroup01_st.ComScl_Appl_RawSignal_Msg02Sig08Bit_u8 = 0u;
  // The group claims new data while its PDU has only old data. This is a contradiction, since the
  // group arrives inside the PDU; the function reports it to Det and stops before it converts or
  // reports anything to Dem.
  ComScl_Appl_RxSigGrpFlags_au8[ComScl_Appl_RxSigGrp_Msg02SigGroup01] = kNew;
  ComScl_Appl_RxPduFlags_au8[2] = COMSCL_APPL_FLAG_VALID_ONCE;
  ComScl_Appl_Scl_Rx_Msg02();
  EXPECT_EQ(g_det, (std::vector<std::tuple<uint16, uint8, uint8, uint8>>{{255u, 44u, 1u, 2u}}));
  EXPECT_TRUE(g_reports.empty());
  EXPECT_EQ(ApplPort_Msg02Sig05Bit, 99u);
  EXPECT_EQ(ApplPort_Msg02Sig08Bit, 99u);
  // Msg14 and Msg24 end the same way
  ComScl_Appl_RxSigGrpFlags_au8[ComScl_Appl_RxSigGrp_Msg14SigGroup01] = kNew;
  // The PDU flags of Msg14 and Msg24 are still 0 from SetUp, so a PDU that was never received
  // counts as missing in the same way.
  ComScl_Appl_RxSigGrpFlags_au8[ComScl_Appl_RxSigGrp_Msg24SigGroup01] = kNew;
  ApplPort_Msg14Sig01Bit = 99u;
  ApplPort_Msg24Sig10Bit = 99u;
  ComScl_Appl_Scl_Rx_Msg14();
  ComScl_Appl_Scl_Rx_Msg24();
  // One error from Msg02 and one each from the two calls above.
  EXPECT_EQ(g_det.size(), 3u);
  EXPECT_EQ(ApplPort_Msg14Sig01Bit, 99u);
  EXPECT_EQ(ApplPort_Msg24Sig10Bit, 99u);
}

TEST_F(RxScaling, Msg02ConvertsItsGroupOnlyWithNewGroupData) {
  auto& g = ComScl_Appl_RawSigGrp_Msg02SigGroup01_st;
  struct Case {
    uint8 gflags, raw08;
    uint8 port08;
    Dem_EventStatusType status;
  };
  // The order matters: the 17 converted in the third case is what the port has to keep in the last
  // two, although the raw value is 0 by then. The raw value 0 would fail the check, so the pass in
  // the fourth case shows that it is not evaluated without new group data.
  const Case cases[] = {
      {kNew, 0u, 255u, kFailed},
      {kNew, 255u, 254u, kPassed},
      {kNew, 17u, 17u, kPassed},
      {COMSCL_APPL_FLAG_VALID_ONCE, 0u, 17u, kPassed},  // group quiet: port keeps, check passes
      {0u, 0u, 17u, kFailed},                         // group never valid: check fails
  };
  for (const Case& c : cases) {
    g_reports.clear();
    g.ComScl_Appl_RawSignal_Msg02Sig08Bit_u8 = c.raw08;
    ComScl_Appl_RxSigGrpFlags_au8[ComScl_Appl_RxSigGrp_Msg02SigGroup01] = c.gflags;
    // The PDU itself always has new data here; otherwise a case with new group data would end in
    // the development error tested above.
    ComScl_Appl_RxPduFlags_au8[2] = kNew;
    ComScl_Appl_Scl_Rx_Msg02();
    EXPECT_EQ(ApplPort_Msg02Sig08Bit, c.port08) << int(c.raw08);
    EXPECT_EQ(g_reports, (std::vector<Report>{{63u, c.status, 0u, 0u}})) << int(c.gflags) << " " << int(c.raw08);
  }
  // The group flags are still 0 from the last case, so this signal is converted on the PDU's flag
  // alone. Its valid raw values do not form one interval: 10, 15, 20 and 31 give 1, while 16, 26
  // and 30 in between give 255. The value 32 is too large for five bits and gives 0.
  TABLE(ComScl_Appl_Scl_Rx_Msg02, 2, Msg02Sig05Bit, u8, ApplPort_Msg02Sig05Bit, nullptr, 77,
        {{0, 255}, {9, 255}, {10, 1}, {15, 1}, {16, 255}, {20, 1}, {26, 255}, {30, 255}, {31, 1}, {32, 0}});
  // The result depends on which half of the byte range the raw value is in; 127 and 128 are the
  // two sides of the border.
  TABLE(ComScl_Appl_Scl_Rx_Msg02, 2, Msg02Sig08Bit_Checksum, u8, ApplPort_Msg02Sig08Bit_Checksum, nullptr, 77,
        {{0, 8}, {127, 8}, {128, 7}, {255, 7}});
}

// Msg02Sig04Bit's row is of the form A + B x: computed without division, so
// a working row whose denominator a tool has cleared still gives A + B x.
TEST_F(RxScaling, Msg02Sig04BitUsesTheShortcutForm) {
  ConstantRows();
  // The constant row is raw - 8, which maps the four-bit range 0 to 15 to -8 to 7. The value 16 is
  // out of range and gives 0.
  TABLE(ComScl_Appl_Scl_Rx_Msg02, 2, Msg02Sig04Bit, u8, ApplPort_Msg02Sig04Bit, nullptr, 77,
        {{0, -8}, {8, 0}, {15, 7}, {16, 0}});
  // With C and D at 0, raw 3 has to give 7 + 2 * 3 = 13. A division would meet a zero denominator
  // and return the upper limit for each of the three raw values.
  Row(16, 7, 2, 0, 0);
  TABLE(ComScl_Appl_Scl_Rx_Msg02, 2, Msg02Sig04Bit, u8, ApplPort_Msg02Sig04Bit, nullptr, 77,
        {{0, 7}, {3, 13}, {15, 37}});
}

TEST_F(RxScaling, FixedValuesAndRangesOfThePlainPdus) {
  // Two different rules meet at the top of the range: 16383 still fits fourteen bits and is
  // limited to 16382, while 16384 does not fit and gives 0. Many tables below end with the same
  // kind of pair.
  TABLE(ComScl_Appl_Scl_Rx_Msg04, 4, Msg04Sig14Bit, u16, ApplPort_Msg04Sig14Bit, nullptr, 77,
        {{0, 0}, {16382, 16382}, {16383, 16382}, {16384, 0}});
  TABLE(ComScl_Appl_Scl_Rx_Msg04, 4, Msg04Sig08Bit, u8, ApplPort_Msg04Sig08Bit, nullptr, 77, {{126, 126}, {255, 126}});
  TABLE(ComScl_Appl_Scl_Rx_Msg05, 5, Msg05Sig10Bit, u16, ApplPort_Msg05Sig10Bit, &ComScl_Appl_ApplPort_Msg05Sig10Bit_l,
        77, {{249, kKeep}, {250, 0}, {251, kKeep}, {252, 65535}, {511, 65535}, {512, kKeep}});
  TABLE(ComScl_Appl_Scl_Rx_Msg05, 5, Msg05Sig11Bit, u16, ApplPort_Msg05Sig11Bit, nullptr, 77,
        {{1, 0}, {2, 65535}, {1023, 65535}, {1024, 0}});
  // In-range values are limited to 59 to 498, but the out-of-range 1024 gives 0, which is below
  // the lower limit; the limits are not applied to it.
  TABLE(ComScl_Appl_Scl_Rx_Msg06, 6, Msg06Sig10Bit, u16, ApplPort_Msg06Sig10Bit, nullptr, 77,
        {{0, 59}, {100, 100}, {1023, 498}, {1024, 0}});
  // Three steps and no scaling: the negative values give the lowest port value, 0 to 100 gives 7,
  // and larger ones give the highest.
  TABLE(ComScl_Appl_Scl_Rx_Msg07, 7, Msg07Sig13Bit, s16, ApplPort_Msg07Sig13Bit, nullptr, 77,
        {{-4097, 0}, {-4096, -32768}, {-1, -32768}, {0, 7}, {100, 7}, {101, 32767}, {4095, 32767}, {4096, 0}});
  // 143 is the single raw value that gives a reading, 341; its neighbours on both sides already
  // give the ends of the port's range.
  TABLE(ComScl_Appl_Scl_Rx_Msg07, 7, Msg07Sig14Bit, s16, ApplPort_Msg07Sig14Bit, nullptr, 77,
        {{-8193, 0}, {142, -32768}, {143, 341}, {144, 32767}, {8192, 0}});
  TABLE(ComScl_Appl_Scl_Rx_Msg03, 3, Msg03Sig01Bit, s8, ApplPort_Msg03Sig01Bit, nullptr, 77, {{-1, 1}, {0, 0}});
  TABLE(ComScl_Appl_Scl_Rx_Msg03, 3, Msg03Sig08Bit, s8, ApplPort_Msg03Sig08Bit, nullptr, 77,
        {{-128, -128}, {-37, -128}, {-36, 0}, {35, 0}, {36, 127}});
  TABLE(ComScl_Appl_Scl_Rx_Msg08, 8, Msg08Sig15Bit, u16, ApplPort_Msg08Sig15Bit, nullptr, 77,
        {{32767, 32766}, {32768, 0}});
  TABLE(ComScl_Appl_Scl_Rx_Msg15, 15, Msg15Sig09Bit, s16, ApplPort_Msg15Sig09Bit, nullptr, 77,
        {{-257, 0}, {-256, -256}, {255, 255}, {256, 0}});
  TABLE(ComScl_Appl_Scl_Rx_Msg17, 17, Msg17Sig32Bit, s32, ApplPort_Msg17Sig32Bit, nullptr, 77,
        {{399, INT32_MIN}, {400, 400}, {401, INT32_MAX}});
  // The negative raw values -8388608 and -1 give the upper limit 400, as a very large unsigned
  // number would, and not 0.
  TABLE(ComScl_Appl_Scl_Rx_Msg17, 17, Msg17Sig24Bit, s32, ApplPort_Msg17Sig24Bit, nullptr, 77,
        {{-8388609, 0}, {-8388608, 400}, {-1, 400}, {0, 0}, {400, 400}, {401, 400}, {8388608, 0}});
  // The highest raw value gives 0, not a limited value; the one just below it is passed on
  // unchanged.
  TABLE(ComScl_Appl_Scl_Rx_Msg18, 18, Msg18Sig32Bit, u32, ApplPort_Msg18Sig32Bit, nullptr, 77,
        {{4294967294u, 4294967294u}, {4294967295u, 0}});
  TABLE(ComScl_Appl_Scl_Rx_Msg18, 18, Msg18Sig24Bit, u32, ApplPort_Msg18Sig24Bit, nullptr, 77,
        {{16777215, 16777214}, {16777216, 0}});
  TABLE(ComScl_Appl_Scl_Rx_Msg19, 19, Msg19Sig24Bit, s32, ApplPort_Msg19Sig24Bit, nullptr, 77,
        {{-8388609, 0}, {-8388608, -8388608}, {8388608, 0}});
  TABLE(ComScl_Appl_Scl_Rx_Msg22_Rx, 22, Msg22Sig24Bit, u32, ApplPort_Msg22Sig24Bit, nullptr, 77,
        {{9999999, 9999999}, {10000000, 9999999}, {16777216, 0}});
  TABLE(ComScl_Appl_Scl_Rx_Msg22_Rx, 22, Msg22Sig10Bit, u16, ApplPort_Msg22Sig10Bit, nullptr, 77,
        {{1000, 0}, {1001, 65535}, {1023, 65535}, {1024, 0}});
  // Msg30 has its flags at index 26, because the index counts the received PDUs and does not
  // follow the message number.
  TABLE(ComScl_Appl_Scl_Rx_Msg30, 26, Msg30Sig12Bit, u16, ApplPort_Msg30Sig12Bit, &ComScl_Appl_ApplPort_Msg30Sig12Bit_l,
        77, {{0, kKeep}, {1, 200}, {5, 200}, {200, 200}, {201, kKeep}});
  // Accepted values stand apart from each other: 67, 122, 179 and 200 give 255, while 68 and 180,
  // directly next to two of them, keep the port.
  TABLE(ComScl_Appl_Scl_Rx_Msg30, 26, Msg30Sig24Bit, u32, ApplPort_Msg30Sig24Bit, &ComScl_Appl_ApplPort_Msg30Sig24Bit_l,
        77, {{0, kKeep}, {67, 255}, {68, kKeep}, {122, 255}, {179, 255}, {180, kKeep}, {200, 255}});
  TABLE(ComScl_Appl_Scl_Rx_Msg12, 12, Msg12Sig04Bit, u8, ApplPort_Msg12Sig04Bit, nullptr, 77,
        {{0, 0}, {1, 36}, {12, 36}, {13, 0}});
}

TEST_F(RxScaling, ConvertedSignalsWithTheWorkingTableAtZero) {
  // a row at zero gives 0 inside its interval, or the signal's lower limit
  TABLE(ComScl_Appl_Scl_Rx_Msg09, 9, Msg09Sig16Bit, u16, ApplPort_Msg09Sig16Bit, nullptr, 77,
        {{100, 0}, {16383, 0}, {16384, 0}});
  // 222 at raw 296 to 337 is the lower limit, which replaces the 0 of the empty row. From 338 on
  // the result is the upper value 253, whatever the row holds.
  TABLE(ComScl_Appl_Scl_Rx_Msg10, 10, Msg10Sig16Bit, u16, ApplPort_Msg10Sig16Bit, nullptr, 77,
        {{0, 222}, {295, 222}, {296, 222}, {300, 222}, {337, 222}, {338, 253}, {400, 253}});
  TABLE(ComScl_Appl_Scl_Rx_Msg12, 12, Msg12Sig02Bit, u8, ApplPort_Msg12Sig02Bit, nullptr, 77,
        {{0, 36}, {3, 36}, {4, 0}});
  TABLE(ComScl_Appl_Scl_Rx_Msg12, 12, Msg12Sig05Bit, u8, ApplPort_Msg12Sig05Bit, nullptr, 77, {{31, 45}, {32, 0}});
  // The converted interval is 18 to 250 and shows its lower limit 59; outside it the port gets 0,
  // so the two can be told apart even with an empty row.
  TABLE(ComScl_Appl_Scl_Rx_Msg16, 16, Msg16Sig32Bit, u32, ApplPort_Msg16Sig32Bit, nullptr, 77,
        {{17, 0}, {18, 59}, {100, 59}, {250, 59}, {251, 0}, {300, 0}});
  TABLE(ComScl_Appl_Scl_Rx_Msg16, 16, Msg16Sig24Bit, u32, ApplPort_Msg16Sig24Bit, &ComScl_Appl_ApplPort_Msg16Sig24Bit_l,
        77, {{0, 42}, {420, 42}, {421, kKeep}});
  TABLE(ComScl_Appl_Scl_Rx_Msg11, 11, Msg11Sig16Bit, s16, ApplPort_Msg11Sig16Bit, nullptr, 77,
        {{9, -32768}, {10, 222}, {217, 222}, {218, 32767}});
  // Outside 20 to 252 the port gets 65535 as long as the raw value fits nine bits, and 0 beyond
  // that.
  TABLE(ComScl_Appl_Scl_Rx_Msg14, 14, Msg14Sig09Bit, u16, ApplPort_Msg14Sig09Bit, nullptr, 77,
        {{19, 65535}, {20, 33}, {252, 33}, {253, 65535}, {511, 65535}, {512, 0}});
  TABLE(ComScl_Appl_Scl_Rx_Msg14, 14, Msg14Sig12Bit, u16, ApplPort_Msg14Sig12Bit, &ComScl_Appl_ApplPort_Msg14Sig12Bit_l,
        77, {{80, kKeep}, {81, 45}, {432, 45}, {433, kKeep}});
  TABLE(ComScl_Appl_Scl_Rx_Msg20_Rx, 20, Msg20Sig20Bit, u32, ApplPort_Msg20Sig20Bit, nullptr, 77,
        {{1000, 0}, {1048576, 0}});
  TABLE(ComScl_Appl_Scl_Rx_Msg21_Rx, 21, Msg21Sig32Bit, s32, ApplPort_Msg21Sig32Bit, &ComScl_Appl_ApplPort_Msg21Sig32Bit_l,
        77, {{-1000001, kKeep}, {-1000000, 0}, {10000000, 0}, {10000001, kKeep}});
  TABLE(ComScl_Appl_Scl_Rx_Msg23_Rx, 23, Msg23Sig16Bit, u16, ApplPort_Msg23Sig16Bit, nullptr, 77,
        {{65429, 0}, {65430, 32767}});
}

TEST_F(RxScaling, ConvertedSignalsWithLiveRows) {
  ConstantRows();
  // Row 24 is 59035 * raw / 16384: raw 1 gives 3.6, which rounds to 4.
  TABLE(ComScl_Appl_Scl_Rx_Msg09, 9, Msg09Sig16Bit, u16, ApplPort_Msg09Sig16Bit, nullptr, 77,
        {{1, 4}, {16383, 59031}, {16384, 0}});
  // The row is 100 + 50 * raw, so the largest twenty-bit value gives 50 * 1048575 + 100 =
  // 52428850, well beyond 16 bits.
  TABLE(ComScl_Appl_Scl_Rx_Msg20_Rx, 20, Msg20Sig20Bit, u32, ApplPort_Msg20Sig20Bit, nullptr, 77,
        {{0, 100}, {1000, 50100}, {1048575, 52428850}});
  // The row is -10 - 5 * raw, so the sign flips: -3 gives 5, and 524287 gives -2621445.
  TABLE(ComScl_Appl_Scl_Rx_Msg21_Rx, 21, Msg21Sig20Bit, s32, ApplPort_Msg21Sig20Bit, nullptr, 77,
        {{-3, 5}, {0, -10}, {524287, -2621445}, {524288, 0}});
  // 310 * 3 / 4 is 232.5 and rounds up to 233; 296 gives exactly the lower limit 222, and 337
  // gives 252.75, so 253.
  Row(25, 0, 3, 4, 0);  // 3/4 raw, limited to 222..253
  TABLE(ComScl_Appl_Scl_Rx_Msg10, 10, Msg10Sig16Bit, u16, ApplPort_Msg10Sig16Bit, nullptr, 77,
        {{295, 222}, {296, 222}, {310, 233}, {337, 253}, {338, 253}});
  // a calibration value whose quotient leaves 32 bits saturates at the top
  Row(24, INT32_MIN, 0, -1, 0);
  TABLE(ComScl_Appl_Scl_Rx_Msg09, 9, Msg09Sig16Bit, u16, ApplPort_Msg09Sig16Bit, nullptr, 77, {{100, 65535}});
  Row(30, 0, 6291456, 11324621, 6501171);  // raw / (1.8 + 1.0333 raw), lower limit 45
  // At raw 81 the quotient is 509607936 / 537919472 = 0.95, which rounds to 1 and is then raised
  // to the lower limit 45.
  TABLE(ComScl_Appl_Scl_Rx_Msg14, 14, Msg14Sig12Bit, u16, ApplPort_Msg14Sig12Bit, &ComScl_Appl_ApplPort_Msg14Sig12Bit_l,
        77, {{81, 45}});
}

TEST_F(RxScaling, Msg23BitFieldsAndChecks) {
  struct Case {
    uint8 b0, b1, b5, start;
    uint8 port;
    bool f73, f74, f75;
  };
  // The function changes single bits of the staging copy, so the start value matters. With 0xFF
  // and the fields 1, 0, 0, bits 2, 3, 4 and 7 survive as 0x9C, bit 0 is set and bits 1, 5 and 6
  // are cleared, which gives 0x9D. A b5 of 2 leaves bits 5 and 6 of 0x60 standing and fails event
  // 73. A b5 of 4 fails the three events together, although b0 and b1 are good.
  const Case cases[] = {
      {0, 0, 0, 0x00, 0x61, false, true, true},
      {1, 1, 0, 0x00, 0x03, false, false, false},
      {1, 1, 1, 0x00, 0x23, false, false, false},
      {1, 1, 2, 0x60, 0x63, true, false, false},
      {1, 1, 3, 0x60, 0x03, true, false, false},
      {1, 0, 0, 0xFF, 0x9D, false, true, false},
      {1, 1, 4, 0x00, 0x03, true, true, true},
  };
  for (const Case& c : cases) {
    g_reports.clear();
    ComScl_Appl_ApplPort_Msg23Sig08Bit_l = c.start;
    ComScl_Appl_RawSignal_Msg23Sig08Bit_b0_Rx_u8 = c.b0;
    ComScl_Appl_RawSignal_Msg23Sig08Bit_b1_Rx_u8 = c.b1;
    ComScl_Appl_RawSignal_Msg23Sig08Bit_b5_Rx_u8 = c.b5;
    ComScl_Appl_RxPduFlags_au8[23] = kNew;
    ComScl_Appl_Scl_Rx_Msg23_Rx();
    const auto st = [](bool f) { return f ? kFailed : kPassed; };
    EXPECT_EQ(ApplPort_Msg23Sig08Bit, c.port) << int(c.b0) << int(c.b1) << int(c.b5);
    EXPECT_EQ(g_reports,
              (std::vector<Report>{{73u, st(c.f73), 0u, 0u}, {74u, st(c.f74), 0u, 0u}, {75u, st(c.f75), 0u, 0u}}));
  }
  // bits 12..8 from field 1 below 32 (else they keep), bits 7..0 from field 2
  ComScl_Appl_ApplPort_Msg23BitFieldU16_l = 0xE000u;
  // The three top bits come from the start value 0xE000: 0xE000 + 0x1500 + 0xA5 = 0xF5A5.
  ComScl_Appl_RawSignal_Msg23BitField01_Rx_u8 = 0x15u;
  ComScl_Appl_RawSignal_Msg23BitField02_Rx_u8 = 0xA5u;
  ComScl_Appl_RxPduFlags_au8[23] = kNew;
  ComScl_Appl_Scl_Rx_Msg23_Rx();
  EXPECT_EQ(ApplPort_Msg23BitFieldU16, 0xF5A5u);
  // 32 needs a sixth bit, so the 0x15 from the first call stays in bits 12 to 8, and only the low
  // byte changes, from 0xA5 to 0x01.
  ComScl_Appl_RawSignal_Msg23BitField01_Rx_u8 = 32u;
  ComScl_Appl_RawSignal_Msg23BitField02_Rx_u8 = 0x01u;
  // The flag byte is not set again. The scaling function leaves it as it is, so this second call
  // still counts as having new data.
  ComScl_Appl_Scl_Rx_Msg23_Rx();
  EXPECT_EQ(ApplPort_Msg23BitFieldU16, 0xF501u);
}

TEST_F(RxScaling, Msg13CalloutsDecideThePorts) {
  ApplPort_Msg13Sig04Bit = 99;
  ApplPort_Msg13Sig05Bit = 99;
  // 20 and 16 are raw values for which the two ports must be left at their marker 99.
  ComScl_Appl_RawSignal_Msg13Sig04Bit_Rx_s8 = 20;
  ComScl_Appl_RawSignal_Msg13Sig05Bit_Rx_s8 = 16;
  ComScl_Appl_RxPduFlags_au8[13] = kNew;
  ComScl_Appl_Scl_Rx_Msg13();
  EXPECT_EQ(ApplPort_Msg13Sig04Bit, 99);
  EXPECT_EQ(ApplPort_Msg13Sig05Bit, 99);
  // These four results appear although the test gives no raw value for their signals.
  EXPECT_EQ(ApplPort_Msg13Sig08Bit, 10);
  EXPECT_EQ(ApplPort_Msg13Sig09Bit, 5);
  EXPECT_EQ(ApplPort_Msg13Sig12Bit, 7);
  EXPECT_EQ(ApplPort_Msg13Sig16Bit, 9);
  ComScl_Appl_RawSignal_Msg13Sig04Bit_Rx_s8 = 7;
  // 15 and, further down, -16 are the two ends of the signed five-bit range, and the 16 used
  // before is the first value above it. The port tells them apart as 2 and 3.
  ComScl_Appl_RawSignal_Msg13Sig05Bit_Rx_s8 = 15;
  ComScl_Appl_Scl_Rx_Msg13();
  EXPECT_EQ(ApplPort_Msg13Sig04Bit, 1);
  EXPECT_EQ(ApplPort_Msg13Sig05Bit, 2);
  ComScl_Appl_RawSignal_Msg13Sig05Bit_Rx_s8 = -16;
  ComScl_Appl_Scl_Rx_Msg13();
  EXPECT_EQ(ApplPort_Msg13Sig05Bit, 3);
}

TEST_F(RxScaling, Msg24ConvertsGroupMembersWithNewGroupData) {
  auto& g = ComScl_Appl_RawSigGrp_Msg24SigGroup01_st;
  g.ComScl_Appl_RawSignal_Msg24Sig12Bit_u16 = 4096u;
  g.ComScl_Appl_RawSignal_Msg24Sig16Bit_u16 = 5000u;
  ApplPort_Msg24Sig12Bit = 9u;
  ApplPort_Msg24Sig16Bit = 9u;
  ComScl_Appl_RxPduFlags_au8[24] = kNew;
  // The PDU has new data but its group does not, so the group's member must not reach the port
  // yet.
  ComScl_Appl_Scl_Rx_Msg24();
  EXPECT_EQ(ApplPort_Msg24Sig16Bit, 9u);
  ComScl_Appl_RxSigGrpFlags_au8[ComScl_Appl_RxSigGrp_Msg24SigGroup01] = kNew;
  ComScl_Appl_Scl_Rx_Msg24();
  // 4096 is one more than twelve bits can hold and gives 0, while the 5000 of the sixteen-bit
  // member passes unchanged.
  EXPECT_EQ(ApplPort_Msg24Sig12Bit, 0u);
  EXPECT_EQ(ApplPort_Msg24Sig16Bit, 5000u);
}

// Random raw values and random factor rows through all 26 functions: with the
// sanitizers this shows that no raw value of any width meets undefined
// behaviour, whatever a calibration tool wrote into the working table.
TEST_F(RxScaling, RandomRawValuesAndRowsThroughEveryFunction) {
  void (*const fns[])(void) = {
      ComScl_Appl_Scl_Rx_Msg00_Rx, ComScl_Appl_Scl_Rx_Msg01, ComScl_Appl_Scl_Rx_Msg02, ComScl_Appl_Scl_Rx_Msg03,
      ComScl_Appl_Scl_Rx_Msg04,    ComScl_Appl_Scl_Rx_Msg05, ComScl_Appl_Scl_Rx_Msg06, ComScl_Appl_Scl_Rx_Msg07,
      ComScl_Appl_Scl_Rx_Msg08,    ComScl_Appl_Scl_Rx_Msg09, ComScl_Appl_Scl_Rx_Msg10, ComScl_Appl_Scl_Rx_Msg11,
      ComScl_Appl_Scl_Rx_Msg12,    ComScl_Appl_Scl_Rx_Msg13, ComScl_Appl_Scl_Rx_Msg14, ComScl_Appl_Scl_Rx_Msg15,
      ComScl_Appl_Scl_Rx_Msg16,    ComScl_Appl_Scl_Rx_Msg17, ComScl_Appl_Scl_Rx_Msg18, ComScl_Appl_Scl_Rx_Msg19,
      ComScl_Appl_Scl_Rx_Msg20_Rx, ComScl_Appl_Scl_Rx_Msg21_Rx, ComScl_Appl_Scl_Rx_Msg22_Rx,
      ComScl_Appl_Scl_Rx_Msg23_Rx, ComScl_Appl_Scl_Rx_Msg24,   ComScl_Appl_Scl_Rx_Msg30};
  // Guards the hand-written list: if an entry is dropped or added without changing the count, the
  // build stops.
  static_assert(sizeof(fns) / sizeof(fns[0]) == 26u);
  std::mt19937 rng(2671);
  auto fill = [&](void* p, size_t n) {
    auto* b = static_cast<uint8*>(p);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8>(rng());
  };
  // Next to the usual extremes, the two values just beyond 2^30 are included. Twice their size no
  // longer fits a signed 32-bit number, which is where rounding by a doubled remainder would
  // overflow.
  const int32_t edges[] = {0, 1, -1, INT32_MIN, INT32_MAX, 0x40000001, -0x40000001};
  for (int round = 0; round < 3000; ++round) {
    for (auto& row : ComScl_Appl_Scl_Factors) {
      int32_t* f[] = {&row.FactorA, &row.FactorB, &row.FactorC, &row.FactorD};
      for (int32_t* v : f) *v = (rng() % 3 == 0) ? edges[rng() % 7] : static_cast<int32_t>(rng());
    }
// Each entry of the .def names a raw variable by name and type, and the other four arguments are
// not needed here. A signal added to the list is therefore filled without a change to this test.
#define COMSCL_RAW(period, index, id, name, type, sw) \
  fill(&ComScl_Appl_RawSignal_##name##_Rx_##type, sizeof(ComScl_Appl_RawSignal_##name##_Rx_##type));
#include "ComScl_Appl_RawSignals.def"
    // The random byte is cut to its lowest bit, so that this boolean signal holds 0 or 1 as a real
    // one would.
    ComScl_Appl_RawSignal_Msg00Sig01Bit_Rx_b &= 1u;
    fill(&ComScl_Appl_RawSigGrp_Msg02SigGroup01_st, sizeof(ComScl_Appl_RawSigGrp_Msg02SigGroup01_st));
    fill(&ComScl_Appl_RawSigGrp_Msg14SigGroup01_st, sizeof(ComScl_Appl_RawSigGrp_Msg14SigGroup01_st));
    fill(&ComScl_Appl_RawSigGrp_Msg24SigGroup01_st, sizeof(ComScl_Appl_RawSigGrp_Msg24SigGroup01_st));
    // Random flags lead the functions through new, old, failed and never-received PDUs, and
    // through groups whose flags contradict those of their PDU.
    fill(ComScl_Appl_RxPduFlags_au8, sizeof(ComScl_Appl_RxPduFlags_au8));
    fill(ComScl_Appl_RxSigGrpFlags_au8, sizeof(ComScl_Appl_RxSigGrpFlags_au8));
    for (auto fn : fns) fn();
    // every limited port stays inside its limits whatever the row
    if (ComScl_Appl_RxPduFlags_au8[10] & COMSCL_APPL_FLAG_NEW_VALID) {
      // Checked only if the PDU had new data. Without it the port is not written and may still
      // hold a value from before this round.
      ASSERT_GE(ApplPort_Msg10Sig16Bit, 222u);
      ASSERT_LE(ApplPort_Msg10Sig16Bit, 253u);
    }
    if (ComScl_Appl_RxPduFlags_au8[0] & COMSCL_APPL_FLAG_NEW_VALID) {
      // The angle has a lower and an upper limit of its own, and random rows must not push it past
      // either.
      ASSERT_GE(NMSG_Sas_ST.SteeringWheelAngle_SW, -26624);
      ASSERT_LE(NMSG_Sas_ST.SteeringWheelAngle_SW, 26624);
    }
  }
  // The reports piled up over the 3000 rounds are not evaluated, so they are dropped here.
  g_reports.clear();
}

}  // namespace
