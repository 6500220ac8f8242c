// Watchdog manager, configuration set of this ECU in mode 1, over the real
// kernel's counter service (on the kernel tests' fake machine), the real
// watchdog interface and drivers:
// - WdgM_CheckpointReached for checkpoint 0 (its alive counter and its
//   deadline supervision, restarted at every report);
// - one WdgM_MainFunction with checkpoint 0's deadline running (alive, three
//   deadlines, local and global status, trigger conditions of both devices);
// - a bare Os_GetElapsedCounterValue, the service both of them call.
#include <benchmark/benchmark.h>

#include "BswM.h"
#include "Det.h"
#include "Os.h"
#include "Rte_ClientServer.h"
#include "WdgM.h"
#include "WdgM_Cfg.h"
#include "Wdg_6_Wdta0.h"

extern "C" {
// Instance 1 refuses the trigger condition of mode 1 at every main function.
Std_ReturnType Det_ReportError(uint16, uint8, uint8, uint8) { return E_OK; }
Std_ReturnType Rte_Switch_WdgM_globalMode_currentMode(uint8) { return E_OK; }
Std_ReturnType Rte_Switch_WdgM_mode_WdgMSupervisedEntity_Bsw_currentMode(uint8) { return E_OK; }
Std_ReturnType Rte_SwitchAck_WdgM_mode_WdgMSupervisedEntity_Bsw_currentMode(void) { return 134u; }
const Rte_CDS_WdgM Rte_Inst_WdgM = {{Rte_SwitchAck_WdgM_mode_WdgMSupervisedEntity_Bsw_currentMode,
                                     Rte_Switch_WdgM_mode_WdgMSupervisedEntity_Bsw_currentMode}};
void BswM_WdgM_RequestPartitionReset(Os_ApplicationType) {}
}

namespace {

// A fresh manager in mode 1 with alive supervision armed.
void StartMode1() {
  periodic_1msec_Counter->dynamic->value = 1000u;  // 0 would be stored as 1
  Wdg_6_Wdta0_Init(nullptr);
  WdgM_SupervisedEntityDyn[0] = {};
  WdgM_Init(&WdgM_Config_VPOSTBS_Variant_Master_Complexity1);
  WdgM_MainFunction();
  (void)WdgM_SetMode(1u, 10u);
  WdgM_MainFunction();
}

void BM_GetElapsedCounterValue(benchmark::State& state) {
  TickType value = 0u;
  TickType elapsed = 0u;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Os_GetElapsedCounterValue(periodic_1msec_Counter, &value, &elapsed));
    benchmark::DoNotOptimize(elapsed);
  }
}

void BM_CheckpointReached(benchmark::State& state) {
  StartMode1();
  for (auto _ : state) {
    benchmark::DoNotOptimize(WdgM_CheckpointReached(0u, 0u));
  }
  if (WdgM_GlobalStatus != WDGM_GLOBAL_STATUS_OK) {
    state.SkipWithError("supervision left OK");
  }
}

void BM_MainFunction(benchmark::State& state) {
  StartMode1();
  // Checkpoint 0's deadline runs: every main function reads its ticks.
  (void)WdgM_CheckpointReached(0u, 0u);
  for (auto _ : state) {
    // One alive indication per cycle, fed straight into the counter (one
    // store), keeps every period at the expected 10; the counter stands
    // still, so no deadline is exceeded.
    ++WdgM_SupervisedEntityDyn[0].IndividualAliveUpdateCtr;
    WdgM_MainFunction();
  }
  if (WdgM_GlobalStatus != WDGM_GLOBAL_STATUS_OK) {
    state.SkipWithError("supervision left OK");
  }
}

}  // namespace

BENCHMARK(BM_GetElapsedCounterValue);
BENCHMARK(BM_CheckpointReached);
BENCHMARK(BM_MainFunction);
BENCHMARK_MAIN();
