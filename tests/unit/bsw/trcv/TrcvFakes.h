// Fakes of the transceiver support's neighbours: DIO pins with a write log,
// a stopwatch that moves a set step per read, Det and EcuM recorders.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Std_Types.h"

namespace fake {
struct Write {
  uint32 pin;
  uint8 level;
  uint32 atUs;  // stopwatch in µs when written
};
extern std::map<uint32, uint8> pins;
extern std::vector<Write> writes;
extern std::vector<std::string> det;
extern std::vector<uint32> wakeups;
extern uint32 now;        // stopwatch ticks
extern uint32 step;       // ticks added per stopwatch read
extern int lockDepth;
// Called before each read of a pin; may change levels or the clock.
extern std::function<void(uint32 pin)> onRead;
void Reset();
std::vector<Write> WritesTo(uint32 pin);
}  // namespace fake
