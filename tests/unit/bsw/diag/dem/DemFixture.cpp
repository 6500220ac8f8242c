// Det, interrupt lock and RTE fakes, and the fixture, shared by the Dem
// unit test binaries.
#include "DemFakes.h"

#include <cstring>

#include "Rte_Dem.h"

namespace demfake {
std::vector<Error> errors;
std::vector<std::pair<uint8, Dem_EventIdType>> evBuff;
boolean evBuffTakes = TRUE;
boolean reportingEnabled = TRUE;
sint8 monitorFdc = 0;
int lockDepth = 0;
std::function<void()> onUnlock;
}  // namespace demfake

using namespace demfake;

extern "C" {
Std_ReturnType Det_ReportError(uint16 ModuleId, uint8 InstanceId, uint8 ApiId, uint8 ErrorId) {
  EXPECT_EQ(ModuleId, DEM_MODULE_ID);
  EXPECT_EQ(InstanceId, DEM_INSTANCE_ID);
  errors.emplace_back(ApiId, ErrorId);
  return E_OK;
}
void Os_SuspendAllInterrupts(void) { ++lockDepth; }
void Os_ResumeAllInterrupts(void) {
  // The assertion returns from the function, so an unmatched resume never drives the depth below
  // zero.
  ASSERT_GT(lockDepth, 0) << "resume without suspend";
  // At depth 2 the first resume leaves 1 and runs nothing; the second reaches 0 and runs the hook.
  // The hook may lock again, but its own outermost release calls it once more, so a hook that
  // locks must guard against recursion.
  if (--lockDepth == 0 && onUnlock) {
    onUnlock();
  }
}
Std_ReturnType Rte_Call_DEM_R_CallbackGetFaultDetectCounter_Event_System_Test_E1_GetFaultDetectionCounter(
    sint8* fdc) {
  *fdc = monitorFdc;
  return E_OK;
}
}

// Module globals outlive a test within one process, so they are reset here by hand. The module is
// left unstarted; tests that need it running call StartUp.
void DemTest::SetUp() {
  // The module's RAM as at process start.
  Dem_OpMoState = DEM_OPMO_STATE_NOT_INIT;
  Dem_OpMoWasInitialized = FALSE;
  Dem_OpMoPersistedDataChecked = FALSE;
  std::memset(Dem_AllEventsStatusByte, 0, sizeof Dem_AllEventsStatusByte);
  std::memset(Dem_AllEventsState, 0, sizeof Dem_AllEventsState);
  std::memset(Dem_AllEventsState8, 0, sizeof Dem_AllEventsState8);
  std::memset(Dem_AllEventsResetDebouncerRequested, 0, sizeof Dem_AllEventsResetDebouncerRequested);
  std::memset(Dem_ErrorQueue, 0, sizeof Dem_ErrorQueue);
  std::memset(&Dem_ErrorQueue_Handler, 0, sizeof Dem_ErrorQueue_Handler);
  std::memset(&Dem_ErrorQueueControl, 0, sizeof Dem_ErrorQueueControl);
  std::memset(Dem_AllDTCsState, 0, sizeof Dem_AllDTCsState);
  Dem_EvtIsAnyInitMonitoringRequestedMask = 0u;
  Dem_GlobalInitMonitoringCounter = 0u;
  // Enable and storage conditions start from their configured values, not from zero.
  Dem_EnCoAllStates = {DEM_CFG_ENCO_INITIAL};
  Dem_EnCoReEnabledBitMask = 0u;
  Dem_StoCoAllStates = {DEM_CFG_STOCO_INITIAL, 0u, 0u, 0u};
  Dem_OperationCycleStates = 0u;
  Dem_StartOperationCycleCollectedTriggers = 0u;
  Dem_DebCounterBaseClass_Bank = 0u;
  errors.clear();
  evBuff.clear();
  evBuffTakes = TRUE;
  reportingEnabled = TRUE;
  monitorFdc = 0;
  lockDepth = 0;
  onUnlock = nullptr;
}

void DemTest::TearDown() {
  // The hook may capture locals of the test body, which are gone by now.
  onUnlock = nullptr;
  EXPECT_EQ(lockDepth, 0) << "the lock is released on every path";
}

// Errors reported while starting stay in the list, so the first TakeErrors returns them as well.
void DemTest::StartUp() {
  Dem_PreInit(&Dem_ConfigAlternativeParameters);
  Dem_Init();
  EXPECT_EQ(Dem_SetOperationCycleState(0u, DEM_CYCLE_STATE_START), E_OK);
  EXPECT_EQ(Dem_SetOperationCycleState(1u, DEM_CYCLE_STATE_START), E_OK);
  Main();
}

void DemTest::Main(int times) {
  for (int i = 0; i < times; ++i) {
    Dem_MainFunction();
  }
}

std::vector<demfake::Error> DemTest::TakeErrors() {
  std::vector<Error> e;
  // Swapping empties the shared list, so the next call returns only errors reported since this
  // one.
  e.swap(errors);
  return e;
}
