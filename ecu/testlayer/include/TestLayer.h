// The built-in test layer (test components, transformer adapters,
// on-board test, test engine and test clients): the services that other modules call.
#pragma once

#include "Std_Types.h"

extern "C" {
// Runnables and cyclic entries, called from the OS task bodies.
void fmu_test_calc(void);
void RE_SWC_End2End_Prof2(void);
void RE_SWC_SomeIP_SR_Srlzd(void);
void RE_SWC_GlobalTimeSync(void);
void RE_SWC_End2End_Prof6(void);
void RE_SomeIpXfAdp_G_Eth_Pilot_UC4_Prof6_Srlzd(void);
void RE_SomeIpXfAdp_G_Eth_Pilot_UC2_00_Sig1_Srlzd(void);
void RE_ComXfAdp_G_Eth_Pilot_UC4_Prof2_b68vzq7kop5j4vzy2jhgwj6mf(void);
void kvoCObt_ComManager(void);
void kvoCObt_Controller_10ms(void);
void RE_kvo_SBTLwiRte_TestEngine_Req(void);
void RE_kvo_SBTLwiRte_CmdTrigger_Resp(void);
void RE_kvo_SBTLwiRte_TestEngine_10ms(void);
void RE_kvo_SBTLwiRte_GTS_Slave_Cyclic_Task(void);
void RE_SBTLwiRte_Dcm_DcmDspData_FE56_Waitpoint(void);
void RE_SBTLwiRte_Dcm_DcmDspData_FE55_Waitpoint(void);
void kvo_SBTLwoRte_Task_10ms(void);
void RE_BswM_ComM_ModeChange_CAN_0_COMM_FULL_COMMUNICATION(void);
void RE_BswM_ComM_ModeChange_CAN_0_COMM_NO_COMMUNICATION(void);
void RE_BswM_ComM_ModeChange_CAN_0_COMM_PNC_FULL_COMMUNICATION(void);
void RE_BswM_ComM_ModeChange_CAN_0_COMM_PNC_NO_COMMUNICATION(void);
// Initialisation and the services other modules call.
void SBTLwiRte_StartAllIpduGroups(uint8* IPduGrpVctr_au8);
}
