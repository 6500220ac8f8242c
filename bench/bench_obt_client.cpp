// One tool request through the test engine: client 2 (the CAN test client)
// with sub-command 1, which writes eight signals, and client 15 (the I-PDU
// multiplexer client) with sub-command 2, which writes two, beside the id-8
// request, which runs no client and hands the last response back. The
// engine and the clients are the real ones; the RTE services they call are
// do-nothing fakes of this file (the ports copy their 16 bytes), so the
// difference of a client request and the id-8 request is the client's own
// work and its RTE calls.
// A BswM client request (one mode-request write) and an EcuM client request
// (one EcuM read) run in the same program.
#include <benchmark/benchmark.h>

#include <cstring>

#include "ComM.h"
#include "EcuM.h"
#include "Rte_ClientServer.h"
#include "Rte_ComSenders.h"
#include "Rte_Data.h"
#include "Rte_Irv.h"
#include "Rte_Mode.h"
#include "Rte_Ports.h"
#include "SBTLwiRte.h"
#include "TestLayer.h"
#include "kvoCObt.h"

namespace {
uint8 g_testerReq[SBTLWIRTE_POCKET_SIZE];
uint8 g_testerResp[SBTLWIRTE_POCKET_SIZE];
uint8 g_userResp[SBTLWIRTE_POCKET_SIZE];
}  // namespace

