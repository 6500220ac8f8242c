// The stack's Internet checksum over the lengths that matter (an IPv4
// header, the smallest datagram every host takes, a full payload at MTU
// 1500) beside a plain loop that sums 16-bit words into a 64-bit
// accumulator and folds once at the end.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "TcpIp.h"

extern "C" Std_ReturnType Det_ReportError(uint16, uint8, uint8, uint8) { return E_OK; }

namespace {
std::vector<uint8> Data(size_t n) {
  std::mt19937 gen(7);
  std::vector<uint8> d(n);
  for (auto& b : d) b = static_cast<uint8>(gen());
  return d;
}

uint16 Plain64(const uint8* d, size_t n) {
  uint64_t sum = 0;
  size_t i = 0;
  for (; i + 1 < n; i += 2) sum += (static_cast<uint64_t>(d[i]) << 8) | d[i + 1];
  if (i < n) sum += static_cast<uint64_t>(d[i]) << 8;
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint16>(~sum);
}

void BM_OnesComplChkSum(benchmark::State& state) {
  const std::vector<uint8> d = Data(static_cast<size_t>(state.range(0)));
  uint16 out = 0;
  for (auto _ : state) {
    (void)TcpIp_OnesComplChkSum(d.data(), nullptr, static_cast<uint16>(d.size()), &out);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_Plain64(benchmark::State& state) {
  const std::vector<uint8> d = Data(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(d.data());
    uint16 out = Plain64(d.data(), d.size());
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
}  // namespace

BENCHMARK(BM_OnesComplChkSum)->Arg(20)->Arg(576)->Arg(1480);
BENCHMARK(BM_Plain64)->Arg(20)->Arg(576)->Arg(1480);
BENCHMARK_MAIN();
