// A small stand-in for the virtual machine behind the call layer: one
// interrupt controller with priorities from Os_InterruptVectorTable, enable
// and pending flags and the IPL, delivering on the calling thread at the
// library's delivery points (a raise or an enable, lowering the IPL, the end
// of a delivery); a stopwatch the test moves by hand.
//
// Every call into the fake machine and every delivery is a pass. After
// Reset a test has kPassBudget of them: a kernel loop that never ends (a task
// readied again and again, an expiry point that never ends) runs out of
// passes, and the fake throws Runaway, which ends the case as failed instead
// of hanging the program. Without a Reset (a benchmark) passes are unbounded.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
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
  // Passes left before Runaway; negative: unbounded.
  std::int64_t passesLeft = -1;
};
extern Vm vm;

// Twenty times what the longest case needs (2,500 ticks with their tasks
// take under 50,000 passes), little enough to end a runaway loop at once.
constexpr std::int64_t kPassBudget = 1'000'000;

struct Runaway : std::runtime_error {
  Runaway();
};

// Forgets everything and arms the pass budget.
void Reset();
// Delivers what is deliverable at the current IPL.
void Deliver();
// A raise of the vector from the application thread (a delivery point).
void Raise(unsigned vector);

}  // namespace fakevm
