// This ECU's FlexRay transport protocol: one connection (local address 0,
// remote 1) over FrIf PDU 12 and receive I-PDU 7, two channels.
#pragma once

#include "FrTp_Types.h"

#define FRTP_NUM_CONN 1u
#define FRTP_NUM_TXNSDU 1u
#define FRTP_NUM_RXNPDU 1u
#define FRTP_NUM_TXNPDU 1u
#define FRTP_NUM_CHANNELS 2u
// Main-function period and FlexRay cycle, both 5 ms: one cycle per call.
#define FRTP_CYCLES_TO_CALLS 1u
// The receive N-SDU id of a connection that has none.
#define FRTP_NO_RXNSDU 106u

extern "C" {
extern const FrTp_ConnCtrlRefConfType FrTp_ConnCtrlRefConf[FRTP_NUM_CONN];
extern const FrTp_ConnConfType FrTp_ConnConf[FRTP_NUM_CONN];
extern const FrTp_TxNSduConfType FrTp_TxNSduConf[FRTP_NUM_TXNSDU];
extern const FrTp_RxPduPoolConfType FrTp_RxPduPoolConf[1];
extern const FrTp_RxNPduConfType FrTp_RxNPduConf[FRTP_NUM_RXNPDU];
extern const FrTp_TxNPduConfType FrTp_TxNPduConf[FRTP_NUM_TXNPDU];
extern uint8 FrTp_FrTp_FrTp2FrIf_Tx_Buf[16];
}
