// The library's entry points: thin calls on the one machine of the process.
// The machine is built on first use, so devices can register right after
// the library is loaded; it lives until the process ends.
#include "Machine.h"
#include "woboVM_Entry.h"

namespace {

// The static holds only a pointer and nothing deletes the machine, so its destructor, which joins
// application threads, does not run at process exit.
wobovm::Machine& vm() {
  static wobovm::Machine* const machine = new wobovm::Machine();
  return *machine;
}

}  // namespace

extern "C" {

woboErrType _SendAction(woboDevID dev, woboAction* action) { return vm().sendAction(dev, action); }

woboErrType _RaiseEvent(woboDevID dev, woboEvent* event) { return vm().raiseEvent(dev, event); }

woboErrType _GetState(woboDevID dev, woboEvent* event) { return vm().getState(dev, event); }

// Handles start at 1, so 0 means failure: a null notify or no free observer slot.
woboInt _EventRegister(woboDevID dev, woboEventID event, woboEventNotify notify, void* tag) {
  return vm().eventRegister(dev, event, notify, tag);
}

woboErrType _EventUnregister(woboInt handle) { return vm().eventUnregister(handle); }

// A publish of 0 withholds the event from the tool server's subscribers only; registered observers
// and the hook still get it.
woboErrType _HookEvent(woboDevID dev, woboEventID event, woboBoolean publish) {
  return vm().hookEvent(dev, event, publish);
}

woboErrType _HookEventNotifications(woboEventNotify notify, void* tag) {
  return vm().hookEventNotifications(notify, tag);
}

// Blocks the caller until the run ends; returns -1 at once before _Initialize has succeeded.
woboInt _Start(void) { return vm().start(); }

// Core 0 blocks as in _Start; another core gets its own thread and the call returns 1 immediately.
woboInt _StartCore(woboUInt core) { return vm().startCore(core); }

woboDevID _GetCoreICUID(woboUInt core) { return vm().coreIcuId(core); }

void _Terminate(void) { vm().terminate(); }

void _Reset(void) { vm().terminate(); }

void _EnterUninterruptibleSection(void) { vm().enterSection(); }

void _LeaveUninterruptibleSection(void) { vm().leaveSection(); }

void _EnterGlobalUninterruptibleSection(void) { vm().enterGlobalSection(); }

void _LeaveGlobalUninterruptibleSection(void) { vm().leaveGlobalSection(); }

// On an application thread this also delivers pending interrupts, before and after the wait, and
// returns 1 if a handler ran or a tool action came. Other threads get 0.
woboBoolean _IsIdle(wobomillisecond msecs) { return vm().isIdle(msecs); }

void _WakeIdle(void) { vm().endIdleWait(); }

woboErrType _SpawnThread(woboThreadFunc func) { return vm().spawnThread(func); }

woboErrType _Initialize(woboAppEntry entry, int argc, const woboTextPtr* argv,
                        const woboVectorTable* table) {
  return vm().initialize(entry, argc, argv, table);
}

// Returns the new core's index; 0 means failure, as core 0 exists from construction.
woboInt _AddCore(woboAppEntry entry, const woboVectorTable* table) {
  return vm().addCore(entry, table);
}

woboUInt _GetCoreID(void) { return vm().coreId(); }

woboDevID _RegisterVirtualDevice(woboTextPtr name, woboTextPtr info, woboTextPtr events,
                                 woboTextPtr actions, woboActionCallback onAction,
                                 woboStateCallback onState, void* tag) {
  return vm().registerDevice(name, info, events, actions, onAction, onState, tag);
}

woboBoolean _IsAppThread(void) { return vm().isAppThread() ? 1 : 0; }

// Turns 1 as soon as a stop is requested, while the grace time still runs.
woboBoolean _IsAppFinished(void) { return vm().isAppFinished() ? 1 : 0; }

woboBoolean _IsAppRunning(void) { return vm().isAppRunning() ? 1 : 0; }

woboBoolean _NoneUserThread(void) { return vm().isAppThread() ? 0 : 1; }

woboUInt _CoreCount(void) { return vm().coreCount(); }

void* _amOSGetUserStackBase(void) { return vm().userStackBase(); }

volatile woboBoolean* _icuOsSetInterruptDeferVar(volatile woboBoolean* var) {
  return vm().setDeferVar(var);
}

// Returns the previous level. At level 3 a pending vector of priority 3 waits, while one of
// priority 4 can run.
woboIntPriority _icuOSSetIPL(woboIntPriority level) { return vm().setIpl(level); }

woboIntPriority _icuOSGetIPL(void) { return vm().getIpl(); }

// Masking leaves the pending flag alone, so a vector raised meanwhile is delivered once
// _icuOSClearIrqMask enables it.
void _icuOSSetIrqMask(woboVecNumber vector) { vm().setIrqMask(vector); }

void _icuOSClearIrqMask(woboVecNumber vector) { vm().clearIrqMask(vector); }

void _icuOSSetIrqPending(woboVecNumber vector) { vm().setIrqPending(vector); }

void _icuOSClearIrqPending(woboVecNumber vector) { vm().clearIrqPending(vector); }

woboBoolean _icuOSIsIrqPending(woboVecNumber vector) { return vm().isIrqPending(vector) ? 1 : 0; }

}  // extern "C"
