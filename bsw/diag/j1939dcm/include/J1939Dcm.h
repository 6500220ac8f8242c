// The J1939 diagnostics: the services that other modules call.
#pragma once

#include "Std_Types.h"

typedef struct J1939Dcm_ConfigType_s J1939Dcm_ConfigType;

extern "C" {
// Cyclic work, called from the OS task bodies.
void J1939Dcm_MainFunction(void);
// Initialisation and the services other modules call.
void J1939Dcm_Init(const J1939Dcm_ConfigType* ConfigPtr);
}
