// Com's notification trampolines and constant callouts (Com_Cbk.h). Each
// trampoline calls its receivers in the listed order; Com calls it outside
// every exclusive area.
#include "Com_Cbk.h"

#include "ComScl_Appl_Cbk.h"
#include "Rte_Cbk.h"
#include "Rte_ClientServer.h"
#include "TestLayer.h"

extern "C" {

// Passes Com's PDU events on to the code that wants them, and supplies callouts that Com can ask
// about a PDU. The trampolines come in three runs: transmit confirmations, transmit timeouts and
// receive timeouts. They take no argument and return nothing, so the PDU is known only by which
// function was called, and no state is kept between calls. The callouts at the end are generated
// from lists by macros; they do return a value, either a constant TRUE or the result of an RTE
// client call.
void Com_TxNotify_FrPdu50_Tx(void) { Com_TxConfirmCbk_FrPdu50(); }
void Com_TxNotify_FrPdu51_Tx(void) { Com_TxConfirmCbk_FrPdu51(); }
void Com_TxNotify_FrPdu52_Tx(void) { Com_TxConfirmCbk_FrPdu52(); }
void Com_TxNotify_FrPdu53_Tx(void) { Com_TxConfirmCbk_FrPdu53(); }
void Com_TxNotify_FrPdu54_Tx(void) { Com_TxConfirmCbk_FrPdu54(); }
void Com_TxNotify_FrPdu55_Tx(void) { Com_TxConfirmCbk_FrPdu55(); }
void Com_TxNotify_FrPdu56_Tx(void) { Com_TxConfirmCbk_FrPdu56(); }
void Com_TxNotify_FrPdu57_Tx(void) { Com_TxConfirmCbk_FrPdu57(); }
void Com_TxNotify_FrPdu58_Tx(void) { Com_TxConfirmCbk_FrPdu58(); }
void Com_TxNotify_FrPdu59_Tx(void) { Com_TxConfirmCbk_FrPdu59(); }
void Com_TxNotify_FrPdu60_Tx(void) { Com_TxConfirmCbk_FrPdu60(); }
void Com_TxNotify_FrPdu61_Tx(void) { Com_TxConfirmCbk_FrPdu61(); }
void Com_TxNotify_FrPdu62_Tx(void) { Com_TxConfirmCbk_FrPdu62(); }
void Com_TxNotify_FrPdu63_Tx(void) { Com_TxConfirmCbk_FrPdu63(); }
void Com_TxNotify_FrPdu64_Tx(void) { Com_TxConfirmCbk_FrPdu64(); }
void Com_TxNotify_FrPdu65_Tx(void) { Com_TxConfirmCbk_FrPdu65(); }
void Com_TxNotify_FrPdu66_Tx(void) { Com_TxConfirmCbk_FrPdu66(); }
void Com_TxNotify_FrPdu67_Tx(void) { Com_TxConfirmCbk_FrPdu67(); }
// Messages 00 and 20 to 23 exist in both directions, so their receivers keep the _Tx suffix, and
// the receive timeouts further down use _Rx. From message 50 on the receiver name drops it:
// Com_TxNotify_Msg50_Tx calls Com_TxConfirmCbk_Msg50. A receiver name can't be derived by one rule
// for all messages.
void Com_TxNotify_Msg00_Tx(void) { Com_TxConfirmCbk_Msg00_Tx(); }
void Com_TxNotify_Msg20_Tx(void) { Com_TxConfirmCbk_Msg20_Tx(); }
void Com_TxNotify_Msg21_Tx(void) { Com_TxConfirmCbk_Msg21_Tx(); }
void Com_TxNotify_Msg22_Tx(void) { Com_TxConfirmCbk_Msg22_Tx(); }
void Com_TxNotify_Msg23_Tx(void) { Com_TxConfirmCbk_Msg23_Tx(); }
void Com_TxNotify_Msg50_Tx(void) { Com_TxConfirmCbk_Msg50(); }
void Com_TxNotify_Msg51_Tx(void) { Com_TxConfirmCbk_Msg51(); }
void Com_TxNotify_Msg52_Tx(void) { Com_TxConfirmCbk_Msg52(); }
void Com_TxNotify_Msg53_Tx(void) { Com_TxConfirmCbk_Msg53(); }
void Com_TxNotify_Msg54_Tx(void) { Com_TxConfirmCbk_Msg54(); }
void Com_TxNotify_Msg55_Tx(void) { Com_TxConfirmCbk_Msg55(); }
void Com_TxNotify_Msg56_Tx(void) { Com_TxConfirmCbk_Msg56(); }
void Com_TxNotify_Msg57_Tx(void) { Com_TxConfirmCbk_Msg57(); }
void Com_TxNotify_Msg58_Tx(void) { Com_TxConfirmCbk_Msg58(); }
void Com_TxNotify_Msg59_Tx(void) { Com_TxConfirmCbk_Msg59(); }
void Com_TxNotify_Msg60_Tx(void) { Com_TxConfirmCbk_Msg60(); }
void Com_TxNotify_Msg61_Tx(void) { Com_TxConfirmCbk_Msg61(); }
void Com_TxNotify_Msg62_Tx(void) { Com_TxConfirmCbk_Msg62(); }
void Com_TxNotify_Msg63_Tx(void) { Com_TxConfirmCbk_Msg63(); }
void Com_TxNotify_Msg64_Tx(void) { Com_TxConfirmCbk_Msg64(); }
void Com_TxNotify_Msg65_Tx(void) { Com_TxConfirmCbk_Msg65(); }
void Com_TxNotify_Msg66_Tx(void) { Com_TxConfirmCbk_Msg66(); }
void Com_TxNotify_Msg67_Tx(void) { Com_TxConfirmCbk_Msg67(); }
void Com_TxNotify_Msg68_Tx(void) { Com_TxConfirmCbk_Msg68(); }
void Com_TxNotify_Msg69_Tx(void) { Com_TxConfirmCbk_Msg69(); }
void Com_TxNotify_Msg70_Array_Tx(void) { Com_TxConfirmCbk_Msg70_Array(); }
// This PDU has a confirmation but no timeout trampoline in the next run, and its name carries no
// direction suffix.
void Com_TxNotify_SrsLin10SignalIPDU01(void) { Com_TxConfirmCbk_SrsLin10SignalIPDU01(); }
// The receiver sits behind an RTE client port, and the call's result is dropped because a
// notification has nobody to return it to. A call that fails is therefore neither repeated nor
// reported here. The port name says Rx although the event is a transmit confirmation.
void Com_TxNotify_ComIPdu_SBTLwiRte_Can_Tx_TimeBase_SG_0(void) {
  (void)Rte_Call_kvo_SBTLwiRte_Can_Client_RP_Rx_TimeBase_SG_Cbk_Callback();
}
void Com_TxNotify_ComIPdu_SBTLwiRte_Can_Tx_TimeBase_Sig_0(void) {
  (void)Rte_Call_kvo_SBTLwiRte_Can_Client_RP_Rx_TimeBase_Sig_Cbk_Callback();
}
// Although the PDU name says Sig_0, the single receiver is the port of the signal group SG_0.
void Com_TxNotify_ComIPdu_SBTLwiRte_Can_Tx_BusIndependent_Sig_0_TMS_Periodic(void) {
  (void)Rte_Call_kvo_SBTLwiRte_Can_Client_RP_Rx_BusIndependent_SG_0_TMS_periodic_Cbk_Callback();
}
// One confirmation of the PDU is spread over three ports: the group, then signal 0, then signal 1.
// As no result is looked at, an error from the first call doesn't keep the other two from being
// made.
void Com_TxNotify_ComIPdu_SBTLwiRte_Can_Tx_BusIndependent_Sig_0_TxNotification(void) {
  (void)Rte_Call_kvo_SBTLwiRte_Can_Client_RP_Rx_BusIndependent_SG_0_TxNotification_Cbk_Callback();
  (void)Rte_Call_kvo_SBTLwiRte_Can_Client_RP_Rx_BusIndependent_Sig_0_TxNotification_Cbk_Callback();
  (void)Rte_Call_kvo_SBTLwiRte_Can_Client_RP_Rx_BusIndependent_Sig_1_TxNotification_Cbk_Callback();
}
// Same fan-out as for the TxNotification PDU, but with two receivers: this one has no port for a
// signal 1.
void Com_TxNotify_ComIPdu_SBTLwiRte_Can_Tx_BusIndependent_Sig_0_Direct(void) {
  (void)Rte_Call_kvo_SBTLwiRte_Can_Client_RP_Rx_BusIndependent_SG_0_Direct_Cbk_Callback();
  (void)Rte_Call_kvo_SBTLwiRte_Can_Client_RP_Rx_BusIndependent_Sig_0_Direct_Cbk_Callback();
}
// Com confirms the PDU as a whole, while the receivers are per signal. All four signals are
// acknowledged within this one call, so a slow receiver delays those after it.
void Com_TxNotify_G_Eth_Pilot_Eth_UC1_Container_G_Eth_Pilot_UC1_00_Tx(void) {
  Com_cbkTxAck_G_Eth_Pilot_Pdu00_Sig1();
  Com_cbkTxAck_G_Eth_Pilot_Pdu00_Sig2();
  Com_cbkTxAck_G_Eth_Pilot_Pdu00_Sig3();
  Com_cbkTxAck_G_Eth_Pilot_Pdu00_Sig4();
}
void Com_TxNotify_G_Eth_Pilot_Eth_UC1_Container_G_Eth_Pilot_UC1_01_Tx(void) { Com_cbkTxAck_G_Eth_Pilot_Pdu01_Sig1(); }
// The receiver's name has nothing in common with the PDU's beyond UC7. The link between this PDU
// and signal 93, and between the next one and signal 94, can be read only from these bodies.
void Com_TxNotify_G_Eth_Main_Eth_QFN_Container_G_Eth_Pilot_64Byte_UC7_00_Tx(void) {
  Com_cbkTxAck_Generic_Signal93_UC7();
}
void Com_TxNotify_G_Eth_Main_Eth_BC_F_Container_G_Eth_Pilot_8Byte_UC7_00_Tx(void) {
  Com_cbkTxAck_Generic_Signal94_UC7();
}
// Signal 2 is acknowledged before signal 1, the reverse of the rising order used for
// G_Eth_Pilot_Pdu00. Code that relies on one having been told before the other depends on this
// line.
void Com_TxNotify_GTS_PDU_Appl_Test_Tx(void) { Com_cbkTxAck_GTS_Appl_Test_Sig2(); Com_cbkTxAck_GTS_Appl_Test_Sig1(); }
void Com_TxNotify_IPdu_SOMEIP_Tx_1(void) { Com_cbkTxAck_SOMEIP_Tx_Signal_1(); }
void Com_TxNotify_IPdu_SOMEIP_Tx_2(void) { Com_cbkTxAck_SOMEIP_Tx_Signal_2(); }
void Com_TxNotify_IPdu_SOMEIP_Tx_3(void) { Com_cbkTxAck_SOMEIP_Tx_Signal_3(); }
void Com_TxNotify_IPdu_QVD_Ref_ComSignal_Tx_1(void) { Com_cbkTxAck_QVD_Ref_ComSignal_Signal_1(); }
void Com_TxNotify_IPdu_QVD_Ref_ComSignal_Tx_2(void) { Com_cbkTxAck_QVD_Ref_ComSignal_Signal_2(); }
// The three profiles share one PDU, so a single confirmation acknowledges them all, even if just
// one of their signals had changed.
void Com_TxNotify_G_Eth_RTE_Resp_E2E_Tx(void) {
  Com_cbkTxAck_G_Eth_RTE_Resp_Prof2();
  Com_cbkTxAck_G_Eth_RTE_Resp_Prof5();
  Com_cbkTxAck_G_Eth_RTE_Resp_Prof6();
}
void Com_TxNotify_G_Eth_RTE_Resp_SomeIP_Tx(void) { Com_cbkTxAck_G_Eth_RTE_Resp_SomeIP_SR(); }
// Here too the second signal comes first.
void Com_TxNotify_G_Eth_Pilot_UC2_01_Tx(void) {
  Com_cbkTxAck_G_Eth_Pilot_UC2_01_Sig2();
  Com_cbkTxAck_G_Eth_Pilot_UC2_01_Sig1();
}
void Com_TxNotify_G_Eth_Pilot_UC4_Prof2_Tx(void) { Com_cbkTxAck_G_Eth_Pilot_UC4_Prof2_b68vzq7kop5j4vzy2jhgwj6mf(); }

// From here on the functions report a transmit deadline that has passed. The FrPdu range 50 to 67
// matches the confirmations one for one, so each of these PDUs has a receiver for either outcome.
void Com_TxTONotify_FrPdu50_Tx(void) { Com_TxTimeoutCbk_FrPdu50(); }
void Com_TxTONotify_FrPdu51_Tx(void) { Com_TxTimeoutCbk_FrPdu51(); }
void Com_TxTONotify_FrPdu52_Tx(void) { Com_TxTimeoutCbk_FrPdu52(); }
void Com_TxTONotify_FrPdu53_Tx(void) { Com_TxTimeoutCbk_FrPdu53(); }
void Com_TxTONotify_FrPdu54_Tx(void) { Com_TxTimeoutCbk_FrPdu54(); }
void Com_TxTONotify_FrPdu55_Tx(void) { Com_TxTimeoutCbk_FrPdu55(); }
void Com_TxTONotify_FrPdu56_Tx(void) { Com_TxTimeoutCbk_FrPdu56(); }
void Com_TxTONotify_FrPdu57_Tx(void) { Com_TxTimeoutCbk_FrPdu57(); }
void Com_TxTONotify_FrPdu58_Tx(void) { Com_TxTimeoutCbk_FrPdu58(); }
void Com_TxTONotify_FrPdu59_Tx(void) { Com_TxTimeoutCbk_FrPdu59(); }
void Com_TxTONotify_FrPdu60_Tx(void) { Com_TxTimeoutCbk_FrPdu60(); }
void Com_TxTONotify_FrPdu61_Tx(void) { Com_TxTimeoutCbk_FrPdu61(); }
void Com_TxTONotify_FrPdu62_Tx(void) { Com_TxTimeoutCbk_FrPdu62(); }
void Com_TxTONotify_FrPdu63_Tx(void) { Com_TxTimeoutCbk_FrPdu63(); }
void Com_TxTONotify_FrPdu64_Tx(void) { Com_TxTimeoutCbk_FrPdu64(); }
void Com_TxTONotify_FrPdu65_Tx(void) { Com_TxTimeoutCbk_FrPdu65(); }
void Com_TxTONotify_FrPdu66_Tx(void) { Com_TxTimeoutCbk_FrPdu66(); }
void Com_TxTONotify_FrPdu67_Tx(void) { Com_TxTimeoutCbk_FrPdu67(); }
void Com_TxTONotify_Msg00_Tx(void) { Com_TxTimeoutCbk_Msg00_Tx(); }
void Com_TxTONotify_Msg20_Tx(void) { Com_TxTimeoutCbk_Msg20_Tx(); }
void Com_TxTONotify_Msg21_Tx(void) { Com_TxTimeoutCbk_Msg21_Tx(); }
void Com_TxTONotify_Msg22_Tx(void) { Com_TxTimeoutCbk_Msg22_Tx(); }
void Com_TxTONotify_Msg23_Tx(void) { Com_TxTimeoutCbk_Msg23_Tx(); }
void Com_TxTONotify_Msg50_Tx(void) { Com_TxTimeoutCbk_Msg50(); }
void Com_TxTONotify_Msg51_Tx(void) { Com_TxTimeoutCbk_Msg51(); }
// The numbering jumps from 51 to 53: message 52 has a confirmation trampoline but none for a
// timeout.
void Com_TxTONotify_Msg53_Tx(void) { Com_TxTimeoutCbk_Msg53(); }
void Com_TxTONotify_Msg54_Tx(void) { Com_TxTimeoutCbk_Msg54(); }
void Com_TxTONotify_Msg55_Tx(void) { Com_TxTimeoutCbk_Msg55(); }
void Com_TxTONotify_Msg56_Tx(void) { Com_TxTimeoutCbk_Msg56(); }
void Com_TxTONotify_Msg57_Tx(void) { Com_TxTimeoutCbk_Msg57(); }
void Com_TxTONotify_Msg58_Tx(void) { Com_TxTimeoutCbk_Msg58(); }
void Com_TxTONotify_Msg59_Tx(void) { Com_TxTimeoutCbk_Msg59(); }
// Message 60 is likewise confirmed without a timeout trampoline, so 61 follows 59.
void Com_TxTONotify_Msg61_Tx(void) { Com_TxTimeoutCbk_Msg61(); }
void Com_TxTONotify_Msg62_Tx(void) { Com_TxTimeoutCbk_Msg62(); }
void Com_TxTONotify_Msg63_Tx(void) { Com_TxTimeoutCbk_Msg63(); }
void Com_TxTONotify_Msg64_Tx(void) { Com_TxTimeoutCbk_Msg64(); }
void Com_TxTONotify_Msg65_Tx(void) { Com_TxTimeoutCbk_Msg65(); }
void Com_TxTONotify_Msg66_Tx(void) { Com_TxTimeoutCbk_Msg66(); }
void Com_TxTONotify_Msg67_Tx(void) { Com_TxTimeoutCbk_Msg67(); }
void Com_TxTONotify_Msg68_Tx(void) { Com_TxTimeoutCbk_Msg68(); }
void Com_TxTONotify_Msg69_Tx(void) { Com_TxTimeoutCbk_Msg69(); }
void Com_TxTONotify_Msg70_Array_Tx(void) { Com_TxTimeoutCbk_Msg70_Array(); }
// These RTE PDUs appear in the timeout run only; the ones confirmed above are different PDUs. This
// first one uses the port without a group number, while the TO_0 to TO_4 PDUs that follow use the
// port of the group with the same number, for example TO_3 and SG_3. Results are dropped as for
// the confirmations.
void Com_TxTONotify_ComIPdu_SBTLwiRte_Can_Tx_0(void) {
  (void)Rte_Call_kvo_SBTLwiRte_Can_Client_RP_Tx_PDU_Timeout_Callback();
}
void Com_TxTONotify_ComIPdu_SBTLwiRte_Can_Tx_TO_0(void) {
  (void)Rte_Call_kvo_SBTLwiRte_Can_Client_RP_Tx_PDU_Timeout_SG_0_Callback();
}
void Com_TxTONotify_ComIPdu_SBTLwiRte_Can_Tx_TO_1(void) {
  (void)Rte_Call_kvo_SBTLwiRte_Can_Client_RP_Tx_PDU_Timeout_SG_1_Callback();
}
void Com_TxTONotify_ComIPdu_SBTLwiRte_Can_Tx_TO_2(void) {
  (void)Rte_Call_kvo_SBTLwiRte_Can_Client_RP_Tx_PDU_Timeout_SG_2_Callback();
}
void Com_TxTONotify_ComIPdu_SBTLwiRte_Can_Tx_TO_3(void) {
  (void)Rte_Call_kvo_SBTLwiRte_Can_Client_RP_Tx_PDU_Timeout_SG_3_Callback();
}
void Com_TxTONotify_ComIPdu_SBTLwiRte_Can_Tx_TO_4(void) {
  (void)Rte_Call_kvo_SBTLwiRte_Can_Client_RP_Tx_PDU_Timeout_SG_4_Callback();
}

// Receive deadlines start here. The suffix rule is the same as for transmission: messages 00 and
// 20 to 23 call a receiver ending in _Rx, the others one without it.
void Com_RxTONotify_Msg00_Rx(void) { Com_RxTimeoutCbk_Msg00_Rx(); }
void Com_RxTONotify_Msg01_Rx(void) { Com_RxTimeoutCbk_Msg01(); }
void Com_RxTONotify_Msg02_Rx(void) { Com_RxTimeoutCbk_Msg02(); }
void Com_RxTONotify_Msg03_Rx(void) { Com_RxTimeoutCbk_Msg03(); }
void Com_RxTONotify_Msg04_Rx(void) { Com_RxTimeoutCbk_Msg04(); }
void Com_RxTONotify_Msg05_Rx(void) { Com_RxTimeoutCbk_Msg05(); }
void Com_RxTONotify_Msg06_Rx(void) { Com_RxTimeoutCbk_Msg06(); }
void Com_RxTONotify_Msg07_Rx(void) { Com_RxTimeoutCbk_Msg07(); }
void Com_RxTONotify_Msg08_Rx(void) { Com_RxTimeoutCbk_Msg08(); }
void Com_RxTONotify_Msg09_Rx(void) { Com_RxTimeoutCbk_Msg09(); }
void Com_RxTONotify_Msg10_Rx(void) { Com_RxTimeoutCbk_Msg10(); }
void Com_RxTONotify_Msg11_Rx(void) { Com_RxTimeoutCbk_Msg11(); }
void Com_RxTONotify_Msg12_Rx(void) { Com_RxTimeoutCbk_Msg12(); }
void Com_RxTONotify_Msg13_Rx(void) { Com_RxTimeoutCbk_Msg13(); }
// Monitoring is per PDU, but two parties depend on this message: the message's own receiver and
// that of its signal group 01. Both hear of the same missed deadline, the message first.
void Com_RxTONotify_Msg14_Rx(void) {
  Com_RxTimeoutCbk_Msg14();
  Com_RxTimeoutCbk_Msg14SigGroup01();
}
void Com_RxTONotify_Msg15_Rx(void) { Com_RxTimeoutCbk_Msg15(); }
void Com_RxTONotify_Msg16_Rx(void) { Com_RxTimeoutCbk_Msg16(); }
void Com_RxTONotify_Msg17_Rx(void) { Com_RxTimeoutCbk_Msg17(); }
void Com_RxTONotify_Msg18_Rx(void) { Com_RxTimeoutCbk_Msg18(); }
void Com_RxTONotify_Msg19_Rx(void) { Com_RxTimeoutCbk_Msg19(); }
void Com_RxTONotify_Msg20_Rx(void) { Com_RxTimeoutCbk_Msg20_Rx(); }
void Com_RxTONotify_Msg21_Rx(void) { Com_RxTimeoutCbk_Msg21_Rx(); }
void Com_RxTONotify_Msg22_Rx(void) { Com_RxTimeoutCbk_Msg22_Rx(); }
void Com_RxTONotify_Msg23_Rx(void) { Com_RxTimeoutCbk_Msg23_Rx(); }
void Com_RxTONotify_Msg24_Rx(void) { Com_RxTimeoutCbk_Msg24(); }
// One expired deadline is reported to three array receivers, since they all get their data from
// this PDU. A further array in the message would need its own call here.
void Com_RxTONotify_Msg25_Array_Rx(void) {
  Com_RxTimeoutCbk_Msg25_Array();
  Com_RxTimeoutCbk_Msg25_Array3();
  Com_RxTimeoutCbk_Msg25_Array4();
}
void Com_RxTONotify_Msg30_Rx(void) { Com_RxTimeoutCbk_Msg30(); }
// The FrPdu numbers received lie between 01 and 21, those sent between 50 and 67. With no overlap
// the receiver names need no direction suffix.
void Com_RxTONotify_FrPdu01_Rx(void) { Com_RxTimeoutCbk_FrPdu01(); }
void Com_RxTONotify_FrPdu05_Rx(void) { Com_RxTimeoutCbk_FrPdu05(); }
void Com_RxTONotify_FrPdu06_Rx(void) { Com_RxTimeoutCbk_FrPdu06(); }
void Com_RxTONotify_FrPdu07_Rx(void) { Com_RxTimeoutCbk_FrPdu07(); }
void Com_RxTONotify_FrPdu08_Rx(void) { Com_RxTimeoutCbk_FrPdu08(); }
void Com_RxTONotify_FrPdu09_Rx(void) { Com_RxTimeoutCbk_FrPdu09(); }
void Com_RxTONotify_FrPdu10_Rx(void) { Com_RxTimeoutCbk_FrPdu10(); }
void Com_RxTONotify_FrPdu11_Rx(void) { Com_RxTimeoutCbk_FrPdu11(); }
void Com_RxTONotify_FrPdu12_Rx(void) { Com_RxTimeoutCbk_FrPdu12(); }
void Com_RxTONotify_FrPdu13_Rx(void) { Com_RxTimeoutCbk_FrPdu13(); }
void Com_RxTONotify_FrPdu14_Rx(void) { Com_RxTimeoutCbk_FrPdu14(); }
void Com_RxTONotify_FrPdu15_Rx(void) { Com_RxTimeoutCbk_FrPdu15(); }
void Com_RxTONotify_FrPdu16_Rx(void) { Com_RxTimeoutCbk_FrPdu16(); }
void Com_RxTONotify_FrPdu17_Rx(void) { Com_RxTimeoutCbk_FrPdu17(); }
void Com_RxTONotify_FrPdu18_Rx(void) { Com_RxTimeoutCbk_FrPdu18(); }
void Com_RxTONotify_FrPdu19_Rx(void) { Com_RxTimeoutCbk_FrPdu19(); }
void Com_RxTONotify_FrPdu20_Rx(void) { Com_RxTimeoutCbk_FrPdu20(); }
void Com_RxTONotify_FrPdu21_Rx(void) { Com_RxTimeoutCbk_FrPdu21(); }
// Receive timeouts go straight to the RTE's Com callbacks, not through a client port as the
// transmit timeouts do, so there is no result to discard. This PDU reports a single signal; the
// five TO PDUs after it report a signal group each, paired by number.
void Com_RxTONotify_ComIPdu_SBTLwiRte_Can_Rx_0(void) { Rte_COMCbkTOut_ComSignal_SBTLwiRte_Can_Rx_Sig_0(); }
void Com_RxTONotify_ComIPdu_SBTLwiRte_Can_Rx_TO_0(void) { Rte_COMCbkTOut_ComSignalGroup_SBTLwiRte_Can_Rx_TO_SG_0(); }
void Com_RxTONotify_ComIPdu_SBTLwiRte_Can_Rx_TO_1(void) { Rte_COMCbkTOut_ComSignalGroup_SBTLwiRte_Can_Rx_TO_SG_1(); }
void Com_RxTONotify_ComIPdu_SBTLwiRte_Can_Rx_TO_2(void) { Rte_COMCbkTOut_ComSignalGroup_SBTLwiRte_Can_Rx_TO_SG_2(); }
void Com_RxTONotify_ComIPdu_SBTLwiRte_Can_Rx_TO_3(void) { Rte_COMCbkTOut_ComSignalGroup_SBTLwiRte_Can_Rx_TO_SG_3(); }
void Com_RxTONotify_ComIPdu_SBTLwiRte_Can_Rx_TO_4(void) { Rte_COMCbkTOut_ComSignalGroup_SBTLwiRte_Can_Rx_TO_SG_4(); }
// This receiver follows neither the Com_RxTimeoutCbk nor the RTE naming pattern, so a search by
// prefix misses it.
void Com_RxTONotify_ComIPdu_SBTLwoRte_Com_KeepAlive_Sig_0(void) { ComTimeoutNotification_SBTLwoRte_Com_KeepAlive(); }

// Generates a pair for one PDU. The callout ignores both arguments, leaves the PDU's bytes as they
// are and returns TRUE, which lets Com go on with the transmission. The empty confirmation
// function is what the matching trampoline above ends in: with Msg50 as the argument the pair is
// Com_TxCbk_Msg50 and Com_TxConfirmCbk_Msg50. A PDU that needs a real reaction has to leave the
// list first, otherwise the function would be defined twice.
#define COM_DEFINE_CONST_TX(pdu)                               \
  boolean Com_TxCbk_##pdu(PduIdType id, uint8* ptr) {          \
    (void)id;                                                  \
    (void)ptr;                                                 \
    return TRUE;                                               \
  }                                                            \
  void Com_TxConfirmCbk_##pdu(void) {}
