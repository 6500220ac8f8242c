// Periodic identifiers: Dcm_MainFunction with two periodic slots due (two
// cycles: the slots served, then the message confirmed) beside two idle
// cycles; and a ReadDataByIdentifier of 0xF200,
// defined as the first two bytes of 0xF186, beside the read of 0xF186
// itself, both through the service handler with a prepared message context.
#include <benchmark/benchmark.h>

#include <cstring>

#include "DcmFakes.h"
#include "Dcm_Prv.h"
#include "DidFakes.h"

namespace {

uint8 g_req[16];
uint8 g_res[64];

void Setup() {
  dcmfake::Reset();
  didfake::Reset();
  Dcm_Init();
  Dcm_ComM_FullComModeEntered(4u);
  Dcm_MainFunction();
  Dcm_DDDI_Ini();  // what a protocol start does: no definitions left from before
}

// A request handed to the handler the way the dispatcher does.
Std_ReturnType Handle(Dcm_ServiceHandler_fp handler, const uint8* req, uint32 len, Dcm_MsgContextType& ctx) {
  std::memcpy(g_req, req, len);
  ctx.reqData = g_req;
  ctx.reqDataLen = len;
  ctx.resData = g_res;
  ctx.resMaxDataLen = sizeof g_res;
  ctx.resDataLen = 0u;
  Dcm_NegativeResponseCodeType nrc = 0u;
  return handler(DCM_INITIAL, &ctx, &nrc);
}

// The extended session without a request in work, and 0xF200 defined from 0xF186.
void ExtendedWithF200() {
  Setup();
  (void)Dcm_SetSesCtrlType(0x03u);
  Dcm_StartS3MaxMonitoring();
  Dcm_MsgContextType ctx{};
  const uint8 define[] = {0x01, 0xF2, 0x00, 0xF1, 0x86, 0x01, 0x02};
  (void)Handle(Dcm_DcmDDDI, define, sizeof define, ctx);
}

// Two cycles with two slots due in the first: both read their DID, one of
// them sends its message (the other finds the session layer busy), and the
// message is confirmed before the second cycle, which ends it. Beside it two
// idle cycles in the same session.
void Dcm_MainFunctionTwoSlotsDue(benchmark::State& state) {
  ExtendedWithF200();
  Dcm_MsgContextType ctx{};
  const uint8 start[] = {0x03, 0x00, 0x11};
  if (Handle(Dcm_DcmReadDataByPeriodicIdentifier, start, sizeof start, ctx) != E_OK) {
    state.SkipWithError("not started");
    return;
  }
  int sent = 0;
  for (auto _ : state) {
    Dcm_PeriodicInfo_st[0].cntrTime_u32 = 1u;
    Dcm_PeriodicInfo_st[1].cntrTime_u32 = 1u;
    Dcm_MainFunction();
    if (!dcmfake::transmits.empty()) {
      ++sent;
      dcmfake::transmits.clear();
      Dcm_TpTxConfirmation(0u, E_OK);
    }
    Dcm_MainFunction();
    Dcm_StartS3MaxMonitoring();  // the session stays
    dcmfake::calls.clear();      // what the recording fakes noted
  }
  if (sent == 0 || Dcm_NumOfActivePeriodicId_u8 != 2u) {
    state.SkipWithError("no periodic message");
  }
}
BENCHMARK(Dcm_MainFunctionTwoSlotsDue);

void Dcm_MainFunctionIdle(benchmark::State& state) {
  ExtendedWithF200();
  for (auto _ : state) {
    Dcm_MainFunction();
    Dcm_MainFunction();
    Dcm_StartS3MaxMonitoring();  // the session stays
    dcmfake::calls.clear();
  }
}
BENCHMARK(Dcm_MainFunctionIdle);

void ReadByIdentifier(benchmark::State& state, uint8 hi, uint8 lo) {
  ExtendedWithF200();
  Dcm_Dsp_RdbiIni();
  const uint8 req[] = {hi, lo};
  Dcm_MsgContextType ctx{};
  Std_ReturnType r = E_OK;
  for (auto _ : state) {
    r = Handle(Dcm_DcmReadDataByIdentifier, req, sizeof req, ctx);
    benchmark::DoNotOptimize(g_res);
  }
  if (r != E_OK || ctx.resDataLen != (hi == 0xF2u ? 4u : 6u)) {
    state.SkipWithError("no complete answer");
  }
}
void Dcm_ReadF186(benchmark::State& state) { ReadByIdentifier(state, 0xF1u, 0x86u); }
void Dcm_ReadF200DefinedFromF186(benchmark::State& state) { ReadByIdentifier(state, 0xF2u, 0x00u); }
BENCHMARK(Dcm_ReadF186);
BENCHMARK(Dcm_ReadF200DefinedFromF186);

}  // namespace

BENCHMARK_MAIN();
