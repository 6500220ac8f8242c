// Recording fakes of the OS services that the task bodies and the start-up
// stubs call. Each records its name into the stub spy's buffer.
#pragma once

#include <string>
#include <vector>

#include "Os.h"

namespace fake_os {
extern std::vector<TaskType> activated;
extern std::vector<TickType> scheduleTableOffsets;
extern std::vector<CounterType> incrementedCounters;
extern StatusType startScheduleTableResult;
void Reset();
}  // namespace fake_os

// The calls recorded since the last VecuStubSpy_Clear().
std::vector<std::string> RecordedCalls();
