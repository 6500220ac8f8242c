// The reporting path: checks, the pre-initialisation queue, the processing
// of qualified results into the status byte and towards the event memory,
// and the operating states.
#include <vector>

#include "DemFakes.h"

using demfake::Error;
using Offers = std::vector<std::pair<uint8, Dem_EventIdType>>;

namespace {
constexpr Dem_EventStatusType kPassed = DEM_EVENT_STATUS_PASSED;
constexpr Dem_EventStatusType kFailed = DEM_EVENT_STATUS_FAILED;
constexpr Dem_EventStatusType kPrePassed = DEM_EVENT_STATUS_PREPASSED;
constexpr Dem_EventStatusType kPreFailed = DEM_EVENT_STATUS_PREFAILED;
// Queue entries in order, oldest first.
std::vector<Dem_ErrorQueueType> Queued() {
  std::vector<Dem_ErrorQueueType> q;
  const Dem_RingBuffer& r = Dem_ErrorQueue_Handler;
  for (uint16 i = static_cast<uint16>((r.lastEmptyLoc + 1u) % r.end); i != r.nextEmptyLoc;
       i = static_cast<uint16>((i + 1u) % r.end)) {
    q.push_back(Dem_ErrorQueue[i]);
  }
  return q;
}
}  // namespace

TEST_F(DemTest, IdsAndStatusesOutsideTheTableAreRefusedBeforeAnyTableIsRead) {
  StartUp();
  struct Case {
    Dem_EventIdType id;
    Dem_EventStatusType status;
  };
  // The flash device passes 100 and 101; a device action any status byte.
  for (const Case c : {Case{0u, kFailed}, Case{95u, kFailed}, Case{100u, kFailed}, Case{101u, kPassed},
                       Case{0xFFFFu, kPreFailed}, Case{1u, 4u}, Case{69u, 7u}, Case{1u, 255u}}) {
    SCOPED_TRACE(testing::Message() << c.id << "/" << int(c.status));
    Dem_ReportErrorStatus(c.id, c.status);
    EXPECT_EQ(Dem_SetEventStatus(c.id, c.status), E_NOT_OK);
    EXPECT_EQ(TakeErrors(), (std::vector<Error>{{0x0F, 0x10}, {0x04, 0x10}}));
  }
  Main(12);
  for (Dem_EventIdType id = 1u; id <= 94u; ++id) {
    EXPECT_EQ(Byte(id), 0x50u) << id;
    EXPECT_EQ(Dem_EvtGetLastReportedEvent(id), DEM_EVENT_STATUS_INVALID) << id;
  }
  EXPECT_TRUE(demfake::evBuff.empty());
}

TEST_F(DemTest, QueueBeforeInitKeepsTwentyFiveEventsAndCountsEveryOverflow) {
  Dem_PreInit(nullptr);
  // 27 counter-based events whose conditions are fulfilled.
  const std::vector<Dem_EventIdType> events = {1,  2,  3,  4,  5,  6,  7,  8,  9,  38, 39, 40, 41, 42,
                                               43, 47, 53, 54, 55, 56, 77, 87, 88, 89, 90, 91, 13};
  for (Dem_EventIdType e : events) {
    Dem_ReportErrorStatus(e, kFailed);
  }
  EXPECT_EQ(Queued().size(), 25u);
  EXPECT_EQ(TakeErrors(), (std::vector<Error>{{0xD2, 1}, {0xD2, 2}}));
  // A report of a queued event still finds its entry.
  Dem_ReportErrorStatus(1u, kPassed);
  EXPECT_TRUE(demfake::errors.empty());
  EXPECT_EQ(Queued().front().EventStatus, kPassed);
}

TEST_F(DemTest, QueueKeepsOneEntryPerEventWithItsLatestResult) {
  Dem_PreInit(nullptr);
  Dem_ReportErrorStatus(2u, kFailed);
  // Set 1 qualifies at once: every report of event 15 reaches the queue.
  for (Dem_EventStatusType s : {kPreFailed, kFailed, kPassed}) {
    Dem_ReportErrorStatus(15u, s);
  }
  Dem_ReportErrorStatus(1u, kPreFailed);  // set 0 counts: nothing qualified
  const auto q = Queued();
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].EventId, 2u);
  EXPECT_EQ(q[1].EventId, 15u);
  EXPECT_EQ(q[1].EventStatus, kPassed);
  // Enable conditions gate the queue too.
  Dem_ReportErrorStatus(44u, kFailed);
  EXPECT_EQ(Queued().size(), 2u);
}

