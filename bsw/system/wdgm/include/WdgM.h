// The watchdog manager: the services that other modules call.
#pragma once

#include "Std_Types.h"

typedef struct WdgM_ConfigType_s WdgM_ConfigType;

extern "C" {
// Cyclic work, called from the OS task bodies.
void WdgM_MainFunction(void);
// Initialisation and the services other modules call.
void WdgM_Init(const WdgM_ConfigType* ConfigPtr);
}
