/*
 * Stands in for the OS: each service logs its own name in the stub spy and, where a test needs it,
 * keeps its argument in a vector. RecordedCalls() copies the spy's log in call order. Reset() must
 * run between tests, since all of this state is global.
 */
#include "FakeOs.h"

#include "vecu_Stub.h"

namespace fake_os {
std::vector<TaskType> activated;
std::vector<TickType> scheduleTableOffsets;
std::vector<CounterType> incrementedCounters;
StatusType startScheduleTableResult = E_OK;

void Reset() {
  activated.clear();
  scheduleTableOffsets.clear();
  incrementedCounters.clear();
  startScheduleTableResult = E_OK;
  VecuStubSpy_Clear();
  // A hook left installed would run during the next test's calls.
  VecuStubSpy_SetHook(nullptr);
}
}  // namespace fake_os

std::vector<std::string> RecordedCalls() {
  std::vector<std::string> calls;
  for (uint32 i = 0; i < VecuStubSpy_Count(); ++i) {
    calls.emplace_back(VecuStubSpy_At(i));
  }
  return calls;
}

extern "C" {
// The configured objects, so that the handles of Os.h resolve.
const Os_TaskType Os_const_tasks0[OS_NUM_TASKS] = {};
const Os_CounterType Os_const_counters[2] = {};
const Os_ScheduleTableType Os_const_scheduletables[1] = {};

void Os_SuspendOSInterrupts(void) { VecuStubSpy_Record(__func__); }
void Os_ResumeOSInterrupts(void) { VecuStubSpy_Record(__func__); }

StatusType Os_ActivateTask(TaskType task) {
  VecuStubSpy_Record(__func__);
  fake_os::activated.push_back(task);
  return E_OK;
}

StatusType Os_StartScheduleTableRel(ScheduleTableType table, TickType offset) {
  VecuStubSpy_Record(__func__);
  // Offsets of other tables are dropped; such a start shows only as a logged name.
  if (table == Rte_ScheduleTable) {
    fake_os::scheduleTableOffsets.push_back(offset);
  }
  return fake_os::startScheduleTableResult;
}

StatusType Os_IncrementCounter(CounterType counter) {
  VecuStubSpy_Record(__func__);
  fake_os::incrementedCounters.push_back(counter);
  return E_OK;
}
}
