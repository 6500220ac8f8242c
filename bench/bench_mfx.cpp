// Fixed-point library per call: Mfx_MulDiv_s32s32s32_s32,
// Mfx_RMulDiv_u32u32u32_u32, Mfx_DivP2_u32u32_u32 with radix 40 and the
// 64-by-32 division core, each beside the same quotients (rounding and
// saturation included) by the compiler's 128-bit division. Each iteration
// runs over 1024 prepared random operands (DivP2 on 24-bit dividends, whose
// shifted value fits 64 bits); the counters are per call.
#include <benchmark/benchmark.h>

#include <limits>
#include <random>
#include <vector>

#include "Mfx_Prv.h"

namespace {

constexpr size_t kOps = 1024;

// Operand sets taken by index: entry i of each vector belongs to the same call, for the library
// and the reference alike.
struct Ops {
  std::vector<uint32> x, y, z;
  std::vector<uint64> wide;
};

const Ops& ops() {
  static const Ops o = [] {
    Ops r;
    std::mt19937_64 rng(211);
    for (size_t i = 0; i < kOps; ++i) {
      r.x.push_back(static_cast<uint32>(rng() >> (rng() % 32)));
      r.y.push_back(static_cast<uint32>(rng() >> (rng() % 32)));
      // divisors on both sides of 2^31, none zero
      r.z.push_back(static_cast<uint32>(rng() >> (rng() % 32)) | 1u);
      // A shift of 0 keeps up to 64 bits and one of 63 leaves a single bit, so the quotients range
      // from zero to values beyond 32 bits.
      r.wide.push_back(rng() >> (rng() % 64));
    }
    return r;
  }();
  return o;
}

// Compares in 128 bits and narrows only afterwards; narrowing first would wrap an oversized
// quotient instead of saturating it.
template <typename T>
T Clamp(__int128 v) {
  const __int128 lo = std::numeric_limits<T>::min(), hi = std::numeric_limits<T>::max();
  return static_cast<T>(v < lo ? lo : (v > hi ? hi : v));
}

// Truncates towards zero. A zero divisor saturates by the sign of the product, with 0 / 0 giving
// the maximum. The one-step overflow -2^31 * 1 / -1 = 2^31 is clamped to 2147483647.
__attribute__((noinline)) sint32 RefMulDiv(sint32 x, sint32 y, sint32 z) {
  const __int128 p = static_cast<__int128>(x) * y;
  if (z == 0) return p < 0 ? std::numeric_limits<sint32>::min() : std::numeric_limits<sint32>::max();
  return Clamp<sint32>(p / z);
}
// Adding half the divisor before dividing rounds to nearest: 5 * 1 / 3 becomes (5 + 1) / 3 = 2,
// where truncation gives 1.
__attribute__((noinline)) uint32 RefRMulDiv(uint32 x, uint32 y, uint32 z) {
  if (z == 0) return 0xFFFFFFFFu;
  return Clamp<uint32>((static_cast<unsigned __int128>(x) * y + z / 2u) / z);
}
__attribute__((noinline)) uint32 RefDivP2(uint32 x, uint32 y, sint16 a, sint16 b, sint16 c) {
  if (y == 0) return 0xFFFFFFFFu;
  // The three radix arguments combine into one left shift of the dividend. With 0, 0, 40 it is 40,
  // so x = 3 and y = 4096 give 3 * 2^28 = 805306368.
  const int r = c + b - a;  // 0 <= r < 64 here
  return Clamp<uint32>(static_cast<__int128>((static_cast<unsigned __int128>(x) << r) / y));
}
__attribute__((noinline)) uint32 RefCore(uint64 x, uint32 y) {
  if (y == 0) return 0xFFFFFFFFu;
  return Clamp<uint32>(static_cast<__int128>(static_cast<unsigned __int128>(x) / y));
}
// Gives the inline core a call of its own, so that it bears the same call cost as RefCore.
__attribute__((noinline)) uint32 Core(uint64 x, uint32 y) { return Mfx_Prv_Div_u64u32_u32_Inl(x, y); }

// Fetches the operands before the loop, so building them is not timed. f receives the whole set
// and an index and picks the operands it needs.
template <typename F>
void Run(benchmark::State& state, F f) {
  const Ops& o = ops();
  for (auto _ : state) {
    for (size_t i = 0; i < kOps; ++i) benchmark::DoNotOptimize(f(o, i));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kOps));
  state.counters["ns_per_call"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kOps),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_MulDiv_s32s32s32_s32(benchmark::State& s) {
  // The casts keep the bit patterns, so operands with the top bit set become negative; the
  // divisors remain nonzero.
  Run(s, [](const Ops& o, size_t i) {
    return Mfx_MulDiv_s32s32s32_s32(static_cast<sint32>(o.x[i]), static_cast<sint32>(o.y[i]),
                                    static_cast<sint32>(o.z[i]));
  });
}
void BM_MulDiv_s32_Int128(benchmark::State& s) {
  Run(s, [](const Ops& o, size_t i) {
    return RefMulDiv(static_cast<sint32>(o.x[i]), static_cast<sint32>(o.y[i]), static_cast<sint32>(o.z[i]));
  });
}
void BM_RMulDiv_u32u32u32_u32(benchmark::State& s) {
  Run(s, [](const Ops& o, size_t i) { return Mfx_RMulDiv_u32u32u32_u32(o.x[i], o.y[i], o.z[i]); });
}
void BM_RMulDiv_u32_Int128(benchmark::State& s) {
  Run(s, [](const Ops& o, size_t i) { return RefRMulDiv(o.x[i], o.y[i], o.z[i]); });
}
void BM_DivP2_u32u32_u32_r40(benchmark::State& s) {
  // Dropping 8 bits leaves a 24-bit dividend; a full 32-bit one shifted by 40 would need 72 bits.
  Run(s, [](const Ops& o, size_t i) { return Mfx_DivP2_u32u32_u32(o.x[i] >> 8, o.z[i], 0, 0, 40); });
}
void BM_DivP2_u32_r40_Int128(benchmark::State& s) {
  Run(s, [](const Ops& o, size_t i) { return RefDivP2(o.x[i] >> 8, o.z[i], 0, 0, 40); });
}
void BM_DivCore_u64u32(benchmark::State& s) {
  Run(s, [](const Ops& o, size_t i) { return Core(o.wide[i], o.z[i]); });
}
void BM_DivCore_u64u32_Int128(benchmark::State& s) {
  Run(s, [](const Ops& o, size_t i) { return RefCore(o.wide[i], o.z[i]); });
}

BENCHMARK(BM_MulDiv_s32s32s32_s32);
BENCHMARK(BM_MulDiv_s32_Int128);
BENCHMARK(BM_RMulDiv_u32u32u32_u32);
BENCHMARK(BM_RMulDiv_u32_Int128);
BENCHMARK(BM_DivP2_u32u32_u32_r40);
BENCHMARK(BM_DivP2_u32_r40_Int128);
BENCHMARK(BM_DivCore_u64u32);
BENCHMARK(BM_DivCore_u64u32_Int128);

}  // namespace

BENCHMARK_MAIN();
