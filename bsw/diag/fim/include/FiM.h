// The function inhibition manager: the services that other modules call.
#pragma once

#include "Std_Types.h"

typedef struct FiM_ConfigType_s FiM_ConfigType;

extern "C" {
// Cyclic work, called from the OS task bodies.
void FiM_MainFunction(void);
// Initialisation and the services other modules call.
void FiM_Init(const FiM_ConfigType* ConfigPtr);
// The Dem's notification at the end of its initialisation.
void FiM_DemInit(void);
}
