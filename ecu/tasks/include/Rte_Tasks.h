// Data of the OS task bodies that the RTE shares: the activation flags of the
// data-triggered runnables and the sub-rate counters of the 10 ms tasks.
#pragma once

#include "Std_Types.h"

// Activation flag of a data-triggered runnable: the RTE sets it to 1 when the
// triggering data is written or received; the owning task takes it (tests and
// clears it in one step) and then runs the runnable once.
typedef uint8 Rte_REActCounterType;

#define RTE_ACTIVATION_FLAGS(X)                                                                     \
  /* Os_Task_10ms */                                                                                \
  X(Rte_ActCount_CPT_SWC_End2End_DRE_RE_SWC_End2End_Prof2_Eth)                                      \
  X(Rte_ActCount_CPT_SWC_SomeIp_SR_Srlzd_DRE_RE_SWC_SomeIP_SR_Srlzd)                                \
  X(Rte_ActCount_CPT_SWC_End2End_Prof6_DRE_RE_SWC_End2End_Prof6)                                    \
  X(Rte_ActCount_SWCI10_DRE_SomeIpXfAdp_G_Eth_Pilot_UC4_Prof6_Srlzd_G_Eth_Pilot_UC4_Prof6_Srlzd)    \
  X(Rte_ActCount_SWCI10_DRE_SomeIpXfAdp_G_Eth_Pilot_UC2_00_Sig1_Srlzd_G_Eth_Pilot_UC2_00_Sig1_Srlzd) \
  X(Rte_ActCount_SWCI11_DRE_ComXfAdp_G_Eth_Pilot_UC4_Prof2_b68vzq7kop5j4vzy2jhgwj6mf_G_Eth_Pilot_UC4_Prof2) \
  /* Cont_BswStart_10ms: the mode-request runnables of the mode manager */                         \
  X(Rte_ActCount_CPT_BswM_DRE_BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_Deadline_Monitoring_Enable) \
  X(Rte_ActCount_CPT_BswM_DRE_BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_Deadline_Monitoring_Disable) \
  X(Rte_ActCount_CPT_BswM_DRE_BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_Can_CommunicationAllowed) \
  X(Rte_ActCount_CPT_BswM_DRE_BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_Eth_CommunicationAllowed) \
  X(Rte_ActCount_CPT_BswM_DRE_BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_EcuM_Mode_PrepareShutdown) \
  X(Rte_ActCount_CPT_BswM_DRE_BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_Lin_CommunicationAllowed) \
  X(Rte_ActCount_CPT_BswM_DRE_BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_LinSM_ScheduleTable_0) \
  X(Rte_ActCount_CPT_BswM_DRE_BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_Fr_PduGroupSwitch) \
  X(Rte_ActCount_CPT_BswM_DRE_BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_Fr_CommunicationAllowed) \
  X(Rte_ActCount_CPT_BswM_DRE_BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_DoIP_Eth_CommunicationAllowed) \
  X(Rte_ActCount_CPT_BswM_DRE_BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_LinTp_CommunicationAllowed) \
  X(Rte_ActCount_CPT_BswM_DRE_BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_LinSM_ScheduleTable_Gateway) \
  X(Rte_ActCount_CPT_BswM_DRE_BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_LinSM_ScheduleTable_MRF) \
  X(Rte_ActCount_CPT_BswM_DRE_BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_LinSM_ScheduleTable_SRF) \
  X(Rte_ActCount_CPT_BswM_DRE_BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_LinSM_ScheduleTable_Sporadic) \
  X(Rte_ActCount_CPT_BswM_DRE_BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_LinSM_ScheduleTable_DiagRequest) \
  X(Rte_ActCount_CPT_BswM_DRE_BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_LinSM_ScheduleTable_DiagResponse) \
  X(Rte_ActCount_CPT_BswM_DRE_BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_SD_CommunicationAllowed) \
  /* Cont_SBTLwiRte_10ms */                                                                         \
  X(Rte_ActCount_CPT_kvo_SBTLwiRte_TestEngine_DRE_kvo_SBTLwiRte_TestEngine_Req)                     \
  X(Rte_ActCount_CPT_kvo_SBTLwiRte_CmdTrigger_DRE_kvo_SBTLwiRte_CmdTrigger_Resp)                    \
  X(Rte_ActCount_CPT_kvo_SBTLwiRte_Dcm_Client_DRE_DataServices_SBTLwiRte_DcmDspData_FE56_Waitpoint) \
  X(Rte_ActCount_CPT_kvo_SBTLwiRte_Dcm_Client_DRE_DataServices_SBTLwiRte_DcmDspData_FE55_Waitpoint)

extern "C" {
#define RTE_DECLARE_ACTIVATION_FLAG(name) extern Rte_REActCounterType name;
RTE_ACTIVATION_FLAGS(RTE_DECLARE_ACTIVATION_FLAG)
#undef RTE_DECLARE_ACTIVATION_FLAG

// Sub-rate down-counters: a group runs in an activation in which its counter
// reads 0; the counter is advanced at the end of every activation of its task.
extern uint8 Rte_RECount_Os_Task_10ms_divby2_0;
extern uint8 Rte_RECount_Os_Task_10ms_divby5_0;
extern uint8 Rte_RECount_Os_Task_10ms_divby10_0;
extern uint8 Rte_RECount_Cont_BswStart_10ms_divby10_0;
}
