/*
 * Simulates the interrupt controller, IPL and stopwatch that the kernel under test calls into.
 * Raising or enabling a vector, or lowering the IPL, leads to Deliver, which runs the handlers
 * synchronously on the caller's stack. All of it works on the one global vm, so Reset comes first
 * in a case to clear old state and arm the pass budget.
 */
#include "FakeVm.h"

#include <string>

#include "Os.h"
#include "woboVM.h"

namespace fakevm {

Vm vm;

namespace {

woboIntPriority PriorityOf(unsigned vector) {
  // Vectors count from 1 and the table from 0, so vector 0 must not get here.
  return Os_InterruptVectorTable.vectors[vector - 1].priority;
}

void SetLevel(woboIntPriority level) {
  vm.ipl = level;
  vm.iplTrace.push_back(level);
}

// One pass; fires once, the unwinding case runs unbounded to its end.
void Pass() {
  if (vm.passesLeft < 0) {
    return;
  }
  // The throw leaves the count at -1, which Pass reads as unbounded.
  if (vm.passesLeft-- == 0) {
    throw Runaway();
  }
}

}  // namespace

Runaway::Runaway()
    : std::runtime_error("the fake machine ran out of passes: a loop in the kernel never ends (" +
                         std::to_string(kPassBudget) + " calls and deliveries since the case's start)") {}

// Highest priority first, then the lowest vector number.
void Deliver() {
  for (;;) {
    unsigned best = 0;
    for (unsigned v = 1; v <= WOBO_MAX_VECTORS; ++v) {
      // Both comparisons are strict: a vector at the current IPL stays pending, and of two equal
      // priorities the lower number wins.
      if (vm.pending[v] && vm.enabled[v] && PriorityOf(v) > vm.ipl &&
          (best == 0 || PriorityOf(v) > PriorityOf(best))) {
        best = v;
      }
    }
    if (best == 0) {
      return;
    }
    Pass();
    // Cleared before the handler runs, so a raise from inside it counts as a new one.
    vm.pending[best] = false;
    const woboIntPriority saved = vm.ipl;
    SetLevel(PriorityOf(best));
    const woboIntVector& entry = Os_InterruptVectorTable.vectors[best - 1];
    entry.handler(entry.tag, saved);
    // No Deliver needed here: the loop scans again at the restored level.
    SetLevel(saved);
  }
}

void Reset() {
  vm = Vm{};
  vm.passesLeft = kPassBudget;
}

void Raise(unsigned vector) {
  vm.pending[vector] = true;
  Deliver();
}

}  // namespace fakevm

using fakevm::vm;

extern "C" {

woboIntPriority woboOSSetIPL(woboIntPriority level) {
  fakevm::Pass();
  if (vm.beforeNextSetIpl) {
    const std::function<void()> interrupt = std::move(vm.beforeNextSetIpl);
    // Emptied before the call, since the interrupt may itself set the IPL and would otherwise
    // start again.
    vm.beforeNextSetIpl = nullptr;
    interrupt();
  }
  const woboIntPriority previous = vm.ipl;
  fakevm::SetLevel(level);
  if (level < previous) {
    fakevm::Deliver();
  }
  return previous;
}

woboIntPriority woboOSGetIPL() { return vm.ipl; }

woboErrType woboSendAction(woboDevID dev, woboAction* action) {
  fakevm::Pass();
  // Recorded even when sendResult then refuses it; a refused action changes no flag.
  vm.actions.push_back(*action);
  if (vm.sendResult != 0) {
    return vm.sendResult;
  }
  const woboUInt vector = action->devEmbeddedData.uVal;
  if (dev == WOBO_ICU_CORE0_ID && vector >= 1 && vector <= WOBO_MAX_VECTORS) {
    switch (action->devAction) {
      case WOBO_ICU_ACTION_RAISE:
        fakevm::Raise(vector);
        break;
      case WOBO_ICU_ACTION_CLEAR:
        vm.pending[vector] = false;
        break;
      case WOBO_ICU_ACTION_DISABLE:
        // The pending flag survives, so a later enable delivers the interrupt.
        vm.enabled[vector] = false;
        break;
      case WOBO_ICU_ACTION_ENABLE:
        vm.enabled[vector] = true;
        fakevm::Deliver();
        break;
      default:
        break;
    }
  }
  return 0;
}

woboErrType woboGetState(woboDevID, woboEvent* event) {
  fakevm::Pass();
  woboUInt mask = 0;
  for (unsigned v = 1; v <= WOBO_MAX_VECTORS; ++v) {
    mask |= vm.pending[v] ? (1u << (v - 1)) : 0u;
  }
  event->devEmbeddedData.uVal = mask;
  return vm.sendResult;
}

woboUInt woboReadHPTime(woboUInt desired_ticks_per_s) {
  fakevm::Pass();
  // Widened before multiplying: 80,000 ticks at 1,000,000 per second give 1,000, but the product
  // of 80,000,000,000 exceeds 32 bits.
  return static_cast<woboUInt>(static_cast<uint64_t>(vm.now) * desired_ticks_per_s / 80000000u);
}

void woboIsIdle(wobomillisecond) {
  fakevm::Pass();
  ++vm.idleCalls;
}

woboBoolean woboIsAppFinished() {
  fakevm::Pass();
  return vm.finished ? 1 : 0;
}

void woboTerminate() { ++vm.terminateCalls; }

woboUInt woboGetCoreID() { return 0; }

woboDevID woboGetCoreICUID(woboUInt) { return WOBO_ICU_CORE0_ID; }

}  // extern "C"
