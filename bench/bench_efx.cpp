// Extended fixed-point library per call: Efx_Sin_s32_s32, Efx_Arcsin_s32_s32
// and Efx_Exp_s32_s32 beside libm's sin, asin and exp on the same inputs
// (converted to double), one Efx_PIDTyp1LimCalc step, and Efx_SortAscend_s32
// of 64 elements beside std::sort. Each iteration runs over 1024 prepared
// random inputs (arc sine over the whole range, so about 30 % of them take the
// square-root branch; e^-x within -10 .. 10); the counters are per call.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "Efx.h"

namespace {

constexpr size_t kOps = 1024;

struct Inputs {
  std::vector<sint32> angle, value, exparg;
};

const Inputs& inputs() {
  static const Inputs in = [] {
    Inputs r;
    std::mt19937 rng(208);
    std::uniform_int_distribution<sint32> any(-2147483647, 2147483647);
    std::uniform_int_distribution<sint32> ten(-655359, 655359);
    for (size_t i = 0; i < kOps; ++i) {
      r.angle.push_back(any(rng));
      r.value.push_back(any(rng));
      r.exparg.push_back(ten(rng));
    }
    return r;
  }();
  return in;
}

template <typename F>
void PerCall(benchmark::State& state, const std::vector<sint32>& xs, F f) {
  for (auto _ : state) {
    for (const sint32 x : xs) benchmark::DoNotOptimize(f(x));
  }
  state.counters["ns_per_call"] =
      benchmark::Counter(static_cast<double>(state.iterations() * xs.size()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_EfxSin(benchmark::State& s) { PerCall(s, inputs().angle, Efx_Sin_s32_s32); }
void BM_LibmSin(benchmark::State& s) {
  PerCall(s, inputs().angle, [](sint32 x) { return std::sin(x * (M_PI / 2147483648.0)); });
}
void BM_EfxArcsin(benchmark::State& s) { PerCall(s, inputs().value, Efx_Arcsin_s32_s32); }
void BM_LibmAsin(benchmark::State& s) {
  PerCall(s, inputs().value, [](sint32 x) { return std::asin(x / 2147483648.0); });
}
void BM_EfxExp(benchmark::State& s) { PerCall(s, inputs().exparg, Efx_Exp_s32_s32); }
void BM_LibmExp(benchmark::State& s) {
  PerCall(s, inputs().exparg, [](sint32 x) { return std::exp(-x / 65536.0); });
}

void BM_EfxPIDTyp1LimStep(benchmark::State& s) {
  Efx_StatePID_Type st{0, 0, 0};
  const Efx_ParamPID_Type p{65536, 256, 1 << 20};
  const Efx_Limits_Type lim{-100 * 65536, 100 * 65536};
  PerCall(s, inputs().exparg, [&](sint32 x) {
    Efx_PIDTyp1LimCalc(x >> 12, &st, &p, &lim, 16);
    return st.Y1;
  });
}

// 16 arrays of 64 elements, copied in before each sort.
template <typename Sort>
void Sort64(benchmark::State& state, Sort sort) {
  const auto& src = inputs().value;
  std::vector<sint32> work(64);
  for (auto _ : state) {
    for (size_t a = 0; a < kOps; a += 64) {
      std::copy(src.begin() + static_cast<long>(a), src.begin() + static_cast<long>(a + 64), work.begin());
      sort(work.data());
      benchmark::DoNotOptimize(work.data());
      benchmark::ClobberMemory();
    }
  }
  state.counters["ns_per_sort"] =
      benchmark::Counter(static_cast<double>(state.iterations() * (kOps / 64)),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
void BM_EfxSortAscend64(benchmark::State& s) { Sort64(s, [](sint32* a) { Efx_SortAscend_s32(a, 64); }); }
void BM_StdSort64(benchmark::State& s) { Sort64(s, [](sint32* a) { std::sort(a, a + 64); }); }

}  // namespace

BENCHMARK(BM_EfxSin);
BENCHMARK(BM_LibmSin);
BENCHMARK(BM_EfxArcsin);
BENCHMARK(BM_LibmAsin);
BENCHMARK(BM_EfxExp);
BENCHMARK(BM_LibmExp);
BENCHMARK(BM_EfxPIDTyp1LimStep);
BENCHMARK(BM_EfxSortAscend64);
BENCHMARK(BM_StdSort64);
BENCHMARK_MAIN();
