// Ethernet interface and state manager, with this ECU's tables and do-nothing
// neighbours compiled in here:
// - one EthIf_RxIndication up to the frame owner for an untagged frame (the
//   first controller row that matches is row 1) and for a frame of VLAN 2
//   (the last row), beside a direct call of the owner;
// - one 10 ms pass of the three main functions (state manager, reception
//   with its link-poll counter, transmit confirmation) with all six networks
//   online, beside a pass over three empty functions.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "BswM.h"
#include "ComM.h"
#include "Dem.h"
#include "Eth.h"
#include "EthIf.h"
#include "EthSM.h"
#include "EthSM_Cfg.h"
#include "EthTrcv.h"
#include "TcpIp.h"

namespace {
uint64_t g_owned = 0;
}

extern "C" {
Std_ReturnType Det_ReportError(uint16, uint8, uint8, uint8) {
  std::fputs("unexpected development error\n", stderr);
  std::abort();
}
void Dem_ReportErrorStatus(Dem_EventIdType, Dem_EventStatusType) {}
Std_ReturnType Eth_ControllerInit(uint8, uint8) { return E_OK; }
Std_ReturnType Eth_SetControllerMode(uint8, Eth_ModeType) { return E_OK; }
void Eth_GetPhysAddr(uint8, uint8*) {}
Std_ReturnType Eth_UpdatePhysAddrFilter(uint8, const uint8*, Eth_FilterActionType) { return E_OK; }
BufReq_ReturnType Eth_ProvideTxBuffer(uint8, uint8*, Eth_DataType**, uint16*) { return BUFREQ_E_NOT_OK; }
Std_ReturnType Eth_Transmit(uint8, uint8, Eth_FrameType, boolean, uint16, uint8*) { return E_OK; }
// Nothing waiting: the driver answers at once, as in an idle pass.
void Eth_Receive(uint8, Eth_RxStatusType* s) { *s = ETH_NOT_RECEIVED; }
void Eth_TxConfirmation(uint8) {}
Std_ReturnType EthTrcv_TransceiverInit(uint8, uint8) { return E_OK; }
Std_ReturnType EthTrcv_SetTransceiverMode(uint8, EthTrcv_ModeType) { return E_OK; }
Std_ReturnType EthTrcv_GetTransceiverMode(uint8, EthTrcv_ModeType*) { return E_OK; }
Std_ReturnType EthTrcv_GetLinkState(uint8, EthTrcv_LinkStateType* l) {
  *l = ETHTRCV_LINK_STATE_ACTIVE;
  return E_OK;
}
Std_ReturnType TcpIp_RequestComMode(uint8, TcpIp_StateType) { return E_OK; }
void BswM_EthSM_CurrentState(NetworkHandleType, EthSM_NetworkModeStateType) {}
void ComM_BusSM_ModeIndication(NetworkHandleType, ComM_ModeType*) {}
__attribute__((noinline)) void TcpIp_RxIndication(uint8 c, Eth_FrameType t, boolean, uint8*, uint8* d, uint16 l) {
  g_owned += c + t + l + d[0];
  benchmark::ClobberMemory();
}
__attribute__((noinline)) void EmptyMain(void) { benchmark::ClobberMemory(); }
}

namespace {

const NetworkHandleType kChannels[ETHSM_NUM_NETWORKS] = {10u, 5u, 6u, 0u, 1u, 2u};

// All six networks through their start-up to ONLINE.
void AllOnline() {
  static bool done = false;
  if (done) return;
  done = true;
  EthIf_Init(nullptr);
  EthSM_Init();
  for (NetworkHandleType ch : kChannels) (void)EthSM_RequestComMode(ch, COMM_FULL_COMMUNICATION);
  EthSM_MainFunction();
  EthIf_TrcvModeIndication(0u, ETHTRCV_MODE_ACTIVE);
  EthSM_MainFunction();
  for (int i = 0; i < 10; ++i) EthIf_MainFunctionRx();  // the link poll
  EthSM_MainFunction();
  for (uint8 n = 0u; n < ETHSM_NUM_NETWORKS; ++n) (void)EthSM_TcpIpModeIndication(n, TCPIP_STATE_ONLINE);
  EthSM_MainFunction();
  for (NetworkHandleType ch : kChannels) {
    ComM_ModeType m = COMM_NO_COMMUNICATION;
    if (EthSM_GetCurrentComMode(ch, &m) != E_OK || m != COMM_FULL_COMMUNICATION) {
      std::fprintf(stderr, "channel %u is not online\n", ch);
      std::abort();
    }
  }
}

uint8 g_frame[64] = {};
uint8 g_src[6] = {2, 0, 0, 0, 0, 1};

void BM_Rx(benchmark::State& state, Eth_FrameType type, uint16 vlan) {
  AllOnline();
  g_frame[14] = static_cast<uint8>(vlan >> 8);
  g_frame[15] = static_cast<uint8>(vlan & 0xFFu);
  g_frame[16] = 0x08;
  g_frame[17] = 0x06;
  const uint16 len = type == 0x8100u ? 50u : 46u;
  const uint64_t before = g_owned;
  for (auto _ : state) EthIf_RxIndication(0u, type, TRUE, g_src, g_frame + 14, len);
  if (g_owned == before) state.SkipWithError("the owner was not called");
}
void BM_RxUntagged(benchmark::State& state) { BM_Rx(state, 0x0806u, 0u); }
void BM_RxLastVlanRow(benchmark::State& state) { BM_Rx(state, 0x8100u, 2u); }
void BM_OwnerDirect(benchmark::State& state) {
  for (auto _ : state) TcpIp_RxIndication(1u, 0x0806u, TRUE, g_src, g_frame + 14, 46u);
}

void BM_MainPassSixOnline(benchmark::State& state) {
  AllOnline();
  for (auto _ : state) {
    EthSM_MainFunction();
    EthIf_MainFunctionRx();
    EthIf_MainFunctionTx();
  }
}
void BM_MainPassEmpty(benchmark::State& state) {
  for (auto _ : state) {
    EmptyMain();
    EmptyMain();
    EmptyMain();
  }
}

BENCHMARK(BM_RxUntagged);
BENCHMARK(BM_RxLastVlanRow);
BENCHMARK(BM_OwnerDirect);
BENCHMARK(BM_MainPassSixOnline);
BENCHMARK(BM_MainPassEmpty);

}  // namespace

BENCHMARK_MAIN();
