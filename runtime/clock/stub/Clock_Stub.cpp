// Stand-in until the master clock lands: no ticks, never frozen.
#include "woboClock.h"

extern "C" {
void VECU_SystemClock_Init(void) {}
void VECU_SystemClock_Start(void) {}
woboBoolean woboSystemClock_HasFrozenOS(void) { return 0; }
void woboSystemClock_ApplicationHalted(void) {}
}
