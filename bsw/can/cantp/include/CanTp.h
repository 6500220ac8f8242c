// The CAN transport protocol: the services that other modules call.
#pragma once

#include "Std_Types.h"

typedef struct CanTp_ConfigType_s CanTp_ConfigType;

extern "C" {
// Cyclic work, called from the OS task bodies.
void CanTp_MainFunction(void);
// Initialisation and the services other modules call.
void CanTp_Init(const CanTp_ConfigType* ConfigPtr);
}
