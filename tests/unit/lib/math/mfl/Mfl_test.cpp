// Floating-point library: rounding and truncating conversions bit-exact
// against the C library over random bit patterns, the worked examples, the
// ends of the iterations that would not stop, the signal functions (dead
// time, debounce, sorting, median) and the version record. Elementary
// functions, radix-point conversions and controller steps against numpy:
// tests/system/oracle_mfl.py.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "Mfl_Prv.h"

namespace {

// Copies the representation with memcpy, because reading a float through an integer pointer breaks
// the aliasing rules. Same needs the bits: 0.0f == -0.0f is true, but the patterns 0x00000000 and
// 0x80000000 differ.
uint32_t Bits(float v) {
  uint32_t u;
  std::memcpy(&u, &v, sizeof u);
  return u;
}
// The inverse of Bits. FromBits(0x3FC00000) is 1.5f, for example.
float FromBits(uint32_t u) {
  float v;
  std::memcpy(&v, &u, sizeof v);
  return v;
}
// Same value and sign; any NaN equals any NaN.
bool Same(float a, float b) { return (std::isnan(a) && std::isnan(b)) || Bits(a) == Bits(b); }

// Random bit patterns of every class: zeros, subnormals, small and large
// normals, halves, integers, infinities and NaN, both signs.
std::vector<float> Patterns() {
  // The fixed seed gives the same patterns on every run, so a pattern reported by a failing test
  // can be found again.
  std::mt19937 rng(88);
  std::vector<float> v;
  for (uint32_t s : {0u, 0x80000000u}) {
    // Includes the neighbours on both sides of the limits: 0x4AFFFFFF is 8388607.5, the last float
    // with a fraction, and 0x4B000000 is 2^23. 0x4EFFFFFF is 2147483520, just below 2^31, and
    // 0x4F7FFFFF is 4294967040, just below 2^32. ORing in s gives each of them both signs.
    for (uint32_t u : {0u, 1u, 0x7FFFFFu, 0x800000u, 0x3F000000u, 0x3F800000u, 0x3FC00000u, 0x40200000u,
                       0x4B000000u, 0x4AFFFFFFu, 0x4B7FFFFFu, 0x4EFFFFFFu, 0x4F000000u, 0x4F7FFFFFu, 0x4F800000u,
                       0x7F7FFFFFu, 0x7F800000u, 0x7FC00000u}) {
      v.push_back(FromBits(s | u));
    }
  }
  // Spread evenly over the bit patterns, so only 23 of the 256 exponent codes give a magnitude
  // from 1 up to 2^23, where a number has both an integer part and room for a fraction. The next
  // loop fills that range.
  for (int i = 0; i < 200000; ++i) v.push_back(FromBits(static_cast<uint32_t>(rng())));
  // around the integers: exponents 0..24 dominate
  std::uniform_int_distribution<uint32_t> e(120, 152), m(0, 0x7FFFFF);
  // The exponent field 120 to 152 is biased by 127, so the magnitudes run from 2^-7 to just under
  // 2^26.
  for (int i = 0; i < 200000; ++i) v.push_back(FromBits((rng() & 0x80000000u) | (e(rng) << 23) | m(rng)));
  // Steps of 0.25 are exact in binary, so h meets every half in the range without drift and ends
  // on 40.5 itself.
  for (float h = -40.5f; h <= 40.5f; h += 0.25f) v.push_back(h);
  return v;
}

}  // namespace

