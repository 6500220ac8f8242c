/*
 * Publishes the kernel's state through two virtual devices that tools can poll. Constructing the
 * OsMonitor object registers it, creates the core device as its child and hooks a counter into the
 * idle chain. On a poll, a handler reads the kernel's variables directly, without a lock, and
 * packs them into the event, so a value is a snapshot of that moment. Handlers, event descriptions
 * and the event ids in the header go together by position, and so do the name lists and the
 * kernel's object tables; a change to one needs the same change in the others.
 */
#include "OsMonitor.h"

#include <cstdio>

#include "Os.h"
#include "vecu_init_order.h"

namespace {

constexpr const char kPoll[] = "Poll";
constexpr uint32_t kTableCounterRteTick = 1;  // position of Rte_TickCounter in the counter words
constexpr uint32_t kTickModulus = 0xFFFFu;    // Rte_TickCounter wraps at 65536

// Same order as Os_const_isrs, because OnIsr turns the event's position straight into an index of
// that table.
constexpr const char* kIsrEvents[OS_NUM_ISRS] = {
    "ISR_oxu_oss_osinterrupt", "ISR_MCAN0I0", "ISR_MCAN1I0",   "ISR_RLIN_Rx",
    "ISR_RLIN_Status",         "ISR_RLIN_Tx", "ISR_FLX0LINE0", "ISR_FLX0TIMER0",
};

// Same order as Os_const_tasks, which OnTask indexes in the same way.
constexpr const char* kTaskEvents[OS_NUM_TASKS] = {
    "Task_Cont_BswStart_10ms", "Task_Cont_SBTLwiRte_10ms", "Task_Os_Task_1000ms", "Task_Os_Task_100ms",
    "Task_Os_Task_25ms",       "Task_Os_Task_20ms",        "Task_Os_Task_10ms",   "Task_Cont_SBTLwiRte_MSE",
    "Task_Os_Task_5ms",        "Task_Os_Task_2ms",         "Task_Os_Task_MSE",    "Task_Os_Task_Init",
};

constexpr const char kTaskNames[] =
    "Cont_BswStart_10ms,Cont_SBTLwiRte_10ms,Os_Task_1000ms,Os_Task_100ms,Os_Task_25ms,Os_Task_20ms,Os_Task_10ms,"
    "Cont_SBTLwiRte_MSE,Os_Task_5ms,Os_Task_2ms,Os_Task_MSE,Os_Task_Init";

// The position in the list is the error code, starting with OK at 0, since OnLastError sends the
// bare number.
constexpr const char kLastErrors[] =
    "OK|ACCESS|CALLEVEL|ID|LIMIT|NOFUNC|RESOURCE|STATE|VALUE|SERVICEID|ILLEGAL_ADDRESS|MISSINGEND|DISABLEDINT|"
    "STACKFAULT|PROTECTION_MEMORY|PROTECTION_TIME|PROTECTION_ARRIVAL|PROTECTION_LOCKED|PROTECTION_EXCEPTION|CORE|"
    "SPINLOCK|INTERFERENCE_DEADLOCK|NESTING_DEADLOCK|SYS_NO_RESTART|SYS_RESTART|SYS_OVERRUN";

// Values are positions in the State list of the task events. That list also has Waiting, which
// OnTask does not report.
enum TaskState : uint32_t { kSuspended = 0, kReady = 1, kRunning = 2 };

bool TableRunning(const Os_ScheduleTableDynType* dyn) { return dyn->state != SCHEDULETABLE_STOPPED; }

// Ticks from the counter's value to the table's next expiry point.
uint32_t TicksToExpiry(const Os_ScheduleTableDynType* dyn) {
  // The mask makes the difference right across the wrap: with match 5 and value 65530 the result
  // is 11. Equal values give 0.
  return (dyn->match - Rte_TickCounter->dynamic->value) & kTickModulus;
}

// 1 plus the object's index in its table, 0 for none.
template <class T, std::size_t N>
uint32_t NumberOf(const T* object, const T* const (&table)[N]) {
  // Compares pointers, so nullptr (nothing running) falls through to 0, the None entry of the
  // event's list.
  for (std::size_t i = 0; i < N; ++i) {
    if (table[i] == object) return static_cast<uint32_t>(i + 1);
  }
  return 0;
}

// Os_const_isrs holds the objects themselves rather than pointers to them, so NumberOf does not
// fit and the address of each element is compared.
uint32_t IsrNumber(ISRType isr) {
  for (std::size_t i = 0; i < OS_NUM_ISRS; ++i) {
    if (&Os_const_isrs[i] == isr) return static_cast<uint32_t>(i + 1);
  }
  return 0;
}

// Describes the three values that both counter handlers pass to SetValue; their order there must
// match the order of the outputs here.
void AddCounterEvent(VirtualDevice::EventList& events, const char* name) {
  events.Add(name, "Get Counter Status", kPoll)
      .Out("State", "State is Active if the Counter has active Alarms or ScheduleTables", "Inactive|Active")
      .Out("Value", "Current Tick value", "%u")
      .Out("Next", "Ticks to next alarm/expiry", "%u");
}

}  // namespace

