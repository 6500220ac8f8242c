// Debouncing: the counter-based sets, the time-based timer over the main
// function, the fault detection counter with its debouncing state, and the
// refusal of parameters that would make the counter meaningless.
#include <vector>

#include "DemFakes.h"

using demfake::Error;

namespace {
constexpr Dem_EventStatusType kPassed = DEM_EVENT_STATUS_PASSED;
constexpr Dem_EventStatusType kFailed = DEM_EVENT_STATUS_FAILED;
constexpr Dem_EventStatusType kPrePassed = DEM_EVENT_STATUS_PREPASSED;
constexpr Dem_EventStatusType kPreFailed = DEM_EVENT_STATUS_PREFAILED;
constexpr Dem_EventIdType kMsg04Checksum = 69u;  // time-based, cycle 0

sint8 Fdc(Dem_EventIdType id) {
  sint8 fdc = 99;
  EXPECT_EQ(Dem_GetFaultDetectionCounter(id, &fdc), E_OK);
  return fdc;
}
}  // namespace

TEST_F(DemTest, CounterSetsStepJumpAndQualify) {
  struct Case {
    Dem_EventIdType event;  // an event of the set
    int set;
    sint16 level;
    Dem_EventStatusType in;
    sint16 levelAfter;
    Dem_EventStatusType out;
  };
  const Case cases[] = {
      {1, 0, -5, kPreFailed, 1, kPreFailed},        // jump up to 0, step 1
      {1, 0, 5, kFailed, 32767, kFailed},
      {1, 0, 32767, kPreFailed, 32767, kFailed},    // at the threshold
      {1, 0, 10, kPrePassed, 9, kPrePassed},        // no jump down
      {1, 0, 5, kPassed, -32768, kPassed},
      {15, 1, 0, kPreFailed, 1, kFailed},           // one step qualifies
      {15, 1, 0, kPrePassed, -1, kPassed},
      {86, 2, -32768, kPrePassed, -32768, kPassed},  // already at the threshold
      {86, 2, -32767, kPrePassed, -32768, kPassed},  // jump to -1, step -1, clipped
      {86, 2, 20, kPreFailed, 21, kPreFailed},
      {13, 3, 100, kPrePassed, -17, kPrePassed},    // jump down to 0, step -17
      {13, 3, -17, kPreFailed, 7, kPreFailed},      // jump up to 0, step 7
      {13, 3, 126, kPreFailed, 127, kFailed},
      {13, 3, -120, kPrePassed, -128, kPassed},
      {14, 4, -17, kPreFailed, -10, kPreFailed},    // no jumps
      {14, 4, 100, kPrePassed, 83, kPrePassed},
      {19, 5, 0, kPreFailed, 1, kFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "set " << c.set << " level " << c.level << " status " << int(c.in));
    ASSERT_EQ(Dem_EvtGetDebounceParamSetIndex(c.event), c.set);
    for (uint8 bank : {0u, 1u}) {
      Dem_DebCounterBaseClass_Bank = bank;
      Dem_EvtSetDebounceLevel(c.event, c.level);
      Dem_EvtSetLastReportedEvent(c.event, DEM_EVENT_STATUS_INVALID);
      Dem_EventStatusType s = c.in;
      uint8 action = 1u;
      ASSERT_TRUE(Dem_DebCallFilter(c.event, &s, &action));
      EXPECT_EQ(action, 0u);
      EXPECT_EQ(s, c.out);
      EXPECT_EQ(Dem_EvtGetDebounceLevel(c.event), c.levelAfter);
    }
  }
  EXPECT_TRUE(demfake::errors.empty());
  // A reset request restarts the counter from 0 before the step.
  Dem_EvtSetDebounceLevel(13u, 100);
  Dem_EvtRequestResetFailureFilter(13u, TRUE);
  Dem_EventStatusType s = kPreFailed;
  uint8 action = 0u;
  ASSERT_TRUE(Dem_DebCallFilter(13u, &s, &action));
  EXPECT_EQ(Dem_EvtGetDebounceLevel(13u), 7);
  EXPECT_FALSE(Dem_EvtIsResetFailureFilterRequested(13u));
}

