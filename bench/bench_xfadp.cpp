// The transformer adapters' loops per message, with the real transformers:
// the profile 2 loop (Com receive chain, the component's copy, the send
// chain back to Com) and the two SOME/IP loops (UC2_00 and profile 6, from
// the LdCom indication through the component to LdCom_Transmit), each beside
// a plain copy of the same record. Com, LdCom and the RTE's ports are the
// bench's own: what the send chain hands to Com or LdCom is what the next
// message's receive chain gets, so every message carries the next counter
// and each check passes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "Com.h"
#include "LdCom.h"
#include "Rte_ClientServer.h"
#include "Rte_Ports.h"
#include "TestLayer.h"
#include "Xfrm_Cfg.h"
#include "kvo_XfAdp.h"
#include "kvo_Xfrm.h"

namespace {

// Com's signal-group buffer of the profile 2 loop (sent group 35 is read
// back as received group 33) and LdCom's last PDU of each loop.
uint8 g_comPdu[10];
uint8 g_ldcomPdu[2][32];
PduLengthType g_ldcomLength[2];

// The RTE's buffers between adapters and components.
REC_IC_Pilot_UC4_Prof2_5ella88r9jsc72fnnq5iugtsl g_prof2Rx;
REC_G_Eth_Pilot_UC4_Prof2_5ella88r9jsc72fnnq5iugtsl g_prof2Tx;
REC_ExtLgt_Lmp_On_Rq_Pr2_1hpstplriukdblrgry0860d7o g_uc2Rx, g_uc2Tx;
REC_BP_BC_Counter_3_18w7ytpzz0l1b8logn6qa2gjf g_prof6Rx, g_prof6Tx;
uint8 g_response[3];

}  // namespace

extern "C" {
uint8 Com_SendSignalGroupArray(Com_SignalGroupIdType, const uint8* data) {
  std::memcpy(g_comPdu, data, sizeof g_comPdu);
  return E_OK;
}
uint8 Com_ReceiveSignalGroupArray(Com_SignalGroupIdType, uint8* data) {
  std::memcpy(data, g_comPdu, sizeof g_comPdu);
  return E_OK;
}
Std_ReturnType LdCom_Transmit(PduIdType id, const PduInfoType* pdu) {
  const size_t slot = (id == 0u) ? 0u : 1u;
  std::memcpy(g_ldcomPdu[slot], pdu->SduDataPtr, pdu->SduLength);
  g_ldcomLength[slot] = pdu->SduLength;
  return E_OK;
}

#define BENCH_PORT(read, write, buffer, type)                              \
  Std_ReturnType read(type* data) {                                        \
    *data = buffer;                                                        \
    return RTE_E_OK;                                                       \
  }                                                                        \
  Std_ReturnType write(const type* data) {                                 \
    buffer = *data;                                                        \
    return RTE_E_OK;                                                       \
  }
BENCH_PORT(Rte_Read_SWC_End2End_R_IC_Pilot_UC4_Prof2_IC_Pilot_UC4_Prof2,
           Rte_Write_kvo_ComXfAdp_PP_IC_Pilot_UC4_Prof2_6e22x7w8czhojuzgner4ccuba_IC_Pilot_UC4_Prof2, g_prof2Rx,
           REC_IC_Pilot_UC4_Prof2_5ella88r9jsc72fnnq5iugtsl)
BENCH_PORT(Rte_Read_kvo_ComXfAdp_RP_G_Eth_Pilot_UC4_Prof2_b68vzq7kop5j4vzy2jhgwj6mf_G_Eth_Pilot_UC4_Prof2,
           Rte_Write_SWC_End2End_P_G_Eth_Pilot_UC4_Prof2_G_Eth_Pilot_UC4_Prof2, g_prof2Tx,
           REC_G_Eth_Pilot_UC4_Prof2_5ella88r9jsc72fnnq5iugtsl)
BENCH_PORT(Rte_Read_SWC_SomeIP_SR_Srlzd_R_IC_Pilot_UC2_00_Sig1_Srlzd_IC_Pilot_UC2_00_Sig1_Srlzd,
           Rte_Write_kvo_SomeIpXfAdp_PP_IC_Pilot_UC2_00_Sig1_Srlzd_IC_Pilot_UC2_00_Sig1_Srlzd, g_uc2Rx,
           REC_ExtLgt_Lmp_On_Rq_Pr2_1hpstplriukdblrgry0860d7o)
BENCH_PORT(Rte_Read_kvo_SomeIpXfAdp_RP_G_Eth_Pilot_UC2_00_Sig1_Srlzd_G_Eth_Pilot_UC2_00_Sig1_Srlzd,
           Rte_Write_SWC_SomeIP_SR_Srlzd_P_G_Eth_Pilot_UC2_00_Sig1_Srlzd_G_Eth_Pilot_UC2_00_Sig1_Srlzd, g_uc2Tx,
           REC_ExtLgt_Lmp_On_Rq_Pr2_1hpstplriukdblrgry0860d7o)
BENCH_PORT(Rte_Read_SWC_End2End_Prof6_R_IC_Pilot_UC4_Prof6_Srlzd_IC_Pilot_UC4_Prof6_Srlzd,
           Rte_Write_kvo_SomeIpXfAdp_PP_IC_Pilot_UC4_Prof6_Srlzd_IC_Pilot_UC4_Prof6_Srlzd, g_prof6Rx,
           REC_BP_BC_Counter_3_18w7ytpzz0l1b8logn6qa2gjf)
BENCH_PORT(Rte_Read_kvo_SomeIpXfAdp_RP_G_Eth_Pilot_UC4_Prof6_Srlzd_G_Eth_Pilot_UC4_Prof6_Srlzd,
           Rte_Write_SWC_End2End_Prof6_P_G_Eth_Pilot_UC4_Prof6_Srlzd_G_Eth_Pilot_UC4_Prof6_Srlzd, g_prof6Tx,
           REC_BP_BC_Counter_3_18w7ytpzz0l1b8logn6qa2gjf)
#undef BENCH_PORT

Std_ReturnType Rte_Write_SWC_End2End_P_G_Eth_RTE_Resp_Prof2_G_Eth_RTE_Resp_Prof2(uint8 code) {
  g_response[0] = code;
  return RTE_E_OK;
}
Std_ReturnType Rte_Write_SWC_SomeIP_SR_Srlzd_P_G_Eth_RTE_Resp_SomeIp_SR_G_Eth_RTE_Resp_SomeIP_SR(uint8 code) {
  g_response[1] = code;
  return RTE_E_OK;
}
Std_ReturnType Rte_Write_SWC_End2End_Prof6_P_G_Eth_RTE_Resp_Prof6_G_Eth_RTE_Resp_Prof6(uint8 code) {
  g_response[2] = code;
  return RTE_E_OK;
}
Std_ReturnType Rte_Call_SWC_GlobalTimeSync_RP_GTS_Slave_GetCurrentTime(StbM_TimeStampType*, StbM_UserDataType*) {
  return RTE_E_UNCONNECTED;
}
}  // extern "C"

