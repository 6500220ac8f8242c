// The synchronised time-base manager: keeps one local time stamp per time
// base, advanced from its OS counter, takes over the global time that the
// time-synchronisation modules receive on their buses, derives the status
// bits (timeout, time leaps, gateway, global time) and answers time queries.
// Offset time bases hold an offset that is added to the time base they refer
// to. Every read-modify-write of a row's stamp, counter value and user data
// happens in the time-source area; no other module is called inside it.
#include "StbM_Prv.h"

extern "C" {
uint8 StbM_Index_au8[STBM_INDEX_SIZE] = {
#define STBM_NO_ROW_8 STBM_NO_ROW, STBM_NO_ROW, STBM_NO_ROW, STBM_NO_ROW, STBM_NO_ROW, STBM_NO_ROW, STBM_NO_ROW, STBM_NO_ROW
    STBM_NO_ROW_8, STBM_NO_ROW_8, STBM_NO_ROW_8, STBM_NO_ROW_8, STBM_NO_ROW_8, STBM_NO_ROW_8, STBM_NO_ROW_8,
    STBM_NO_ROW_8, STBM_NO_ROW_8, STBM_NO_ROW_8, STBM_NO_ROW_8, STBM_NO_ROW_8, STBM_NO_ROW_8, STBM_NO_ROW_8,
    STBM_NO_ROW_8, STBM_NO_ROW_8,
#undef STBM_NO_ROW_8
};
StbM_TimeStampType StbM_TimesourceArray_ast[STBM_NUM_TIMEBASES];
StbM_TimeStampType StbM_TimesourceBussetGlobalArray_ast[STBM_NUM_TIMEBASES];
TickType StbM_LastUpdationOfTimebaseArray_uo[STBM_NUM_TIMEBASES];
StbM_UserDataType StbM_UserDataArray_ast[STBM_NUM_TIMEBASES];
StbM_TimeBaseNotificationType StbM_NotificationEvents_au32[STBM_NUM_TIMEBASES];
uint8 StbM_TimeBaseUpdateCounter_au8[STBM_NUM_TIMEBASES];
uint16 StbM_TimeLeap_Future_Count_u16[STBM_NUM_TIMEBASES];
uint16 StbM_TimeLeap_Past_Count_u16[STBM_NUM_TIMEBASES];
boolean StbM_BusSetGlobalTime_b[STBM_NUM_TIMEBASES];
boolean StbM_InitState_b = FALSE;
}

static_assert(sizeof(StbM_Index_au8) == STBM_INDEX_SIZE);

