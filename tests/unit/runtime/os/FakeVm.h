// A small stand-in for the virtual machine behind the call layer: one
// interrupt controller with priorities from Os_InterruptVectorTable, enable
// and pending flags and the IPL, delivering on the calling thread at the
// library's delivery points (a raise or an enable, lowering the IPL, the end
// of a delivery); a stopwatch the test moves by hand.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "woboVM_Types.h"

namespace fakevm {

struct Vm {
  woboIntPriority ipl = 0;
  std::array<bool, 33> enabled{};
  std::array<bool, 33> pending{};
  // Actions sent to any device, in order.
  std::vector<woboAction> actions;
  // Result of the next sends (0: accepted).
  woboErrType sendResult = 0;
  // IPL at every change, in order.
  std::vector<woboIntPriority> iplTrace;
  // Stopwatch in ticks of 80 MHz.
  woboUInt now = 0;
  int idleCalls = 0;
  int terminateCalls = 0;
  bool finished = false;
  // Runs once at the start of the next IPL change: an interrupt that comes
  // just before a raise takes effect.
  std::function<void()> beforeNextSetIpl;
};
extern Vm vm;

void Reset();
// Delivers what is deliverable at the current IPL.
void Deliver();
// A raise of the vector from the application thread (a delivery point).
void Raise(unsigned vector);

}  // namespace fakevm
