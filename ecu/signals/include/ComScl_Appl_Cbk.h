// Reception callouts of the signal adaptation layer, entered as the CallOut
// of Com's receive I-PDUs (Com handle = the layer's PDU index + 59). Each
// takes the Com handle and the received PDU bytes and lets Com continue.
#pragma once

#include "ComStack_Types.h"
#include "Std_Types.h"

// X(PDU name, layer index)
#define COMSCL_APPL_RX_CALLOUTS(X) \
  X(Msg00_Rx, 0)                   \
  X(Msg01, 1)                      \
  X(Msg02, 2)                      \
  X(Msg03, 3)                      \
  X(Msg04, 4)                      \
  X(Msg05, 5)                      \
  X(Msg06, 6)                      \
  X(Msg07, 7)                      \
  X(Msg08, 8)                      \
  X(Msg09, 9)                      \
  X(Msg10, 10)                     \
  X(Msg11, 11)                     \
  X(Msg12, 12)                     \
  X(Msg13, 13)                     \
  X(Msg14, 14)                     \
  X(Msg15, 15)                     \
  X(Msg16, 16)                     \
  X(Msg17, 17)                     \
  X(Msg18, 18)                     \
  X(Msg19, 19)                     \
  X(Msg20_Rx, 20)                  \
  X(Msg21_Rx, 21)                  \
  X(Msg22_Rx, 22)                  \
  X(Msg23_Rx, 23)                  \
  X(Msg24, 24)                     \
  X(Msg25_Array, 25)               \
  X(Msg30, 26)                     \
  X(FrPdu01, 27)                   \
  X(FrPdu05, 28)                   \
  X(FrPdu06, 29)                   \
  X(FrPdu07, 30)                   \
  X(FrPdu08, 31)                   \
  X(FrPdu09, 32)                   \
  X(FrPdu10, 33)                   \
  X(FrPdu11, 34)                   \
  X(FrPdu12, 35)                   \
  X(FrPdu13, 36)                   \
  X(FrPdu14, 37)                   \
  X(FrPdu15, 38)                   \
  X(FrPdu16, 39)                   \
  X(FrPdu17, 40)                   \
  X(FrPdu18, 41)                   \
  X(FrPdu19, 42)                   \
  X(FrPdu20, 43)                   \
  X(FrPdu21, 44)

extern "C" {
// The ## operator pastes the PDU name onto the prefix, so X(Msg00_Rx, 0) becomes boolean
// Com_RxCbk_Msg00_Rx(PduIdType id, const uint8* ptr);. The index is accepted only because each row
// carries two values. It must not be read off the name: Msg30 has index 26 and so Com handle 26 +
// 59 = 85, and FrPdu21 with index 44 has 103.
#define COMSCL_APPL_DECLARE_RX_CALLOUT(pdu, index) boolean Com_RxCbk_##pdu(PduIdType id, const uint8* ptr);
// The list stays defined after this expansion, so another file can run the same name and index
// pairs through its own macro.
COMSCL_APPL_RX_CALLOUTS(COMSCL_APPL_DECLARE_RX_CALLOUT)
#undef COMSCL_APPL_DECLARE_RX_CALLOUT
}

// Per-I-PDU callbacks of the layer that Com's notification trampolines call
// (no arguments, no result): transmission confirmed, transmission deadline,
// reception deadline (per PDU and per signal group). X(name suffix)
#define COMSCL_APPL_TX_CONFIRM_CALLBACKS(X) \
  X(FrPdu50) \
  X(FrPdu51) \
  X(FrPdu52) \
  X(FrPdu53) \
  X(FrPdu54) \
  X(FrPdu55) \
  X(FrPdu56) \
  X(FrPdu57) \
  X(FrPdu58) \
  X(FrPdu59) \
  X(FrPdu60) \
  X(FrPdu61) \
  X(FrPdu62) \
  X(FrPdu63) \
  X(FrPdu64) \
  X(FrPdu65) \
  X(FrPdu66) \
  X(FrPdu67) \
  X(Msg00_Tx) \
  X(Msg20_Tx) \
  X(Msg21_Tx) \
  X(Msg22_Tx) \
  X(Msg23_Tx) \
  X(Msg50) \
  X(Msg51) \
  X(Msg52) \
  X(Msg53) \
  X(Msg54) \
  X(Msg55) \
  X(Msg56) \
  X(Msg57) \
  X(Msg58) \
  X(Msg59) \
  X(Msg60) \
  X(Msg61) \
  X(Msg62) \
  X(Msg63) \
  X(Msg64) \
  X(Msg65) \
  X(Msg66) \
  X(Msg67) \
  X(Msg68) \
  X(Msg69) \
  X(Msg70_Array)
// This list is not a copy of the confirmation list: Msg52 and Msg60 are confirmed but have no row
// here, so no transmission deadline callback is declared for them.
#define COMSCL_APPL_TX_TIMEOUT_CALLBACKS(X) \
  X(FrPdu50) \
  X(FrPdu51) \
  X(FrPdu52) \
  X(FrPdu53) \
  X(FrPdu54) \
  X(FrPdu55) \
  X(FrPdu56) \
  X(FrPdu57) \
  X(FrPdu58) \
  X(FrPdu59) \
  X(FrPdu60) \
  X(FrPdu61) \
  X(FrPdu62) \
  X(FrPdu63) \
  X(FrPdu64) \
  X(FrPdu65) \
  X(FrPdu66) \
  X(FrPdu67) \
  X(Msg00_Tx) \
  X(Msg20_Tx) \
  X(Msg21_Tx) \
  X(Msg22_Tx) \
  X(Msg23_Tx) \
  X(Msg50) \
  X(Msg51) \
  X(Msg53) \
  X(Msg54) \
  X(Msg55) \
  X(Msg56) \
  X(Msg57) \
  X(Msg58) \
  X(Msg59) \
  X(Msg61) \
  X(Msg62) \
  X(Msg63) \
  X(Msg64) \
  X(Msg65) \
  X(Msg66) \
  X(Msg67) \
  X(Msg68) \
  X(Msg69) \
  X(Msg70_Array)
