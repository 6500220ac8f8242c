// The Ethernet interface: the services that other modules call.
#pragma once

#include "Std_Types.h"

typedef struct EthIf_ConfigType_s EthIf_ConfigType;

extern "C" {
// Cyclic work, called from the OS task bodies.
void EthIf_MainFunctionRx(void);
void EthIf_MainFunctionTx(void);
// Initialisation and the services other modules call.
void EthIf_Init(const EthIf_ConfigType* ConfigPtr);
}
