// The microcontroller unit driver of the virtual processor: stateless.
#include "Mcu.h"

extern "C" {

void Mcu_Init(const Mcu_ConfigType* McuInitConfigPtr_cpst) { (void)McuInitConfigPtr_cpst; }

Mcu_ResetType Mcu_GetResetReason(void) { return MCU_POWER_ON_RESET; }

}  // extern "C"