TEST_F(DemTest, CounterBankSwitchAcceptsOnlyItsTwoBanks) {
  Dem_PreInit(nullptr);
  EXPECT_EQ(Dem_DebCounterBaseClass_Bank, 0u);
  SetUp();
  Dem_PreInit(&Dem_ConfigAlternativeParameters);
  EXPECT_EQ(Dem_DebCounterBaseClass_Bank, 1u);
  EXPECT_EQ(Dem_DebSwitchToParameters(2u), E_NOT_OK);
  EXPECT_EQ(Dem_DebCounterBaseClass_Bank, 1u);
  EXPECT_EQ(Dem_DebSwitchToParameters(0u), E_OK);
  EXPECT_EQ(Dem_DebCounterBaseClass_Bank, 0u);
}

TEST_F(DemTest, TimeBasedEventQualifiesAfterTenCyclesEachWay) {
  StartUp();
  Dem_ReportErrorStatusWithEnvData(kMsg04Checksum, kPreFailed, 1u, 2u);
  const std::vector<int> up = {12, 25, 38, 50, 63, 76, 88, 101, 114};
  for (int expected : up) {
    Main();
    EXPECT_EQ(Byte(kMsg04Checksum), 0x50u);
    EXPECT_EQ(Fdc(kMsg04Checksum), expected);
  }
  Main();
  EXPECT_EQ(Fdc(kMsg04Checksum), 127);
  EXPECT_EQ(Byte(kMsg04Checksum), 0x23u);
  Dem_DebouncingStateType st = 0u;
  ASSERT_EQ(Dem_GetDebouncingOfEvent(kMsg04Checksum, &st), E_OK);
  EXPECT_EQ(st, DEM_FINALLY_DEFECTIVE | DEM_TEST_COMPLETE);
  // It stays qualified: no new result while the pre-failure goes on.
  Main(3);
  EXPECT_EQ(demfake::evBuff.size(), 1u);

  Dem_ReportErrorStatus(kMsg04Checksum, kPrePassed);
  const std::vector<int> down = {-12, -25, -38, -51, -64, -76, -89, -102, -115};
  for (int expected : down) {
    Main();
    EXPECT_EQ(Byte(kMsg04Checksum), 0x23u);
    EXPECT_EQ(Fdc(kMsg04Checksum), expected);
  }
  Main();
  EXPECT_EQ(Fdc(kMsg04Checksum), -128);
  EXPECT_EQ(Byte(kMsg04Checksum), 0x22u);
  ASSERT_EQ(Dem_SetOperationCycleState(0u, DEM_CYCLE_STATE_START), E_OK);
  Main();
  EXPECT_EQ(Byte(kMsg04Checksum), 0x60u);
  EXPECT_EQ(Fdc(kMsg04Checksum), 0);
  EXPECT_EQ(Dem_EvtGetLastReportedEvent(kMsg04Checksum), DEM_EVENT_STATUS_INVALID);
  EXPECT_TRUE(demfake::errors.empty());
}

TEST_F(DemTest, TimeBasedFinalResultsSetTheTimerAtOnce) {
  StartUp();
  Dem_ReportErrorStatus(kMsg04Checksum, kFailed);
  EXPECT_EQ(Byte(kMsg04Checksum), 0x23u);
  EXPECT_EQ(Fdc(kMsg04Checksum), 127);
  // The main functions after it keep the timer at the threshold, so a
  // pre-failure that follows does not count up afresh: the event stays
  // qualified and nothing new is reported.
  Main();
  EXPECT_EQ(Fdc(kMsg04Checksum), 127);
  const std::size_t results = demfake::evBuff.size();
  Dem_ReportErrorStatus(kMsg04Checksum, kPreFailed);
  std::vector<int> fdcs;
  for (int i = 0; i < 11; ++i) {
    Main();
    fdcs.push_back(Fdc(kMsg04Checksum));
  }
  EXPECT_EQ(fdcs, std::vector<int>(11, 127));
  EXPECT_EQ(Byte(kMsg04Checksum), 0x23u);
  EXPECT_EQ(demfake::evBuff.size(), results);
  Dem_ReportErrorStatus(kMsg04Checksum, kPassed);
  EXPECT_EQ(Byte(kMsg04Checksum), 0x22u);
  EXPECT_EQ(Fdc(kMsg04Checksum), -128);
}

