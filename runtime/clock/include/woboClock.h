// The master clock and the tick clock: what the process entry calls.
#pragma once

#include "woboVM_Types.h"

extern "C" {
// Prepares the tick counters and subscribes the tick clock to the master clock.
void VECU_SystemClock_Init(void);
// Starts the tick clock.
void VECU_SystemClock_Start(void);
// Non-zero while the master clock holds the OS frozen.
woboBoolean woboSystemClock_HasFrozenOS(void);
// The application thread halted for good (a trap or an assertion): directed
// requests answer an error from then on instead of waiting for ticks.
void woboSystemClock_ApplicationHalted(void);
// A thread that works for the ECU beside the application thread (a CAN
// controller's worker) reports through `busy` whether work handed to it is
// still under way. With directed ticks the idle loop waits for it before the
// next tick and before a request counts as done, so that the work lands in
// the tick that handed it over however slow the host. Up to 8 sources.
void woboSystemClock_AddWorkSource(woboBoolean (*busy)(void));
}