// Four rounding functions see the same patterns. Same also compares the sign of zero, so Ceil of
// -0.4 has to give -0.0 like the C library. The ASSERT forms end the test at the first mismatch
// instead of reporting up to 400,000 of them.
TEST(Mfl, RoundingAgainstCLibrary) {
  for (const float x : Patterns()) {
    // Shows the failing input as the decimal value of its bit pattern, which tells -0.0 from 0.0
    // and one NaN from another.
    SCOPED_TRACE(Bits(x));
    ASSERT_TRUE(Same(Mfl_Trunc_f32(x), std::trunc(x)));
    ASSERT_TRUE(Same(Mfl_Floor_f32(x), std::floor(x)));
    ASSERT_TRUE(Same(Mfl_Ceil_f32(x), std::ceil(x)));
    // exact halves from 1.5 on go toward zero
    float want = std::round(x);
    const float ax = std::fabs(x);
    // std::round takes halves away from zero, so 2.5 would give 3 where 2 is wanted, while 0.5
    // stays at 1 because it is below 1.5. Taking trunc of x, not of ax, keeps the sign: -2.5 gives
    // -2. From 2^23 on a float has no fraction, and the same bound keeps infinity out of the
    // subtraction. NaN fails the comparisons and keeps the result of std::round.
    if (ax >= 1.5f && ax < 8388608.0f && ax - std::trunc(ax) == 0.5f) want = std::trunc(x);
    ASSERT_TRUE(Same(Mfl_Round_f32(x), want));
  }
}

namespace {

// C truncation saturated to [lo, hi]; NaN and infinities by the sign bit.
template <typename T>
T SatTrunc(float x) {
  // The limits are held as double because float cannot hold 2147483647 or 4294967295; they would
  // round up to 2^31 and 2^32.
  constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
  constexpr double hi = static_cast<double>(std::numeric_limits<T>::max());
  // NaN has to be answered first: both comparisons below are false for it, and the final cast
  // would be undefined. For an unsigned T a NaN with the sign bit set gives 0.
  if (std::isnan(x)) return std::signbit(x) ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
  const double t = std::trunc(static_cast<double>(x));
  // Clamping comes before the cast, since converting a value outside the range of T is undefined
  // in C++. For uint8_t, 300.0 gives 255 and -1.7 truncates to -1 and gives 0. Infinities pass
  // through std::trunc unchanged and are caught here too.
  if (t <= lo) return std::numeric_limits<T>::min();
  if (t >= hi) return std::numeric_limits<T>::max();
  return static_cast<T>(t);
}

}  // namespace

// SatTrunc stands in for a plain cast, which has no defined result for the many patterns outside
// the target range.
TEST(Mfl, TruncatingConversionsAgainstC) {
  for (const float x : Patterns()) {
    SCOPED_TRACE(Bits(x));
    ASSERT_EQ(Mfl_FloatToIntCvrt_f32_s32(x), SatTrunc<int32_t>(x));
    ASSERT_EQ(Mfl_FloatToIntCvrt_f32_u32(x), SatTrunc<uint32_t>(x));
    ASSERT_EQ(Mfl_FloatToIntCvrt_f32_s16(x), SatTrunc<int16_t>(x));
    ASSERT_EQ(Mfl_FloatToIntCvrt_f32_u16(x), SatTrunc<uint16_t>(x));
    ASSERT_EQ(Mfl_FloatToIntCvrt_f32_s8(x), SatTrunc<int8_t>(x));
    ASSERT_EQ(Mfl_FloatToIntCvrt_f32_u8(x), SatTrunc<uint8_t>(x));
  }
}

