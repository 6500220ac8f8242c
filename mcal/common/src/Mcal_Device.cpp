/*
 * Declares the standard events that simulated driver devices share and passes their errors on to
 * Det and Dem. The declarations fix the order of the output values, and the code that later fills
 * an event has to give its values in that order.
 */
#include "Mcal_Device.h"

#include "Dem.h"
#include "Det.h"

void Mcal_DeclareDetEvent(VirtualDevice::EventList& events, const char* description, const char* instanceInfo,
                          const char* apiWords, const char* errorWords, bool withCtrlId) {
  auto& e = events.Add("DET", description, "Poll,Raise");
  // CtrlId, when wanted, is the first output and moves the others back by one place.
  if (withCtrlId) e.Out("CtrlId", "The Controller Id used", "%u");
  e.Out("Instance", instanceInfo, "%u")
      .Out("API", "The API causing the error", apiWords)
      .Out("Error", "The most recent error", errorWords);
}

void Mcal_DeclareDemEvent(VirtualDevice::EventList& events, const char* description, bool withCtrlId) {
  auto& e = events.Add("DEM", description, "Poll,Raise");
  if (withCtrlId) e.Out("CtrlId", "Controller index", "%u");
  e.Out("Event", "The event ID", "%u").Out("Status", "The error status", "None|PASSED|FAILED|PREPASSED|PREFAILED");
}

uint32 Mcal_DemStatusValue(Dem_EventStatusType status) {
  // The shift by one leaves 0 for "None": DEM_EVENT_STATUS_PREFAILED, 3, becomes 4, the last word
  // of the "Status" list.
  return status <= DEM_EVENT_STATUS_PREFAILED ? static_cast<uint32>(status) + 1u : 0u;
}

Std_ReturnType Mcal_ReportDetError(uint16 moduleId, uint8 instanceId, uint8 apiId, uint8 errorId,
                                   boolean fromAction) {
  if (fromAction == FALSE) (void)Det_ReportError(moduleId, instanceId, apiId, errorId);
  return E_NOT_OK;
}

void Mcal_ReportDemError(Dem_EventIdType eventId, Dem_EventStatusType status) {
  Dem_ReportErrorStatus(eventId, status);
}

woboErrType Mcal_ChildDevice::ParentEvent(woboEvent& event) { return Mcal_AnswerLocked(event, _parent); }

void Mcal_ChildDevice::DeclareParentEvent(EventList& events) {
  events.Add("_Parent", "ID of the Device that owns this device", "Poll").Out("Id", "Parent ID", "%u");
}
