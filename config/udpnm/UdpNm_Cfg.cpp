// The UDP network management's tables of this ECU.
#include "UdpNm_Cfg.h"

namespace {
// An 8-byte PDU of node id 0, control bit vector and six bytes of user data;
// one PDU every 320 ms, one immediate PDU after a request from sleep and the
// next 50 ms later; 1.92 s NM timeout, 3.2 s repeat message, 1.5 s wait for
// bus sleep.
constexpr UdpNm_ConfigType kChannel0 = {
    320000u,   // MsgCycleTime
    50000u,    // MsgCycleOffset
    960000u,   // MsgTimeoutTime
    100000u,   // ImmediateNmCycleTime
    1920000u,  // NMTimeoutTime
    3200000u,  // RepeatMessageTime
    640000u,   // RemoteSleepIndTime
    1500000u,  // WaitBusSleepTime
    10000u,    // MainFunctionPeriod
    17u,       // TxPduId
    8u,        // PduLength_u16
    6u,        // UserDataLength_u16
    5u,        // NetworkHandle
    0u,        // NodeIdPos_u8
    1u,        // ControlBitVectorPos_u8
    0u,        // NodeId_u8
    1u,        // ImmediateNmTransmissions_u8
    TRUE,      // stChannelActive_b
};

// The channel's buffers are UDPNM_MAX_PDU_LENGTH bytes; every position must
// lie inside the PDU and apart from the user data.
constexpr bool FitsBuffers(const UdpNm_ConfigType& c) {
  const bool lengths = (c.PduLength_u16 <= UDPNM_MAX_PDU_LENGTH) && (c.UserDataLength_u16 <= c.PduLength_u16);
  const unsigned userStart = static_cast<unsigned>(c.PduLength_u16) - c.UserDataLength_u16;
  const bool nodeId = (c.NodeIdPos_u8 == UDPNM_PDU_OFF) || (c.NodeIdPos_u8 < userStart);
  const bool cbv = (c.ControlBitVectorPos_u8 == UDPNM_PDU_OFF) || (c.ControlBitVectorPos_u8 < userStart);
  return lengths && nodeId && cbv;
}
static_assert(FitsBuffers(kChannel0), "UDP NM channel 0 does not fit its buffers");
}  // namespace

extern "C" {

const UdpNm_ConfigType UdpNm_ConfigData_cs[UDPNM_NUM_CHANNELS] = {kChannel0};

// Network handle 5 (ComMChannel_Eth_NVLAN) is channel 0.
const uint8 UdpNm_HandleTable[UDPNM_NUM_HANDLES] = {UDPNM_NO_CHANNEL, UDPNM_NO_CHANNEL, UDPNM_NO_CHANNEL,
                                                   UDPNM_NO_CHANNEL, UDPNM_NO_CHANNEL, 0u};

const UdpNm_GlobalConfigType UdpNm_GlobalConfigData_cs = {UdpNm_HandleTable};
}
