// CAN network management: one CanNm_MainFunction in which both channels send
// their NM PDU, beside the two CanIf_Transmit calls it makes measured alone,
// both through the real CAN interface on a fake driver that takes every
// frame. Before each main-function call both channels are put back to the
// start of an immediate transmission in repeat message (a few stores), so
// that every measured call sends on both networks.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "CanIf_Cfg.h"
#include "CanNm_Prv.h"
#include "Can_GeneralTypes.h"

namespace {
uint64_t g_written = 0;
}

extern "C" {
// The fake driver.
Can_ReturnType Can_Write(Can_HwHandleType, const Can_PduType*) {
  ++g_written;
  return CAN_OK;
}
Can_ReturnType Can_SetControllerMode(uint8, Can_StateTransitionType) { return CAN_OK; }
Std_ReturnType Can_CheckBaudrate(uint8, uint16) { return E_NOT_OK; }
Std_ReturnType Can_ChangeBaudrate(uint8, uint16) { return E_NOT_OK; }
// The CAN interface's and the CAN network management's other neighbours.
Std_ReturnType Det_ReportError(uint16, uint8, uint8, uint8) { return E_OK; }
void PduR_CanIfRxIndication(PduIdType, const PduInfoType*) {}
#include "CanIfNeighbours.h"
void Nm_NetworkStartIndication(const NetworkHandleType) {}
void Nm_NetworkMode(const NetworkHandleType) {}
void Nm_PrepareBusSleepMode(const NetworkHandleType) {}
void Nm_BusSleepMode(const NetworkHandleType) {}
void Nm_TxTimeoutException(const NetworkHandleType) {}
void Nm_RemoteSleepIndication(const NetworkHandleType) {}
void Nm_RemoteSleepCancellation(const NetworkHandleType) {}
void Nm_PduRxIndication(const NetworkHandleType) {}
}

namespace {

void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  CanIf_Init(&CanIfInitCfg_0);
  for (uint8 c = 0; c < 2; ++c) {
    (void)CanIf_SetControllerMode(c, CANIF_CS_STARTED);
    CanIf_ControllerModeIndication(c, CANIF_CS_STARTED);
    (void)CanIf_SetPduMode(c, CANIF_SET_ONLINE);
  }
  CanNm_Init(nullptr);
  (void)CanNm_NetworkRequest(3u);
  (void)CanNm_NetworkRequest(4u);
}

// Both channels at the start of an immediate transmission in repeat message.
void Rearm() {
  for (CanNm_RamType& r : CanNm_RamData_s) {
    r.ImmediateNmTx_u8 = 5u;
    r.MsgCyclePeriod = 0u;
    r.ctRepeatMessageTimer = r.ctSwFrTimer;
    r.ctNMTimeoutTimer = r.ctSwFrTimer;
    r.PrevMsgTimeoutTimestamp = r.ctSwFrTimer;
  }
}

void CheckWritten(benchmark::State& state, uint64_t before) {
  if (g_written - before != 2u * static_cast<uint64_t>(state.iterations())) {
    state.SkipWithError("not every call wrote both NM PDUs");
  }
}

void BM_MainFunctionBothSending(benchmark::State& state) {
  Setup();
  CanNm_MainFunction();  // the requests are taken: repeat message
  const uint64_t before = g_written;
  for (auto _ : state) {
    Rearm();
    CanNm_MainFunction();
  }
  CheckWritten(state, before);
}
BENCHMARK(BM_MainFunctionBothSending);

void BM_TheTwoTransmitCallsAlone(benchmark::State& state) {
  Setup();
  const PduInfoType pdu0 = CanNm_RamData_s[0].Pdu_s;
  const PduInfoType pdu1 = CanNm_RamData_s[1].Pdu_s;
  const uint64_t before = g_written;
  for (auto _ : state) {
    benchmark::DoNotOptimize(CanIf_Transmit(2u, &pdu0));
    benchmark::DoNotOptimize(CanIf_Transmit(3u, &pdu1));
  }
  CheckWritten(state, before);
}
BENCHMARK(BM_TheTwoTransmitCallsAlone);

}  // namespace

BENCHMARK_MAIN();
