// The LIN driver: the services that other modules call.
#pragma once

#include "Std_Types.h"

typedef struct Lin_ConfigType_s Lin_ConfigType;

extern "C" {
void Lin_Init(const Lin_ConfigType* ConfigPtr);
}
