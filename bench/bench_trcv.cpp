// One FlexRay transceiver change NORMAL to STANDBY (its status read, the
// 60 µs step wait and the 80 µs minimum since the last change) beside its
// physical floor, a bare 140 µs wait on the same stopwatch. DIO is an
// in-memory pin array; the stopwatch is the host's steady clock at 80 MHz.
#include <benchmark/benchmark.h>

#include <chrono>

#include "Det.h"
#include "Dio.h"
#include "EcuM.h"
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
Std_ReturnType Det_ReportError(uint16, uint8, uint8, uint8) { return E_OK; }
void EcuM_SetWakeupEvent(EcuM_WakeupSourceType) {}
}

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
