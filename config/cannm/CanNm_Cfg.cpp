// The CAN network management's tables of this ECU.
#include "CanNm_Cfg.h"

extern "C" {

// Both networks: an 8-byte PDU of node id, control bit vector and six bytes of
// user data; one PDU a second, five immediate ones 20 ms apart after a
// request from sleep; 3 s NM timeout, 1.5 s wait for bus sleep.
#define CANNM_CHANNEL(txPdu, handle, nodeId)                                                          \
  {1000000u, 100000u, 1000000u, 500000u, 20000u, 3000000u, 1000000u, 1000000u, 1500000u, txPdu, handle, \
   8u,       0u,      1u,       nodeId,  6u,     5u,       TRUE,     TRUE,     FALSE}
const CanNm_ChannelConfigType CanNm_ChannelConfigData_cs[CANNM_NUM_CHANNELS] = {
    CANNM_CHANNEL(2u, 3u, 0x1Au),  // CAN network 0: 0x51A on controller 0
    CANNM_CHANNEL(3u, 4u, 0x0Bu),  // CAN network 1: 0x50B on controller 1
};
#undef CANNM_CHANNEL

const NetworkHandleType CanNm_HandleTable[CANNM_NUM_HANDLES] = {CANNM_NO_CHANNEL, CANNM_NO_CHANNEL,
                                                                CANNM_NO_CHANNEL, 0u, 1u};
}
