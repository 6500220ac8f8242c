// Time-based debouncing: a pre-result starts a timer that the main function
// moves one step per cycle until it reaches its threshold; a final result
// sets the timer at once.
#include "Dem_Prv.h"

namespace {
// Qualifies an event by how long a pre-result lasts. The filter leaves *status unchanged and sets
// the level only for a final result; the cyclic function reads the last reported event and moves
// the level one step per call towards the matching threshold. Both work on the event's shared
// level, which they change under Dem_Lock, and leave the disturbance memory calls outside it.
const Dem_DebArTime_ParamSet& SetOf(const void* paramSets, uint16 i) {
  return static_cast<const Dem_DebArTime_ParamSet*>(paramSets)[i];
}
}  // namespace

void Dem_DebArTime_GetLimits(const void* paramSets, uint16 paramSetIndex, sint16* minLimit, sint16* maxLimit) {
  *minLimit = SetOf(paramSets, paramSetIndex).TimePassedThreshold;
  *maxLimit = SetOf(paramSets, paramSetIndex).TimeFailedThreshold;
}

uint8 Dem_DebArTime_Filter(Dem_EventIdType EventId, Dem_EventStatusType* status, const void* paramSets,
                           uint16 paramSetIndex) {
  const Dem_DebArTime_ParamSet& p = SetOf(paramSets, paramSetIndex);
  // This test needs the old level, so it comes before a final result overwrites it.
  if ((*status == DEM_EVENT_STATUS_PASSED || *status == DEM_EVENT_STATUS_PREPASSED) &&
      Dem_EvtGetDebounceLevel(EventId) < p.TimeFailedThreshold &&
      Dem_EvtGetLastReportedEvent(EventId) == DEM_EVENT_STATUS_PREFAILED) {
    Dem_DistMemReportPassed(EventId);
  }
  if (*status == DEM_EVENT_STATUS_PASSED || *status == DEM_EVENT_STATUS_FAILED) {
    Dem_Lock();
    Dem_EvtSetDebounceLevel(EventId,
                            *status == DEM_EVENT_STATUS_PASSED ? p.TimePassedThreshold : p.TimeFailedThreshold);
    // A request left pending would make Dem_DebHandleResetConditions set the level just written
    // back to 0 in the next cycle.
    Dem_EvtRequestResetFailureFilter(EventId, FALSE);
    Dem_Unlock();
  }
  return 0u;
}

void Dem_DebArTime_Cyclic(Dem_EventIdType EventId, const void* paramSets, uint16 paramSetIndex) {
  const Dem_DebArTime_ParamSet& p = SetOf(paramSets, paramSetIndex);
  Dem_EventStatusType result = DEM_EVENT_STATUS_INVALID;
  // The reset conditions run first: they may zero the level or invalidate the last event, and then
  // the switch moves nothing.
  Dem_Lock();
  (void)Dem_DebHandleResetConditions(EventId);
  const Dem_UdsStatusByteType b = Dem_EvtGetIsoByte(EventId);
  const boolean failed = (b & DEM_UDS_STATUS_TF) != 0u;
  sint16 level = Dem_EvtGetDebounceLevel(EventId);
  switch (Dem_EvtGetLastReportedEvent(EventId)) {
    case DEM_EVENT_STATUS_FAILED:
      level = p.TimeFailedThreshold;
      // The result is raised only while the status byte still disagrees, so a lasting FAILED is
      // not processed again in each cycle.
      result = failed ? DEM_EVENT_STATUS_INVALID : DEM_EVENT_STATUS_FAILED;
      break;
    case DEM_EVENT_STATUS_PASSED:
      level = p.TimePassedThreshold;
      result = failed ? DEM_EVENT_STATUS_PASSED : DEM_EVENT_STATUS_INVALID;
      break;
    case DEM_EVENT_STATUS_PREPASSED:
      if (level > p.TimePassedThreshold) {
        // A change of direction drops the old side at once: with threshold -3, level 7 goes to -1,
        // -2, -3 and passes in the third cycle.
        level = static_cast<sint16>((level > 0 ? 0 : level) - 1);
        if (level == p.TimePassedThreshold) {
          result = DEM_EVENT_STATUS_PASSED;
        }
      } else if ((b & DEM_UDS_STATUS_TNCTOC) != 0u) {
        // Already at the threshold, but the test does not count as completed in this operation
        // cycle, so PASSED is raised again.
        result = DEM_EVENT_STATUS_PASSED;
      }
      break;
    case DEM_EVENT_STATUS_PREFAILED:
      if (level < p.TimeFailedThreshold) {
        level = static_cast<sint16>((level < 0 ? 0 : level) + 1);
        if (level == p.TimeFailedThreshold) {
          result = DEM_EVENT_STATUS_FAILED;
        }
      } else if (!failed) {
        result = DEM_EVENT_STATUS_FAILED;
      }
      break;
    default:
      break;
  }
  Dem_EvtSetDebounceLevel(EventId, level);
  Dem_Unlock();
  if (Dem_DistMemIsReportFailedNecessary(EventId, result)) {
    Dem_DistMemReportFailed(EventId);
  }
  if (result == DEM_EVENT_STATUS_PASSED || result == DEM_EVENT_STATUS_FAILED) {
    Dem_EvtProcessPassedAndFailed(EventId, result);
  }
}
