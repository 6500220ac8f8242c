// This ECU's J1939 node: node 0 on J1939 network 8 (local channel 0) claims
// address 0xD4 through CAN interface PDU 64, without a start-up delay.
#include "J1939Nm.h"

extern "C" {
uint8 J1939Nm_RxPduBuf_Nodechnl_J1939NmNode_0_J1939NmRxPdu_0[J1939NM_AC_PDU_LENGTH];
uint8 J1939Nm_TxPduBuf_Nodechnl_J1939NmNode_0_J1939NmTxPdu_0[J1939NM_AC_PDU_LENGTH];
}

const J1939Nm_ChannelConfigType J1939Nm_ChnlCfg_as[] = {{8u, 0u, 0u, 64u, 0u, 1u, 0x01u}};

const J1939Nm_NodeChnlCfgType J1939Nm_NodeChnlCfg_as[] = {
    {J1939Nm_RxPduBuf_Nodechnl_J1939NmNode_0_J1939NmRxPdu_0, J1939Nm_TxPduBuf_Nodechnl_J1939NmNode_0_J1939NmTxPdu_0,
     0u, 0u, 0u, 0u, 0xD4u, 0x00u}};

// The manufacturer code is the project's own choice (docs/config-notes.md).
const J1939Nm_NameConfigType J1939Nm_NameConfig_as[] = {{0x1FFFD7u, 0x7FFu, 2u, 0x37u, 15u, 2u, 0x38u, 11u, 1u}};

const uint8 J1939Nm_NumChannels = 1u;
const uint8 J1939Nm_NumNodes = 1u;

uint8 J1939Nm_GlobalToLocalMappingSwitch(NetworkHandleType channel) { return channel == 8u ? 0u : 0xFFu; }
