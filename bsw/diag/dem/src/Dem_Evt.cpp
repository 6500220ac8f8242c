// Event status bytes and event state: the transitions of the byte, the
// init-monitoring requests, the status-change notification and the read
// services of monitors.
#include "Dem_Prv.h"

// Keeps a UDS status byte and a state word for each event and turns test results, cycle starts and
// clears into bit changes on them. The arrays are indexed directly by event id, and ids start at
// 1. The status transitions only change bits; Dem_ClearEvent also takes the lock, saves the old
// byte and notifies afterwards. Read services pass a common check of module state, id, suppression
// and pointer, then take their answer from the status byte. Requests to re-initialise a monitor
// sit in a field of the state word, and a global counter tells pollers that new ones have arrived.
Dem_UdsStatusByteType Dem_AllEventsStatusByte[DEM_CFG_EVENTID_ARRAYLENGTH];
Dem_EvtState Dem_AllEventsState[DEM_CFG_EVENTID_ARRAYLENGTH];
Dem_EvtState8 Dem_AllEventsState8[DEM_CFG_EVENTID_ARRAYLENGTH];
uint32 Dem_AllEventsResetDebouncerRequested[DEM_RESETDEB_WORDS];
// Bit n stands for reason n: a request with reason 2 sets 0x4.
uint32 Dem_EvtIsAnyInitMonitoringRequestedMask;
// Counts requests, not pending events. It wraps from 65535 to 0, so pollers compare it for
// inequality and not for order.
uint16 Dem_GlobalInitMonitoringCounter;

namespace {
// A read-modify-write without a lock of its own; Dem_ClearEvent calls it inside Dem_Lock. The
// casts bring the result back to 16 bits after integer promotion.
void SetStateBit(Dem_EventIdType id, uint16 bit, boolean on) {
  if (on) {
    Dem_AllEventsState[id].state = static_cast<uint16>(Dem_AllEventsState[id].state | bit);
  } else {
    Dem_AllEventsState[id].state = static_cast<uint16>(Dem_AllEventsState[id].state & ~bit);
  }
}
// Clears first and sets second, so a bit named in both masks ends up set. Bits in neither mask
// keep their value.
void SetIsoBits(Dem_EventIdType id, uint8 set, uint8 clear) {
  Dem_AllEventsStatusByte[id] = static_cast<Dem_UdsStatusByteType>((Dem_AllEventsStatusByte[id] & ~clear) | set);
}
}  // namespace

void Dem_EvtSetCausal(Dem_EventIdType id, boolean causal) { SetStateBit(id, DEM_EVTSTATE_CAUSAL, causal); }
void Dem_EvtSetStorageFiltered(Dem_EventIdType id, boolean filtered) {
  SetStateBit(id, DEM_EVTSTATE_STORAGE_FILTERED, filtered);
}

// Returns the pending reason, moved down to bit 0; 0 means that no request is pending.
uint8 Dem_EvtGetInitMonitoring(Dem_EventIdType id) {
  return static_cast<uint8>((Dem_AllEventsState[id].state & DEM_EVTSTATE_INITMONITORING_MASK) >>
                            DEM_EVTSTATE_INITMONITORING_SHIFT);
}

void Dem_EvtSetInitMonitoring(Dem_EventIdType id, Dem_InitMonitorReasonType reason) {
  const uint8 pending = Dem_EvtGetInitMonitoring(id);
  // The lower reason number wins: a pending 3 is replaced by 2, but a pending 2 stays when 3
  // arrives.
  if (pending == 0u || reason < pending) {
    Dem_AllEventsState[id].state =
        static_cast<uint16>((Dem_AllEventsState[id].state & ~DEM_EVTSTATE_INITMONITORING_MASK) |
                            ((reason << DEM_EVTSTATE_INITMONITORING_SHIFT) & DEM_EVTSTATE_INITMONITORING_MASK));
  }
  // Counted even when the pending reason stays as it was, so that pollers notice this request too.
  ++Dem_GlobalInitMonitoringCounter;
  Dem_EvtIsAnyInitMonitoringRequestedMask |= (1u << reason);
}

