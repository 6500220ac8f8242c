// The diagnostic log and trace: the services that other modules call.
#pragma once

#include "Std_Types.h"

typedef struct Dlt_ConfigType_s Dlt_ConfigType;

extern "C" {
// Cyclic work, called from the OS task bodies.
void Dlt_MainFunction(void);
// Initialisation and the services other modules call.
void Dlt_Init(const Dlt_ConfigType* ConfigPtr);
}
