// Bodies of the initialisation task and of the periodic tasks. Each calls its
// fixed list of main functions and runnables. Inside the 10 ms tasks some
// entries run only every n-th activation (sub-rate groups) and some only when
// the RTE has set their activation flag since the last run.
#include <atomic>

#include "BswM.h"
#include "Can.h"
#include "CanNm.h"
#include "CanSM.h"
#include "CanTSyn.h"
#include "CanTp.h"
#include "Com.h"
#include "ComM.h"
#include "ComScl_Appl.h"
#include "Dcm.h"
#include "Dem.h"
#include "Dlt.h"
#include "DoIP.h"
#include "DoIP_User.h"
#include "EcuM.h"
#include "EthIf.h"
#include "EthSM.h"
#include "EthTrcv.h"
#include "FiM.h"
#include "FrIf.h"
#include "FrNm.h"
#include "FrSM.h"
#include "FrTSyn.h"
#include "FrTp.h"
#include "IpduM.h"
#include "J1939Dcm.h"
#include "J1939Nm.h"
#include "J1939Rm.h"
#include "J1939Tp.h"
#include "LinIf.h"
#include "LinSM.h"
#include "MemIf.h"
#include "NvM.h"
#include "Os.h"
#include "Rte_Main.h"
#include "Rte_Tasks.h"
#include "Sd.h"
#include "SoAd.h"
#include "StbM.h"
#include "TcpIp.h"
#include "TestLayer.h"
#include "UdpNm.h"
#include "WdgM.h"
#include "Xcp.h"
#include "kvo_MultiStackTrace.h"
#include "kvo_OsCounters.h"
#include "kvo_QvdStartup.h"
#include "kvo_Runtime.h"

namespace {

// Tests and clears an activation flag in one atomic step. The RTE may set the
// flag from a preempting task or ISR at any time; with a separate read and
// clear, a set that fell between the two would be lost.
inline bool TakeActivation(Rte_REActCounterType& flag) {
  return std::atomic_ref<Rte_REActCounterType>(flag).exchange(0u) != 0u;
}

// End of an activation: a sub-rate group ran when its counter read 0, and
// runs again divisor activations later.
inline void AdvanceSubRate(uint8& counter, uint8 divisor) {
  if (counter != 0u) {
    --counter;
  } else {
    counter = static_cast<uint8>(divisor - 1u);
  }
}

constexpr uint8 kDivBy2 = 2u;
constexpr uint8 kDivBy5 = 5u;
constexpr uint8 kDivBy10 = 10u;

}  // namespace

