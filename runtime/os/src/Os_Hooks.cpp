// The OS bound to this ECU and to the virtual machine: hooks and callbacks
// of the kernel, the target layer over the interrupt controller, the trap
// handlers and the idle loop.
#include "EcuM.h"
#include "Ecu_Shutdown.h"
#include "Os_Internal.h"
#include "kvo_Runtime.h"
#include "woboClock.h"
#include "woboTickCounter.h"

namespace {

constexpr woboUInt kStopwatchRate = 80000000u;  // 12.5 ns per tick
constexpr woboUInt kLastEnabledVector = 31u;
constexpr uint8 kLastTargetVector = 33u;
constexpr wobomillisecond kIdleStepMs = 5u;

woboDevID CallingCoreController() {
  const woboUInt core = woboGetCoreID();
  return core == 0 ? static_cast<woboDevID>(WOBO_ICU_CORE0_ID) : woboGetCoreICUID(core);
}

woboAction ControllerAction(woboDevID controller, woboActionID id, woboUInt vector) {
  woboAction action{};
  action.devID = controller;
  action.devAction = id;
  action.devActionLen = sizeof(woboUInt);
  action.devActionData = nullptr;
  action.devEmbeddedData.uVal = vector;
  return action;
}

// One action on a vector of the controller of core 0; a vector out of range
// or a refused action halts with the caller's location.
void TargetAction(woboActionID id, uint8 vector, unsigned long line) {
  if (vector == 0 || vector > kLastTargetVector) {
    vAssertCalled(line, __FILE__);
    return;
  }
  woboAction action = ControllerAction(WOBO_ICU_CORE0_ID, id, vector);
  if (woboSendAction(WOBO_ICU_CORE0_ID, &action) != WOBO_OK) {
    vAssertCalled(line, __FILE__);
  }
}

// Spins for ever; only a debugger clearing the flag lets it return.
void Halt() {
  woboSystemClock_ApplicationHalted();
  static volatile bool halted = true;
  while (halted) {
  }
}

}  // namespace

extern "C" {

void StartupHook(void) {
  EcuM_StartupTwo();
  const woboUInt counters = VECU_GetNrCounters();
  for (woboUInt i = 0; i < counters; ++i) {
    (void)VECU_Counter_Start(i);
  }
  TargetEnableInterrupts();
}

void ShutdownHook(StatusType Error) { (void)Error; }

void ErrorHook(StatusType Error) {
  (void)Error;
  // The kernel keeps the error; the hook only looks at who was running.
  TaskType task = nullptr;
  if (Os_GetISRID() == nullptr) {
    (void)Os_GetTaskID(&task);
  }
}

void Os_Cbk_TaskStart(TaskType task) { kvo_Runtime_TaskStart(task); }
void Os_Cbk_TaskEnd(TaskType task) { kvo_Runtime_TaskEnd(task); }
void Os_Cbk_ISRStart(ISRType isr) { kvo_Runtime_IsrStart(isr); }
void Os_Cbk_ISREnd(ISRType isr) { kvo_Runtime_IsrEnd(isr); }

Os_StopwatchTickType Os_Cbk_GetStopwatch(void) { return TargetReadClock(kStopwatchRate); }

AccessType Os_Cbk_CheckMemoryAccess(Os_ApplicationType Application, TaskType TaskID, ISRType ISRID,
                                    MemoryStartAddressType Address, MemorySizeType Size) {
  (void)Application;
  (void)TaskID;
  (void)ISRID;
  (void)Address;
  (void)Size;
  return 0;
}

// Idles until the run is to end (SIGINT, SIGTERM), then shuts the ECU down
// in order and ends the run. The clock no longer ticks at that point, so the
// shutdown runs here on its own; the library's stop grace ends the run
// anyway when the shutdown does not come back.
boolean Os_Cbk_Idle(void) {
  while (!woboIsAppFinished()) {
    woboIsIdle(kIdleStepMs);
  }
  Ecu_OrderlyShutdown();
  woboTerminate();
  return TRUE;
}

CoreIdType Os_Get_CoreID(void) { return 0; }

void TargetEnableInterrupts(void) {
  const woboDevID controller = CallingCoreController();
  for (woboUInt vector = 1; vector <= kLastEnabledVector; ++vector) {
    woboAction action = ControllerAction(controller, WOBO_ICU_ACTION_ENABLE, vector);
    if (woboSendAction(controller, &action) != WOBO_OK) {
      vAssertCalled(__LINE__, __FILE__);
    }
  }
}

void TargetEnableInterrupt(uint8 interruptNr) {
  TargetAction(WOBO_ICU_ACTION_ENABLE, interruptNr, __LINE__);
}

void TargetDisableInterrupt(uint8 interruptNr) {
  TargetAction(WOBO_ICU_ACTION_DISABLE, interruptNr, __LINE__);
}

void TargetClearPendingFlags(uint8 isrNumber) {
  TargetAction(WOBO_ICU_ACTION_CLEAR, isrNumber, __LINE__);
}

// The pending vectors of core 0 as a mask, bit n - 1 for vector n: the
// controller answers the mask to a read without a vector number.
woboEvent TargetGetPendingInterrupts(void) {
  woboEvent event{};
  event.devID = WOBO_ICU_CORE0_ID;
  event.devEvent = WOBO_ICU_EVENT_PENDING;
  event.devEventLen = 0;
  event.devEventData = nullptr;
  if (woboGetState(WOBO_ICU_CORE0_ID, &event) != WOBO_OK) {
    vAssertCalled(__LINE__, __FILE__);
  }
  return event;
}

woboUInt TargetReadClock(woboUInt desired_ticks_per_s) { return woboReadHPTime(desired_ticks_per_s); }

#define OS_TRAP_HANDLER(name)                          \
  void name(woboAppTag tag, woboIntPriority oldIPL) { \
    (void)tag;                                         \
    (void)oldIPL;                                      \
    Halt();                                            \
  }
OS_TRAP_HANDLER(ErrHdlr_SYSERR)
OS_TRAP_HANDLER(ErrHdlr_HVTRAP)
OS_TRAP_HANDLER(ErrHdlr_FETRAP)
OS_TRAP_HANDLER(ErrHdlr_EITRAP0)
OS_TRAP_HANDLER(ErrHdlr_EITRAP1)
OS_TRAP_HANDLER(ErrHdlr_RIE)
OS_TRAP_HANDLER(ErrHdlr_FPP_FPI)
OS_TRAP_HANDLER(ErrHdlr_UCPOP)
OS_TRAP_HANDLER(ErrHdlr_MIP_MDP_ITBE_DTLBE)
OS_TRAP_HANDLER(ErrHdlr_PIE)
OS_TRAP_HANDLER(ErrHdlr_DEBUG)
OS_TRAP_HANDLER(ErrHdlr_MAE)
OS_TRAP_HANDLER(IND_OXUNotImpIntp)
#undef OS_TRAP_HANDLER

}  // extern "C"