TEST(Mfl, IntegerToFloatAgainstC) {
  std::mt19937 rng(7);
  // From 2^24 on not every integer is a float. 0x1000001 lies halfway and goes to the even
  // neighbour 16777216; 0x1000003 goes up to 16777220. Near the top the step is 256: 0xFFFFFF7F
  // rounds down to 4294967040, while the halfway value 0xFFFFFF80 rounds up to 2^32.
  std::vector<uint32_t> in = {0u, 1u, 0xFFFFFFu, 0x1000000u, 0x1000001u, 0x1000003u, 0x7FFFFFFFu, 0x80000000u,
                              0xFFFFFFFFu, 0xFFFFFF7Fu, 0xFFFFFF80u, 0xFFFFFF81u};
  // The random shift of 0 to 31 brings in values of every bit length; without it nearly all would
  // have close to 32 bits.
  for (int i = 0; i < 300000; ++i) in.push_back(static_cast<uint32_t>(rng()) >> (rng() % 32));
  for (const uint32_t u : in) {
    SCOPED_TRACE(u);
    // The same bits serve as the signed input, so the upper half of the list covers the negative
    // numbers: 0xFFFFFFFF is -1.
    const auto s = static_cast<int32_t>(u);
    ASSERT_TRUE(Same(Mfl_IntToFloatCvrt_u32_f32(u), static_cast<float>(u)));
    ASSERT_TRUE(Same(Mfl_IntToFloatCvrt_s32_f32(s), static_cast<float>(s)));
    // The 16-bit and 8-bit inputs fit the 24-bit significand, so these four conversions must be
    // exact.
    ASSERT_TRUE(Same(Mfl_IntToFloatCvrt_u16_f32(static_cast<uint16_t>(u)), static_cast<float>(static_cast<uint16_t>(u))));
    ASSERT_TRUE(Same(Mfl_IntToFloatCvrt_s16_f32(static_cast<int16_t>(u)), static_cast<float>(static_cast<int16_t>(u))));
    ASSERT_TRUE(Same(Mfl_IntToFloatCvrt_u8_f32(static_cast<uint8_t>(u)), static_cast<float>(static_cast<uint8_t>(u))));
    ASSERT_TRUE(Same(Mfl_IntToFloatCvrt_s8_f32(static_cast<int8_t>(u)), static_cast<float>(static_cast<int8_t>(u))));
  }
}

