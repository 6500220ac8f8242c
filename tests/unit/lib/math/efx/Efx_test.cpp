// Extended fixed-point library: the worked values of sine to exponential, the
// signal functions (slew rate, delay line, sorts, median, square root) and
// the controllers' worked steps. Every member against an exact model over
// random inputs: tests/system/oracle_efx.py.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "Efx_Prv.h"

namespace {

// The values are 64 bits wide so that signed and unsigned 32-bit results compare as plain numbers:
// 4294967294 from an arccosine and -2147483647 from an arcsine both fit.
struct Example {
  std::string call;
  long long got;
  long long want;
};

// Builds the failure text from the function name and the argument as written, so the last 32-bit
// sine row reads "Efx_Sin_s32_s32(1 << 30)".
#define EX(f, x, want) Example{#f "(" #x ")", static_cast<long long>(f(x)), (want)}

// Angles into sine and cosine count half a turn as full scale: for 16 bits, 16384 is 90 degrees
// and 8192 is 45, giving 0.7071 * 32767 = 23169. The arc functions answer with 90 degrees as the
// largest signed value, so arcsine of one half is a third of it, 10922. Arccosine reaches twice
// that, which is why its result type is unsigned.
TEST(Efx, TrigAndExpValues) {
  // The exponential rows use 65536 for 1.0 and negate the argument: -65536 gives e, 2.71828 *
  // 65536 = 178145, while 65536 gives 1/e, 24109.
  const Example examples[] = {
      EX(Efx_Sin_s16_s16, 0, 0),
      EX(Efx_Sin_s16_s16, 16384, 32767),
      EX(Efx_Sin_s16_s16, -16384, -32767),
      EX(Efx_Sin_s16_s16, 8192, 23169),
      EX(Efx_Sin_s16_s16, 5461, 16382),
      EX(Efx_Sin_s16_s16, 32767, 3),
      EX(Efx_Sin_s16_s16, -32768, 0),
      EX(Efx_Cos_s16_s16, 0, 32767),
      EX(Efx_Cos_s16_s16, 16384, 0),
      EX(Efx_Cos_s16_s16, 8192, 23169),
      EX(Efx_Cos_s16_s16, -32768, -32767),
      EX(Efx_Sin_s8_s8, 64, 127),
      EX(Efx_Sin_s8_s8, -64, -127),
      EX(Efx_Sin_s8_s8, 0, 0),
      EX(Efx_Sin_s8_s8, 127, 3),
      EX(Efx_Sin_s32_s32, 1 << 30, 2147483647),
      EX(Efx_Cos_s32_s32, 1 << 30, -2),
      EX(Efx_Cos_s32_s32, 0, 2147483647),
      EX(Efx_Arcsin_s32_s32, 2147483647, 2147483647),
      EX(Efx_Arcsin_s32_s32, 1, 0),
      EX(Efx_Arcsin_s32_s32, 1 << 30, 715827884),
      EX(Efx_Arccos_s32_u32, 0, 2147483647),
      EX(Efx_Arccos_s32_u32, 1 << 30, 1431655763),
      EX(Efx_Arccos_s32_u32, -2147483647, 4294967294LL),
      EX(Efx_Arcsin_s16_s16, 32767, 32766),
      EX(Efx_Arcsin_s16_s16, 16384, 10922),
      EX(Efx_Arcsin_s16_s16, -16384, -10922),
      EX(Efx_Arccos_s16_u16, 32767, 0),
      EX(Efx_Arccos_s16_u16, 0, 32767),
      EX(Efx_Arccos_s16_u16, -32767, 65534),
      EX(Efx_Arcsin_s8_s8, 127, 127),
      EX(Efx_Arcsin_s8_s8, 64, 42),
      EX(Efx_Arccos_s8_u8, 0, 127),
      EX(Efx_Arccos_s8_u8, -127, 254),
      EX(Efx_Exp_s32_s32, 0, 65536),
      EX(Efx_Exp_s32_s32, -65536, 178145),
      EX(Efx_Exp_s32_s32, 65536, 24109),
      EX(Efx_Exp_s32_s32, -32768, 108051),
      EX(Efx_Exp_s32_s32, -327680, 9726405),
      EX(Efx_Exp_s32_s32, -655360, 1443526462),
      EX(Efx_Exp_s32_s32, 655360, 2),
      // the most negative input answers as the next larger one
      EX(Efx_Arcsin_s32_s32, -2147483647 - 1, -2147483647),
      EX(Efx_Arccos_s32_u32, -2147483647 - 1, 4294967294LL),
      EX(Efx_Arcsin_s16_s16, -32768, Efx_Arcsin_s16_s16(-32767)),
      EX(Efx_Arccos_s16_u16, -32768, 65534),
      EX(Efx_Arcsin_s8_s8, -128, Efx_Arcsin_s8_s8(-127)),
      EX(Efx_Arccos_s8_u8, -128, 254),
  };
  for (const auto& e : examples) EXPECT_EQ(e.got, e.want) << e.call;
}

// The 64-bit arithmetic shift against the compiler's, at every shift.
TEST(Efx, RightShift64) {
  // The negative values check that the sign bit is copied in from the left: -1 stays -1 at every
  // shift, and INT64_MIN shifted by 63 is -1.
  for (const sint64 v : std::vector<sint64>{0, 1, -1, 0x123456789ABCDEF0LL, -0x123456789ABCDEF0LL, INT64_MIN, INT64_MAX}) {
    // Stops at 63 because the built-in shift used for comparison is undefined from 64 on.
    for (uint8 s = 0; s < 64; ++s) EXPECT_EQ(Efx_Prv_RightShift_s64u8_s64_Inl(v, s), v >> s) << v << " >> " << +s;
  }
}

// The output moves towards the input by at most pos upwards or neg downwards per call: from 100
// towards 200 with pos 10 gives 110, towards 0 with neg 20 gives 80. An input within reach, 105,
// is met exactly.
TEST(Efx, SlewRate) {
  struct Case {
    sint16 out;
    uint16 pos, neg;
    sint16 in, want;
  };
  const Case cases[] = {
      {100, 10, 20, 200, 110}, {100, 10, 20, 0, 80},       {100, 10, 20, 105, 105},
      {32760, 100, 0, 32767, 32767}, {-32760, 0, 100, -32768, -32768},
  };
  for (const auto& c : cases) {
    sint16 out = c.out;
    // Nonzero means the output already holds a previous value, so the limits apply from this call
    // on.
    uint8 init = 1;
    Efx_SlewRate_s16(c.pos, c.in, c.neg, &out, &init);
    EXPECT_EQ(out, c.want) << c.out << " -> " << c.in;
  }
  // 5 - 10 would wrap in an unsigned type; the output must land on the input, 0.
  uint16 u = 5;
  uint8 init = 1;
  Efx_SlewRate_u16(0, 0, 10, &u, &init);
  EXPECT_EQ(u, 0);
  // 100 more than this exceeds 32 bits, so the step has to end at the input instead of wrapping to
  // a small number.
  uint32 u32 = 4294967290u;
  Efx_SlewRate_u32(100, 4294967295u, 0, &u32, &init);
  EXPECT_EQ(u32, 4294967295u);
  // The downward limit, 4294967295, does not fit a sint32, yet the distance to cover is only 1.
  sint32 s32 = -2147483647;
  Efx_SlewRate_s32(0, -2147483647 - 1, 4294967295u, &s32, &init);
  EXPECT_EQ(s32, -2147483647 - 1);
  // the first call copies the input whatever the limits
  sint16 out = 0;
  // With both limits 0 a limited call would have left the output at 0. The routine sets the flag
  // itself, so a caller clears it once and later calls are limited.
  init = 0;
  Efx_SlewRate_s16(0, 1234, 0, &out, &init);
  EXPECT_EQ(out, 1234);
  EXPECT_EQ(init, 1);
}

// Calls of a 3-element delay line: writes per call and the time carried.
TEST(Efx, DeadTime) {
  struct Run {
    sint32 delay;
    // Each call adds the delay to the carried time and writes once for every step by which the sum
    // exceeds the step, a remainder equal to the step being carried. With delay 25 and step 10: 25
    // gives 2 writes and carries 5, then 30 gives 2 and carries 10, then 35 gives 3 and carries 5.
    std::vector<int> writes, carry;
  };
  const Run runs[] = {
      {10, {0, 1, 1, 1, 1}, {10, 10, 10, 10, 10}},
      {25, {2, 2, 3, 2, 3}, {5, 10, 5, 10, 5}},
  };
  for (const auto& r : runs) {
    sint16 buf[3] = {-1, -2, -3};
    // The fields are the carried time, the current element, and the first and last elements of the
    // buffer. The current element moves downwards and goes from the first back to the last.
    Efx_DeadTimeParam_Type p{0, &buf[2], &buf[0], &buf[2]};
    int stored = 0;  // inputs are 1, 2, 3...: stored values count the writes
    std::vector<int> order;  // every input in the order written
    for (size_t call = 0; call < r.writes.size(); ++call) {
      const sint16 x = static_cast<sint16>(call + 1);
      const sint16* before = p.lszStatic;
      const sint16 got = Efx_DeadTime_s16_s16(x, r.delay, 10, &p);
      // Adding 3 before the remainder keeps the count right when the pointer has gone round from
      // the first element to the last.
      int n = static_cast<int>((before - p.lszStatic + 3) % 3);
      // Three writes bring the pointer back to where it was, which looks like none. The carried
      // time checked below tells them apart: without writes it would be 35, not 5.
      if (n == 0 && r.writes[call] == 3) n = 3;
      EXPECT_EQ(n, r.writes[call]) << "delay " << r.delay << " call " << call;
      EXPECT_EQ(p.dsintStatic, r.carry[call]) << "delay " << r.delay << " call " << call;
      for (int i = 0; i < n; ++i) order.push_back(x);
      stored += n;
      // the result is the element written one buffer length earlier
      const int back = static_cast<int>(order.size()) - 3;
      // Until three elements have been written, the answer is a starting value of the buffer, such
      // as -3 in the first call. With delay 10, after the writes 2, 3, 4, 5, back is 1 and the
      // answer is 3.
      EXPECT_EQ(got, back >= 0 ? order[back] : buf[p.lszStatic - buf]) << "call " << call;
    }
  }
  // a step time of 0 or below stores nothing and answers the current element
  for (const sint32 step : {0, -5}) {
    // A step of 0 would fit into any time without end, so it must be caught first. The sum 24
    // shows that 42 was not stored.
    sint16 buf[3] = {7, 8, 9};
    Efx_DeadTimeParam_Type p{3, &buf[1], &buf[0], &buf[2]};
    EXPECT_EQ(Efx_DeadTime_s16_s16(42, 100, step, &p), 8);
    EXPECT_EQ(p.lszStatic, &buf[1]);
    EXPECT_EQ(p.dsintStatic, 3);
    EXPECT_EQ(buf[0] + buf[1] + buf[2], 24);
  }
  // delay plus carried time beyond the 32-bit range neither wraps nor loses
  // time: every whole step above it is written, the rest carried
  struct Wide {
    // Second row: 2147483647 twice is 4294967294; three steps of 1073741824 leave 1073741822.
    sint32 carried, delay, step;
    int writes;
    sint32 carry;
  };
  const Wide wide[] = {
      {5, 2147483647, 1073741824, 2, 4},
      {2147483647, 2147483647, 1073741824, 3, 1073741822},
      {2147483647, 2147483647, 2147483647, 1, 2147483647},
      {-2147483647 - 1, -2147483647 - 1, 10, 0, -2147483647 - 1},  // nothing to write, kept at the bottom
  };
  for (const Wide& w : wide) {
    // Four elements for at most three writes, so the pointer never goes round and its distance
    // from the end is the number of writes. The zeros make the sum count them too.
    sint16 buf[4] = {0, 0, 0, 0};
    Efx_DeadTimeParam_Type p{w.carried, &buf[3], &buf[0], &buf[3]};
    Efx_DeadTime_s16_s16(5, w.delay, w.step, &p);
    EXPECT_EQ(p.lszStatic, &buf[3 - w.writes]) << w.carried << " + " << w.delay;
    EXPECT_EQ(p.dsintStatic, w.carry) << w.carried << " + " << w.delay;
    EXPECT_EQ(buf[0] + buf[1] + buf[2] + buf[3], 5 * w.writes);
  }
}

template <typename T>
void CheckSorts(void (*asc)(T*, uint16), void (*desc)(T*, uint16), std::mt19937& rng) {
  // Starts with the empty array and one element, where there is nothing to exchange.
  for (int n = 0; n < 40; ++n) {
    std::vector<T> v(n);
    // Draws long long because the standard does not allow 8-bit types here, and it covers the
    // range of both sint32 and uint32.
    std::uniform_int_distribution<long long> d(std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
    // About a third of the elements are the type's largest value, which gives many duplicates and
    // would expose a sort that treats that value as an end marker.
    for (auto& x : v) x = static_cast<T>(rng() % 3 == 0 ? std::numeric_limits<T>::max() : d(rng));
    auto a = v, b = v, sa = v, sd = v;
    std::sort(sa.begin(), sa.end());
    std::sort(sd.begin(), sd.end(), std::greater<T>());
    asc(a.data(), static_cast<uint16>(n));
    desc(b.data(), static_cast<uint16>(n));
    EXPECT_EQ(a, sa) << n;
    EXPECT_EQ(b, sd) << n;
  }
}

TEST(Efx, SortsAndMedian) {
  std::mt19937 rng(89);
  CheckSorts<sint8>(Efx_SortAscend_s8, Efx_SortDescend_s8, rng);
  CheckSorts<uint8>(Efx_SortAscend_u8, Efx_SortDescend_u8, rng);
  CheckSorts<sint16>(Efx_SortAscend_s16, Efx_SortDescend_s16, rng);
  CheckSorts<uint16>(Efx_SortAscend_u16, Efx_SortDescend_u16, rng);
  CheckSorts<sint32>(Efx_SortAscend_s32, Efx_SortDescend_s32, rng);
  CheckSorts<uint32>(Efx_SortAscend_u32, Efx_SortDescend_u32, rng);
  uint8 u8[] = {1, 3, 2};
  Efx_SortDescend_u8(u8, 3);
  EXPECT_EQ(std::vector<int>(u8, u8 + 3), (std::vector<int>{3, 2, 1}));
  // The pair is out of ascending order, so a sort that looked past the given count of 1 or 0 would
  // exchange it.
  sint8 one[] = {5, -1};
  Efx_SortAscend_s8(one, 1);
  Efx_SortAscend_s8(one, 0);
  EXPECT_EQ(one[0], 5);
  EXPECT_EQ(one[1], -1);

  // The median sorts the caller's array in place, so callers must not rely on the old order
  // afterwards.
  sint16 a[] = {5, -3, 7};
  EXPECT_EQ(Efx_MedianSort_s16_s16(a, 3), 5);
  EXPECT_EQ(std::vector<int>(a, a + 3), (std::vector<int>{-3, 5, 7}));
  // An even count averages the two middle elements: -3.5 becomes -3, so the half is dropped
  // towards zero.
  sint16 b[] = {-3, -4};
  EXPECT_EQ(Efx_MedianSort_s16_s16(b, 2), -3);
  uint32 c[] = {4294967295u, 4294967293u};
  EXPECT_EQ(Efx_MedianSort_u32_u32(c, 2), 4294967294u);
  sint32 d[] = {2147483647, 2147483646, -5, 9};
  EXPECT_EQ(Efx_MedianSort_s32_s32(d, 4), 1073741827);  // (9 + 2147483646) / 2: the sum does not wrap
  sint32 e[] = {2147483647, 2147483645};
  EXPECT_EQ(Efx_MedianSort_s32_s32(e, 2), 2147483646);
  uint8 f[] = {9, 1};
  EXPECT_EQ(Efx_MedianSort_u8_u8(f, 1), 9);
  // A count of 0 still answers the first element, so the array must have one.
  EXPECT_EQ(Efx_MedianSort_u8_u8(f, 0), 9);
  EXPECT_EQ(f[1], 1);
}

// The nearest integer to sqrt(x * 2^w), at most the type's largest value.
uint64 NearestRoot(uint64 x, unsigned w, uint64 largest) {
  // 128 bits are needed for the squares below: with w = 32, r + 1 can be 2^32, whose square is
  // 2^64.
  const unsigned __int128 v = static_cast<unsigned __int128>(x) << w;
  // Only an estimate, since the floating-point root may be rounded. The two loops then settle r so
  // that r * r <= v < (r + 1) * (r + 1).
  uint64 r = static_cast<uint64>(std::sqrt(static_cast<long double>(v)));
  while (static_cast<unsigned __int128>(r) * r > v) --r;
  while (static_cast<unsigned __int128>(r + 1) * (r + 1) <= v) ++r;
  // lo and hi are the distances to the squares on either side. They add up to the odd number 2r +
  // 1, so there is never a tie. For x = 2, w = 8: v = 512, r = 22, lo = 28, hi = 529 - 512 = 17,
  // so the answer is 23.
  const unsigned __int128 lo = v - static_cast<unsigned __int128>(r) * r;
  const unsigned __int128 hi = static_cast<unsigned __int128>(r + 1) * (r + 1) - v;
  if (hi < lo) ++r;
  return std::min(r, largest);
}

TEST(Efx, Sqrt) {
  EXPECT_EQ(Efx_Sqrt_u16_u16(2), 362);
  EXPECT_EQ(Efx_Sqrt_u16_u16(100), 2560);
  EXPECT_EQ(Efx_Sqrt_u8_u8(2), 23);
  EXPECT_EQ(Efx_Sqrt_u32_u32(2), 92682u);
  for (uint32 x = 0; x <= 255; ++x) EXPECT_EQ(Efx_Sqrt_u8_u8(static_cast<uint8>(x)), NearestRoot(x, 8, 255)) << x;
  for (uint32 x = 0; x <= 65535; ++x) {
    ASSERT_EQ(Efx_Sqrt_u16_u16(static_cast<uint16>(x)), NearestRoot(x, 16, 65535)) << x;
  }
  std::mt19937 rng(2);
  // The type's ends, and values around full scale such as 4294836225, which is 65535 squared.
  std::vector<uint32> xs = {0u, 1u, 2u, 3u, 4294967295u, 4294967294u, 4294901760u, 4294836225u, 65536u};
  // The random right shift spreads the inputs over all magnitudes; unshifted, half of them would
  // be 2^31 or more and small ones would hardly occur.
  for (int i = 0; i < 20000; ++i) xs.push_back(static_cast<uint32>(rng()) >> (rng() % 32));
  for (const uint32 x : xs) ASSERT_EQ(Efx_Sqrt_u32_u32(x), NearestRoot(x, 32, 4294967295u)) << x;
}

// One controller step from a given state: the new state.
struct Pid {
  // The last input, the one before it, and the output, in which 65536 stands for 1.
  sint32 X1, X2, Y1;
  bool operator==(const Pid&) const = default;
};
// Works on a copy of the state, so the rows of a table stay independent of each other.
Pid PidStep(void (*f)(sint32, Efx_StatePID_Type*, const Efx_ParamPID_Type*, sint32), Pid st, sint32 x,
            Efx_ParamPID_Type p, sint32 dT) {
  Efx_StatePID_Type s{st.X1, st.X2, st.Y1};
  f(x, &s, &p, dT);
  return Pid{s.X1, s.X2, s.Y1};
}
// Lets a failed comparison print the three fields instead of raw bytes.
std::ostream& operator<<(std::ostream& o, const Pid& p) {
  return o << "{X1 " << p.X1 << ", X2 " << p.X2 << ", Y1 " << p.Y1 << "}";
}

TEST(Efx, PidSteps) {
  struct Case {
    const char* what;
    void (*f)(sint32, Efx_StatePID_Type*, const Efx_ParamPID_Type*, sint32);
    Pid from;
    sint32 x;
    Efx_ParamPID_Type p;  // K_C, Tv_C, Tnrec_C
    sint32 dT;
    Pid want;
  };
  // The output is built up by increments: an input rising from 0 to 100 with K_C 65536 adds 100 *
  // 65536, and an unchanged input adds nothing. In the dT 0 rows the proportional part adds 1 and
  // the saturated quotient 8388607 or -8388608, which are 2147483647 and -2^31 divided by 256.
  const Case cases[] = {
      {"P from rest", Efx_PIDTyp1Calc, {0, 0, 0}, 100, {65536, 0, 0}, 1, {100, 0, 6553600}},
      {"P unchanged input", Efx_PIDTyp1Calc, {100, 0, 6553600}, 100, {65536, 0, 0}, 1, {100, 100, 6553600}},
      {"P and D", Efx_PIDTyp1Calc, {0, 0, 0}, 100, {65536, 256, 0}, 1, {100, 0, 200 * 65536}},
      {"I type 1", Efx_PIDTyp1Calc, {100, 100, 6553600}, 100, {65536, 0, 65536}, 65536, {100, 100, 13107200}},
      {"I type 2", Efx_PIDTyp2Calc, {100, 100, 6553600}, 100, {65536, 0, 65536}, 65536, {100, 100, 13107200}},
      // type 1 integrates the previous input, type 2 the current one
      {"I type 1 previous", Efx_PIDTyp1Calc, {0, 0, 0}, 100, {65536, 0, 65536}, 65536, {100, 0, 6553600}},
      {"I type 2 current", Efx_PIDTyp2Calc, {0, 0, 0}, 100, {65536, 0, 65536}, 65536, {100, 0, 13107200}},
      // a zero sample time or -2^31 / -1 in the derivative quotient saturates it
      {"dT 0, Tv >= 0", Efx_PIDTyp1Calc, {0, 0, 0}, 1, {1, 0, 0}, 0, {1, 0, 8388608}},
      {"dT 0, Tv < 0", Efx_PIDTyp1Calc, {0, 0, 0}, 1, {1, -5, 0}, 0, {1, 0, -8388607}},
      {"Tv -2^31, dT -1", Efx_PIDTyp1Calc, {0, 0, 0}, 1, {1, -2147483647 - 1, 0}, -1, {1, 0, 8388608}},
  };
  for (const auto& c : cases) EXPECT_EQ(PidStep(c.f, c.from, c.x, c.p, c.dT), c.want) << c.what;
}

// The pre-test on the increment's high word: (high word, K_C) -> written.
TEST(Efx, PidPreTest) {
  struct Case {
    sint32 high, k;
    bool saturates;
    sint32 y1;
  };
  // The bounds differ by sign: high word 1 still passes with K_C 65536, -2 with 65537. For 0 and
  // -1 even the largest K_C passes.
  const Case cases[] = {
      {1, 65536, false, 7}, {1, 65537, true, 1000},   {-2, 65537, false, 7},
      {-2, 65538, true, -1000}, {-1, 2147483647, false, 7}, {0, 2147483647, false, 7},
  };
  for (const auto& c : cases) {
    // A marker equal to neither limit, so it shows whether y1 was written: a false return must
    // leave it alone.
    sint32 y1 = 7;
    EXPECT_EQ(Efx_Prv_CtrlPID_B_Inl(&y1, c.high, c.k, -1000, 1000), c.saturates) << c.high << " " << c.k;
    EXPECT_EQ(y1, c.y1) << c.high << " " << c.k;
  }
}

TEST(Efx, PiIntegratorLagAndLimits) {
  // 32767 * 65536, the largest whole output that fits a sint32.
  const sint32 kMax = 0x7FFF0000;
  Efx_StatePI_Type pi{0, 0};
  const Efx_ParamPI_Type p1{65536, 0};
  Efx_PITyp1Calc(100, &pi, &p1, 1);
  EXPECT_EQ(pi.Y1, 6553600);
  EXPECT_EQ(pi.X1, 100);
  pi = {0, 0};
  const Efx_ParamPI_Type p2{65536, 65536};
  Efx_PITyp2Calc(100, &pi, &p2, 65536);
  EXPECT_EQ(pi.Y1, 200 * 65536);
  // a caller's limits hold the output, the input still moves on
  const Efx_Limits_Type lim{-65536, 65536 * 50};
  // Unlimited, this step would reach 200 * 65536 as above. X1 must still become 100, or the next
  // call would count the same rise again.
  pi = {0, 0};
  Efx_PITyp2LimCalc(100, &pi, &p2, &lim, 65536);
  EXPECT_EQ(pi.Y1, 65536 * 50);
  EXPECT_EQ(pi.X1, 100);

  // The integrator uses the stored input 50, not the new 7, which only takes effect one call
  // later.
  Efx_StateI_Type i{50, 0};
  const Efx_Limits_Type wide{-2147483647 - 1, 2147483647};
  Efx_ILimCalc(7, &i, 655, &wide, 100);
  EXPECT_EQ(i.Y1, 655 * 100 * 50);
  EXPECT_EQ(i.X1, 7);
  // K * dT no longer fits 32 bits here, and the upper limit is expected although the stored input
  // is -3.
  i = {-3, -12345};
  Efx_ILimCalc(7, &i, 65536, &lim, 65536);  // K * dT = 2^32
  EXPECT_EQ(i.Y1, lim.Max_C);
  // 100000 * 65536 is beyond a sint32, so the call without caller's limits stops at kMax.
  i = {100000, 0};
  Efx_ICalc(1, &i, 65536, 1);
  EXPECT_EQ(i.Y1, kMax);

  // The last argument is the share of the old output that is kept, 65536 being all of it. With
  // 32768 the output goes half of the remaining way to 100 on each call: 50, then 75.
  Efx_StatePT1_Type pt{100, 0};
  Efx_PT1Calc(100, &pt, 65536, 32768);
  EXPECT_EQ(pt.Y1, 50 * 65536);
  Efx_PT1Calc(100, &pt, 65536, 32768);
  EXPECT_EQ(pt.Y1, 75 * 65536);
  // A share of 0 drops the old output 999 completely, leaving K times the stored input.
  pt = {-1234, 999};
  Efx_PT1Calc(5, &pt, 1, 0);
  EXPECT_EQ(pt.Y1, -1234);
  EXPECT_EQ(pt.X1, 5);
  // S between 0x7FFF0000 and 2^31 - 1 is stored; above, 0x7FFF0000
  pt = {32767, 0};
  Efx_PT1Calc(0, &pt, 65537 * 2, 32768);  // B = 65537 * 32767
  EXPECT_EQ(pt.Y1, 65537 * 32767);
  pt = {32768, 0};
  Efx_PT1Calc(0, &pt, 65536 * 2, 32768);  // B = 2^31
  EXPECT_EQ(pt.Y1, kMax);

  // The limits are given as whole outputs and scaled by 65536. 40000 * 65536 does not fit, so the
  // lower limit becomes -2^31, exactly -32768 * 65536, and the upper one kMax.
  Efx_Limits_Type l{};
  Efx_Prv_CtrlSetLimits_Inl(&l, -40000, 40000);
  EXPECT_EQ(l.Min_C, -2147483647 - 1);
  EXPECT_EQ(l.Max_C, kMax);
  Efx_Prv_CtrlSetLimits_Inl(&l, -1, 1);
  EXPECT_EQ(l.Min_C, -65536);
  EXPECT_EQ(l.Max_C, 65536);
}

TEST(Efx, Version) {
  Std_VersionInfoType v{};
  Efx_GetVersionInfo(&v);
  EXPECT_EQ(v.moduleID, 208);
  EXPECT_EQ(v.vendorID, EFX_VENDOR_ID);
  EXPECT_EQ(v.sw_major_version, 2);
  EXPECT_EQ(v.sw_minor_version, 0);
  EXPECT_EQ(v.sw_patch_version, 0);
  // Nothing to compare: a null record has to be tolerated, so the call simply must return.
  Efx_GetVersionInfo(nullptr);
}

}  // namespace