// ---- OsCore ----------------------------------------------------------------

OsCore::OsCore(woboDevID parent, unsigned core) : parent_(parent), core_(core) {
  std::snprintf(physicalCore_, sizeof physicalCore_, "%d", static_cast<int>(core));
  char name[16];
  // Core 0 becomes "OsCore0". The buffer has room for nine digits, and snprintf cuts off anything
  // longer.
  std::snprintf(name, sizeof name, "OsCore%u", core);
  RegisterAs(name);
}

void OsCore::GetDeviceInfo(OptList& info) {
  info.Add("Type", "OSMonitorCore");
  info.Add("Description", "Monitor internal OS Core state.");
  info.Add("Version", "5.5.8");
  info.Add("PhysicalCore", physicalCore_);
}

void OsCore::GetDeviceActions(ActionList& actions) {
  AddActionHandler(&OsCore::OnIdleCount);
  actions.Add("IdleCount", "Change the count of calls to woboIsIdle()", "").In("Count", "New value", "%u");
}

// Each handler is added right before the event it serves, in the order of ids 1 to 6 in the
// header. A new event belongs at the end, or the later ids shift.
void OsCore::GetDeviceEvents(EventList& events) {
  AddEventHandler(&OsCore::OnParent);
  events.Add("_Parent", "ID of the OS this device", kPoll).Out("Id", "Parent ID", "%u");
  AddEventHandler(&OsCore::OnIdleCountEvent);
  events.Add("IdleCount", "Count of calls to woboIsIdle() from Os_Cbk_Idle()", kPoll)
      .Out("Count", "Number of calls", "%u");
  AddEventHandler(&OsCore::OnCurrentApplication);
  events.Add("CurrentApplication", "The application ID", kPoll).Out("Name", "OS Application name", "None|");
  AddEventHandler(&OsCore::OnLastError);
  events.Add("LastError", "The most recent API error code", kPoll).Out("Value", "Error ID", kLastErrors);
  AddEventHandler(&OsCore::OnRunningTask);
  events.Add("RunningTask", "The task that is running", kPoll)
      .Out("Name", "Task name",
           "None|Cont_BswStart_10ms|Cont_SBTLwiRte_10ms|Os_Task_1000ms|Os_Task_100ms|Os_Task_25ms|Os_Task_20ms|"
           "Os_Task_10ms|Cont_SBTLwiRte_MSE|Os_Task_5ms|Os_Task_2ms|Os_Task_MSE|Os_Task_Init");
  AddEventHandler(&OsCore::OnRunningISR);
  events.Add("RunningISR", "The category 2 ISR that is running", kPoll)
      .Out("Name", "ISR name",
           "None|oxu_oss_osinterrupt|MCAN0I0|MCAN1I0|RLIN_Rx|RLIN_Status|RLIN_Tx|FLX0LINE0|FLX0TIMER0");
}

// Overwrites the count, so a tool can restart it from any value; idle passes after this count on
// from there. Relaxed order is enough because no other data depend on the counter.
woboErrType OsCore::OnIdleCount(const woboAction& action) {
  idleCount_.store(UnsignedValueFor(action), std::memory_order_relaxed);
  return WOBO_OK;
}

woboErrType OsCore::OnParent(woboEvent& event) {
  SetValue(event, parent_);
  return WOBO_OK;
}

