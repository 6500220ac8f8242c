// The tick counter and its compare device: the OS tick interrupt (vector 2)
// once per system tick, and the plain functions the OS configuration uses.
#pragma once

#include "Std_Types.h"
#include "woboVM_Types.h"

typedef enum { COUNTER_0_ID = 0 } counterId_t;
typedef enum { COMPARE_COUNTER_0_ID = 0 } compareId_t;

extern "C" {
woboUInt VECU_GetNrCounters(void);
Std_ReturnType VECU_Counter_Start(woboUInt counterId);
Std_ReturnType VECU_Counter_Stop(woboUInt counterId);
Std_ReturnType VECU_Counter_SetMax(woboUInt counterId, woboUInt newMax);
Std_ReturnType VECU_Counter_SetMin(woboUInt counterId, woboUInt newMin);
Std_ReturnType VECU_Counter_GetMinMax(woboUInt counterId, woboUInt* min, woboUInt* max);
woboUInt VECU_Counter_GetValue(woboUInt counterId);
Std_ReturnType VECU_Counter_SetValue(woboUInt counterId, woboUInt counterValue);
boolean VECU_Counter_IsRunning(woboUInt counterId);
Std_ReturnType VECU_Counter_Compare_SetMatch(woboUInt compareId, woboUInt value);
woboUInt VECU_Counter_Compare_GetMatch(woboUInt compareId);
Std_ReturnType VECU_Counter_Compare_ClearPendingFlag(woboUInt compareId);
boolean VECU_CounterCompare_IsPendingInterrupt(woboUInt compareId);
Std_ReturnType VECU_CounterCompare_EnableInterrupt(woboUInt compareId);
Std_ReturnType VECU_CounterCompare_DisableInterrupt(woboUInt compareId);
boolean VECU_CounterCompare_IsServiceEnabled(woboUInt compareId);
}

class woboClock;
class woboUpCounter;
class woboCompare;
// The three devices, for tests and benchmarks.
woboClock& VECU_TickClock();
woboUpCounter& VECU_TickCounter();
woboCompare& VECU_TickCompare();
