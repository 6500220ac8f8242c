// Com's notification trampolines and constant callouts for this ECU's
// matrix. A trampoline is the one notification pointer Com holds for an
// I-PDU; it calls the receivers attached to that I-PDU (the signal adaptation
// layer, RTE client callbacks, test-layer acknowledgements). The constant
// callouts serve I-PDUs that need a callout but no check.
#pragma once

#include "ComStack_Types.h"
#include "Std_Types.h"

// Com_TxNotify_<I-PDU>: transmission confirmed.
#define COM_TX_NOTIFY_TRAMPOLINES(X) \
  X(FrPdu50_Tx) \
  X(FrPdu51_Tx) \
  X(FrPdu52_Tx) \
  X(FrPdu53_Tx) \
  X(FrPdu54_Tx) \
  X(FrPdu55_Tx) \
  X(FrPdu56_Tx) \
  X(FrPdu57_Tx) \
  X(FrPdu58_Tx) \
  X(FrPdu59_Tx) \
  X(FrPdu60_Tx) \
  X(FrPdu61_Tx) \
  X(FrPdu62_Tx) \
  X(FrPdu63_Tx) \
  X(FrPdu64_Tx) \
  X(FrPdu65_Tx) \
  X(FrPdu66_Tx) \
  X(FrPdu67_Tx) \
  X(Msg00_Tx) \
  X(Msg20_Tx) \
  X(Msg21_Tx) \
  X(Msg22_Tx) \
  X(Msg23_Tx) \
  X(Msg50_Tx) \
  X(Msg51_Tx) \
  X(Msg52_Tx) \
  X(Msg53_Tx) \
  X(Msg54_Tx) \
  X(Msg55_Tx) \
  X(Msg56_Tx) \
  X(Msg57_Tx) \
  X(Msg58_Tx) \
  X(Msg59_Tx) \
  X(Msg60_Tx) \
  X(Msg61_Tx) \
  X(Msg62_Tx) \
  X(Msg63_Tx) \
  X(Msg64_Tx) \
  X(Msg65_Tx) \
  X(Msg66_Tx) \
  X(Msg67_Tx) \
  X(Msg68_Tx) \
  X(Msg69_Tx) \
  X(Msg70_Array_Tx) \
  X(SrsLin10SignalIPDU01) \
  X(ComIPdu_SBTLwiRte_Can_Tx_TimeBase_SG_0) \
  X(ComIPdu_SBTLwiRte_Can_Tx_TimeBase_Sig_0) \
  X(ComIPdu_SBTLwiRte_Can_Tx_BusIndependent_Sig_0_TMS_Periodic) \
  X(ComIPdu_SBTLwiRte_Can_Tx_BusIndependent_Sig_0_TxNotification) \
  X(ComIPdu_SBTLwiRte_Can_Tx_BusIndependent_Sig_0_Direct) \
  X(G_Eth_Pilot_Eth_UC1_Container_G_Eth_Pilot_UC1_00_Tx) \
  X(G_Eth_Pilot_Eth_UC1_Container_G_Eth_Pilot_UC1_01_Tx) \
  X(G_Eth_Main_Eth_QFN_Container_G_Eth_Pilot_64Byte_UC7_00_Tx) \
  X(G_Eth_Main_Eth_BC_F_Container_G_Eth_Pilot_8Byte_UC7_00_Tx) \
  X(GTS_PDU_Appl_Test_Tx) \
  X(IPdu_SOMEIP_Tx_1) \
  X(IPdu_SOMEIP_Tx_2) \
  X(IPdu_SOMEIP_Tx_3) \
  X(IPdu_QVD_Ref_ComSignal_Tx_1) \
  X(IPdu_QVD_Ref_ComSignal_Tx_2) \
  X(G_Eth_RTE_Resp_E2E_Tx) \
  X(G_Eth_RTE_Resp_SomeIP_Tx) \
  X(G_Eth_Pilot_UC2_01_Tx) \
  X(G_Eth_Pilot_UC4_Prof2_Tx)

