// Recording double of the run-time measurement: nothing is measured.
#include "kvo_Runtime.h"
#include "vecu_Stub.h"

// The parameterless entry points come from VECU_STUB_VOID, while the task and interrupt hooks take
// an identifier, which they discard before recording the call under the hook's name.
VECU_STUB_VOID(kvo_Runtime_PreOSInit)
VECU_STUB_VOID(kvo_Runtime_Init)
VECU_STUB_VOID(kvo_Runtime_MainFunction)

extern "C" {
void kvo_Runtime_TaskStart(TaskType task) {
  (void)task;
  VECU_STUB_RECORD();
}
void kvo_Runtime_TaskEnd(TaskType task) {
  (void)task;
  VECU_STUB_RECORD();
}
void kvo_Runtime_IsrStart(ISRType isr) {
  (void)isr;
  VECU_STUB_RECORD();
}
void kvo_Runtime_IsrEnd(ISRType isr) {
  (void)isr;
  VECU_STUB_RECORD();
}
}
