// Idle subscribers: objects called from the OS idle loop, on the application
// thread, while neither a task nor an ISR runs.
#pragma once

#include "woboVM_Types.h"

class woboIdleSubscriber {
 public:
  woboIdleSubscriber() = default;
  virtual ~woboIdleSubscriber() = default;
  woboIdleSubscriber(const woboIdleSubscriber&) = delete;
  woboIdleSubscriber& operator=(const woboIdleSubscriber&) = delete;
  // Non-zero when the subscriber did work in this pass.
  virtual woboBoolean Idle(unsigned core) = 0;
  // Puts s at the head of the chain: a pass calls the last subscribed first.
  // Subscribers are never removed.
  static void Subscribe(woboIdleSubscriber* s);
  woboIdleSubscriber* _next_subscriber = nullptr;
};

extern "C" {
// Runs every idle subscriber once; non-zero when one of them had work.
woboBoolean woboRunIdleHandlers(void);
}
