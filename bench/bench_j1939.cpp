// J1939 reception hot paths: one TP.DT packet through J1939Tp_RxIndication
// into a router double that copies it, beside a bare 7-byte copy; and one
// request dispatched by J1939Rm_RxIndication to the J1939 diagnostics'
// entry (a do-nothing function), with this ECU's tables.
#include <benchmark/benchmark.h>

#include <cstring>

#include "J1939Rm.h"
#include "J1939Tp.h"

namespace {
uint8 g_message[J1939TP_MAX_SIZE];
PduLengthType g_copied;
volatile unsigned g_requests;
}  // namespace

extern "C" {
Std_ReturnType Det_ReportError(uint16, uint8, uint8, uint8) { return E_OK; }
void Os_SuspendAllInterrupts(void) {}
void Os_ResumeAllInterrupts(void) {}
Std_ReturnType CanIf_Transmit(PduIdType, const PduInfoType*) { return E_OK; }
BufReq_ReturnType PduR_J1939TpStartOfReception(PduIdType, PduInfoType*, PduLengthType, PduLengthType* room) {
  *room = J1939TP_MAX_SIZE;
  g_copied = 0u;
  return BUFREQ_OK;
}
BufReq_ReturnType PduR_J1939TpCopyRxData(PduIdType, PduInfoType* info, PduLengthType* room) {
  std::memcpy(&g_message[g_copied], info->SduDataPtr, info->SduLength);
  g_copied = static_cast<PduLengthType>(g_copied + info->SduLength);
  *room = static_cast<PduLengthType>(J1939TP_MAX_SIZE - g_copied);
  return BUFREQ_OK;
}
void PduR_J1939TpRxIndication(PduIdType, Std_ReturnType) {}
Std_ReturnType PduR_J1939RmTransmit(PduIdType, const PduInfoType*) { return E_OK; }
Std_ReturnType Com_TriggerIPDUSendWithMetaData(PduIdType, uint8*) { return E_OK; }
void J1939Nm_RequestIndication(uint8, NetworkHandleType, uint32, uint8, uint8, uint8) {}
void J1939Dcm_RequestIndication(uint8, NetworkHandleType, uint32, uint8, uint8, uint8) { g_requests = g_requests + 1u; }
}

namespace {

void Rx(PduIdType id, uint8* frame) {
  PduInfoType info{frame, 8u};
  J1939Tp_RxIndication(id, &info);
}

// One packet of a 1785-byte BAM transfer (255 packets); after the last a new
// BAM, timed with the packets (1/255 of its cost in each figure: pausing the
// timer would cost more than the packet).
void BM_TpDataPacket(benchmark::State& state) {
  J1939Tp_Init();
  uint8 bam[8] = {0x20, 0xF9, 0x06, 255, 0xFF, 0, 0, 0};
  uint8 dt[8] = {1, 1, 2, 3, 4, 5, 6, 7};
  unsigned n = 255u;
  for (auto _ : state) {
    if (n == 255u) {
      Rx(0u, bam);
      n = 0u;
    }
    dt[0] = static_cast<uint8>(++n);
    Rx(1u, dt);
  }
  benchmark::DoNotOptimize(g_message);
}
BENCHMARK(BM_TpDataPacket);

void BM_Bare7ByteCopy(benchmark::State& state) {
  uint8 dt[8] = {1, 1, 2, 3, 4, 5, 6, 7};
  unsigned n = 0u;
  for (auto _ : state) {
    benchmark::DoNotOptimize(dt);
    std::memcpy(&g_message[(n % 255u) * 7u], &dt[1], 7u);
    benchmark::ClobberMemory();
    ++n;
  }
}
BENCHMARK(BM_Bare7ByteCopy);

// A global request for DM3 from 0x10, the node online.
void BM_RmRequest(benchmark::State& state) {
  J1939Rm_Init(nullptr);
  (void)J1939Rm_SetState(8u, 0u, J1939RM_STATE_ONLINE);
  uint8 request[7] = {0xCC, 0xFE, 0x00, 0x10, 0xFF, 0xEA, 0x18};
  PduInfoType info{request, 7u};
  for (auto _ : state) J1939Rm_RxIndication(0u, &info);
  if (g_requests == 0u) state.SkipWithError("the request reached nobody");
}
BENCHMARK(BM_RmRequest);

}  // namespace

BENCHMARK_MAIN();