extern "C" {

void Os_Entry_Os_Task_Init(void) {
  (void)Rte_Start();
  kvo_Runtime_Init();
}

void Os_Entry_Os_Task_2ms(void) {
  kvo_OsCounters_2ms();
  CanTp_MainFunction();
  Xcp_EventChannel_2_ms();
  Xcp_EthMainFunctionTx();
}

void Os_Entry_Os_Task_5ms(void) {
  kvo_OsCounters_5ms();
  FrIf_MainFunction_0();
  FrSM_MainFunction_0();
  FrNm_MainFunction_0();
  FrNm_MainFunctionTx_0();
  FrTSyn_MainFunction();
  FrNm_SyncLossProc_0();
  FrTp_MainFunction();
  Com_MainFunctionTx();
  Com_MainFunctionRx();
  LinIf_MainFunction_LinIfChannel_0();
  Rx_Proc_5ms();
  Tx_Proc_5ms();
}

void Os_Entry_Os_Task_20ms(void) { kvo_OsCounters_20ms(); }

void Os_Entry_Os_Task_25ms(void) { kvo_OsCounters_25ms(); }

void Os_Entry_Os_Task_100ms(void) {
  kvo_OsCounters_100ms();
  Xcp_EventChannel_100_ms();
  kvo_Runtime_MainFunction();
  Rx_Proc_100ms();
  Tx_Proc_100ms();
}

void Os_Entry_Os_Task_1000ms(void) { kvo_OsCounters_1000ms(); }

// The 10 ms task: the basic software's main functions in their fixed order
// (a few every 20 ms), the runnables activated since the last run, the signal
// adaptation's 10, 20 and 50 ms steps and the 100 ms time sync; the sub-rate
// counters advance at the end.
void Os_Entry_Os_Task_10ms(void) {
  const bool every20ms = Rte_RECount_Os_Task_10ms_divby2_0 == 0u;
  const bool every50ms = Rte_RECount_Os_Task_10ms_divby5_0 == 0u;
  const bool every100ms = Rte_RECount_Os_Task_10ms_divby10_0 == 0u;

  fmu_test_calc();
  kvo_OsCounters_10ms();
  Can_MainFunction_BusOff();
  ComM_MainFunction_ComMChannel_CAN0();
  ComM_MainFunction_ComMChannel_CAN1();
  if (every20ms) {
    ComM_MainFunction_ComMChannel_FR();
    ComM_MainFunction_ComMChannel_LIN0();
  }
  ComM_MainFunction_ComMChannel_Eth_NVLAN();
  ComM_MainFunction_ComMChannel_Eth_VLAN();
  EthSM_MainFunction();
  DoIP_MainFunction();
  EthIf_MainFunctionRx();
  UdpNm_MainFunction_0();
  SoAd_MainFunction();
  TcpIp_MainFunction();
  EthIf_MainFunctionTx();
  EthTrcv_MainFunction();
  CanSM_MainFunction();
  Can_MainFunction_Write();
  Can_MainFunction_Read();
  CanNm_MainFunction();
  LinSM_MainFunction_LinSMChannel_0();
  NORVA_ComM_ModeChange();
  NvM_MainFunction();
  MemIf_Qx_MainFunction();
  (void)kvo_MultiStackTrace_ScanCoreLocalStacks();
  Xcp_EventChannel_10_ms();
  Xcp_MainFunction();
  Dem_MainFunction();
  FiM_MainFunction();
  if (every20ms) {
    Dcm_CoOpr_MainFunction();
  }
  BswM_MainFunction();
  EcuM_MainFunction();
  Sd_MainFunction();
  ComM_MainFunction_ComMChannel_J1939_Can0();
  IpduM_MainFunction();
  Can_MainFunction_Mode();
  J1939Rm_MainFunction();
  CanTSyn_MainFunction();
  StbM_MainFunction();
  if (TakeActivation(Rte_ActCount_CPT_SWC_End2End_DRE_RE_SWC_End2End_Prof2_Eth)) {
    RE_SWC_End2End_Prof2();
  }
  if (TakeActivation(Rte_ActCount_CPT_SWC_SomeIp_SR_Srlzd_DRE_RE_SWC_SomeIP_SR_Srlzd)) {
    RE_SWC_SomeIP_SR_Srlzd();
  }
  if (every100ms) {
    RE_SWC_GlobalTimeSync();
  }
  if (TakeActivation(Rte_ActCount_CPT_SWC_End2End_Prof6_DRE_RE_SWC_End2End_Prof6)) {
    RE_SWC_End2End_Prof6();
  }
  Dcm_MainFunction();
  ComM_MainFunction_ComMChannel_0();
  ComM_MainFunction_ComMChannel_1();
  ComM_MainFunction_ComMChannel_2();
  J1939Nm_MainFunction();
  J1939Dcm_MainFunction();
  J1939Tp_MainFunction();
  ComM_MainFunc_PNC_ComMPnc_0();
  Dlt_MainFunction();
  // The generated list requests a mode of the mode manager here without
  // naming a user or a mode. No request is made: an arbitrary user and mode
  // would change the mode manager's rule evaluation every 10 ms.
  Rx_Proc_10ms();
  Tx_Proc_10ms();
  if (every20ms) {
    Rx_Proc_20ms();
    Tx_Proc_20ms();
  }
  if (every50ms) {
    Rx_Proc_50ms();
    Tx_Proc_50ms();
  }
  WdgM_MainFunction();
  kvo_LedBlink_10ms();
  SWC_DoIP_ActivationLine();
  if (TakeActivation(Rte_ActCount_SWCI10_DRE_SomeIpXfAdp_G_Eth_Pilot_UC4_Prof6_Srlzd_G_Eth_Pilot_UC4_Prof6_Srlzd)) {
    RE_SomeIpXfAdp_G_Eth_Pilot_UC4_Prof6_Srlzd();
  }
  if (TakeActivation(
          Rte_ActCount_SWCI10_DRE_SomeIpXfAdp_G_Eth_Pilot_UC2_00_Sig1_Srlzd_G_Eth_Pilot_UC2_00_Sig1_Srlzd)) {
    RE_SomeIpXfAdp_G_Eth_Pilot_UC2_00_Sig1_Srlzd();
  }
  if (TakeActivation(
          Rte_ActCount_SWCI11_DRE_ComXfAdp_G_Eth_Pilot_UC4_Prof2_b68vzq7kop5j4vzy2jhgwj6mf_G_Eth_Pilot_UC4_Prof2)) {
    RE_ComXfAdp_G_Eth_Pilot_UC4_Prof2_b68vzq7kop5j4vzy2jhgwj6mf();
  }

  AdvanceSubRate(Rte_RECount_Os_Task_10ms_divby2_0, kDivBy2);
  AdvanceSubRate(Rte_RECount_Os_Task_10ms_divby5_0, kDivBy5);
  AdvanceSubRate(Rte_RECount_Os_Task_10ms_divby10_0, kDivBy10);
}

// The flags of this task belong to the mode-request runnables of the mode
// manager, set by the test clients' writes to their mode-request ports.
#define BSWM_RUNNABLE_IF_ACTIVATED(runnable)         \
  if (TakeActivation(Rte_ActCount_CPT_BswM_DRE_##runnable)) { \
    runnable();                                      \
  }

void Os_Entry_Cont_BswStart_10ms(void) {
  const bool every100ms = Rte_RECount_Cont_BswStart_10ms_divby10_0 == 0u;

  BSWM_RUNNABLE_IF_ACTIVATED(BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_Deadline_Monitoring_Enable)
  BSWM_RUNNABLE_IF_ACTIVATED(BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_Deadline_Monitoring_Disable)
  BSWM_RUNNABLE_IF_ACTIVATED(BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_Can_CommunicationAllowed)
  BSWM_RUNNABLE_IF_ACTIVATED(BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_Eth_CommunicationAllowed)
  if (every100ms) {
    Com_MainFunctionRouteSignals();
  }
  BSWM_RUNNABLE_IF_ACTIVATED(BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_EcuM_Mode_PrepareShutdown)
  BSWM_RUNNABLE_IF_ACTIVATED(BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_Lin_CommunicationAllowed)
  BSWM_RUNNABLE_IF_ACTIVATED(BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_LinSM_ScheduleTable_0)
  BSWM_RUNNABLE_IF_ACTIVATED(BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_Fr_PduGroupSwitch)
  BSWM_RUNNABLE_IF_ACTIVATED(BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_Fr_CommunicationAllowed)
  ComM_MainFunction_ComMChannel_ZURU_Eth_0_VLAN();
  BSWM_RUNNABLE_IF_ACTIVATED(BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_DoIP_Eth_CommunicationAllowed)
  BSWM_RUNNABLE_IF_ACTIVATED(BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_LinTp_CommunicationAllowed)
  BSWM_RUNNABLE_IF_ACTIVATED(BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_LinSM_ScheduleTable_Gateway)
  BSWM_RUNNABLE_IF_ACTIVATED(BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_LinSM_ScheduleTable_MRF)
  BSWM_RUNNABLE_IF_ACTIVATED(BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_LinSM_ScheduleTable_SRF)
  BSWM_RUNNABLE_IF_ACTIVATED(BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_LinSM_ScheduleTable_Sporadic)
  BSWM_RUNNABLE_IF_ACTIVATED(BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_LinSM_ScheduleTable_DiagRequest)
  BSWM_RUNNABLE_IF_ACTIVATED(BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_LinSM_ScheduleTable_DiagResponse)
  BSWM_RUNNABLE_IF_ACTIVATED(BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_SD_CommunicationAllowed)
  kvoCObt_ComManager();
  kvoCObt_Controller_10ms();

  AdvanceSubRate(Rte_RECount_Cont_BswStart_10ms_divby10_0, kDivBy10);
}

#undef BSWM_RUNNABLE_IF_ACTIVATED

void Os_Entry_Cont_SBTLwiRte_10ms(void) {
  if (TakeActivation(Rte_ActCount_CPT_kvo_SBTLwiRte_TestEngine_DRE_kvo_SBTLwiRte_TestEngine_Req)) {
    RE_kvo_SBTLwiRte_TestEngine_Req();
  }
  if (TakeActivation(Rte_ActCount_CPT_kvo_SBTLwiRte_CmdTrigger_DRE_kvo_SBTLwiRte_CmdTrigger_Resp)) {
    RE_kvo_SBTLwiRte_CmdTrigger_Resp();
  }
  RE_kvo_SBTLwiRte_TestEngine_10ms();
  RE_kvo_SBTLwiRte_GTS_Slave_Cyclic_Task();
  if (TakeActivation(
          Rte_ActCount_CPT_kvo_SBTLwiRte_Dcm_Client_DRE_DataServices_SBTLwiRte_DcmDspData_FE56_Waitpoint)) {
    RE_SBTLwiRte_Dcm_DcmDspData_FE56_Waitpoint();
  }
  if (TakeActivation(
          Rte_ActCount_CPT_kvo_SBTLwiRte_Dcm_Client_DRE_DataServices_SBTLwiRte_DcmDspData_FE55_Waitpoint)) {
    RE_SBTLwiRte_Dcm_DcmDspData_FE55_Waitpoint();
  }
  kvo_SBTLwoRte_Task_10ms();
}

}  // extern "C"
