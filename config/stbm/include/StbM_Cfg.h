// This ECU's time bases: 13 and 0 run from the 1 ms OS counter and take
// their global time from the bus, 17 is an offset on time base 0. None is a
// global time master.
#pragma once

#include "Os.h"
#include "StbM.h"

#define STBM_NUM_TIMEBASES 3u
// Size of the id -> row index table; ids from here on have no row.
#define STBM_INDEX_SIZE 128u
// Row index of an id without a row.
#define STBM_NO_ROW 0xFFu

enum StbM_StoreTimebaseNonVolatileType_ten : uint8 { NO_STORAGE = 0, STORAGE_AT_SHUTDOWN = 1, NVM_NOT_CONFIGURED = 2 };
enum StbM_StateType_ten : uint8 { MASTER = 0, SLAVE = 1, GATEWAY = 2 };

typedef Std_ReturnType (*StbM_StatusNotificationCallbackType)(StbM_TimeBaseNotificationType);

typedef struct {
  StbM_SynchronizedTimeBaseType SynchronizedTimeBaseIdentifier_u16;
  CounterType OsCounterRef;  // nullptr: no OS counter
  uint32 SyncLossTimeout_sec_u32;
  uint32 SyncLossTimeout_ns_u32;
  uint16 StbMClearTimeleapCount_u16;
  uint32 StbMTimeLeapFutureThreshold_sec_u32;
  uint32 StbMTimeLeapFutureThreshold_ns_u32;
  uint32 StbMTimeLeapPastThreshold_sec_u32;
  uint32 StbMTimeLeapPastThreshold_ns_u32;
  uint32 StbMStatusNotificationMask;
  StbM_StatusNotificationCallbackType StbMStatusNotificationCallback;  // nullptr: none
  uint8 OffsetTimeBaseRef_u8;  // time-base id an offset time base refers to
  boolean EthGlobalTimeDomainRef_b;
  uint8 EthIfCtrlID_u8;
  boolean ExternalCounterRef_b;
  boolean IsSystemWideGlobalTimeMaster_b;
  StbM_StoreTimebaseNonVolatileType_ten StoreTimebaseNonVolatile_e;
  StbM_StateType_ten StbMState_e;
} StbM_SynchronizedTimeBase_tst;

extern "C" {
extern const StbM_SynchronizedTimeBase_tst StbM_Cfg_SynchronizedTimeBaseArray_ast[STBM_NUM_TIMEBASES];
}