// Com_TxTONotify_<I-PDU>: transmission deadline missed.
#define COM_TX_TIMEOUT_TRAMPOLINES(X) \
  X(FrPdu50_Tx) \
  X(FrPdu51_Tx) \
  X(FrPdu52_Tx) \
  X(FrPdu53_Tx) \
  X(FrPdu54_Tx) \
  X(FrPdu55_Tx) \
  X(FrPdu56_Tx) \
  X(FrPdu57_Tx) \
  X(FrPdu58_Tx) \
  X(FrPdu59_Tx) \
  X(FrPdu60_Tx) \
  X(FrPdu61_Tx) \
  X(FrPdu62_Tx) \
  X(FrPdu63_Tx) \
  X(FrPdu64_Tx) \
  X(FrPdu65_Tx) \
  X(FrPdu66_Tx) \
  X(FrPdu67_Tx) \
  X(Msg00_Tx) \
  X(Msg20_Tx) \
  X(Msg21_Tx) \
  X(Msg22_Tx) \
  X(Msg23_Tx) \
  X(Msg50_Tx) \
  X(Msg51_Tx) \
  X(Msg53_Tx) \
  X(Msg54_Tx) \
  X(Msg55_Tx) \
  X(Msg56_Tx) \
  X(Msg57_Tx) \
  X(Msg58_Tx) \
  X(Msg59_Tx) \
  X(Msg61_Tx) \
  X(Msg62_Tx) \
  X(Msg63_Tx) \
  X(Msg64_Tx) \
  X(Msg65_Tx) \
  X(Msg66_Tx) \
  X(Msg67_Tx) \
  X(Msg68_Tx) \
  X(Msg69_Tx) \
  X(Msg70_Array_Tx) \
  X(ComIPdu_SBTLwiRte_Can_Tx_0) \
  X(ComIPdu_SBTLwiRte_Can_Tx_TO_0) \
  X(ComIPdu_SBTLwiRte_Can_Tx_TO_1) \
  X(ComIPdu_SBTLwiRte_Can_Tx_TO_2) \
  X(ComIPdu_SBTLwiRte_Can_Tx_TO_3) \
  X(ComIPdu_SBTLwiRte_Can_Tx_TO_4)

// Com_RxTONotify_<I-PDU>: reception deadline missed.
#define COM_RX_TIMEOUT_TRAMPOLINES(X) \
  X(Msg00_Rx) \
  X(Msg01_Rx) \
  X(Msg02_Rx) \
  X(Msg03_Rx) \
  X(Msg04_Rx) \
  X(Msg05_Rx) \
  X(Msg06_Rx) \
  X(Msg07_Rx) \
  X(Msg08_Rx) \
  X(Msg09_Rx) \
  X(Msg10_Rx) \
  X(Msg11_Rx) \
  X(Msg12_Rx) \
  X(Msg13_Rx) \
  X(Msg14_Rx) \
  X(Msg15_Rx) \
  X(Msg16_Rx) \
  X(Msg17_Rx) \
  X(Msg18_Rx) \
  X(Msg19_Rx) \
  X(Msg20_Rx) \
  X(Msg21_Rx) \
  X(Msg22_Rx) \
  X(Msg23_Rx) \
  X(Msg24_Rx) \
  X(Msg25_Array_Rx) \
  X(Msg30_Rx) \
  X(FrPdu01_Rx) \
  X(FrPdu05_Rx) \
  X(FrPdu06_Rx) \
  X(FrPdu07_Rx) \
  X(FrPdu08_Rx) \
  X(FrPdu09_Rx) \
  X(FrPdu10_Rx) \
  X(FrPdu11_Rx) \
  X(FrPdu12_Rx) \
  X(FrPdu13_Rx) \
  X(FrPdu14_Rx) \
  X(FrPdu15_Rx) \
  X(FrPdu16_Rx) \
  X(FrPdu17_Rx) \
  X(FrPdu18_Rx) \
  X(FrPdu19_Rx) \
  X(FrPdu20_Rx) \
  X(FrPdu21_Rx) \
  X(ComIPdu_SBTLwiRte_Can_Rx_0) \
  X(ComIPdu_SBTLwiRte_Can_Rx_TO_0) \
  X(ComIPdu_SBTLwiRte_Can_Rx_TO_1) \
  X(ComIPdu_SBTLwiRte_Can_Rx_TO_2) \
  X(ComIPdu_SBTLwiRte_Can_Rx_TO_3) \
  X(ComIPdu_SBTLwiRte_Can_Rx_TO_4) \
  X(ComIPdu_SBTLwoRte_Com_KeepAlive_Sig_0)

// Com_TxCbk_<I-PDU> (TRUE) and Com_TxConfirmCbk_<I-PDU> (nothing).
#define COM_CONST_TX_CALLOUTS(X) \
  X(SRSPropSignalIPdu01) \
  X(SRSSafeProtSignalIPDU1) \
  X(SRSSafeProtSignalIPDU2) \
  X(SRSSafeProtSignalIPDU3) \
  X(SRSSafeProtSignalIPDU4) \
  X(SRSSafeProtSignalIPDU5) \
  X(SrsLin10SignalIPDU01) \
  X(SRSBackboneSignalIPdu03) \
  X(SRSBackboneSignalIPdu01)