TEST(Mfl, WorkedExamples) {
  const float inf = std::numeric_limits<float>::infinity();
  // The calls run while the table is initialised and the loop after it compares. Two pairs show
  // rules that are easy to mix up: 16777217 gives 16777218 through Cvrt with radix point 0 but
  // 16777216 through IntToFloat, and Round gives 1 for both 0.5 and 1.5.
  const struct {
    const char* call;
    float got, want;
  } floats[] = {
      {"Round(0.5)", Mfl_Round_f32(0.5f), 1.0f},       {"Round(-0.5)", Mfl_Round_f32(-0.5f), -1.0f},
      {"Round(0.49)", Mfl_Round_f32(0.49f), 0.0f},     {"Round(1.5)", Mfl_Round_f32(1.5f), 1.0f},
      {"Round(2.5)", Mfl_Round_f32(2.5f), 2.0f},       {"Round(-2.5)", Mfl_Round_f32(-2.5f), -2.0f},
      {"Round(2.6)", Mfl_Round_f32(2.6f), 3.0f},       {"Ceil(-0.4)", Mfl_Ceil_f32(-0.4f), -0.0f},
      {"Ceil(0.4)", Mfl_Ceil_f32(0.4f), 1.0f},         {"Ceil(1.0)", Mfl_Ceil_f32(1.0f), 1.0f},
      {"Ceil(1.5)", Mfl_Ceil_f32(1.5f), 2.0f},         {"Ceil(-1.5)", Mfl_Ceil_f32(-1.5f), -1.0f},
      {"Floor(-0.4)", Mfl_Floor_f32(-0.4f), -1.0f},    {"Floor(-1.5)", Mfl_Floor_f32(-1.5f), -2.0f},
      {"Trunc(-1.7)", Mfl_Trunc_f32(-1.7f), -1.0f},    {"Sqrt(-4)", Mfl_Sqrt_f32(-4.0f), 0.0f},
      {"Exp(76)", Mfl_Exp_f32(76.0f), inf},            {"Exp(-76)", Mfl_Exp_f32(-76.0f), 0.0f},
      {"Exp(0)", Mfl_Exp_f32(0.0f), 1.0f},             {"Log(1)", Mfl_Log_f32(1.0f), 0.0f},
      {"Log(-2)", Mfl_Log_f32(-2.0f), -0.0f},          {"Pow(0,0)", Mfl_Pow_f32(0.0f, 0.0f), 1.0f},
      {"Pow(0,2)", Mfl_Pow_f32(0.0f, 2.0f), 0.0f},     {"Pow(-8,3)", Mfl_Pow_f32(-8.0f, 3.0f), 1.0f},
      {"ArcTan(0)", Mfl_ArcTan_f32(0.0f), 0.0f},       {"ArcSin(0)", Mfl_ArcSin_f32(0.0f), 0.0f},
      {"Cvrt_u32_f32(3,1)", Mfl_Cvrt_u32_f32(3u, 1), 1.5f},
      {"Cvrt_u32_f32(16777217,0)", Mfl_Cvrt_u32_f32(16777217u, 0), 16777218.0f},
      {"IntToFloat_u32(16777217)", Mfl_IntToFloatCvrt_u32_f32(16777217u), 16777216.0f},
      {"IntToFloat_u32(16777219)", Mfl_IntToFloatCvrt_u32_f32(16777219u), 16777220.0f},
      // mended: the loops that would not end
      {"Log(0)", Mfl_Log_f32(0.0f), -inf},             {"Log(+inf)", Mfl_Log_f32(inf), inf},
      {"Sqrt(+inf)", Mfl_Sqrt_f32(inf), inf},
  };
  for (const auto& f : floats) EXPECT_TRUE(Same(f.got, f.want)) << f.call << " = " << f.got;
  // long long holds the signed and the unsigned 32-bit results alike. The second argument of Cvrt
  // is a power of two: 1.5 * 2^4 = 24. With 31, 1.0 becomes 2^31 and is clamped to 2147483647,
  // while -1.0 reaches -2^31 exactly.
  const struct {
    const char* call;
    long long got, want;
  } ints[] = {
      {"Sign(-0.0)", Mfl_Sign_f32(-0.0f), 0},
      {"FloatToInt_s32(-2.9)", Mfl_FloatToIntCvrt_f32_s32(-2.9f), -2},
      {"FloatToInt_s32(3e9)", Mfl_FloatToIntCvrt_f32_s32(3.0e9f), 2147483647},
      {"FloatToInt_s32(-3e9)", Mfl_FloatToIntCvrt_f32_s32(-3.0e9f), -2147483648LL},
      {"FloatToInt_u32(-0.0)", Mfl_FloatToIntCvrt_f32_u32(-0.0f), 0},
      {"FloatToInt_u8(300)", Mfl_FloatToIntCvrt_f32_u8(300.0f), 255},
      {"Cvrt_f32_u32(1.5,4)", Mfl_Cvrt_f32_u32(1.5f, 4), 24},
      {"Cvrt_f32_u32(-1.5,4)", Mfl_Cvrt_f32_u32(-1.5f, 4), 0},
      {"Cvrt_f32_s16(-1.5,4)", Mfl_Cvrt_f32_s16(-1.5f, 4), -24},
      {"Cvrt_f32_s32(1.0,31)", Mfl_Cvrt_f32_s32(1.0f, 31), 2147483647},
      {"Cvrt_f32_s32(-1.0,31)", Mfl_Cvrt_f32_s32(-1.0f, 31), -2147483648LL},
  };
  for (const auto& i : ints) EXPECT_EQ(i.got, i.want) << i.call;
  // These two results are held to a tolerance, not to exact bits. An ArcSin argument above 1 has
  // to answer pi/2, not NaN.
  EXPECT_NEAR(Mfl_Sqrt_f32(4.0f), 2.0f, 2e-6f);
  EXPECT_NEAR(Mfl_ArcSin_f32(2.0f), 1.5707964f, 2e-6f);
}

