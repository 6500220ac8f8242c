// The Ethernet transceiver driver: the services that other modules call.
#pragma once

#include "Std_Types.h"

typedef struct EthTrcv_ConfigType_s EthTrcv_ConfigType;

extern "C" {
// Cyclic work, called from the OS task bodies.
void EthTrcv_MainFunction(void);
// Initialisation and the services other modules call.
void EthTrcv_Init(const EthTrcv_ConfigType* ConfigPtr);
}
