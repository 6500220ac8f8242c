// Idle subscribers: objects called from the OS idle loop.
#pragma once

#include "woboVM_Types.h"

extern "C" {
// Runs every idle subscriber once; non-zero when one of them had work.
woboBoolean woboRunIdleHandlers(void);
}
