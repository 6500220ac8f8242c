// DTC groups, the per-DTC DTC setting that ControlDTCSetting switches, and
// the DTC state manager: it forwards distributed results to the event memory
// at DTC level and reports a DTC as passed once all its events passed.
#include "Dem_Prv.h"

// Three jobs share the per-DTC state byte. Switching the setting resolves a group code to an
// inclusive id range and sets or clears the disabled flag of each DTC in it, which the reporting
// check then reads. Distributed event results go straight to primary memory, with a pass held back
// while an event of the DTC is still causal. The cyclic function walks the DTCs a few at a time
// from the position kept here, picks up the passed-reported flags and confirms the pass against
// the events' status bytes. The position is an id and has to stay between 1 and the number of
// DTCs.
Dem_DtcIdType Dem_DtcStateManagerPosition = 1u;

namespace {
// Bounds the work of one call: with 10 DTCs and no flags set, successive calls visit 1 to 4, 5 to
// 8, then 9 and 10.
constexpr uint8 kDtcsPerMainFunction = 4u;
constexpr uint8 kMemPrimary = 0u;
}  // namespace

uint8 Dem_DtcGroupIdFromDtcGroupCode(Dem_DTCGroupType code) {
  // Entry 0 is skipped because 0 is the not-found result.
  for (uint8 g = 1u; g < DEM_CFG_DTCGROUPS; ++g) {
    if (Dem_AllDTCGroupsParam[g].dtcGroupCode == code) {
      return g;
    }
  }
  return 0u;
}

// Both bounds are inclusive, so callers loop up to and including last. On FALSE neither output is
// written.
boolean Dem_DtcIdListIteratorNewFromDtcGroup(Dem_DtcIdType* first, Dem_DtcIdType* last, uint8 groupId) {
  if (groupId == 0u || groupId >= DEM_CFG_DTCGROUPS) {
    Dem_DetReport(DEM_SID_DTCGROUPITERATOR, 0u);
    return FALSE;
  }
  *first = Dem_DtcGroupIdMapToDtcId[groupId].dtcStartIndex;
  *last = Dem_DtcGroupIdMapToDtcId[groupId].dtcEndIndex;
  return TRUE;
}

// The id indexes the state array unchecked, so it must be valid. The lock covers the flag change
// and the monitor requests together.
void Dem_DtcSetDTCSetting(Dem_DtcIdType dtcId, boolean disable) {
  Dem_Lock();
  if (disable) {
    Dem_AllDTCsState[dtcId].state = static_cast<uint8>(Dem_AllDTCsState[dtcId].state | DEM_DTCSTATE_SETTING_DISABLED);
  } else {
    Dem_AllDTCsState[dtcId].state =
        static_cast<uint8>(Dem_AllDTCsState[dtcId].state & ~DEM_DTCSTATE_SETTING_DISABLED);
    // Monitors are asked to start again on each enable call, even if the setting was not disabled
    // before.
    for (Dem_EventIdListIterator it = Dem_EventIdListIteratorNewFromDtcId(dtcId); Dem_EventIdListIteratorIsValid(&it);
         Dem_EventIdListIteratorNext(&it)) {
      Dem_EvtSetInitMonitoring(Dem_EventIdListIteratorCurrent(&it), DEM_INIT_MONITOR_REENABLED);
    }
  }
  Dem_Unlock();
}

boolean Dem_DtcIsDTCSettingEnabled(Dem_DtcIdType dtcId) {
  return (Dem_AllDTCsState[dtcId].state & DEM_DTCSTATE_SETTING_DISABLED) == 0u;
}

boolean Dem_IsEventReportingEnabledByDtcSetting(Dem_EventIdType id) {
  const Dem_DtcIdType dtc = Dem_DtcIdFromEventId(id);
  // An event without a DTC belongs to no group, so the setting cannot block its reports.
  return dtc == 0u || Dem_DtcIsDTCSettingEnabled(dtc);
}

// The setting acts on reporting alone and has no say in storage.
boolean Dem_IsEventStorageEnabledByDtcSetting(Dem_EventIdType) { return TRUE; }

boolean Dem_DtcIsFaulty(Dem_DtcIdType dtcId) {
  for (Dem_EventIdListIterator it = Dem_EventIdListIteratorNewFromDtcId(dtcId); Dem_EventIdListIteratorIsValid(&it);
       Dem_EventIdListIteratorNext(&it)) {
    if (Dem_EvtIsCausal(Dem_EventIdListIteratorCurrent(&it))) {
      return TRUE;
    }
  }
  return FALSE;
}

