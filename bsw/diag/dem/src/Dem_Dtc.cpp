// The DTC side of the event table: the map between events and DTCs, the
// DTC attributes, the origins and the small DTC services.
#include "Dem_Prv.h"

// Services that receive a DTC code first search for its id, counted from 1 with 0 for not found,
// and then read code, severity or functional unit by that id. A DTC's events are reached through
// its row in the mapping table, walked as a pointer range, and the fault detection counter is
// built from that walk. Origin checks go from the DTC to its first event and on to that event's
// destination flags. The state array is indexed by the same id and carries flag bits that are set
// and cleared independently, so writers change one bit and keep the rest.
Dem_DtcState Dem_AllDTCsState[DEM_CFG_DTCID_ARRAYLENGTH];

// Linear search from id 1, so the cost grows with the number of DTCs, and the lowest id would win
// if two shared a code. Callers must test for 0 before using the result as an id.
Dem_DtcIdType Dem_DtcIdFromDtcCode(Dem_DtcCodeType code) {
  for (Dem_DtcIdType id = 1u; id <= DEM_CFG_NUMBER_OF_DTCS; ++id) {
    if (Dem_DtcGetCode(id) == code) {
      return id;
    }
  }
  return 0u;
}

Dem_EventIdListIterator Dem_EventIdListIteratorNewFromDtcId(Dem_DtcIdType dtcId) {
  if (!Dem_isDtcIdValid(dtcId)) {
    // No row to walk: an empty list.
    Dem_DetReport(DEM_SID_EVENTLISTITERATOR, DEM_E_WRONG_CONFIGURATION);
    return Dem_EventIdListIterator{nullptr, nullptr};
  }
  const Dem_MapDtcIdToEventIdType& m = Dem_MapDtcIdToEventId[dtcId];
  // The end pointer is one past the last event: a row of length 3 yields entries 0, 1 and 2, and a
  // row of length 0 gives an iterator with nothing to visit.
  return Dem_EventIdListIterator{m.mappingTable, m.mappingTable + m.length};
}

Dem_EventIdType Dem_DtcIdGetFirstEventId(Dem_DtcIdType dtcId) {
  // Entry 0 is read without looking at the row's length, so the row of a valid DTC needs at least
  // one event.
  return Dem_isDtcIdValid(dtcId) ? Dem_MapDtcIdToEventId[dtcId].mappingTable[0] : Dem_EventIdType{0};
}

uint16 Dem_DtcIdGetNumberOfEvents(Dem_DtcIdType dtcId) {
  return Dem_isDtcIdValid(dtcId) ? Dem_MapDtcIdToEventId[dtcId].length : uint16{0};
}

boolean Dem_EvMemIsDtcOriginValid(Dem_DTCOriginType* origin) {
  if (*origin == 0u) {
    *origin = DEM_DTC_ORIGIN_SECONDARY_MEMORY;
  }
  return *origin == DEM_DTC_ORIGIN_PRIMARY_MEMORY || *origin == DEM_DTC_ORIGIN_MIRROR_MEMORY;
}

boolean Dem_EventUsesOrigin(Dem_EventIdType id, Dem_DTCOriginType origin) {
  switch (origin) {
    case DEM_DTC_ORIGIN_PRIMARY_MEMORY:
      return Dem_EvtIsDestPrimaryMemory(id);
    case DEM_DTC_ORIGIN_MIRROR_MEMORY:
      return Dem_EvtIsDestMirrorMemory(id);
    case DEM_DTC_ORIGIN_SECONDARY_MEMORY:
      return Dem_EvtIsDestSecondaryMemory(id);
    default:
      return FALSE;
  }
}

boolean Dem_DtcUsesOrigin(Dem_DtcIdType dtcId, Dem_DTCOriginType origin) {
  // The first event decides for the whole DTC, so events that share a DTC need the same
  // destinations for this answer to hold for them too. The validity test comes first and keeps
  // event 0 from being looked up.
  return Dem_isDtcIdValid(dtcId) && Dem_EventUsesOrigin(Dem_DtcIdGetFirstEventId(dtcId), origin);
}

uint8 Dem_EvMemGetMemIdForDTCOrigin(Dem_DTCOriginType origin) {
  if (origin == DEM_DTC_ORIGIN_PRIMARY_MEMORY) {
    return 0u;
  }
  if (origin == DEM_DTC_ORIGIN_MIRROR_MEMORY) {
    return 1u;
  }
  // Secondary memory has no id here and gets the same invalid id as an unknown origin.
  return DEM_EVMEM_INVALID_MEMID;
}

