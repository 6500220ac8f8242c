// This ECU's measurement and calibration slave: one protocol layer, the
// transport layers CAN (0), Ethernet TCP (1) and Ethernet UDP (2), one DAQ
// memory section and three event channels.
#pragma once

#include "Xcp_Types.h"

#define XCP_DAQRAM_WORDS 425u  // 1700 bytes
#define XCP_ETH_PDU_MAX 1604u  // the largest Ethernet transmit PDU

extern "C" {
extern uint32 Xcp_PLDaqRam_au32[XCP_DAQRAM_WORDS];
extern const Xcp_PlCfgConst_t Xcp_PlCfgConst;
extern const Xcp_CanCfgConst_t Xcp_CanCfgConst;
extern const Xcp_TransportLayerConfigEth_t Xcp_TransportLayerConfigEth;
}