extern "C" {
void kvo_SBTLwiRte_DoIP_Client_10ms(void) {}
// Engine and command-trigger ports.
Std_ReturnType Rte_Read_kvo_SBTLwiRte_TestEngine_RP_TestEngine_Req_Tester_Req_Resp(uint8* data) {
  std::memcpy(data, g_testerReq, sizeof g_testerReq);
  return E_OK;
}
Std_ReturnType Rte_Read_kvo_SBTLwiRte_TestEngine_RP_TestEngine_Resp_User_Resp(uint8* data) {
  std::memcpy(data, g_userResp, sizeof g_userResp);
  return E_OK;
}
Std_ReturnType Rte_Write_kvo_SBTLwiRte_TestEngine_PP_Tester_Req_Resp_Tester_Req_Resp(const uint8* data) {
  std::memcpy(g_testerResp, data, sizeof g_testerResp);
  return E_OK;
}
Std_ReturnType Rte_Read_kvo_SBTLwiRte_CmdTrigger_RP_CmdTrigger_Resp_Tester_Req_Resp(uint8* data) {
  std::memcpy(data, g_testerResp, sizeof g_testerResp);
  return E_OK;
}
Std_ReturnType Rte_Write_kvo_SBTLwiRte_CmdTrigger_PP_CmdTrigger_Req_Tester_Req_Resp(const uint8* data) {
  std::memcpy(g_testerReq, data, sizeof g_testerReq);
  return E_OK;
}
void kvoCObt_GetVariableParameter(uint8, uint8, uint8*) {}
void kvoCObt_SetVariableParameter(uint8, uint8, const uint8*) {}

// The other clients do nothing; the real runnables of the CAN test client
// and the bus clients replace their weak ones here.
#define BENCH_CLIENT(cid, runnable, port) \
  __attribute__((weak)) void runnable(uint8*) {}
SBTLWIRTE_CLIENTS(BENCH_CLIENT)
#undef BENCH_CLIENT

// The CAN test client's RTE services.
#define BENCH_STATUS_BUFFER(name, type) \
  type Rte_Rx_##name;                   \
  Std_ReturnType Rte_Rx_##name##_status;
RTE_STATUS_BUFFERS(BENCH_STATUS_BUFFER)
#undef BENCH_STATUS_BUFFER
#define BENCH_PLAIN_BUFFER(name, type) type Rte_Rx_##name;
RTE_PLAIN_BUFFERS(BENCH_PLAIN_BUFFER)
#undef BENCH_PLAIN_BUFFER
SBTLwiRte_Can_Client_TB_Tx_au8_size_2 Rte_Irv_kvo_SBTLwiRte_Can_Client_EIRV_Can_Client_Tx_TimeBase_SG_0;

#define BENCH_SIGNAL_SENDER(service, signal, type, copy) \
  Std_ReturnType service(type) { return E_OK; }
RTE_COM_SIGNAL_SENDERS(BENCH_SIGNAL_SENDER)
#undef BENCH_SIGNAL_SENDER
#define BENCH_RECORD_SIGNAL_SENDER(service, signal, record, copy) \
  Std_ReturnType service(const record*) { return E_OK; }
RTE_COM_RECORD_SIGNAL_SENDERS(BENCH_RECORD_SIGNAL_SENDER)
#undef BENCH_RECORD_SIGNAL_SENDER
#define BENCH_GROUP_SENDER(service, group, first, record, param, copy) \
  Std_ReturnType service(param) { return E_OK; }
RTE_COM_GROUP_SENDERS(BENCH_GROUP_SENDER)
#undef BENCH_GROUP_SENDER
#define BENCH_INVALIDATOR(service, ...) \
  Std_ReturnType service(void) { return E_OK; }
RTE_COM_SIGNAL_INVALIDATORS(BENCH_INVALIDATOR)
RTE_COM_GROUP_INVALIDATORS(BENCH_INVALIDATOR)
#undef BENCH_INVALIDATOR
#define BENCH_SWITCH(port, service, ...) \
  Std_ReturnType service(uint8) { return E_OK; }
RTE_QUEUED_MODE_PORTS(BENCH_SWITCH)
RTE_IMMEDIATE_MODE_PORTS(BENCH_SWITCH)
#undef BENCH_SWITCH
#define BENCH_CAN_READ(suffix, buffer, ptrType)                                \
  Std_ReturnType Rte_Read_kvo_SBTLwiRte_Can_Client_RP_##suffix(ptrType data) { \
    std::memcpy(data, &Rte_Rx_##buffer, sizeof Rte_Rx_##buffer);               \
    return Rte_Rx_##buffer##_status;                                           \
  }
RTE_CAN_STATUS_READS(BENCH_CAN_READ)
#undef BENCH_CAN_READ
Std_ReturnType Rte_Read_kvo_SBTLwiRte_Can_Client_RP_CanData_Rx_Init_Sig_7_CanData_Rx_Init_Sig_float32(float32* data) {
  *data = Rte_Rx_000017_CanData_Rx_Init_Sig_float32;
  return E_OK;
}
Std_ReturnType Rte_Read_kvo_SBTLwiRte_Can_Client_RP_CanData_Rx_Init_Sig_8_CanData_Rx_Init_Sig_float64(float64* data) {
  *data = Rte_Rx_000018_CanData_Rx_Init_Sig_float64;
  return E_OK;
}
Std_ReturnType Rte_Write_kvo_SBTLwiRte_Can_Client_PP_Can_Client_Resp_User_Resp(const uint8* data) {
  std::memcpy(g_userResp, data, sizeof g_userResp);
  return E_OK;
}

// The bus clients' RTE services (the I-PDU multiplexer client's request
// reaches only its senders and its response port) and the BswM, ComM and
// EcuM clients' services (their file holds all three).
#define BENCH_BSWM_WRITER(service, buffer, container) \
  Std_ReturnType service(uint8) { return E_OK; }
RTE_BSWM_REQUEST_WRITERS(BENCH_BSWM_WRITER)
#undef BENCH_BSWM_WRITER
Std_ReturnType Rte_Read_kvo_SBTLwiRte_Eth_Client_RP_EthData_Rx_SG_0_EthData(uint32*) { return E_OK; }
Std_ReturnType Rte_Read_kvo_SBTLwiRte_SD_Client_RP_SomeIP_Data_Rx_SG_0_SomeIP_Data(uint32*) { return E_OK; }
Std_ReturnType Rte_Write_kvo_SBTLwiRte_Lin_Client_PP_LinData_DiagReq_Lindata_Diagnostic(const uint8*) { return E_OK; }
#define BENCH_BUS_RESPONSE(client)                                                                      \
  Std_ReturnType Rte_Write_kvo_SBTLwiRte_##client##_Client_PP_##client##_Client_Resp_User_Resp(const uint8* data) { \
    std::memcpy(g_userResp, data, sizeof g_userResp);                                                  \
    return E_OK;                                                                                       \
  }
BENCH_BUS_RESPONSE(Fr)
BENCH_BUS_RESPONSE(Lin)
BENCH_BUS_RESPONSE(Eth)
BENCH_BUS_RESPONSE(SD)
BENCH_BUS_RESPONSE(IpduM)
#undef BENCH_BUS_RESPONSE
#define BENCH_CLIENT_RESPONSE(port)                                              \
  Std_ReturnType Rte_Write_kvo_SBTLwiRte_##port##_User_Resp(const uint8* data) { \
    std::memcpy(g_userResp, data, sizeof g_userResp);                           \
    return E_OK;                                                                \
  }