void Dem_EvtPreInitEvents(void) {
  for (Dem_EventIdType id = 1u; id <= DEM_CFG_NUMBER_OF_EVENTS; ++id) {
    Dem_EvtSetLastReportedEvent(id, DEM_EVENT_STATUS_INVALID);
    Dem_AllEventsStatusByte[id] = DEM_ISO14229BYTE_INITVALUE;
  }
}

// Compares whole bytes, so a transition that changes nothing raises no callback. Callers that hold
// Dem_Lock release it first, which keeps the callback outside the locked section.
void Dem_TriggerOn_EventStatusChange(Dem_EventIdType id, Dem_UdsStatusByteType isoByteOld,
                                     Dem_UdsStatusByteType isoByteNew, Dem_UdsStatusByteType) {
  if (isoByteOld != isoByteNew) {
    Dem_CallBackTriggerOnEventStatus(id, isoByteOld, isoByteNew);
  }
}

// A report can be skipped only if it repeats the current result and the test has already completed
// in this cycle. With 0x22 a passed report changes nothing; with 0x62 it is still needed, because
// it has to clear the "not completed this cycle" bit.
boolean Dem_EvtSt_IsUpdateNeeded(Dem_EventIdType id, boolean reportIsFailed) {
  const Dem_UdsStatusByteType b = Dem_EvtGetIsoByte(id);
  const boolean failed = (b & DEM_UDS_STATUS_TF) != 0u;
  const boolean completedThisCycle = (b & DEM_UDS_STATUS_TNCTOC) == 0u;
  return !(failed == reportIsFailed && completedThisCycle);
}

// With the ISO 14229 bit positions, 0x50 (nothing tested yet) becomes 0x23: failed now, in this
// cycle and since the last clear, with both "not completed" bits gone.
void Dem_EvtSt_HandleFailed(Dem_EventIdType id) {
  SetIsoBits(id, DEM_UDS_STATUS_TF | DEM_UDS_STATUS_TFTOC | DEM_UDS_STATUS_TFSLC,
             DEM_UDS_STATUS_TNCTOC | DEM_UDS_STATUS_TNCSLC);
}

// The "failed this cycle" and "failed since last clear" bits stay, so 0x23 becomes 0x22 and the
// earlier failure remains visible.
void Dem_EvtSt_HandlePassed(Dem_EventIdType id) {
  SetIsoBits(id, 0u, DEM_UDS_STATUS_TF | DEM_UDS_STATUS_TNCTOC | DEM_UDS_STATUS_TNCSLC);
}

// Drops the failed bit without marking the test as completed, which is the difference from a
// passed result.
void Dem_EvtSt_HandleResetEventStatus(Dem_EventIdType id) { SetIsoBits(id, 0u, DEM_UDS_STATUS_TF); }

// Starts the per-cycle bits afresh and keeps the rest: 0x23 becomes 0x61, still failed but not yet
// tested in the new cycle. A suppressed event keeps its byte.
void Dem_EvtSt_HandleNewOperationCycle(Dem_EventIdType id) {
  if (!Dem_EvtIsSuppressed(id)) {
    SetIsoBits(id, DEM_UDS_STATUS_TNCTOC, DEM_UDS_STATUS_TFTOC);
  }
}

void Dem_ClearEvent(Dem_EventIdType id) {
  if (Dem_EvtIsSuppressed(id)) {
    return;
  }
  Dem_Lock();
  // Has to be read before the reset: the indicator decision and the notification below both need
  // the old value.
  const Dem_UdsStatusByteType old = Dem_EvtGetIsoByte(id);
  Dem_AllEventsStatusByte[id] = DEM_ISO14229BYTE_INITVALUE;
  Dem_EvtSetCausal(id, FALSE);
  // Asks the monitor to start again; an already pending reason with a lower number stays in place.
  Dem_EvtSetInitMonitoring(id, DEM_INIT_MONITOR_CLEAR);
  Dem_EvtSetLastReportedEvent(id, DEM_EVENT_STATUS_INVALID);
  Dem_EvtRequestResetFailureFilter(id, TRUE);
  if (old != DEM_ISO14229BYTE_INITVALUE) {
    Dem_IndAttribResetOnClear(id);
  }
  Dem_Unlock();
  Dem_TriggerOn_EventStatusChange(id, old, DEM_ISO14229BYTE_INITVALUE, 0u);
}