void Dem_DtcStateManagerReport(const Dem_EvBuffEvent* entry) {
  const Dem_EventIdType id = entry->eventId;
  const Dem_DtcIdType dtc = Dem_DtcIdFromEventId(id);
  if (dtc == 0u || !Dem_EvtIsDestPrimaryMemory(id)) {
    return;
  }
  const uint8 type = entry->eventType;
  // A failed-then-passed entry runs through both this branch and the next, in that order, so the
  // failure reaches the memory before the pass.
  if (type == DEM_EVBUFF_FAILED || type == DEM_EVBUFF_FAILED_THEN_PASSED) {
    Dem_EvMemSetEventFailed(id, kMemPrimary, entry->envData.Buffer);
  }
  // One event's pass must not heal a DTC that another event still holds faulty: if events 4 and 5
  // share a DTC and 5 is causal, a pass of 4 is not forwarded.
  if ((type == DEM_EVBUFF_PASSED || type == DEM_EVBUFF_FAILED_THEN_PASSED) && !Dem_DtcIsFaulty(dtc)) {
    Dem_EvMemSetEventPassed(id, kMemPrimary, entry->envData.Buffer);
  }
  if (type == DEM_EVBUFF_UNROBUST) {
    Dem_EvMemSetEventUnRobust(id, kMemPrimary, entry->envData.Buffer);
  }
}

namespace {
// FALSE when the DTC has an event that failed or has not completed its test
// this cycle.
boolean Dem_DtcAllEventsPassed(Dem_DtcIdType dtc) {
  for (Dem_EventIdListIterator it = Dem_EventIdListIteratorNewFromDtcId(dtc); Dem_EventIdListIteratorIsValid(&it);
       Dem_EventIdListIteratorNext(&it)) {
    const Dem_EventIdType id = Dem_EventIdListIteratorCurrent(&it);
    // Suppressed events cannot block the pass, so a DTC with nothing but suppressed events counts
    // as passed.
    if (Dem_EvtIsSuppressed(id)) {
      continue;
    }
    const Dem_UdsStatusByteType b = Dem_EvtGetIsoByte(id);
    if ((b & DEM_UDS_STATUS_TF) != 0u || (b & DEM_UDS_STATUS_TNCTOC) != 0u) {
      return FALSE;
    }
  }
  return TRUE;
}
}  // namespace

void Dem_DtcStateManagerMainFunction(void) {
  for (uint8 n = 0u; n < kDtcsPerMainFunction; ++n) {
    const Dem_DtcIdType dtc = Dem_DtcStateManagerPosition;
    if ((Dem_AllDTCsState[dtc].state & DEM_DTCSTATE_PASSED_REPORTED) != 0u) {
      Dem_Lock();
      // Cleared before the events are checked, so a pass reported during the check sets the flag
      // again and gets another visit.
      Dem_AllDTCsState[dtc].state = static_cast<uint8>(Dem_AllDTCsState[dtc].state & ~DEM_DTCSTATE_PASSED_REPORTED);
      Dem_Unlock();
      if (!Dem_DtcAllEventsPassed(dtc)) {
        // The position is not advanced, so the next call starts at this DTC again; with the flag
        // now clear it moves on, unless a new pass has been reported meanwhile.
        return;
      }
      const Dem_EventIdType first = Dem_DtcIdGetFirstEventId(dtc);
      if (Dem_EvtIsDestPrimaryMemory(first)) {
        // No captured data belongs to a pass found here, so the event memory is handed a zeroed
        // buffer.
        const uint8 envData[DEM_CFG_ENVMAXSIZE] = {0u};
        Dem_EvMemSetEventPassed(first, kMemPrimary, envData);
      }
    }
    if (dtc >= DEM_CFG_NUMBER_OF_DTCS) {
      Dem_DtcStateManagerPosition = 1u;
      // Wrapping ends the call early, so one call does not visit a DTC twice.
      return;
    }
    Dem_DtcStateManagerPosition = static_cast<Dem_DtcIdType>(dtc + 1u);
  }
}

namespace {
Dem_ReturnControlDTCSettingType Dem_SwitchDTCSetting(Dem_DTCGroupType group, boolean disable) {
  const uint8 g = Dem_DtcGroupIdFromDtcGroupCode(group);
  Dem_DtcIdType first = 0u;
  Dem_DtcIdType last = 0u;
  // A group code of 0 is refused even if the table holds such an entry. The iterator call comes
  // last because it needs a group id and fills the range.
  if (group == 0u || g == 0u || !Dem_DtcIdListIteratorNewFromDtcGroup(&first, &last, g)) {
    return DEM_CONTROL_DTC_WRONG_DTCGROUP;
  }
  for (Dem_DtcIdType dtc = first; dtc <= last; ++dtc) {
    Dem_DtcSetDTCSetting(dtc, disable);
  }
  return DEM_CONTROL_DTC_SETTING_OK;
}
}  // namespace

extern "C" {

Dem_ReturnControlDTCSettingType Dem_DisableDTCSetting(Dem_DTCGroupType DTCGroup, Dem_DTCKindType) {
  return Dem_SwitchDTCSetting(DTCGroup, TRUE);
}

Dem_ReturnControlDTCSettingType Dem_EnableDTCSetting(Dem_DTCGroupType DTCGroup, Dem_DTCKindType) {
  return Dem_SwitchDTCSetting(DTCGroup, FALSE);
}

}  // extern "C"
