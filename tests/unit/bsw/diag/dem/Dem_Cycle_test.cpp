// Operation cycles and enable conditions: when a start is processed, what it
// does to the events of the cycle and how long it holds the lock; which
// reports the conditions let through and whom a re-fulfilled condition asks
// to start again.
#include <algorithm>
#include <vector>

#include "DemFakes.h"

using demfake::Error;

namespace {
constexpr Dem_EventStatusType kFailed = DEM_EVENT_STATUS_FAILED;
// Events of cycle 1; every other event belongs to cycle 0.
const std::vector<Dem_EventIdType> kCycle1 = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 86};
constexpr uint16 kCycle0Events = 94u - 11u;
}  // namespace

TEST_F(DemTest, CycleStartIsProcessedOnceAtTheNextMainFunction) {
  StartUp();
  const uint16 before = Dem_GlobalInitMonitoringCounter;
  ASSERT_EQ(Dem_SetOperationCycleState(0u, DEM_CYCLE_STATE_START), E_OK);
  ASSERT_EQ(Dem_SetOperationCycleState(0u, DEM_CYCLE_STATE_START), E_OK);
  Main();
  EXPECT_EQ(Dem_GlobalInitMonitoringCounter, before + kCycle0Events);
  Main();
  EXPECT_EQ(Dem_GlobalInitMonitoringCounter, before + kCycle0Events);
  // An end and a start in one period: one start, the cycle runs.
  ASSERT_EQ(Dem_SetOperationCycleState(1u, DEM_CYCLE_STATE_END), E_OK);
  ASSERT_EQ(Dem_SetOperationCycleState(1u, DEM_CYCLE_STATE_START), E_OK);
  Main();
  EXPECT_EQ(Dem_GlobalInitMonitoringCounter, before + kCycle0Events + kCycle1.size());
  Dem_OperationCycleStateType st = DEM_CYCLE_STATE_END;
  ASSERT_EQ(Dem_GetOperationCycleState(1u, &st), E_OK);
  EXPECT_EQ(st, DEM_CYCLE_STATE_START);
  for (Dem_EventIdType e : kCycle1) {
    Dem_InitMonitorReasonType reason = 0u;
    EXPECT_TRUE(Dem_IsInitMonitorForEventRequested(e, &reason)) << e;
    EXPECT_EQ(reason, DEM_INIT_MONITOR_RESTART) << e;
  }
}

TEST_F(DemTest, CycleServicesRefuseUnknownCyclesAndStates) {
  Dem_OperationCycleStateType st = 0u;
  EXPECT_EQ(Dem_SetOperationCycleState(5u, DEM_CYCLE_STATE_START), E_NOT_OK);
  EXPECT_EQ(Dem_SetOperationCycleState(0u, 2u), E_NOT_OK);
  EXPECT_EQ(Dem_GetOperationCycleState(5u, &st), E_NOT_OK);
  EXPECT_EQ(Dem_GetOperationCycleState(0u, nullptr), E_NOT_OK);
  EXPECT_EQ(TakeErrors(), (std::vector<Error>{{0x08, 0x10}, {0x08, 0x10}, {0x9E, 0x10}, {0x9E, 0x11}}));
  EXPECT_EQ(Dem_OperationCycleStates, 0u);
}

TEST_F(DemTest, EndedCycleRefusesReportsAndChangesNoBit) {
  StartUp();
  Dem_ReportErrorStatus(1u, kFailed);
  ASSERT_EQ(Dem_SetOperationCycleState(0u, DEM_CYCLE_STATE_END), E_OK);
  Main();
  EXPECT_EQ(Byte(1u), 0x23u);
  EXPECT_EQ(Dem_SetEventStatus(2u, kFailed), E_NOT_OK);
  EXPECT_EQ(Byte(2u), 0x50u);
}