woboErrType OsCore::OnIdleCountEvent(woboEvent& event) {
  SetValue(event, IdleCount());
  return WOBO_OK;
}

// Reports a constant 0, which picks None, the only name in this event's list.
woboErrType OsCore::OnCurrentApplication(woboEvent& event) {
  SetValue(event, uint8_t{0});
  return WOBO_OK;
}

woboErrType OsCore::OnLastError(woboEvent& event) {
  SetValue(event, static_cast<uint8_t>(Os_OrtiLastError));
  return WOBO_OK;
}

// Gives 1 for the first entry of Os_const_tasks and 0 for none. The names in the event's list have
// to follow that table's order. During an ISR this is still the interrupted task.
woboErrType OsCore::OnRunningTask(woboEvent& event) {
  SetValue(event, NumberOf(Os_RunningTask, Os_const_tasks));
  return WOBO_OK;
}

// With nested ISRs this is the innermost one, as Os_ISRWrapper puts the outer one back when the
// inner one ends.
woboErrType OsCore::OnRunningISR(woboEvent& event) {
  SetValue(event, IsrNumber(Os_RunningISR));
  return WOBO_OK;
}

// Passes for cores other than 0 are not counted, as there is one core device.
woboBoolean OSIdleHandler::Idle(unsigned core) {
  if (core == 0) core_->CountIdle();
  return 0;
}

// ---- OsMonitor -------------------------------------------------------------

OsMonitor::OsMonitor(const char* name) {
  // The order matters: the core device is given this device's id as its parent, and the idle
  // handler needs the core device to exist before the idle chain can call it.
  RegisterAs(name);
  core_ = new OsCore(GetID(), 0);
  idle_ = new OSIdleHandler(core_);
  woboIdleSubscriber::Subscribe(idle_);
}

// The core device and the idle handler stay: the library and the idle chain
// may still refer to them while the process ends.
OsMonitor::~OsMonitor() = default;

// Fixed text, not read from the kernel: when the configured ISRs, tasks, counters, tables or
// resources change, these lists must be edited too.
void OsMonitor::GetDeviceInfo(OptList& info) {
  info.Add("Type", "OSMonitor");
  info.Add("Description", "Monitor internal OS state.");
  info.Add("Version", "5.5.8");
  info.Add("AR_Version", "4.2.2");
  info.Add("AR_Status", "Standard");
  info.Add("AR_Scalability", "SC1");
  info.Add("Cat1ISRs",
           "ErrHdlr_EITRAP0,ErrHdlr_EITRAP1,ErrHdlr_FPP_FPI,ErrHdlr_DEBUG,ErrHdlr_FETRAP,ErrHdlr_HVTRAP,ErrHdlr_MAE,"
           "ErrHdlr_MIP_MDP_ITBE_DTLBE,ErrHdlr_PIE,ErrHdlr_RIE,ErrHdlr_UCPOP,ErrHdlr_SYSERR");
  info.Add("Cat2ISRs", "oxu_oss_osinterrupt,MCAN0I0,MCAN1I0,RLIN_Rx,RLIN_Status,RLIN_Tx,FLX0LINE0,FLX0TIMER0");
  info.Add("Tasks", kTaskNames);
  info.Add("Counters", "Rte_TickCounter,periodic_1msec_Counter");
  info.Add("Alarms", "");
  info.Add("ScheduleTables", "Rte_ScheduleTable");
  info.Add("Resources", "RTE_RESOURCE");
  info.Add("Spinlocks", "");
}

// The device offers no actions, so tools cannot change kernel data through it.
void OsMonitor::GetDeviceActions(ActionList&) {}

