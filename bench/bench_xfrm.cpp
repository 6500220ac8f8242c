// The transformer chains per call beside a plain copy of the same bytes:
// SOME/IP serialise and profile 6 protect (21 bytes), profile 2 protect
// (10 bytes), and on the receiving side profile 6 check and deserialise and
// profile 2 check; then kvo_Xfrm_MemCopy beside memcpy for aligned and
// unaligned lengths up to 26.
#include <benchmark/benchmark.h>

#include <cstring>

#include "Xfrm_Cfg.h"
#include "kvo_Xfrm.h"

namespace {

struct Init {
  Init() { E2EXf_Init(nullptr); }
};

void BM_Prof6SerialiseProtect(benchmark::State& state) {
  static Init init;
  REC_BP_BC_Counter_3_18w7ytpzz0l1b8logn6qa2gjf rec{1u, 2u, 3u, 4u};
  uint8 serialised[16], pdu[21];
  uint16 length = 0u, pduLength = 0u;
  for (auto _ : state) {
    rec.BP_BC_08BitCounter_3++;
    (void)SomeIpXf_LdCom_G_Eth_Pilot_UC4_Prof6(serialised, &length, &rec);
    benchmark::DoNotOptimize(E2EXf_LdCom_G_Eth_Pilot_UC4_Prof6(pdu, &pduLength, serialised, length));
    benchmark::ClobberMemory();
  }
}

void BM_Prof6CheckDeserialise(benchmark::State& state) {
  static Init init;
  REC_BP_BC_Counter_3_18w7ytpzz0l1b8logn6qa2gjf rec{1u, 2u, 3u, 4u};
  uint8 serialised[16], pdus[16][21], stripped[16];
  uint16 length = 0u, pduLength = 0u;
  (void)SomeIpXf_LdCom_G_Eth_Pilot_UC4_Prof6(serialised, &length, &rec);
  // A run of frames in sequence, so that every check is a valid one.
  for (auto& pdu : pdus) (void)E2EXf_LdCom_G_Eth_Pilot_UC4_Prof6(pdu, &pduLength, serialised, length);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(E2EXf_Inv_LdCom_IC_Pilot_UC4_Prof6(stripped, &length, pdus[i++ % 16], 21u));
    benchmark::DoNotOptimize(SomeIpXf_Inv_LdCom_IC_Pilot_UC4_Prof6(stripped, length, &rec));
    benchmark::ClobberMemory();
  }
}

void BM_Prof2Protect(benchmark::State& state) {
  static Init init;
  const uint8 data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  uint8 pdu[10] = {};
  uint16 length = 0u;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        E2EXf_Com_G_Eth_Pilot_UC4_Prof2_b68vzq7kop5j4vzy2jhgwj6mf(pdu, &length, data, sizeof data));
    benchmark::ClobberMemory();
  }
}

void BM_Prof2Check(benchmark::State& state) {
  static Init init;
  const uint8 data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  uint8 pdus[16][10] = {}, stripped[8];
  uint16 length = 0u;
  for (auto& pdu : pdus) (void)E2EXf_Com_G_Eth_Pilot_UC4_Prof2_b68vzq7kop5j4vzy2jhgwj6mf(pdu, &length, data, 8u);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        E2EXf_Inv_Com_IC_Pilot_UC4_Prof2_6e22x7w8czhojuzgner4ccuba(stripped, &length, pdus[i++ % 16], 10u));
    benchmark::ClobberMemory();
  }
}

// The plain copy of a chain's bytes, for scale.
void BM_PlainCopy(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  uint8 src[32] = {}, dst[32];
  for (auto _ : state) {
    benchmark::DoNotOptimize(src);
    std::memcpy(dst, src, n);
    benchmark::ClobberMemory();
  }
}

// range(0): length, range(1): byte offset of both buffers (0 aligned, 1 not).
void BM_XfrmMemCopy(benchmark::State& state) {
  alignas(8) uint8 src[40] = {}, dst[40];
  const uint32 n = static_cast<uint32>(state.range(0));
  const size_t off = static_cast<size_t>(state.range(1));
  for (auto _ : state) {
    benchmark::DoNotOptimize(src);
    benchmark::DoNotOptimize(kvo_Xfrm_MemCopy(dst + off, src + off, n));
    benchmark::ClobberMemory();
  }
}

void BM_MemCpy(benchmark::State& state) {
  alignas(8) uint8 src[40] = {}, dst[40];
  const size_t n = static_cast<size_t>(state.range(0));
  const size_t off = static_cast<size_t>(state.range(1));
  for (auto _ : state) {
    benchmark::DoNotOptimize(src);
    benchmark::DoNotOptimize(std::memcpy(dst + off, src + off, n));
    benchmark::ClobberMemory();
  }
}

void CopySizes(benchmark::internal::Benchmark* b) {
  for (int off : {0, 1}) {
    for (int n : {4, 8, 16, 21, 26}) b->Args({n, off});
  }
}

}  // namespace

BENCHMARK(BM_Prof6SerialiseProtect);
BENCHMARK(BM_Prof6CheckDeserialise);
BENCHMARK(BM_Prof2Protect);
BENCHMARK(BM_Prof2Check);
BENCHMARK(BM_PlainCopy)->Arg(8)->Arg(21);
BENCHMARK(BM_XfrmMemCopy)->Apply(CopySizes);
BENCHMARK(BM_MemCpy)->Apply(CopySizes);
BENCHMARK_MAIN();
