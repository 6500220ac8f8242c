// Recording double of the built-in test layer (test components, transformer
// adapters, on-board test, test engine and test clients) for tests of its
// callers: its runnables and the callbacks Com and the large-data
// communication name do nothing, the transport callbacks refuse every buffer
// request; it starts the test layer's I-PDU groups, holds the RAM blocks of
// the NVRAM test blocks and answers the Dem's data elements with the values
// tests wrote.
#include "TestLayer.h"
#include "vecu_Stub.h"

#define TESTLAYER_STUB_VOID(X) \
  X(fmu_test_calc) \
  X(RE_SWC_End2End_Prof2) \
  X(RE_SWC_SomeIP_SR_Srlzd) \
  X(RE_SWC_GlobalTimeSync) \
  X(RE_SWC_End2End_Prof6) \
  X(RE_SomeIpXfAdp_G_Eth_Pilot_UC4_Prof6_Srlzd) \
  X(RE_SomeIpXfAdp_G_Eth_Pilot_UC2_00_Sig1_Srlzd) \
  X(RE_ComXfAdp_G_Eth_Pilot_UC4_Prof2_b68vzq7kop5j4vzy2jhgwj6mf) \
  X(kvoCObt_ComManager) \
  X(kvoCObt_Controller_10ms) \
  X(RE_kvo_SBTLwiRte_TestEngine_Req) \
  X(RE_kvo_SBTLwiRte_CmdTrigger_Resp) \
  X(RE_kvo_SBTLwiRte_TestEngine_10ms) \
  X(RE_kvo_SBTLwiRte_GTS_Slave_Cyclic_Task) \
  X(RE_SBTLwiRte_Dcm_DcmDspData_FE56_Waitpoint) \
  X(RE_SBTLwiRte_Dcm_DcmDspData_FE55_Waitpoint) \
  X(kvo_SBTLwoRte_Task_10ms) \
  X(RE_BswM_ComM_ModeChange_CAN_0_COMM_FULL_COMMUNICATION) \
  X(RE_BswM_ComM_ModeChange_CAN_0_COMM_NO_COMMUNICATION) \
  X(RE_BswM_ComM_ModeChange_CAN_0_COMM_PNC_FULL_COMMUNICATION) \
  X(RE_BswM_ComM_ModeChange_CAN_0_COMM_PNC_NO_COMMUNICATION)

TESTLAYER_STUB_VOID(VECU_STUB_VOID)

extern "C" void SBTLwiRte_StartAllIpduGroups(uint8* IPduGrpVctr_au8) {
  VECU_STUB_RECORD();
  // The test layer's I-PDU groups: 2, 13 to 27, 30 to 43, 46, 51, 52 and 59 to 62.
  static constexpr uint8 kGroups[] = {13u, 14u, 15u, 30u, 31u, 16u, 17u, 18u, 19u, 20u, 21u, 22u, 23u,
                                      24u, 25u, 26u, 27u, 51u, 52u, 59u, 60u, 61u, 62u, 37u, 38u,
                                      46u, 2u,  41u, 39u, 42u, 43u, 40u, 34u, 35u, 36u, 32u, 33u};
  for (const uint8 g : kGroups) {
    IPduGrpVctr_au8[g / 8u] |= static_cast<uint8>(1u << (g % 8u));
  }
}

// What the CAN interface and the PDU router call: answered as by an
// uninitialised module.
VECU_STUB_IGNORE(kvo_SBTLwoRte_CanStack_RxIndication, PduIdType, const PduInfoType*)
VECU_STUB_IGNORE(kvo_SBTLwoRte_CanStack_TxConfirmation, PduIdType)

