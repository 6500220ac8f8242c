// This ECU's Ethernet interface: six VLAN controllers on driver controller 0
// and transceiver 0, IPv4 and ARP frames to the TCP/IP stack.
#pragma once

#include "EthIf.h"

#define ETHIF_NUM_CTRL 6u
#define ETHIF_NUM_ETH_CTRL 1u
#define ETHIF_NUM_TRCV 1u
#define ETHIF_NUM_FRAME_OWNERS 2u

extern "C" {
extern const EthIf_ControllerConfig_tst EthIf_ControllerConfig[ETHIF_NUM_CTRL];
extern const EthIf_FrameOwnerConfig_tst EthIf_FrameOwnerConfig[ETHIF_NUM_FRAME_OWNERS];
extern const EthIf_CtrlStateType_tst EthIf_CtrlState;
extern const EthIf_ConfigType EthIf_ConfigSet;
}
