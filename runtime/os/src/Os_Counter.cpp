// Counters, the schedule table with its expiry processing, and the time
// metering queries over the meters that dispatch and interrupt entry keep.
#include <cstdint>

#include "Os_ExpiryTable.h"
#include "Os_Internal.h"

using namespace os;

namespace {

// The position word packs two indexes: 2051 is 2 * 1024 + 3, so action byte 2 at expiry point 3.
constexpr uint32 kActionStep = 1024u;       // next action byte in the position word
constexpr uint32 kPointMask = kActionStep - 1u;  // expiry-point index in the position word
// An action byte holds this flag in bit 0 and a task number in bits 1 to 4. 0x07 therefore
// activates task number 3, Os_const_tasks[2], and closes its expiry point. Number 0 is no task but
// the end of the table.
constexpr uint8 kLastActionOfPoint = 0x01u;
constexpr uint8 kTaskNumberShift = 1u;
constexpr uint8 kTaskNumberMask = 0x0Fu;
constexpr CoreIdType kCallingCore = 0xFFu;

Os_MeterInfoType* TaskMeter(TaskType task) { return &task->dynamic->meter; }

Os_MeterInfoType* IsrMeter(ISRType isr) { return &isr->dynamic->meter; }

// Only the low byte counts, so 0x1FF matches as well as 0xFF, while core number 0 does not.
bool IsCallingCore(CoreIdType core) { return (core & 0xFFu) == kCallingCore; }

}  // namespace

namespace os {

// An all-zero record reads as SCHEDULETABLE_STOPPED, so a table needs an explicit start after
// this.
void ResetCounterData() {
  for (const Os_CounterType& counter : Os_const_counters) {
    counter.dynamic->value = 0;
  }
  for (const Os_ScheduleTableType& table : Os_const_scheduletables) {
    *table.dynamic = Os_ScheduleTableDynType{};
  }
}

}  // namespace os

