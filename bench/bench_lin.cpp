// LIN interface: one main-function call at a slot boundary of table 8 (the
// running slot's status check, the index step, the schedule-table step and
// the next header with its trigger transmit), and one transport-protocol
// consecutive-frame preparation (the MRF status query and the 6-byte copy
// from the upper layer), beside a bare 8-byte copy. The driver, router,
// state manager and transceiver are minimal fakes below.
#include <benchmark/benchmark.h>

#include <cstring>

#include "BswM.h"
#include "ComM.h"
#include "Det.h"
#include "Lin.h"
#include "LinIf.h"
#include "LinIf_Prv.h"
#include "LinSM.h"
#include "Os.h"
#include "PduR.h"
#include "kvo_Trcv.h"

namespace {
Lin_StatusType g_status = LIN_NOT_OK;
uint8 g_source[4096] = {};
}  // namespace

extern "C" {
Std_ReturnType Lin_SendFrame(uint8, Lin_PduType* pdu) {
  benchmark::DoNotOptimize(pdu->Pid);
  return E_OK;
}
Std_ReturnType Lin_GoToSleep(uint8) { return E_OK; }
Std_ReturnType Lin_GoToSleepInternal(uint8) { return E_OK; }
Std_ReturnType Lin_Wakeup(uint8) { return E_OK; }
Std_ReturnType Lin_CheckWakeup(uint8) { return E_OK; }
Lin_StatusType Lin_GetStatus(uint8, uint8**) { return g_status; }
void PduR_LinIfTxConfirmation(PduIdType) {}
Std_ReturnType PduR_LinIfTriggerTransmit(PduIdType, PduInfoType* info) {
  std::memcpy(info->SduDataPtr, g_source, 8u);
  info->SduLength = 8u;
  return E_OK;
}
void PduR_LinIfRxIndication(PduIdType, const PduInfoType*) {}
BufReq_ReturnType PduR_LinTpCopyTxData(PduIdType, PduInfoType* info, RetryInfoType*, PduLengthType* left) {
  std::memcpy(info->SduDataPtr, g_source, info->SduLength);
  *left = 100u;
  return BUFREQ_OK;
}
void PduR_LinTpTxConfirmation(PduIdType, Std_ReturnType) {}
BufReq_ReturnType PduR_LinTpStartOfReception(PduIdType, PduInfoType*, PduLengthType, PduLengthType*) {
  return BUFREQ_E_NOT_OK;
}
BufReq_ReturnType PduR_LinTpCopyRxData(PduIdType, PduInfoType*, PduLengthType*) { return BUFREQ_E_NOT_OK; }
void PduR_LinTpRxIndication(PduIdType, Std_ReturnType) {}
void LinSM_ScheduleRequestConfirmation(NetworkHandleType, LinIf_SchHandleType) {}
void LinSM_GotoSleepConfirmation(NetworkHandleType, boolean) {}
void LinSM_WakeUpConfirmation(NetworkHandleType, boolean) {}
Std_ReturnType LinTrcv_SetOpMode(uint8, LinTrcv_TrcvModeType) { return E_OK; }
Std_ReturnType LinTrcv_GetOpMode(uint8, LinTrcv_TrcvModeType* mode) {
  *mode = LINTRCV_TRCV_MODE_NORMAL;
  return E_OK;
}
Std_ReturnType LinTrcv_GetBusWuReason(uint8, LinIf_TrcvWakeupReasonType*) { return E_OK; }
Std_ReturnType LinTrcv_SetWakeupMode(uint8, LinIf_TrcvWakeupModeType) { return E_OK; }
void BswM_LinTp_RequestMode(NetworkHandleType, LinTp_Mode) {}
Std_ReturnType Det_ReportError(uint16, uint8, uint8, uint8) { return E_OK; }
void Os_SuspendAllInterrupts(void) {}
void Os_ResumeAllInterrupts(void) {}
}

namespace {

void InitStack() {
  if (LinTp_Status_u8 == 1u) LinTp_Shutdown();
  LinIf_DeInit();
  LinIf_Init(&LinIf_Config);
  LinTp_Init(&LinTp_Config_VPOSTBS_Variant_Master_Complexity1);
}

void BM_LinIfMainFunctionSlotBoundary(benchmark::State& state) {
  InitStack();
  g_status = LIN_NOT_OK;
  (void)LinIf_ScheduleRequest(9u, 8u);
  LinIf_MainFunction(9u);
  LinIf_ChnlVar_t& v = LinIf_ChnlVar_as[0];
  for (auto _ : state) {
    // Every call ends the running slot: its header's status is still
    // pending and the next entry's header goes out.
    v.DelayCount_u8 = 1u;
    v.ChannelStatusFlags_u8 |= LINIF_FRAME_PENDING;
    LinIf_MainFunction(9u);
    benchmark::DoNotOptimize(v.CurrentIndex_u8);
  }
}
BENCHMARK(BM_LinIfMainFunctionSlotBoundary);

void BM_LinTpCfPreparation(benchmark::State& state) {
  InitStack();
  g_status = LIN_TX_OK;
  LinTp_ChnlVar_t& t = LinTp_ChnlVar_as[0];
  LinIf_ChnlVar_t& v = LinIf_ChnlVar_as[0];
  t.ChannelState_u8 = 2u;
  t.LocalTxNsduId_u8 = 0u;
  t.DiagFrame_au8[0] = 0x7Du;
  for (auto _ : state) {
    // The MRF slot's status step after a consecutive frame: the next one is
    // prepared.
    t.MsgState_u8 = LINTP_TX_CF_PREPARE_U8;
    t.MsgLength_u16 = 100u;
    t.MsgIndex_u8 = 2u;
    v.ChannelStatusFlags_u8 = LINIF_FRAME_PENDING;
    lintp::MrfMainFunction(0u);
    benchmark::DoNotOptimize(t.DiagFrame_au8);
  }
}
BENCHMARK(BM_LinTpCfPreparation);

void BM_Bare8ByteCopy(benchmark::State& state) {
  uint8 frame[8];
  for (auto _ : state) {
    std::memcpy(frame, g_source, 8u);
    benchmark::DoNotOptimize(frame);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Bare8ByteCopy);

}  // namespace

BENCHMARK_MAIN();