// Arguments on which the iterations would not end, or would convert out of
// range, give the natural result.
TEST(Mfl, NoEndlessIterations) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(std::isnan(Mfl_Exp_f32(nan)));
  for (const float x : {nan, inf, -inf}) {
    EXPECT_TRUE(std::isnan(Mfl_Sin_f32(x)));
    EXPECT_TRUE(std::isnan(Mfl_Cos_f32(x)));
  }
  // below about 2.9e-39 the reciprocal overflows; subnormals down to the least
  for (const float x : {2.0e-39f, 1.0e-40f, FromBits(1u), 1e-30f, 5.4e-20f}) {
    // The reference is computed in double, and the tolerance grows with the result: for 1e-30 the
    // logarithm is about -69.1 and the allowed error about 3.6e-4.
    const double want = std::log(static_cast<double>(x));
    EXPECT_NEAR(Mfl_Log_f32(x), want, 1e-5 + 5e-6 * std::fabs(want)) << x;
  }
  // turn counts beyond 32 bits: the angle reduced exactly modulo the
  // float32 2pi, with a result of a sine
  for (const float x : {3.0e10f, -1.0e20f, 3.4e38f, -3.4e38f}) {
    const float s = Mfl_Sin_f32(x), c = Mfl_Cos_f32(x);
    // Checks that sine and cosine belong to one common angle, not that the angle is the right one.
    EXPECT_NEAR(s * s + c * c, 1.0f, 1e-5f) << x;
  }
  // the reduced angle is exact: 2pi * 2^40 leaves 0
  EXPECT_NEAR(Mfl_Sin_f32(6.2831855f * 0x1p40f), 0.0f, 1e-6f);
}

// The expected figures follow one rule: the delay is added to the carry, then each write takes off
// one step while more than one step is left. With delay 2.5 the first call makes 2 writes and
// leaves 0.5; the second starts from 3.0, again makes 2 and leaves 1.0, because exactly one step
// is not written; the third starts from 3.5 and makes 3.
TEST(Mfl, DeadTimeCarriesTheRemainder) {
  struct Case {
    float delay;
    std::vector<int> writes;
    std::vector<float> carry;
  } cases[] = {
      {0.5f, {0, 0, 1, 0, 1}, {0.5f, 1.0f, 0.5f, 1.0f, 0.5f}},
      {2.5f, {2, 2, 3, 2, 3}, {0.5f, 1.0f, 0.5f, 1.0f, 0.5f}},
  };
  for (const auto& c : cases) {
    // Eight slots are more than the 3 writes of the busiest call, so the distance modulo 8 gives
    // the number of writes without ambiguity.
    float buf[8] = {};
    Mfl_DeadTimeParam_Type p{0.0f, &buf[7], &buf[0], &buf[7]};
    for (size_t call = 0; call < c.writes.size(); ++call) {
      float* const before = p.lszStatic;
      Mfl_DeadTime_f32_f32(static_cast<float>(call + 1), c.delay, 1.0f, &p);
      // The pointer runs downward and wraps from the first slot to the last. From slot 0 to slot 6
      // this gives (0 - 6 + 8) % 8 = 2.
      const long moved = (before - p.lszStatic + 8) % 8;
      EXPECT_EQ(moved, c.writes[call]) << c.delay << " call " << call;
      EXPECT_EQ(p.dsintStatic, c.carry[call]) << c.delay << " call " << call;
    }
  }
  // a ring of 3 written once a call: each call answers the
  // value of two calls before
  float buf[3] = {};
  // The carry starts at 0.5 so that each call writes exactly once: 0.5 + 1.0 is more than one step
  // and leaves 0.5 again. Starting from 0, the first call would write nothing.
  Mfl_DeadTimeParam_Type p{0.5f, &buf[2], &buf[0], &buf[2]};
  std::vector<float> out;
  for (int i = 1; i <= 7; ++i) out.push_back(Mfl_DeadTime_f32_f32(static_cast<float>(i), 1.0f, 1.0f, &p));
  EXPECT_EQ(out, (std::vector<float>{0, 0, 1, 2, 3, 4, 5}));
}