extern "C" {

StatusType Os_IncrementCounter(CounterType counter) {
  ApiEnter(kApiIncrementCounter);
  (void)counter->advincr();
  ApiExit(kApiIncrementCounter);
  return E_OK;
}

StatusType Os_IncrementCounter_periodic_1msec_Counter(void) {
  const Os_imaskType previous = RaiseToOsLevel();
  ApiEnter(kApiIncrementCounter);
  // No limit is compared here; the value wraps with its type, and no schedule table hangs on this
  // counter.
  ++periodic_1msec_Counter->dynamic->value;
  RestoreLevel(previous);
  ApiExit(kApiIncrementCounter);
  return E_OK;
}

StatusType Os_IncrementCounter_Rte_TickCounter(void) {
  const Os_imaskType previous = RaiseToOsLevel();
  ApiEnter(kApiIncrementCounter);
  const CounterType counter = Rte_TickCounter;
  TickType value = counter->dynamic->value;
  // The limit itself is a valid value: with a limit of 999 the counter runs 0 to 999 and then
  // returns to 0, a range of 1000.
  value = value >= counter->base.maxallowedvalue ? 0u : value + 1u;
  counter->dynamic->value = value;

  Os_ScheduleTableDynType* dyn = Rte_ScheduleTable->dynamic;
  // The match is tested for equality after the increment, so an expiry point is due on exactly one
  // tick per turn of the counter.
  if (dyn->state == SCHEDULETABLE_RUNNING && dyn->match == value) {
    Os_PerformEP(Rte_ScheduleTable, dyn, counter->base.maxallowedvalue + 1u);
  }
  // The masks compare as numbers: against a running mask of 0x7, ready bit 0x8 dispatches and 0x4
  // does not. A call from above task level leaves the new tasks ready without dispatching them
  // here.
  if (previous == kTaskLevel && Os_ReadyTasks > Os_RunningTPMask) {
    Os_Dispatch();
  }
  RestoreLevel(previous);
  ApiExit(kApiIncrementCounter);
  return E_OK;
}

void Os_PerformEP(ScheduleTableType table, Os_ScheduleTableDynType* dyn, TickType modulus) {
  // Read before the loop moves the position on: this is the distance from the point now due to the
  // one after it. The end entry has an interval too, which leads a repeating table back to its
  // first point.
  const TickType interval = Os_const_expiry_intervals[dyn->config & kPointMask];
  for (;;) {
    const uint8 action = Os_const_expiry_actions[dyn->config / kActionStep];
    const uint8 number = static_cast<uint8>((action >> kTaskNumberShift) & kTaskNumberMask);
    if (number == 0u) {
      // End of the table: start over or stay stopped.
      dyn->config += 1u;
      dyn->state = SCHEDULETABLE_STOPPED;
      if (!table->repeat) {
        return;
      }
      dyn->config = table->config;
      dyn->state = SCHEDULETABLE_RUNNING;
      break;
    }
    dyn->config += kActionStep;
    Os_ActivateTaskKL(Os_const_tasks[number - 1u]);
    if ((action & kLastActionOfPoint) != 0u) {
      dyn->config += 1u;
      // A table that is no longer running after the activation keeps its old match; a new start
      // computes a fresh one.
      if (dyn->state != SCHEDULETABLE_RUNNING) {
        return;
      }
      break;
    }
  }
  // Adds the interval modulo the counter range without overflowing. With modulus 1000, match 980
  // and interval 30, 980 is not below 970, so the result is 980 - 1000 + 30 = 10. A full 32-bit
  // range passes modulus 0, and unsigned wrapping still gives the right sum. The interval must not
  // exceed the range.
  dyn->match = dyn->match < modulus - interval ? dyn->match + interval
                                               : dyn->match - modulus + interval;
}

// Counter 990 plus 30 ticks in a range of 1000 gives match 20. Zero ticks give the present value,
// which the tick reaches only after a full turn, because it increments before it compares.
void Os_CounterRelativeStart(CounterType counter, TickType ticks, TickType* match) {
  // Held modulo the counter's range, however far the start lies ahead.
  const uint64_t range = static_cast<uint64_t>(counter->base.maxallowedvalue) + 1u;
  *match = static_cast<TickType>((counter->dynamic->value + static_cast<uint64_t>(ticks)) % range);
}

// Only a stopped table can be started; otherwise the error is logged and the running position and
// match stay untouched.
StatusType Os_StartScheduleTableRel(ScheduleTableType table, TickType offset) {
  const OsLevelService service(kApiStartScheduleTableRel);
  Os_ScheduleTableDynType* dyn = table->dynamic;
  StatusType result = E_OK;
  if (dyn->state != SCHEDULETABLE_STOPPED) {
    Os_ErrorLog(E_OS_STATE, OSServiceId_StartScheduleTableRel,
                static_cast<Os_BiggestType>(reinterpret_cast<std::uintptr_t>(table)), offset, 0);
    result = E_OS_STATE;
  } else {
    dyn->next = nullptr;
    dyn->config = table->config;
    // The sum is formed and reduced in 64 bits because a large offset plus the initial delay can
    // pass 32 bits, and cutting it off before the modulo would shift the start.
    const uint64_t ticks = static_cast<uint64_t>(table->initial) + offset;
    const uint64_t range = static_cast<uint64_t>(table->counter->base.maxallowedvalue) + 1u;
    Os_CounterRelativeStart(table->counter, static_cast<TickType>(ticks % range), &dyn->match);
    dyn->state = SCHEDULETABLE_RUNNING;
  }
  return result;
}

// Position and match are left as they are, since the next start reloads both. Stopping a stopped
// table is logged and answered with E_OS_NOFUNC.
StatusType Os_StopScheduleTable(ScheduleTableType table) {
  const OsLevelService service(kApiStopScheduleTable);
  Os_ScheduleTableDynType* dyn = table->dynamic;
  StatusType result = E_OK;
  if (dyn->state != SCHEDULETABLE_STOPPED) {
    dyn->state = SCHEDULETABLE_STOPPED;
  } else {
    Os_ErrorLog(E_OS_NOFUNC, OSServiceId_StopScheduleTable,
                static_cast<Os_BiggestType>(reinterpret_cast<std::uintptr_t>(table)), 0, 0);
    result = E_OS_NOFUNC;
  }
  return result;
}

StatusType Os_GetCounterValue(CounterType counter, TickType* value) {
  const OsLevelService service(kApiGetCounterValue);
  *value = counter->dynamic->value;
  return E_OK;
}

// The caller passes its earlier reading in value and gets the current one back in the same place.
// With a limit of 999, an old reading of 990 and a current one of 5 give 5 + 999 + 1 - 990 = 15.
// Whole turns in between go unnoticed.
StatusType Os_GetElapsedCounterValue(CounterType counter, TickType* value, TickType* elapsed) {
  const OsLevelService service(kApiGetElapsedCounterValue);
  const TickType old = *value;
  const TickType now = counter->dynamic->value;
  *value = now;
  // Unsigned arithmetic: for a counter whose range is all of 32 bits the
  // wrap term max + 1 is 0 and the difference wraps by itself.
  *elapsed = old <= now ? now - old : now + counter->base.maxallowedvalue + 1u - old;
  return E_OK;
}

StatusType Os_GetTaskActivationTime(TaskType task, Os_StopwatchTickType* time) {
  const OsLevelService service(kApiGetTaskActivationTime);
  *time = task->dynamic->last_activation;
  return E_OK;
}

// Adds the time not yet charged to the stored total, so Os_CurrentMeteredObject must already point
// to a meter.
Os_StopwatchTickType Os_GetElapsedTime(void) {
  const OsLevelService service(kApiGetElapsedTime);
  const Os_MeterInfoType* meter = Os_CurrentMeteredObject;
  return meter->cumulative + (Os_Cbk_GetStopwatch() - meter->previous);
}

// Returns charged time only; the part of a current run since the last charge is missing. An
// invalid handle yields 0.
Os_StopwatchTickType Os_GetTaskElapsedTime(TaskType task) {
  ApiEnter(kApiGetTaskElapsedTime);
  const Os_StopwatchTickType result = Os_IsTaskValid(task) ? TaskMeter(task)->cumulative : 0u;
  ApiExit(kApiGetTaskElapsedTime);
  return result;
}

Os_StopwatchTickType Os_GetISRElapsedTime(ISRType isr) {
  ApiEnter(kApiGetISRElapsedTime);
  const Os_StopwatchTickType result = Os_IsISRValid(isr) ? IsrMeter(isr)->cumulative : 0u;
  ApiExit(kApiGetISRElapsedTime);
  return result;
}

Os_StopwatchTickType Os_GetIdleElapsedTime(CoreIdType core) {
  const OsLevelService service(kApiGetIdleElapsedTime);
  Os_StopwatchTickType result = 0;
  if (IsCallingCore(core)) {
    result = Os_IdleMeter.cumulative;
    // While idle is being metered, its open stretch is added: a total of 500, last charged at 1200
    // and read at 1260, gives 560.
    if (Os_CurrentMeteredObject == &Os_IdleMeter) {
      result += Os_Cbk_GetStopwatch() - Os_IdleMeter.previous;
    }
  }
  return result;
}

// Clears the total alone; the longest run and the last charging time stay. The handle must be
// valid, as it is not checked here.
StatusType Os_ResetTaskElapsedTime(TaskType task) {
  const OsLevelService service(kApiResetTaskElapsedTime);
  TaskMeter(task)->cumulative = 0;
  return E_OK;
}

StatusType Os_ResetISRElapsedTime(ISRType isr) {
  const OsLevelService service(kApiResetISRElapsedTime);
  IsrMeter(isr)->cumulative = 0;
  return E_OK;
}

StatusType Os_ResetIdleElapsedTime(CoreIdType core) {
  const OsLevelService service(kApiResetIdleElapsedTime);
  if (IsCallingCore(core)) {
    Os_IdleMeter.cumulative = 0;
    // Moving the charging time to now keeps idle time from before the reset out of the new total.
    // For a core value that does not match, nothing changes and the result is still E_OK.
    Os_IdleMeter.previous = Os_Cbk_GetStopwatch();
  }
  return E_OK;
}

}  // extern "C"
