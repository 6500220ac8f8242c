// The reporting path: the report services of monitors, the debouncing of a
// report and the processing of a qualified PASSED or FAILED result into the
// status byte and towards the event memory.
#include "Dem_Prv.h"

namespace {

boolean IsFinal(Dem_EventStatusType s) { return s == DEM_EVENT_STATUS_PASSED || s == DEM_EVENT_STATUS_FAILED; }

// Only the four results exist; anything else (a tool may pass any byte)
// changes nothing.
boolean IsKnownStatus(Dem_EventStatusType s) { return s <= DEM_EVENT_STATUS_PREFAILED; }

// Debounces one report and keeps its result as the last reported one;
// FALSE when the event's debounce parameters refuse it.
boolean Debounce(Dem_EventIdType id, Dem_EventStatusType* status, Dem_DebugDataType debug0,
                 Dem_DebugDataType debug1) {
  uint8 action = 0u;
  if (!Dem_DebCallFilter(id, status, &action)) {
    return FALSE;
  }
  Dem_EvtSetLastReportedEvent(id, *status);
  if (action != 0u) {
    Dem_DebHandleDebounceAction(id, action, debug0, debug1);
  }
  return TRUE;
}

// The status byte part of a result; the new byte, or the old when nothing
// changed.
Dem_UdsStatusByteType UpdateStatusByte(Dem_EventIdType id, boolean failed, Dem_UdsStatusByteType old) {
  if (failed) {
    Dem_EvtSt_HandleFailed(id);
    Dem_SetIndicatorActivation(id, old, Dem_EvtGetIsoByte(id));
  } else if (Dem_EvtIsRecoverable(id)) {
    Dem_EvtSt_HandlePassed(id);
    Dem_SetIndicatorDeActivation(id, old, Dem_EvtGetIsoByte(id));
    Dem_DtcSetPassedReported(id);
  }
  return Dem_EvtGetIsoByte(id);
}

// What the result offers the event memory; caller holds the lock.
uint8 StorageDecision(Dem_EventIdType id, boolean failed, Dem_UdsStatusByteType old, Dem_UdsStatusByteType now) {
  if (!failed) {
    uint8 type = DEM_EVBUFF_NONE;
    if ((now & DEM_UDS_STATUS_TF) == 0u) {
      Dem_EvtSetCausal(id, FALSE);
      if ((old & (DEM_UDS_STATUS_TF | DEM_UDS_STATUS_CDTC | DEM_UDS_STATUS_PDTC)) != 0u &&
          !Dem_EvtIsStorageFiltered(id)) {
        type = DEM_EVBUFF_PASSED;
      }
      Dem_EvtSetStorageFiltered(id, FALSE);
    }
    return type;
  }
  const Dem_StoCoList conditions = Dem_EvtGetStorageConditions(id);
  const boolean filtered = !Dem_StoCoAreAllFulfilled(conditions) || Dem_NodeAreAllFailedFiltered(0u);
  const boolean wasCausal = Dem_EvtIsCausal(id);
  Dem_EvtSetStorageFiltered(id, filtered);
  Dem_EvtSetCausal(id, wasCausal || !filtered);
  if (filtered) {
    Dem_StoCoSetHasFilteredEvent(conditions);
    return DEM_EVBUFF_NONE;
  }
  return wasCausal ? DEM_EVBUFF_FAILED_AGAIN : DEM_EVBUFF_FAILED;
}

}  // namespace

boolean Dem_EvtIsRecoverable(Dem_EventIdType id) {
  return Dem_EvtIsRecoverable_Flag(id) || !Dem_EvtIsCausal(id) ||
         (Dem_EvtGetIsoByte(id) & DEM_UDS_STATUS_TFTOC) == 0u;
}

void Dem_EvtProcessPassedAndFailed(Dem_EventIdType id, Dem_EventStatusType status) {
  const boolean failed = status != DEM_EVENT_STATUS_PASSED;
  if (Dem_EvtIsSuppressed(id)) {
    return;
  }
  if (!Dem_EvtSt_IsUpdateNeeded(id, failed) && !Dem_EvtIsStorageFiltered(id)) {
    return;
  }
  Dem_Lock();
  const Dem_UdsStatusByteType old = Dem_EvtGetIsoByte(id);
  if (Dem_EvtIsSuppressed(id)) {
    Dem_Unlock();
    return;
  }
  const Dem_UdsStatusByteType now = UpdateStatusByte(id, failed, old);
  Dem_Unlock();
  Dem_TriggerOn_EventStatusChange(id, old, now, 0u);

  if (failed && Dem_EvtIsCausal(id) && !Dem_StoCoAreAllFulfilled(Dem_EvtGetStorageConditions(id))) {
    return;
  }
  Dem_Lock();
  // Another report between the two locks has already decided.
  const uint8 type = (Dem_EvtGetIsoByte(id) != now) ? DEM_EVBUFF_NONE : StorageDecision(id, failed, old, now);
  Dem_Unlock();
  if (type == DEM_EVBUFF_NONE || !Dem_IsEventStorageEnabledByDtcSetting(id)) {
    return;
  }
  if (!Dem_EvBuffInsert(type, id)) {
    // Not taken: the next failure is offered again as a first one.
    Dem_Lock();
    Dem_EvtSetCausal(id, FALSE);
    Dem_Unlock();
  }
}

