// The watchdog driver: the services that other modules call.
#pragma once

#include "Std_Types.h"

typedef struct Wdg_6_Wdta0_ConfigType_s Wdg_6_Wdta0_ConfigType;

extern "C" {
void Wdg_6_Wdta0_Init(const Wdg_6_Wdta0_ConfigType* ConfigPtr);
}
