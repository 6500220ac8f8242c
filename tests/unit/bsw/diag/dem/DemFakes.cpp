/*
 * Link-time replacements for the functions that the Dem code under test calls in its neighbours.
 * Dem_EvBuffInsert records each result offered to it and answers with evBuffTakes, event reporting
 * follows reportingEnabled, and the others do nothing or give a fixed answer. The switches and the
 * recording are defined in DemFixture.cpp, where SetUp resets them before each test.
 */
#include "DemFakes.h"

#include "Dem_DtcInfo.h"

using namespace demfake;

// The hand-overs, recording.
boolean Dem_EvBuffInsert(uint8 type, Dem_EventIdType id) {
  EXPECT_EQ(lockDepth, 0) << "the event buffer is fed outside the lock";
  // Recorded before the answer is given, so refused offers show up in evBuff too.
  evBuff.emplace_back(type, id);
  return evBuffTakes;
}
void Dem_SetIndicatorActivation(Dem_EventIdType, Dem_UdsStatusByteType, Dem_UdsStatusByteType) {}
void Dem_SetIndicatorDeActivation(Dem_EventIdType, Dem_UdsStatusByteType, Dem_UdsStatusByteType) {}
void Dem_IndAttribResetOnClear(Dem_EventIdType) {}
boolean Dem_IsEventReportingEnabledByDtcSetting(Dem_EventIdType) { return reportingEnabled; }
boolean Dem_IsEventStorageEnabledByDtcSetting(Dem_EventIdType) { return TRUE; }
boolean Dem_IsPendingClearEvent(Dem_EventIdType) { return FALSE; }
boolean Dem_DistMemIsReportFailedNecessary(Dem_EventIdType, Dem_EventStatusType) { return FALSE; }
void Dem_DistMemReportFailed(Dem_EventIdType) {}
void Dem_DistMemReportPassed(Dem_EventIdType) {}
void Dem_EvMemGenReportFailedEvent(Dem_EventIdType) {}
void Dem_DtcStateManagerMainFunction(void) {}
void Dem_EvBuffDistributorMainFunction(void) {}
void Dem_EvMemStartOperationCycle(Dem_OperationCycleList, uint8) {}
Dem_OperationCycleList Dem_NvGetOperationCycleStates(void) { return 0u; }
void Dem_NvSetOperationCycleStates(Dem_OperationCycleList) {}
// The global counter service (the event readers are not linked here); no
// monitor-internal set of this configuration asks it.
Std_ReturnType Dem_GlobalGetFaultDetectionCounter(Dem_EventIdType, sint8* fdc) {
  // A non-fatal failure: execution goes on, so the output still needs a defined value.
  ADD_FAILURE() << "the global counter service was asked";
  *fdc = 0;
  return E_NOT_OK;
}
