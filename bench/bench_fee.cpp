// The Fee over the real flash driver and store: Fee_Init on three images (new
// all 0x00, lightly written, long used), and block writes of 48 and 2050
// bytes beside bare flash jobs that store the same pages (a header page, the
// data in pieces of up to 256 bytes, the second header page). The image
// lives in a fresh temporary directory (FlsFakes enters it before the flash
// is opened); its flushes are part of every write.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Fee.h"
#include "Fls.h"
#include "Fls_FakeHW.h"
#include "MemIf.h"

extern "C" {
void Os_SuspendAllInterrupts(void) {}
void Os_ResumeAllInterrupts(void) {}
}

namespace {

constexpr uint16 kIdx48 = 0;
constexpr uint16 kIdx2050 = 10;

std::vector<uint8> Snapshot() {
  std::vector<uint8> image(FLS_TOTAL_SIZE);
  fls_hw.Store().memcpy(image.data(), 0, FLS_TOTAL_SIZE);
  return image;
}

void Restore(const std::vector<uint8>& image) { fls_hw.Store().memcpy(0, image.data(), FLS_TOTAL_SIZE); }

bool Wait() {
  for (long i = 0; i < 10000000L; ++i) {
    if (Fee_GetJobResult() != MEMIF_JOB_PENDING) return Fee_GetJobResult() == MEMIF_JOB_OK;
    MemIf_Qx_MainFunction();
  }
  return false;
}

void Settle() {
  for (int i = 0; i < 200000; ++i) MemIf_Qx_MainFunction();
}

bool WriteBlock(uint16 idx, uint8 seed) {
  std::vector<uint8> data(Fee_BlockProperties_st[idx].Length_u16);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8>(i * 7u + seed);
  return Fee_Write(idx, data.data()) == E_OK && Wait();
}

// The three images, made once by the Fee itself.
struct Images {
  std::vector<uint8> fresh, light, used;
  Images() {
    Fls_Init(nullptr);
    Restore(std::vector<uint8>(FLS_TOTAL_SIZE, 0x00));
    fresh = Snapshot();
    Fee_Init();
    Fee_Qx_EndInit();
    Settle();
    for (uint16 idx = 0; idx < 8; ++idx) (void)WriteBlock(idx, 1);
    light = Snapshot();
    for (uint8 round = 0; round < 40; ++round) {
      for (uint16 idx = 0; idx < FEE_NUM_BLOCKS; ++idx) (void)WriteBlock(idx, round);
    }
    used = Snapshot();
  }
};

Images& TheImages() {
  static Images images;
  return images;
}

void BM_FeeInit(benchmark::State& state) {
  Images& im = TheImages();
  const std::vector<uint8>& image = state.range(0) == 0 ? im.fresh : (state.range(0) == 1 ? im.light : im.used);
  for (auto _ : state) {
    state.PauseTiming();
    Restore(image);
    Fls_Init(nullptr);
    state.ResumeTiming();
    Fee_Init();
  }
  state.SetLabel(state.range(0) == 0 ? "all 0x00" : (state.range(0) == 1 ? "lightly written" : "long used"));
}

// Writes alternate their data, so that every write stores a new copy; the
// image returns to the lightly written one before space gets short.
void BM_FeeWrite(benchmark::State& state) {
  Images& im = TheImages();
  const uint16 idx = static_cast<uint16>(state.range(0));
  const int every = idx == kIdx2050 ? 20 : 200;
  int n = 0;
  uint8 seed = 0;
  for (auto _ : state) {
    if (n++ % every == 0) {
      state.PauseTiming();
      Restore(im.light);
      Fls_Init(nullptr);
      Fee_Init();
      state.ResumeTiming();
    }
    if (!WriteBlock(idx, ++seed)) state.SkipWithError("write failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * Fee_BlockProperties_st[idx].Length_u16);
}

// The same pages as bare flash jobs: header page, data pieces, second header page.
void BM_FlsPages(benchmark::State& state) {
  const uint32 length = static_cast<uint32>(state.range(0));
  const uint32 stored = ((14u + length + 7u) & ~7u);
  std::vector<uint8> page(256, 0x5A);
  std::vector<uint8> erased(FLS_TOTAL_SIZE, 0x15);
  Fls_Init(nullptr);
  Restore(erased);
  uint32 at = 0;
  auto job = [&](uint32 addr, uint32 n) {
    (void)Fls_Write(addr, page.data(), n);
    Fls_MainFunction();
    if (Fls_GetJobResult() != MEMIF_JOB_OK) state.SkipWithError("flash write failed");
  };
  for (auto _ : state) {
    if (at + stored > FLS_TOTAL_SIZE) {
      state.PauseTiming();
      Restore(erased);
      at = 0;
      state.ResumeTiming();
    }
    job(at, 8);
    for (uint32 done = 16; done < stored; done += 256) job(at + done, stored - done < 256 ? stored - done : 256);
    job(at + 8, 8);
    at += stored;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * length);
}

}  // namespace

BENCHMARK(BM_FeeInit)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FeeWrite)->Arg(kIdx48)->Arg(kIdx2050)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlsPages)->Arg(48)->Arg(2050)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
