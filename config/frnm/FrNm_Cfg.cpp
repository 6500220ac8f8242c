// The FlexRay network management's configuration of this ECU: one channel,
// bound to network 7, a repetition, voting and data cycle of 4 FlexRay
// cycles, and a transmit PDU id that the FlexRay interface does not know.
#include "FrNm_Prv.h"

extern "C" {
const uint8 FrNm_HandleTable[FRNM_NUMBER_OF_HANDLES] = {FRNM_NO_CHANNEL, FRNM_NO_CHANNEL, FRNM_NO_CHANNEL,
                                                        FRNM_NO_CHANNEL, FRNM_NO_CHANNEL, FRNM_NO_CHANNEL,
                                                        FRNM_NO_CHANNEL, 0u};

const FrNm_ChannelConfigType FrNm_ChannelConfigData_cs[1] = {{
    2000u,    // MsgTimeoutCnt_u16: MainFunctionTx calls (10 s)
    149u,     // ReadySleepCnt_u16: repetition cycles
    1u,       // RepeatMessageCnt_u16: repetition cycles
    2000u,    // RemoteSleepIndCnt_u16: main-function calls (10 s)
    0x2000u,  // InstanceId_u16
    255u,     // TxPduId
    11u,      // TxDataPduId
    0u,       // PduRId
    0x55u,    // NodeId_u8
    FRNM_PDU_LENGTH,
    4u,  // RepetitionCycle_u8
    4u,  // VotingCycle_u8
    4u,  // DataCycle_u8
    7u,  // nmNetworkId_u8
    0u,  // frsmClusterId
}};

const uint8 FrNm_UserDataLen_au8[1] = {FRNM_USER_DATA_LENGTH};
}