namespace {

const StbM_SynchronizedTimeBase_tst& Cfg(uint8 row) { return StbM_Cfg_SynchronizedTimeBaseArray_ast[row]; }

Std_ReturnType Report(uint8 sid, uint8 error) {
  (void)Det_ReportError(STBM_MODULE_ID, STBM_INSTANCE_ID, sid, error);
  return E_NOT_OK;
}

bool Initialised() { return StbM_InitState_b != FALSE; }

// Row of a time-base id, STBM_NO_ROW when it has none (ids of 128 and above
// index nothing).
uint8 RowOf(StbM_SynchronizedTimeBaseType id) {
  if (id >= STBM_INDEX_SIZE) {
    return STBM_NO_ROW;
  }
  const uint8 row = StbM_Index_au8[id];
  return row < STBM_NUM_TIMEBASES ? row : STBM_NO_ROW;
}

bool IsOffsetId(StbM_SynchronizedTimeBaseType id) { return id >= STBM_FIRST_OFFSET_ID && id <= STBM_LAST_OFFSET_ID; }

// Records an event if the row's mask lets it through; the caller holds the area.
void Event(uint8 row, uint8 bit) {
  const uint32 flag = 1uL << bit;
  if ((Cfg(row).StbMStatusNotificationMask & flag) != 0u) {
    StbM_NotificationEvents_au32[row] |= flag;
  }
}

void LockedEvent(uint8 row, uint8 bit) {
  SchM_Enter_StbM_Time_Source();
  Event(row, bit);
  SchM_Exit_StbM_Time_Source();
}

// Hands the collected events to the row's callback, if it has one, and
// clears them; the callback's result.
Std_ReturnType Notify(uint8 row) {
  const StbM_StatusNotificationCallbackType callback = Cfg(row).StbMStatusNotificationCallback;
  if (callback == nullptr) {
    return E_OK;
  }
  SchM_Enter_StbM_Time_Source();
  const StbM_TimeBaseNotificationType events = StbM_NotificationEvents_au32[row];
  StbM_NotificationEvents_au32[row] = 0u;
  SchM_Exit_StbM_Time_Source();
  return callback(events);
}

// True when diff lies beyond sec seconds and ns nanoseconds.
bool Beyond(const StbM_TimeStampType& diff, uint32 sec, uint32 ns) {
  return diff.secondsHi != 0u || diff.seconds > sec || (diff.seconds == sec && diff.nanoseconds > ns);
}

// The local time of a synchronised time base now: the stamp of its last
// update plus the counter ticks since then. False when the row has no counter.
bool LocalTimeNow(uint8 row, StbM_TimeStampType* now) {
  const StbM_SynchronizedTimeBase_tst& cfg = Cfg(row);
  if (cfg.EthGlobalTimeDomainRef_b != FALSE || (cfg.OsCounterRef == nullptr && cfg.ExternalCounterRef_b == FALSE)) {
    return false;
  }
  SchM_Enter_StbM_Time_Source();
  const StbM_TimeStampType stamp = StbM_TimesourceArray_ast[row];
  TickType last = StbM_LastUpdationOfTimebaseArray_uo[row];
  TickType elapsed = 0u;
  if (cfg.OsCounterRef != nullptr) {
    (void)Os_GetElapsedCounterValue(cfg.OsCounterRef, &last, &elapsed);
  }
  SchM_Exit_StbM_Time_Source();
  StbM_Overflow_Check(&stamp, static_cast<uint32>(elapsed * STBM_NS_PER_TICK), now);
  return true;
}

// The current time of a time base, synchronised or offset; false when it
// cannot be computed.
bool CurrentTime(uint8 row, StbM_SynchronizedTimeBaseType id, StbM_TimeStampType* now) {
  if (!IsOffsetId(id)) {
    return LocalTimeNow(row, now);
  }
  const uint8 ref = RowOf(Cfg(row).OffsetTimeBaseRef_u8);
  StbM_TimeStampType base;
  if (ref == STBM_NO_ROW || !LocalTimeNow(ref, &base)) {
    return false;
  }
  SchM_Enter_StbM_Time_Source();
  const StbM_TimeStampType offset = StbM_TimesourceArray_ast[row];
  SchM_Exit_StbM_Time_Source();
  StbM_Offset_Overflow_Check(&offset, &base, now);
  return true;
}

// Sets the timeout bit when the time since the last bus update exceeds the
// row's sync-loss timeout; skipped for a master and during a bus update.
void TimeoutCheck(uint8 row, const StbM_TimeStampType& now) {
  const StbM_SynchronizedTimeBase_tst& cfg = Cfg(row);
  if (cfg.StbMState_e == MASTER || StbM_BusSetGlobalTime_b[row] != FALSE) {
    return;
  }
  if (cfg.SyncLossTimeout_sec_u32 == 0u && cfg.SyncLossTimeout_ns_u32 == 0u) {
    return;
  }
  SchM_Enter_StbM_Time_Source();
  const StbM_TimeStampType last = StbM_TimesourceBussetGlobalArray_ast[row];
  SchM_Exit_StbM_Time_Source();
  StbM_TimeStampType diff;
  (void)StbM_Time_DifferenceCalculation(&now, &last, &diff);
  if (!Beyond(diff, cfg.SyncLossTimeout_sec_u32, cfg.SyncLossTimeout_ns_u32)) {
    return;
  }
  SchM_Enter_StbM_Time_Source();
  StbM_TimesourceArray_ast[row].timeBaseStatus |= STBM_TIMEOUT;
  Event(row, STBM_EV_TIMEOUT);
  if (cfg.StbMState_e == GATEWAY) {
    StbM_TimesourceArray_ast[row].timeBaseStatus |= STBM_SYNC_TO_GATEWAY;
    Event(row, STBM_EV_SYNC_TO_SUBDOMAIN);
  }
  SchM_Exit_StbM_Time_Source();
}

// One direction of the time-leap check of a bus update: sets the leap bit
// when the jump exceeds the threshold, clears it once enough updates within
// the threshold have come.
void LeapCheck(uint8 row, const StbM_TimeStampType& diff, uint32 sec, uint32 ns, uint16* count, uint8 bit,
               uint8 setEvent, uint8 clearEvent, StbM_TimeBaseStatusType* status) {
  if (sec == 0u && ns == 0u) {
    return;
  }
  if (Beyond(diff, sec, ns)) {
    *status = static_cast<StbM_TimeBaseStatusType>(*status | bit);
    *count = Cfg(row).StbMClearTimeleapCount_u16;
    LockedEvent(row, setEvent);
  } else {
    *count = static_cast<uint16>(*count - 1u);
    if (*count == 0u) {
      *status = static_cast<StbM_TimeBaseStatusType>(*status & ~bit);
      LockedEvent(row, clearEvent);
    }
  }
}

// Checks common to the services that take a time-base id and pointers:
// initialisation, then the pointers, then the id. The row, or STBM_NO_ROW
// after a report.
uint8 CheckedRow(uint8 sid, StbM_SynchronizedTimeBaseType id, bool pointersValid) {
  if (!Initialised()) {
    (void)Report(sid, STBM_E_NOT_INITIALIZED);
    return STBM_NO_ROW;
  }
  if (!pointersValid) {
    (void)Report(sid, STBM_E_PARAM_POINTER);
    return STBM_NO_ROW;
  }
  const uint8 row = RowOf(id);
  if (row == STBM_NO_ROW) {
    (void)Report(sid, STBM_E_PARAM);
  }
  return row;
}

// Local setting of the global time, only for a global time master.
Std_ReturnType SetGlobalTime(uint8 sid, StbM_SynchronizedTimeBaseType id, const StbM_TimeStampType* timeStamp,
                             const StbM_UserDataType* userData) {
  const uint8 row = CheckedRow(sid, id, timeStamp != nullptr);
  if (row == STBM_NO_ROW) {
    return E_NOT_OK;
  }
  const StbM_SynchronizedTimeBase_tst& cfg = Cfg(row);
  if (cfg.IsSystemWideGlobalTimeMaster_b == FALSE) {
    return E_NOT_OK;
  }
  StbM_TimeStampType stamp = *timeStamp;
  if (IsOffsetId(id)) {
    // An offset time base keeps the given time as an offset on the time base
    // it refers to, once that one carries the global time.
    const uint8 ref = RowOf(cfg.OffsetTimeBaseRef_u8);
    StbM_TimeStampType base;
    if (ref != STBM_NO_ROW && (StbM_TimesourceArray_ast[ref].timeBaseStatus & STBM_GLOBAL_TIME_BASE) != 0u &&
        LocalTimeNow(ref, &base)) {
      (void)StbM_Time_DifferenceCalculation(timeStamp, &base, &stamp);
    }
  }
  TickType now = 0u;
  if (cfg.OsCounterRef != nullptr) {
    (void)Os_GetCounterValue(cfg.OsCounterRef, &now);
  }
  SchM_Enter_StbM_Time_Source();
  StbM_TimeStampType& local = StbM_TimesourceArray_ast[row];
  const StbM_TimeBaseStatusType status = static_cast<StbM_TimeBaseStatusType>(
      (local.timeBaseStatus | STBM_GLOBAL_TIME_BASE) &
      ~(STBM_SYNC_TO_GATEWAY | STBM_TIMELEAP_FUTURE | STBM_TIMELEAP_PAST | STBM_TIMEOUT));
  Event(row, STBM_EV_GLOBAL_TIME_BASE);
  Event(row, STBM_EV_SYNC_TO_GLOBAL_MASTER);
  Event(row, STBM_EV_TIMELEAP_FUTURE_REMOVED);
  Event(row, STBM_EV_TIMELEAP_PAST_REMOVED);
  Event(row, STBM_EV_TIMEOUT_REMOVED);
  local = stamp;
  local.timeBaseStatus = status;
  StbM_LastUpdationOfTimebaseArray_uo[row] = now;
  if (userData != nullptr) {
    StbM_UserDataArray_ast[row] = *userData;
  }
  if (sid == STBM_SETGLOBALTIME_SID) {
    ++StbM_TimeBaseUpdateCounter_au8[row];
  }
  SchM_Exit_StbM_Time_Source();
  return Notify(row);
}

// Checks of the offset services; the row of an offset time base, or
// STBM_NO_ROW (reported unless the id has a row outside the offset range).
uint8 CheckedOffsetRow(uint8 sid, StbM_SynchronizedTimeBaseType id, bool pointersValid) {
  const uint8 row = CheckedRow(sid, id, pointersValid);
  return IsOffsetId(id) ? row : STBM_NO_ROW;
}

// Checks of the counter services: initialisation and an id with a row up to 31.
uint8 CheckedCounterRow(uint8 sid, StbM_SynchronizedTimeBaseType id) {
  if (!Initialised()) {
    (void)Report(sid, STBM_E_NOT_INITIALIZED);
    return STBM_NO_ROW;
  }
  const uint8 row = id <= STBM_LAST_OFFSET_ID ? RowOf(id) : STBM_NO_ROW;
  if (row == STBM_NO_ROW) {
    (void)Report(sid, STBM_E_PARAM);
  }
  return row;
}

}  // namespace

