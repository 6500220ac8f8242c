// The process's call layer over the virtual-machine library: the loader and
// one wrapper per entry point. Every other part of the process calls these,
// never the library directly.
#pragma once

#include "woboVM_Types.h"

extern "C" {

// Loader.
void woboLoadVM();
void woboUnloadVM();

// Wrappers, in the order of the entry-point table.
woboErrType woboSendAction(woboDevID dev, woboAction* action);
woboErrType woboRaiseEvent(woboDevID dev, woboEvent* event);
woboErrType woboGetState(woboDevID dev, woboEvent* event);
woboInt woboEventRegister(woboDevID dev, woboEventID event, woboEventNotify notify, void* tag);
woboErrType woboEventUnregister(woboInt handle);
woboErrType woboHookEvent(woboDevID dev, woboEventID event, woboBoolean publish);
woboErrType woboHookEventNotifications(woboEventNotify notify, void* tag);
woboInt woboStart();
woboInt woboStartCore(woboUInt core);
woboDevID woboGetCoreICUID(woboUInt core);
void woboTerminate();
void woboReset();
void woboEnterUninterruptibleSection();
void woboLeaveUninterruptibleSection();
void woboEnterGlobalUninterruptibleSection();
void woboLeaveGlobalUninterruptibleSection();
// The OS idle step: drops the IPL, runs the idle subscribers, idles the library.
// It returns also once the run is to end: the idle hook then shuts down.
void woboIsIdle(wobomillisecond msecs);
// Idles the library; once the run is to end, ends it: at once on core 0's
// application thread, after 5 s on any other.
void woboYield(wobomillisecond msecs);
void woboLowPowerIdleEnable(woboBoolean flag);
woboBoolean woboLowPowerIdleEnabled();
void woboLowPowerIdle();
// Ends the application thread's idle wait (or its next one, when it is not
// waiting yet); from any thread. Whether the library can: one without the
// entry leaves the thread in the wait until its time is up.
void woboWakeIdle();
woboBoolean woboCanWakeIdle();
woboErrType woboSpawnThread(woboThreadFunc func);
void woboInitialize(int argc, const woboTextPtr* argv, const woboVectorTable* vecTable);
woboInt woboAddCore(const woboVectorTable* vecTable);
woboUInt woboGetCoreID();
woboDevID woboRegisterVirtualDevice(woboTextPtr name, woboTextPtr info, woboTextPtr events,
                                    woboTextPtr actions, woboActionCallback onAction,
                                    woboStateCallback onState, void* tag);
woboBoolean woboIsAppThread();
woboBoolean woboIsAppFinished();
woboBoolean woboIsAppRunning();
woboBoolean woboNoneUserThread();
woboUInt woboCoreCount();
void* woboOSGetUserStackBase();
volatile woboBoolean* woboOSSetInterruptDeferVar(volatile woboBoolean* var);
woboIntPriority woboOSSetIPL(woboIntPriority level);
woboIntPriority woboOSGetIPL();
void woboOSSetIrqMask(woboVecNumber vector);
void woboOSClearIrqMask(woboVecNumber vector);
void woboOSSetIrqPending(woboVecNumber vector);
void woboOSClearIrqPending(woboVecNumber vector);
woboBoolean woboOSIsIrqPending(woboVecNumber vector);

// High-resolution time base (monotonic clock since the library was loaded).
woboUInt woboReadHPTime(woboUInt desired_ticks_per_s);
woboUInt woboReadHPCycles();

// The assertion halt: masks interrupts, logs, and spins until a debugger
// releases it.
void vAssertCalled(unsigned long ulLine, const char* pcFileName);

// The process entry's side (runtime/entry): the application entries handed to
// the library and the road of the application thread.
void startApp();
void startSlaveCore();
void wobo_app_main();
int main_norva();
void InitializeDevices();
void TargetInit();

}  // extern "C"

// Releases the library when the process ends through the runtime's exit
// handlers (never on the normal road, which ends with _exit).
class woboCoreCleanup {
 public:
  woboCoreCleanup() = default;
  woboCoreCleanup(const woboCoreCleanup&) = delete;
  woboCoreCleanup& operator=(const woboCoreCleanup&) = delete;
  ~woboCoreCleanup();
};
extern woboCoreCleanup cleaner;

// Interrupt-controller ids per core and per vector (vector n at index n).
extern woboDevID Os_ICUForCore[1];
extern woboDevID Os_ICUForInterruptVector[33];
extern const uint16_t Os_CoreIdForInterruptVector[33];
extern volatile woboBoolean WOBO_DEBUG_DEFER_INTERRUPTS;
