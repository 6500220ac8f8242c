// Diagnostic manager: one TesterPresent exchange through the router
// interface (start of reception, copy, indication, the main function that
// answers, copy-out, confirmation, the main function that confirms) and an
// idle Dcm_MainFunction, each beside a bare copy of the same bytes. The
// neighbours are the unit tests' recording fakes. Also a 4-byte read and
// write by address through the handlers beside a bare 4-byte copy.
#include <benchmark/benchmark.h>

#include <cstring>

#include "DcmAppl_Project.h"
#include "DcmFakes.h"
#include "Dcm_Prv.h"

namespace {

void Setup() {
  dcmfake::Reset();
  Dcm_Init();
  Dcm_ComM_FullComModeEntered(4u);
  Dcm_MainFunction();
}

void Dcm_TesterPresentExchange(benchmark::State& state) {
  Setup();
  uint8 request[2] = {0x3E, 0x00};
  uint8 response[2] = {};
  for (auto _ : state) {
    PduInfoType in{request, 2u};
    PduLengthType size = 0u;
    Dcm_StartOfReception(0u, &in, 2u, &size);
    Dcm_CopyRxData(0u, &in, &size);
    Dcm_TpRxIndication(0u, E_OK);
    Dcm_MainFunction();
    PduInfoType out{response, 2u};
    PduLengthType left = 0u;
    Dcm_CopyTxData(0u, &out, nullptr, &left);
    Dcm_TpTxConfirmation(0u, E_OK);
    Dcm_MainFunction();
    dcmfake::transmits.clear();
    dcmfake::calls.clear();
    benchmark::DoNotOptimize(response);
  }
  if (response[0] != 0x7E) {
    state.SkipWithError("no positive answer");
  }
}
BENCHMARK(Dcm_TesterPresentExchange);

void Dcm_IdleMainFunction(benchmark::State& state) {
  Setup();
  for (auto _ : state) {
    Dcm_MainFunction();
  }
}
BENCHMARK(Dcm_IdleMainFunction);

// The floor: the two request bytes in and the two response bytes out.
void BareCopyOfTheSameBytes(benchmark::State& state) {
  uint8 request[2] = {0x3E, 0x00};
  uint8 buffer[8];
  uint8 response[2];
  for (auto _ : state) {
    benchmark::DoNotOptimize(request);
    std::memcpy(buffer, request, 2u);
    buffer[0] = static_cast<uint8>(buffer[0] + 0x40u);
    std::memcpy(response, buffer, 2u);
    benchmark::DoNotOptimize(response);
  }
}
BENCHMARK(BareCopyOfTheSameBytes);

// Memory by address: the handlers alone with a prepared message context (the
// cost of the window check and the byte-order conversion), beside a bare
// 4-byte copy.
uint8 g_req[12];
uint8 g_res[12];
Dcm_MsgContextType MemoryContext(uint8 sid) {
  const uint32 a = static_cast<uint32>(reinterpret_cast<uintptr_t>(Dcm_MemoryWindow_au8)) + 0x10u;
  const uint8 head[11] = {0x15, 0x00, uint8(a >> 24u), uint8(a >> 16u), uint8(a >> 8u), uint8(a), 4, 1, 2, 3, 4};
  std::memcpy(g_req, head, sizeof head);
  Dcm_MsgContextType ctx{};
  ctx.reqData = g_req;
  ctx.resData = g_res;
  ctx.reqDataLen = sid == 0x23u ? 7u : 11u;
  ctx.resMaxDataLen = sizeof g_res;
  ctx.idContext = sid;
  return ctx;
}

void Dcm_ReadMemory4(benchmark::State& state) {
  Dcm_MsgContextType ctx = MemoryContext(0x23u);
  Dcm_NegativeResponseCodeType nrc = 0u;
  for (auto _ : state) {
    benchmark::DoNotOptimize(g_req);
    benchmark::DoNotOptimize(Dcm_DcmDspCustReadMemoryByAddress(DCM_INITIAL, &ctx, &nrc));
    benchmark::DoNotOptimize(g_res);
  }
}
BENCHMARK(Dcm_ReadMemory4);

void Dcm_WriteMemory4(benchmark::State& state) {
  Dcm_MsgContextType ctx = MemoryContext(0x3Du);
  Dcm_NegativeResponseCodeType nrc = 0u;
  for (auto _ : state) {
    benchmark::DoNotOptimize(g_req);
    benchmark::DoNotOptimize(Dcm_DcmDspCustWriteMemoryByAddress(DCM_INITIAL, &ctx, &nrc));
    benchmark::DoNotOptimize(g_res);
  }
}
BENCHMARK(Dcm_WriteMemory4);

void BareCopyOfFourBytes(benchmark::State& state) {
  uint8 value[4] = {1, 2, 3, 4};
  for (auto _ : state) {
    benchmark::DoNotOptimize(value);
    std::memcpy(Dcm_MemoryWindow_au8 + 0x10, value, 4u);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BareCopyOfFourBytes);

}  // namespace

BENCHMARK_MAIN();
