// Stand-in for the microcontroller unit driver until it lands: its services
// answer what an uninitialised module answers.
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
