// Recording double of the microcontroller unit driver for tests of its
// callers: the initialisation does nothing and the reset reason is a
// power-on reset.
#include "Mcu.h"
#include "vecu_Stub.h"

extern "C" void Mcu_Init(const Mcu_ConfigType* McuInitConfigPtr_cpst) {
  (void)McuInitConfigPtr_cpst;
  VECU_STUB_RECORD();
}

extern "C" Mcu_ResetType Mcu_GetResetReason(void) {
  VECU_STUB_RECORD();
  return MCU_POWER_ON_RESET;
}
