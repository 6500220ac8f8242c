// Clock-driven periphery: one master tick with the four GPT channels
// running against a bare tick without subscribers of ours; one ADC
// conversion pass of group 0 (8 channels over the pin model) against a bare
// copy of 8 values. The drivers run on the shared fake of the
// virtual-machine call layer, raised events not recorded.
#include <benchmark/benchmark.h>

#include <thread>

#include "../mcal/adc/src/Adc_Worker.h"
#include "Adc.h"
#include "FakeVm.h"
#include "Gpt.h"
#include "PinFakes.h"
#include "Port.h"
#include "woboSystemClock.h"

namespace {

void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  pinfake::StartDevices();
  fakevm::SetRecording(false);
  woboSystemClock.Manual(0);
  Port_Init(nullptr);
}

void BM_BareTick(benchmark::State& state) {
  Setup();
  Gpt_DeInit();
  for (auto _ : state) woboSystemClock.Tick();
}
BENCHMARK(BM_BareTick);

void BM_TickFourGptChannels(benchmark::State& state) {
  Setup();
  Gpt_Init(nullptr);
  for (Gpt_ChannelType c = 0; c < 4; ++c) Gpt_StartTimer(c, 5);
  for (auto _ : state) woboSystemClock.Tick();
  for (Gpt_ChannelType c = 0; c < 4; ++c) Gpt_StopTimer(c);
  Gpt_DeInit();
}
BENCHMARK(BM_TickFourGptChannels);

void BM_BareCopyOf8(benchmark::State& state) {
  Adc_ValueGroupType from[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  Adc_ValueGroupType to[8];
  for (auto _ : state) {
    benchmark::DoNotOptimize(from);
    for (int i = 0; i < 8; ++i) to[i] = from[i];
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(to);
}
BENCHMARK(BM_BareCopyOf8);

// One cycle of group 0 as the application sees it, with the pass in the
// worker's place: start, the pass that converts its 8 channels into the
// result buffer and the group device, read.
void BM_AdcConversionPassGroup0(benchmark::State& state) {
  Setup();
  fakevm::SetSpawnMode(fakevm::Spawn::kRun);
  Adc_Init(nullptr);
  Adc_ValueGroupType buffer[8] = {};
  Adc_ValueGroupType read[8];
  (void)Adc_SetupResultBuffer(0, buffer);
  for (auto _ : state) {
    Adc_Impl_StartGroupConversion(0);
    benchmark::DoNotOptimize(Adc_WorkerPass());
    (void)Adc_ReadGroup(0, read);
    benchmark::DoNotOptimize(read);
  }
}
BENCHMARK(BM_AdcConversionPassGroup0);

}  // namespace

BENCHMARK_MAIN();
