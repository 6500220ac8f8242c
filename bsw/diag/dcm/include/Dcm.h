// The diagnostic communication manager: the services that other modules call.
#pragma once

#include "Std_Types.h"

extern "C" {
// Cyclic work, called from the OS task bodies.
void Dcm_MainFunction(void);
void Dcm_CoOpr_MainFunction(void);
// Initialisation and the services other modules call.
void Dcm_Init(void);
}
