// What the kernel calls outside itself, for the measurement tests: task bodies
// that run what a test gives them, the RTE's timer stimulation, the ECU state
// manager and the tick counters.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "Os.h"

namespace measurefakes {
// Bodies by task index; the ISR body of the OS tick.
extern std::map<unsigned, std::function<void()>> bodies;
extern std::function<void()> tickBody;
}  // namespace measurefakes
