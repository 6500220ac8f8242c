// Function inhibition and log and trace, each beside the bare work it wraps:
// - FiM: one recomputation (the swap and the evaluation of events 1 to 94,
//   two main functions) beside 94 bare Dem_GetEventStatus calls;
// - Dlt: Dlt_SendLogMessage of a 40-byte level-1 payload (a 66-byte message
//   appended to the channel's ring buffer) beside a plain copy of 66 bytes.
//   The buffer takes 15 such messages; each iteration appends 15 and
//   re-initialises the module (a few stores), counted per message.
// The event status is a stand-in with the Dem's checks (initialised, event
// in range, pointer) and its byte read; the interrupt lock is a counter.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>

#include "Dem.h"
#include "Det.h"
#include "Dlt.h"
#include "FiM.h"
#include "Os.h"
#include "PduR.h"

namespace {
uint32 g_lockDepth = 0u;
std::array<Dem_UdsStatusByteType, 95> g_status{};
bool g_demReady = true;
constexpr int kMessagesPerBuffer = 15;
}  // namespace

extern "C" {
void Os_SuspendAllInterrupts(void) { ++g_lockDepth; }
void Os_ResumeAllInterrupts(void) { --g_lockDepth; }
Std_ReturnType Det_ReportError(uint16, uint8, uint8, uint8) { return E_OK; }
Std_ReturnType PduR_DltTransmit(PduIdType, const PduInfoType*) { return E_OK; }
__attribute__((noinline)) Std_ReturnType Dem_GetEventStatus(Dem_EventIdType EventId,
                                                            Dem_UdsStatusByteType* EventStatusExtended) {
  if (!g_demReady || EventId == 0u || EventId >= g_status.size() || EventStatusExtended == nullptr) {
    return E_NOT_OK;
  }
  *EventStatusExtended = g_status[EventId];
  return E_OK;
}
}

namespace {

void StartFiM() {
  static bool started = false;
  if (!started) {
    g_status.fill(0x50u);
    g_status[77] = 0x01u;  // function 1 inhibited
    FiM_Init(nullptr);
    FiM_DemInit();
    started = true;
  }
}

void BM_FiM_Recomputation(benchmark::State& state) {
  StartFiM();
  for (auto _ : state) {
    FiM_MainFunction();  // swap
    FiM_MainFunction();  // evaluation of events 1 to 94
  }
  boolean permitted = TRUE;
  if (FiM_GetFunctionPermission(1u, &permitted) != E_OK || permitted != FALSE) state.SkipWithError("function 1");
}
BENCHMARK(BM_FiM_Recomputation);

void BM_Dem_GetEventStatus_94(benchmark::State& state) {
  for (auto _ : state) {
    for (Dem_EventIdType e = 1u; e <= 94u; ++e) {
      Dem_UdsStatusByteType s = 0u;
      benchmark::DoNotOptimize(Dem_GetEventStatus(e, &s));
      benchmark::DoNotOptimize(s);
    }
  }
}
BENCHMARK(BM_Dem_GetEventStatus_94);

const Dlt_MessageLogInfoType kInfo = {0u, DLT_LOG_FATAL, 0u, {'C', 'T', 'X', '1'}, {'A', 'P', 'P', '1'}};
std::array<uint8, 40> g_payload{};

void BM_Dlt_SendLogMessage_40(benchmark::State& state) {
  Dlt_Init(nullptr);
  for (auto _ : state) {
    for (int i = 0; i < kMessagesPerBuffer; ++i) {
      benchmark::DoNotOptimize(Dlt_SendLogMessage(1u, &kInfo, g_payload.data(), g_payload.size()));
    }
    Dlt_Init(nullptr);
  }
  state.SetItemsProcessed(state.iterations() * kMessagesPerBuffer);
  if (Dlt_SendLogMessage(1u, &kInfo, g_payload.data(), g_payload.size()) != DLT_E_OK) state.SkipWithError("no room");
}
BENCHMARK(BM_Dlt_SendLogMessage_40);

void BM_Copy_66(benchmark::State& state) {
  static std::array<uint8, 1001> ring{};
  std::array<uint8, 66> message{};
  for (auto _ : state) {
    std::size_t at = 0;
    for (int i = 0; i < kMessagesPerBuffer; ++i) {
      std::memcpy(ring.data() + at, message.data(), message.size());
      benchmark::DoNotOptimize(ring.data());
      at += message.size();
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kMessagesPerBuffer);
}
BENCHMARK(BM_Copy_66);

}  // namespace

BENCHMARK_MAIN();