TEST_F(DemTest, FaultDetectionCounterAndDebouncingStateFollowTheCounter) {
  StartUp();
  struct Case {
    Dem_EventIdType event;
    sint16 level;
    sint8 fdc;
    Dem_DebouncingStateType state;
  };
  const Case cases[] = {
      {kMsg04Checksum, 5, 63, DEM_TEMPORARILY_DEFECTIVE},
      {kMsg04Checksum, -3, -38, DEM_TEMPORARILY_HEALED},
      {kMsg04Checksum, 10, 127, DEM_FINALLY_DEFECTIVE | DEM_TEST_COMPLETE},
      {kMsg04Checksum, -10, -128, DEM_TEST_COMPLETE},
      {kMsg04Checksum, 0, 0, 0u},
      {13u, 7, 7, DEM_TEMPORARILY_DEFECTIVE},     // limits -128 / 127
      {13u, -17, -17, DEM_TEMPORARILY_HEALED},
      {1u, 16384, 63, DEM_TEMPORARILY_DEFECTIVE},  // limits -32768 / 32767
      {1u, -32768, -128, DEM_TEST_COMPLETE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.event << " at " << c.level);
    Dem_EvtRequestResetFailureFilter(c.event, FALSE);  // left by the cycle start
    Dem_EvtSetDebounceLevel(c.event, c.level);
    EXPECT_EQ(Fdc(c.event), c.fdc);
    Dem_DebouncingStateType st = 0xFFu;
    ASSERT_EQ(Dem_GetDebouncingOfEvent_GeneralEvtInfo(c.event, &st), E_OK);
    EXPECT_EQ(st, c.state);
  }
  // A pending reset reads as 0.
  Dem_EvtRequestResetFailureFilter(13u, TRUE);
  EXPECT_EQ(Fdc(13u), 0);
  // Monitor-internal events answer with their monitor's counter and have no
  // debouncing state of their own.
  demfake::monitorFdc = 42;
  EXPECT_EQ(Fdc(10u), 42);
  Dem_DebouncingStateType st = 0u;
  EXPECT_EQ(Dem_GetDebouncingOfEvent(10u, &st), E_NOT_OK);
  sint8 fdc = 0;
  EXPECT_EQ(Dem_GetFaultDetectionCounter(95u, &fdc), E_NOT_OK);
  EXPECT_EQ(Dem_GetFaultDetectionCounter(1u, nullptr), E_NOT_OK);
  EXPECT_EQ(TakeErrors(), (std::vector<Error>{{0x9F, 0x10}, {0x3E, 0x10}, {0x3E, 0x11}}));
}

TEST_F(DemTest, LimitsOnTheWrongSideOfZeroGiveNoCounter) {
  struct Case {
    sint16 counter, minLimit, maxLimit;
    boolean ok;
    std::vector<Error> errors;
  };
  const Case cases[] = {
      {5, -10, 0, FALSE, {{0x3E, 0}}},  // no division by a zero maximum
      {5, -10, -3, FALSE, {{0x3E, 0}}},
      {-5, 0, 10, FALSE, {{0x3E, 1}}},  // nor by a zero minimum
      {-5, 4, 10, FALSE, {{0x3E, 1}}},
      {0, 0, 0, TRUE, {}},
      {-32768, -32768, 32767, TRUE, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.counter << " in " << c.minLimit << ".." << c.maxLimit);
    sint8 fdc = 1;
    EXPECT_EQ(Dem_DebFdcFromLimits(c.counter, c.minLimit, c.maxLimit, &fdc), c.ok);
    EXPECT_EQ(TakeErrors(), c.errors);
  }
  // The report path refuses a class whose limits do not straddle 0.
  EXPECT_FALSE(Dem_DebAreLimitsValid(0, 10));
  EXPECT_FALSE(Dem_DebAreLimitsValid(-10, 0));
  EXPECT_TRUE(Dem_DebAreLimitsValid(-1, 1));
}

TEST_F(DemTest, ResetAndManipulationOfTheDebounceStatus) {
  StartUp();
  Dem_EvtSetDebounceLevel(13u, 50);
  Dem_EvtSetLastReportedEvent(13u, kPreFailed);
  EXPECT_EQ(Dem_ResetEventDebounceStatus(13u, DEM_DEBOUNCE_STATUS_FREEZE), E_OK);
  EXPECT_EQ(Dem_EvtGetDebounceLevel(13u), 50);
  EXPECT_EQ(Dem_EvtGetLastReportedEvent(13u), DEM_EVENT_STATUS_INVALID);
  EXPECT_EQ(Dem_ResetEventDebounceStatus(13u, DEM_DEBOUNCE_STATUS_RESET), E_OK);
  EXPECT_EQ(Dem_EvtGetDebounceLevel(13u), 0);
  // Manipulation moves a counter-based event and qualifies at a threshold.
  EXPECT_EQ(Dem_ManipulateEventDebounceStatus(13u, 0u, 0u, 100), E_OK);
  EXPECT_EQ(Dem_EvtGetDebounceLevel(13u), 100);
  EXPECT_EQ(Dem_EvtGetLastReportedEvent(13u), kPreFailed);
  EXPECT_EQ(Dem_ManipulateEventDebounceStatus(13u, 0u, 0u, 100), E_OK);
  EXPECT_EQ(Dem_EvtGetDebounceLevel(13u), 127);
  EXPECT_EQ(Byte(13u), 0x23u);
  // Only counter-based events.
  EXPECT_EQ(Dem_ManipulateEventDebounceStatus(kMsg04Checksum, 0u, 0u, 1), E_NOT_OK);
  EXPECT_EQ(Dem_ManipulateEventDebounceStatus(10u, 0u, 0u, 1), E_NOT_OK);
}

