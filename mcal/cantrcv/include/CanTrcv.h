// The CAN transceiver driver: the services that other modules call.
#pragma once

#include "Std_Types.h"

typedef struct CanTrcv_ConfigType_s CanTrcv_ConfigType;

extern "C" {
void CanTrcv_Init(const CanTrcv_ConfigType* ConfigPtr);
}
