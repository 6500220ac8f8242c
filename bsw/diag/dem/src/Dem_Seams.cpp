// Hand-overs to the parts of the diagnostic event manager that are not built
// yet. Each answers what its part answers while it holds nothing: no
// environmental data is captured, no indicator changes, no clear is pending,
// the disturbance memory and the event memory keep nothing and nothing is
// persisted. The part that owns a
// function replaces it here.
#include "Dem_Prv.h"

// Environmental data.
void Dem_EnvCaptureED(Dem_EventIdType, uint8*, uint16) {}
void Dem_EnvCaptureFF(Dem_EventIdType, uint8*, uint16) {}

// Indicators.
void Dem_SetIndicatorActivation(Dem_EventIdType, Dem_UdsStatusByteType, Dem_UdsStatusByteType) {}
void Dem_SetIndicatorDeActivation(Dem_EventIdType, Dem_UdsStatusByteType, Dem_UdsStatusByteType) {}
void Dem_IndAttribResetOnClear(Dem_EventIdType) {}

// Clearing.
boolean Dem_IsPendingClearEvent(Dem_EventIdType) { return FALSE; }

// Disturbance memory.
boolean Dem_DistMemIsReportFailedNecessary(Dem_EventIdType, Dem_EventStatusType) { return FALSE; }
void Dem_DistMemReportFailed(Dem_EventIdType) {}
void Dem_DistMemReportPassed(Dem_EventIdType) {}

// Event memory.
void Dem_EvMemSetEventFailed(Dem_EventIdType, uint16, const uint8*) {}
void Dem_EvMemSetEventPassed(Dem_EventIdType, uint16, const uint8*) {}
void Dem_EvMemSetEventUnRobust(Dem_EventIdType, uint16, const uint8*) {}
void Dem_EvMemGenReportFailedEvent(Dem_EventIdType) {}
void Dem_EvMemStartOperationCycle(Dem_OperationCycleList, uint8) {}

// Persistence of the cycle states.
Dem_OperationCycleList Dem_NvGetOperationCycleStates(void) { return 0u; }
void Dem_NvSetOperationCycleStates(Dem_OperationCycleList) {}
