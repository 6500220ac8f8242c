// Small services of the OS task bodies: the activity counters that tools read
// to see that the periodic tasks run, the microsecond time services (no
// microsecond clock on this target) and the LED runnable.
#pragma once

#include "Std_Types.h"

extern "C" {
// Runs of each periodic task (wrapping); tool-visible.
extern uint32 kvo_OsCounters_Cnt_2ms_u32;
extern uint32 kvo_OsCounters_Cnt_5ms_u32;
extern uint32 kvo_OsCounters_Cnt_10ms_u32;
extern uint32 kvo_OsCounters_Cnt_20ms_u32;
extern uint32 kvo_OsCounters_Cnt_25ms_u32;
extern uint32 kvo_OsCounters_Cnt_100ms_u32;
extern uint32 kvo_OsCounters_Cnt_1000ms_u32;

// Each counts one run of the task of its period.
void kvo_OsCounters_2ms(void);
void kvo_OsCounters_5ms(void);
void kvo_OsCounters_10ms(void);
void kvo_OsCounters_20ms(void);
void kvo_OsCounters_25ms(void);
void kvo_OsCounters_100ms(void);
void kvo_OsCounters_1000ms(void);

// Both answer 0.
uint32 kvo_OsGetMicrosecondTimestamp(void);
uint32 kvo_OsGetMicrosecondTimeDiff(uint32 usecTimeStamp);

// The 10 ms LED runnable; there is no LED.
void kvo_LedBlink_10ms(void);
}
