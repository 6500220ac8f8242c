// Debouncing: the dispatch to an event's debounce class, the reset
// conditions, the fault detection counter and the services that read,
// reset or move an event's debounce state.
#include "Dem_DtcInfo.h"
#include "Dem_Prv.h"

namespace {

// Links event reporting to the debounce algorithms: an event's method index picks a class from
// Dem_Cfg_DebClasses, and its set index picks the parameters that the class's function pointers
// work on. Dem_DebCallFilter runs the class on a report and Dem_DebMainFunction runs its cyclic
// part, both only with limits on either side of 0. The fault detection counter takes two steps,
// first fetching the raw level, then scaling it to -128..127. Level, last reported event and
// pending reset request are kept per event behind the Dem_Evt accessors and shared by all these
// paths.
const Dem_DebClass* ClassOf(Dem_EventIdType id) {
  const uint8 c = Dem_EvtGetDebounceMethodIndex(id);
  return c < DEM_CFG_DEBCLASSES ? &Dem_Cfg_DebClasses[c] : nullptr;
}

// The counter's limits of a time- or counter-based event.
void LimitsOf(const Dem_DebClass* cls, uint16 set, sint16* minLimit, sint16* maxLimit) {
  *minLimit = 0;
  *maxLimit = 0;
  // Without a limits function both stay 0, which Dem_DebAreLimitsValid rejects.
  if (cls->funcPointer_GetLimits != nullptr) {
    cls->funcPointer_GetLimits(cls->paramSet, set, minLimit, maxLimit);
  }
}

// Checks shared by the services on one event's debounce state.
Std_ReturnType CheckEventService(uint8 sid, Dem_EventIdType id, const void* out, boolean needsPointer) {
  if (Dem_OpMoState == DEM_OPMO_STATE_NOT_INIT) {
    Dem_DetReport(sid, DEM_E_UNINIT);
    return E_NOT_OK;
  }
  if (!Dem_isEventIdValid(id)) {
    Dem_DetReport(sid, DEM_E_WRONG_PARAM);
    return E_NOT_OK;
  }
  // A suppressed event is refused without a Det report, unlike a wrong id or a null pointer.
  if (Dem_EvtIsSuppressed(id)) {
    return E_NOT_OK;
  }
  if (needsPointer && out == nullptr) {
    Dem_DetReport(sid, DEM_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  return E_OK;
}

}  // namespace

// Later code indexes parameter arrays with setIndex unchecked, so it has to pass here first: with
// paramCount 4, sets 0 to 3 pass and 4 is reported under errorId. The outputs are written only on
// TRUE.
boolean Dem_DebGetClass(Dem_EventIdType id, uint8 sid, uint8 errorId, const Dem_DebClass** cls, uint16* setIndex) {
  const Dem_DebClass* c = ClassOf(id);
  const uint16 set = Dem_EvtGetDebounceParamSetIndex(id);
  if (c == nullptr || set >= c->paramCount) {
    Dem_DetReport(sid, errorId);
    return FALSE;
  }
  *cls = c;
  *setIndex = set;
  return TRUE;
}

// Both comparisons are strict, because a threshold of 0 would coincide with the level a reset
// sets. Limits -10 and 10 pass, 0 and 10 do not.
boolean Dem_DebAreLimitsValid(sint16 minLimit, sint16 maxLimit) { return minLimit < 0 && maxLimit > 0; }

// status is both input and output: a filter may raise a pre-result to a final one, as the counter
// class does at its threshold, so the caller has to go on with the changed value. FALSE means that
// class, set or limits were unusable and no filter ran.
boolean Dem_DebCallFilter(Dem_EventIdType id, Dem_EventStatusType* status, uint8* debAction) {
  *debAction = 0u;
  if (Dem_EvtGetDebounceMethodIndex(id) == DEM_DEBCLASS_MONITOR_INTERNAL) {
    // The monitor debounces itself: a pre-result is a fault of the monitor.
    if (*status == DEM_EVENT_STATUS_PREPASSED) {
      Dem_DetReport(DEM_SID_DEBFILTER, DEM_E_WRONG_CONFIGURATION);
    } else if (*status == DEM_EVENT_STATUS_PREFAILED) {
      Dem_DetReport(DEM_SID_DEBFILTER, DEM_E_PARAM_DATA);
    }
    return TRUE;
  }
  const Dem_DebClass* cls = nullptr;
  uint16 set = 0u;
  if (!Dem_DebGetClass(id, DEM_SID_DEBFILTER, DEM_E_PARAM_SET, &cls, &set)) {
    return FALSE;
  }
  sint16 minLimit = 0;
  sint16 maxLimit = 0;
  LimitsOf(cls, set, &minLimit, &maxLimit);
  if (!Dem_DebAreLimitsValid(minLimit, maxLimit)) {
    Dem_DetReport(DEM_SID_DEBFILTER, DEM_E_PARAM_SET);
    return FALSE;
  }
  if (cls->funcPointer_Filter != nullptr) {
    *debAction = cls->funcPointer_Filter(id, status, cls->paramSet, set);
  }
  return TRUE;
}

// No debounce action is configured: nothing to hand on.
void Dem_DebHandleDebounceAction(Dem_EventIdType, uint8, Dem_DebugDataType, Dem_DebugDataType) {}

void Dem_DebMainFunction(void) {
  for (Dem_EventIdType id = 1u; id <= DEM_CFG_NUMBER_OF_EVENTS; ++id) {
    // This first lookup is silent, so events whose class has no cyclic part are skipped without a
    // Det report; the reporting checks below are for the others.
    const Dem_DebClass* c = ClassOf(id);
    if (c == nullptr || c->funcPointer_Cyclic == nullptr) {
      continue;
    }
    const Dem_DebClass* cls = nullptr;
    uint16 set = 0u;
    sint16 minLimit = 0;
    sint16 maxLimit = 0;
    if (!Dem_DebGetClass(id, DEM_SID_DEBCYCLIC, DEM_E_WRONG_CONFIGURATION, &cls, &set)) {
      continue;
    }
    LimitsOf(cls, set, &minLimit, &maxLimit);
    if (!Dem_DebAreLimitsValid(minLimit, maxLimit)) {
      Dem_DetReport(DEM_SID_DEBCYCLIC, DEM_E_WRONG_CONFIGURATION);
      continue;
    }
    cls->funcPointer_Cyclic(id, cls->paramSet, set);
  }
}

// Returns FALSE while the DTC setting or an enable condition blocks the event. Clearing the last
// reported event also stops time-based debouncing, since Dem_DebArTime_Cyclic moves the level only
// for a known result. The level itself freezes unless Dem_IsEvtDebBehaviorReset holds.
boolean Dem_DebHandleResetConditions(Dem_EventIdType id) {
  boolean proceed = TRUE;
  if (!Dem_IsEventReportingEnabledByDtcSetting(id) || !Dem_EvtAllEnableConditionsFulfilled(id)) {
    if (Dem_IsEvtDebBehaviorReset(id)) {
      Dem_EvtSetDebounceLevel(id, 0);
    }
    Dem_EvtSetLastReportedEvent(id, DEM_EVENT_STATUS_INVALID);
    proceed = FALSE;
  }
  // A pending reset request is consumed even while the event is blocked, and it does not affect
  // the return value.
  if (Dem_EvtIsResetFailureFilterRequested(id)) {
    Dem_EvtRequestResetFailureFilter(id, FALSE);
    Dem_EvtSetDebounceLevel(id, 0);
  }
  return proceed;
}

// Delivers what Dem_DebCalculateFaultDetectionCounter expects: the raw level, or for
// monitor-internal events a finished fault detection counter. A pending reset request reads as 0
// but stays pending, so the next filter or cyclic run still carries it out.
Std_ReturnType Dem_DebGetDebounceCounter4Calculation(Dem_EventIdType id, sint16* debounceCounter) {
  const Dem_DebClass* cls = nullptr;
  uint16 set = 0u;
  if (!Dem_DebGetClass(id, DEM_SID_GETFAULTDETECTIONCOUNTER, DEM_E_WRONG_PARAM, &cls, &set)) {
    return E_NOT_OK;
  }
  if (Dem_EvtGetDebounceMethodIndex(id) != DEM_DEBCLASS_MONITOR_INTERNAL) {
    *debounceCounter = Dem_EvtIsResetFailureFilterRequested(id) ? sint16{0} : Dem_EvtGetDebounceLevel(id);
    return E_OK;
  }
  const auto* sets = static_cast<const Dem_DebounceMonitorInternal*>(cls->paramSet);
  sint8 fdc = 0;
  // Without a callback of its own the monitor's counter comes from the
  // global service (derived from the event's tested and failed bits).
  const Std_ReturnType r = sets[set].funcPointer_GetFDC != nullptr ? sets[set].funcPointer_GetFDC(&fdc)
                                                                   : Dem_GlobalGetFaultDetectionCounter(id, &fdc);
  *debounceCounter = fdc;
  return r;
}

// Scales each side by its own limit. With limits -10 and 10, counter 5 gives 5 * 127 / 10 = 63 and
// -5 gives 640 / -10 = -64. The division truncates, so within the limits 127 and -128 appear only
// at the limits themselves: 999 of 1000 gives 126.
boolean Dem_DebFdcFromLimits(sint16 counter, sint16 minLimit, sint16 maxLimit, sint8* fdc) {
  if (counter > 0) {
    // Only the limit on the counter's side is checked, which also rules out a division by zero.
    if (maxLimit < 1) {
      Dem_DetReport(DEM_SID_GETFAULTDETECTIONCOUNTER, DEM_E_WRONG_CONFIGURATION);
      return FALSE;
    }
    *fdc = static_cast<sint8>((static_cast<sint32>(counter) * 127) / maxLimit);
  } else if (counter < 0) {
    if (minLimit >= 0) {
      Dem_DetReport(DEM_SID_GETFAULTDETECTIONCOUNTER, DEM_E_PARAM_DATA);
      return FALSE;
    }
    *fdc = static_cast<sint8>((static_cast<sint32>(counter) * -128) / minLimit);
  } else {
    *fdc = 0;
  }
  return TRUE;
}

boolean Dem_DebCalculateFaultDetectionCounter(Dem_EventIdType id, sint16 counter, sint8* fdc) {
  // The monitor's value is already scaled and came from a sint8, so narrowing it back loses
  // nothing.
  if (Dem_EvtGetDebounceMethodIndex(id) == DEM_DEBCLASS_MONITOR_INTERNAL) {
    *fdc = static_cast<sint8>(counter);
    return TRUE;
  }
  const Dem_DebClass* cls = nullptr;
  uint16 set = 0u;
  if (!Dem_DebGetClass(id, DEM_SID_GETFAULTDETECTIONCOUNTER, DEM_E_WRONG_PARAM, &cls, &set)) {
    return FALSE;
  }
  sint16 minLimit = 0;
  sint16 maxLimit = 0;
  LimitsOf(cls, set, &minLimit, &maxLimit);
  return Dem_DebFdcFromLimits(counter, minLimit, maxLimit, fdc);
}

extern "C" {

Std_ReturnType Dem_GetFaultDetectionCounter(Dem_EventIdType EventId, sint8* FaultDetectionCounter) {
  if (CheckEventService(DEM_SID_GETFAULTDETECTIONCOUNTER, EventId, FaultDetectionCounter, TRUE) != E_OK) {
    return E_NOT_OK;
  }
  sint16 counter = 0;
  Std_ReturnType r = Dem_DebGetDebounceCounter4Calculation(EventId, &counter);
  if (r == E_OK) {
    // A local takes the result, so the caller's variable stays untouched on failure.
    sint8 fdc = 0;
    if (Dem_DebCalculateFaultDetectionCounter(EventId, counter, &fdc)) {
      *FaultDetectionCounter = fdc;
    } else {
      r = E_NOT_OK;
    }
  }
  return r;
}

Std_ReturnType Dem_GetFaultDetectionCounter_GeneralEvtInfo(Dem_EventIdType EventId, sint8* FaultDetectionCounter) {
  return Dem_GetFaultDetectionCounter(EventId, FaultDetectionCounter);
}

Std_ReturnType Dem_GetDebouncingOfEvent(Dem_EventIdType EventId, Dem_DebouncingStateType* DebouncingState) {
  if (CheckEventService(DEM_SID_GETDEBOUNCINGOFEVENT, EventId, DebouncingState, TRUE) != E_OK) {
    return E_NOT_OK;
  }
  if (Dem_EvtGetDebounceMethodIndex(EventId) == DEM_DEBCLASS_MONITOR_INTERNAL) {
    Dem_DetReport(DEM_SID_GETDEBOUNCINGOFEVENT, DEM_E_WRONG_PARAM);
    return E_NOT_OK;
  }
  sint16 counter = 0;
  sint8 fdc = 0;
  if (Dem_DebGetDebounceCounter4Calculation(EventId, &counter) != E_OK ||
      !Dem_DebCalculateFaultDetectionCounter(EventId, counter, &fdc)) {
    return E_NOT_OK;
  }
  Dem_DebouncingStateType s = 0u;
  // 127 and -128 stand for a reached threshold. A small level can scale to 0, such as 1 of 1000,
  // and then no flag is set.
  if (fdc == 127) {
    s = DEM_FINALLY_DEFECTIVE | DEM_TEST_COMPLETE;
  } else if (fdc > 0) {
    s = DEM_TEMPORARILY_DEFECTIVE;
  } else if (fdc == -128) {
    s = DEM_TEST_COMPLETE;
  } else if (fdc < 0) {
    s = DEM_TEMPORARILY_HEALED;
  }
  *DebouncingState = s;
  return E_OK;
}

Std_ReturnType Dem_GetDebouncingOfEvent_GeneralEvtInfo(Dem_EventIdType EventId,
                                                        Dem_DebouncingStateType* DebouncingState) {
  return Dem_GetDebouncingOfEvent(EventId, DebouncingState);
}

Std_ReturnType Dem_ResetEventDebounceStatus(Dem_EventIdType EventId, Dem_DebounceResetStatusType DebounceResetStatus) {
  if (CheckEventService(DEM_SID_RESETEVENTDEBOUNCESTATUS, EventId, nullptr, FALSE) != E_OK) {
    return E_NOT_OK;
  }
  Dem_Lock();
  // INVALID halts a time-based event until its next report. The level is kept unless RESET was
  // asked for.
  Dem_EvtSetLastReportedEvent(EventId, DEM_EVENT_STATUS_INVALID);
  if (DebounceResetStatus == DEM_DEBOUNCE_STATUS_RESET) {
    Dem_EvtSetDebounceLevel(EventId, 0);
  }
  Dem_Unlock();
  return E_OK;
}

// Moves a counter-debounced event's level by manipulationValue (after a
// configured jump up or down) and qualifies the event as passed or failed at
// the thresholds. Refused for an event that cannot report now; a step beyond
// the threshold the level already sits at changes nothing.
Std_ReturnType Dem_ManipulateEventDebounceStatus(Dem_EventIdType EventId, Dem_DebugDataType, Dem_DebugDataType,
                                                 sint16 manipulationValue) {
  if (!Dem_isEventIdValid(EventId)) {
    return E_NOT_OK;
  }
  if (Dem_OpMoState != DEM_OPMO_STATE_INITIALIZED) {
    Dem_DetReport(DEM_SID_SETEVENTSTATUS, DEM_E_UNINIT);
    return E_NOT_OK;
  }
  if (!Dem_EvtAllEnableConditionsFulfilled(EventId) ||
      !Dem_isOperationCycleStarted(Dem_EvtGetOperationCycleId(EventId)) || Dem_EvtIsSuppressed(EventId) ||
      !Dem_IsEventReportingEnabledByDtcSetting(EventId) ||
      Dem_EvtGetDebounceMethodIndex(EventId) != DEM_DEBCLASS_COUNTER_BASED) {
    return E_NOT_OK;
  }
  // cls is not used further; the call ensures that set is in range before
  // Dem_DebCounterBaseClass_Set indexes with it.
  const Dem_DebClass* cls = nullptr;
  uint16 set = 0u;
  if (!Dem_DebGetClass(EventId, DEM_SID_SETEVENTSTATUS, DEM_E_PARAM_SET, &cls, &set)) {
    return E_NOT_OK;
  }
  const Dem_DebCounterBaseClass_ParamSet* p = Dem_DebCounterBaseClass_Set(set);
  if (!Dem_DebAreLimitsValid(p->passedThreshold, p->failedThreshold)) {
    Dem_DetReport(DEM_SID_SETEVENTSTATUS, DEM_E_PARAM_SET);
    return E_NOT_OK;
  }
  Dem_Lock();
  // 32 bits hold the level plus any sint16 step, such as 5 + 32767; the clamping below brings the
  // sum back into range before the cast.
  sint32 level = Dem_EvtGetDebounceLevel(EventId);
  if (Dem_EvtIsResetFailureFilterRequested(EventId)) {
    Dem_EvtRequestResetFailureFilter(EventId, FALSE);
    level = 0;
  }
  const Dem_EventStatusType last = Dem_EvtGetLastReportedEvent(EventId);
  // Taken before the level moves: a step down after an unqualified PREFAILED is a failure that
  // healed early, which the disturbance memory counts.
  const boolean passedBeforeQualified =
      manipulationValue < 0 && level < p->failedThreshold && last == DEM_EVENT_STATUS_PREFAILED;
  if ((manipulationValue < 0 && level == p->passedThreshold) ||
      (manipulationValue > 0 && level == p->failedThreshold)) {
    Dem_Unlock();
    if (passedBeforeQualified) {
      Dem_DistMemReportPassed(EventId);
    }
    return E_OK;
  }
  // A jump needs a change of direction. With thresholds -10 and 10 and jumpDownValue 0, a step of
  // -3 from level 6 after PREFAILED goes to 0, then to -3, and yields PREPASSED.
  if (manipulationValue < 0 && (last == DEM_EVENT_STATUS_PREFAILED || last == DEM_EVENT_STATUS_FAILED) &&
      p->isJumpDownEnabled && level > p->jumpDownValue) {
    level = p->jumpDownValue;
  } else if (manipulationValue > 0 && (last == DEM_EVENT_STATUS_PREPASSED || last == DEM_EVENT_STATUS_PASSED) &&
             p->isJumpUpEnabled && level < p->jumpUpValue) {
    level = p->jumpUpValue;
  }
  level += manipulationValue;
  // INVALID remains when the level lands exactly on 0. It is stored as the last event, so the next
  // step sees no change of direction and does not jump.
  Dem_EventStatusType status = DEM_EVENT_STATUS_INVALID;
  if (level <= p->passedThreshold) {
    level = p->passedThreshold;
    status = DEM_EVENT_STATUS_PASSED;
  } else if (level >= p->failedThreshold) {
    level = p->failedThreshold;
    status = DEM_EVENT_STATUS_FAILED;
  } else if (level < 0) {
    status = DEM_EVENT_STATUS_PREPASSED;
  } else if (level > 0) {
    status = DEM_EVENT_STATUS_PREFAILED;
  }
  Dem_EvtSetDebounceLevel(EventId, static_cast<sint16>(level));
  Dem_EvtSetLastReportedEvent(EventId, status);
  Dem_Unlock();
  // Passed has to come before failed: without a jump, 6 - 2 = 4 is still PREFAILED, so the record
  // is first counted as healed and then marked current again.
  if (passedBeforeQualified) {
    Dem_DistMemReportPassed(EventId);
  }
  if (status == DEM_EVENT_STATUS_PASSED || status == DEM_EVENT_STATUS_FAILED) {
    Dem_EvtProcessPassedAndFailed(EventId, status);
  }
  if (Dem_DistMemIsReportFailedNecessary(EventId, status)) {
    Dem_DistMemReportFailed(EventId);
  }
  if (status == DEM_EVENT_STATUS_FAILED) {
    Dem_EvMemGenReportFailedEvent(EventId);
  }
  return E_OK;
}

}  // extern "C"
