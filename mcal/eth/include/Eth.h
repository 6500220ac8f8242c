// The Ethernet driver: the services that other modules call.
#pragma once

#include "Std_Types.h"

typedef struct Eth_ConfigType_s Eth_ConfigType;

extern "C" {
void Eth_Init(const Eth_ConfigType* ConfigPtr);
}