TEST_F(DemTest, ManipulationThatLandsExactlyOnAThresholdQualifies) {
  StartUp();
  // Event 13 fails at 127 and passes at -128: move by exactly the distance.
  ASSERT_EQ(Dem_ManipulateEventDebounceStatus(13u, 0u, 0u, 100), E_OK);
  EXPECT_EQ(Dem_EvtGetLastReportedEvent(13u), kPreFailed);
  EXPECT_EQ(Dem_ManipulateEventDebounceStatus(13u, 0u, 0u, 27), E_OK);
  EXPECT_EQ(Dem_EvtGetDebounceLevel(13u), 127);
  EXPECT_EQ(Dem_EvtGetLastReportedEvent(13u), kFailed);
  EXPECT_EQ(Byte(13u) & 0x01u, 0x01u);
  Dem_EvtSetDebounceLevel(13u, -100);
  Dem_EvtSetLastReportedEvent(13u, kPrePassed);
  EXPECT_EQ(Dem_ManipulateEventDebounceStatus(13u, 0u, 0u, -28), E_OK);
  EXPECT_EQ(Dem_EvtGetDebounceLevel(13u), -128);
  EXPECT_EQ(Dem_EvtGetLastReportedEvent(13u), kPassed);
}

TEST_F(DemTest, ManipulationLandingOnThePassedThresholdHealsTheStatusByte) {
  StartUp();
  // Event 14 steps without jumps (passed at -128, failed at 127); event 13
  // jumps down to 0 from a failure first.
  ASSERT_EQ(Dem_ManipulateEventDebounceStatus(14u, 0u, 0u, 127), E_OK);
  ASSERT_EQ(Byte(14u) & DEM_UDS_STATUS_TF, DEM_UDS_STATUS_TF);
  EXPECT_EQ(Dem_ManipulateEventDebounceStatus(14u, 0u, 0u, -254), E_OK);
  EXPECT_EQ(Dem_EvtGetDebounceLevel(14u), -127);
  EXPECT_EQ(Dem_EvtGetLastReportedEvent(14u), kPrePassed);
  EXPECT_EQ(Byte(14u) & DEM_UDS_STATUS_TF, DEM_UDS_STATUS_TF) << "one short of the threshold";
  EXPECT_EQ(Dem_ManipulateEventDebounceStatus(14u, 0u, 0u, -1), E_OK);
  EXPECT_EQ(Dem_EvtGetDebounceLevel(14u), -128);
  EXPECT_EQ(Dem_EvtGetLastReportedEvent(14u), kPassed);
  EXPECT_EQ(Byte(14u), 0x22u);

  ASSERT_EQ(Dem_ManipulateEventDebounceStatus(13u, 0u, 0u, 127), E_OK);
  ASSERT_EQ(Byte(13u), 0x23u);
  EXPECT_EQ(Dem_ManipulateEventDebounceStatus(13u, 0u, 0u, -128), E_OK);  // 127, jump to 0, -128
  EXPECT_EQ(Dem_EvtGetDebounceLevel(13u), -128);
  EXPECT_EQ(Dem_EvtGetLastReportedEvent(13u), kPassed);
  EXPECT_EQ(Byte(13u), 0x22u);

  // A passed event not failed before: tested this cycle, nothing else.
  ASSERT_EQ(Byte(19u), 0x50u);
  EXPECT_EQ(Dem_ManipulateEventDebounceStatus(19u, 0u, 0u, -1), E_OK);  // passed at -1
  EXPECT_EQ(Dem_EvtGetLastReportedEvent(19u), kPassed);
  EXPECT_EQ(Byte(19u), 0x00u);
  EXPECT_TRUE(demfake::errors.empty());
}
