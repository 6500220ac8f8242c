// One FlexRay transceiver change NORMAL to STANDBY (its status read, the
// 60 µs step wait and the 80 µs minimum since the last change) beside its
// physical floor, a bare 140 µs wait on the same stopwatch; and one call of
// the FlexRay state manager's main function with the cluster online beside
// the bare controller-status read it makes through the interface. DIO is an
// in-memory pin array; the stopwatch is the host's steady clock at 80 MHz;
// the FlexRay driver runs on the unit tests' virtual-machine stand-in.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "Dio.h"
#include "EcuM.h"
#include "BswM_Types.h"
#include "FakeVm.h"
#include "Fr.h"
#include "FrIf.h"
#include "FrIf_Cfg.h"
#include "FrIf_Prv.h"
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
// Every trigger transmit delivers its bytes, so every requested frame leaves.
Std_ReturnType PduR_FrIfTriggerTransmit(PduIdType, PduInfoType* p) {
  p->SduDataPtr[0] = 0x5Au;
  return E_OK;
}
void FrTp_RxIndication(PduIdType, const PduInfoType*) {}
Std_ReturnType FrTp_TriggerTransmit(PduIdType, PduInfoType*) { return E_NOT_OK; }
void FrTp_TxConfirmation(PduIdType) {}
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

// One even job's frames through the real driver and cluster: job 0's receive
// frames read, its transmit frames' status checked and, with every transmit
// I-PDU requested, its transmit frames assembled and handed over.
namespace {
const FrIf_JobList_t& kEven = FrIf_JobList_as[0];
void RequestAll() {
  uint8 data[64] = {};
  PduInfoType info{data, 8};
  for (PduIdType id = 0; id < FRIF_NUM_TX_IPDUS; ++id) {
    (void)FrIf_Transmit(id, &info);
  }
}
// The bytes the even job moves: its transmit and receive frames' payloads.
uint32 EvenJobBytes() {
  uint32 n = 0;
  for (const uint8* list : {kEven.txfrmindx_job_ps, kEven.rxfrmindx_job_ps}) {
    for (const uint8* p = list; *p != FRIF_JOB_LIST_END; ++p) {
      n += FrIf_FrameConfig_a[*p].pl_bytes_u8;
    }
  }
  return n;
}
}  // namespace

static void BM_FrIfEvenJob(benchmark::State& state) {
  if (!FlexRayOnline()) {
    state.SkipWithError("the cluster did not come online");
    return;
  }
  FrIf_WriteState(FRIF_STATE_ONLINE);
  for (auto _ : state) {
    RequestAll();
    FrIf_RxAndIndicate(kEven.rxfrmindx_job_ps, 0u);
    FrIf_TxConfirmation(kEven.txfrmindx_job_ps);
    FrIf_DecoupledTx(kEven.txfrmindx_job_ps);
  }
  // Frames the driver refused stay marked new: there should be none.
  int refused = 0;
  for (const uint8* p = kEven.txfrmindx_job_ps; *p != FRIF_JOB_LIST_END; ++p) {
    refused += FrIf_FrmBuffer_as[*p].new_u8;
  }
  state.counters["refused"] = refused;
  state.counters["bytes"] = EvenJobBytes();
}
BENCHMARK(BM_FrIfEvenJob);

static void BM_CopyEvenJobBytes(benchmark::State& state) {
  static uint8 src[4096];
  static uint8 dst[4096];
  const uint32 n = EvenJobBytes();
  for (auto _ : state) {
    std::memcpy(dst, src, n);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CopyEvenJobBytes);

BENCHMARK_MAIN();