TEST_F(DemTest, InitProcessesQueuedResultsOfStartedCyclesAndDropsTheOthersWithADebounceReset) {
  Dem_PreInit(nullptr);
  Dem_ReportErrorStatus(1u, kFailed);    // cycle 0
  Dem_ReportErrorStatus(13u, kFailed);   // cycle 1, counter set 3
  EXPECT_EQ(Dem_EvtGetDebounceLevel(13u), 127);
  EXPECT_EQ(Dem_SetOperationCycleState(0u, DEM_CYCLE_STATE_START), E_OK);  // before init: kept
  Dem_Init();
  EXPECT_EQ(Byte(1u), 0x23u);
  EXPECT_EQ(demfake::evBuff, (Offers{{DEM_EVBUFF_FAILED, 1u}}));
  EXPECT_EQ(Byte(13u), 0x50u);
  EXPECT_TRUE(Dem_EvtIsResetFailureFilterRequested(13u));
  EXPECT_FALSE(Dem_ErrorQueueControl.isQueueEnabled);
  // Reports are now processed at once.
  Dem_ReportErrorStatus(2u, kFailed);
  EXPECT_EQ(Byte(2u), 0x23u);
}

TEST_F(DemTest, OperatingStatesRefuseWhatDoesNotFit) {
  Dem_Init();
  EXPECT_EQ(Dem_OpMoState, DEM_OPMO_STATE_NOT_INIT);
  Dem_ReportErrorStatus(1u, kFailed);
  Dem_Shutdown();
  EXPECT_EQ(TakeErrors(), (std::vector<Error>{{0x02, 0}, {0x0F, 0x20}, {0x03, 0}}));

  StartUp();
  Dem_ReportErrorStatus(1u, kFailed);
  ASSERT_EQ(Byte(1u), 0x23u);
  // A second pre-initialisation complains and starts every byte again.
  Dem_PreInit(nullptr);
  EXPECT_EQ(TakeErrors(), (std::vector<Error>{{0x01, 0}}));
  EXPECT_EQ(Byte(1u), 0x50u);
  EXPECT_EQ(Dem_EvtGetLastReportedEvent(1u), DEM_EVENT_STATUS_INVALID);
}

TEST_F(DemTest, ReportsAfterShutdownAreQueuedForTheNextInit) {
  StartUp();
  Dem_Shutdown();
  EXPECT_EQ(Dem_OpMoState, DEM_OPMO_STATE_PREINITIALIZED);
  Dem_ReportErrorStatus(3u, kFailed);
  EXPECT_EQ(Byte(3u), 0x50u);
  EXPECT_EQ(Dem_SetEventStatus(3u, kFailed), E_NOT_OK);
  EXPECT_EQ(TakeErrors(), (std::vector<Error>{{0x04, 0x20}}));
  Dem_Init();
  EXPECT_EQ(Byte(3u), 0x23u);
  EXPECT_TRUE(demfake::errors.empty());
}