// The order of these calls has to yield the ids in the header: the mode is 1, the eight ISRs take
// 2 to 9, the twelve tasks 10 to 21, then the two counters 22 and 23 and the table 24.
void OsMonitor::GetDeviceEvents(EventList& events) {
  AddEventHandler(&OsMonitor::OnAppMode);
  events.Add("AppMode", "The current AppMode", kPoll).Out("Value", "AppMode", "None|OSDEFAULTAPPMODE");
  for (const char* isr : kIsrEvents) {
    AddEventHandler(&OsMonitor::OnIsr);
    events.Add(isr, "Get ISR Status", kPoll).Out("Count", "Number of times it has started", "%u");
  }
  for (const char* task : kTaskEvents) {
    AddEventHandler(&OsMonitor::OnTask);
    events.Add(task, "Get Task Status", kPoll)
        .Out("State", "Task state", "Suspended|Ready|Running|Waiting")
        .Out("Count", "Number of times it has started", "%u");
  }
  AddEventHandler(&OsMonitor::OnRteTickCounter);
  AddCounterEvent(events, "Counter_Rte_TickCounter");
  AddEventHandler(&OsMonitor::OnPeriodicCounter);
  AddCounterEvent(events, "Counter_periodic_1msec_Counter");
  AddEventHandler(&OsMonitor::OnScheduleTable);
  events.Add("Table_Rte_ScheduleTable", "Get ScheduleTable Status", kPoll)
      .Out("State", "Running state", "Stopped|Next|Waiting|Running|Synchronous")
      .Out("Next", "Ticks to next expiry. 0 if disabled", "%u")
      .Out("Counter", "Counter driving the ScheduleTable", "None|Rte_TickCounter|periodic_1msec_Counter");
}

woboErrType OsMonitor::OnAppMode(woboEvent& event) {
  SetValue(event, static_cast<uint8_t>(Os_CurrentAppMode));
  return WOBO_OK;
}

woboErrType OsMonitor::OnIsr(woboEvent& event) {
  // One handler serves all ISR events and tells them apart by id: event 4 gives index 2, MCAN1I0.
  // There is no range check, so it must be registered for ids 2 to 9 only.
  const unsigned index = event.devEvent - kEventFirstIsr;
  SetValue(event, Os_const_isrs[index].dynamic->count);
  return WOBO_OK;
}

woboErrType OsMonitor::OnTask(woboEvent& event) {
  // Event 12 gives index 2, Os_Task_1000ms; valid only for ids 10 to 21.
  const unsigned index = event.devEvent - kEventFirstTask;
  const TaskType task = Os_const_tasks[index];
  uint32_t state = kSuspended;
  // Tested before the ready bit, because a running task keeps that bit set. A preempted task is no
  // longer Os_RunningTask and so shows as Ready.
  if (Os_RunningTask == task) {
    state = kRunning;
  } else if ((Os_ReadyTasks & task->pset) != 0) {
    state = kReady;
  }
  SetValue(event, state, task->dynamic->count);
  return WOBO_OK;
}

// The schedule table decides whether this counter is active. While the table is stopped its match
// value is not used and Next is 0.
woboErrType OsMonitor::OnRteTickCounter(woboEvent& event) {
  const Os_ScheduleTableDynType* table = Rte_ScheduleTable->dynamic;
  const bool active = TableRunning(table);
  SetValue(event, active ? 1u : 0u, Rte_TickCounter->dynamic->value, active ? TicksToExpiry(table) : 0u);
  return WOBO_OK;
}

// State and Next are constant here, Inactive and 0; only the tick value comes from the kernel.
woboErrType OsMonitor::OnPeriodicCounter(woboEvent& event) {
  SetValue(event, 0u, periodic_1msec_Counter->dynamic->value, 0u);
  return WOBO_OK;
}

// The state goes out as the kernel's own number, so the event's State list must follow the
// SCHEDULETABLE values. Next is 0 when stopped, but also at the moment when the counter has
// reached the expiry point.
woboErrType OsMonitor::OnScheduleTable(woboEvent& event) {
  const Os_ScheduleTableDynType* table = Rte_ScheduleTable->dynamic;
  const bool running = TableRunning(table);
  SetValue(event, static_cast<uint32_t>(table->state), running ? TicksToExpiry(table) : 0u, kTableCounterRteTick);
  return WOBO_OK;
}

// Static initialisation runs the constructor and so registers both devices; VECU_INIT_OS_MONITOR
// sets its place among the other objects ordered this way.
VECU_INIT_ORDER(VECU_INIT_OS_MONITOR) OsMonitor OsMonitorInstance("OsMonitor");

// Does no set-up of its own, so repeated calls are harmless and give the same pointer.
OsMonitor* EnableOsMonitor() { return &OsMonitorInstance; }