sint8 Dem_DtcFaultDetectionRetrieve(Dem_DtcIdType dtcId) {
  if (!Dem_isDtcIdValid(dtcId)) {
    return 0;
  }
  boolean any = FALSE;
  // The lowest sint8 lets negative counters win: events at -20 and -5 give -5, where a start value
  // of 0 would hide both. The flag tells this start value from a real reading, and without a
  // reading the result is 0.
  sint8 maxFdc = -128;
  for (Dem_EventIdListIterator it = Dem_EventIdListIteratorNewFromDtcId(dtcId); Dem_EventIdListIteratorIsValid(&it);
       Dem_EventIdListIteratorNext(&it)) {
    sint8 fdc = 0;
    if (Dem_GetFaultDetectionCounter(Dem_EventIdListIteratorCurrent(&it), &fdc) == E_OK) {
      any = TRUE;
      maxFdc = fdc > maxFdc ? fdc : maxFdc;
    }
  }
  return any ? maxFdc : sint8{0};
}

void Dem_DtcSetPassedReported(Dem_EventIdType id) {
  const Dem_DtcIdType dtc = Dem_DtcIdFromEventId(id);
  if (dtc != 0u) {
    // Leaves a mark for Dem_DtcStateManagerMainFunction, which later checks the DTC's other
    // events; an event without a DTC leaves none.
    Dem_AllDTCsState[dtc].state = static_cast<uint8>(Dem_AllDTCsState[dtc].state | DEM_DTCSTATE_PASSED_REPORTED);
  }
}

extern "C" {

Std_ReturnType Dem_GetDTCOfEvent(Dem_EventIdType EventId, Dem_DTCFormatType DTCFormat, uint32* DTCOfEvent) {
  if (Dem_OpMoState != DEM_OPMO_STATE_INITIALIZED) {
    Dem_DetReport(DEM_SID_GETDTCOFEVENT, DEM_E_UNINIT);
    return E_NOT_OK;
  }
  if (!Dem_isEventIdValid(EventId)) {
    Dem_DetReport(DEM_SID_GETDTCOFEVENT, DEM_E_WRONG_PARAM);
    return E_NOT_OK;
  }
  // A suppressed event is refused without a Det report, and before the pointer is looked at.
  if (Dem_EvtIsSuppressed(EventId)) {
    return E_NOT_OK;
  }
  if (DTCOfEvent == nullptr) {
    Dem_DetReport(DEM_SID_GETDTCOFEVENT, DEM_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  // The output stays unwritten here, so callers must tell this result from E_OK before reading it.
  if (!Dem_EventIdIsDtcAssigned(EventId)) {
    return 2u;  // no DTC available
  }
  if (DTCFormat == DEM_DTC_FORMAT_UDS) {
    *DTCOfEvent = Dem_DtcGetCode(Dem_DtcIdFromEventId(EventId));
    return E_OK;
  }
  // The OBD format is a known value that gets no code, so it is refused without a report; other
  // formats count as a wrong parameter.
  if (DTCFormat != DEM_DTC_FORMAT_OBD) {
    Dem_DetReport(DEM_SID_GETDTCOFEVENT, DEM_E_WRONG_PARAM);
  }
  return E_NOT_OK;
}

Std_ReturnType Dem_GetDTCOfEvent_GeneralEvtInfo(Dem_EventIdType EventId, Dem_DTCFormatType DTCFormat,
                                                uint32* DTCOfEvent) {
  return Dem_GetDTCOfEvent(EventId, DTCFormat, DTCOfEvent);
}

Std_ReturnType Dem_GetSeverityOfDTC(uint32 DTC, uint8* DTCSeverity) {
  const Dem_DtcIdType id = Dem_DtcIdFromDtcCode(DTC);
  if (id == 0u || DTCSeverity == nullptr) {
    return E_NOT_OK;
  }
  *DTCSeverity = Dem_DtcGetSeverity(id);
  return E_OK;
}

Std_ReturnType Dem_GetFunctionalUnitOfDTC(uint32 DTC, uint8* DTCFunctionalUnit) {
  const Dem_DtcIdType id = Dem_DtcIdFromDtcCode(DTC);
  if (id == 0u || DTCFunctionalUnit == nullptr) {
    return E_NOT_OK;
  }
  *DTCFunctionalUnit = Dem_DtcGetFuncUnit(id);
  return E_OK;
}

uint8 Dem_GetTranslationType(void) { return 2u; }

Std_ReturnType Dem_GetDTCStatusAvailabilityMask(uint8* DTCStatusMask) {
  if (DTCStatusMask == nullptr) {
    return E_NOT_OK;
  }
  *DTCStatusMask = 0xFFu;
  return E_OK;
}

Std_ReturnType Dem_SetDTCSuppression(uint32, Dem_DTCFormatType, boolean) { return E_NOT_OK; }

Std_ReturnType Dem_GetDtcFaultDetectionCounter(uint32 DTC, sint8* FaultDetectionCounter) {
  if (FaultDetectionCounter == nullptr) {
    return E_NOT_OK;
  }
  const Dem_DtcIdType id = Dem_DtcIdFromDtcCode(DTC);
  if (id == 0u) {
    return E_NOT_OK;
  }
  *FaultDetectionCounter = Dem_DtcFaultDetectionRetrieve(id);
  return E_OK;
}

}  // extern "C"
