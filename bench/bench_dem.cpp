// Diagnostic event manager, each benchmark with the counter lock and with
// the kernel's lock (as bench_com_matrix):
// - the interrupt lock alone, one suspend and resume;
// - a refused report: an event id outside the table (development error),
//   and an event whose enable condition is not fulfilled;
// - a counted PREFAILED: counter-based event 1 steps its counter;
// - a FAILED that changes the status byte (0x50 to 0x23) and is offered to
//   the event buffer (the byte is set back between calls);
// - a FAILED of event 41 carried to a new event-memory record: capture of
//   its 34 bytes of environmental data, the event buffer, the distributor
//   and the storage with its NVRAM request (record and byte set back
//   between calls);
// - Dem_MainFunction with the 41 time-based events counting, with a start
//   of operation cycle 0 over the 94 events, and with both (the start stops
//   the counting of the cycle's events in the same call; they are armed
//   again before every call);
// - the worst Dem_MainFunction of the persistence: a start of cycle 0 over
//   the 94 events with five stored primary records stepped and written and
//   two immediate writes handed to the NVRAM manager, beside an idle one;
// - the checks of the persisted data after the read-all with full memories
//   (eight records, fifteen disturbance records, every attribute on);
// - a full pass of the DTC filter (set, four evaluation runs, count, 76
//   DTCs read) and the clear step of all DTCs (the 94 events reset, two
//   confirmed records emptied and copied to the mirror, the blocks marked),
//   each beside a bare walk over the 94 event status bytes.
// The NVRAM manager answers every block OK and takes every job.
// The module and its tables are the real ones with their hand-overs, Det is
// the real one; the interrupt lock is wrapped as in bench_com_matrix.
#include <benchmark/benchmark.h>

#include <cstring>

#include "Dem_ClearPrv.h"
#include "Dem_DtcInfo.h"
#include "Dem_Prv.h"
#include "FiM.h"
#include "NvM.h"
#include "woboVM.h"

namespace {
bool g_kernelLock = false;
uint32 g_lockDepth = 0u;
}  // namespace

extern "C" {
void __real_Os_SuspendAllInterrupts(void);
void __real_Os_ResumeAllInterrupts(void);
void __wrap_Os_SuspendAllInterrupts(void) { g_kernelLock ? __real_Os_SuspendAllInterrupts() : void(++g_lockDepth); }
void __wrap_Os_ResumeAllInterrupts(void) { g_kernelLock ? __real_Os_ResumeAllInterrupts() : void(--g_lockDepth); }
}

extern "C" {
Std_ReturnType NvM_GetErrorStatus(NvM_BlockIdType, NvM_RequestResultType* RequestResultPtr) {
  *RequestResultPtr = NVM_REQ_OK;
  return E_OK;
}
Std_ReturnType NvM_WriteBlock(NvM_BlockIdType, const void*) { return E_OK; }
Std_ReturnType NvM_InvalidateNvBlock(NvM_BlockIdType) { return E_OK; }
Std_ReturnType NvM_Qx_SetWriteAllTrigger(NvM_BlockIdType, boolean) { return E_OK; }
void FiM_DemInit(void) {}
}