TEST_F(DemTest, CycleStartReleasesTheLockAfterEverySixteenthEvent) {
  StartUp();
  // Every event completed: the start sets bit 6 again, so the bits counted
  // at each release show how far the walk had come.
  for (Dem_EventIdType id = 1u; id <= 94u; ++id) {
    Dem_AllEventsStatusByte[id] = 0x00u;
  }
  std::vector<int> seen;
  demfake::onUnlock = [&seen] {
    const int n = static_cast<int>(std::count_if(Dem_AllEventsStatusByte + 1, Dem_AllEventsStatusByte + 95,
                                                 [](uint8 b) { return (b & 0x40u) != 0u; }));
    if (n != 0 && (seen.empty() || seen.back() != n)) {
      seen.push_back(n);
    }
  };
  ASSERT_EQ(Dem_SetOperationCycleState(0u, DEM_CYCLE_STATE_START), E_OK);
  ASSERT_EQ(Dem_SetOperationCycleState(1u, DEM_CYCLE_STATE_START), E_OK);
  Main();
  demfake::onUnlock = nullptr;
  EXPECT_EQ(seen, (std::vector<int>{16, 32, 48, 64, 80, 94}));
}

TEST_F(DemTest, EnableConditionsGateReportsUntilFulfilled) {
  StartUp();
  // Mask 0x05: condition 0 is not fulfilled at start.
  for (Dem_EventIdType e : {44u, 45u, 46u, 48u, 52u, 78u, 85u, 92u, 94u}) {
    Dem_ReportErrorStatus(e, kFailed);
    EXPECT_EQ(Byte(e), 0x50u) << e;
    EXPECT_EQ(Dem_EvtGetLastReportedEvent(e), DEM_EVENT_STATUS_INVALID) << e;
  }
  EXPECT_EQ(Dem_ResetEventStatus(44u), E_NOT_OK);
  EXPECT_EQ(Dem_SetEnableCondition(3u, TRUE), E_NOT_OK);
  EXPECT_EQ(TakeErrors(), (std::vector<Error>{{0x39, 0x10}}));
  EXPECT_EQ(Dem_SetEnableCondition(0u, TRUE), E_OK);
  Dem_ReportErrorStatus(44u, kFailed);
  EXPECT_EQ(Byte(44u), 0x23u);
  // Withdrawn again: the running time-based style gate also drops results.
  EXPECT_EQ(Dem_SetEnableCondition(0u, FALSE), E_OK);
  Dem_ReportErrorStatus(45u, kFailed);
  EXPECT_EQ(Byte(45u), 0x50u);
}

TEST_F(DemTest, ReFulfilledConditionAsksItsEventsToStartAgain) {
  StartUp();
  // The events asked to start again for a re-enabled condition; takes
  // every pending request.
  auto reasons = [] {
    std::vector<Dem_EventIdType> asked;
    for (Dem_EventIdType id = 1u; id <= 94u; ++id) {
      Dem_InitMonitorReasonType r = 0u;
      if (Dem_IsInitMonitorForEventRequested(id, &r) && r == DEM_INIT_MONITOR_REENABLED) {
        asked.push_back(id);
      }
    }
    return asked;
  };
  (void)reasons();  // the start-up's restart requests
  // Already fulfilled: not re-enabled.
  ASSERT_EQ(Dem_SetEnableCondition(1u, TRUE), E_OK);
  Main();
  EXPECT_TRUE(reasons().empty());
  ASSERT_EQ(Dem_SetEnableCondition(1u, FALSE), E_OK);
  ASSERT_EQ(Dem_SetEnableCondition(1u, TRUE), E_OK);
  // A cycle start in the same period comes first; the evaluation waits.
  ASSERT_EQ(Dem_SetOperationCycleState(1u, DEM_CYCLE_STATE_START), E_OK);
  Main();
  EXPECT_EQ(Dem_EnCoReEnabledBitMask, 0x02u);
  EXPECT_TRUE(reasons().empty());
  Main();
  // Mask 0x02 only: the 0x05 events still lack condition 0.
  EXPECT_EQ(reasons(), (std::vector<Dem_EventIdType>{1u, 42u, 47u}));
}
