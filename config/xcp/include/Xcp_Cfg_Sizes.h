// The sizes of this ECU's measurement and calibration configuration: the
// transport layers (CAN, Ethernet TCP, Ethernet UDP), protocol layers, DAQ
// memory sections, event channels and Ethernet channels. The configuration
// types are built on them, so this header stands apart from Xcp_Cfg.h.
#pragma once

#define XCP_NUM_TL 3u
#define XCP_NUM_PL 1u
#define XCP_NUM_DAQRAM_SECTIONS 1u
#define XCP_NUM_EVENT_CHANNELS 3u
#define XCP_ETH_NUM_CHANNELS 2u