// Com's notifications of the test I-PDUs do nothing; the keep-alive callout
// lets Com go on with the I-PDU.
VECU_STUB_VOID(RE_kvo_SBTLwiRte_Can_Client_Com_DM_Callback)
VECU_STUB_VOID(RE_kvo_SBTLwiRte_Can_Client_Tx_TimeBase_SG_Cbk)
VECU_STUB_VOID(RE_kvo_SBTLwiRte_Can_Client_Tx_TimeBase_Sig_Cbk)
VECU_STUB_VOID(RE_kvo_SBTLwiRte_Can_Client_Tx_BusIndependent_SG_0_TMS_periodic_Cbk)
VECU_STUB_VOID(RE_kvo_SBTLwiRte_Can_Client_Tx_BusIndependent_SG_0_TxNotification_Cbk)
VECU_STUB_VOID(RE_kvo_SBTLwiRte_Can_Client_Tx_BusIndependent_Sig_0_TxNotification_Cbk)
VECU_STUB_VOID(RE_kvo_SBTLwiRte_Can_Client_Tx_BusIndependent_Sig_1_TxNotification_Cbk)
VECU_STUB_VOID(RE_kvo_SBTLwiRte_Can_Client_Tx_BusIndependent_SG_0_Direct_Cbk)
VECU_STUB_VOID(RE_kvo_SBTLwiRte_Can_Client_Tx_BusIndependent_Sig_0_Direct_Cbk)
VECU_STUB_VOID(RE_kvo_SBTLwiRte_Can_Client_Tx_PDU_Timeout)
VECU_STUB_VOID(RE_kvo_SBTLwiRte_Can_Client_Tx_PDU_Timeout_SG_0)
VECU_STUB_VOID(RE_kvo_SBTLwiRte_Can_Client_Tx_PDU_Timeout_SG_1)
VECU_STUB_VOID(RE_kvo_SBTLwiRte_Can_Client_Tx_PDU_Timeout_SG_2)
VECU_STUB_VOID(RE_kvo_SBTLwiRte_Can_Client_Tx_PDU_Timeout_SG_3)
VECU_STUB_VOID(RE_kvo_SBTLwiRte_Can_Client_Tx_PDU_Timeout_SG_4)
VECU_STUB_VOID(ComTimeoutNotification_SBTLwoRte_Com_KeepAlive)
VECU_STUB_VOID(Com_cbkRxAck_IC_Pilot_UC4_Prof2_6e22x7w8czhojuzgner4ccuba)
VECU_STUB_ANSWER(boolean, ComIpduNotificationCallback_SBTLwoRte_Com_KeepAlive, TRUE, PduIdType, const uint8*)

// The large-data communication's callbacks: recorded, with nothing behind
// them; the transport callbacks refuse every buffer request.
VECU_STUB_VOID(Rte_LdComTxConfirmation_SBTLwoRte_LdCom_IF_Tx)
VECU_STUB_IGNORE(Rte_LdComCbkRxIndication_SBTLwoRte_LdCom_IF_Rx, const PduInfoType*)
VECU_STUB_ANSWER(BufReq_ReturnType, Rte_LdComCbkCopyTxData_SBTLwoRte_LdCom_TP_Tx, BUFREQ_E_NOT_OK, PduInfoType*,
                 RetryInfoType*, PduLengthType*)
VECU_STUB_IGNORE(Rte_LdComCbkTpTxConfirmation_SBTLwoRte_LdCom_TP_Tx, Std_ReturnType)
VECU_STUB_ANSWER(BufReq_ReturnType, Rte_LdComCbkStartOfReception_SBTLwoRte_LdCom_TP_Rx, BUFREQ_E_NOT_OK, PduInfoType*,
                 PduLengthType, PduLengthType*)
VECU_STUB_ANSWER(BufReq_ReturnType, Rte_LdComCbkCopyRxData_SBTLwoRte_LdCom_TP_Rx, BUFREQ_E_NOT_OK, PduInfoType*,
                 PduLengthType*)
VECU_STUB_IGNORE(Rte_LdComCbkTpRxIndication_SBTLwoRte_LdCom_TP_Rx, Std_ReturnType)
VECU_STUB_IGNORE(Rte_LdComCbkRxIndication_IC_Pilot_UC2_00, const PduInfoType*)
VECU_STUB_IGNORE(Rte_LdComCbkRxIndication_IC_Pilot_UC4_Prof6, const PduInfoType*)

// The Dem's vehicle-speed data elements: the speed and its validity that
// tests wrote, the validity least significant byte first.
uint8 SBTLwiRte_Dem_DemReadVehicleSpeed__DATA;
uint16 SBTLwoRte_Dem_SpeedValidity;
extern "C" Std_ReturnType SBTLwiRte_Dem_DemReadVehicleSpeed(uint8* Buffer) {
  Buffer[0] = SBTLwiRte_Dem_DemReadVehicleSpeed__DATA;
  return E_OK;
}
extern "C" Std_ReturnType SBTLwoRte_DemSignalValidate_Speed(uint8* Buffer) {
  Buffer[0] = static_cast<uint8>(SBTLwoRte_Dem_SpeedValidity & 0xFFu);
  Buffer[1] = static_cast<uint8>(SBTLwoRte_Dem_SpeedValidity >> 8u);
  return E_OK;
}

// What the NVRAM manager and the Dem's tables name: the RAM blocks of the
// test blocks 45 to 50 and the fault detection counter of the test events.
extern "C" {
uint8 SBTLwiRte_NvM_RamBlock1_Byte1[1];
uint8 SBTLwiRte_NvM_RamBlock2_Byte2[2];
uint8 SBTLwiRte_NvM_RamBlock3_Byte4[4];
uint8 SBTLwiRte_NvM_RamBlock4_maxSectorSize[2050];
uint8 SBTLwiRte_NvM_Block_Redundant[2];
}
VECU_STUB_ANSWER(Std_ReturnType,
                 Rte_Call_DEM_R_CallbackGetFaultDetectCounter_Event_System_Test_E1_GetFaultDetectionCounter, E_NOT_OK,
                 sint8*)
