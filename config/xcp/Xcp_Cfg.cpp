// This ECU's measurement and calibration slave tables.
#include "Xcp_Cfg.h"

extern "C" {
// Declared in words for alignment but handed to the protocol layer as bytes. 425 words make the
// 1700 bytes repeated in Xcp_PlCfgConst, so change the sizes together.
alignas(4) uint32 Xcp_PLDaqRam_au32[XCP_DAQRAM_WORDS];

const Xcp_ConfigType Xcp_Config = {0u};

// Fills the six leading function members of a transport layer row, so the order here must stay
// that of the structure.
#define XCP_CAN_OPS                                                                                     \
  Xcp_CanTransmit, Xcp_CanInit, Xcp_CanConnect, Xcp_CanDisconnect, Xcp_CanTransportLayerCmd, \
      Xcp_CanGetTxPduId
// Both Ethernet rows share these functions; the channel table in Xcp_TransportLayerConfigEth tells
// TCP from UDP.
#define XCP_ETH_OPS                                                                                     \
  Xcp_EthTransmit, Xcp_EthInit, Xcp_EthConnect, Xcp_EthDisconnect, Xcp_EthTransportLayerCmd, \
      Xcp_EthGetTxPduId

// The row position is the transport layer number: CAN 0, TCP 1, UDP 2. The two Ethernet rows
// differ only in the timestamp, which UDP leaves out.
const Xcp_PlCfgConst_t Xcp_PlCfgConst = {
    {
        {XCP_CAN_OPS, 8u, 8u, XCP_TIMESTAMP_4, XCP_IDFIELD_ABSOLUTE, XCP_OVERLOAD_EVENT,
         XCP_ODT_OPTIMIZATION_OM_DEFAULT, XCP_CONSISTENCY_ODT, 200u, 0u},
        {XCP_ETH_OPS, 50u, 200u, XCP_TIMESTAMP_4, XCP_IDFIELD_RELATIVE_WORD_ALIGNED, XCP_OVERLOAD_EVENT,
         XCP_ODT_OPTIMIZATION_OM_DEFAULT, XCP_CONSISTENCY_ODT, 1700u, 0u},
        {XCP_ETH_OPS, 50u, 200u, XCP_TIMESTAMP_NONE, XCP_IDFIELD_RELATIVE_WORD_ALIGNED, XCP_OVERLOAD_EVENT,
         XCP_ODT_OPTIMIZATION_OM_DEFAULT, XCP_CONSISTENCY_ODT, 1700u, 0u},
    },
    {{reinterpret_cast<uint8*>(Xcp_PLDaqRam_au32), 1700u, XCP_RAMSECTION_PD}},
    {
        {4u, 2u, 6u, 7u},    // 2 ms task
        {4u, 10u, 6u, 6u},   // 10 ms task
        {4u, 100u, 6u, 5u},  // 100 ms task
    },
};

const Xcp_CanCfgConst_t Xcp_CanCfgConst = {
    {{0u, 1u, 8u, 8u}},
    {{63u, 0xFFFFu}},  // the CAN interface's XCP transmit PDU, not bound to an event channel
    {0u},
    {0u},
};

// The closing pair holds the transport layer numbers of the two channels above it, TCP 1 and UDP
// 2, and must follow any reordering of the rows in Xcp_PlCfgConst.
const Xcp_TransportLayerConfigEth_t Xcp_TransportLayerConfigEth = {
    {
        {44u, 1604u, XCP_ETH_PROTOCOL_TCP},
        {45u, 1404u, XCP_ETH_PROTOCOL_UDP},
    },
    {1u, 2u},
};
}
