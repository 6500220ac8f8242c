// The virtual FlexRay cluster's share of a master tick: one cluster tick with
// the controller online and nothing to send, one with every transmit LPdu
// pending (the tick's two passes over the transmit entries, the due frames
// sent and delivered under the global section), and the whole master tick
// with the cluster subscribed. The virtual machine is the unit tests'
// recording stand-in (events counted, not stored).
#include <benchmark/benchmark.h>

#include "FakeVm.h"
#include "Fr_Implementation.h"
#include "Fr_Virtual.h"
#include "woboSystemClock.h"

namespace {

bool Directed() { return true; }
uint32 Now() { return 0; }

void Online() {
  static bool done = false;
  if (!done) {
    done = true;
    fakevm::SetGlobalSectionLock(true);
    fakevm::SetRecording(false);
    Fr_Virtual.SetClockSources(&Now, &Directed);
    Fr_Init(nullptr);
  }
  (void)Fr_ControllerInit(0);
  (void)Fr_StartCommunication(0);
}

// Fills every transmit LPdu's buffer without sending (the controller is
// passive meanwhile), then makes it active again.
void FillAll() {
  static const uint8 data[42] = {1, 2, 3};
  (void)Fr_ChangePOCState_Internal(0, FR_POCSTATE_NORMAL_PASSIVE);
  const Fr_ControllerConfigType& c = Fr_ConfigData.Controllers[0];
  for (uint32 i = 0; i < c.LPduCount; ++i) {
    if (c.LPduConfig[i].Direction == FR_TRANSMIT_LPDU) (void)Fr_TransmitTxLPdu_helper(0, c.LPduConfig[i].LpduIdx, data, 42, TRUE);
  }
  (void)Fr_ChangePOCState_Internal(0, FR_POCSTATE_NORMAL_ACTIVE);
}

void BM_ClusterTickIdle(benchmark::State& state) {
  Online();
  for (auto _ : state) Fr_Virtual.ProcessFrClock();
  state.SetItemsProcessed(state.iterations());
}

void BM_ClusterTickAllPending(benchmark::State& state) {
  Online();
  uint64_t sent = 0;
  for (auto _ : state) {
    state.PauseTiming();
    FillAll();
    state.ResumeTiming();
    Fr_Virtual.ProcessFrClock();
  }
  (void)sent;
  state.SetItemsProcessed(state.iterations());
}

// The pause itself, for subtracting it from the row above.
void BM_PauseOnly(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    state.ResumeTiming();
  }
}

void BM_MasterTickWithCluster(benchmark::State& state) {
  Online();  // the cluster's clock subscriber is registered by Fr_Init
  woboSystemClock.Manual(0);
  for (auto _ : state) woboSystemClock.Tick();
  woboSystemClock.Auto();
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_ClusterTickIdle);
BENCHMARK(BM_ClusterTickAllPending);
BENCHMARK(BM_PauseOnly);
BENCHMARK(BM_MasterTickWithCluster);

}  // namespace

BENCHMARK_MAIN();
