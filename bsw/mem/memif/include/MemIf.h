// The memory abstraction interface: the services that other modules call.
#pragma once

#include "Std_Types.h"

extern "C" {
// Cyclic work, called from the OS task bodies.
void MemIf_Qx_MainFunction(void);
}
