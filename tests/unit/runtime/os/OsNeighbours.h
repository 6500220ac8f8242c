// Recording fakes of what the OS calls outside itself: the task bodies, the
// RTE timer stimulation, the ECU state manager, the tick counters, the
// run-time measurement, the orderly shutdown and the assertion halt.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Os.h"

namespace osfakes {

struct Neighbours {
  // "+name" when a task body starts, "-name" when it returns.
  std::vector<std::string> trace;
  // Runs inside the body of the named task, between "+" and "-".
  std::map<std::string, std::function<void()>> body;
  // Runs inside the RTE timer stimulation, instead of the counter increment.
  std::function<void()> timerStimulation;
  int startupTwoCalls = 0;
  // Runs in the orderly shutdown, after its call is counted.
  std::function<void()> orderlyShutdown;
  int orderlyShutdownCalls = 0;
  std::vector<woboUInt> countersStarted;
  int taskStarts = 0;
  int taskEnds = 0;
  int isrStarts = 0;
  int isrEnds = 0;
  std::vector<unsigned long> assertLines;
};
extern Neighbours neighbours;

// Short name of a task ("2ms", "Cont_BswStart_10ms", "Init", ...).
std::string NameOf(TaskType task);

// Clears the recordings and the bodies.
void ResetNeighbours();

}  // namespace osfakes
