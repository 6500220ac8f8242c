// Flash jobs through the driver, from the service call to the end of the main
// function: writes and erases include their flush to the image file (msync
// handing the pages to the write-back); reads flush nothing. The image lives in a
// fresh temporary directory ($TMPDIR or /tmp), entered before it is opened.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Fls.h"
#include "Fls_FakeHW.h"
#include "Fls_Implementation.h"

namespace {

void Setup() {
  if (Fls_GetStatus_helper() == MEMIF_UNINIT) Fls_Init(nullptr);
}

bool EraseAll() {
  return Fls_Erase(0, FLS_TOTAL_SIZE) == E_OK && (Fls_MainFunction(), Fls_GetJobResult() == MEMIF_JOB_OK);
}

// Write jobs walk through an erased flash; the flash is erased again, outside
// the timing, when the next job would not fit.
void BM_Write(benchmark::State& state) {
  Setup();
  const auto length = static_cast<uint32_t>(state.range(0));
  std::vector<uint8_t> data(length);
  for (uint32_t i = 0; i < length; ++i) data[i] = static_cast<uint8_t>(i * 13 + 1);
  if (!EraseAll()) state.SkipWithError("erase failed");
  uint32_t offset = 0;
  for (auto _ : state) {
    if (offset + length > FLS_TOTAL_SIZE) {
      state.PauseTiming();
      if (!EraseAll()) state.SkipWithError("erase failed");
      offset = 0;
      state.ResumeTiming();
    }
    (void)Fls_Write(offset, data.data(), length);
    Fls_MainFunction();
    if (Fls_GetJobResult() != MEMIF_JOB_OK) state.SkipWithError("write failed");
    offset += length;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * length);
}

void BM_Erase(benchmark::State& state) {
  Setup();
  const auto length = static_cast<uint32_t>(state.range(0));
  for (auto _ : state) {
    (void)Fls_Erase(0, length);
    Fls_MainFunction();
    if (Fls_GetJobResult() != MEMIF_JOB_OK) state.SkipWithError("erase failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * length);
}

void BM_Read(benchmark::State& state) {
  Setup();
  const auto length = static_cast<uint32_t>(state.range(0));
  std::vector<uint8_t> buffer(length);
  for (auto _ : state) {
    (void)Fls_Read(0, buffer.data(), length);
    Fls_MainFunction();
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * length);
}

// The store's own writes go byte by byte in ascending order (what a killed
// process leaves behind is a written prefix); beside them the library copy
// into the same mapping, which gives no such order.
NonVolatileStore& Store() {
  static NonVolatileStore store("bench_store.bin", FLS_TOTAL_SIZE);
  return store;
}

void BM_StoreCopy(benchmark::State& state) {
  const auto length = static_cast<uint32_t>(state.range(0));
  std::vector<uint8_t> data(length, 0x5A);
  for (auto _ : state) {
    Store().memcpy(0, data.data(), length);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * length);
}

void BM_LibraryCopy(benchmark::State& state) {
  const auto length = static_cast<uint32_t>(state.range(0));
  std::vector<uint8_t> data(length, 0x5A);
  for (auto _ : state) {
    std::memcpy(Store().BaseAddress(), data.data(), length);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * length);
}

}  // namespace

BENCHMARK(BM_Write)->Arg(8)->Arg(64)->Arg(24448);
BENCHMARK(BM_Erase)->Arg(64)->Arg(24448);
BENCHMARK(BM_Read)->Arg(8)->Arg(64)->Arg(24448);
BENCHMARK(BM_StoreCopy)->Arg(24448);
BENCHMARK(BM_LibraryCopy)->Arg(24448);

BENCHMARK_MAIN();
