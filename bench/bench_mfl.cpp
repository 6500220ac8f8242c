// Floating-point library per call: Mfl_Sin_f32, Mfl_Exp_f32, Mfl_Log_f32 and
// Mfl_Sqrt_f32 (the public, out-of-line functions) beside the C library's
// sinf, expf, logf and sqrtf on the same 1024 prepared inputs, and one step
// of Mfl_PIDTyp1LimCalc. The counters are per call.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "Mfl.h"

namespace {

// Number of values in each input vector, large enough that the loop around the calls weighs little
// per call.
constexpr size_t kOps = 1024;

struct Inputs {
  std::vector<float> angle, exponent, positive;
};

const Inputs& inputs() {
  static const Inputs in = [] {
    Inputs r;
    std::mt19937 rng(210);
    // The exponents stay within 75 either way, so e^x neither overflows nor becomes subnormal in a
    // float (about 3.7e32 at the top).
    std::uniform_real_distribution<float> angle(-20.0f, 20.0f), ex(-75.0f, 75.0f), lg(-30.0f, 30.0f);
    for (size_t i = 0; i < kOps; ++i) {
      r.angle.push_back(angle(rng));
      r.exponent.push_back(ex(rng));
      // Drawing the power of two spreads the values evenly over magnitudes from 2^-30 to 2^30, all
      // positive as the logarithm requires.
      r.positive.push_back(std::exp2(lg(rng)));
    }
    return r;
  }();
  return in;
}

// The C library's functions out of line, as the library's are.
float (*volatile c_sinf)(float) = sinf;
// The volatile pointer is loaded again for each call, so the compiler can neither inline the
// function nor put a single instruction in its place.
float (*volatile c_expf)(float) = expf;
float (*volatile c_logf)(float) = logf;
float (*volatile c_sqrtf)(float) = sqrtf;

// Calls fn once per input and keeps each result alive, so fn has to return a value.
template <typename Fn>
void Run(benchmark::State& state, const std::vector<float>& in, Fn fn) {
  for (auto _ : state) {
    for (const float x : in) benchmark::DoNotOptimize(fn(x));
  }
  state.counters["ns_per_call"] =
      benchmark::Counter(static_cast<double>(state.iterations() * in.size()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Mfl_Sin(benchmark::State& s) { Run(s, inputs().angle, Mfl_Sin_f32); }
void BM_libm_sinf(benchmark::State& s) { Run(s, inputs().angle, [](float x) { return c_sinf(x); }); }
void BM_Mfl_Exp(benchmark::State& s) { Run(s, inputs().exponent, Mfl_Exp_f32); }
void BM_libm_expf(benchmark::State& s) { Run(s, inputs().exponent, [](float x) { return c_expf(x); }); }
void BM_Mfl_Log(benchmark::State& s) { Run(s, inputs().positive, Mfl_Log_f32); }
void BM_libm_logf(benchmark::State& s) { Run(s, inputs().positive, [](float x) { return c_logf(x); }); }
void BM_Mfl_Sqrt(benchmark::State& s) { Run(s, inputs().positive, Mfl_Sqrt_f32); }
void BM_libm_sqrtf(benchmark::State& s) { Run(s, inputs().positive, [](float x) { return c_sqrtf(x); }); }

// The state lives outside the lambda and is not reset between calls or iterations, so each step
// starts from what the previous one left there. The angles merely serve as varying input.
void BM_Mfl_PIDTyp1LimCalc(benchmark::State& s) {
  Mfl_StatePID_Type st{0.0f, 0.0f, 0.0f};
  const Mfl_ParamPID_Type p{1.2f, 0.05f, 2.0f};
  const Mfl_Limits_Type l{-100.0f, 100.0f};
  Run(s, inputs().angle, [&](float x) {
    Mfl_PIDTyp1LimCalc(x, &st, &p, &l, 0.01f);
    // Hands Run a value to keep, read from the state after the step.
    return st.Y1;
  });
}

}  // namespace

BENCHMARK(BM_Mfl_Sin);
BENCHMARK(BM_libm_sinf);
BENCHMARK(BM_Mfl_Exp);
BENCHMARK(BM_libm_expf);
BENCHMARK(BM_Mfl_Log);
BENCHMARK(BM_libm_logf);
BENCHMARK(BM_Mfl_Sqrt);
BENCHMARK(BM_libm_sqrtf);
BENCHMARK(BM_Mfl_PIDTyp1LimCalc);
BENCHMARK_MAIN();