// The receive counterpart makes one function only, as there is no confirmation for a received PDU.
// TRUE tells Com to process the PDU; FALSE would make it drop the data. The timeout receivers are
// not generated here and need definitions of their own.
#define COM_DEFINE_CONST_RX(pdu)                               \
  boolean Com_RxCbk_##pdu(PduIdType id, const uint8* ptr) {    \
    (void)id;                                                  \
    (void)ptr;                                                 \
    return TRUE;                                               \
  }
// The list macro applies the generator it is given to each of its PDUs, so the generators may be
// undefined only after both lists have been expanded. The checksum list below works the same way
// with a second argument, the port: its callouts hand id and ptr to the RTE client call and return
// what that returns. A PDU may stand in the constant or in the checksum transmit list, not in
// both, because each defines Com_TxCbk for it.
COM_CONST_TX_CALLOUTS(COM_DEFINE_CONST_TX)
COM_CONST_RX_CALLOUTS(COM_DEFINE_CONST_RX)
#undef COM_DEFINE_CONST_TX
#undef COM_DEFINE_CONST_RX

#define COM_DEFINE_CHECKSUM_TX(pdu, port) \
  boolean Com_TxCbk_##pdu(PduIdType id, uint8* ptr) { return Rte_Call_kvo_SBTLwiRte_Can_Client_RP_##port##_Callout(id, ptr); }
COM_CHECKSUM_TX_CALLOUTS(COM_DEFINE_CHECKSUM_TX)
#undef COM_DEFINE_CHECKSUM_TX

}  // extern "C"
