// The FlexRay state manager: the services that other modules call.
#pragma once

#include "Std_Types.h"
#include "ComM_Types.h"

typedef struct FrSM_ConfigType_s FrSM_ConfigType;

extern "C" {
// Cyclic work, called from the OS task bodies.
void FrSM_MainFunction_0(void);
// Initialisation and the services other modules call.
void FrSM_Init(const FrSM_ConfigType* ConfigPtr);
Std_ReturnType FrSM_RequestComMode(NetworkHandleType NetworkHandle, ComM_ModeType ComM_Mode);
Std_ReturnType FrSM_GetCurrentComMode(NetworkHandleType NetworkHandle, ComM_ModeType* ComM_ModePtr);
}
