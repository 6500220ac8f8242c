// The configured OS kernel: what the runtime and the ECU software call.
#pragma once

#include "Std_Types.h"
#include "woboVM_Types.h"

extern "C" {
// The 32-entry interrupt vector table handed to the virtual machine.
extern const woboVectorTable Os_InterruptVectorTable;
// Core of the calling code.
uint32 Os_Get_CoreID(void);
// Masks all interrupts (no nesting).
void Os_DisableAllInterrupts(void);
}
