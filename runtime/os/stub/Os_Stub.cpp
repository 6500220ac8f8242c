// Stand-in for the OS until the kernel lands: every vector is unused
// (priority 32, no handler), and masking all interrupts raises the IPL to 19.
#include "Os.h"

#include "woboVM.h"

namespace {
constexpr woboIntPriority kUnusedPriority = 32;
constexpr woboIntPriority kAllMasked = 19;

constexpr woboVectorTable MakeTable() {
  woboVectorTable t{};
  t.numVectors = WOBO_MAX_VECTORS;
  for (auto& v : t.vectors) {
    v.handler = nullptr;
    v.priority = kUnusedPriority;
    v.tag = nullptr;
  }
  return t;
}
}  // namespace

extern "C" {
const woboVectorTable Os_InterruptVectorTable = MakeTable();

uint32 Os_Get_CoreID(void) { return 0; }

void Os_DisableAllInterrupts(void) { (void)woboOSSetIPL(kAllMasked); }

// No task or ISR ever runs without the kernel.
TaskType Os_RunningTask = nullptr;
ISRType Os_RunningISR = nullptr;

// The target layer acts on the interrupt controller of core 0 as the kernel's
// does; a vector outside 1..33 or a refused action halts.
static void SendIcuAction(woboActionID action, uint8 vector, int line) {
  if (vector == 0 || vector > 33) {
    vAssertCalled(static_cast<unsigned long>(line), __FILE__);
    return;
  }
  woboAction a{};
  a.devID = WOBO_ICU_CORE0_ID;
  a.devAction = action;
  a.devActionLen = 4;
  a.devEmbeddedData.uVal = vector;
  if (woboSendAction(WOBO_ICU_CORE0_ID, &a) != WOBO_OK) vAssertCalled(static_cast<unsigned long>(line), __FILE__);
}

void TargetEnableInterrupt(uint8 interruptNr) { SendIcuAction(WOBO_ICU_ACTION_ENABLE, interruptNr, __LINE__); }
void TargetDisableInterrupt(uint8 interruptNr) { SendIcuAction(WOBO_ICU_ACTION_DISABLE, interruptNr, __LINE__); }
void TargetClearPendingFlags(uint8 isrNumber) { SendIcuAction(WOBO_ICU_ACTION_CLEAR, isrNumber, __LINE__); }

woboEvent TargetGetPendingInterrupts(void) {
  woboEvent e{};
  e.devID = WOBO_ICU_CORE0_ID;
  e.devEvent = WOBO_ICU_EVENT_PENDING;
  e.devEventLen = 4;
  if (woboGetState(WOBO_ICU_CORE0_ID, &e) != WOBO_OK) vAssertCalled(__LINE__, __FILE__);
  return e;
}
}
