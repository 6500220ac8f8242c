// The wake-up of a simulated driver's one worker thread, for a worker that
// blocks on nothing else. Signal is safe from any thread and from a
// simulated interrupt (it takes no lock); Wait blocks until a signal and
// takes it, so signals that arrive while the worker runs a pass coalesce into
// one more pass.
//
// A signal makes a system call only when the worker really sleeps: while it
// runs a pass, or has not yet gone to sleep after one, the signal is a store
// that its next Wait finds. Requests stored before Signal are visible to the
// pass that follows the Wait that takes it.
#pragma once

#include <atomic>
#include <cstdint>

class Mcal_WakeWord {
 public:
  constexpr Mcal_WakeWord() = default;
  Mcal_WakeWord(const Mcal_WakeWord&) = delete;
  Mcal_WakeWord& operator=(const Mcal_WakeWord&) = delete;

  void Signal();
  // For the one worker thread only.
  void Wait();

  // For tests and benchmarks: the worker is asleep in Wait, and how many
  // signals had to wake it with a system call.
  bool WaiterAsleep() const { return word_.load(std::memory_order_acquire) == kAsleep; }
  uint32_t SystemWakes() const { return wakes_.load(std::memory_order_relaxed); }

 private:
  static constexpr uint32_t kAwake = 0;      // no signal to take, the worker does not sleep
  static constexpr uint32_t kSignalled = 1;  // a signal the next Wait takes without sleeping
  static constexpr uint32_t kAsleep = 2;     // the worker sleeps on the word
  std::atomic<uint32_t> word_{kAwake};
  std::atomic<uint32_t> wakes_{0};
};
