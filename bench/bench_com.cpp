// Com reception: one Com_MainFunctionRx with every I-PDU group started, and
// received frames per second from the indication to the upper layer's
// notifications; Com transmission: one Com_MainFunctionTx with every group
// started and the cost of Com_SendSignal with its exclusive area; all over
// the module's unit-test matrix (whose interrupt lock is a counter, as the
// real one is an atomic operation without a system call).
#include <benchmark/benchmark.h>

#include "ComTestEnv.h"

using namespace comtest;

namespace {

void StartAll() {
  Com_Init(nullptr);
  ApplyGroups({kG0, kG1, kG2, kG3});
  Reset();
}

// Immediate I-PDU of 8 bytes with seven signals, a callout and four notifications.
void BM_RxIndicationToNotification(benchmark::State& state) {
  StartAll();
  uint8 frame[8] = {0x9A, 0xD4, 0x0E, 0x5A, 0x75, 0x42, 0x20, 0x30};
  const PduInfoType info = {frame, 8};
  for (auto _ : state) {
    Com_RxIndication(kRxA, &info);
    if (calls.size() > 4096) calls.clear();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RxIndicationToNotification);

// Deferred I-PDU of 24 bytes (five signals of every width) received and processed in the main function.
void BM_DeferredFrameThroughMainFunction(benchmark::State& state) {
  StartAll();
  uint8 frame[24] = {};
  const PduInfoType info = {frame, 24};
  for (auto _ : state) {
    Com_RxIndication(kRxDef, &info);
    Com_MainFunctionRx();
    if (calls.size() > 4096) calls.clear();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DeferredFrameThroughMainFunction);

// One main function with every group started and monitoring running, nothing received.
void BM_MainFunctionRxIdle(benchmark::State& state) {
  StartAll();
  for (auto _ : state) {
    Com_MainFunctionRx();
    if (calls.size() > 4096) calls.clear();
  }
}
BENCHMARK(BM_MainFunctionRxIdle);

// One transmit main function with every group started: a MIXED and a
// PERIODIC I-PDU whose cycles run, each transmission confirmed.
void BM_MainFunctionTx(benchmark::State& state) {
  StartAll();
  for (auto _ : state) {
    Com_MainFunctionTx();
    if (!transmits.empty()) {
      for (const Transmit& t : transmits) Com_TxConfirmation(t.id);
      transmits.clear();
    }
  }
}
BENCHMARK(BM_MainFunctionTx);

// A signal write with an update bit into a started I-PDU: the packing inside
// the service's exclusive area, no transmission request.
void BM_SendSignal(benchmark::State& state) {
  StartAll();
  uint8 value = 0;
  for (auto _ : state) {
    ++value;
    benchmark::DoNotOptimize(Com_SendSignal(2, &value));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendSignal);

}  // namespace

BENCHMARK_MAIN();
