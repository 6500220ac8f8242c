// Diagnostic manager: one TesterPresent exchange through the router
// interface (start of reception, copy, indication, the main function that
// answers, copy-out, confirmation, the main function that confirms) and an
// idle Dcm_MainFunction, each beside a bare copy of the same bytes. The
// neighbours are the unit tests' recording fakes.
#include <benchmark/benchmark.h>

#include <cstring>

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

}  // namespace

BENCHMARK_MAIN();