// In each case the remainder can never fall to one step: a step of zero or below does not reduce
// it, infinity stays infinite, and 1e30 - 1 rounds back to 1e30. The call must answer the value at
// the pointer and leave the ring as it was.
TEST(Mfl, DeadTimeThatCannotEndStoresNothing) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float acc, delay, step;
  } cases[] = {{0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, -1.0f}, {0.0f, inf, 1.0f}, {1e30f, 0.0f, 1.0f}};
  for (const auto& c : cases) {
    float buf[3] = {7.0f, 8.0f, 9.0f};
    Mfl_DeadTimeParam_Type p{c.acc, &buf[1], &buf[0], &buf[2]};
    EXPECT_EQ(Mfl_DeadTime_f32_f32(5.0f, c.delay, c.step, &p), 8.0f);
    EXPECT_EQ(p.lszStatic, &buf[1]);
    // The slots hold 7, 8 and 9; the input 5 written to any one of them would change the sum.
    EXPECT_EQ(buf[0] + buf[1] + buf[2], 24.0f);
  }
}

// Each call adds its step to the timer while the input differs from the accepted state. A timer
// that has just reached 0.5 is not yet enough: the second call stores 0.5 and still answers FALSE,
// and the third accepts and clears the timer.
TEST(Mfl, DebounceAcceptsAfterTheTime) {
  Mfl_DebounceState_Type s{FALSE, 0.0f};
  Mfl_DebounceParam_Type p{1.0f, 0.5f};
  EXPECT_EQ(Mfl_Debounce_u8_u8(TRUE, &s, &p, 0.25f), FALSE);
  EXPECT_EQ(s.Timer, 0.25f);
  EXPECT_EQ(Mfl_Debounce_u8_u8(TRUE, &s, &p, 0.25f), FALSE);
  EXPECT_EQ(s.Timer, 0.5f);
  EXPECT_EQ(Mfl_Debounce_u8_u8(TRUE, &s, &p, 0.25f), TRUE);
  EXPECT_EQ(s.Timer, 0.0f);
  // a return to the old value resets the timer; back to FALSE takes TimeHighLow
  EXPECT_EQ(Mfl_Debounce_u8_u8(FALSE, &s, &p, 0.5f), TRUE);
  // The input agrees with the accepted state again, so the 0.5 gathered by the call before is
  // dropped and the way back to FALSE starts from zero.
  EXPECT_EQ(Mfl_Debounce_u8_u8(TRUE, &s, &p, 0.5f), TRUE);
  EXPECT_EQ(s.Timer, 0.0f);
  // Two calls of 0.5 bring the timer to 1.0 with the output still TRUE; the third call changes it.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(Mfl_Debounce_u8_u8(FALSE, &s, &p, 0.5f), TRUE);
  EXPECT_EQ(Mfl_Debounce_u8_u8(FALSE, &s, &p, 0.5f), FALSE);
}

TEST(Mfl, SortAndMedian) {
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> small(-5, 5);
  // Starts with the empty and the one-element array. Eleven possible values in up to eleven places
  // make duplicates frequent.
  for (int n = 0; n < 12; ++n) {
    std::vector<float> a(n);
    for (auto& x : a) x = static_cast<float>(small(rng)) * 0.5f;
    std::vector<float> up = a, down = a, want = a;
    Mfl_SortAscend_f32(up.data(), static_cast<uint16>(n));
    Mfl_SortDescend_f32(down.data(), static_cast<uint16>(n));
    std::sort(want.begin(), want.end());
    EXPECT_EQ(up, want);
    std::reverse(want.begin(), want.end());
    EXPECT_EQ(down, want);
  }
  float odd[] = {3, 1, 2};
  // The median sorts the caller's array in place, which the next line checks.
  EXPECT_EQ(Mfl_MedianSort_f32_f32(odd, 3), 2.0f);
  EXPECT_EQ(std::vector<float>(odd, odd + 3), (std::vector<float>{1, 2, 3}));
  float even[] = {4, 1, 3, 2};
  // An even count answers the mean of the two middle values, here (2 + 3) / 2.
  EXPECT_EQ(Mfl_MedianSort_f32_f32(even, 4), 2.5f);
  float one[] = {9, 1};
  EXPECT_EQ(Mfl_MedianSort_f32_f32(one, 1), 9.0f);
  // A count of 0 answers the first element, so the pointer must lead to at least one value even
  // then.
  EXPECT_EQ(Mfl_MedianSort_f32_f32(one, 0), 9.0f);
}

