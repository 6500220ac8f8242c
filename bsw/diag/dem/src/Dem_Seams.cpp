// Hand-overs to the parts of the diagnostic event manager that are not built
// yet. Each answers what its part answers while it holds nothing: the event
// buffer takes every result, no indicator changes, the DTC setting allows
// everything, no clear is pending, the disturbance memory and the event
// memory keep nothing and nothing is persisted. The part that owns a
// function replaces it here.
#include "Dem_Prv.h"

// Event buffer.
boolean Dem_EvBuffInsert(uint8, Dem_EventIdType) { return TRUE; }

// Indicators.
void Dem_SetIndicatorActivation(Dem_EventIdType, Dem_UdsStatusByteType, Dem_UdsStatusByteType) {}
void Dem_SetIndicatorDeActivation(Dem_EventIdType, Dem_UdsStatusByteType, Dem_UdsStatusByteType) {}
void Dem_IndAttribResetOnClear(Dem_EventIdType) {}

// DTC setting and clearing.
boolean Dem_IsEventReportingEnabledByDtcSetting(Dem_EventIdType) { return TRUE; }
boolean Dem_IsEventStorageEnabledByDtcSetting(Dem_EventIdType) { return TRUE; }
boolean Dem_IsPendingClearEvent(Dem_EventIdType) { return FALSE; }

// Disturbance memory.
boolean Dem_DistMemIsReportFailedNecessary(Dem_EventIdType, Dem_EventStatusType) { return FALSE; }
void Dem_DistMemReportFailed(Dem_EventIdType) {}
void Dem_DistMemReportPassed(Dem_EventIdType) {}

// Event memory.
void Dem_EvMemGenReportFailedEvent(Dem_EventIdType) {}
void Dem_EvMemStartOperationCycle(Dem_OperationCycleList, uint8) {}

// Persistence of the cycle states.
Dem_OperationCycleList Dem_NvGetOperationCycleStates(void) { return 0u; }
void Dem_NvSetOperationCycleStates(Dem_OperationCycleList) {}
