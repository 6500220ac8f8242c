#include "FrTp_Cfg.h"

extern "C" {
// Timers count 5 ms main-function calls.
const FrTp_ConnCtrlRefConfType FrTp_ConnCtrlRefConf[FRTP_NUM_CONN] = {
    // MaxTransmit, BfS, BfsTx, Ar, As, Br, Bs, Cr, Cs, BufRetryTime, BC, MaxAr, MaxAs, MaxBufReq,
    // MaxFrIfRetry, FrIfRetryTime
    {1024u, 0u, 65535u, 10u, 10u, 200u, 200u, 200u, 200u, 100u, 16u, 3u, 3u, 3u, 10u, 4u}};

const FrTp_ConnConfType FrTp_ConnConf[FRTP_NUM_CONN] = {
    {&FrTp_ConnCtrlRefConf[0], 0u, 1u, 0u, 0u, 0u, 0u, 8u, FALSE, TRUE, FALSE}};

const FrTp_TxNSduConfType FrTp_TxNSduConf[FRTP_NUM_TXNSDU] = {{0u}};
const FrTp_RxPduPoolConfType FrTp_RxPduPoolConf[1] = {{0u, 1u, 0u}};
const FrTp_RxNPduConfType FrTp_RxNPduConf[FRTP_NUM_RXNPDU] = {{FrTp_RxPduPoolConf, 1u}};

uint8 FrTp_FrTp_FrTp2FrIf_Tx_Buf[16];
const FrTp_TxNPduConfType FrTp_TxNPduConf[FRTP_NUM_TXNPDU] = {{12u, FrTp_FrTp_FrTp2FrIf_Tx_Buf, 16u}};
}
