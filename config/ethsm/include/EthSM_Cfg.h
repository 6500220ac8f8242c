// This ECU's Ethernet networks: six, one per Ethernet-interface controller.
#pragma once

#include "EthSM.h"

#define ETHSM_NUM_NETWORKS 6u

extern "C" {
extern const EthSM_ConfigType EthSM_NetConfig[ETHSM_NUM_NETWORKS];
}
