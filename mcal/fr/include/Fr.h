// The FlexRay driver: the services that other modules call.
#pragma once

#include "Std_Types.h"

typedef struct Fr_ConfigType_s Fr_ConfigType;

extern "C" {
void Fr_Init(const Fr_ConfigType* ConfigPtr);
}
