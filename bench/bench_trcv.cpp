// One FlexRay transceiver change NORMAL to STANDBY (its status read, the
// 60 µs step wait and the 80 µs minimum since the last change) beside its
// physical floor, a bare 140 µs wait on the same stopwatch; and one call of
// the FlexRay state manager's main function with the cluster online beside
// the bare controller-status read it makes through the interface. DIO is an
// in-memory pin array; the stopwatch is the host's steady clock at 80 MHz;
// the FlexRay driver runs on the unit tests' virtual-machine stand-in.
#include <benchmark/benchmark.h>

#include <chrono>

#include "Dio.h"
#include "EcuM.h"
#include "BswM_Types.h"
#include "FakeVm.h"
#include "Fr.h"
#include "FrIf.h"
#include "FrIf_Cfg.h"
#include "FrSM_Cfg.h"
#include "Fr_Virtual.h"
#include "Os.h"
#include "kvo_Trcv.h"

namespace {
uint8 pins[256] = {};
const auto t0 = std::chrono::steady_clock::now();
}  // namespace

extern "C" {
Dio_LevelType Dio_ReadChannel(Dio_ChannelType c) { return pins[c & 0xFFu]; }
void Dio_WriteChannel(Dio_ChannelType c, Dio_LevelType l) { pins[c & 0xFFu] = l; }
Os_StopwatchTickType Os_Cbk_GetStopwatch(void) {
  const auto ns =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0).count();
  return static_cast<Os_StopwatchTickType>(ns * 80 / 1000);
}
void Os_SuspendAllInterrupts(void) {}
void Os_ResumeAllInterrupts(void) {}
void EcuM_SetWakeupEvent(EcuM_WakeupSourceType) {}
// The state manager's and the interface's upper layers.
void ComM_BusSM_ModeIndication(NetworkHandleType, ComM_ModeType*) {}
void BswM_FrSM_CurrentState(NetworkHandleType, FrSM_BswM_StateType) {}
void FrNm_StartupError(NetworkHandleType) {}
void FrNm_RxIndication(PduIdType, const PduInfoType*) {}
void FrNm_TxConfirmation(PduIdType) {}
void PduR_FrIfRxIndication(PduIdType, const PduInfoType*) {}
void PduR_FrIfTxConfirmation(PduIdType) {}
Std_ReturnType PduR_FrIfTriggerTransmit(PduIdType, PduInfoType*) { return E_NOT_OK; }
void FrTp_RxIndication(PduIdType, const PduInfoType*) {}
Std_ReturnType FrTp_TriggerTransmit(PduIdType, PduInfoType*) { return E_NOT_OK; }
void FrTSyn_RxIndication(PduIdType, const PduInfoType*) {}
}

namespace {
bool Directed() { return true; }
uint32 ClusterNow() { return 0; }

// Driver, interface and state manager initialised, full communication
// requested and reached with all slots: FrSM in ONLINE.
bool FlexRayOnline() {
  static bool online = false;
  if (!online) {
    fakevm::SetGlobalSectionLock(true);
    fakevm::SetRecording(false);
    Fr_Virtual.SetClockSources(&ClusterNow, &Directed);
    pins[152] = 1u;
    pins[151] = 1u;
    FrTrcv_Init();
    Fr_Init(nullptr);
    FrIf_Init(FrIf_PbCfg_as);
    FrSM_Init(FrSM_Config_a);
    (void)FrSM_RequestComMode(7u, COMM_FULL_COMMUNICATION);
    FrSM_MainFunction_0();  // READY: transceiver on, start
    (void)Fr_AllSlots(0u);
    FrSM_MainFunction_0();  // STARTUP: normal active with all slots
    ComM_ModeType mode = COMM_NO_COMMUNICATION;
    online = FrSM_GetCurrentComMode(7u, &mode) == E_OK && mode == COMM_FULL_COMMUNICATION;
  }
  return online;
}
}  // namespace

static void BM_FrSMMainFunctionOnline(benchmark::State& state) {
  if (!FlexRayOnline()) {
    state.SkipWithError("the cluster did not come online");
    return;
  }
  for (auto _ : state) {
    FrSM_MainFunction_0();
  }
}
BENCHMARK(BM_FrSMMainFunctionOnline);

static void BM_FrGetPOCStatus(benchmark::State& state) {
  if (!FlexRayOnline()) {
    state.SkipWithError("the cluster did not come online");
    return;
  }
  Fr_POCStatusType poc{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(Fr_GetPOCStatus(0u, &poc));
  }
}
BENCHMARK(BM_FrGetPOCStatus);

static void BM_FrTrcvNormalToStandby(benchmark::State& state) {
  pins[152] = 1u;
  pins[151] = 1u;
  FrTrcv_Init();
  for (auto _ : state) {
    state.PauseTiming();
    (void)FrTrcv_SetTransceiverMode(0u, FRTRCV_TRCVMODE_NORMAL);
    state.ResumeTiming();
    benchmark::DoNotOptimize(FrTrcv_SetTransceiverMode(0u, FRTRCV_TRCVMODE_STANDBY));
  }
}
BENCHMARK(BM_FrTrcvNormalToStandby)->Unit(benchmark::kMicrosecond);

static void BM_PhysicalFloor140us(benchmark::State& state) {
  for (auto _ : state) {
    kvo_Trcv_WaitUs(kvo_Trcv_Now(), 140u);
  }
}
BENCHMARK(BM_PhysicalFloor140us)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
