/*
 * Puts a C interface over one up counter and its compare channel, which are driven by a clock that
 * subscribes to the master clock. Initialisation puts both on core 0, resets the counter and then
 * subscribes the clock; the clock and the counter are afterwards started by separate calls.
 * Counter setters report an unknown id with E_NOT_OK, while the value and running queries and the
 * compare functions halt on one. Interrupt requests bypass the compare object and go to the
 * interrupt controller by vector number.
 */
#include "woboTickCounter.h"

#include "Os.h"
#include "vecu_init_order.h"
#include "woboClock.h"
#include "woboDevice.h"
#include "woboVM.h"

namespace {
// Shared by the compare object and the controller calls below, which must all name the same
// vector.
constexpr unsigned kOsTickVector = 2;

// Constructed in this order: clock, counter, compare.
VECU_INIT_ORDER(VECU_INIT_TICK_CLOCK) woboClock VECU_SystemClock("SystemTick", 1, false);
VECU_INIT_ORDER(VECU_INIT_TICK_CLOCK) woboUpCounter VECU_CTR_C0_SystemTimer("COUNTER_0", VECU_SystemClock);
VECU_INIT_ORDER(VECU_INIT_TICK_CLOCK)
woboCompare COUNTER_0_compare("COMPARE_COUNTER_0", VECU_CTR_C0_SystemTimer, 0, kOsTickVector);

// Follows VECU_Counter_Start and VECU_Counter_Stop only; starting the object obtained from
// VECU_TickCounter() directly leaves it unchanged.
bool isCounter_0_Running = false;
bool isService_0_RequestEnabled = false;

// The loop keeps the noreturn promise even if vAssertCalled returns; callers have no code for
// continuing after a bad argument.
[[noreturn]] void Halt(int line) {
  for (;;) vAssertCalled(static_cast<unsigned long>(line), __FILE__);
}
}  // namespace

woboClock& VECU_TickClock() { return VECU_SystemClock; }
woboUpCounter& VECU_TickCounter() { return VECU_CTR_C0_SystemTimer; }
woboCompare& VECU_TickCompare() { return COUNTER_0_compare; }

