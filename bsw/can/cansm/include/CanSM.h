// The CAN state manager: the services that other modules call.
#pragma once

#include "Std_Types.h"

typedef struct CanSM_ConfigType_s CanSM_ConfigType;

extern "C" {
// Cyclic work, called from the OS task bodies.
void CanSM_MainFunction(void);
// Initialisation and the services other modules call.
void CanSM_Init(const CanSM_ConfigType* ConfigPtr);
}
