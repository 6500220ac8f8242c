// The auto-reset event a simulated driver's worker thread waits on. Signal
// is safe from any thread and from a simulated interrupt (it takes no lock);
// Wait blocks until the event is signalled and resets it, so signals that
// arrive while the worker runs a pass coalesce into one more pass. A signal
// while the event is still signalled makes no system call: a batch of
// requests costs one wake of the worker.
#pragma once

#include <atomic>

class Mcal_Event {
 public:
  constexpr Mcal_Event() = default;
  ~Mcal_Event();
  Mcal_Event(const Mcal_Event&) = delete;
  Mcal_Event& operator=(const Mcal_Event&) = delete;

  // Creates the event unsignalled; false when the system refuses it.
  bool Create();
  bool IsCreated() const { return fd_ >= 0; }
  void Signal();
  void Wait();
  // For a worker that waits on the event beside other descriptors (poll):
  // readable while signalled; Wait() then resets it without blocking.
  int Fd() const { return fd_; }

 private:
  int fd_ = -1;
  // Set by the signal that wrote the descriptor, cleared by the Wait that
  // read it: while set, the worker has a pass to come anyway.
  std::atomic<bool> signalled_{false};
};
