// The kernel's running-task variables and the target's interrupt-controller
// calls, for tests that link no kernel: the calls are recorded as
// interrupt-controller actions. Its own object, so it is linked only where
// nothing else provides them.
#include "FakeVm.h"
#include "Os.h"
#include "woboVM.h"

extern "C" {
TaskType Os_RunningTask = nullptr;
ISRType Os_RunningISR = nullptr;

void TargetEnableInterrupt(uint8 n) { fakevm::RecordIcuAction(WOBO_ICU_ACTION_ENABLE, n); }
void TargetDisableInterrupt(uint8 n) { fakevm::RecordIcuAction(WOBO_ICU_ACTION_DISABLE, n); }
void TargetClearPendingFlags(uint8 n) { fakevm::RecordIcuAction(WOBO_ICU_ACTION_CLEAR, n); }
// The pending vectors as the controller answers them: bit n - 1 for vector n.
woboEvent TargetGetPendingInterrupts(void) {
  woboEvent event{};
  for (woboVecNumber v = 1; v <= 32; ++v) {
    if (woboOSIsIrqPending(v) != 0) event.devEmbeddedData.uVal |= 1u << (v - 1);
  }
  return event;
}
}
