// Throughput of the CRC routines on 4 KiB blocks, beside zlib's crc32 on the
// same block as the reference (ratios go to docs/performance.md).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <array>
#include <random>

#include "Crc.h"

namespace {

constexpr size_t kBlock = 4096;

// The block is filled on the first call and then shared, so every routine sees the same bytes; the
// fixed seed repeats them from run to run.
const std::array<uint8, kBlock>& block() {
  static const std::array<uint8, kBlock> data = [] {
    std::array<uint8, kBlock> d{};
    std::mt19937 rng(4096u);
    for (auto& b : d) b = static_cast<uint8>(rng());
    return d;
  }();
  return data;
}

// Taking the callable as a template parameter lets the compiler inline the lambda, and the block
// is fetched before timing starts.
template <typename F>
void run(benchmark::State& state, F crc) {
  const uint8* d = block().data();
  for (auto _ : state) {
    benchmark::DoNotOptimize(crc(d, static_cast<uint32>(kBlock)));
  }
  // Yields bytes per second: 1000 iterations count as 4,096,000 bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBlock));
}

void BM_Crc8(benchmark::State& s) {
  // TRUE marks a first call, for which the AUTOSAR routines use their own initial value and ignore
  // the 0.
  run(s, [](const uint8* d, uint32 n) { return Crc_CalculateCRC8(d, n, 0, TRUE); });
}
void BM_Crc8H2F(benchmark::State& s) {
  run(s, [](const uint8* d, uint32 n) { return Crc_CalculateCRC8H2F(d, n, 0, TRUE); });
}
void BM_Crc16(benchmark::State& s) {
  run(s, [](const uint8* d, uint32 n) { return Crc_CalculateCRC16(d, n, 0, TRUE); });
}
void BM_Crc32(benchmark::State& s) {
  run(s, [](const uint8* d, uint32 n) { return Crc_CalculateCRC32(d, n, 0, TRUE); });
}
void BM_Crc64(benchmark::State& s) {
  run(s, [](const uint8* d, uint32 n) { return Crc_CalculateCRC64(d, n, 0, TRUE); });
}
void BM_ZlibCrc32(benchmark::State& s) {
  // The inner call with Z_NULL returns zlib's initial value, the counterpart of the first-call
  // flag.
  run(s, [](const uint8* d, uint32 n) { return crc32(crc32(0L, Z_NULL, 0), d, n); });
}

BENCHMARK(BM_ZlibCrc32);
BENCHMARK(BM_Crc8);
BENCHMARK(BM_Crc8H2F);
BENCHMARK(BM_Crc16);
BENCHMARK(BM_Crc32);
BENCHMARK(BM_Crc64);

}  // namespace

BENCHMARK_MAIN();
