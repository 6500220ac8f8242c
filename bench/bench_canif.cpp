// CAN interface receive path:
// - one CanIf_RxIndication for the cheapest receive handle (a full handle,
//   0xFA on HRH 3) and the dearest (the last router row of the 31-row list
//   of HRH 38, 0x4A5), each up to PduR_CanIfRxIndication;
// - frames per second from their injection into the controller device
//   ("ReceiveCanFrame") through the CAN driver's read main function and the
//   real CAN interface up to PduR_CanIfRxIndication, with the virtual
//   controllers' worker running as in the process.
// The driver's recording fakes of the library are compiled in here, with
// their stand-ins of the CAN interface renamed out of the way.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "CanIf.h"
#include "CanIf_Cfg.h"

#define CanIf_RxIndication CanFake_RxIndication
#define CanIf_TxConfirmation CanFake_TxConfirmation
#define CanIf_ControllerBusOff CanFake_ControllerBusOff
#define CanIf_ControllerModeIndication CanFake_ControllerModeIndication
#define CanIf_TrcvModeIndication CanFake_TrcvModeIndication
#include "CanFakes.cpp"
#undef CanIf_RxIndication
#undef CanIf_TxConfirmation
#undef CanIf_ControllerBusOff
#undef CanIf_ControllerModeIndication
#undef CanIf_TrcvModeIndication

#include "CanTestUtil.h"
#include "Can_Implementation.h"

namespace {
uint64_t g_routed = 0;
}

// What the CAN interface calls besides the router: nothing to do here.
extern "C" {
void PduR_CanIfRxIndication(PduIdType, const PduInfoType*) { ++g_routed; }
#include "CanIfNeighbours.h"
}

namespace {

void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  cantest::StartDriverUnrecorded();
  CanIf_Init(&CanIfInitCfg_0);
  for (uint8 c = 0; c < 3; ++c) {
    (void)CanIf_SetControllerMode(c, CANIF_CS_STARTED);
    (void)CanIf_SetPduMode(c, CANIF_SET_ONLINE);
  }
}

void RxIndication(benchmark::State& state, Can_HwHandleType hrh, Can_IdType id) {
  Setup();
  const uint8 data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const uint64_t before = g_routed;
  for (auto _ : state) {
    CanIf_RxIndication(hrh, id, 8, data);
  }
  if (g_routed - before != static_cast<uint64_t>(state.iterations())) state.SkipWithError("not routed");
  state.SetItemsProcessed(state.iterations());
}

void BM_RxIndication_BestHandle(benchmark::State& state) { RxIndication(state, 3, 0xFA); }
BENCHMARK(BM_RxIndication_BestHandle);

void BM_RxIndication_WorstHandle(benchmark::State& state) { RxIndication(state, 38, 0x4A5); }
BENCHMARK(BM_RxIndication_WorstHandle);

// Frames injected into controller 0, read by the driver's main function
// (one per pass, or a batch of 16 router frames per pass), to the router.
void Injected(benchmark::State& state, const std::vector<uint32_t>& ids) {
  Setup();
  const woboDevID controller0 = canfake::IdOf(cantest::kControllerDevices[0]);
  std::vector<std::vector<uint8_t>> frames;
  for (uint32_t id : ids) {
    frames.push_back(cantest::ReceiveCanFramePayload(id, 8, {1, 2, 3, 4, 5, 6, 7, 8}).Bytes());
  }
  const uint64_t before = g_routed;
  for (auto _ : state) {
    for (const auto& f : frames) {
      (void)canfake::Action(controller0, cantest::kReceiveCanFrame, f.data(), f.size());
    }
    Can_MainFunction_Read();
  }
  const uint64_t routed = g_routed - before;
  if (routed != static_cast<uint64_t>(state.iterations()) * ids.size()) state.SkipWithError("frames lost");
  state.SetItemsProcessed(static_cast<int64_t>(routed));
}

void BM_InjectionToRouter_OnePerPass(benchmark::State& state) { Injected(state, {0x7E1}); }
BENCHMARK(BM_InjectionToRouter_OnePerPass);

void BM_InjectionToRouter_16PerPass(benchmark::State& state) {
  Injected(state, {0xFA, 0xFB, 0xFC, 0xFD, 0x1CC, 0x1CD, 0x1CE, 0x29E, 0x2A1, 0x2BC, 0x2BD, 0x7B, 0x7C, 0x125,
                   0x630, 0x7E1});
}
BENCHMARK(BM_InjectionToRouter_16PerPass);

}  // namespace

BENCHMARK_MAIN();
