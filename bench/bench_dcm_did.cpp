// Data identifiers: one ReadDataByIdentifier request of four DIDs whose
// elements are all synchronous functions, through the service handler with
// a prepared message context, beside a bare copy of the response it builds;
// and the DID lookup over all rows of the table beside std::lower_bound on
// the same table.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>

#include "DcmFakes.h"
#include "DidFakes.h"
#include "Dcm_Did.h"
#include "Dcm_Prv.h"

namespace {

// 0x2222, 0xF1F0, 0xF400, 0xF190: 4 + 3 + 4 + 17 data bytes.
const uint8 kRequest[8] = {0x22, 0x22, 0xF1, 0xF0, 0xF4, 0x00, 0xF1, 0x90};
constexpr uint32 kResponseLength = 4u * 2u + 4u + 3u + 4u + 17u;
uint8 g_req[16];
uint8 g_res[64];

void Setup() {
  dcmfake::Reset();
  didfake::Reset();
  Dcm_Init();
  Dcm_ComM_FullComModeEntered(4u);
  Dcm_MainFunction();
  Dcm_Dsp_RdbiIni();
}

void Dcm_ReadFourSynchronousDids(benchmark::State& state) {
  Setup();
  Dcm_MsgContextType ctx{};
  ctx.reqData = g_req;
  ctx.resData = g_res;
  ctx.resMaxDataLen = sizeof g_res;
  ctx.idContext = 0x22u;
  Std_ReturnType r = E_OK;
  for (auto _ : state) {
    std::memcpy(g_req, kRequest, sizeof kRequest);
    ctx.reqDataLen = sizeof kRequest;
    ctx.resDataLen = 0u;
    Dcm_NegativeResponseCodeType nrc = 0u;
    r = Dcm_DcmReadDataByIdentifier(DCM_INITIAL, &ctx, &nrc);
    benchmark::DoNotOptimize(g_res);
  }
  if (r != E_OK || ctx.resDataLen != kResponseLength) {
    state.SkipWithError("no complete answer");
  }
}
BENCHMARK(Dcm_ReadFourSynchronousDids);

// The floor: the request in and the finished response's bytes out.
void BareCopyOfTheResponse(benchmark::State& state) {
  uint8 finished[kResponseLength];
  std::memset(finished, 0x5A, sizeof finished);
  for (auto _ : state) {
    benchmark::DoNotOptimize(finished);
    std::memcpy(g_req, kRequest, sizeof kRequest);
    std::memcpy(g_res, finished, sizeof finished);
    benchmark::DoNotOptimize(g_res);
  }
}
BENCHMARK(BareCopyOfTheResponse);

void Dcm_LookupAllDids(benchmark::State& state) {
  Dcm_DIDIndexType_tst r{};
  for (auto _ : state) {
    for (const Dcm_DIDConfig_tst& row : Dcm_DIDConfig) {
      uint16 did = row.dataDid_u16;
      benchmark::DoNotOptimize(did);
      benchmark::DoNotOptimize(Dcm_GetIndexOfDID(did, &r));
    }
  }
}
BENCHMARK(Dcm_LookupAllDids);

void StdLowerBoundAllDids(benchmark::State& state) {
  for (auto _ : state) {
    for (const Dcm_DIDConfig_tst& row : Dcm_DIDConfig) {
      uint16 did = row.dataDid_u16;
      benchmark::DoNotOptimize(did);
      const Dcm_DIDConfig_tst* it =
          std::lower_bound(std::begin(Dcm_DIDConfig), std::end(Dcm_DIDConfig), did,
                           [](const Dcm_DIDConfig_tst& a, uint16 d) { return a.dataDid_u16 < d; });
      benchmark::DoNotOptimize(it);
    }
  }
}
BENCHMARK(StdLowerBoundAllDids);

}  // namespace

BENCHMARK_MAIN();
