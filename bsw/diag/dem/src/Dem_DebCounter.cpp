// Counter-based debouncing: each pre-result steps a counter (with optional
// jumps over 0) until it reaches a threshold; two banks of parameter sets.
#include "Dem_Prv.h"

// Turns single pre-results into a qualified PASSED or FAILED by moving a per-event level between
// two thresholds. The filter steps and clamps the level and raises *status to the final result
// once a threshold is reached. One bank index, 0 until a switch service changes it, selects the
// parameter sets for the filter and the limits alike.
uint8 Dem_DebCounterBaseClass_Bank;

// setIndex is not checked here; Dem_DebGetClass has to have compared it with paramCount before.
const Dem_DebCounterBaseClass_ParamSet* Dem_DebCounterBaseClass_Set(uint16 setIndex) {
  return &Dem_Cfg_DebCounterBaseClass_Paramsets[Dem_DebCounterBaseClass_Bank][setIndex];
}

void Dem_DebCounterBaseClass_GetLimits(const void*, uint16 paramSetIndex, sint16* minLimit, sint16* maxLimit) {
  const Dem_DebCounterBaseClass_ParamSet* p = Dem_DebCounterBaseClass_Set(paramSetIndex);
  *minLimit = p->passedThreshold;
  *maxLimit = p->failedThreshold;
}

// The sets of the selected bank are used; paramSets names bank 0.
uint8 Dem_DebCounterBaseClass_Filter(Dem_EventIdType EventId, Dem_EventStatusType* status, const void*,
                                     uint16 paramSetIndex) {
  const Dem_DebCounterBaseClass_ParamSet* p = Dem_DebCounterBaseClass_Set(paramSetIndex);
  Dem_Lock();
  sint32 level = Dem_EvtGetDebounceLevel(EventId);
  // The reset is written at once, because a status that leaves write FALSE would otherwise lose
  // it.
  if (Dem_EvtIsResetFailureFilterRequested(EventId)) {
    Dem_EvtRequestResetFailureFilter(EventId, FALSE);
    Dem_EvtSetDebounceLevel(EventId, 0);
    level = 0;
  }
  // Evaluated before the switch, which overwrites both level and *status. The last reported event
  // must still be the one before this report.
  const boolean passedBeforeQualified =
      (*status == DEM_EVENT_STATUS_PASSED || *status == DEM_EVENT_STATUS_PREPASSED) && level < p->failedThreshold &&
      Dem_EvtGetLastReportedEvent(EventId) == DEM_EVENT_STATUS_PREFAILED;
  boolean write = TRUE;
  switch (*status) {
    case DEM_EVENT_STATUS_FAILED:
      write = level != p->failedThreshold;
      level = p->failedThreshold;
      break;
    case DEM_EVENT_STATUS_PASSED:
      write = level != p->passedThreshold;
      level = p->passedThreshold;
      break;
    case DEM_EVENT_STATUS_PREPASSED:
      if (level == p->passedThreshold) {
        *status = DEM_EVENT_STATUS_PASSED;
        write = FALSE;
        break;
      }
      // Jump first, then step: with jumpDownValue 0 and stepDown -2, level 6 goes to 0 and then to
      // -2. stepDown is added, so it must be negative to approach passedThreshold.
      level = ((p->isJumpDownEnabled && level > p->jumpDownValue) ? p->jumpDownValue : level) + p->stepDown;
      if (level <= p->passedThreshold) {
        level = p->passedThreshold;
        *status = DEM_EVENT_STATUS_PASSED;
      }
      break;
    case DEM_EVENT_STATUS_PREFAILED:
      if (level == p->failedThreshold) {
        *status = DEM_EVENT_STATUS_FAILED;
        write = FALSE;
        break;
      }
      level = ((p->isJumpUpEnabled && level < p->jumpUpValue) ? p->jumpUpValue : level) + p->stepUp;
      if (level >= p->failedThreshold) {
        level = p->failedThreshold;
        *status = DEM_EVENT_STATUS_FAILED;
      }
      break;
    default:
      write = FALSE;
      break;
  }
  if (write) {
    Dem_EvtSetDebounceLevel(EventId, static_cast<sint16>(level));
  }
  Dem_Unlock();
  if (passedBeforeQualified) {
    Dem_DistMemReportPassed(EventId);
  }
  return 0u;
}

extern "C" {

void Dem_DebSwitchToAlternativeParameters(void) { Dem_DebCounterBaseClass_Bank = 1u; }

Std_ReturnType Dem_DebSwitchToParameters(uint8 CounterParamSetId) {
  // A bank out of range is refused and the current one stays selected.
  if (CounterParamSetId >= DEM_CFG_DEBCOUNTER_BANKS) {
    return E_NOT_OK;
  }
  Dem_DebCounterBaseClass_Bank = CounterParamSetId;
  return E_OK;
}

}  // extern "C"
