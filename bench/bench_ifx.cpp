// Interpolation libraries per call: Ifx_IntIpoCur_s16_s16 and
// Ifx_IntIpoMap_u16u16_u8 on 16-point axes, Ifx_IntIpoFixICur_s16_s16 on 16
// and 256 points (its walk from the axis start) and Ifl_IntIpoMap_f32f32_f32
// on 16 x 16 points, each beside a plain binary-search interpolation of the
// same table (std::upper_bound on the axis, then one interpolation of the
// same rounding), out of line like the library's functions. Each iteration
// runs over 1024 prepared random inputs spread over the axis and a little
// beyond it; the counters are per call.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "Ifl.h"
#include "Ifx.h"

namespace {

// Length of every ins vector. PerCall multiplies the iteration count by it, so each timed pass has
// to walk exactly this many inputs.
constexpr size_t kInputs = 1024;

// Axes, table values and inputs shared by the library and reference benchmarks, so that both of a
// pair work on the same data. The vectors starting with ins hold kInputs entries, the others 16 or
// 256.
struct Tables {
  std::vector<sint16> xs16, vs16, fix16, fix256, pts16, pts256, ins16, insFix16, insFix256;
  std::vector<uint16> xu16, insU16a, insU16b;
  std::vector<uint8> vu8;
  std::vector<float32> xf, yf, vf, insFa, insFb;
};

// Built on first use and constant afterwards. The benchmarks fetch it before their timing loop,
// which keeps the construction out of the measurement. The fixed seed repeats the same draws in
// every run; an added or moved draw changes all values drawn after it.
const Tables& tables() {
  static const Tables t = [] {
    Tables r;
    std::mt19937 rng(87);
    for (int k = 0; k < 16; ++k) {
      // The jitter stays below the step, so the axis is strictly ascending: neighbours are at
      // least 400 - 299 = 101 apart. The binary search needs the order and the ratio's division
      // needs the nonzero distance. The other jittered axes keep the same rule.
      r.xs16.push_back(static_cast<sint16>(-3000 + k * 400 + static_cast<int>(rng() % 300)));
      r.vs16.push_back(static_cast<sint16>(static_cast<int>(rng() % 60000) - 30000));
      // The largest possible point is 1000 + 45000 + 2499 = 48499, which still fits uint16.
      r.xu16.push_back(static_cast<uint16>(1000 + k * 3000 + static_cast<int>(rng() % 2500)));
      r.xf.push_back(static_cast<float32>(k) * 10.0f + static_cast<float32>(rng() % 7));
      r.yf.push_back(static_cast<float32>(k) * 3.0f + static_cast<float32>(rng() % 2));
    }
    // 256 entries serve both as a 16 x 16 map and as the long fixed-axis curve, whose last point
    // is -20000 + 255 * 150 = 18250.
    for (int k = 0; k < 256; ++k) {
      r.vu8.push_back(static_cast<uint8>(rng()));
      r.vf.push_back(static_cast<float32>(rng() % 100000) / 7.0f);
      r.fix256.push_back(static_cast<sint16>(static_cast<int>(rng() % 60000) - 30000));
      r.pts256.push_back(static_cast<sint16>(-20000 + k * 150));
    }
    r.fix16.assign(r.fix256.begin(), r.fix256.begin() + 16);
    for (int k = 0; k < 16; ++k) r.pts16.push_back(static_cast<sint16>(-20000 + k * 150));
    for (size_t i = 0; i < kInputs; ++i) {
      // Covers -3200 to 3599 while the axis lies within -3000 to 3299, so some inputs fall outside
      // and take the clamping branches.
      r.ins16.push_back(static_cast<sint16>(-3200 + static_cast<int>(rng() % 6800)));
      r.insU16a.push_back(static_cast<uint16>(rng() % 52000));
      r.insU16b.push_back(static_cast<uint16>(rng() % 52000));
      // The 16-point axis ends at -17750 and these inputs reach -17601; the 256-point inputs reach
      // 18599, past 18250.
      r.insFix16.push_back(static_cast<sint16>(-20100 + static_cast<int>(rng() % 2500)));
      r.insFix256.push_back(static_cast<sint16>(-20100 + static_cast<int>(rng() % 38700)));
      r.insFa.push_back(static_cast<float32>(rng() % 16000) / 100.0f - 2.0f);
      r.insFb.push_back(static_cast<float32>(rng() % 5000) / 100.0f - 1.0f);
    }
    return r;
  }();
  return t;
}

// The interpolation step of the fixed-point library, for the references.
inline sint32 Step(sint32 v0, sint32 v1, uint32 ratio) {
  // The shift rounds towards minus infinity, so a rising segment gets one added to the ratio to
  // make up for the truncated ratio. With v0 = 0, v1 = 3 and ratio 21845 (a third), 21845 * 3 >>
  // 16 would be 0, while 21846 * 3 >> 16 is 1. The product can exceed 32 bits, hence sint64.
  return v0 + static_cast<sint32>(((static_cast<sint64>(ratio) + (v0 < v1 ? 1 : 0)) * (v1 - v0)) >> 16);
}

// Index at or below x (clamped) and the ratio, by binary search.
template <typename T>
inline void Find(const T* axis, size_t n, T x, size_t* index, uint32* ratio) {
  // Inputs at or beyond an end give ratio 0, which tells the callers not to touch the point after
  // the index.
  if (x <= axis[0]) {
    *index = 0, *ratio = 0;
  } else if (x >= axis[n - 1]) {
    *index = n - 1, *ratio = 0;
  } else {
    // upper_bound finds the first point above x, so the one before it is at or below x, and i + 1
    // is still on the axis. The ratio is a 16-bit fraction below 65536: x 100 past its point in a
    // segment of 400 gives (100 << 16) / 400 = 16384.
    const size_t i = static_cast<size_t>(std::upper_bound(axis, axis + n, x) - axis) - 1;
    *index = i;
    *ratio = (static_cast<uint32>(x - axis[i]) << 16) / static_cast<uint32>(axis[i + 1] - axis[i]);
  }
}

__attribute__((noinline)) sint16 RefCur(sint16 x, size_t n, const sint16* axis, const sint16* v) {
  size_t i;
  uint32 r;
  Find(axis, n, x, &i, &r);
  // With ratio 0 the index may be the last point, where v[i + 1] would lie past the table.
  return r == 0 ? v[i] : static_cast<sint16>(Step(v[i], v[i + 1], r));
}

// Both inputs use the same axis, so the map is n x n, stored with the y index running fastest. For
// ix = 3, iy = 5 and n = 16 the four corners are v[53], v[54], v[69] and v[70].
__attribute__((noinline)) uint8 RefMap(uint16 x, uint16 y, size_t n, const uint16* axis, const uint8* v) {
  size_t ix, iy;
  uint32 rx, ry;
  Find(axis, n, x, &ix, &rx);
  Find(axis, n, y, &iy, &ry);
  // Interpolates along y in row k and narrows to uint8 before the step along x, so rounding
  // happens twice.
  auto row = [&](size_t k) {
    return ry == 0 ? v[k * n + iy] : static_cast<uint8>(Step(v[k * n + iy], v[k * n + iy + 1], ry));
  };
  const uint8 t0 = row(ix);
  // The second row is computed only when needed; at the last x point it would not exist.
  return rx == 0 ? t0 : static_cast<uint8>(Step(t0, row(ix + 1), rx));
}

__attribute__((noinline)) float32 RefMapF(float32 x, float32 y, size_t nx, size_t ny, const float32* ax,
                                          const float32* ay, const float32* v) {
  // The comparisons are negated so that a NaN input ends up at the first point instead of reaching
  // the search. The ratio is a plain fraction from 0 up to 1.
  auto find = [](const float32* a, size_t n, float32 in, size_t* i, float32* r) {
    if (!(in > a[0])) {
      *i = 0, *r = 0.0f;
    } else if (!(a[n - 1] > in)) {
      *i = n - 1, *r = 0.0f;
    } else {
      *i = static_cast<size_t>(std::upper_bound(a, a + n, in) - a) - 1;
      *r = (in - a[*i]) / (a[*i + 1] - a[*i]);
    }
  };
  size_t ix, iy;
  float32 rx, ry;
  find(ax, nx, x, &ix, &rx);
  find(ay, ny, y, &iy, &ry);
  // The row length is ny, the size of the y axis.
  auto row = [&](size_t k) {
    const float32 a = v[k * ny + iy];
    return ry == 0.0f ? a : (v[k * ny + iy + 1] - a) * ry + a;
  };
  const float32 t0 = row(ix);
  return rx == 0.0f ? t0 : (row(ix + 1) - t0) * rx + t0;
}

// Has to follow the timing loop, when the iteration count is complete. The rate flag divides the
// calls by the elapsed time and the invert flag turns that into time per call: 1000 iterations in
// 10.24 ms are 1024000 calls, or 10 ns each.
void PerCall(benchmark::State& state) {
  state.counters["ns_per_call"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kInputs),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Ifx_IntIpoCur_s16_s16(benchmark::State& state) {
  const Tables& t = tables();
  for (auto _ : state)
    for (sint16 x : t.ins16) benchmark::DoNotOptimize(Ifx_IntIpoCur_s16_s16(x, 16, t.xs16.data(), t.vs16.data()));
  PerCall(state);
}
void BM_Ref_Cur_s16(benchmark::State& state) {
  const Tables& t = tables();
  for (auto _ : state)
    for (sint16 x : t.ins16) benchmark::DoNotOptimize(RefCur(x, 16, t.xs16.data(), t.vs16.data()));
  PerCall(state);
}
void BM_Ifx_IntIpoMap_u16u16_u8(benchmark::State& state) {
  const Tables& t = tables();
  for (auto _ : state)
    for (size_t i = 0; i < kInputs; ++i)
      benchmark::DoNotOptimize(Ifx_IntIpoMap_u16u16_u8(t.insU16a[i], t.insU16b[i], 16, 16, t.xu16.data(),
                                                       t.xu16.data(), t.vu8.data()));
  PerCall(state);
}
void BM_Ref_Map_u16u16_u8(benchmark::State& state) {
  const Tables& t = tables();
  for (auto _ : state)
    for (size_t i = 0; i < kInputs; ++i)
      benchmark::DoNotOptimize(RefMap(t.insU16a[i], t.insU16b[i], 16, t.xu16.data(), t.vu8.data()));
  PerCall(state);
}
// The fixed axis -20000 + k * 150; the reference searches the same points.
void BM_Ifx_IntIpoFixICur_s16_s16(benchmark::State& state) {
  const Tables& t = tables();
  // Picks table and inputs together. An Arg other than 16 or 256 would pair the 16-entry table
  // with a different n.
  const bool big = state.range(0) == 256;
  const auto& ins = big ? t.insFix256 : t.insFix16;
  const auto& v = big ? t.fix256 : t.fix16;
  const sint16 n = static_cast<sint16>(state.range(0));
  for (auto _ : state)
    for (sint16 x : ins) benchmark::DoNotOptimize(Ifx_IntIpoFixICur_s16_s16(x, n, v.data(), -20000, 150));
  PerCall(state);
}
void BM_Ref_FixCur_s16(benchmark::State& state) {
  const Tables& t = tables();
  const bool big = state.range(0) == 256;
  const auto& ins = big ? t.insFix256 : t.insFix16;
  const auto& v = big ? t.fix256 : t.fix16;
  const auto& pts = big ? t.pts256 : t.pts16;
  for (auto _ : state)
    for (sint16 x : ins) benchmark::DoNotOptimize(RefCur(x, pts.size(), pts.data(), v.data()));
  PerCall(state);
}
void BM_Ifl_IntIpoMap_f32f32_f32(benchmark::State& state) {
  const Tables& t = tables();
  for (auto _ : state)
    for (size_t i = 0; i < kInputs; ++i)
      benchmark::DoNotOptimize(
          Ifl_IntIpoMap_f32f32_f32(t.insFa[i], t.insFb[i], 16, 16, t.xf.data(), t.yf.data(), t.vf.data()));
  PerCall(state);
}
void BM_Ref_Map_f32(benchmark::State& state) {
  const Tables& t = tables();
  for (auto _ : state)
    for (size_t i = 0; i < kInputs; ++i)
      benchmark::DoNotOptimize(RefMapF(t.insFa[i], t.insFb[i], 16, 16, t.xf.data(), t.yf.data(), t.vf.data()));
  PerCall(state);
}

}  // namespace

BENCHMARK(BM_Ifx_IntIpoCur_s16_s16);
BENCHMARK(BM_Ref_Cur_s16);
BENCHMARK(BM_Ifx_IntIpoMap_u16u16_u8);
BENCHMARK(BM_Ref_Map_u16u16_u8);
BENCHMARK(BM_Ifx_IntIpoFixICur_s16_s16)->Arg(16)->Arg(256);
BENCHMARK(BM_Ref_FixCur_s16)->Arg(16)->Arg(256);
BENCHMARK(BM_Ifl_IntIpoMap_f32f32_f32);
BENCHMARK(BM_Ref_Map_f32);

BENCHMARK_MAIN();
