// Global time from CAN with the real CAN time synchronisation, time-base
// manager and their tables, over the kernel's 1 ms counter and its interrupt
// lock (which sets the interrupt level in the virtual-machine library loaded
// beside the program, as in the process):
// - one SYNC and FUP pair from CanTSyn_RxIndication to the time-base
//   manager's bus update of time base 0;
// - one StbM_GetCurrentTime of time base 0, as the diagnostic event
//   manager's time stamps read it;
// - a bare Os_GetCounterValue of the 1 ms counter, the reference, and one
//   suspend and resume of all interrupts, the time-source area's cost.
// Modules the kernel calls outside itself are left unresolved: no benchmark
// reaches them.
#include <benchmark/benchmark.h>

#include "CanTSyn.h"
#include "Os.h"
#include "StbM.h"
#include "woboVM.h"

namespace {

void BM_OsGetCounterValue(benchmark::State& state) {
  TickType ticks = 0u;
  for (auto _ : state) {
    (void)Os_GetCounterValue(periodic_1msec_Counter, &ticks);
    benchmark::DoNotOptimize(ticks);
  }
}
BENCHMARK(BM_OsGetCounterValue);

// The time-source area alone: one suspend and resume of all interrupts.
void BM_InterruptLock(benchmark::State& state) {
  for (auto _ : state) {
    Os_SuspendAllInterrupts();
    Os_ResumeAllInterrupts();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_InterruptLock);

void BM_StbM_GetCurrentTime_Base0(benchmark::State& state) {
  StbM_Init(nullptr);
  StbM_TimeStampType time{};
  StbM_UserDataType user{};
  for (auto _ : state) {
    if (StbM_GetCurrentTime(0u, &time, &user) != E_OK) state.SkipWithError("StbM_GetCurrentTime refused");
    benchmark::DoNotOptimize(time);
  }
}
BENCHMARK(BM_StbM_GetCurrentTime_Base0);

// SYNC then FUP on PDU 0 (domain 1, time base 0), the counter one ahead each pair.
void BM_CanTSyn_SyncFupPair(benchmark::State& state) {
  StbM_Init(nullptr);
  CanTSyn_Init(nullptr);
  uint8 sync[8] = {0x10, 0x22, 0x10, 0x21, 0x00, 0x00, 0x10, 0x00};
  uint8 fup[8] = {0x18, 0x23, 0x10, 0x00, 0x1D, 0xCD, 0x65, 0x00};
  const PduInfoType syncInfo = {sync, 8u};
  const PduInfoType fupInfo = {fup, 8u};
  const uint8 before = StbM_GetTimeBaseUpdateCounter(0u);
  uint8 counter = 0u;
  for (auto _ : state) {
    counter = static_cast<uint8>((counter + 1u) & 0x0Fu);
    sync[2] = static_cast<uint8>(0x10u | counter);
    fup[2] = sync[2];
    CanTSyn_RxIndication(0u, &syncInfo);
    CanTSyn_RxIndication(0u, &fupInfo);
  }
  // Every pair is an update (the counter wraps at 256).
  if (static_cast<uint8>(StbM_GetTimeBaseUpdateCounter(0u) - before) != static_cast<uint8>(state.iterations())) {
    state.SkipWithError("a pair did not update the time base");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CanTSyn_SyncFupPair);

}  // namespace

int main(int argc, char** argv) {
  // The kernel's lock acts on the library's interrupt level.
  woboLoadVM();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
