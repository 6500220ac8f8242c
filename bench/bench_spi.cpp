// One SPI channel exchange through the engine, from Spi_SyncTransmit to its
// return: the job start, the channel shown on the slave, the slave's answer
// taken and copied, the results and the end. The tool's part is made
// in-process (the slave's "Channel" action handler called at the caller's
// yield, no socket), so the figure is the engine's own cost; beside it, a
// bare copy of the same bytes. Events are raised into the recording fake of
// the library with recording off.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Dem_Types.h"
#include "FakeVm.h"
#include "Spi.h"
#include "SpiDevice.h"

extern "C" {
Std_ReturnType Det_ReportError(uint16, uint8, uint8, uint8) { return E_OK; }
void Dem_ReportErrorStatus(Dem_EventIdType, Dem_EventStatusType) {}
}

namespace {

std::vector<uint8_t> g_answer;

void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  fakevm::SetGlobalSectionLock(true);
  for (std::size_t i = 0; i < fakevm::DeviceCount(); ++i) {
    (void)fakevm::Control(static_cast<woboDevID>(i + 2), WOBO_CONTROL_START);
  }
  fakevm::SetRecording(false);
  Spi_Init(nullptr);
  const woboDevID loopback = fakevm::IdOf("Loopback");
  (void)fakevm::ToolAction(loopback, 2 /* Ready */, nullptr, 0);
  // A reception while nothing waits is ignored: answering at every yield
  // answers the channel as soon as it is shown.
  fakevm::SetYieldHook([loopback] { (void)fakevm::ToolAction(loopback, 1, g_answer.data(), g_answer.size()); });
}

void BM_SpiExchange(benchmark::State& state) {
  Setup();
  const auto length = static_cast<Spi_NumberOfDataType>(state.range(0));
  std::vector<uint8_t> src(length), dst(length);
  for (std::size_t i = 0; i < length; ++i) src[i] = static_cast<uint8_t>(i * 7 + 1);
  g_answer.assign(src.rbegin(), src.rend());
  if (Spi_SetupEB(3, src.data(), dst.data(), length) != E_OK) state.SkipWithError("SetupEB refused");
  for (auto _ : state) {
    if (Spi_SyncTransmit(3) != E_OK) state.SkipWithError("exchange failed");
    benchmark::DoNotOptimize(dst.data());
  }
  if (dst != g_answer) state.SkipWithError("wrong data received");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * length);
}

void BM_BareCopy(benchmark::State& state) {
  const auto length = static_cast<std::size_t>(state.range(0));
  std::vector<uint8_t> src(length, 0x5A), dst(length);
  for (auto _ : state) {
    benchmark::DoNotOptimize(src.data());
    std::memcpy(dst.data(), src.data(), length);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * length);
}

}  // namespace

BENCHMARK(BM_SpiExchange)->Arg(4)->Arg(64);
BENCHMARK(BM_BareCopy)->Arg(4)->Arg(64);
BENCHMARK_MAIN();
