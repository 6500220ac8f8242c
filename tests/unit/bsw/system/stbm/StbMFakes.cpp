/*
 * Replaces the OS counter, the interrupt lock and Det with versions driven and read through the
 * variables in namespace fake. Tests move ticks by hand, and the counter functions hand out that
 * value or the ticks elapsed since an earlier one. A wrong counter, a nested or unbalanced lock,
 * or a report with foreign ids or made under the lock only raises fault, which stays set until
 * Reset, so it has to be checked at the end of a test.
 */
#include "StbMFakes.h"

namespace fake {
TickType ticks = 0u;
int lockDepth = 0;
bool fault = false;
std::vector<std::string> det;
void Reset() {
  ticks = 0u;
  lockDepth = 0;
  fault = false;
  det.clear();
}
}  // namespace fake

extern "C" {
const Os_CounterType Os_const_counters[2] = {};

void Os_SuspendAllInterrupts(void) {
  if (fake::lockDepth != 0) {
    fake::fault = true;
  }
  ++fake::lockDepth;
}
void Os_ResumeAllInterrupts(void) {
  if (fake::lockDepth == 0) {
    fake::fault = true;
  }
  --fake::lockDepth;
}
StatusType Os_GetCounterValue(CounterType counter, TickType* value) {
  if (counter != periodic_1msec_Counter) {
    fake::fault = true;
  }
  *value = fake::ticks;
  return E_OK;
}
StatusType Os_GetElapsedCounterValue(CounterType counter, TickType* value, TickType* elapsed) {
  if (counter != periodic_1msec_Counter) {
    fake::fault = true;
  }
  *elapsed = fake::ticks - *value;
  *value = fake::ticks;
  return E_OK;
}
Std_ReturnType Det_ReportError(uint16 module, uint8 instance, uint8 sid, uint8 error) {
  if (module != STBM_MODULE_ID || instance != STBM_INSTANCE_ID || fake::lockDepth != 0) {
    fake::fault = true;
  }
  fake::det.push_back(std::to_string(sid) + "/" + std::to_string(error));
  return E_OK;
}
}
