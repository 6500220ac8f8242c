/*
 * Takes the place of the code around the kernel: task bodies, run-time hooks, start-up, shutdown
 * and counters. Each task entry goes through RunTask, which writes to the shared trace and runs
 * the body a test has stored under the task's name. The other functions mostly count their calls
 * or pass control to a callback in the same record. ResetNeighbours therefore has to come before a
 * test installs its bodies and callbacks.
 */
#include "OsNeighbours.h"

#include "kvo_OsCounters.h"
#include "woboVM.h"

namespace osfakes {

Neighbours neighbours;

namespace {
// The periodic tasks count their runs first, as their bodies do.
void RunTask(const char* name, void (*activityCounter)(void) = nullptr) {
  // A preempting task writes its pair between these two marks: +20ms, +2ms, -2ms, -20ms. A body
  // that throws leaves no end mark.
  neighbours.trace.push_back(std::string("+") + name);
  if (activityCounter != nullptr) {
    activityCounter();
  }
  if (auto it = neighbours.body.find(name); it != neighbours.body.end() && it->second) {
    // A copy: the body may replace itself.
    std::function<void()> body = it->second;
    body();
  }
  neighbours.trace.push_back(std::string("-") + name);
}
}  // namespace

std::string NameOf(TaskType task) {
  // The order must match Os_const_tasks0, as the index links the two. The names must equal those
  // passed to RunTask, because tests use them as keys for bodies.
  static const char* const kNames[OS_NUM_TASKS] = {
      "Cont_BswStart_10ms", "Cont_SBTLwiRte_10ms", "1000ms", "100ms", "25ms", "20ms",
      "10ms", "Cont_SBTLwiRte_MSE", "5ms", "2ms", "MSE", "Init"};
  for (unsigned i = 0; i < OS_NUM_TASKS; ++i) {
    if (task == &Os_const_tasks0[i]) {
      return kNames[i];
    }
  }
  // Reached for a null handle or one that is no element of the table.
  return "?";
}

// Drops bodies and callbacks along with the trace and the counts.
void ResetNeighbours() { neighbours = Neighbours{}; }

}  // namespace osfakes

using osfakes::neighbours;

extern "C" {
// The clock learns of a halt; the kernel tests have no clock.
void woboSystemClock_ApplicationHalted(void) {}

void Os_Entry_Cont_BswStart_10ms(void) { osfakes::RunTask("Cont_BswStart_10ms"); }
void Os_Entry_Cont_SBTLwiRte_10ms(void) { osfakes::RunTask("Cont_SBTLwiRte_10ms"); }
void Os_Entry_Os_Task_1000ms(void) { osfakes::RunTask("1000ms", kvo_OsCounters_1000ms); }
void Os_Entry_Os_Task_100ms(void) { osfakes::RunTask("100ms", kvo_OsCounters_100ms); }
void Os_Entry_Os_Task_25ms(void) { osfakes::RunTask("25ms", kvo_OsCounters_25ms); }
void Os_Entry_Os_Task_20ms(void) { osfakes::RunTask("20ms", kvo_OsCounters_20ms); }
void Os_Entry_Os_Task_10ms(void) { osfakes::RunTask("10ms", kvo_OsCounters_10ms); }
void Os_Entry_Cont_SBTLwiRte_MSE(void) { osfakes::RunTask("Cont_SBTLwiRte_MSE"); }
void Os_Entry_Os_Task_5ms(void) { osfakes::RunTask("5ms", kvo_OsCounters_5ms); }
void Os_Entry_Os_Task_2ms(void) { osfakes::RunTask("2ms", kvo_OsCounters_2ms); }
void Os_Entry_Os_Task_MSE(void) { osfakes::RunTask("MSE"); }
void Os_Entry_Os_Task_Init(void) { osfakes::RunTask("Init"); }

void Rte_TimerStimulation(void) {
  // A test's callback replaces the increment, so Rte_TickCounter stands still unless the callback
  // advances it.
  if (neighbours.timerStimulation) {
    neighbours.timerStimulation();
  } else {
    (void)Os_IncrementCounter(Rte_TickCounter);
  }
}

void EcuM_StartupTwo(void) { ++neighbours.startupTwoCalls; }

void Ecu_OrderlyShutdown(void) {
  // Counted before the callback, which thus already sees its own call included.
  ++neighbours.orderlyShutdownCalls;
  if (neighbours.orderlyShutdown) neighbours.orderlyShutdown();
}

// With one counter, the start-up test expects a single start, with id 0.
woboUInt VECU_GetNrCounters(void) { return 1; }

Std_ReturnType VECU_Counter_Start(woboUInt counterId) {
  neighbours.countersStarted.push_back(counterId);
  return E_OK;
}

void kvo_Runtime_TaskStart(TaskType) { ++neighbours.taskStarts; }
void kvo_Runtime_TaskEnd(TaskType) { ++neighbours.taskEnds; }
void kvo_Runtime_IsrStart(ISRType) { ++neighbours.isrStarts; }
void kvo_Runtime_IsrEnd(ISRType) { ++neighbours.isrEnds; }

// Records the halt and returns, so that a test can go on.
void vAssertCalled(unsigned long ulLine, const char*) { neighbours.assertLines.push_back(ulLine); }

}  // extern "C"
