// The Ethernet state manager: the services that other modules call.
#pragma once

#include "Std_Types.h"
#include "ComM_Types.h"

extern "C" {
// Cyclic work, called from the OS task bodies.
void EthSM_MainFunction(void);
// Initialisation and the services other modules call.
void EthSM_Init(void);
Std_ReturnType EthSM_RequestComMode(NetworkHandleType NetworkHandle, ComM_ModeType ComM_Mode);
Std_ReturnType EthSM_GetCurrentComMode(NetworkHandleType NetworkHandle, ComM_ModeType* ComM_ModePtr);
}
