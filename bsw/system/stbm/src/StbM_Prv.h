// The time-base manager's run-time state and internal routines, shared with
// its unit tests.
#pragma once

#include "Det.h"
#include "Os.h"
#include "StbM.h"
#include "StbM_Cfg.h"

#define STBM_MODULE_ID 160u
#define STBM_INSTANCE_ID 0u

// Service ids.
#define STBM_MAINFUNCTION_SID 0x04u
#define STBM_GETCURRENTTIME_SID 0x07u
#define STBM_GETCURRENTTIMERAW_SID 0x09u
#define STBM_GETCURRENTTIMEDIFF_SID 0x0Au
#define STBM_SETGLOBALTIME_SID 0x0Bu
#define STBM_SETUSERDATA_SID 0x0Cu
#define STBM_SETOFFSET_SID 0x0Du
#define STBM_GETOFFSET_SID 0x0Eu
#define STBM_BUSSETGLOBALTIME_SID 0x0Fu
#define STBM_UPDATEGLOBALTIME_SID 0x10u
#define STBM_GETTIMEBASESTATUS_SID 0x14u
#define STBM_GETTIMEBASEUPDATECOUNTER_SID 0x1Bu
#define STBM_TRIGGERTIMETRANSMISSION_SID 0x1Cu

// Development error ids.
#define STBM_E_PARAM 0x0Au
#define STBM_E_NOT_INITIALIZED 0x0Bu
#define STBM_E_PARAM_POINTER 0x10u

// Status bits of a time base.
#define STBM_TIMEOUT 0x01u
#define STBM_SYNC_TO_GATEWAY 0x04u
#define STBM_GLOBAL_TIME_BASE 0x08u
#define STBM_TIMELEAP_FUTURE 0x10u
#define STBM_TIMELEAP_PAST 0x20u

// Notification event bits.
#define STBM_EV_GLOBAL_TIME_BASE 0u
#define STBM_EV_TIMEOUT 1u
#define STBM_EV_TIMEOUT_REMOVED 2u
#define STBM_EV_TIMELEAP_FUTURE 3u
#define STBM_EV_TIMELEAP_FUTURE_REMOVED 4u
#define STBM_EV_TIMELEAP_PAST 5u
#define STBM_EV_TIMELEAP_PAST_REMOVED 6u
#define STBM_EV_SYNC_TO_SUBDOMAIN 7u
#define STBM_EV_SYNC_TO_GLOBAL_MASTER 8u
#define STBM_EV_RESYNC 9u

// Ids of synchronised time bases lie below this, offset time bases up to 31.
#define STBM_FIRST_OFFSET_ID 16u
#define STBM_LAST_OFFSET_ID 31u
#define STBM_NS_PER_SECOND 1000000000u
#define STBM_NS_PER_TICK 1000000u

extern "C" {
extern uint8 StbM_Index_au8[STBM_INDEX_SIZE];
extern StbM_TimeStampType StbM_TimesourceArray_ast[STBM_NUM_TIMEBASES];
extern StbM_TimeStampType StbM_TimesourceBussetGlobalArray_ast[STBM_NUM_TIMEBASES];
extern TickType StbM_LastUpdationOfTimebaseArray_uo[STBM_NUM_TIMEBASES];
extern StbM_UserDataType StbM_UserDataArray_ast[STBM_NUM_TIMEBASES];
extern StbM_TimeBaseNotificationType StbM_NotificationEvents_au32[STBM_NUM_TIMEBASES];
extern uint8 StbM_TimeBaseUpdateCounter_au8[STBM_NUM_TIMEBASES];
extern uint16 StbM_TimeLeap_Future_Count_u16[STBM_NUM_TIMEBASES];
extern uint16 StbM_TimeLeap_Past_Count_u16[STBM_NUM_TIMEBASES];
extern boolean StbM_BusSetGlobalTime_b[STBM_NUM_TIMEBASES];
extern boolean StbM_InitState_b;

// Time arithmetic on stamps; the result's status byte is 0.
// stored + ns nanoseconds.
void StbM_Overflow_Check(const StbM_TimeStampType* stored, uint32 ns, StbM_TimeStampType* result);
// offset + stamp.
void StbM_Offset_Overflow_Check(const StbM_TimeStampType* offset, const StbM_TimeStampType* stamp,
                                StbM_TimeStampType* result);
// |current - last| into diff; 1 when current is not earlier than last, else 0.
uint8 StbM_Time_DifferenceCalculation(const StbM_TimeStampType* current, const StbM_TimeStampType* last,
                                      StbM_TimeStampType* diff);
}

inline void SchM_Enter_StbM_Time_Source(void) { Os_SuspendAllInterrupts(); }
inline void SchM_Exit_StbM_Time_Source(void) { Os_ResumeAllInterrupts(); }
