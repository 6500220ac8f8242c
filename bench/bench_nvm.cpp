// The NVRAM manager over the real Fee, flash driver and store: the start-up
// read-all on a new image (all 0x00) and on one where every block is written,
// beside direct Fee reads of the same blocks in the same order; and the
// write-all of every block it carries (2 to 15, all marked changed) beside
// direct Fee writes of the same blocks. Each case counts the turns of its
// loop (NvM_MainFunction and MemIf_Qx_MainFunction, or MemIf_Qx_MainFunction
// alone), as the start-up wait and the orderly shutdown run them.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "EcuM.h"
#include "Fee.h"
#include "Fls.h"
#include "Fls_FakeHW.h"
#include "MemIf.h"
#include "NvM_Prv.h"
#include "Rte_ClientServer.h"

extern "C" {
// The test blocks' job-end calls of the RTE: nothing behind them.
#define BENCH_NVM_JOB_FINISHED(block, runnable)                                                   \
  Std_ReturnType Rte_Call_NvM_SBTLwiRte_NvM_##block##_Finished_JobFinished(uint8, NvM_RequestResultType) { \
    return E_OK;                                                                                  \
  }
RTE_CS_NVM_JOB_FINISHED(BENCH_NVM_JOB_FINISHED)
#undef BENCH_NVM_JOB_FINISHED
void Os_SuspendAllInterrupts(void) {}
void Os_ResumeAllInterrupts(void) {}
EcuM_ShutdownTargetInfoType EcuM_Qx_dataShutdownInfo_st;
Std_ReturnType EcuM_Qx_NvMSingleBlockCallbackFunction(uint8, uint8) { return E_OK; }
extern boolean NvM_Cfg_ReadAllPending;
}

