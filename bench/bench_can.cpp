// CAN driver hot paths, with the virtual controllers' worker thread running
// as in the process and recording fakes of the library and the CAN interface
// (events are not stored):
// - a frame injected by a tool ("ReceiveCanFrame") up to its indication to
//   the CAN interface by the read main function, one frame per read pass and
//   29 frames (distinct receive objects) per read pass;
// - the latency from Can_Write to the Tx event raised by the worker, beside
//   the cost of Can_Write alone (what the caller's thread spends).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>

#include "CanFakes.h"
#include "CanTestUtil.h"
#include "Can_Implementation.h"

namespace {

std::atomic<unsigned> g_txEvents{0};
woboDevID g_controller0 = 0xFFFF;

void OnRaise(woboDevID dev, woboEventID event) {
  if (dev == g_controller0 && event == cantest::kEvTx) g_txEvents.fetch_add(1, std::memory_order_release);
}

void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  cantest::StartDriverUnrecorded();
  (void)Can_SetControllerMode(0, CAN_T_START);
  g_controller0 = canfake::IdOf(cantest::kControllerDevices[0]);
  canfake::SetRaiseHook(&OnRaise);
}

// The tool's payload, as it arrives: id, DLC, 8 data bytes, 3 spare.
struct Injection {
  std::vector<uint8_t> bytes;
  explicit Injection(uint32_t id) : bytes(cantest::ReceiveCanFramePayload(id, 8, {1, 2, 3, 4, 5, 6, 7, 8}).Bytes()) {}
};

void BM_InjectedFrameToIndication(benchmark::State& state) {
  Setup();
  const Injection frame(0x7E1);
  const uint64_t before = canfake::RxIndications();
  for (auto _ : state) {
    (void)canfake::Action(g_controller0, cantest::kReceiveCanFrame, frame.bytes.data(), frame.bytes.size());
    Can_MainFunction_Read();
  }
  if (canfake::RxIndications() - before != static_cast<uint64_t>(state.iterations())) state.SkipWithError("lost");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InjectedFrameToIndication);

void BM_InjectedFramesPerReadPass(benchmark::State& state) {
  Setup();
  // Each frame to receive objects of its own on controller 0: the 25 FULL
  // standard objects, 0x480 (BASIC 38), 0x518 (30 and BASIC 46) and the two
  // extended objects; 29 frames, 30 indications per pass.
  const uint32_t ids[] = {0xFA,  0xFB,  0xFC,  0xFD,  0x1CC, 0x1CD, 0x1CE, 0x29E, 0x2A1, 0x2BC,
                          0x2BD, 0x7B,  0x7C,  0x125, 0x126, 0x68,  0x128, 0x740, 0x741, 0x742,
                          0x743, 0x780, 0x630, 0x7E1, 0x333, 0x480, 0x518, 0x100001CF | CAN_ID_EXTENDED_FLAG,
                          0x1A4 | CAN_ID_EXTENDED_FLAG};
  std::vector<Injection> frames;
  for (uint32_t id : ids) frames.emplace_back(id);
  const uint64_t before = canfake::RxIndications();
  uint64_t injected = 0;
  for (auto _ : state) {
    for (const auto& f : frames) {
      (void)canfake::Action(g_controller0, cantest::kReceiveCanFrame, f.bytes.data(), f.bytes.size());
    }
    injected += frames.size();
    Can_MainFunction_Read();
  }
  state.counters["indicated_per_pass"] =
      static_cast<double>(canfake::RxIndications() - before) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(static_cast<int64_t>(injected));
}
BENCHMARK(BM_InjectedFramesPerReadPass);

// One Can_Write per iteration; the worker's Tx event frees the object again.
// kTimeTxEvent: the wait for that event is timed with the write, or not.
template <bool kTimeTxEvent>
void WriteAwaitingTxEvent(benchmark::State& state) {
  Setup();
  uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const Can_PduType pdu{data, 0x123, 1, 8};
  for (auto _ : state) {
    const unsigned seen = g_txEvents.load(std::memory_order_acquire);
    if (Can_Write(50, &pdu) != CAN_OK) {
      state.SkipWithError("write refused");
      break;
    }
    if constexpr (!kTimeTxEvent) state.PauseTiming();
    while (g_txEvents.load(std::memory_order_acquire) == seen) {
    }
    if constexpr (kTimeTxEvent) state.PauseTiming();
    Can_MainFunction_Write();
    state.ResumeTiming();
  }
}

void BM_WriteToTxEvent(benchmark::State& state) { WriteAwaitingTxEvent<true>(state); }
BENCHMARK(BM_WriteToTxEvent)->UseRealTime();

// Can_Write alone: the object is freed by the worker between iterations,
// outside the timing.
void BM_WriteCallOnly(benchmark::State& state) { WriteAwaitingTxEvent<false>(state); }
BENCHMARK(BM_WriteCallOnly)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
