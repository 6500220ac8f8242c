#include "Os.h"
#include "woboIdle.h"
#include "woboVM.h"

namespace {
// Constant-initialised: subscribers push themselves during static
// construction, before any dynamic initialiser of this unit could run.
woboIdleSubscriber* idle_subscribers = nullptr;
}  // namespace

void woboIdleSubscriber::Subscribe(woboIdleSubscriber* s) {
  s->_next_subscriber = idle_subscribers;
  idle_subscribers = s;
}

extern "C" woboBoolean woboRunIdleHandlers(void) {
  if (!woboIsAppThread() || woboIsAppFinished() || Os_RunningTask != nullptr || Os_RunningISR != nullptr) {
    return 0;
  }
  woboBoolean work = 0;
  for (woboIdleSubscriber* s = idle_subscribers; s != nullptr; s = s->_next_subscriber) {
    if (s->Idle(0) != 0) work = 1;
  }
  return work;
}
