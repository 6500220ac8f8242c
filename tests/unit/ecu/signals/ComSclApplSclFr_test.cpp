// Receive scaling of the FlexRay PDUs, with recording fakes of Com and Det.
// Expected values come from the rules as listed per signal and, for the
// factor rows, from the tests' own model of the arithmetic.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "Com.h"
#include "ComScl_Appl_Data.h"
#include "ComScl_Appl_Ports.h"
#include "ComScl_Appl_Scl.h"
#include "Det.h"

namespace {
// Reports in the order they arrive, each as module, instance, API and error id. The fixture
// empties it before each test.
std::vector<std::tuple<uint16, uint8, uint8, uint8>> g_det;
}  // namespace

extern "C" {
// Stores the report and returns normally, so the function under test carries on after an error and
// the test can then look at the ports as well.
Std_ReturnType Det_ReportError(uint16 ModuleId, uint8 InstanceId, uint8 ApiId, uint8 ErrorId) {
  g_det.emplace_back(ModuleId, InstanceId, ApiId, ErrorId);
  return E_OK;
}
// The Com fakes report success but leave the buffer untouched; the tests put their raw values
// straight into the raw signal variables.
uint8 Com_ReceiveSignal(Com_SignalIdType, void*) { return E_OK; }
uint8 Com_ReceiveSignalGroup(Com_SignalGroupIdType) { return E_OK; }
void Com_ReceiveShadowSignal(Com_SignalIdType, void*) {}
}

namespace {

// (A + B x) / (C + D x) with positive coefficients and small x, rounded to
// nearest, limited to lo..hi: enough for the rows these tests write.
int64_t Model(int64_t a, int64_t b, int64_t c, int64_t d, int64_t x, int64_t lo, int64_t hi) {
  const int64_t n = a + b * x;
  const int64_t den = c + d * x;
  // Adding half the denominator before the truncating division rounds to nearest, with halves
  // going up: for 2 x / 4 and x = 3, n is 6 and den is 4, so (12 + 4) / 8 gives 2. With a negative
  // numerator the truncation towards zero would round differently, hence the restriction to
  // positive coefficients.
  const int64_t q = (n == 0) ? 0 : (2 * n + den) / (2 * den);
  return q < lo ? lo : (q > hi ? hi : q);
}

// A PDU or group counts as freshly received only with the new-data bit; the valid-once bit alone
// is used below as the state without new data.
constexpr uint8 kNew = COMSCL_APPL_FLAG_NEW_VALID | COMSCL_APPL_FLAG_VALID_ONCE;
constexpr int64_t kKeep = INT64_MIN;

// Each test starts with a zeroed working table, cleared flags and no recorded errors. Raw signals
// and ports are not reset, so a test has to set every raw value and port marker its result depends
// on, including the signals that influence another one's port.
class FrRxScaling : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(ComScl_Appl_Scl_Factors, 0, sizeof(ComScl_Appl_Scl_Factors));
    std::memset(ComScl_Appl_RxPduFlags_au8, 0, sizeof(ComScl_Appl_RxPduFlags_au8));
    std::memset(ComScl_Appl_RxSigGrpFlags_au8, 0, sizeof(ComScl_Appl_RxSigGrpFlags_au8));
    g_det.clear();
  }
  // Loads the constant factors over the zeroed table, for tests that need the real rows.
  static void ConstantRows() {
    std::memcpy(ComScl_Appl_Scl_Factors, ComScl_Appl_Scl_Factors_acst, sizeof(ComScl_Appl_Scl_Factors));
  }
  // Writes one live row with shift 0, so that the result is simply (a + b x) / (c + d x) on the
  // given integers.
  static void Row(unsigned k, int32_t a, int32_t b, int32_t c, int32_t d) {
    ComScl_Appl_Scl_Factors[k] = {0u, a, b, c, d};
  }
};

// One signal of one function: the raw value goes in, the port is read back.
template <typename Raw>
struct SigCase {
  Raw raw;
  int64_t expected;  // kKeep: the port keeps its previous value
};