extern "C" {

// --- Time arithmetic ----------------------------------------------------------------

void StbM_Overflow_Check(const StbM_TimeStampType* stored, uint32 ns, StbM_TimeStampType* result) {
  uint32 nanoseconds = (ns % STBM_NS_PER_SECOND) + stored->nanoseconds;
  uint32 carry = 0u;
  if (nanoseconds >= STBM_NS_PER_SECOND) {
    carry = nanoseconds / STBM_NS_PER_SECOND;
    nanoseconds %= STBM_NS_PER_SECOND;
  }
  // The whole seconds of ns carry into the high seconds like the
  // nanoseconds' carry does.
  const uint64 seconds = static_cast<uint64>(stored->seconds) + carry + ns / STBM_NS_PER_SECOND;
  result->timeBaseStatus = 0u;
  result->nanoseconds = nanoseconds;
  result->seconds = static_cast<uint32>(seconds);
  result->secondsHi = static_cast<uint16>(stored->secondsHi + static_cast<uint16>(seconds >> 32));
}

void StbM_Offset_Overflow_Check(const StbM_TimeStampType* offset, const StbM_TimeStampType* stamp,
                                StbM_TimeStampType* result) {
  uint32 nanoseconds = offset->nanoseconds + stamp->nanoseconds;
  uint32 carry = 0u;
  if (nanoseconds >= STBM_NS_PER_SECOND) {
    nanoseconds -= STBM_NS_PER_SECOND;
    carry = 1u;
  }
  const uint64 seconds = static_cast<uint64>(offset->seconds) + stamp->seconds + carry;
  result->timeBaseStatus = 0u;
  result->nanoseconds = nanoseconds;
  result->seconds = static_cast<uint32>(seconds);
  result->secondsHi = static_cast<uint16>(offset->secondsHi + stamp->secondsHi + static_cast<uint16>(seconds >> 32));
}

uint8 StbM_Time_DifferenceCalculation(const StbM_TimeStampType* current, const StbM_TimeStampType* last,
                                      StbM_TimeStampType* diff) {
  const uint64 currentSeconds = (static_cast<uint64>(current->secondsHi) << 32) | current->seconds;
  const uint64 lastSeconds = (static_cast<uint64>(last->secondsHi) << 32) | last->seconds;
  const bool notEarlier = currentSeconds > lastSeconds ||
                          (currentSeconds == lastSeconds && current->nanoseconds >= last->nanoseconds);
  const StbM_TimeStampType& later = notEarlier ? *current : *last;
  const StbM_TimeStampType& earlier = notEarlier ? *last : *current;
  uint64 seconds = (notEarlier ? currentSeconds - lastSeconds : lastSeconds - currentSeconds);
  uint32 nanoseconds;
  if (later.nanoseconds >= earlier.nanoseconds) {
    nanoseconds = later.nanoseconds - earlier.nanoseconds;
  } else {
    nanoseconds = later.nanoseconds + STBM_NS_PER_SECOND - earlier.nanoseconds;
    --seconds;
  }
  diff->timeBaseStatus = 0u;
  diff->nanoseconds = nanoseconds;
  diff->seconds = static_cast<uint32>(seconds);
  diff->secondsHi = static_cast<uint16>(seconds >> 32);
  return notEarlier ? 1u : 0u;
}

// --- Services -----------------------------------------------------------------------

void StbM_Init(const StbM_ConfigType* ConfigPtr) {
  if (ConfigPtr != nullptr) {
    return;
  }
  for (uint8 row = 0u; row < STBM_NUM_TIMEBASES; ++row) {
    const StbM_SynchronizedTimeBaseType id = Cfg(row).SynchronizedTimeBaseIdentifier_u16;
    if (id < STBM_INDEX_SIZE) {
      StbM_Index_au8[id] = row;
    }
    StbM_TimeBaseUpdateCounter_au8[row] = 0u;
    StbM_NotificationEvents_au32[row] = 0u;
    StbM_TimesourceArray_ast[row] = StbM_TimeStampType{};
    StbM_UserDataArray_ast[row] = StbM_UserDataType{};
  }
  StbM_InitState_b = TRUE;
}

void StbM_MainFunction(void) {
  if (!Initialised()) {
    (void)Report(STBM_MAINFUNCTION_SID, STBM_E_NOT_INITIALIZED);
    return;
  }
  for (uint8 row = 0u; row < STBM_NUM_TIMEBASES; ++row) {
    const StbM_SynchronizedTimeBase_tst& cfg = Cfg(row);
    if (cfg.SynchronizedTimeBaseIdentifier_u16 >= STBM_FIRST_OFFSET_ID) {
      continue;
    }
    SchM_Enter_StbM_Time_Source();
    StbM_TimeStampType& local = StbM_TimesourceArray_ast[row];
    TickType& last = StbM_LastUpdationOfTimebaseArray_uo[row];
    if (cfg.OsCounterRef != nullptr) {
      TickType elapsed = 0u;
      (void)Os_GetElapsedCounterValue(cfg.OsCounterRef, &last, &elapsed);
      const StbM_TimeBaseStatusType status = local.timeBaseStatus;
      StbM_Overflow_Check(&local, static_cast<uint32>(elapsed * STBM_NS_PER_TICK), &local);
      local.timeBaseStatus = status;
      (void)Os_GetCounterValue(cfg.OsCounterRef, &last);
    } else {
      last = 0u;
    }
    SchM_Exit_StbM_Time_Source();
  }
}

Std_ReturnType StbM_GetCurrentTime(StbM_SynchronizedTimeBaseType timeBaseId, StbM_TimeStampType* timeStampPtr,
                                   StbM_UserDataType* userDataPtr) {
  const uint8 row =
      CheckedRow(STBM_GETCURRENTTIME_SID, timeBaseId, timeStampPtr != nullptr && userDataPtr != nullptr);
  if (row == STBM_NO_ROW) {
    return E_NOT_OK;
  }
  StbM_TimeStampType now;
  const bool computed = CurrentTime(row, timeBaseId, &now);
  if (computed) {
    TimeoutCheck(row, now);
  }
  SchM_Enter_StbM_Time_Source();
  *userDataPtr = StbM_UserDataArray_ast[row];
  const StbM_TimeBaseStatusType status = StbM_TimesourceArray_ast[row].timeBaseStatus;
  SchM_Exit_StbM_Time_Source();
  if (computed) {
    *timeStampPtr = now;
    timeStampPtr->timeBaseStatus = status;
  }
  const Std_ReturnType notified = Notify(row);
  return computed && notified == E_OK ? E_OK : E_NOT_OK;
}

Std_ReturnType StbM_GetCurrentTimeRaw(StbM_TimeStampRawType* timeStampRawPtr) {
  if (!Initialised()) {
    return Report(STBM_GETCURRENTTIMERAW_SID, STBM_E_NOT_INITIALIZED);
  }
  if (timeStampRawPtr == nullptr) {
    return Report(STBM_GETCURRENTTIMERAW_SID, STBM_E_PARAM_POINTER);
  }
  TickType ticks = 0u;
  const StatusType result = Os_GetCounterValue(periodic_1msec_Counter, &ticks);
  *timeStampRawPtr = static_cast<StbM_TimeStampRawType>(ticks * STBM_NS_PER_TICK);
  return result == E_OK ? E_OK : E_NOT_OK;
}

Std_ReturnType StbM_GetCurrentTimeDiff(StbM_TimeStampRawType givenTimeStamp, StbM_TimeStampRawType* timeStampDiffPtr) {
  if (!Initialised()) {
    return Report(STBM_GETCURRENTTIMEDIFF_SID, STBM_E_NOT_INITIALIZED);
  }
  if (timeStampDiffPtr == nullptr) {
    return Report(STBM_GETCURRENTTIMEDIFF_SID, STBM_E_PARAM_POINTER);
  }
  TickType ticks = 0u;
  const StatusType result = Os_GetCounterValue(periodic_1msec_Counter, &ticks);
  const StbM_TimeStampRawType now = static_cast<StbM_TimeStampRawType>(ticks * STBM_NS_PER_TICK);
  *timeStampDiffPtr = static_cast<StbM_TimeStampRawType>(now - givenTimeStamp);
  return result == E_OK ? E_OK : E_NOT_OK;
}

Std_ReturnType StbM_SetGlobalTime(StbM_SynchronizedTimeBaseType timeBaseId, const StbM_TimeStampType* timeStampPtr,
                                  const StbM_UserDataType* userDataPtr) {
  return SetGlobalTime(STBM_SETGLOBALTIME_SID, timeBaseId, timeStampPtr, userDataPtr);
}

Std_ReturnType StbM_UpdateGlobalTime(StbM_SynchronizedTimeBaseType timeBaseId, const StbM_TimeStampType* timeStamp,
                                     const StbM_UserDataType* userData) {
  return SetGlobalTime(STBM_UPDATEGLOBALTIME_SID, timeBaseId, timeStamp, userData);
}

Std_ReturnType StbM_SetUserData(StbM_SynchronizedTimeBaseType timeBaseId, const StbM_UserDataType* userDataPtr) {
  const uint8 row = CheckedRow(STBM_SETUSERDATA_SID, timeBaseId, userDataPtr != nullptr);
  if (row == STBM_NO_ROW) {
    return E_NOT_OK;
  }
  SchM_Enter_StbM_Time_Source();
  StbM_UserDataArray_ast[row] = *userDataPtr;
  SchM_Exit_StbM_Time_Source();
  return E_OK;
}

Std_ReturnType StbM_SetOffset(StbM_SynchronizedTimeBaseType timeBaseId, const StbM_TimeStampType* timeStampPtr,
                              const StbM_UserDataType* userDataPtr) {
  const uint8 row = CheckedOffsetRow(STBM_SETOFFSET_SID, timeBaseId, timeStampPtr != nullptr);
  if (row == STBM_NO_ROW) {
    return E_NOT_OK;
  }
  SchM_Enter_StbM_Time_Source();
  StbM_TimesourceArray_ast[row] = *timeStampPtr;
  if (userDataPtr != nullptr) {
    StbM_UserDataArray_ast[row] = *userDataPtr;
  }
  SchM_Exit_StbM_Time_Source();
  return E_OK;
}

Std_ReturnType StbM_GetOffset(StbM_SynchronizedTimeBaseType timeBaseId, StbM_TimeStampType* timeStampPtr,
                              StbM_UserDataType* userDataPtr) {
  const uint8 row = CheckedOffsetRow(STBM_GETOFFSET_SID, timeBaseId, timeStampPtr != nullptr);
  if (row == STBM_NO_ROW) {
    return E_NOT_OK;
  }
  SchM_Enter_StbM_Time_Source();
  *timeStampPtr = StbM_TimesourceArray_ast[row];
  if (userDataPtr != nullptr) {
    *userDataPtr = StbM_UserDataArray_ast[row];
  }
  SchM_Exit_StbM_Time_Source();
  return E_OK;
}

// A bus's time-sync module hands over a received global time (refused on a
// master): a time leap is judged against the local time, the status becomes
// global time base without timeout, the events are raised, the time, user data
// and update counter are stored, and the time base's customers are notified.
Std_ReturnType StbM_BusSetGlobalTime(StbM_SynchronizedTimeBaseType timeBaseId, const StbM_TimeStampType* timeStampPtr,
                                     const StbM_UserDataType* userDataPtr) {
  if (!Initialised()) {
    return Report(STBM_BUSSETGLOBALTIME_SID, STBM_E_NOT_INITIALIZED);
  }
  const uint8 row = RowOf(timeBaseId);
  if (row == STBM_NO_ROW) {
    return Report(STBM_BUSSETGLOBALTIME_SID, STBM_E_PARAM);
  }
  if (timeStampPtr == nullptr) {
    return Report(STBM_BUSSETGLOBALTIME_SID, STBM_E_PARAM_POINTER);
  }
  const StbM_SynchronizedTimeBase_tst& cfg = Cfg(row);
  if (cfg.StbMState_e == MASTER) {
    return E_NOT_OK;
  }
  StbM_BusSetGlobalTime_b[row] = TRUE;

  // The status is rebuilt from the received one; the local bits matter only
  // for whether a time leap is judged at all.
  StbM_TimeBaseStatusType status = timeStampPtr->timeBaseStatus;
  StbM_TimeStampType now;
  if (CurrentTime(row, timeBaseId, &now) &&
      (StbM_TimesourceArray_ast[row].timeBaseStatus & STBM_GLOBAL_TIME_BASE) != 0u) {
    StbM_TimeStampType diff;
    if (StbM_Time_DifferenceCalculation(timeStampPtr, &now, &diff) != 0u) {
      LeapCheck(row, diff, cfg.StbMTimeLeapFutureThreshold_sec_u32, cfg.StbMTimeLeapFutureThreshold_ns_u32,
                &StbM_TimeLeap_Future_Count_u16[row], STBM_TIMELEAP_FUTURE, STBM_EV_TIMELEAP_FUTURE,
                STBM_EV_TIMELEAP_FUTURE_REMOVED, &status);
    } else {
      LeapCheck(row, diff, cfg.StbMTimeLeapPastThreshold_sec_u32, cfg.StbMTimeLeapPastThreshold_ns_u32,
                &StbM_TimeLeap_Past_Count_u16[row], STBM_TIMELEAP_PAST, STBM_EV_TIMELEAP_PAST,
                STBM_EV_TIMELEAP_PAST_REMOVED, &status);
    }
  }
  status = static_cast<StbM_TimeBaseStatusType>((status & ~STBM_TIMEOUT) | STBM_GLOBAL_TIME_BASE);

  TickType counter = 0u;
  if (cfg.OsCounterRef != nullptr) {
    (void)Os_GetCounterValue(cfg.OsCounterRef, &counter);
  }
  SchM_Enter_StbM_Time_Source();
  Event(row, STBM_EV_TIMEOUT_REMOVED);
  Event(row, (status & STBM_SYNC_TO_GATEWAY) != 0u ? STBM_EV_SYNC_TO_SUBDOMAIN : STBM_EV_SYNC_TO_GLOBAL_MASTER);
  Event(row, STBM_EV_GLOBAL_TIME_BASE);
  StbM_TimeStampType& local = StbM_TimesourceArray_ast[row];
  local = *timeStampPtr;
  local.timeBaseStatus = status;
  StbM_TimesourceBussetGlobalArray_ast[row] = local;
  Event(row, STBM_EV_RESYNC);
  StbM_LastUpdationOfTimebaseArray_uo[row] = counter;
  ++StbM_TimeBaseUpdateCounter_au8[row];
  if (userDataPtr != nullptr) {
    StbM_UserDataArray_ast[row] = *userDataPtr;
  }
  SchM_Exit_StbM_Time_Source();
  const Std_ReturnType notified = Notify(row);
  StbM_BusSetGlobalTime_b[row] = FALSE;
  return notified;
}

Std_ReturnType StbM_GetTimeBaseStatus(StbM_SynchronizedTimeBaseType timeBaseId,
                                      StbM_TimeBaseStatusType* syncTimeBaseStatus,
                                      StbM_TimeBaseStatusType* offsetTimeBaseStatus) {
  const uint8 row = CheckedRow(STBM_GETTIMEBASESTATUS_SID, timeBaseId,
                               syncTimeBaseStatus != nullptr && offsetTimeBaseStatus != nullptr);
  if (row == STBM_NO_ROW) {
    return E_NOT_OK;
  }
  SchM_Enter_StbM_Time_Source();
  if (IsOffsetId(timeBaseId)) {
    const uint8 ref = RowOf(Cfg(row).OffsetTimeBaseRef_u8);
    *syncTimeBaseStatus = ref == STBM_NO_ROW ? 0u : StbM_TimesourceArray_ast[ref].timeBaseStatus;
    *offsetTimeBaseStatus = StbM_TimesourceArray_ast[row].timeBaseStatus;
  } else {
    *syncTimeBaseStatus = StbM_TimesourceArray_ast[row].timeBaseStatus;
    *offsetTimeBaseStatus = 0u;
  }
  SchM_Exit_StbM_Time_Source();
  return E_OK;
}

uint8 StbM_GetTimeBaseUpdateCounter(StbM_SynchronizedTimeBaseType timeBaseId) {
  const uint8 row = CheckedCounterRow(STBM_GETTIMEBASEUPDATECOUNTER_SID, timeBaseId);
  return row == STBM_NO_ROW ? 0u : StbM_TimeBaseUpdateCounter_au8[row];
}

Std_ReturnType StbM_TriggerTimeTransmission(StbM_SynchronizedTimeBaseType timeBaseId) {
  const uint8 row = CheckedCounterRow(STBM_TRIGGERTIMETRANSMISSION_SID, timeBaseId);
  if (row == STBM_NO_ROW) {
    return E_NOT_OK;
  }
  SchM_Enter_StbM_Time_Source();
  ++StbM_TimeBaseUpdateCounter_au8[row];
  SchM_Exit_StbM_Time_Source();
  return E_OK;
}

}  // extern "C"
