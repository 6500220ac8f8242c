// Recording fakes of the hand-overs the event buffer, the DTC setting and the
// DTC state manager make to parts of the module that this binary leaves out.
#include "PartFakes.h"

#include <cstring>

#include "Dem_DtcInfo.h"

namespace partfake {
std::vector<EvMemCall> evMem;
uint8 captureCount = 0u;
std::function<void()> onEvMem;
}  // namespace partfake

using namespace partfake;

namespace {
void Record(char what, Dem_EventIdType id, uint16 memId, const uint8* envData) {
  EXPECT_EQ(demfake::lockDepth, 0) << "the event memory is called outside the lock";
  evMem.push_back({what, id, memId, envData[0]});
  if (onEvMem) {
    auto hook = std::move(onEvMem);
    onEvMem = nullptr;
    hook();
  }
}
}  // namespace

// Each capture fills the extended-data part with the number of the capture.
void Dem_EnvCaptureED(Dem_EventIdType, uint8* dest, uint16 destSize) {
  EXPECT_EQ(demfake::lockDepth, 0) << "environmental data is captured outside the lock";
  ++captureCount;
  std::memset(dest, captureCount, destSize);
}
void Dem_EnvCaptureFF(Dem_EventIdType, uint8*, uint16) {}
void Dem_EvMemSetEventFailed(Dem_EventIdType id, uint16 memId, const uint8* envData) {
  Record('F', id, memId, envData);
}
void Dem_EvMemSetEventPassed(Dem_EventIdType id, uint16 memId, const uint8* envData) {
  Record('P', id, memId, envData);
}
void Dem_EvMemSetEventUnRobust(Dem_EventIdType id, uint16 memId, const uint8* envData) {
  Record('U', id, memId, envData);
}
void Dem_SetIndicatorActivation(Dem_EventIdType, Dem_UdsStatusByteType, Dem_UdsStatusByteType) {}
void Dem_SetIndicatorDeActivation(Dem_EventIdType, Dem_UdsStatusByteType, Dem_UdsStatusByteType) {}
void Dem_IndAttribResetOnClear(Dem_EventIdType) {}
boolean Dem_IsPendingClearEvent(Dem_EventIdType) { return FALSE; }
boolean Dem_DistMemIsReportFailedNecessary(Dem_EventIdType, Dem_EventStatusType) { return FALSE; }
void Dem_DistMemReportFailed(Dem_EventIdType) {}
void Dem_DistMemReportPassed(Dem_EventIdType) {}
void Dem_EvMemGenReportFailedEvent(Dem_EventIdType) {}
void Dem_EvMemStartOperationCycle(Dem_OperationCycleList, uint8) {}
Dem_OperationCycleList Dem_NvGetOperationCycleStates(void) { return 0u; }
void Dem_NvSetOperationCycleStates(Dem_OperationCycleList) {}

void DemPartTest::SetUp() {
  DemTest::SetUp();
  std::memset(&Dem_EvtBuffer, 0, sizeof Dem_EvtBuffer);
  Dem_isDistributionRunning = FALSE;
  Dem_DtcStateManagerPosition = 1u;
  evMem.clear();
  captureCount = 0u;
  onEvMem = nullptr;
}

// The global counter service (the event readers are not linked here); no
// monitor-internal set of this configuration asks it.
Std_ReturnType Dem_GlobalGetFaultDetectionCounter(Dem_EventIdType, sint8* fdc) {
  ADD_FAILURE() << "the global counter service was asked";
  *fdc = 0;
  return E_NOT_OK;
}
