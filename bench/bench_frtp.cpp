// The FlexRay transport protocol's per-frame cost: one received consecutive
// frame handed to the router, and one sent N-PDU fetched by the interface,
// each beside a bare 10-byte copy of the same data.
#include <benchmark/benchmark.h>

#include <cstring>

#include "Det.h"
#include "FrIf.h"
#include "FrTp.h"
#include "FrTp_Cfg.h"
#include "Os.h"
#include "PduR.h"
#include "kvo_BswSrv.h"

extern "C" {
extern FrTp_ChanRamDataType FrTp_ChanRamData[FRTP_NUM_CHANNELS];
Std_ReturnType Det_ReportError(uint16, uint8, uint8, uint8) { return E_OK; }
void Os_SuspendAllInterrupts(void) {}
void Os_ResumeAllInterrupts(void) {}
void* kvo_BswSrv_MemCopy(void* d, const void* s, uint32 n) { return std::memcpy(d, s, n); }
Std_ReturnType FrIf_Transmit(PduIdType, const PduInfoType*) { return E_OK; }
static uint8 routerBuf[16];
BufReq_ReturnType PduR_FrTpStartOfReception(PduIdType, PduInfoType*, PduLengthType, PduLengthType* bs) {
  *bs = 1024;
  return BUFREQ_OK;
}
BufReq_ReturnType PduR_FrTpCopyRxData(PduIdType, PduInfoType* p, PduLengthType* bs) {
  std::memcpy(routerBuf, p->SduDataPtr, p->SduLength);
  *bs = 1000;
  return BUFREQ_OK;
}
void PduR_FrTpRxIndication(PduIdType, Std_ReturnType) {}
BufReq_ReturnType PduR_FrTpCopyTxData(PduIdType, PduInfoType* p, RetryInfoType*, PduLengthType* avail) {
  if (p->SduLength) std::memset(p->SduDataPtr, 0x5A, p->SduLength);
  *avail = 1000;
  return BUFREQ_OK;
}
void PduR_FrTpTxConfirmation(PduIdType, Std_ReturnType) {}
}

namespace {
__attribute__((noinline)) void Copy10(uint8* d, const uint8* s) { std::memcpy(d, s, 10); }

void BM_Copy10(benchmark::State& state) {
  uint8 src[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  uint8 dst[16];
  for (auto _ : state) {
    Copy10(dst, src);
    benchmark::DoNotOptimize(dst);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Copy10);

// A reception held open: every pass delivers one consecutive frame of 10
// bytes with the sequence number due.
void BM_RxConsecutiveFrame(benchmark::State& state) {
  FrTp_Init();
  uint8 sf[16] = {0, 0, 0, 1, 0x40, 8, 0x04, 0x00, 1, 2, 3, 4, 5, 6, 7, 8};
  PduInfoType sfInfo = {sf, 16};
  FrTp_RxIndication(0, &sfInfo);
  FrTp_MainFunction();  // CTS
  FrTp_TxConfirmation(0);
  uint8 cf[16] = {0, 0, 0, 1, 0x50, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  PduInfoType cfInfo = {cf, 16};
  FrTp_ChanRamDataType& ch = FrTp_ChanRamData[0];
  for (auto _ : state) {
    ch.BfS = 1000;
    ch.RemTrnLen = 1000;
    cf[4] = static_cast<uint8>(0x50u | (ch.CurSeqNum & 0x0Fu));
    FrTp_RxIndication(0, &cfInfo);
    benchmark::ClobberMemory();
  }
  if (ch.IntState != FRTP_RX_RECEIVECF) state.SkipWithError("reception ended");
}
BENCHMARK(BM_RxConsecutiveFrame);

// A start frame waiting for its confirmation: every pass fetches its 16 bytes.
void BM_TriggerTransmit(benchmark::State& state) {
  FrTp_Init();
  uint8 msg[20] = {};
  PduInfoType m = {msg, 20};
  FrTp_Transmit(0, &m);
  FrTp_MainFunction();
  uint8 out[16];
  PduInfoType o = {out, 16};
  for (auto _ : state) {
    o.SduLength = 16;
    if (FrTp_TriggerTransmit(0, &o) != E_OK) state.SkipWithError("refused");
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_TriggerTransmit);
}  // namespace

BENCHMARK_MAIN();