TEST(Mfl, ElementExamples) {
  Mfl_StatePT1_Type pt1{3.0f, 1.0f};
  // The result comes from the stored input 3.0, not the new one: 2.0 * 3.0 = 6, where 4.0 would
  // give 8. A last argument of 0 keeps nothing of the old output, and 1 in the next call keeps all
  // of it.
  Mfl_PT1Calc(4.0f, &pt1, 2.0f, 0.0f);
  EXPECT_EQ(pt1.Y1, 6.0f);
  Mfl_PT1Calc(5.0f, &pt1, 2.0f, 1.0f);
  EXPECT_EQ(pt1.Y1, 6.0f);
  // The integrator adds x1 to y1 and then limits. 9 + 5 = 14 is cut to 10. The other rows have the
  // minimum above the maximum: 5 + 6 = 11 is below 12 and gives 12, though it is also above 10, so
  // the lower limit decides first; 14 is not below 12 and gives 10.
  const struct {
    float y1, x1, mn, mx, want;
  } ilim[] = {{9, 5, 0, 10, 10}, {5, 6, 12, 10, 12}, {9, 5, 12, 10, 10}};
  for (const auto& c : ilim) {
    Mfl_StateI_Type s{c.x1, c.y1};
    const Mfl_Limits_Type l{c.mn, c.mx};
    Mfl_ILimCalc(0.0f, &s, 1.0f, &l, 1.0f);
    EXPECT_EQ(s.Y1, c.want);
  }
  // The ramp moves by 0.4 a call toward 1.0. The third step would reach 1.2, so it stops at the
  // target, and the direction returns to 0 in that same call.
  Mfl_StateRamp_Type r{0.0f, 0, 0};
  const Mfl_ParamRamp_Type rp{0.4f, 0.4f};
  const float states[] = {0.4f, 0.8f, 1.0f};
  const sint8 dirs[] = {1, 1, 0};
  for (int i = 0; i < 3; ++i) {
    Mfl_RampCalc(1.0f, &r, &rp, 1.0f);
    EXPECT_NEAR(r.State, states[i], 1e-7f);
    EXPECT_EQ(r.Dir, dirs[i]);
  }
}

TEST(Mfl, VersionInfo) {
  Std_VersionInfoType v{};
  Mfl_GetVersionInfo(&v);
  EXPECT_EQ(v.vendorID, 0x7FFFu);
  EXPECT_EQ(v.moduleID, 210u);
  EXPECT_EQ(v.sw_major_version, 2u);
  EXPECT_EQ(v.sw_minor_version, 0u);
  EXPECT_EQ(v.sw_patch_version, 0u);
  // There is nothing to compare; a null pointer only has to be tolerated.
  Mfl_GetVersionInfo(nullptr);
}

// Large angles below the 32-bit turn count: the float32 turn count leaves a
// remainder of several half turns either side, which the half-turn step
// takes up; sine and cosine stay a point of the unit circle.
TEST(Mfl, LargeAnglesStayOnTheCircle) {
  std::mt19937 rng(5);
  // 2.6e10 divided by 2pi is about 4.14e9 turns, just under 2^32.
  std::uniform_real_distribution<float> big(1.0e6f, 2.6e10f);
  for (int i = 0; i < 20000; ++i) {
    const float x = (i & 1) ? big(rng) : -big(rng);
    const float s = Mfl_Sin_f32(x), c = Mfl_Cos_f32(x);
    ASSERT_NEAR(s * s + c * c, 1.0f, 1e-5f) << x;
  }
}
