// The microcontroller unit driver: the services that other modules call.
// The virtual processor needs no clock, RAM or reset set-up, and every start
// is a power-on reset.
#pragma once

#include "Std_Types.h"

typedef struct Mcu_ConfigType_s Mcu_ConfigType;

// Reset reasons, one bit each.
typedef uint32 Mcu_ResetType;
#define MCU_POWER_ON_RESET 1u
#define MCU_TERMINAL_RESET 2u
#define MCU_CVM_RESET 4u
#define MCU_SW0_RESET 8u
#define MCU_SW1_RESET 16u
#define MCU_ECM_SYS_RESET 32u
#define MCU_DD_RESET 64u
#define MCU_SWSY1_RESET 128u
#define MCU_SWSY0_RESET 256u
#define MCU_ECM_APP_RESET 512u
#define MCU_HW_BIST_RESET 1024u
#define MCU_RESET_UNDEFINED 65535u

extern "C" {
// Does nothing: there is nothing to set up on the virtual processor.
void Mcu_Init(const Mcu_ConfigType* McuInitConfigPtr_cpst);
// MCU_POWER_ON_RESET on every call.
Mcu_ResetType Mcu_GetResetReason(void);
}
