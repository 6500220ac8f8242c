// XCP data acquisition: one Xcp_EventChannel call sampling a DAQ list that
// fills the 1700-byte DAQ memory of an Ethernet connection (128 entries of 1,
// 2 and 4 bytes, aligned and not, in two ODTs) beside a plain copy of the
// same bytes; and DTOs per second from the event through the 2 ms packing
// (Xcp_EthMainFunctionTx) to the socket adaptor. The slave runs with the
// unit tests' fakes of its neighbours.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "XcpFakes.h"

namespace {

constexpr int kOdts = 2;
constexpr int kEntriesPerOdt = 64;
alignas(4) uint8 g_source[1024];
uint8 g_copy[1024];
uint32 g_bytes;  // bytes one sample copies

void Cmd(std::vector<uint8> b) {
  const PduInfoType p{b.data(), static_cast<PduLengthType>(b.size())};
  Xcp_Receive(&p, 2u);  // UDP transport layer
  Xcp_EthMainFunctionTx();
}

void Le32(std::vector<uint8>& b, uint32 v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8>(v >> (8 * i)));
}

// One running list on event channel 0 over the UDP connection.
void Configure() {
  xcpfake::ResetAndInit();
  xcpfake::n.record = false;
  for (size_t i = 0; i < sizeof g_source; ++i) g_source[i] = static_cast<uint8>(i * 7u);
  Cmd({0xFF, 0x00});
  Cmd({0xD6});
  Cmd({0xD5, 0, 1, 0});
  Cmd({0xD4, 0, 0, 0, kOdts});
  for (uint8 o = 0; o < kOdts; ++o) Cmd({0xD3, 0, 0, 0, o, kEntriesPerOdt});
  static const uint8 sizes[] = {1, 2, 4};
  uint32 at = 0;
  g_bytes = 0;
  for (uint8 o = 0; o < kOdts; ++o) {
    Cmd({0xE2, 0, 0, 0, o, 0});
    for (int e = 0; e < kEntriesPerOdt; ++e) {
      const uint8 size = sizes[e % 3];
      std::vector<uint8> w{0xE1, 0xFF, size, 0};
      Le32(w, static_cast<uint32>(reinterpret_cast<uintptr_t>(g_source)) + at);
      Cmd(w);
      at += size + (e % 2);  // every other entry leaves a gap: aligned and unaligned starts
      g_bytes += size;
    }
  }
  Cmd({0xE0, 0, 0, 0, 0, 0, 1, 0});
  Cmd({0xDE, 2, 0, 0});
  Cmd({0xDD, 1});
  if (Xcp_NoInit[0].DaqConfig.DaqState_en != XCP_DAQ_STATE_RUNNING) {
    std::fprintf(stderr, "DAQ list did not start\n");
    std::abort();
  }
}

void BM_EventChannelSample(benchmark::State& state) {
  Configure();
  Xcp_DaqList_t& list = Xcp_NoInit[0].DaqConfig.DaqList_p[0];
  for (auto _ : state) {
    Xcp_Cleared[0].Wait4TxConfCtr_u8 = 5u;  // the path stays busy: nothing is handed over
    benchmark::DoNotOptimize(Xcp_EventChannel(0u));
    list.DaqListQuePos.ReadPos_u16 = list.DaqListQuePos.WritePos_u16;  // drop the sample
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * g_bytes);
  state.counters["bytes_per_sample"] = g_bytes;
  state.counters["daq_memory_used"] = static_cast<double>(
      Xcp_NoInit[0].DaqConfig.DaqList_p[0].DaqListQue_u32 + 5u * 200u);
}
BENCHMARK(BM_EventChannelSample);

void BM_PlainCopyOfTheSameBytes(benchmark::State& state) {
  Configure();
  for (auto _ : state) {
    std::memcpy(g_copy, g_source, g_bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * g_bytes);
}
BENCHMARK(BM_PlainCopyOfTheSameBytes);

// One sample (two DTOs) and the 2 ms packing that hands them to the socket
// adaptor in one datagram.
void BM_DtosThroughEthMainFunctionTx(benchmark::State& state) {
  Configure();
  for (auto _ : state) {
    (void)Xcp_EventChannel(0u);
    Xcp_EthMainFunctionTx();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kOdts);
  if (Xcp_NoInit[0].DaqConfig.DaqList_p[0].DaqListQuePos.ReadPos_u16 !=
      Xcp_NoInit[0].DaqConfig.DaqList_p[0].DaqListQuePos.WritePos_u16) {
    state.SkipWithError("DTOs left in the queue");
  }
}
BENCHMARK(BM_DtosThroughEthMainFunctionTx);

}  // namespace

BENCHMARK_MAIN();