// Com_TxCbk_<I-PDU>: the CAN test client's checksum callouts through the
// RTE: X(I-PDU, RTE port infix).
#define COM_CHECKSUM_TX_CALLOUTS(X)                       \
  X(ComIPdu_SBTLwiRte_Can_Tx_0, Com_Checksum)            \
  X(ComIPdu_SBTLwiRte_Can_Tx_TO_0, Com_Checksum_SG_0)    \
  X(ComIPdu_SBTLwiRte_Can_Tx_TO_1, Com_Checksum_SG_1)    \
  X(ComIPdu_SBTLwiRte_Can_Tx_TO_2, Com_Checksum_SG_2)    \
  X(ComIPdu_SBTLwiRte_Can_Tx_TO_3, Com_Checksum_SG_3)    \
  X(ComIPdu_SBTLwiRte_Can_Tx_TO_4, Com_Checksum_SG_4)

// Com_RxCbk_<I-PDU> (TRUE).
#define COM_CONST_RX_CALLOUTS(X) \
  X(ETCPropSignalIPdu02) \
  X(VDDMPropSignalIPDU20) \
  X(EtcSigCfgIDSafeprotSignalIPDU01) \
  X(ASDMSafeProtSignalIPDU2) \
  X(RMLSafeProtSignalIPDU1) \
  X(RMRSafeProtSignalIPDU1) \
  X(RxMPG_SRSSafetyPropulsionDummy_Rx) \
  X(OwsLin10SignalIPDU01) \
  X(OwsLin10SignalIPDU02) \
  X(OwsLin10SignalIPDU03) \
  X(OwsLin10SignalIPDU04) \
  X(OwsLin10SignalIPDU05) \
  X(OwsLin10SignalIPDU06)

extern "C" {
// Each row is one I-PDU name pasted onto a prefix, so Msg00_Tx gives void
// Com_TxNotify_Msg00_Tx(void). Pasting uses the row text unexpanded, so a row has to be a plain
// identifier. The semicolon belongs in the macro because the lists put nothing between their rows.
#define COM_DECLARE_TX_NOTIFY(pdu) void Com_TxNotify_##pdu(void);
// The timeout list is separate from the confirmation list because an I-PDU may need only one of
// the two. Msg52_Tx and Msg60_Tx are confirmed but have no deadline trampoline, while
// ComIPdu_SBTLwiRte_Can_Tx_0 has a deadline trampoline and no confirmation one. Adding an I-PDU to
// one list does not declare the function of the other.
#define COM_DECLARE_TX_TIMEOUT(pdu) void Com_TxTONotify_##pdu(void);
// The direction in the prefix keeps reception deadlines apart from transmission deadlines, so the
// two lists can grow independently without clashing names.
#define COM_DECLARE_RX_TIMEOUT(pdu) void Com_RxTONotify_##pdu(void);
// One row declares two functions here: the callout, which gets a writable data pointer and returns
// a boolean, and the confirmation callout, which takes and returns nothing. SrsLin10SignalIPDU01
// is also in the notification list and so has three functions, told apart only by their prefixes.
#define COM_DECLARE_CONST_TX(pdu) \
  boolean Com_TxCbk_##pdu(PduIdType id, uint8* ptr); \
  void Com_TxConfirmCbk_##pdu(void);
// The data pointer is const on reception, which matches the signature Com_Cfg.cpp gives the
// callout column of its Rx rows. Keep both in step: with C linkage the symbol name carries no
// parameter types, so the linker would not notice a difference between files.
#define COM_DECLARE_CONST_RX(pdu) boolean Com_RxCbk_##pdu(PduIdType id, const uint8* ptr);
// The lists are expanded inside the extern "C" block so that the names stay unmangled. The helper
// macros are undefined afterwards but the lists stay defined, so a source file can apply its own
// row macro to the same I-PDUs, for instance to generate the function bodies. The checksum list is
// not expanded here, as its rows carry two arguments. It shares the Com_TxCbk_ prefix with the
// constant Tx list, so an I-PDU may stand in only one of those two, or one name would get two
// definitions.
COM_TX_NOTIFY_TRAMPOLINES(COM_DECLARE_TX_NOTIFY)
COM_TX_TIMEOUT_TRAMPOLINES(COM_DECLARE_TX_TIMEOUT)
COM_RX_TIMEOUT_TRAMPOLINES(COM_DECLARE_RX_TIMEOUT)
COM_CONST_TX_CALLOUTS(COM_DECLARE_CONST_TX)
COM_CONST_RX_CALLOUTS(COM_DECLARE_CONST_RX)
#undef COM_DECLARE_TX_NOTIFY
#undef COM_DECLARE_TX_TIMEOUT
#undef COM_DECLARE_RX_TIMEOUT
#undef COM_DECLARE_CONST_TX
#undef COM_DECLARE_CONST_RX
}
