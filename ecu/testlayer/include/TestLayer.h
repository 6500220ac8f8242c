// The built-in test layer (test components, transformer adapters,
// on-board test, test engine and test clients): the services that other modules call.
#pragma once

#include "Std_Types.h"
#include "ComStack_Types.h"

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
// Called by the CAN interface and the PDU router.
void kvo_SBTLwoRte_CanStack_RxIndication(PduIdType id, const PduInfoType* data);
void kvo_SBTLwoRte_CanStack_TxConfirmation(PduIdType id);
// The LIN transport protocol's test upper layer is a module of its own.
}
#include "CDDtoLinTP.h"
extern "C" {
// Com's notifications and callouts of the test I-PDUs.
void RE_kvo_SBTLwiRte_Can_Client_Com_DM_Callback(void);
// The CAN test client's runnables behind its transmit notification and
// transmit deadline callbacks.
void RE_kvo_SBTLwiRte_Can_Client_Tx_TimeBase_SG_Cbk(void);
void RE_kvo_SBTLwiRte_Can_Client_Tx_TimeBase_Sig_Cbk(void);
void RE_kvo_SBTLwiRte_Can_Client_Tx_BusIndependent_SG_0_TMS_periodic_Cbk(void);
void RE_kvo_SBTLwiRte_Can_Client_Tx_BusIndependent_SG_0_TxNotification_Cbk(void);
void RE_kvo_SBTLwiRte_Can_Client_Tx_BusIndependent_Sig_0_TxNotification_Cbk(void);
void RE_kvo_SBTLwiRte_Can_Client_Tx_BusIndependent_Sig_1_TxNotification_Cbk(void);
void RE_kvo_SBTLwiRte_Can_Client_Tx_BusIndependent_SG_0_Direct_Cbk(void);
void RE_kvo_SBTLwiRte_Can_Client_Tx_BusIndependent_Sig_0_Direct_Cbk(void);
void RE_kvo_SBTLwiRte_Can_Client_Tx_PDU_Timeout(void);
void RE_kvo_SBTLwiRte_Can_Client_Tx_PDU_Timeout_SG_0(void);
void RE_kvo_SBTLwiRte_Can_Client_Tx_PDU_Timeout_SG_1(void);
void RE_kvo_SBTLwiRte_Can_Client_Tx_PDU_Timeout_SG_2(void);
void RE_kvo_SBTLwiRte_Can_Client_Tx_PDU_Timeout_SG_3(void);
void RE_kvo_SBTLwiRte_Can_Client_Tx_PDU_Timeout_SG_4(void);
boolean ComIpduNotificationCallback_SBTLwoRte_Com_KeepAlive(PduIdType id, const uint8* ptr);
void ComTimeoutNotification_SBTLwoRte_Com_KeepAlive(void);
void Com_cbkRxAck_IC_Pilot_UC4_Prof2_6e22x7w8czhojuzgner4ccuba(void);
// The large-data communication's callbacks: the LdCom test's interface and
// transport PDUs and the two SOME/IP receptions handed to their adapters.
void Rte_LdComTxConfirmation_SBTLwoRte_LdCom_IF_Tx(void);
void Rte_LdComCbkRxIndication_SBTLwoRte_LdCom_IF_Rx(const PduInfoType* SBTLwoRte_Rx_PduInfoPtr);
BufReq_ReturnType Rte_LdComCbkCopyTxData_SBTLwoRte_LdCom_TP_Tx(PduInfoType* info, RetryInfoType* retry,
                                                              PduLengthType* availableDataPtr);
void Rte_LdComCbkTpTxConfirmation_SBTLwoRte_LdCom_TP_Tx(Std_ReturnType result);
BufReq_ReturnType Rte_LdComCbkStartOfReception_SBTLwoRte_LdCom_TP_Rx(PduInfoType* info, PduLengthType TpSduLength,
                                                                    PduLengthType* bufferSizePtr);
BufReq_ReturnType Rte_LdComCbkCopyRxData_SBTLwoRte_LdCom_TP_Rx(PduInfoType* info, PduLengthType* bufferSizePtr);
void Rte_LdComCbkTpRxIndication_SBTLwoRte_LdCom_TP_Rx(Std_ReturnType result);
void Rte_LdComCbkRxIndication_IC_Pilot_UC2_00(const PduInfoType* PduInfoPtr);
void Rte_LdComCbkRxIndication_IC_Pilot_UC4_Prof6(const PduInfoType* PduInfoPtr);
// The Dem's data elements of the vehicle speed and its validity; tests set
// the values they give.
extern uint8 SBTLwiRte_Dem_DemReadVehicleSpeed__DATA;
extern uint16 SBTLwoRte_Dem_SpeedValidity;
Std_ReturnType SBTLwiRte_Dem_DemReadVehicleSpeed(uint8* Buffer);
Std_ReturnType SBTLwoRte_DemSignalValidate_Speed(uint8* Buffer);
// The RAM blocks of the NVRAM test blocks 45 to 50 (49 and 50 share one).
extern uint8 SBTLwiRte_NvM_RamBlock1_Byte1[1];
extern uint8 SBTLwiRte_NvM_RamBlock2_Byte2[2];
extern uint8 SBTLwiRte_NvM_RamBlock3_Byte4[4];
extern uint8 SBTLwiRte_NvM_RamBlock4_maxSectorSize[2050];
extern uint8 SBTLwiRte_NvM_Block_Redundant[2];
}
