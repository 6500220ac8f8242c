// Hand-overs to the parts of the diagnostic event manager that are not built
// yet. Each answers what its part answers while it holds nothing: no
// indicator changes, no clear is pending, the disturbance memory keeps
// nothing and the cycle states are not persisted. The part that owns a
// function replaces it here.
#include "Dem_Prv.h"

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

// Persistence of the cycle states.
Dem_OperationCycleList Dem_NvGetOperationCycleStates(void) { return 0u; }
void Dem_NvSetOperationCycleStates(Dem_OperationCycleList) {}