namespace {

// The last message of a loop must have passed its receive chain cleanly
// (the first one's start-up code is long overwritten); otherwise the loop
// did not time what it says.
void CheckChain(benchmark::State& state, const Rte_TransformerError& error) {
  if (error.errorCode != E_OK || error.transformerClass != KVO_XFADP_CLASS_NONE) {
    std::fprintf(stderr, "last receive error: code 0x%02x, class %u\n", error.errorCode, error.transformerClass);
    state.SkipWithError("the receive chain did not pass the last message");
  }
}

// One message of each loop: the receive chain, the component, the send
// chain whose output the next message receives.
void Prof2Message() {
  Com_cbkRxAck_IC_Pilot_UC4_Prof2_6e22x7w8czhojuzgner4ccuba();
  RE_SWC_End2End_Prof2();
  RE_ComXfAdp_G_Eth_Pilot_UC4_Prof2_b68vzq7kop5j4vzy2jhgwj6mf();
}
void Uc2_00Message() {
  const PduInfoType pdu = {g_ldcomPdu[0], g_ldcomLength[0]};
  Rte_LdComCbkRxIndication_IC_Pilot_UC2_00(&pdu);
  RE_SWC_SomeIP_SR_Srlzd();
  RE_SomeIpXfAdp_G_Eth_Pilot_UC2_00_Sig1_Srlzd();
}
void Prof6Message() {
  const PduInfoType pdu = {g_ldcomPdu[1], g_ldcomLength[1]};
  Rte_LdComCbkRxIndication_IC_Pilot_UC4_Prof6(&pdu);
  RE_SWC_End2End_Prof6();
  RE_SomeIpXfAdp_G_Eth_Pilot_UC4_Prof6_Srlzd();
}

// The send chain makes the first message; a few untimed messages take the
// check past its start-up.
struct Loops {
  Loops() {
    E2EXf_Init(nullptr);
    RE_ComXfAdp_G_Eth_Pilot_UC4_Prof2_b68vzq7kop5j4vzy2jhgwj6mf();
    RE_SomeIpXfAdp_G_Eth_Pilot_UC2_00_Sig1_Srlzd();
    RE_SomeIpXfAdp_G_Eth_Pilot_UC4_Prof6_Srlzd();
    for (int i = 0; i < 32; ++i) {
      Prof2Message();
      Uc2_00Message();
      Prof6Message();
    }
  }
};

void BM_Loop(benchmark::State& state, void (*message)(), const Rte_TransformerError* error) {
  static Loops loops;
  for (auto _ : state) {
    message();
    benchmark::ClobberMemory();
  }
  CheckChain(state, *error);
}

// The plain copy of a loop's record, for scale.
template <typename Record>
void BM_PlainCopy(benchmark::State& state) {
  Record src{}, dst{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(src);
    std::memcpy(&dst, &src, sizeof dst);
    benchmark::ClobberMemory();
  }
}

}  // namespace

BENCHMARK_CAPTURE(BM_Loop, Prof2, Prof2Message, &IC_Pilot_UC4_Prof2_6e22x7w8czhojuzgner4ccuba_XfrmErr_st);
BENCHMARK(BM_PlainCopy<REC_IC_Pilot_UC4_Prof2_5ella88r9jsc72fnnq5iugtsl>)->Name("BM_PlainCopy/Prof2Record24");
BENCHMARK_CAPTURE(BM_Loop, Uc2_00, Uc2_00Message, &IC_Pilot_UC2_00_Sig1_Srlzd_XfrmErr_st);
BENCHMARK(BM_PlainCopy<REC_ExtLgt_Lmp_On_Rq_Pr2_1hpstplriukdblrgry0860d7o>)->Name("BM_PlainCopy/Uc2_00Record");
BENCHMARK_CAPTURE(BM_Loop, Prof6, Prof6Message, &IC_Pilot_UC4_Prof6_Srlzd_XfrmErr_st);
BENCHMARK(BM_PlainCopy<REC_BP_BC_Counter_3_18w7ytpzz0l1b8logn6qa2gjf>)->Name("BM_PlainCopy/Prof6Record8");
BENCHMARK_MAIN();