// The state is checked before the id, and the id before it is used for the suppression lookup. A
// suppressed event is refused without a development error, unlike the other two cases.
Std_ReturnType Dem_EvtCheckUse(uint8 sid, Dem_EventIdType id) {
  if (Dem_OpMoState != DEM_OPMO_STATE_INITIALIZED) {
    Dem_DetReport(sid, DEM_E_UNINIT);
    return E_NOT_OK;
  }
  if (!Dem_isEventIdValid(id)) {
    Dem_DetReport(sid, DEM_E_WRONG_PARAM);
    return E_NOT_OK;
  }
  return Dem_EvtIsSuppressed(id) ? E_NOT_OK : E_OK;
}

// The pointer is checked last, so a null pointer is reported only for an event that is otherwise
// usable.
Std_ReturnType Dem_EvtCheckRead(uint8 sid, Dem_EventIdType id, const void* out) {
  if (Dem_EvtCheckUse(sid, id) != E_OK) {
    return E_NOT_OK;
  }
  if (out == nullptr) {
    Dem_DetReport(sid, DEM_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  return E_OK;
}

extern "C" {

Std_ReturnType Dem_GetEventStatus(Dem_EventIdType EventId, Dem_UdsStatusByteType* EventStatusExtended) {
  if (Dem_EvtCheckRead(DEM_SID_GETEVENTSTATUS, EventId, EventStatusExtended) != E_OK) {
    return E_NOT_OK;
  }
  *EventStatusExtended = Dem_EvtGetIsoByte(EventId);
  return E_OK;
}

Std_ReturnType Dem_GetEventStatus_GeneralEvtInfo(Dem_EventIdType EventId, Dem_UdsStatusByteType* EventStatusExtended) {
  return Dem_GetEventStatus(EventId, EventStatusExtended);
}

Std_ReturnType Dem_GetEventFailed(Dem_EventIdType EventId, boolean* EventFailed) {
  if (Dem_EvtCheckRead(DEM_SID_GETEVENTFAILED, EventId, EventFailed) != E_OK) {
    return E_NOT_OK;
  }
  *EventFailed = (Dem_EvtGetIsoByte(EventId) & DEM_UDS_STATUS_TF) != 0u;
  return E_OK;
}

Std_ReturnType Dem_GetEventFailed_GeneralEvtInfo(Dem_EventIdType EventId, boolean* EventFailed) {
  return Dem_GetEventFailed(EventId, EventFailed);
}

Std_ReturnType Dem_GetEventTested(Dem_EventIdType EventId, boolean* EventTested) {
  if (Dem_EvtCheckRead(DEM_SID_GETEVENTTESTED, EventId, EventTested) != E_OK) {
    return E_NOT_OK;
  }
  *EventTested = (Dem_EvtGetIsoByte(EventId) & DEM_UDS_STATUS_TNCTOC) == 0u;
  return E_OK;
}

Std_ReturnType Dem_GetEventTested_GeneralEvtInfo(Dem_EventIdType EventId, boolean* EventTested) {
  return Dem_GetEventTested(EventId, EventTested);
}

// Has no error return: an invalid id gives the same answer as an event whose last report was
// reset.
Dem_EventStatusType Dem_EvtGetLastReportedEventStatus(Dem_EventIdType EventId) {
  return Dem_isEventIdValid(EventId) ? Dem_EvtGetLastReportedEvent(EventId) : DEM_EVENT_STATUS_INVALID;
}

Std_ReturnType Dem_OverwriteWIRStatus(Dem_EventIdType EventId, boolean WIRStatus) {
  if (!Dem_isEventIdValid(EventId)) {
    return E_NOT_OK;
  }
  Dem_Lock();
  // Exactly one of the two masks carries the bit. The external-request flag and the indicator
  // attribute are not touched, so a later Dem_UpdateISO14229WIRStatus can clear the bit again if
  // neither of them asks for it.
  SetIsoBits(EventId, WIRStatus ? DEM_UDS_STATUS_WIR : 0u, WIRStatus ? 0u : DEM_UDS_STATUS_WIR);
  Dem_Unlock();
  return E_OK;
}

// Reading consumes the request: the reason is handed out and its field zeroed under the lock, so a
// second call returns FALSE until a new request arrives.
boolean Dem_IsInitMonitorForEventRequested(Dem_EventIdType EventId, Dem_InitMonitorReasonType* InitMonitorReason) {
  if (!Dem_isEventIdValid(EventId) || InitMonitorReason == nullptr || Dem_EvtGetInitMonitoring(EventId) == 0u) {
    return FALSE;
  }
  Dem_Lock();
  *InitMonitorReason = Dem_EvtGetInitMonitoring(EventId);
  Dem_AllEventsState[EventId].state =
      static_cast<uint16>(Dem_AllEventsState[EventId].state & ~DEM_EVTSTATE_INITMONITORING_MASK);
  Dem_Unlock();
  return TRUE;
}

// The caller owns localCounter and passes the same variable each time. With 5 stored and a global
// count of 7 it becomes 7 and modified is TRUE; the next call gives FALSE if nothing was requested
// in between. Which event was meant has to be asked per event.
Std_ReturnType Dem_IsAnyInitMonitorForEventRequested(uint16* localCounter, boolean* modified) {
  if (localCounter == nullptr || modified == nullptr) {
    return E_NOT_OK;
  }
  if (*localCounter == Dem_GlobalInitMonitoringCounter) {
    *modified = FALSE;
  } else {
    *localCounter = Dem_GlobalInitMonitoringCounter;
    *modified = TRUE;
  }
  return E_OK;
}

// These answers are constant: the history setters below store nothing, so the history status reads
// TRUE whatever was set before.
boolean Dem_GetEventFdcThresholdReached(Dem_EventIdType) { return TRUE; }
boolean Dem_GetEventSuspicious(Dem_EventIdType) { return TRUE; }
boolean Dem_GetHistoryStatus(Dem_EventIdType) { return TRUE; }
void Dem_AllowHistoryStatus(Dem_EventIdType, boolean) {}
void Dem_SetHistoryStatus(Dem_EventIdType, boolean) {}

// Callers must go by the return value: the category is set to 0, yet the call reports E_NOT_OK.
Std_ReturnType Dem_GetEventCategory(Dem_EventIdType, uint8* EventCategory) {
  if (EventCategory != nullptr) {
    *EventCategory = 0u;
  }
  return E_NOT_OK;
}

Std_ReturnType Dem_GetDtcKindOfEvent(Dem_EventIdType EventId, Dem_DTCKindType* DtcKind) {
  // The order matters: the id is validated before it is used to look up the DTC, and an event
  // without a DTC has no kind to return.
  if (!Dem_isEventIdValid(EventId) || DtcKind == nullptr || !Dem_EventIdIsDtcAssigned(EventId)) {
    return E_NOT_OK;
  }
  *DtcKind = Dem_DtcGetKind(Dem_DtcIdFromEventId(EventId));
  return E_OK;
}

Std_ReturnType Dem_EvtResetIsoByteCallback(void) {
  for (Dem_EventIdType id = 1u; id <= DEM_CFG_NUMBER_OF_EVENTS; ++id) {
    Dem_AllEventsStatusByte[id] = DEM_ISO14229BYTE_INITVALUE;
  }
  return E_OK;
}

Std_ReturnType Dem_SetEventAvailable(Dem_EventIdType EventId, boolean AvailableStatus) {
  return Dem_SetEventSuppression(EventId, AvailableStatus ? FALSE : TRUE);
}

// Refuses every request, so Dem_SetEventAvailable returns E_NOT_OK too and leaves the availability
// unchanged.
Std_ReturnType Dem_SetEventSuppression(Dem_EventIdType, boolean) { return E_NOT_OK; }

Std_ReturnType Dem_SetEventSuppressionByDTC(uint32, Dem_DTCFormatType, boolean) { return E_NOT_OK; }

// Does not use Dem_EvtCheckRead, because that refuses suppressed events, while here suppression is
// the very answer and gives FALSE.
Std_ReturnType Dem_GetEventAvailable(Dem_EventIdType EventId, boolean* AvailableStatus) {
  if (AvailableStatus == nullptr || !Dem_isEventIdValid(EventId)) {
    return E_NOT_OK;
  }
  *AvailableStatus = Dem_EvtIsSuppressed(EventId) ? FALSE : TRUE;
  return E_OK;
}

}  // extern "C"
