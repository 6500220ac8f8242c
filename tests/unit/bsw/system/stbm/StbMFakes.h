// Fakes of the time-base manager's neighbours: a 1 ms OS counter the test
// sets, the exclusive area (a nested area or one left open fails the test)
// and Det, whose reports are recorded.
#pragma once

#include <string>
#include <vector>

#include "StbM_Prv.h"

namespace fake {
extern TickType ticks;  // the 1 ms counter's value
extern int lockDepth;
extern bool fault;
extern std::vector<std::string> det;  // "sid/error" of each report
void Reset();
}  // namespace fake
