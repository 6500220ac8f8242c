// Ethernet driver on the virtual bus, with the bus's worker thread running as
// in the process and recording fakes of the library and the Ethernet
// interface (nothing is stored):
// - one frame from Eth_ProvideTxBuffer/Eth_Transmit through the worker's
//   delivery back to the sender (a broadcast) and Eth_Receive up to
//   EthIf_RxIndication: the latency of one frame, and frames per second when
//   six frames are sent before they are received;
// - beside them, the bare work of the path: the same frame copied into and
//   out of a six-slot ring on one thread.
#include <benchmark/benchmark.h>

#include <cstring>

#include "EthFakes.h"
#include "Eth_Implementation.h"

namespace {

uint8 g_dst[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  ethfake::StartDevices();
  fakevm::SetSpawnMode(fakevm::Spawn::kRun);
  ethfake::SetRecording(false);
  Eth_Init(nullptr);
  (void)Eth_SetControllerMode(0, ETH_MODE_ACTIVE);
}

bool Send(uint16 length) {
  uint8 idx;
  Eth_DataType* buf;
  uint16 len = length;
  // The worker frees a sent buffer just after delivering its frame.
  BufReq_ReturnType r;
  while ((r = Eth_ProvideTxBuffer(0, &idx, &buf, &len)) == BUFREQ_E_BUSY) {
  }
  if (r != BUFREQ_OK) return false;
  std::memset(buf, 0x5A, length);
  return Eth_Transmit(0, idx, 0x88B5, FALSE, length, g_dst) == E_OK;
}

// Polls until `until` indications have been made in all.
void ReceiveUntil(uint64_t until) {
  Eth_RxStatusType status;
  while (ethfake::RxIndications() < until) Eth_Receive(0, &status);
}

void BM_TransmitToIndication(benchmark::State& state) {
  Setup();
  const auto length = static_cast<uint16>(state.range(0));
  for (auto _ : state) {
    const uint64_t next = ethfake::RxIndications() + 1;
    if (!Send(length)) {
      state.SkipWithError("refused");
      break;
    }
    ReceiveUntil(next);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TransmitToIndication)->Arg(46)->Arg(1500);

void BM_SixFramesThenSixIndications(benchmark::State& state) {
  Setup();
  const auto length = static_cast<uint16>(state.range(0));
  for (auto _ : state) {
    const uint64_t next = ethfake::RxIndications() + 6;
    bool sent = true;
    for (int i = 0; i < 6 && sent; ++i) sent = Send(length);
    if (!sent) {
      state.SkipWithError("refused");
      break;
    }
    ReceiveUntil(next);
  }
  state.SetItemsProcessed(state.iterations() * 6);
}
BENCHMARK(BM_SixFramesThenSixIndications)->Arg(46)->Arg(1500);

// The bare copy: a frame built into a transmit buffer, copied into a slot of
// a six-slot ring and handed out of it.
void BM_BareRingCopy(benchmark::State& state) {
  const auto length = static_cast<std::size_t>(state.range(0)) + 14u;
  static uint8 tx[1522];
  static uint8 ring[6][1522];
  static uint8 out[1522];
  unsigned head = 0;
  for (auto _ : state) {
    std::memset(tx + 14, 0x5A, length - 14u);
    std::memcpy(tx, g_dst, 6);
    std::memcpy(ring[head], tx, length);
    std::memcpy(out, ring[head], length);
    benchmark::DoNotOptimize(out);
    head = (head + 1u) % 6u;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareRingCopy)->Arg(46)->Arg(1500);

}  // namespace

BENCHMARK_MAIN();
