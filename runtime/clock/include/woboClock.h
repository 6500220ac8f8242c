// The master clock and the tick clock: what the process entry calls.
#pragma once

#include <string>

#include "vecu_CommandLine.h"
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
// The process image is about to be replaced (an ECU reset): no tick of this
// start comes any more, and a directed request still waiting answers as at
// the end of the run, so that the tool server can send what it holds.
void woboSystemClock_ImageEnds(void);
}

// Reads one argument of the process's command line as the clock does: the
// clock's one option is "--clock-directed" (start with the clock directed).
VecuArgument woboSystemClock_ReadArgument(const char* arg, std::string& expects);
