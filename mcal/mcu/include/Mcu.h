// The microcontroller unit driver: the services that other modules call.
#pragma once

#include "Std_Types.h"

typedef struct Mcu_ConfigType_s Mcu_ConfigType;
typedef uint32 Mcu_ResetType;
#define MCU_POWER_ON_RESET 1u

extern "C" {
void Mcu_Init(const Mcu_ConfigType* ConfigPtr);
Mcu_ResetType Mcu_GetResetReason(void);
}
