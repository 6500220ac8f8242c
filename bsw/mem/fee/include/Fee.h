// The flash EEPROM emulation: the services that other modules call.
#pragma once

#include "Std_Types.h"

extern "C" {
void Fee_Init(void);
void Fee_Qx_EndInit(void);
}
