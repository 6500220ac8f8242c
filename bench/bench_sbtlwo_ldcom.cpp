// One 50-byte transport reception through the large-data test's callbacks
// (start of reception, the eight segments of a CAN transport: 6 bytes in
// the first frame, 7 in each of six consecutive frames, 2 in the last, and
// the indication), beside a plain copy of the same 50 bytes. The services the
// test case would call are do-nothing fakes here; the callbacks call none.
#include <benchmark/benchmark.h>

#include <cstring>

#include "ComM.h"
#include "LdCom.h"
#include "SBTLwoRte.h"
#include "TestLayer.h"
#include "kvoCObt_Cfg.h"

extern "C" {
Std_ReturnType ComM_GetCurrentComMode(ComM_UserHandleType, ComM_ModeType* mode) {
  *mode = COMM_FULL_COMMUNICATION;
  return E_OK;
}
Std_ReturnType ComM_RequestComMode(ComM_UserHandleType, ComM_ModeType) { return E_OK; }
void ComM_CommunicationAllowed(NetworkHandleType, boolean) {}
Std_ReturnType LdCom_Transmit(PduIdType, const PduInfoType*) { return E_OK; }
void kvoCObt_GetVariableParameter(uint8, uint8, uint8*) {}
void kvoCObt_SetVariableParameter(uint8, uint8, const uint8*) {}
}

namespace {

constexpr PduLengthType kLength = 50u;
constexpr PduLengthType kSegments[] = {6u, 7u, 7u, 7u, 7u, 7u, 7u, 2u};

uint8 g_frames[kLength];

void BM_TransportReception(benchmark::State& state) {
  for (uint8 i = 0u; i < kLength; ++i) g_frames[i] = i;
  for (auto _ : state) {
    PduInfoType info{g_frames, 0u};
    PduLengthType size = 0u;
    if (Rte_LdComCbkStartOfReception_SBTLwoRte_LdCom_TP_Rx(&info, kLength, &size) != BUFREQ_OK) {
      state.SkipWithError("start of reception refused");
      break;
    }
    PduLengthType at = 0u;
    for (PduLengthType n : kSegments) {
      info = {&g_frames[at], n};
      if (Rte_LdComCbkCopyRxData_SBTLwoRte_LdCom_TP_Rx(&info, &size) != BUFREQ_OK) {
        state.SkipWithError("segment refused");
        break;
      }
      at = static_cast<PduLengthType>(at + n);
    }
    Rte_LdComCbkTpRxIndication_SBTLwoRte_LdCom_TP_Rx(E_OK);
    benchmark::ClobberMemory();
  }
  if (SBTLwoRte_LdCom_TP_ValRxData() != 0u) state.SkipWithError("the received bytes differ");
}
BENCHMARK(BM_TransportReception);

void BM_PlainCopy(benchmark::State& state) {
  uint8 out[kLength];
  for (auto _ : state) {
    benchmark::DoNotOptimize(g_frames);
    std::memcpy(out, g_frames, kLength);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainCopy);

}  // namespace

BENCHMARK_MAIN();