extern "C" {

// Every report passes the entry of Dem_ReportErrorStatusWithEnvData, never
// inlined: tools that watch the reports of the monitors watch it there.
void Dem_ReportErrorStatus(Dem_EventIdType EventId, Dem_EventStatusType EventStatus) {
  Dem_ReportErrorStatusWithEnvData(EventId, EventStatus, 0u, 0u);
}

[[gnu::noinline]] void Dem_ReportErrorStatusWithEnvData(Dem_EventIdType EventId, Dem_EventStatusType EventStatus,
                                      Dem_DebugDataType debug0, Dem_DebugDataType debug1) {
  if (Dem_OpMoState == DEM_OPMO_STATE_NOT_INIT) {
    Dem_DetReport(DEM_SID_REPORTERRORSTATUS, DEM_E_UNINIT);
    return;
  }
  if (!Dem_isEventIdValid(EventId) || !IsKnownStatus(EventStatus)) {
    Dem_DetReport(DEM_SID_REPORTERRORSTATUS, DEM_E_WRONG_PARAM);
    return;
  }
  if (Dem_EvtIsSuppressed(EventId)) {
    return;
  }
  if (!Dem_ErrorQueueControl.isQueueEnabled) {
    (void)Dem_SetEventStatusWithEnvData(EventId, EventStatus, debug0, debug1);
    return;
  }
  if (!Dem_EvtAllEnableConditionsFulfilled(EventId) || !Dem_IsEventReportingEnabledByDtcSetting(EventId)) {
    return;
  }
  Dem_EventStatusType status = EventStatus;
  if (!Debounce(EventId, &status, debug0, debug1) || !IsFinal(status)) {
    return;
  }
  Dem_Lock();
  const boolean queued = Dem_ErrorQueueControl.isQueueEnabled;
  if (queued) {
    Dem_ReportErrorStatusEnqueue(EventId, status);
  }
  Dem_Unlock();
  if (!queued) {
    (void)Dem_SetEventStatusWithEnvData(EventId, status, debug0, debug1);
  }
}

Std_ReturnType Dem_SetEventStatus(Dem_EventIdType EventId, Dem_EventStatusType EventStatus) {
  return Dem_SetEventStatusWithEnvData(EventId, EventStatus, 0u, 0u);
}

Std_ReturnType Dem_SetEventStatusWithEnvData(Dem_EventIdType EventId, Dem_EventStatusType EventStatus,
                                             Dem_DebugDataType debug0, Dem_DebugDataType debug1) {
  if (Dem_OpMoState != DEM_OPMO_STATE_INITIALIZED) {
    Dem_DetReport(DEM_SID_SETEVENTSTATUS, DEM_E_UNINIT);
    return E_NOT_OK;
  }
  if (!Dem_isEventIdValid(EventId) || !IsKnownStatus(EventStatus)) {
    Dem_DetReport(DEM_SID_SETEVENTSTATUS, DEM_E_WRONG_PARAM);
    return E_NOT_OK;
  }
  if (Dem_EvtIsSuppressed(EventId) || Dem_IsPendingClearEvent(EventId)) {
    return E_NOT_OK;
  }
  Dem_Lock();
  const boolean reportable = Dem_DebHandleResetConditions(EventId);
  Dem_Unlock();
  if (!reportable || !Dem_isOperationCycleStarted(Dem_EvtGetOperationCycleId(EventId))) {
    return E_NOT_OK;
  }
  Dem_EventStatusType status = EventStatus;
  if (!Debounce(EventId, &status, debug0, debug1)) {
    return E_NOT_OK;
  }
  if (IsFinal(status)) {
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

Std_ReturnType Dem_ResetEventStatus(Dem_EventIdType EventId) {
  if (Dem_OpMoState != DEM_OPMO_STATE_INITIALIZED) {
    Dem_DetReport(DEM_SID_RESETEVENTSTATUS, DEM_E_UNINIT);
    return E_NOT_OK;
  }
  if (!Dem_isEventIdValid(EventId)) {
    Dem_DetReport(DEM_SID_RESETEVENTSTATUS, DEM_E_WRONG_PARAM);
    return E_NOT_OK;
  }
  if (Dem_EvtIsSuppressed(EventId) || !Dem_EvtAllEnableConditionsFulfilled(EventId)) {
    return E_NOT_OK;
  }
  Dem_Lock();
  const Dem_UdsStatusByteType old = Dem_EvtGetIsoByte(EventId);
  Dem_EvtRequestResetFailureFilter(EventId, TRUE);
  Dem_EvtSetLastReportedEvent(EventId, DEM_EVENT_STATUS_INVALID);
  Dem_EvtSt_HandleResetEventStatus(EventId);
  const Dem_UdsStatusByteType now = Dem_EvtGetIsoByte(EventId);
  Dem_Unlock();
  Dem_TriggerOn_EventStatusChange(EventId, old, now, 0u);
  return E_OK;
}

}  // extern "C"
