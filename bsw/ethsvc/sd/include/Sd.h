// The service discovery: the services that other modules call.
#pragma once

#include "Std_Types.h"

typedef struct Sd_ConfigType_s Sd_ConfigType;

extern "C" {
// Cyclic work, called from the OS task bodies.
void Sd_MainFunction(void);
// Initialisation and the services other modules call.
void Sd_Init(const Sd_ConfigType* ConfigPtr);
void Sd_BswM_Stubs_start(void);
}