// Runs the whole PDU function once per case and checks a single port. The port is set back to the
// marker first, so a port that is not written shows the marker instead of the previous case's
// result. Other raw values and the signal group flags stay as the test left them, which is how the
// tables below choose the state of a dependent signal.
template <typename Raw, typename Port, size_t N>
void RunTable(const char* name, uint8 pdu, void (*fn)(void), Raw& raw, Port& port, const SigCase<Raw> (&cases)[N],
              Port marker) {
  for (const auto& c : cases) {
    port = marker;
    raw = c.raw;
    ComScl_Appl_RxPduFlags_au8[pdu] = kNew;
    fn();
    const int64_t want = (c.expected == kKeep) ? static_cast<int64_t>(marker) : c.expected;
    EXPECT_EQ(static_cast<int64_t>(port), want) << name << " raw " << static_cast<int64_t>(c.raw);
  }
}
// The case list is taken as variadic arguments because commas inside braces still split macro
// arguments. The marker is cast to the port's type so that both uses of Port in RunTable deduce
// the same type. A raw constant that does not fit the signal's type is a narrowing error in the
// braces and does not compile.
#define TABLE(fn, pdu, raw, port, marker, ...)                                  \
  do {                                                                          \
    const SigCase<std::remove_reference_t<decltype(raw)>> cases_[] = __VA_ARGS__; \
    RunTable(#port, pdu, fn, raw, port, cases_, static_cast<decltype(port)>(marker)); \
  } while (0)

// Pastes the name of a raw signal variable from signal and type suffix; the suffix has to be the
// one the variable was declared with, or the name does not exist.
#define RAW(name, type) ComScl_Appl_RawSignal_##name##_Rx_##type

TEST_F(FrRxScaling, NoNewDataWritesNoPort) {
  ApplPort_FrPdu14Sig16Bit = 1234u;
  RAW(FrPdu14Sig16Bit, u16) = 5u;
  // The valid-once bit without the new-data bit: the raw value 5 is waiting, yet the port has to
  // keep 1234.
  ComScl_Appl_RxPduFlags_au8[37] = COMSCL_APPL_FLAG_VALID_ONCE;
  ComScl_Appl_Scl_Rx_FrPdu14();
  EXPECT_EQ(ApplPort_FrPdu14Sig16Bit, 1234u);
  // The same raw value with the new-data bit set now reaches the port, which shows that the flag
  // alone held it back before.
  ComScl_Appl_RxPduFlags_au8[37] = kNew;
  ComScl_Appl_Scl_Rx_FrPdu14();
  EXPECT_EQ(ApplPort_FrPdu14Sig16Bit, 5u);
}

// Runs with the working table at zero, so no expected value relies on a factor. Most tables step
// over both ends of a signal's raw range: Sig05Bit accepts -16..15, so -17 and 16 give the
// substitute 1. Inside the range a value passes unchanged, is replaced by a fixed one, or is
// stored as its bit pattern.
TEST_F(FrRxScaling, FixedValuesRangesAndBitPatterns) {
  const auto F01 = ComScl_Appl_Scl_Rx_FrPdu01;
  TABLE(F01, 27, RAW(FrPdu01Sig02Bit, s8), ApplPort_FrPdu01Sig02Bit, 77,
        {{-3, 1}, {-2, 3}, {-1, 3}, {0, 0}, {1, 1}, {2, 1}});
  TABLE(F01, 27, RAW(FrPdu01Sig01Bit, s8), ApplPort_FrPdu01Sig01Bit, 77, {{-1, 1}, {0, 1}, {100, 1}});
  TABLE(F01, 27, RAW(FrPdu01Sig03Bit, s8), ApplPort_FrPdu01Sig03Bit, 77, {{-5, 1}, {-4, 7}, {-1, 7}, {3, 3}, {4, 1}});
  TABLE(F01, 27, RAW(FrPdu01Sig04Bit, s8), ApplPort_FrPdu01Sig04Bit, 77, {{-9, 1}, {-8, 255}, {7, 255}, {8, 1}});
  TABLE(F01, 27, RAW(FrPdu01Sig05Bit, s8), ApplPort_FrPdu01Sig05Bit, 77,
        {{-17, 1}, {-16, 31}, {0, 0}, {15, 15}, {16, 1}});
  // Here the full 8 bit range is valid, so there is no substitute; a negative value keeps its bits
  // and reads as unsigned, -1 as 255 and -128 as 128.
  TABLE(F01, 27, RAW(FrPdu01Sig08Bit, s8), ApplPort_FrPdu01Sig08Bit, 77, {{-1, 255}, {-128, 128}, {127, 127}});
  TABLE(F01, 27, RAW(FrPdu01Sig09Bit, s16), ApplPort_FrPdu01Sig09Bit, 77,
        {{-257, 1}, {-256, 512}, {-1, 512}, {0, 0}, {255, 255}, {256, 1}});
  // Four intervals meet here: negative values give 30000, 0..2 pass, 3..30001 give 30001, and from
  // 30002 on the raw value passes again. The cases sit on both sides of each border.
  TABLE(F01, 27, RAW(FrPdu01Sig16Bit, s16), ApplPort_FrPdu01Sig16Bit, 77,
        {{-32768, 30000}, {-5, 30000}, {-1, 30000}, {0, 0}, {2, 2}, {3, 30001}, {100, 30001}, {30001, 30001},
         {30002, 30002}, {32767, 32767}});
  const auto F05 = ComScl_Appl_Scl_Rx_FrPdu05;
  TABLE(F05, 28, RAW(FrPdu05Sig06Bit, s8), ApplPort_FrPdu05Sig06Bit, 77, {{-33, 1}, {-32, 63}, {31, 31}, {32, 1}});
  // 126 is the value next to the marker, so Sig11Bit still follows its own range rule.
  RAW(FrPdu05Sig07Bit, u8) = 126u;
  TABLE(F05, 28, RAW(FrPdu05Sig11Bit, s16), ApplPort_FrPdu05Sig11Bit, 77,
        {{-1025, 1}, {-1024, 11}, {1023, 11}, {1024, 1}});
  RAW(FrPdu05Sig07Bit, u8) = 127u;  // the marker of Sig07Bit overrides
  // 2000 lies outside -1024..1023 and would give 1 on its own; 65535 shows that the marker is
  // applied ahead of the range check.
  TABLE(F05, 28, RAW(FrPdu05Sig11Bit, s16), ApplPort_FrPdu05Sig11Bit, 77, {{0, 65535}, {2000, 65535}});
  TABLE(F05, 28, RAW(FrPdu05Sig13Bit, s16), ApplPort_FrPdu05Sig13Bit, 77, {{-4097, 1}, {-4096, 13}, {4095, 13}, {4096, 1}});
  TABLE(F05, 28, RAW(FrPdu05Sig14Bit, s16), ApplPort_FrPdu05Sig14Bit, 77, {{-8193, 1}, {-8192, 14}, {8191, 14}, {8192, 1}});
  const auto F13 = ComScl_Appl_Scl_Rx_FrPdu13;
  TABLE(F13, 36, RAW(FrPdu13Sig01Bit, s8), ApplPort_FrPdu13Sig01Bit, 77, {{-2, 1}, {-1, 255}, {0, 255}, {1, 1}});
  TABLE(F13, 36, RAW(FrPdu13Sig02Bit, s8), ApplPort_FrPdu13Sig02Bit, 77, {{-3, 1}, {-2, 0}, {1, 0}, {2, 1}});
  TABLE(F13, 36, RAW(FrPdu13Sig03Bit, s8), ApplPort_FrPdu13Sig03Bit, 77, {{-5, 1}, {-4, 5}, {3, 5}, {4, 1}});
  TABLE(F13, 36, RAW(FrPdu13Sig04Bit, s8), ApplPort_FrPdu13Sig04Bit, 77, {{-9, 1}, {-8, 15}, {7, 7}, {8, 1}});
  TABLE(F13, 36, RAW(FrPdu13Sig05Bit, s8), ApplPort_FrPdu13Sig05Bit, 77, {{-17, 1}, {-1, 31}, {15, 15}, {16, 1}});
  TABLE(F13, 36, RAW(FrPdu13Sig08Bit, s8), ApplPort_FrPdu13Sig08Bit, 77, {{-2, 254}, {5, 5}});
  // Negative values in range all read 4095, whereas Sig16Bit below keeps its bit pattern, so
  // -32768 becomes 32768.
  TABLE(F13, 36, RAW(FrPdu13Sig12Bit, s16), ApplPort_FrPdu13Sig12Bit, 77,
        {{-2049, 1}, {-2048, 4095}, {-1, 4095}, {0, 0}, {2047, 2047}, {2048, 1}});
  TABLE(F13, 36, RAW(FrPdu13Sig16Bit, s16), ApplPort_FrPdu13Sig16Bit, 77, {{-1, 65535}, {-32768, 32768}});
  // A positive Sig12Bit does not mark Sig09Bit, so the table sees Sig09Bit's own range rule. The
  // value has to be set here because the table above leaves 2048 behind.
  RAW(FrPdu13Sig12Bit, s16) = 1;
  TABLE(F13, 36, RAW(FrPdu13Sig09Bit, s16), ApplPort_FrPdu13Sig09Bit, 77,
        {{-257, 1}, {-256, 511}, {-1, 511}, {0, 0}, {255, 255}, {256, 1}});
  // One below the marking range: Sig12Bit is itself out of range, and Sig09Bit must pass.
  RAW(FrPdu13Sig12Bit, s16) = -2049;
  TABLE(F13, 36, RAW(FrPdu13Sig09Bit, s16), ApplPort_FrPdu13Sig09Bit, 77, {{5, 5}});
  for (const sint16 marker : {-2048, 0}) {  // Sig12Bit in -2048..0 marks Sig09Bit invalid
    RAW(FrPdu13Sig12Bit, s16) = marker;
    // 300 is beyond Sig09Bit's range and would give 1, but the invalid mark 65535 takes
    // precedence.
    TABLE(F13, 36, RAW(FrPdu13Sig09Bit, s16), ApplPort_FrPdu13Sig09Bit, 77, {{5, 65535}, {300, 65535}});
  }
  const auto F14 = ComScl_Appl_Scl_Rx_FrPdu14;
  TABLE(F14, 37, RAW(FrPdu14Sig02Bit, u8), ApplPort_FrPdu14Sig02Bit, 77, {{3, 3}, {4, 1}});
  TABLE(F14, 37, RAW(FrPdu14Sig05Bit, u8), ApplPort_FrPdu14Sig05Bit, 77, {{31, 31}, {32, 1}});
  TABLE(F14, 37, RAW(FrPdu14Sig09Bit, u16), ApplPort_FrPdu14Sig09Bit, 77, {{511, 511}, {512, 1}});
  // Up to 100 the raw value passes, 101..4095 give 0 and anything larger gives 1. The same border
  // at 100 decides about Sig08Bit in the two tables that follow.
  TABLE(F14, 37, RAW(FrPdu14Sig12Bit, u16), ApplPort_FrPdu14Sig12Bit, 77,
        {{0, 0}, {100, 100}, {101, 0}, {4095, 0}, {4096, 1}});
  RAW(FrPdu14Sig12Bit, u16) = 100u;
  TABLE(F14, 37, RAW(FrPdu14Sig08Bit, u8), ApplPort_FrPdu14Sig08Bit, 77, {{3, 255}});
  RAW(FrPdu14Sig12Bit, u16) = 101u;
  TABLE(F14, 37, RAW(FrPdu14Sig08Bit, u8), ApplPort_FrPdu14Sig08Bit, 77, {{3, 3}, {255, 255}});
}

TEST_F(FrRxScaling, DependentPortsAndStaging) {
  // FrPdu11: Sig16Bit at or below 0 marks Sig15Bit invalid and is staged;
  // a positive Sig16Bit keeps the staged value and lets Sig15Bit through.
  ComScl_Appl_ApplPort_FrPdu11Sig16Bit_l = 444u;
  RAW(FrPdu11Sig16Bit, s16) = 0;
  RAW(FrPdu11Sig15Bit, s16) = 5;
  // Set once for several calls: the later calls in this block convert again without the flag being
  // renewed.
  ComScl_Appl_RxPduFlags_au8[34] = kNew;
  ComScl_Appl_Scl_Rx_FrPdu11();
  EXPECT_EQ(ApplPort_FrPdu11Sig15Bit, 65535u);
  EXPECT_EQ(ApplPort_FrPdu11Sig16Bit, 0u);
  // The port still reads 0 after this call although the raw value is 1, because the 0 staged by
  // the previous call is used again.
  RAW(FrPdu11Sig16Bit, s16) = 1;
  ComScl_Appl_Scl_Rx_FrPdu11();
  EXPECT_EQ(ApplPort_FrPdu11Sig15Bit, 5u);
  EXPECT_EQ(ApplPort_FrPdu11Sig16Bit, 0u);
  // A negative value is staged as its 16 bit pattern, 65536 - 2 = 65534.
  RAW(FrPdu11Sig16Bit, s16) = -2;
  ComScl_Appl_Scl_Rx_FrPdu11();
  EXPECT_EQ(ApplPort_FrPdu11Sig16Bit, 65534u);
  EXPECT_EQ(ComScl_Appl_ApplPort_FrPdu11Sig16Bit_l, 65534u);
  // Positive, so Sig15Bit is converted by its own rule, with -16384 read as 49152, while the
  // staged 65534 has to survive all five calls of the table.
  RAW(FrPdu11Sig16Bit, s16) = 32767;
  TABLE(ComScl_Appl_Scl_Rx_FrPdu11, 34, RAW(FrPdu11Sig15Bit, s16), ApplPort_FrPdu11Sig15Bit, 77,
        {{-16385, 1}, {-16384, 49152}, {-1, 65535}, {16383, 16383}, {16384, 1}});
  EXPECT_EQ(ApplPort_FrPdu11Sig16Bit, 65534u);

  // FrPdu15: Sig09Bit 0..200 marks Sig05Bit invalid.
  const auto F15 = ComScl_Appl_Scl_Rx_FrPdu15;
  // 200 is the last value that marks Sig05Bit, and 201 below is the first that does not.
  RAW(FrPdu15_FrPdu15Sig09Bit, u16) = 200u;
  TABLE(F15, 38, RAW(FrPdu15_FrPdu15Sig05Bit, u8), ApplPort_FrPdu15Sig05Bit, 77, {{0, 255}, {40, 255}});
  RAW(FrPdu15_FrPdu15Sig09Bit, u16) = 201u;
  // Values 0..4 pass unchanged. From 5 to 31 the zeroed factor row leaves the port at 11; with a
  // live row the same interval gives converted values, as a later test checks.
  TABLE(F15, 38, RAW(FrPdu15_FrPdu15Sig05Bit, u8), ApplPort_FrPdu15Sig05Bit, 77,
        {{0, 0}, {4, 4}, {5, 11}, {31, 11}, {32, 1}});
  TABLE(F15, 38, RAW(FrPdu15_FrPdu15Sig09Bit, u16), ApplPort_FrPdu15Sig09Bit, 77,
        {{0, 0}, {200, 0}, {201, 65535}, {511, 65535}, {512, 1}});
  TABLE(F15, 38, RAW(FrPdu15_FrPdu15Sig16Bit, u16), ApplPort_FrPdu15Sig16Bit, 77, {{2295, 0}, {2296, 255}});
  TABLE(F15, 38, RAW(FrPdu15_FrPdu15Sig12Bit, u16), ApplPort_FrPdu15Sig12Bit, 77, {{4095, 4095}, {4096, 1}});
  // These two ports must not be written by the function; the PDU flag is still set from the tables
  // above, so the call does convert the rest.
  ApplPort_FrPdu15Sig01Bit = 9u;
  ApplPort_FrPdu15Sig02Bit = 9u;
  F15();
  EXPECT_EQ(ApplPort_FrPdu15Sig01Bit, 9u);
  EXPECT_EQ(ApplPort_FrPdu15Sig02Bit, 9u);

  // FrPdu16: a Sig32Bit above 3294967295 zeroes Sig24Bit.
  const auto F16 = ComScl_Appl_Scl_Rx_FrPdu16;
  // 16777216 is one above the 24 bit range and alone would give 1. The last case of the table puts
  // Sig32Bit above its limit, so the 0 read afterwards can only come from that dependency.
  RAW(FrPdu16Sig24Bit, u32) = 16777216u;
  TABLE(F16, 39, RAW(FrPdu16Sig32Bit, u32), ApplPort_FrPdu16Sig32Bit, 77,
        {{0, 0}, {2147483647u, 0}, {2147483648u, 4294967295u}, {3294967295u, 4294967295u}, {3294967296u, 1}});
  EXPECT_EQ(ApplPort_FrPdu16Sig24Bit, 0u);
  // Exactly at the limit Sig24Bit follows its own rule again: 16777215 is converted, to 0 with the
  // zeroed row, and 16777216 gives the substitute 1.
  RAW(FrPdu16Sig32Bit, u32) = 3294967295u;
  TABLE(F16, 39, RAW(FrPdu16Sig24Bit, u32), ApplPort_FrPdu16Sig24Bit, 77, {{16777215u, 0}, {16777216u, 1}});
  EXPECT_EQ(ApplPort_FrPdu16Sig32Bit, 4294967295u);

  // FrPdu17: Sig32Bit at or below 0 marks Sig24Bit.
  const auto F17 = ComScl_Appl_Scl_Rx_FrPdu17;
  RAW(FrPdu17_FrPdu17Sig32Bit, s32) = 0;
  TABLE(F17, 40, RAW(FrPdu17_FrPdu17Sig24Bit, s32), ApplPort_FrPdu17Sig24Bit, 77, {{5, 4294967295u}});
  EXPECT_EQ(ApplPort_FrPdu17Sig32Bit, 0u);
  // The smallest positive value lifts the mark, so the table can check the signed 24 bit range
  // -8388608..8388607.
  RAW(FrPdu17_FrPdu17Sig32Bit, s32) = 1;
  TABLE(F17, 40, RAW(FrPdu17_FrPdu17Sig24Bit, s32), ApplPort_FrPdu17Sig24Bit, 77,
        {{-8388609, 1}, {-8388608, 0}, {-1, 0}, {0, 0}, {8388607, 0}, {8388608, 1}});
  TABLE(F17, 40, RAW(FrPdu17_FrPdu17Sig32Bit, s32), ApplPort_FrPdu17Sig32Bit, 77, {{INT32_MIN, 0}, {-1, 0}});

  // FrPdu18: a Sig32Bit above 2294967295 marks Sig24Bit.
  const auto F18 = ComScl_Appl_Scl_Rx_FrPdu18;
  // Well below the limit, so Sig24Bit is unmarked. Its range then splits at 7549746: up to there
  // the factor row decides, above it the port gets 16777215.
  RAW(FrPdu18Sig32Bit, u32) = 0u;
  TABLE(F18, 41, RAW(FrPdu18Sig24Bit, u32), ApplPort_FrPdu18Sig24Bit, 77,
        {{0, 0}, {7549746u, 0}, {7549747u, 16777215u}, {8000000u, 16777215u}, {16777215u, 16777215u},
         {16777216u, 1}});
  EXPECT_EQ(ApplPort_FrPdu18Sig32Bit, 0u);
  // First value above the limit: Sig24Bit reads 4294967295, not the 16777215 of its own upper
  // interval.
  RAW(FrPdu18Sig32Bit, u32) = 2294967296u;
  TABLE(F18, 41, RAW(FrPdu18Sig24Bit, u32), ApplPort_FrPdu18Sig24Bit, 77, {{5, 4294967295u}});
  TABLE(F18, 41, RAW(FrPdu18Sig32Bit, u32), ApplPort_FrPdu18Sig32Bit, 77,
        {{2147483647u, 0}, {2147483648u, 4294967295u}, {2294967295u, 4294967295u}, {2294967296u, 1}});
}

// Every port filled by a callout has its own fixed number from 11 to 21, so a value that lands in
// the wrong port is noticed. Ports that are expected to stay as they are get 99 first.
TEST_F(FrRxScaling, ProcessingCalloutsDecideThePorts) {
  // the project callouts store their fixed values and return E_OK
  ComScl_Appl_RxPduFlags_au8[29] = kNew;
  ComScl_Appl_RxPduFlags_au8[30] = kNew;
  ComScl_Appl_RxPduFlags_au8[32] = kNew;
  RAW(FrPdu06Sig07Bit, u8) = 64u;
  RAW(FrPdu06Sig06Bit, u8) = 64u;
  ApplPort_FrPdu06Sig06Bit = 0u;
  ComScl_Appl_Scl_Rx_FrPdu06();
  EXPECT_EQ(ApplPort_FrPdu06Sig07Bit, 11u);
  EXPECT_EQ(ApplPort_FrPdu06Sig06Bit, 1u);  // not handed to its callout
  EXPECT_EQ(ApplPort_FrPdu06Sig10Bit, 12u);
  EXPECT_EQ(ApplPort_FrPdu06Sig11Bit, 13u);
  EXPECT_EQ(ApplPort_FrPdu06Sig13Bit, 14u);
  EXPECT_EQ(ApplPort_FrPdu06Sig14Bit, 15u);
  // Both raw values drop from 64 to 63. Sig06Bit goes from the substitute 1 to the raw value, and
  // Sig10Bit no longer shows its callout's 12 but the invalid mark 65535.
  RAW(FrPdu06Sig07Bit, u8) = 63u;
  RAW(FrPdu06Sig06Bit, u8) = 63u;
  ComScl_Appl_Scl_Rx_FrPdu06();
  EXPECT_EQ(ApplPort_FrPdu06Sig10Bit, 65535u);
  EXPECT_EQ(ApplPort_FrPdu06Sig06Bit, 63u);

  ApplPort_FrPdu07Sig06Bit = 99u;
  // The two values next to the marking range -8192..0: Sig13Bit still gets its callout's value.
  for (const sint16 s14 : {-8193, 1}) {
    RAW(FrPdu07_FrPdu07Sig14Bit, s16) = s14;
    ComScl_Appl_Scl_Rx_FrPdu07();
    EXPECT_EQ(ApplPort_FrPdu07Sig13Bit, 19u) << s14;
  }
  // Both ends of the marking range: here the callout's 19 must not appear. The ports checked after
  // the loop show that the remaining callouts deliver their values in this state too.
  for (const sint16 s14 : {-8192, 0}) {
    RAW(FrPdu07_FrPdu07Sig14Bit, s16) = s14;
    ComScl_Appl_Scl_Rx_FrPdu07();
    EXPECT_EQ(ApplPort_FrPdu07Sig13Bit, 65535u) << s14;
  }
  EXPECT_EQ(ApplPort_FrPdu07Sig10Bit, 17u);
  EXPECT_EQ(ApplPort_FrPdu07Sig07Bit, 16u);
  EXPECT_EQ(ApplPort_FrPdu07Sig11Bit, 18u);
  EXPECT_EQ(ApplPort_FrPdu07Sig14Bit, 20u);
  EXPECT_EQ(ApplPort_FrPdu07Sig06Bit, 99u);

  ApplPort_FrPdu09Sig15Bit = 99u;
  // Cleared so that 21 can only come from the call below.
  ApplPort_FrPdu09Sig16Bit = 0u;
  ComScl_Appl_Scl_Rx_FrPdu09();
  EXPECT_EQ(ApplPort_FrPdu09Sig16Bit, 21u);
  EXPECT_EQ(ApplPort_FrPdu09Sig15Bit, 99u);
}

// A new signal group without new data in the PDU that carries it is contradictory: the function
// must report one development error and leave the ports at 99. Groups 7 and 8 belong to FrPdu12,
// group 9 to FrPdu21.
TEST_F(FrRxScaling, GroupWithoutItsPduIsADevelopmentError) {
  struct Case {
    void (*fn)(void);
    uint8 group;
  };
  const Case cases[] = {{ComScl_Appl_Scl_Rx_FrPdu12, 7u}, {ComScl_Appl_Scl_Rx_FrPdu12, 8u},
                        {ComScl_Appl_Scl_Rx_FrPdu21, 9u}};
  for (const Case& c : cases) {
    // Run again for every case, so that neither the group flag nor the report of the previous case
    // carries over.
    SetUp();
    ApplPort_FrPdu12Sig01Bit = 99u;
    ApplPort_FrPdu12Sig04Bit = 99u;
    ApplPort_FrPdu12Sig05Bit = 99u;
    ApplPort_FrPdu21Sig24Bit = 99u;
    ApplPort_FrPdu21Sig08Bit = 99u;
    ComScl_Appl_RxSigGrpFlags_au8[c.group] = kNew;
    // Both PDUs have been valid once but hold no new data, so the check has to look at the
    // new-data bit and not at any flag being set.
    ComScl_Appl_RxPduFlags_au8[35] = COMSCL_APPL_FLAG_VALID_ONCE;
    ComScl_Appl_RxPduFlags_au8[44] = COMSCL_APPL_FLAG_VALID_ONCE;
    c.fn();
    // Comparing the whole vector also requires that there is exactly one report.
    EXPECT_EQ(g_det, (std::vector<std::tuple<uint16, uint8, uint8, uint8>>{{255u, 44u, 1u, 2u}})) << int(c.group);
    EXPECT_EQ(ApplPort_FrPdu12Sig01Bit, 99u);
    EXPECT_EQ(ApplPort_FrPdu12Sig04Bit, 99u);
    EXPECT_EQ(ApplPort_FrPdu12Sig05Bit, 99u);
    EXPECT_EQ(ApplPort_FrPdu21Sig24Bit, 99u);
    EXPECT_EQ(ApplPort_FrPdu21Sig08Bit, 99u);
  }
  // neither the PDU nor a group new: silence
  SetUp();
  ComScl_Appl_Scl_Rx_FrPdu12();
  ComScl_Appl_Scl_Rx_FrPdu21();
  EXPECT_TRUE(g_det.empty());
}

// Goes in three steps: only the PDU new, then group 7, then group 8. After each step the members
// of a group that is not yet new must still read 99, which shows that the two groups are gated
// separately.
TEST_F(FrRxScaling, FrPdu12GroupsConvertOnlyWithNewGroupData) {
  auto& g1 = ComScl_Appl_RawSigGrp_FrPdu12SigGroup01_st;
  auto& g2 = ComScl_Appl_RawSigGrp_FrPdu12SigGroup02_st;
  // Chosen to leave a visible mark: 16 is beyond four bits and gives 1, 200 gives 127, and 1707
  // gives 4095.
  g1.ComScl_Appl_RawSignal_FrPdu12Sig04Bit_u8 = 16u;
  g1.ComScl_Appl_RawSignal_FrPdu12Sig08Bit_u8 = 200u;
  g1.ComScl_Appl_RawSignal_FrPdu12Sig12Bit_u16 = 1707u;
  g2.ComScl_Appl_RawSignal_FrPdu12Sig09Bit_u16 = 100u;
  g2.ComScl_Appl_RawSignal_FrPdu12Sig05Bit_u8 = 7u;
  ApplPort_FrPdu12Sig04Bit = 99u;
  ApplPort_FrPdu12Sig05Bit = 99u;
  ComScl_Appl_RxPduFlags_au8[35] = kNew;
  ComScl_Appl_Scl_Rx_FrPdu12();
  EXPECT_EQ(ApplPort_FrPdu12Sig04Bit, 99u);
  EXPECT_EQ(ApplPort_FrPdu12Sig05Bit, 99u);
  ComScl_Appl_RxSigGrpFlags_au8[7] = kNew;
  ComScl_Appl_Scl_Rx_FrPdu12();
  EXPECT_EQ(ApplPort_FrPdu12Sig04Bit, 1u);
  EXPECT_EQ(ApplPort_FrPdu12Sig08Bit, 127u);
  EXPECT_EQ(ApplPort_FrPdu12Sig12Bit, 4095u);
  EXPECT_EQ(ApplPort_FrPdu12Sig05Bit, 99u);
  ComScl_Appl_RxSigGrpFlags_au8[8] = kNew;
  // a Sig09Bit in 0..255 marks Sig05Bit whatever its own raw value
  for (const uint8 s05 : {0, 7, 31, 32, 255}) {
    g2.ComScl_Appl_RawSignal_FrPdu12Sig05Bit_u8 = s05;
    ComScl_Appl_Scl_Rx_FrPdu12();
    EXPECT_EQ(ApplPort_FrPdu12Sig05Bit, 255u) << int(s05);
  }
  struct Case {
    uint16 s09;
    uint8 s05;
    uint16 port09;
    uint8 port05;
  };
  // Sig05Bit is marked up to a Sig09Bit of 255 and passes from 256 on. Even an out-of-range
  // Sig09Bit does not mark it: with 512, the 1 in port05 comes from Sig05Bit's own raw value 32.
  const Case cases[] = {{255, 7, 0, 255}, {256, 7, 0, 7}, {511, 31, 0, 31}, {512, 32, 1, 1}, {65535, 0, 1, 0}};
  for (const Case& c : cases) {
    g2.ComScl_Appl_RawSignal_FrPdu12Sig09Bit_u16 = c.s09;
    g2.ComScl_Appl_RawSignal_FrPdu12Sig05Bit_u8 = c.s05;
    ComScl_Appl_Scl_Rx_FrPdu12();
    EXPECT_EQ(ApplPort_FrPdu12Sig09Bit, c.port09) << c.s09;
    EXPECT_EQ(ApplPort_FrPdu12Sig05Bit, c.port05) << c.s09;
  }
  // Raw values up to 1706 go through a factor row, which is zero here and gives 0; above that the
  // port gets 4095 until the range ends at 4095.
  for (const auto& c : {std::pair<uint16, uint16>{0, 0}, {1706, 0}, {4095, 4095}, {4096, 1}}) {
    g1.ComScl_Appl_RawSignal_FrPdu12Sig12Bit_u16 = c.first;
    ComScl_Appl_Scl_Rx_FrPdu12();
    EXPECT_EQ(ApplPort_FrPdu12Sig12Bit, c.second) << c.first;
  }
  const auto F12 = ComScl_Appl_Scl_Rx_FrPdu12;
  TABLE(F12, 35, RAW(FrPdu12Sig02Bit, u8), ApplPort_FrPdu12Sig02Bit, 77, {{0, 255}, {3, 255}, {4, 1}});
  TABLE(F12, 35, RAW(FrPdu12Sig03Bit, u8), ApplPort_FrPdu12Sig03Bit, 77, {{7, 7}, {8, 1}});
}

// With only the PDU new, Sig24Bit is converted but the members of group 9 keep their old port
// values. Once the group is new as well, they follow.
TEST_F(FrRxScaling, FrPdu21GroupMembersNeedNewGroupData) {
  auto& g = ComScl_Appl_RawSigGrp_FrPdu21SigGroup01_st;
  g.ComScl_Appl_RawSignal_FrPdu21Sig01Bit_b = TRUE;
  g.ComScl_Appl_RawSignal_FrPdu21Sig08Bit_u8 = 10u;
  ApplPort_FrPdu21Sig01Bit = 0u;
  ApplPort_FrPdu21Sig08Bit = 99u;
  ComScl_Appl_RxPduFlags_au8[44] = kNew;
  TABLE(ComScl_Appl_Scl_Rx_FrPdu21, 44, RAW(FrPdu21Sig24Bit, u32), ApplPort_FrPdu21Sig24Bit, 77,
        {{16777215u, 0}, {16777216u, 1}});
  EXPECT_EQ(ApplPort_FrPdu21Sig01Bit, 0u);
  EXPECT_EQ(ApplPort_FrPdu21Sig08Bit, 99u);
  ComScl_Appl_RxSigGrpFlags_au8[9] = kNew;
  // Row 69 now stands for 3 x, so the raw value 10 must arrive as 30.
  Row(69, 0, 3, 1, 0);
  ComScl_Appl_Scl_Rx_FrPdu21();
  EXPECT_EQ(ApplPort_FrPdu21Sig01Bit, 1u);
  EXPECT_EQ(ApplPort_FrPdu21Sig08Bit, 30u);
}

// The piecewise and converted signals, with the working table at zero and
// with live rows: the model gives every converted value.
TEST_F(FrRxScaling, ConvertedSignalsInBothTableStates) {
  const auto F12 = ComScl_Appl_Scl_Rx_FrPdu12;
  // With zeroed rows the converted intervals fall back to their lower limits: 0, 2091, 10003 and
  // 40356. The interval 56..2090 gives 2090 in either table state.
  TABLE(F12, 35, RAW(FrPdu12Sig16Bit, u16), ApplPort_FrPdu12Sig16Bit, 77,
        {{0, 0}, {55, 0}, {56, 2090}, {2090, 2090}, {2091, 2091}, {10002, 2091}, {10003, 10003}, {40355, 10003},
         {40356, 40356}, {65535, 40356}});
  TABLE(ComScl_Appl_Scl_Rx_FrPdu01, 27, RAW(FrPdu01Sig12Bit, s16), ApplPort_FrPdu01Sig12Bit, 77,
        {{-2049, 1}, {-2048, 0}, {2047, 0}, {2048, 1}});
  TABLE(ComScl_Appl_Scl_Rx_FrPdu21, 44, RAW(FrPdu21Sig32Bit, u32), ApplPort_FrPdu21Sig32Bit, 77,
        {{0, 0}, {4294967295u, 0}});

  ConstantRows();  // row 44: raw / 2, lower limit 0
  // Halves round up, so 3 gives 2 and 2047 gives 1024. Negative raw values stop at the lower limit
  // 0, and 2048 is out of range and gives 1 without using the row.
  TABLE(ComScl_Appl_Scl_Rx_FrPdu01, 27, RAW(FrPdu01Sig12Bit, s16), ApplPort_FrPdu01Sig12Bit, 77,
        {{-2048, 0}, {-1, 0}, {0, 0}, {1, 1}, {3, 2}, {2047, 1024}, {2048, 1}});

  struct Live {
    unsigned row;
    int32_t a, b, c, d;
  };
  // the design factors: each interval's slope carries it past its top
  const Live rows[] = {{55, 0, 38, 1, 0},  {56, 0, 5, 1, 0},   {57, 0, 2, 1, 0},  {58, 0, 3, 2, 0},
                       {54, 0, 12, 5, 0},  {52, 0, 2, 1, 0},   {53, 0, 1, 1, 0},  {59, 10, 1, 1, 0},
                       {60, 0, 3, 1, 0},   {61, 1, 1, 10, 0},  {62, 0, 1, 1, 0},  {63, 0, 3, 2, 0},
                       {64, 0, 3, 1, 0},   {65, 7, 0, 1, 0},   {66, 1, 1, 1, 0},  {67, 0, 9, 4, 0},
                       {68, 0, 1, 2, 0},   {70, 0, 100, 1, 0}, {71, 0, 1, 3, 0},  {72, 5, 1, 1, 0}};
  // Replaces only the listed rows; the others keep the constant factors loaded above.
  for (const Live& r : rows) Row(r.row, r.a, r.b, r.c, r.d);
  // Takes the coefficients from the same list that was written into the table, so the expectation
  // follows when a row is changed. An unlisted row yields -1, which no unsigned port can hold, and
  // so fails the comparison.
  const auto M = [&](unsigned k, int64_t x, int64_t lo, int64_t hi) {
    for (const Live& r : rows)
      if (r.row == k) return Model(r.a, r.b, r.c, r.d, x, lo, hi);
    return int64_t{-1};
  };
  // Each interval is limited to its own borders: 2091 times 5 is 10455 and stops at 10002, 40355
  // times 2 stops at 40355, and 65535 times 3/2 stops at 65535. Inside the limits, 10003 gives
  // 20006 and 40356 gives 60534.
  TABLE(F12, 35, RAW(FrPdu12Sig16Bit, u16), ApplPort_FrPdu12Sig16Bit, 77,
        {{0, 0}, {10, M(55, 10, 0, 2090)}, {55, M(55, 55, 0, 2090)}, {56, 2090}, {2091, M(56, 2091, 2091, 10002)},
         {10002, 10002}, {10003, 20006}, {40355, 40355}, {40356, 60534}, {65535, 65535}});
  ComScl_Appl_RxSigGrpFlags_au8[7] = kNew;
  ComScl_Appl_RxSigGrpFlags_au8[8] = kNew;
  auto& g1 = ComScl_Appl_RawSigGrp_FrPdu12SigGroup01_st;
  auto& g2 = ComScl_Appl_RawSigGrp_FrPdu12SigGroup02_st;
  TABLE(F12, 35, g1.ComScl_Appl_RawSignal_FrPdu12Sig12Bit_u16, ApplPort_FrPdu12Sig12Bit, 77,
        {{1706, M(54, 1706, 0, 65535)}, {1707, 4095}});
  // Two rows meet at 256: below it row 52 doubles the value, 255 giving 510, and from 256 to 511
  // row 53 passes it unchanged.
  TABLE(F12, 35, g2.ComScl_Appl_RawSignal_FrPdu12Sig09Bit_u16, ApplPort_FrPdu12Sig09Bit, 77,
        {{100, 200}, {255, 510}, {256, 256}, {511, 511}, {512, 1}});
  const auto F15 = ComScl_Appl_Scl_Rx_FrPdu15;
  // Above 200, so that Sig05Bit is not marked invalid and row 59, 10 + x, becomes visible: 5 gives
  // 15 and 31 gives 41, while 4 stays outside the converted interval.
  RAW(FrPdu15_FrPdu15Sig09Bit, u16) = 300u;
  TABLE(F15, 38, RAW(FrPdu15_FrPdu15Sig05Bit, u8), ApplPort_FrPdu15Sig05Bit, 77, {{4, 4}, {5, 15}, {31, 41}});
  TABLE(F15, 38, RAW(FrPdu15_FrPdu15Sig09Bit, u16), ApplPort_FrPdu15Sig09Bit, 77, {{200, 600}, {201, 65535}});
  // (1 + 2295) / 10 is 229.6 and rounds to 230; from 2296 on the port has the fixed 255.
  TABLE(F15, 38, RAW(FrPdu15_FrPdu15Sig16Bit, u16), ApplPort_FrPdu15Sig16Bit, 77,
        {{2295, M(61, 2295, 0, 65535)}, {2296, 255}});
  const auto F16 = ComScl_Appl_Scl_Rx_FrPdu16;
  // Has to be at or below 3294967295, or Sig24Bit would be forced to 0 and the row would not show.
  RAW(FrPdu16Sig32Bit, u32) = 0u;
  TABLE(F16, 39, RAW(FrPdu16Sig24Bit, u32), ApplPort_FrPdu16Sig24Bit, 77, {{16777215u, 16777215u}});
  TABLE(F16, 39, RAW(FrPdu16Sig32Bit, u32), ApplPort_FrPdu16Sig32Bit, 77,
        {{1000, M(63, 1000, 0, 4294967295LL)}, {2147483648u, 4294967295u}});
  const auto F17 = ComScl_Appl_Scl_Rx_FrPdu17;
  RAW(FrPdu17_FrPdu17Sig32Bit, s32) = 1;
  // 8388607 times 3 exceeds 24 bits and is limited to 16777215.
  TABLE(F17, 40, RAW(FrPdu17_FrPdu17Sig24Bit, s32), ApplPort_FrPdu17Sig24Bit, 77,
        {{100, 300}, {8388607, 16777215}});
  // The sign selects the row: 0 uses row 65, a constant 7, and positive values use row 66, which
  // is 1 + x.
  TABLE(F17, 40, RAW(FrPdu17_FrPdu17Sig32Bit, s32), ApplPort_FrPdu17Sig32Bit, 77, {{0, 7}, {1, 2}, {1000, 1001}});
  const auto F18 = ComScl_Appl_Scl_Rx_FrPdu18;
  RAW(FrPdu18Sig32Bit, u32) = 0u;
  // 1000 times 9/4 is 2250. At 7549746 the product is already above the limit, so both sides of
  // the border read 16777215.
  TABLE(F18, 41, RAW(FrPdu18Sig24Bit, u32), ApplPort_FrPdu18Sig24Bit, 77,
        {{1000, 2250}, {7549746u, 16777215u}, {7549747u, 16777215u}});
  TABLE(F18, 41, RAW(FrPdu18Sig32Bit, u32), ApplPort_FrPdu18Sig32Bit, 77, {{1001, 501}, {2147483647u, 1073741824u}});
  ComScl_Appl_RxSigGrpFlags_au8[9] = kNew;
  auto& g9 = ComScl_Appl_RawSigGrp_FrPdu21SigGroup01_st;
  // 5 times 100 fits; 1000 times 100 does not fit in 16 bits and is limited to 65535.
  TABLE(ComScl_Appl_Scl_Rx_FrPdu21, 44, g9.ComScl_Appl_RawSignal_FrPdu21Sig16Bit_u16, ApplPort_FrPdu21Sig16Bit, 77,
        {{5, 500}, {1000, 65535}});
  TABLE(ComScl_Appl_Scl_Rx_FrPdu21, 44, RAW(FrPdu21Sig24Bit, u32), ApplPort_FrPdu21Sig24Bit, 77, {{10, 3}});
  TABLE(ComScl_Appl_Scl_Rx_FrPdu21, 44, RAW(FrPdu21Sig32Bit, u32), ApplPort_FrPdu21Sig32Bit, 77, {{10, 15}});
}

// Random raw values and rows through all 14 functions: under the sanitizers
// no raw value of any width meets undefined behaviour, and the limited ports
// stay inside their limits.
TEST_F(FrRxScaling, RandomRawValuesAndRowsThroughEveryFunction) {
  void (*const fns[])(void) = {
      ComScl_Appl_Scl_Rx_FrPdu01, ComScl_Appl_Scl_Rx_FrPdu05, ComScl_Appl_Scl_Rx_FrPdu06, ComScl_Appl_Scl_Rx_FrPdu07,
      ComScl_Appl_Scl_Rx_FrPdu09, ComScl_Appl_Scl_Rx_FrPdu11, ComScl_Appl_Scl_Rx_FrPdu12, ComScl_Appl_Scl_Rx_FrPdu13,
      ComScl_Appl_Scl_Rx_FrPdu14, ComScl_Appl_Scl_Rx_FrPdu15, ComScl_Appl_Scl_Rx_FrPdu16, ComScl_Appl_Scl_Rx_FrPdu17,
      ComScl_Appl_Scl_Rx_FrPdu18, ComScl_Appl_Scl_Rx_FrPdu21};
  // The fixed seed repeats the same sequence on every run, so a failing round can be reproduced.
  std::mt19937 rng(2673);
  auto fill = [&](void* p, size_t n) {
    auto* b = static_cast<uint8*>(p);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8>(rng());
  };
  // Zero and the ends of the 32 bit range, plus values just beyond 2^30 in magnitude, whose double
  // no longer fits in 32 bits. About one coefficient in three is drawn from these, the rest are
  // fully random.
  const int32_t edges[] = {0, 1, -1, INT32_MIN, INT32_MAX, 0x40000001, -0x40000001};
  for (int round = 0; round < 3000; ++round) {
    for (auto& row : ComScl_Appl_Scl_Factors) {
      int32_t* f[] = {&row.FactorA, &row.FactorB, &row.FactorC, &row.FactorD};
      for (int32_t* v : f) *v = (rng() % 3 == 0) ? edges[rng() % 7] : static_cast<int32_t>(rng());
    }
// Expands the raw signal list into one fill per variable, so a signal added to the list is
// randomised without a change here.
#define COMSCL_RAW(period, index, id, name, type, sw) \
  fill(&ComScl_Appl_RawSignal_##name##_Rx_##type, sizeof(ComScl_Appl_RawSignal_##name##_Rx_##type));
#include "ComScl_Appl_RawSignals.def"
    // A boolean may hold only 0 or 1, so the random byte is reduced to its lowest bit; the same is
    // done for the boolean in the FrPdu21 group.
    ComScl_Appl_RawSignal_Msg00Sig01Bit_Rx_b &= 1u;
    fill(&ComScl_Appl_RawSigGrp_FrPdu12SigGroup01_st, sizeof(ComScl_Appl_RawSigGrp_FrPdu12SigGroup01_st));
    fill(&ComScl_Appl_RawSigGrp_FrPdu12SigGroup02_st, sizeof(ComScl_Appl_RawSigGrp_FrPdu12SigGroup02_st));
    fill(&ComScl_Appl_RawSigGrp_FrPdu21SigGroup01_st, sizeof(ComScl_Appl_RawSigGrp_FrPdu21SigGroup01_st));
    ComScl_Appl_RawSigGrp_FrPdu21SigGroup01_st.ComScl_Appl_RawSignal_FrPdu21Sig01Bit_b &= 1u;
    // Random flags lead the functions through new and not new PDUs and groups in changing
    // combinations, including a new group without its PDU.
    fill(ComScl_Appl_RxPduFlags_au8, sizeof(ComScl_Appl_RxPduFlags_au8));
    fill(ComScl_Appl_RxSigGrpFlags_au8, sizeof(ComScl_Appl_RxSigGrpFlags_au8));
    for (auto fn : fns) fn();
    // Without new data the port still belongs to the raw value of an earlier round, so the limits
    // below can be compared only when this round converted it.
    if ((ComScl_Appl_RxPduFlags_au8[35] & COMSCL_APPL_FLAG_NEW_VALID) != 0u) {
      const uint16 raw = RAW(FrPdu12Sig16Bit, u16);
      const uint16 port = ApplPort_FrPdu12Sig16Bit;
      // The raw interval decides which limits apply, whatever the random row computes. Since the
      // intervals do not overlap, a result that leaves its limits would show up as belonging to
      // another interval.
      if (raw >= 2091u && raw <= 10002u) {
        ASSERT_GE(port, 2091u);
        ASSERT_LE(port, 10002u);
      } else if (raw >= 10003u && raw <= 40355u) {
        ASSERT_GE(port, 10003u);
        ASSERT_LE(port, 40355u);
      } else if (raw >= 40356u) {
        ASSERT_GE(port, 40356u);
      } else {
        ASSERT_LE(port, 2090u);
      }
    }
    // Restricted to a positive Sig32Bit, because otherwise Sig24Bit carries the mark 4294967295,
    // which is above the 24 bit limit on purpose.
    if ((ComScl_Appl_RxPduFlags_au8[40] & COMSCL_APPL_FLAG_NEW_VALID) != 0u &&
        RAW(FrPdu17_FrPdu17Sig32Bit, s32) > 0) {
      ASSERT_TRUE(ApplPort_FrPdu17Sig24Bit <= 16777215u);
    }
  }
}

}  // namespace