TEST_F(DemTest, QualifiedResultsSetTheStatusByteAndOfferWhatChanged) {
  StartUp();
  // A PASSED of an event that never failed completes it, stores nothing.
  Dem_ReportErrorStatus(2u, kPassed);
  EXPECT_EQ(Byte(2u), 0x00u);
  // FAILED, the same again in the cycle (ignored), then PASSED.
  Dem_ReportErrorStatus(3u, kFailed);
  Dem_ReportErrorStatus(3u, kFailed);
  EXPECT_EQ(Byte(3u), 0x23u);
  EXPECT_TRUE(Dem_EvtIsCausal(3u));
  Dem_ReportErrorStatus(3u, kPassed);
  EXPECT_EQ(Byte(3u), 0x22u);
  EXPECT_FALSE(Dem_EvtIsCausal(3u));
  EXPECT_EQ(demfake::evBuff, (Offers{{DEM_EVBUFF_FAILED, 3u}, {DEM_EVBUFF_PASSED, 3u}}));
  // A new cycle: bit 0 stays, bit 1 goes, bit 6 comes.
  Dem_ReportErrorStatus(4u, kFailed);
  ASSERT_EQ(Dem_SetOperationCycleState(0u, DEM_CYCLE_STATE_START), E_OK);
  Main();
  EXPECT_EQ(Byte(4u), 0x61u);
  boolean tested = TRUE;
  ASSERT_EQ(Dem_GetEventTested(4u, &tested), E_OK);
  EXPECT_FALSE(tested);
  // Failing again while causal is offered as a repeated failure.
  demfake::evBuff.clear();
  Dem_ReportErrorStatus(4u, kFailed);
  EXPECT_EQ(demfake::evBuff, (Offers{{DEM_EVBUFF_FAILED_AGAIN, 4u}}));
  // Reset of the status: bit 0 only, nothing offered.
  EXPECT_EQ(Dem_ResetEventStatus(4u), E_OK);
  EXPECT_EQ(Byte(4u), 0x22u);
  EXPECT_EQ(demfake::evBuff.size(), 1u);
}

TEST_F(DemTest, AFailureTheEventBufferRefusesIsOfferedAgainAsAFirstFailure) {
  StartUp();
  demfake::evBuffTakes = FALSE;
  Dem_ReportErrorStatus(5u, kFailed);
  EXPECT_FALSE(Dem_EvtIsCausal(5u));
  demfake::evBuffTakes = TRUE;
  ASSERT_EQ(Dem_SetOperationCycleState(0u, DEM_CYCLE_STATE_START), E_OK);
  Main();
  Dem_ReportErrorStatus(5u, kFailed);
  EXPECT_EQ(demfake::evBuff, (Offers{{DEM_EVBUFF_FAILED, 5u}, {DEM_EVBUFF_FAILED, 5u}}));
  EXPECT_TRUE(Dem_EvtIsCausal(5u));
}

TEST_F(DemTest, StorageConditionFiltersTheFailureButNotTheStatusByte) {
  StartUp();
  ASSERT_EQ(Dem_SetStorageCondition(0u, FALSE), E_OK);
  Dem_ReportErrorStatus(1u, kFailed);
  EXPECT_EQ(Byte(1u), 0x23u);
  EXPECT_TRUE(Dem_EvtIsStorageFiltered(1u));
  EXPECT_FALSE(Dem_EvtIsCausal(1u));
  EXPECT_TRUE(demfake::evBuff.empty());
  EXPECT_EQ(Dem_StoCoAllStates.isReplacementEventRequested, 0x01u);
  // Fulfilled again: the next main function drops the bookkeeping.
  ASSERT_EQ(Dem_SetStorageCondition(0u, TRUE), E_OK);
  Main();
  EXPECT_EQ(Dem_StoCoAllStates.isReplacementEventRequested, 0x00u);
  // A filtered event is processed again although its result repeats.
  Dem_ReportErrorStatus(1u, kFailed);
  EXPECT_EQ(demfake::evBuff, (Offers{{DEM_EVBUFF_FAILED, 1u}}));
  EXPECT_FALSE(Dem_EvtIsStorageFiltered(1u));
  // Condition ids beyond 0 are refused.
  EXPECT_EQ(Dem_SetStorageCondition(1u, TRUE), E_NOT_OK);
  EXPECT_EQ(TakeErrors(), (std::vector<Error>{{0x38, 0x10}}));
}

TEST_F(DemTest, MonitorInternalEventsTakeOnlyFinalResults) {
  StartUp();
  ASSERT_EQ(Dem_SetOperationCycleState(1u, DEM_CYCLE_STATE_END), E_OK);
  EXPECT_EQ(Dem_SetEventStatus(10u, kFailed), E_NOT_OK);  // its cycle is stopped
  ASSERT_EQ(Dem_SetOperationCycleState(1u, DEM_CYCLE_STATE_START), E_OK);
  Main();
  Dem_ReportErrorStatus(10u, kPreFailed);
  Dem_ReportErrorStatus(10u, kPrePassed);
  EXPECT_EQ(TakeErrors(), (std::vector<Error>{{0xA0, 1}, {0xA0, 0}}));
  EXPECT_EQ(Byte(10u), 0x50u);
  Dem_ReportErrorStatus(10u, kPassed);
  EXPECT_EQ(Byte(10u), 0x00u);
}