BENCH_CLIENT_RESPONSE(BswM_Client_PP_BswM_Client_Resp)
BENCH_CLIENT_RESPONSE(ComM_Client_PP_ComM_Client_Resp)
BENCH_CLIENT_RESPONSE(EcuM_Client_PP_EcuM_Client_User_Resp)
#undef BENCH_CLIENT_RESPONSE
Std_ReturnType ComM_GetCurrentComMode(ComM_UserHandleType, ComM_ModeType*) { return E_OK; }
Std_ReturnType ComM_GetMaxComMode(ComM_UserHandleType, ComM_ModeType*) { return E_OK; }
Std_ReturnType ComM_GetRequestedComMode(ComM_UserHandleType, ComM_ModeType*) { return E_OK; }
Std_ReturnType ComM_RequestComMode(ComM_UserHandleType, ComM_ModeType) { return E_OK; }
#define BENCH_LIMIT(port, copy, channel) \
  Std_ReturnType Rte_Call_kvo_SBTLwiRte_ComM_Client_RP_##port(boolean) { return E_OK; }
RTE_CS_COMM_CHANNEL_LIMITATION(BENCH_LIMIT)
#undef BENCH_LIMIT
Std_ReturnType Rte_Call_kvo_SBTLwiRte_ComM_Client_RP_ComM_ECUModeLimitation_CAN_0_User_0_LimitECUToNoComMode(boolean) {
  return E_OK;
}
#define BENCH_CURRENT(port, ...) uint8 Rte_ModeCurrent_##port;
RTE_PLAIN_MODE_PORTS(BENCH_CURRENT)
#undef BENCH_CURRENT
Std_ReturnType EcuM_GetBootTarget(EcuM_BootTargetType* target) {
  *target = 1u;
  return E_OK;
}
Std_ReturnType EcuM_SelectBootTarget(EcuM_BootTargetType) { return E_OK; }
Std_ReturnType EcuM_GetShutdownTarget(EcuM_ShutdownTargetType*, EcuM_ShutdownModeType*) { return E_OK; }
Std_ReturnType EcuM_SelectShutdownTarget(EcuM_ShutdownTargetType, EcuM_ShutdownModeType) { return E_OK; }
Std_ReturnType EcuM_GetShutdownCause(EcuM_ShutdownCauseType*) { return E_OK; }
Std_ReturnType EcuM_SelectShutdownCause(EcuM_ShutdownCauseType) { return E_OK; }
}  // extern "C"

namespace {

// Puts the request in the engine's port and runs the engine once; the
// error flag of the tester response must be 0 (the request was served).
void Request(benchmark::State& state, std::initializer_list<uint8> bytes) {
  uint8 request[SBTLWIRTE_POCKET_SIZE] = {};
  std::memcpy(request, bytes.begin(), bytes.size());
  (void)Rte_Write_kvo_SBTLwiRte_CmdTrigger_PP_CmdTrigger_Req_Tester_Req_Resp(request);
  std::memset(g_userResp, 0, sizeof g_userResp);
  for (auto _ : state) {
    RE_kvo_SBTLwiRte_TestEngine_Req();
    benchmark::DoNotOptimize(g_testerResp);
    benchmark::ClobberMemory();
  }
  if (g_testerResp[0] != 0u) state.SkipWithError("the engine answered with its error flag");
}

// Client 2, sub-command 1: p1..p8 written to Sig_0..Sig_7.
void BM_Client2_WriteSignals(benchmark::State& state) { Request(state, {2, 1, 1, 2, 3, 4, 5, 6, 7, 8}); }
BENCHMARK(BM_Client2_WriteSignals);

// Client 15, sub-command 2: the 8-bit and the 32-bit multiplexed signals.
void BM_Client15_WriteMultiplexed(benchmark::State& state) {
  Request(state, {15, 2, 0x11, 0, 0, 0x77, 0x66, 0x55, 0x44});
}
BENCHMARK(BM_Client15_WriteMultiplexed);
// Client 6, sub-command 3: a mode request to the BswM through its port.
void BM_Client6_BswMModeRequest(benchmark::State& state) { Request(state, {6, 3, 1, 1}); }
BENCHMARK(BM_Client6_BswMModeRequest);

// Client 9, sub-command 1: the EcuM's boot target read.
void BM_Client9_EcuMBootTarget(benchmark::State& state) { Request(state, {9, 1}); }
BENCHMARK(BM_Client9_EcuMBootTarget);

// Id 8: no client runs.
void BM_Id8_NoClient(benchmark::State& state) { Request(state, {8}); }
BENCHMARK(BM_Id8_NoClient);

}  // namespace

BENCHMARK_MAIN();