namespace {

constexpr Dem_EventIdType kCounted = 1u;   // counter set 0: step 1 up to 32767
constexpr Dem_EventIdType kChanged = 2u;   // counter set 0
constexpr Dem_EventIdType kGated = 44u;    // enable condition 0 not fulfilled
constexpr Dem_EventIdType kOutside = 101u;

void StartDem() {
  static bool started = false;
  if (!started) {
    started = true;
    Dem_PreInit(&Dem_ConfigAlternativeParameters);
    Dem_Init();
  }
  (void)Dem_SetOperationCycleState(0u, DEM_CYCLE_STATE_START);
  (void)Dem_SetOperationCycleState(1u, DEM_CYCLE_STATE_START);
  Dem_MainFunction();
}

void UseKernelLock(benchmark::State& state) {
  g_kernelLock = state.range(0) != 0;
  state.SetLabel(g_kernelLock ? "kernel lock" : "counter lock");
  StartDem();
}

void BM_InterruptLock(benchmark::State& state) {
  UseKernelLock(state);
  for (auto _ : state) {
    __wrap_Os_SuspendAllInterrupts();
    __wrap_Os_ResumeAllInterrupts();
    benchmark::ClobberMemory();
  }
  g_kernelLock = false;
}
BENCHMARK(BM_InterruptLock)->Arg(0)->Arg(1);

void BM_Report_RefusedId(benchmark::State& state) {
  UseKernelLock(state);
  for (auto _ : state) Dem_ReportErrorStatus(kOutside, DEM_EVENT_STATUS_FAILED);
  g_kernelLock = false;
}
BENCHMARK(BM_Report_RefusedId)->Arg(0)->Arg(1);

void BM_Report_RefusedByEnableCondition(benchmark::State& state) {
  UseKernelLock(state);
  for (auto _ : state) Dem_ReportErrorStatus(kGated, DEM_EVENT_STATUS_FAILED);
  g_kernelLock = false;
}
BENCHMARK(BM_Report_RefusedByEnableCondition)->Arg(0)->Arg(1);

void BM_Report_CountedPreFailed(benchmark::State& state) {
  UseKernelLock(state);
  for (auto _ : state) {
    if (Dem_EvtGetDebounceLevel(kCounted) > 30000) Dem_EvtSetDebounceLevel(kCounted, 0);
    Dem_ReportErrorStatus(kCounted, DEM_EVENT_STATUS_PREFAILED);
  }
  if (Dem_EvtGetIsoByte(kCounted) != DEM_ISO14229BYTE_INITVALUE) state.SkipWithError("the event qualified");
  g_kernelLock = false;
}
BENCHMARK(BM_Report_CountedPreFailed)->Arg(0)->Arg(1);

void BM_Report_FailedChangingTheByte(benchmark::State& state) {
  UseKernelLock(state);
  for (auto _ : state) {
    Dem_AllEventsStatusByte[kChanged] = DEM_ISO14229BYTE_INITVALUE;
    Dem_AllEventsState[kChanged].state = 0u;
    Dem_ReportErrorStatus(kChanged, DEM_EVENT_STATUS_FAILED);
  }
  if (Dem_EvtGetIsoByte(kChanged) != 0x23u) state.SkipWithError("the byte did not change");
  g_kernelLock = false;
}
BENCHMARK(BM_Report_FailedChangingTheByte)->Arg(0)->Arg(1);

constexpr Dem_EventIdType kStored = 41u;  // extended data 1 and freeze frame 1: 34 bytes

void BM_Report_FailedToStoredRecord(benchmark::State& state) {
  UseKernelLock(state);
  Dem_EvBuffDistributorMainFunction();  // what earlier rows left in the buffer
  std::memset(Dem_EvMemEventMemory, 0, sizeof Dem_EvMemEventMemory);
  for (auto _ : state) {
    Dem_AllEventsStatusByte[kStored] = DEM_ISO14229BYTE_INITVALUE;
    Dem_AllEventsState[kStored].state = 0u;
    Dem_EvMemEventMemory[0].Hdr.Data.Status = 0u;
    Dem_ReportErrorStatus(kStored, DEM_EVENT_STATUS_FAILED);
    Dem_EvBuffDistributorMainFunction();
  }
  if (Dem_EvMemGetEventMemEventId(0u) != kStored || Dem_EvMemGetEventMemStatus(0u) != 0x1057u) {
    state.SkipWithError("the failure was not stored");
  }
  g_kernelLock = false;
}
BENCHMARK(BM_Report_FailedToStoredRecord)->Arg(0)->Arg(1);

// Arms every time-based event to count (PREFAILED, counter 0).
void ArmTimeBased() {
  for (Dem_EventIdType id = 1u; id <= DEM_CFG_NUMBER_OF_EVENTS; ++id) {
    if (Dem_EvtGetDebounceMethodIndex(id) == DEM_DEBCLASS_TIME_BASED) {
      Dem_EvtSetLastReportedEvent(id, DEM_EVENT_STATUS_PREFAILED);
      Dem_EvtSetDebounceLevel(id, 0);
    }
  }
}

// Argument 1 as UseKernelLock; argument 2: bit 0 counting, bit 1 cycle start.
void BM_MainFunction(benchmark::State& state) {
  UseKernelLock(state);
  const bool counting = (state.range(1) & 1) != 0;
  const bool start = (state.range(1) & 2) != 0;
  state.SetLabel(std::string(g_kernelLock ? "kernel lock" : "counter lock") + (counting ? ", 41 counting" : "") +
                 (start ? ", cycle 0 start" : ""));
  for (auto _ : state) {
    if (counting) ArmTimeBased();
    if (start) (void)Dem_SetOperationCycleState(0u, DEM_CYCLE_STATE_START);
    Dem_MainFunction();
  }
  g_kernelLock = false;
}
BENCHMARK(BM_MainFunction)->ArgsProduct({{0, 1}, {0, 1, 2, 3}});

// Five cycle-0 events with a DTC, each with a stored, confirmed, failing
// primary record.
void FillPrimaryMemory() {
  uint16 loc = 0u;
  for (Dem_EventIdType id = 1u; id <= DEM_CFG_NUMBER_OF_EVENTS && loc < 5u; ++id) {
    if (Dem_EventIdIsDtcAssigned(id) && Dem_EvtGetOperationCycleId(id) == 0u && Dem_EvtIsDestPrimaryMemory(id)) {
      Dem_EvMemEventMemoryType& r = Dem_EvMemEventMemory[loc];
      std::memset(&r, 0, sizeof r);
      r.Hdr.Data.Status = DEM_EVMEM_STSMASK_USED | DEM_EVMEM_STSMASK_CONFIRMED | DEM_EVMEM_STSMASK_TESTFAILED |
                          DEM_EVMEM_STSMASK_TESTFAILED_TFC | DEM_EVMEM_STSMASK_TESTFAILED_SLC;
      r.Hdr.Data.EventId = id;
      r.TimeId = loc + 1u;
      ++loc;
    }
  }
}

// Argument 0: idle; 1: the cycle start with the records and two immediate writes.
void BM_MainFunction_Persistence(benchmark::State& state) {
  StartDem();
  const bool worst = state.range(0) != 0;
  state.SetLabel(worst ? "cycle 0 start, 5 records stepped and written, 2 immediate writes" : "idle");
  Dem_MainFunction();
  for (auto _ : state) {
    if (worst) {
      state.PauseTiming();
      FillPrimaryMemory();
      std::memset(Dem_NvMBlockStatusDoubleBuffer, 0, sizeof Dem_NvMBlockStatusDoubleBuffer);
      std::memset(Dem_NvMStorageBuffer, 0, sizeof Dem_NvMStorageBuffer);
      Dem_NvMWriteBlockImmediate(1u);
      Dem_NvMWriteBlockImmediate(2u);
      (void)Dem_SetOperationCycleState(0u, DEM_CYCLE_STATE_START);
      state.ResumeTiming();
    }
    Dem_MainFunction();
  }
  if (worst && !(Dem_NvMStorageBuffer[0].busy && Dem_NvMStorageBuffer[1].busy)) {
    state.SkipWithError("the two immediate writes did not start");
  }
}
BENCHMARK(BM_MainFunction_Persistence)->Arg(0)->Arg(1);

// The checks after the read-all with every memory full.
void BM_PersistedDataChecks(benchmark::State& state) {
  StartDem();
  for (auto _ : state) {
    state.PauseTiming();
    FillPrimaryMemory();
    for (uint16 loc = 5u; loc < DEM_EVMEM_LOCATIONS; ++loc) {
      Dem_EvMemEventMemory[loc] = Dem_EvMemEventMemory[loc - 5u];
    }
    for (uint8 i = 1u; i <= DEM_DISTMEM_TOP; ++i) {
      Dem_DistMemLocations[i] = {};
      Dem_DistMemLocations[i].eventId = static_cast<Dem_EventIdType>(i + 20u);
      Dem_DistMemLocations[i].disturbanceCtr = static_cast<uint8>(i % 2u);  // every other one is dropped
    }
    for (auto& a : Dem_AllEventsIndicatorState) a = {DEM_INDATTR_ON, 0u};
    state.ResumeTiming();
    Dem_InitPersistedData();
  }
  if (Dem_DistMemNextEmptyIndex != 7u) state.SkipWithError("the compaction did not pack 8 records");
}
BENCHMARK(BM_PersistedDataChecks);

// A bare walk over the 94 event status bytes: the yardstick of the DTC-side
// work, which reads each DTC's byte from its events.
void BM_StatusByteWalk(benchmark::State& state) {
  UseKernelLock(state);
  for (auto _ : state) {
    uint8 acc = 0u;
    for (Dem_EventIdType id = 1u; id <= DEM_CFG_NUMBER_OF_EVENTS; ++id) {
      acc = static_cast<uint8>(acc | Dem_AllEventsStatusByte[id]);
      benchmark::DoNotOptimize(acc);
    }
  }
  g_kernelLock = false;
}
BENCHMARK(BM_StatusByteWalk)->Arg(0)->Arg(1);

// A full pass of the DTC filter as ReadDTCInformation makes it: set (mask 0,
// every DTC matches), the four evaluation runs of 25 DTCs, the count, and
// the 76 DTCs read back with their status bytes until the end.
void BM_DtcFilter_FullPass(benchmark::State& state) {
  UseKernelLock(state);
  for (auto _ : state) {
    (void)Dem_SetDTCFilter(0u, DEM_DTC_KIND_ALL_DTCS, DEM_DTC_FORMAT_UDS, DEM_DTC_ORIGIN_PRIMARY_MEMORY,
                           DEM_FILTER_WITH_SEVERITY_NO, 0u, DEM_FILTER_FOR_FDC_NO);
    for (int run = 0; run < 4; ++run) Dem_DTCFilterMainFunction();
    uint16 count = 0u;
    if (Dem_GetNumberOfFilteredDTC(&count) != DEM_NUMBER_OK || count != DEM_CFG_NUMBER_OF_DTCS) {
      state.SkipWithError("the evaluation did not end in four runs");
      break;
    }
    uint32 dtc = 0u;
    Dem_UdsStatusByteType status = 0u;
    uint16 read = 0u;
    while (Dem_GetNextFilteredDTC(&dtc, &status) == DEM_FILTERED_OK) ++read;
    benchmark::DoNotOptimize(read);
    if (read != DEM_CFG_NUMBER_OF_DTCS) {
      state.SkipWithError("not every DTC was read");
      break;
    }
  }
  g_kernelLock = false;
}
BENCHMARK(BM_DtcFilter_FullPass)->Arg(0)->Arg(1);

// One clear step of all DTCs in primary memory, with every byte failed and
// two confirmed records (events with the mirror destination) set up before
// each call. Argument as UseKernelLock.
void BM_ClearStepAllDtcs(benchmark::State& state) {
  UseKernelLock(state);
  Dem_ClientClearMachineType& m = Dem_ClientClearMachine;
  const Dem_ClientSelectionType all = Dem_ClientSelectionMake(DEM_CLIENT_SELECTION_VALID, DEM_CLIENT_SELECTION_ALL, 0u);
  Dem_ReturnClearDTCType result = DEM_CLEAR_OK;
  for (auto _ : state) {
    state.PauseTiming();
    std::memset(Dem_EvMemEventMemory, 0, sizeof Dem_EvMemEventMemory);
    const Dem_EventIdType stored[] = {15u, 69u};
    for (uint16 loc = 0u; loc < 2u; ++loc) {
      Dem_EvMemEventMemory[loc].Hdr.Data.Status = DEM_EVMEM_STSMASK_USED | DEM_EVMEM_STSMASK_CONFIRMED;
      Dem_EvMemEventMemory[loc].Hdr.Data.EventId = stored[loc];
      Dem_EvMemEventMemory[loc].TimeId = loc + 1u;
    }
    std::memset(&Dem_AllEventsStatusByte[1], 0x2F, DEM_CFG_NUMBER_OF_EVENTS);
    std::memset(Dem_NvMBlockStatusDoubleBuffer, 0, sizeof Dem_NvMBlockStatusDoubleBuffer);
    m.IsNewClearRequest = TRUE;
    state.ResumeTiming();
    result = Dem_ClearDTCBody(all, DEM_DTC_ORIGIN_PRIMARY_MEMORY);
  }
  if (result != DEM_CLEAR_OK || Dem_EvtGetIsoByte(94u) != DEM_ISO14229BYTE_INITVALUE ||
      Dem_EvMemGetEventMemEventId(6u) != 69u) {
    state.SkipWithError("the step did not clear all events in one call");
  }
  g_kernelLock = false;
}
BENCHMARK(BM_ClearStepAllDtcs)->Arg(0)->Arg(1);

}  // namespace

int main(int argc, char** argv) {
  // The kernel's lock acts on the library's interrupt level.
  woboLoadVM();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