extern "C" {

void VECU_SystemClock_Init(void) {
  VECU_CTR_C0_SystemTimer.AssignCore(0);
  COUNTER_0_compare.AssignCore(0);
  // Stopping through the interface also clears the running flag. The value 0 passes the range
  // check in VECU_Counter_SetValue whatever the maximum is.
  for (woboUInt i = 0; i < VECU_GetNrCounters(); ++i) {
    (void)VECU_Counter_SetMax(i, 0);
    (void)VECU_Counter_SetMin(i, 0);
    (void)VECU_Counter_Stop(i);
    (void)VECU_Counter_SetValue(i, 0);
  }
  // Comes last because the first subscription starts the master timer thread, so ticks may arrive
  // from here on. Subscribe removes an existing entry first, so a repeated call does not register
  // the clock twice.
  woboSystemClock.Subscribe(&VECU_SystemClock);
}

void VECU_SystemClock_Start(void) { VECU_SystemClock.Start(); }

woboUInt VECU_GetNrCounters(void) { return 1; }

Std_ReturnType VECU_Counter_Start(woboUInt counterId) {
  if (counterId != COUNTER_0_ID) return E_NOT_OK;
  VECU_CTR_C0_SystemTimer.Start();
  isCounter_0_Running = true;
  return E_OK;
}

Std_ReturnType VECU_Counter_Stop(woboUInt counterId) {
  if (counterId != COUNTER_0_ID) return E_NOT_OK;
  VECU_CTR_C0_SystemTimer.Stop();
  isCounter_0_Running = false;
  return E_OK;
}

Std_ReturnType VECU_Counter_SetMax(woboUInt counterId, woboUInt newMax) {
  if (counterId != COUNTER_0_ID) return E_NOT_OK;
  VECU_CTR_C0_SystemTimer.SetMax(newMax);
  return E_OK;
}

Std_ReturnType VECU_Counter_SetMin(woboUInt counterId, woboUInt newMin) {
  if (counterId != COUNTER_0_ID) return E_NOT_OK;
  VECU_CTR_C0_SystemTimer.SetMin(newMin);
  return E_OK;
}

Std_ReturnType VECU_Counter_GetMinMax(woboUInt counterId, woboUInt* min, woboUInt* max) {
  // With an unknown id neither output is written.
  if (counterId != COUNTER_0_ID) return E_NOT_OK;
  *min = VECU_CTR_C0_SystemTimer.Min();
  *max = VECU_CTR_C0_SystemTimer.Max();
  return E_OK;
}

woboUInt VECU_Counter_GetValue(woboUInt counterId) {
  if (counterId != COUNTER_0_ID) Halt(__LINE__);
  return VECU_CTR_C0_SystemTimer.Value();
}

Std_ReturnType VECU_Counter_SetValue(woboUInt counterId, woboUInt counterValue) {
  if (counterId != COUNTER_0_ID) return E_NOT_OK;
  // The maximum itself is allowed: with a maximum of 99, 99 is stored and 100 halts instead of
  // returning E_NOT_OK.
  if (counterValue > VECU_CTR_C0_SystemTimer.Max()) Halt(__LINE__);
  VECU_CTR_C0_SystemTimer.SetVal(counterValue);
  return E_OK;
}

boolean VECU_Counter_IsRunning(woboUInt counterId) {
  if (counterId != COUNTER_0_ID) Halt(__LINE__);
  return isCounter_0_Running ? TRUE : FALSE;
}

Std_ReturnType VECU_Counter_Compare_SetMatch(woboUInt compareId, woboUInt value) {
  if (compareId != COMPARE_COUNTER_0_ID || value > VECU_CTR_C0_SystemTimer.Max()) Halt(__LINE__);
  COUNTER_0_compare.SetMatch(value);
  return E_OK;
}

woboUInt VECU_Counter_Compare_GetMatch(woboUInt compareId) {
  if (compareId != COMPARE_COUNTER_0_ID) Halt(__LINE__);
  return COUNTER_0_compare.GetMatch();
}

Std_ReturnType VECU_Counter_Compare_ClearPendingFlag(woboUInt compareId) {
  if (compareId != COMPARE_COUNTER_0_ID) Halt(__LINE__);
  TargetClearPendingFlags(kOsTickVector);
  return E_OK;
}

boolean VECU_CounterCompare_IsPendingInterrupt(woboUInt compareId) {
  if (compareId != COMPARE_COUNTER_0_ID) Halt(__LINE__);
  // The controller's mask has bit n - 1 for vector n; other vectors may pend too.
  const woboEvent pending = TargetGetPendingInterrupts();
  // For vector 2 the tested bit is 1u << 1, so a mask of 0x6 gives TRUE and 0x5 gives FALSE.
  return (pending.devEmbeddedData.uVal & (1u << (kOsTickVector - 1u))) != 0u ? TRUE : FALSE;
}

Std_ReturnType VECU_CounterCompare_EnableInterrupt(woboUInt compareId) {
  if (compareId != COMPARE_COUNTER_0_ID) Halt(__LINE__);
  TargetEnableInterrupt(kOsTickVector);
  isService_0_RequestEnabled = true;
  return E_OK;
}

Std_ReturnType VECU_CounterCompare_DisableInterrupt(woboUInt compareId) {
  if (compareId != COMPARE_COUNTER_0_ID) Halt(__LINE__);
  TargetDisableInterrupt(kOsTickVector);
  isService_0_RequestEnabled = false;
  return E_OK;
}

boolean VECU_CounterCompare_IsServiceEnabled(woboUInt compareId) {
  if (compareId != COMPARE_COUNTER_0_ID) Halt(__LINE__);
  // Reports the last enable or disable request made here, not the controller's own state.
  return isService_0_RequestEnabled ? TRUE : FALSE;
}
}
