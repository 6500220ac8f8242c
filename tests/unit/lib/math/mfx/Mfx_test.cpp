// Fixed-point library: the worked examples of every family, the 64-by-32
// division core and its signed wrappers against the compiler's 128-bit
// arithmetic, the member tables and the version record. Every member against
// a model over boundary and random values: tests/system/oracle_mfx.py.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Mfx_Prv.h"

namespace {

// The limits are taken from numeric_limits because the most negative values have no direct
// literal: the minus sign would apply to 2147483648 or 2^63, which do not fit the signed type.
constexpr sint32 kMin32 = std::numeric_limits<sint32>::min();
constexpr sint64 kMin64 = std::numeric_limits<sint64>::min();
constexpr uint32 kMaxU32 = 0xFFFFFFFFu;

// One row of the table of worked examples. long long holds every 32-bit result, signed or
// unsigned, so functions of all result types share one table.
struct Example {
  std::string call;
  long long got;
  long long want;
};

// The expected value stands before the arguments because the variable part of a macro must come
// last. The arguments become text as written, so a failure shows kMin32 and not its number.
#define EX(f, want, ...) Example{#f "(" #__VA_ARGS__ ")", static_cast<long long>(f(__VA_ARGS__)), (want)}

TEST(Mfx, WorkedExamples) {
  // Three rules run through the families. Results outside the range saturate. A zero divisor gives
  // a limit by the sign of the dividend or product, with 0 counted as positive. Rounding depends
  // on the family: the P2 functions truncate, so -3 * 5 / 2 gives -7, while MulShRight rounds
  // down, so -3 * 1 / 2 gives -2, and the R functions take halves away from zero, so 3 * 5 / 2
  // gives 8.
  const Example examples[] = {
      // truncating division; -2^31 / -1 and unsigned divisors of 2^31 and more
      EX(Mfx_Div_s32s32_s32, 2147483647, kMin32, -1),
      EX(Mfx_Div_s32s32_u32, 2147483648LL, kMin32, -1),
      EX(Mfx_Div_s32s32_s16, 32767, 100000, 2),
      EX(Mfx_Div_s32s32_u8, 0, -7, 2),
      EX(Mfx_Div_s32s32_s32, -2, -7, 3),
      EX(Mfx_Div_s32s32_s32, 2147483647, 5, 0),
      EX(Mfx_Div_s32s32_s32, kMin32, -5, 0),
      EX(Mfx_Div_s32s32_s32, 2147483647, 0, 0),
      EX(Mfx_Div_u32u32_u16, 65535, 9u, 0u),
      EX(Mfx_Div_u32s32_s16, 32767, 9u, 0),
      EX(Mfx_Div_s32u32_u8, 0, -5, 0u),
      EX(Mfx_Div_s32u32_s32, -1, kMin32, 2147483648u),
      EX(Mfx_Div_s32u32_s32, 0, 2147483647, 2147483648u),
      EX(Mfx_Div_u32s32_s32, -2147483647, 4294967294u, -2),
      // rounded division: halves away from zero
      EX(Mfx_RDiv_s32s32_s32, 3, 5, 2),
      EX(Mfx_RDiv_s32s32_s32, -3, -5, 2),
      EX(Mfx_RDiv_s32s32_s32, -3, 5, -2),
      EX(Mfx_RDiv_s32s32_s32, 2, 5, 3),
      EX(Mfx_RDiv_s32s32_s32, 1, 4, 3),
      EX(Mfx_RDiv_s32s32_s32, 0, -1, 3),
      EX(Mfx_RDiv_s32s32_s32, -1, -2, 3),
      EX(Mfx_RDiv_s32s32_s32, 4, 7, 2),
      EX(Mfx_RDiv_s32s32_s32, 2147483647, kMin32, -1),
      EX(Mfx_RDiv_s32s32_u32, 2147483648LL, kMin32, -1),
      EX(Mfx_RDiv_s32u32_s32, 1, 1073741824, 2147483648u),
      EX(Mfx_RDiv_s32u32_s32, -1, -1073741824, 2147483648u),
      EX(Mfx_RDiv_u32u32_u32, 2147483648LL, 4294967295u, 2u),
      EX(Mfx_RDiv_u32u32_s32, 2147483647, 4294967295u, 1u),
      EX(Mfx_RDiv_u32u32_u32, 1, 4294967295u, 4294967295u),
      EX(Mfx_RDiv_u8u8_s8, 127, 255, 1),
      EX(Mfx_RDiv_s16u16_s8, -128, -32768, 3),
      // multiply-divide: 64-bit products, zero divisors by the product's sign
      EX(Mfx_MulDiv_u32u32u32_u32, 65536, 65536u, 65536u, 65536u),
      EX(Mfx_MulDiv_u32u32u32_u32, 4294967295LL, 4294967295u, 4294967295u, 1u),
      EX(Mfx_MulDiv_s32s32s32_s32, 2147483647, 1073741824, 4, 2),
      EX(Mfx_MulDiv_s32s32s32_s32, kMin32, -1073741824, 4, 2),
      EX(Mfx_MulDiv_s32s32s32_s32, kMin32, 3, -7, 0),
      EX(Mfx_MulDiv_s32s32s32_s32, 2147483647, 0, 5, 0),
      EX(Mfx_MulDiv_s32s32s32_s32, kMin32, kMin32, kMin32, kMin32),
      EX(Mfx_MulDiv_u32s32u32_u32, 0, 3u, -1, 0u),
      EX(Mfx_MulDiv_u32u32s32_u32, 0, 3u, 5u, -1),
      EX(Mfx_MulDiv_u32u32u16_u16, 65535, 4294967295u, 4294967295u, 65535),
      // rounded multiply-divide
      EX(Mfx_RMulDiv_u32u32u32_u32, 8, 3u, 5u, 2u),
      EX(Mfx_RMulDiv_s32s32s32_s32, -8, -3, 5, 2),
      EX(Mfx_RMulDiv_s32s32s32_s32, -8, 3, 5, -2),
      EX(Mfx_RMulDiv_u32u32u32_u32, 0, 1u, 1u, 3u),
      EX(Mfx_RMulDiv_u32u32u32_u32, 1, 2u, 1u, 3u),
      EX(Mfx_RMulDiv_u16s16s16_s16, 32767, 65535, 32767, 1),
      EX(Mfx_RMulDiv_u32u32u32_u32, 4294967295LL, 4294967295u, 4294967295u, 4294967295u),
      // radix-point conversion
      EX(Mfx_ConvertP2_s16_s32, 0, -3, 4, 0),
      EX(Mfx_ConvertP2_s16_s32, -1, -17, 4, 0),
      EX(Mfx_ConvertP2_s16_s32, 2147483647, 1, 0, 31),
      EX(Mfx_ConvertP2_s16_s32, kMin32, -1, 0, 31),
      EX(Mfx_ConvertP2_s16_s32, -1073741824, -1, 0, 30),
      EX(Mfx_ConvertP2_s16_s32, -2, -5, 1, 0),
      EX(Mfx_ConvertP2_u16_u32, 4294901760LL, 65535, 0, 16),
      EX(Mfx_ConvertP2_u16_u32, 4294967295LL, 65535, 0, 17),
      EX(Mfx_ConvertP2_s32_s16, 10000, 40000, 2, 0),
      EX(Mfx_ConvertP2_s32_s16, 32767, 32767, 0, 1),
      EX(Mfx_ConvertP2_s32_s16, -32768, -40000, 0, 0),
      EX(Mfx_ConvertP2_u8_u16, 65535, 1, -32768, 32767),
      // division into a radix point
      EX(Mfx_DivP2_s32s32_s32, 1, 3, 2, 0, 0, 0),
      EX(Mfx_DivP2_s32s32_s32, 1073741824, 1, 2, 0, 0, 31),
      EX(Mfx_DivP2_s32s32_s32, -1073741824, -1, 2, 0, 0, 31),
      EX(Mfx_DivP2_s32s32_s32, 1, 3, 4, 0, 0, 1),
      EX(Mfx_DivP2_s32s32_s32, 2147483647, 7, 0, 0, 0, 0),
      EX(Mfx_DivP2_s32s32_s32, kMin32, -7, 0, 5, 0, 0),
      EX(Mfx_DivP2_s32s32_s32, 0, 5, 1, 31, 0, 0),
      EX(Mfx_DivP2_u32u32_u32, 2147483648LL, 1u, 4294967295u, 0, 0, 63),
      EX(Mfx_DivP2_u32u32_u32, 4294967295LL, 3u, 1u, 0, 0, 62),
      EX(Mfx_DivP2_u32u32_u32, 4294967295LL, 1u, 4294967295u, 0, 0, 64),
      EX(Mfx_DivP2_s32s32_u32, 0, -6, 3, 0, 0, 0),
      EX(Mfx_DivP2_u32s32_u32, 0, 6u, -3, 0, 0, 0),
      // multiplication into a radix point
      EX(Mfx_MulP2_s32s32_s32, 6, 2, 3, 0, 0, 0),
      EX(Mfx_MulP2_s32s32_s32, 7, 3, 5, 1, 0, 0),
      EX(Mfx_MulP2_s32s32_s32, -7, -3, 5, 1, 0, 0),
      EX(Mfx_MulP2_s32s32_s32, 2147483647, 1, 1, 0, 0, 31),
      EX(Mfx_MulP2_s32s32_s32, kMin32, -1, 1, 0, 0, 31),
      EX(Mfx_MulP2_s32s32_s32, 1, 65536, 65536, 32, 0, 0),
      EX(Mfx_MulP2_s32s32_s32, 0, 65536, 65536, 63, 0, 0),
      EX(Mfx_MulP2_u32u32_u32, 4294967295LL, 65536u, 65536u, 0, 0, 0),
      EX(Mfx_MulP2_s32s32_u32, 0, -2, 3, 0, 0, 0),
      // left shift before a division, right shift of a product (floor)
      EX(Mfx_DivShLeft_s32s32u8_s32, 1073741824, 1, 2, 31),
      EX(Mfx_DivShLeft_s32s32u8_s32, -1073741824, -1, 2, 31),
      EX(Mfx_DivShLeft_s32s32u8_s32, -1, -3, 4, 1),
      EX(Mfx_DivShLeft_s32s32u8_s32, 2147483647, 5, 0, 3),
      EX(Mfx_DivShLeft_u32u32u8_u32, 4294967295LL, 4294967295u, 1u, 1),
      EX(Mfx_DivShLeft_s32u32u8_s32, 1, 1, 4294967295u, 32),
      EX(Mfx_MulShRight_s32s32u8_s32, -1, -1, 1, 1),
      EX(Mfx_MulShRight_s32s32u8_s32, -2, -3, 1, 1),
      EX(Mfx_MulShRight_s32s32u8_s32, 1, 3, 1, 1),
      EX(Mfx_MulShRight_s32s32u8_s32, 1073741824, kMin32, kMin32, 32),
      EX(Mfx_MulShRight_s32s32u8_s32, 2147483647, kMin32, kMin32, 0),
      EX(Mfx_MulShRight_s32s32u8_s32, 0, 5, 7, 63),
      EX(Mfx_MulShRight_s32s32u8_s32, -1, -5, 7, 63),
      EX(Mfx_MulShRight_s32s32u8_s32, -1, -5, 7, 255),
      EX(Mfx_MulShRight_u32u32u8_u32, 4294967294LL, 4294967295u, 4294967295u, 32),
      EX(Mfx_MulShRight_u32u32u8_u32, 4294967295LL, 4294967295u, 4294967295u, 31),
      // minimum routines
      EX(Mfx_Prv_Min_u32_Inl, 3, 3u, 4294967295u),
      EX(Mfx_Prv_Min_u8_Inl, 0, 255, 0),
  };
  for (const auto& e : examples) {
    EXPECT_EQ(e.got, e.want) << e.call;
  }
}

// Quotient by the compiler's 128-bit division.
uint32 CoreReference(uint64 x, uint32 y) {
  // A zero divisor saturates; it must be answered here because dividing by zero is undefined in
  // C++.
  if (y == 0u) return kMaxU32;
  const uint64 q = x / y;
  // A 64-bit dividend can give a quotient wider than the result: 2^32 / 1 is clamped to
  // 4294967295.
  return q > kMaxU32 ? kMaxU32 : static_cast<uint32>(q);
}

// Compares the core with CoreReference for divisors on both sides of 2^31, each with random
// dividends and with dividends built around exact multiples and the saturation limit. The first
// mismatch ends the test.
TEST(Mfx, DivisionCoreOnBothBranchesAndAtTheSaturationEdge) {
  std::mt19937_64 rng(211);
  std::vector<uint32> divisors = {0u, 1u, 2u, 3u, 0x7FFFFFFFu, 0x80000000u, 0x80000001u, kMaxU32};
  for (int i = 0; i < 200; ++i) {
    divisors.push_back(static_cast<uint32>(rng()) | 0x80000000u);  // y >= 2^31
    divisors.push_back(static_cast<uint32>(rng()) >> 1);           // y < 2^31
    // The random shift brings in short divisors, which the two lines above hardly ever produce.
    divisors.push_back(static_cast<uint32>(rng()) >> (rng() % 32));
  }
  for (uint32 y : divisors) {
    std::vector<uint64> dividends = {0u, 1u, kMaxU32, ~0ull, 1ull << 63};
    for (int i = 0; i < 50; ++i) {
      dividends.push_back(rng());
      dividends.push_back(rng() >> (rng() % 64));
    }
    if (y != 0u) {
      // exact multiples and their neighbours: quotient digits without a
      // remainder, and one below
      for (int i = 0; i < 20; ++i) {
        // A 32-bit factor times a 32-bit divisor fits 64 bits, so m is exact and its quotient is
        // the factor.
        const uint64 m = static_cast<uint64>(static_cast<uint32>(rng() >> (rng() % 32))) * y;
        // m + (y - 1) has the largest remainder with the same quotient, and m - 1 belongs to the
        // quotient one lower. With a factor of 0, m - 1 wraps to 2^64 - 1, which is still a valid
        // dividend.
        dividends.insert(dividends.end(), {m, m + (y - 1u), m - 1u});
      }
      // the largest dividends whose quotient still fits, and the first beyond
      const uint64 edge = static_cast<uint64>(kMaxU32) * y;
      dividends.insert(dividends.end(), {edge, edge + (y - 1u), edge - 1u});
      if (edge + y > edge) dividends.push_back(edge + y);
    }
    for (uint64 x : dividends) {
      ASSERT_EQ(Mfx_Prv_Div_u64u32_u32_Inl(x, y), CoreReference(x, y)) << x << " / " << y;
    }
  }
}

// The signed wrappers: the exact truncated quotient, clamped, a zero divisor
// by the sign of the dividend (as positive for the unsigned results).
template <typename R>
R SignedReference(sint64 x, sint64 y) {
  // 128 bits are needed for kMin64 / -1, which is 2^63 and does not fit a signed 64-bit value.
  // They also let the limits of signed and unsigned R be compared with the quotient without a
  // change of sign.
  const __int128 lo = std::numeric_limits<R>::min(), hi = std::numeric_limits<R>::max();
  // For an unsigned R the lower limit is 0, so a negative dividend over zero gives 0, while a
  // dividend of 0 gives the maximum.
  if (y == 0) return static_cast<R>(x < 0 ? lo : hi);
  const __int128 q = static_cast<__int128>(x) / y;
  // C++ division truncates toward zero, so -3 / 2 is -1 for a signed R and is clamped to 0 for an
  // unsigned one.
  return static_cast<R>(q < lo ? lo : (q > hi ? hi : q));
}

TEST(Mfx, SignedDivisionWrappersAtTheMagnitudeLimits) {
  // The values lie close around the 32-bit limits as well as at the 64-bit ends. 2147483648 / 1 is
  // clamped for the signed result but fits the unsigned one, and 2147483648 / -1 is exactly kMin32
  // and needs no clamping.
  const sint64 xs[] = {kMin64, kMin64 + 1, -(1ll << 62), -(1ll << 32), -2147483649ll, kMin32, -2147483647ll,
                       -3, -1, 0, 1, 3, 2147483647ll, 2147483648ll, 1ll << 32, 1ll << 62,
                       std::numeric_limits<sint64>::max()};
  const sint32 sy[] = {kMin32, kMin32 + 1, -2, -1, 0, 1, 2, 2147483647};
  // 2147483648 and kMaxU32 would turn negative if a wrapper read its unsigned divisor as signed,
  // giving the quotient the wrong sign.
  const uint32 uy[] = {0u, 1u, 2u, 2147483647u, 2147483648u, kMaxU32};
  for (sint64 x : xs) {
    for (sint32 y : sy) {
      EXPECT_EQ(Mfx_Prv_Div_s64s32_s32_Inl(x, y), SignedReference<sint32>(x, y)) << x << " / " << y;
      EXPECT_EQ(Mfx_Prv_Div_s64s32_u32_Inl(x, y), SignedReference<uint32>(x, y)) << x << " / " << y;
    }
    for (uint32 y : uy) {
      EXPECT_EQ(Mfx_Prv_Div_s64u32_s32_Inl(x, y), SignedReference<sint32>(x, y)) << x << " / " << y;
      EXPECT_EQ(Mfx_Prv_Div_s64u32_u32_Inl(x, y), SignedReference<uint32>(x, y)) << x << " / " << y;
    }
  }
}

// Each table row becomes +1 whatever its arguments are, so a table expands to a sum. The 0 in
// front keeps the expression valid for an empty table.
#define MFX_COUNT_(...) +1
// The counts add up to 24 + 34 + 12 + 18 + 8 + 14 + 42 = 152, the public functions that the line
// tool offers. A row added or removed has to be followed by a new count here.
TEST(Mfx, MemberTablesHoldEveryFamily) {
  EXPECT_EQ(0 MFX_DIV_MEMBERS(MFX_COUNT_), 24);
  EXPECT_EQ(0 MFX_RDIV_MEMBERS(MFX_COUNT_), 34);
  EXPECT_EQ(0 MFX_MULDIV_MEMBERS(MFX_COUNT_), 12);
  EXPECT_EQ(0 MFX_RMULDIV_MEMBERS(MFX_COUNT_), 18);
  EXPECT_EQ(0 MFX_CONVERTP2_MEMBERS(MFX_COUNT_), 8);
  EXPECT_EQ(0 MFX_P2_MEMBERS(MFX_COUNT_), 8 + 6);
  EXPECT_EQ(0 MFX_SHIFT_MEMBERS(MFX_COUNT_), 24 + 18);
}

TEST(Mfx, VersionRecord) {
  Std_VersionInfoType v{};
  Mfx_GetVersionInfo(&v);
  EXPECT_EQ(v.vendorID, 0x7FFF);
  EXPECT_EQ(v.moduleID, 211);
  // Compares the three version parts as one list of int, so a failure shows them together.
  EXPECT_EQ((std::vector<int>{v.sw_major_version, v.sw_minor_version, v.sw_patch_version}),
            (std::vector<int>{2, 0, 0}));
  Mfx_GetVersionInfo(nullptr);  // ignored
}

}  // namespace
