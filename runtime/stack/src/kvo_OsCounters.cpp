// Task activity counters, microsecond time services and the LED runnable.
#include "kvo_OsCounters.h"

extern "C" {

// Counts the runs of each periodic task and gives fixed answers for the clock and LED services.
// Each counter is advanced by its own function, one step per call, and wraps from 0xFFFFFFFF to 0,
// so progress shows in a change of value, not in its size.
uint32 kvo_OsCounters_Cnt_2ms_u32 = 0;
uint32 kvo_OsCounters_Cnt_5ms_u32 = 0;
uint32 kvo_OsCounters_Cnt_10ms_u32 = 0;
uint32 kvo_OsCounters_Cnt_20ms_u32 = 0;
uint32 kvo_OsCounters_Cnt_25ms_u32 = 0;
uint32 kvo_OsCounters_Cnt_100ms_u32 = 0;
uint32 kvo_OsCounters_Cnt_1000ms_u32 = 0;

void kvo_OsCounters_2ms(void) { ++kvo_OsCounters_Cnt_2ms_u32; }
void kvo_OsCounters_5ms(void) { ++kvo_OsCounters_Cnt_5ms_u32; }
void kvo_OsCounters_10ms(void) { ++kvo_OsCounters_Cnt_10ms_u32; }
void kvo_OsCounters_20ms(void) { ++kvo_OsCounters_Cnt_20ms_u32; }
void kvo_OsCounters_25ms(void) { ++kvo_OsCounters_Cnt_25ms_u32; }
void kvo_OsCounters_100ms(void) { ++kvo_OsCounters_Cnt_100ms_u32; }
void kvo_OsCounters_1000ms(void) { ++kvo_OsCounters_Cnt_1000ms_u32; }

uint32 kvo_OsGetMicrosecondTimestamp(void) { return 0; }

// The argument is ignored: as every timestamp is 0, so is every difference.
uint32 kvo_OsGetMicrosecondTimeDiff(uint32 usecTimeStamp) {
  (void)usecTimeStamp;
  return 0;
}

void kvo_LedBlink_10ms(void) {}

}  // extern "C"