TEST_F(DemTest, EventReadServicesCheckStateIdAndPointer) {
  Dem_UdsStatusByteType b = 0u;
  EXPECT_EQ(Dem_GetEventStatus(1u, &b), E_NOT_OK);
  StartUp();
  EXPECT_EQ(Dem_GetEventStatus(95u, &b), E_NOT_OK);
  EXPECT_EQ(Dem_GetEventFailed(1u, nullptr), E_NOT_OK);
  EXPECT_EQ(TakeErrors(), (std::vector<Error>{{0x0A, 0x20}, {0x0A, 0x10}, {0x0B, 0x11}}));
  Dem_ReportErrorStatus(1u, kFailed);
  boolean failed = FALSE;
  EXPECT_EQ(Dem_GetEventStatus_GeneralEvtInfo(1u, &b), E_OK);
  EXPECT_EQ(b, 0x23u);
  EXPECT_EQ(Dem_GetEventFailed(1u, &failed), E_OK);
  EXPECT_TRUE(failed);
  boolean available = FALSE;
  EXPECT_EQ(Dem_GetEventAvailable(1u, &available), E_OK);
  EXPECT_TRUE(available);
  EXPECT_EQ(Dem_SetEventAvailable(1u, FALSE), E_NOT_OK);  // suppression is not supported
}

TEST_F(DemTest, InitMonitoringKeepsTheSmallerReasonAndCountsEveryRequest) {
  Dem_EvtSetInitMonitoring(7u, DEM_INIT_MONITOR_RESTART);
  Dem_EvtSetInitMonitoring(7u, DEM_INIT_MONITOR_CLEAR);
  Dem_EvtSetInitMonitoring(7u, DEM_INIT_MONITOR_REENABLED);
  EXPECT_EQ(Dem_GlobalInitMonitoringCounter, 3u);
  EXPECT_EQ(Dem_EvtIsAnyInitMonitoringRequestedMask, 0x0Eu);
  Dem_InitMonitorReasonType reason = 0u;
  EXPECT_TRUE(Dem_IsInitMonitorForEventRequested(7u, &reason));
  EXPECT_EQ(reason, DEM_INIT_MONITOR_CLEAR);
  EXPECT_FALSE(Dem_IsInitMonitorForEventRequested(7u, &reason));
  uint16 seen = 0u;
  boolean modified = FALSE;
  EXPECT_EQ(Dem_IsAnyInitMonitorForEventRequested(&seen, &modified), E_OK);
  EXPECT_TRUE(modified);
  EXPECT_EQ(Dem_IsAnyInitMonitorForEventRequested(&seen, &modified), E_OK);
  EXPECT_FALSE(modified);
}

TEST_F(DemTest, ClearingAnEventStartsItAgain) {
  StartUp();
  Dem_ReportErrorStatus(6u, kFailed);
  ASSERT_TRUE(Dem_EvtIsCausal(6u));
  Dem_InitMonitorReasonType reason = 0u;
  (void)Dem_IsInitMonitorForEventRequested(6u, &reason);  // the start-up's request
  Dem_ClearEvent(6u);
  EXPECT_EQ(Byte(6u), 0x50u);
  EXPECT_FALSE(Dem_EvtIsCausal(6u));
  EXPECT_EQ(Dem_EvtGetLastReportedEvent(6u), DEM_EVENT_STATUS_INVALID);
  EXPECT_TRUE(Dem_EvtIsResetFailureFilterRequested(6u));
  EXPECT_TRUE(Dem_IsInitMonitorForEventRequested(6u, &reason));
  EXPECT_EQ(reason, DEM_INIT_MONITOR_CLEAR);
  // The next failure is a first one again.
  demfake::evBuff.clear();
  Dem_ReportErrorStatus(6u, kFailed);
  EXPECT_EQ(demfake::evBuff, (Offers{{DEM_EVBUFF_FAILED, 6u}}));
}
