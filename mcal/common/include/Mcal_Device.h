// What every simulated driver's devices share: the "DET" and "DEM" events
// of the driver device, the "_Parent" event of the controller devices, and
// the reporting of development and production errors.
//
// A development error is always shown in the driver device's "DET" event;
// it goes to the development error tracer only when the basic software
// caused it, not when a tool action of the device did (fromAction). A
// production error is shown in the "DEM" event and always reported to the
// diagnostic event manager.
#pragma once

#include "Dem_Types.h"
#include "Std_Types.h"
#include "VirtualDevice.h"

// Texts of the standard events; module is a string literal ("Can").
#define MCAL_DET_DESCRIPTION(module) "DET error raised in " module
#define MCAL_DEM_DESCRIPTION(module) "DEM error raised in " module
#define MCAL_DET_INSTANCE_INFO(module) "The " module " instance"

// The version every simulated driver device gives.
#define MCAL_DEVICE_VERSION "1.0.38"

// Declares "DET": [CtrlId,] Instance, API, Error. apiWords and errorWords
// are the word lists, each beginning with "None".
void Mcal_DeclareDetEvent(VirtualDevice::EventList& events, const char* description, const char* instanceInfo,
                          const char* apiWords, const char* errorWords, bool withCtrlId);
// Declares "DEM": [CtrlId,] Event, Status.
void Mcal_DeclareDemEvent(VirtualDevice::EventList& events, const char* description, bool withCtrlId);

// The "Status" value of a "DEM" event: passed 1, failed 2, pre-passed 3,
// pre-failed 4, any other status 0 ("None").
uint32 Mcal_DemStatusValue(Dem_EventStatusType status);

// Answers a poll, or fills a raise, with the current values of fields that
// their writers change under VECUAutoLock: one to three words, read together.
template <class... T>
woboErrType Mcal_AnswerLocked(woboEvent& event, const T&... fields) {
  VECUAutoLock lock;
  VirtualDevice::SetValue(event, fields...);
  return WOBO_OK;
}

// Reports a development error to the tracer unless a tool action caused it;
// always E_NOT_OK. The caller raises its device's "DET" event.
Std_ReturnType Mcal_ReportDetError(uint16 moduleId, uint8 instanceId, uint8 apiId, uint8 errorId,
                                   boolean fromAction);
// Reports a production error to the diagnostic event manager, after the
// caller has raised its device's "DEM" event.
void Mcal_ReportDemError(Dem_EventIdType eventId, Dem_EventStatusType status);

// A device of one controller (port, group, channel) owned by a driver
// device. The subclass adds ParentEvent to its event table at the position
// its declaration order gives "_Parent".
class Mcal_ChildDevice : public VirtualDevice {
 public:
  explicit Mcal_ChildDevice(woboDevID parent) : _parent(parent) {}
  woboDevID Parent() const { return _parent; }
  // Answers a "_Parent" poll with the parent's id (2 bytes).
  woboErrType ParentEvent(woboEvent& event);
  static void DeclareParentEvent(EventList& events);

 protected:
  woboDevID _parent;
};