// The 45 received PDUs and the 10 received signal groups each have a row, so a group's deadline is
// reported apart from that of its PDU. The rows carry no index and start with the FrPdu names, so
// a position here is not the layer's PDU index.
#define COMSCL_APPL_RX_TIMEOUT_CALLBACKS(X) \
  X(FrPdu01) \
  X(FrPdu05) \
  X(FrPdu06) \
  X(FrPdu07) \
  X(FrPdu08) \
  X(FrPdu09) \
  X(FrPdu10) \
  X(FrPdu11) \
  X(FrPdu12) \
  X(FrPdu12SigGroup01) \
  X(FrPdu12SigGroup02) \
  X(FrPdu13) \
  X(FrPdu14) \
  X(FrPdu15) \
  X(FrPdu16) \
  X(FrPdu17) \
  X(FrPdu18) \
  X(FrPdu19) \
  X(FrPdu20) \
  X(FrPdu21) \
  X(FrPdu21SigGroup01) \
  X(Msg00_Rx) \
  X(Msg01) \
  X(Msg02) \
  X(Msg02SigGroup01) \
  X(Msg03) \
  X(Msg04) \
  X(Msg05) \
  X(Msg06) \
  X(Msg07) \
  X(Msg08) \
  X(Msg09) \
  X(Msg10) \
  X(Msg11) \
  X(Msg12) \
  X(Msg13) \
  X(Msg14) \
  X(Msg14SigGroup01) \
  X(Msg15) \
  X(Msg16) \
  X(Msg17) \
  X(Msg18) \
  X(Msg19) \
  X(Msg20_Rx) \
  X(Msg21_Rx) \
  X(Msg22_Rx) \
  X(Msg23_Rx) \
  X(Msg24) \
  X(Msg24SigGroup01) \
  X(Msg25_Array) \
  X(Msg25_Array1) \
  X(Msg25_Array2) \
  X(Msg25_Array3) \
  X(Msg25_Array4) \
  X(Msg30)

// Transmit callouts of the protected I-PDUs: X(I-PDU name)
#define COMSCL_APPL_TX_CALLOUTS(X) \
  X(FrPdu52) \
  X(FrPdu53) \
  X(FrPdu66) \
  X(FrPdu67) \
  X(Msg50) \
  X(Msg52) \
  X(Msg54) \
  X(Msg62) \
  X(Msg69)

extern "C" {
// The callback takes no arguments, so the PDU can be told only from the function's name, which is
// why each PDU needs its own function. The suffix is pasted whole: Msg00_Tx gives
// Com_TxConfirmCbk_Msg00_Tx.
#define COMSCL_APPL_DECLARE_TX_CONFIRM(pdu) void Com_TxConfirmCbk_##pdu(void);
// The separate prefix lets one PDU stand in both transmit lists without a clash: FrPdu50 gets
// Com_TxConfirmCbk_FrPdu50 and Com_TxTimeoutCbk_FrPdu50.
#define COMSCL_APPL_DECLARE_TX_TIMEOUT(pdu) void Com_TxTimeoutCbk_##pdu(void);
// The pdu argument may also be a group name. FrPdu12 therefore gets three functions, ending in
// FrPdu12, FrPdu12SigGroup01 and FrPdu12SigGroup02.
#define COMSCL_APPL_DECLARE_RX_TIMEOUT(pdu) void Com_RxTimeoutCbk_##pdu(void);
// Unlike the notifications above, this one gets the PDU bytes and returns a boolean. The pointer
// is not const, so a callout can write protection data such as an alive counter into the PDU.
#define COMSCL_APPL_DECLARE_TX_CALLOUT(pdu) boolean Com_TxCbk_##pdu(PduIdType id, uint8* ptr);
// The four expansions are independent and their order does not matter. A PDU gets just the
// callbacks whose lists name it: Msg52 ends up with a confirmation and a transmit callout but no
// timeout.
COMSCL_APPL_TX_CONFIRM_CALLBACKS(COMSCL_APPL_DECLARE_TX_CONFIRM)
COMSCL_APPL_TX_TIMEOUT_CALLBACKS(COMSCL_APPL_DECLARE_TX_TIMEOUT)
COMSCL_APPL_RX_TIMEOUT_CALLBACKS(COMSCL_APPL_DECLARE_RX_TIMEOUT)
COMSCL_APPL_TX_CALLOUTS(COMSCL_APPL_DECLARE_TX_CALLOUT)
#undef COMSCL_APPL_DECLARE_TX_CONFIRM
#undef COMSCL_APPL_DECLARE_TX_TIMEOUT
#undef COMSCL_APPL_DECLARE_RX_TIMEOUT
#undef COMSCL_APPL_DECLARE_TX_CALLOUT
}
