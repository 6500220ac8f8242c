// UDP network management: one UdpNm_MainFunction_0 in bus sleep (the call
// every 10 ms step makes on a sleeping network) and one in which the channel
// sends its NM PDU, with the socket adaptor faked by a function that takes
// every PDU. Before each sending call the channel is put back to a PDU that
// is due (three stores), so that every measured call sends. The 10 ms task's
// total, which these are read against, comes from bench/task10_total.py.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "UdpNm_Prv.h"

namespace {
uint64_t g_sent = 0;
}

extern "C" {
// The socket adaptor's fake, and the module's other neighbours.
Std_ReturnType SoAd_IfTransmit(PduIdType, const PduInfoType* pdu) {
  benchmark::DoNotOptimize(pdu->SduDataPtr[0]);
  ++g_sent;
  return E_OK;
}
Std_ReturnType Det_ReportError(uint16, uint8, uint8, uint8) { return E_OK; }
void Os_SuspendAllInterrupts(void) {}
void Os_ResumeAllInterrupts(void) {}
void Nm_NetworkStartIndication(const NetworkHandleType) {}
void Nm_NetworkMode(const NetworkHandleType) {}
void Nm_PrepareBusSleepMode(const NetworkHandleType) {}
void Nm_BusSleepMode(const NetworkHandleType) {}
void Nm_TxTimeoutException(const NetworkHandleType) {}
void Nm_RemoteSleepIndication(const NetworkHandleType) {}
void Nm_RemoteSleepCancellation(const NetworkHandleType) {}
void Nm_PduRxIndication(const NetworkHandleType) {}
void Nm_StateChangeNotification(const NetworkHandleType, const Nm_StateType, const Nm_StateType) {}
}

namespace {

void Check(benchmark::State& state, uint64_t before, uint64_t perIteration) {
  if (g_sent - before != perIteration * static_cast<uint64_t>(state.iterations())) {
    state.SkipWithError("the calls did not send as expected");
  }
}

void BM_MainFunctionInBusSleep(benchmark::State& state) {
  UdpNm_Init(UdpNm_ConfigData_cs);
  const uint64_t before = g_sent;
  for (auto _ : state) {
    UdpNm_MainFunction_0();
  }
  Check(state, before, 0u);
  if (UdpNm_RamData_s[0].State_u8 != NM_STATE_BUS_SLEEP) {
    state.SkipWithError("the channel left bus sleep");
  }
}
BENCHMARK(BM_MainFunctionInBusSleep);

void BM_MainFunctionSending(benchmark::State& state) {
  UdpNm_Init(UdpNm_ConfigData_cs);
  (void)UdpNm_NetworkRequest(5u);
  UdpNm_MainFunction_0();  // repeat message, the immediate PDU sent
  UdpNm_RamType& r = UdpNm_RamData_s[0];
  const uint64_t before = g_sent;
  for (auto _ : state) {
    // The next PDU due now, in repeat message.
    r.MsgCyclePeriod = 0u;
    r.ctRepeatMessageTimer = r.ctSwFrTimer;
    r.ctNMTimeoutTimer = r.ctSwFrTimer;
    UdpNm_MainFunction_0();
  }
  Check(state, before, 1u);
}
BENCHMARK(BM_MainFunctionSending);

}  // namespace

BENCHMARK_MAIN();
