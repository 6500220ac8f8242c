// Recording fakes of what the loader and the assertion halt call outside
// themselves.
#pragma once

#include "woboVM_Types.h"

namespace fakes {
struct Neighbours {
  woboBoolean frozen = 0;      // woboSystemClock_HasFrozenOS answers this
  bool halted = false;         // set by woboSystemClock_ApplicationHalted
  woboBoolean idleWork = 0;    // woboRunIdleHandlers answers this
  int idleHandlerRuns = 0;
  int reportFd = -1;           // where the assertion fakes write, when set
};
extern Neighbours neighbours;
}  // namespace fakes