namespace {

constexpr long kTurnLimit = 100000000L;

std::vector<uint8> Snapshot() {
  std::vector<uint8> image(FLS_TOTAL_SIZE);
  fls_hw.Store().memcpy(image.data(), 0, FLS_TOTAL_SIZE);
  return image;
}

void Restore(const std::vector<uint8>& image) { fls_hw.Store().memcpy(0, image.data(), FLS_TOTAL_SIZE); }

// Flash and Fee started on the image, as the start-up's driver list does,
// and given time for the work the Fee starts on its own (preparing sectors),
// so that the timed loops measure only their reads and writes.
void StartFee(const std::vector<uint8>& image) {
  Fls_Init(nullptr);
  Restore(image);
  Fls_Init(nullptr);
  Fee_Init();
  Fee_Qx_EndInit();
  for (int i = 0; i < 20000; ++i) MemIf_Qx_MainFunction();
}

long WaitFee() {
  long turns = 0;
  while (Fee_GetJobResult() == MEMIF_JOB_PENDING && turns < kTurnLimit) {
    MemIf_Qx_MainFunction();
    ++turns;
  }
  return turns;
}

bool NvMBusy() {
  NvM_Qx_StatusType status = NVM_QX_STATUS_UNINIT;
  (void)NvM_Qx_GetStatus(&status);
  return status == NVM_QX_STATUS_BUSY;
}

// The Fee blocks of the NVRAM blocks selected by a flag, in block order.
std::vector<NvM_BlockIdType> Selected(uint16 flag) {
  std::vector<NvM_BlockIdType> blocks;
  for (NvM_BlockIdType id = NVM_CFG_FIRST_USER_BLOCK; id < NVM_CFG_NUM_BLOCKS; ++id) {
    if ((NvM_Prv_BlockDescriptors_acst[id].stFlags_u16 & flag) != 0u) blocks.push_back(id);
  }
  return blocks;
}

uint16 FeeBlock(NvM_BlockIdType id) { return NvM_Prv_BlockDescriptors_acst[id].idBlockMemIf_u16; }
uint16 Length(NvM_BlockIdType id) { return NvM_Prv_BlockLengths_acu16[id]; }

// The two images, made once by the Fee itself.
struct Images {
  std::vector<uint8> fresh, full;
  Images() {
    fresh.assign(FLS_TOTAL_SIZE, 0x00);
    StartFee(fresh);
    for (uint16 idx = 0; idx < FEE_NUM_BLOCKS; ++idx) {
      std::vector<uint8> data(Fee_BlockProperties_st[idx].Length_u16);
      for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8>(i * 7u + idx);
      if (Fee_Write(idx, data.data()) == E_OK) (void)WaitFee();
    }
    full = Snapshot();
  }
};

Images& TheImages() {
  static Images images;
  return images;
}

const std::vector<uint8>& ImageOf(const benchmark::State& state) {
  return state.range(0) == 0 ? TheImages().fresh : TheImages().full;
}

long ReadAll() {
  NvM_Init();
  NvM_Cfg_ReadAllPending = TRUE;
  NvM_ReadAll();
  long turns = 0;
  while (NvM_Cfg_ReadAllPending != FALSE && turns < kTurnLimit) {
    NvM_MainFunction();
    MemIf_Qx_MainFunction();
    ++turns;
  }
  return turns;
}

void BM_NvMReadAll(benchmark::State& state) {
  long turns = 0;
  for (auto _ : state) {
    state.PauseTiming();
    StartFee(ImageOf(state));
    state.ResumeTiming();
    turns = ReadAll();
  }
  state.counters["turns"] = static_cast<double>(turns);
  state.SetLabel(state.range(0) == 0 ? "new image" : "every block written");
}

void BM_FeeReadsOfTheReadAllBlocks(benchmark::State& state) {
  const std::vector<NvM_BlockIdType> blocks = Selected(NVM_PRV_BLOCK_FLAG_SELECT_FOR_READ_ALL);
  std::vector<uint8> buffer(4096);
  long turns = 0;
  for (auto _ : state) {
    state.PauseTiming();
    StartFee(ImageOf(state));
    state.ResumeTiming();
    turns = 0;
    for (NvM_BlockIdType id : blocks) {
      // The redundant block's second copy is its own Fee block in no image
      // here: one read per block, as the read-all makes when all is well.
      if (Fee_Read(FeeBlock(id), 0u, buffer.data(), Length(id)) == E_OK) turns += WaitFee();
    }
  }
  state.counters["turns"] = static_cast<double>(turns);
  state.SetLabel(state.range(0) == 0 ? "new image" : "every block written");
}

void BM_NvMWriteAllOfEveryCarriedBlock(benchmark::State& state) {
  const std::vector<NvM_BlockIdType> blocks = Selected(NVM_PRV_BLOCK_FLAG_SELECT_FOR_WRITE_ALL);
  long turns = 0;
  for (auto _ : state) {
    state.PauseTiming();
    StartFee(TheImages().full);
    (void)ReadAll();
    for (NvM_BlockIdType id : blocks) (void)NvM_SetRamBlockStatus(id, TRUE);
    state.ResumeTiming();
    NvM_WriteAll();
    turns = 0;
    do {
      NvM_MainFunction();
      MemIf_Qx_MainFunction();
      ++turns;
    } while ((NvMBusy() || MemIf_Qx_GetStatus() == MEMIF_BUSY) && turns < kTurnLimit);
  }
  state.counters["turns"] = static_cast<double>(turns);
  state.counters["blocks"] = static_cast<double>(blocks.size());
}

void BM_FeeWritesOfTheSameBlocks(benchmark::State& state) {
  const std::vector<NvM_BlockIdType> blocks = Selected(NVM_PRV_BLOCK_FLAG_SELECT_FOR_WRITE_ALL);
  std::vector<uint8> data(4096, 0x5A);
  long turns = 0;
  for (auto _ : state) {
    state.PauseTiming();
    StartFee(TheImages().full);
    state.ResumeTiming();
    turns = 0;
    for (NvM_BlockIdType id : blocks) {
      if (Fee_Write(FeeBlock(id), data.data()) == E_OK) turns += WaitFee();
    }
  }
  state.counters["turns"] = static_cast<double>(turns);
  state.counters["blocks"] = static_cast<double>(blocks.size());
}

}  // namespace

// Every iteration starts the Fee on a fresh copy of the image outside the
// timing (a Fee_Init takes longer than the timed part): fixed counts keep the
// untimed part bounded.
BENCHMARK(BM_NvMReadAll)->Arg(0)->Arg(1)->Iterations(20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FeeReadsOfTheReadAllBlocks)->Arg(0)->Arg(1)->Iterations(20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NvMWriteAllOfEveryCarriedBlock)->Iterations(20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FeeWritesOfTheSameBlocks)->Iterations(20)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
