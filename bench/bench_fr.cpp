// The virtual FlexRay cluster's share of a master tick: one cluster tick with
// the controller online and nothing to send, one with every transmit LPdu
// pending (the tick's two passes over the transmit entries, the due frames
// sent and delivered under the global section), and the whole master tick
// with the cluster subscribed. The virtual machine is the unit tests'
// recording stand-in (events counted, not stored).
#include <benchmark/benchmark.h>

#include <chrono>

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
// passive meanwhile, which the driver's write refuses: the frames go to the
// cluster directly), then makes it active again.
void FillAll() {
  static const uint8 data[42] = {1, 2, 3};
  (void)Fr_ChangePOCState_Internal(0, FR_POCSTATE_NORMAL_PASSIVE);
  const Fr_ControllerConfigType& c = Fr_ConfigData.Controllers[0];
  for (uint32 i = 0; i < c.LPduCount; ++i) {
    if (c.LPduConfig[i].Direction == FR_TRANSMIT_LPDU) {
      (void)Fr_Virtual.TransmitFrame(c.HwId, c.LPduConfig[i].LpduIdx, data, 42, TRUE);
    }
  }
  (void)Fr_ChangePOCState_Internal(0, FR_POCSTATE_NORMAL_ACTIVE);
}

void BM_ClusterTickIdle(benchmark::State& state) {
  Online();
  for (auto _ : state) Fr_Virtual.ProcessFrClock();
  state.SetItemsProcessed(state.iterations());
}

// The tick alone is timed (manual time), the filling before it is not.
void BM_ClusterTickAllPending(benchmark::State& state) {
  Online();
  for (auto _ : state) {
    FillAll();
    const auto t0 = std::chrono::steady_clock::now();
    Fr_Virtual.ProcessFrClock();
    const auto t1 = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  state.SetItemsProcessed(state.iterations());
}

// The idle tick timed the same way, for the side-by-side ratio.
void BM_ClusterTickIdleManual(benchmark::State& state) {
  Online();
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    Fr_Virtual.ProcessFrClock();
    const auto t1 = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  state.SetItemsProcessed(state.iterations());
}

// The master tick before Fr_Init has subscribed the cluster.
void BM_MasterTickWithoutCluster(benchmark::State& state) {
  woboSystemClock.Manual(0);
  for (auto _ : state) woboSystemClock.Tick();
  woboSystemClock.Auto();
  state.SetItemsProcessed(state.iterations());
}

void BM_MasterTickWithCluster(benchmark::State& state) {
  Online();  // the cluster's clock subscriber is registered by Fr_Init
  woboSystemClock.Manual(0);
  for (auto _ : state) woboSystemClock.Tick();
  woboSystemClock.Auto();
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_MasterTickWithoutCluster);  // first: runs before Fr_Init
BENCHMARK(BM_ClusterTickIdle);
BENCHMARK(BM_ClusterTickIdleManual)->UseManualTime();
BENCHMARK(BM_ClusterTickAllPending)->UseManualTime();
BENCHMARK(BM_MasterTickWithCluster);

}  // namespace

BENCHMARK_MAIN();
