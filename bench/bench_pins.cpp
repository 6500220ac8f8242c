// Pins: one master tick of the playback ticker with 10 pins playing
// sequences against a tick without playback records; Dio_ReadChannel and
// Dio_WritePort against a bare read of a channel's value. The drivers run
// on the shared fake of the virtual-machine call layer (devices started,
// raised events not recorded), the global section a real recursive lock.
#include <benchmark/benchmark.h>

#include <cstring>

#include "Dio.h"
#include "FakeVm.h"
#include "PinFakes.h"
#include "PortDevice.h"
#include "Port_PinFunctions.h"
#include "Port_Playback.h"

namespace {

void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  pinfake::StartDevices();
  fakevm::SetRecording(false);
  Port_Init(nullptr);
  Dio_Init(nullptr);
}

void BM_TickWithoutRecords(benchmark::State& state) {
  Setup();
  Port_Helper_DropPlaybackData();
  for (auto _ : state) Port_Ticker.Tick();
}
BENCHMARK(BM_TickWithoutRecords);

void BM_TickTenSequences(benchmark::State& state) {
  Setup();
  Port_Helper_DropPlaybackData();
  const uint32 values[] = {1, 0, 1, 1, 0, 0, 1, 0};
  for (Port_PinType pin = 16; pin < 26; ++pin) {
    (void)Port_Helper_AddPlaybackData(pin, Port_PlaybackCallback, true, pin, 2, 0, 8, values);
    Port_GetPinFunction(pin)->SetPlaybackMode(true);
  }
  for (auto _ : state) Port_Ticker.Tick();
  for (Port_PinType pin = 16; pin < 26; ++pin) Port_GetPinFunction(pin)->SetPlaybackMode(false);
  Port_Helper_DropPlaybackData();
}
BENCHMARK(BM_TickTenSequences);

void BM_BareChannelRead(benchmark::State& state) {
  Setup();
  auto* fn = static_cast<Dio_PinFunction*>(Port_GetPinFunction(20));
  benchmark::DoNotOptimize(fn);
  for (auto _ : state) benchmark::DoNotOptimize(fn->GetRawChannelValue());
}
BENCHMARK(BM_BareChannelRead);

void BM_DioReadChannel(benchmark::State& state) {
  Setup();
  for (auto _ : state) benchmark::DoNotOptimize(Dio_ReadChannel(20));
}
BENCHMARK(BM_DioReadChannel);

void BM_DioWritePort(benchmark::State& state) {
  Setup();
  Dio_PortLevelType level = 0;
  for (auto _ : state) Dio_WritePort(1, level++);
}
BENCHMARK(BM_DioWritePort);

}  // namespace

BENCHMARK_MAIN();
