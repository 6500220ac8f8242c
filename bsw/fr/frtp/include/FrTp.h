// The FlexRay transport protocol: the services that other modules call.
#pragma once

#include "Std_Types.h"

extern "C" {
// Cyclic work, called from the OS task bodies.
void FrTp_MainFunction(void);
// Initialisation and the services other modules call.
void FrTp_Init(void);
}
