// The event buffer with its distributor, the DTC setting and the DTC state
// manager, against recording fakes of the event memory and the capture.
#include <vector>

#include "PartFakes.h"

namespace {

using partfake::EvMemCall;
using Calls = std::vector<EvMemCall>;
constexpr Dem_EventStatusType kPassed = DEM_EVENT_STATUS_PASSED;
constexpr Dem_EventStatusType kFailed = DEM_EVENT_STATUS_FAILED;
constexpr uint8 kFailedType = DEM_EVBUFF_FAILED;
constexpr uint8 kPassedType = DEM_EVBUFF_PASSED;
constexpr Dem_EventIdType kNoDtcEvent = 25u;

const Dem_EvBuffEvent& Loc(int i) { return Dem_EvtBuffer.Locations[i]; }

}  // namespace

TEST_F(DemPartTest, NineFailuresFillLocationsSevenToZeroAndTheNinthIsDropped) {
  for (Dem_EventIdType id = 1u; id <= 8u; ++id) {
    EXPECT_TRUE(Dem_EvBuffInsert(kFailedType, id));
  }
  EXPECT_FALSE(Dem_EvBuffInsert(DEM_EVBUFF_FAILED_AGAIN, 9u));
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(Loc(i).eventId, 8 - i) << "location " << i;
    EXPECT_EQ(Loc(i).eventType, kFailedType);
    EXPECT_EQ(Loc(i).envData.Buffer[33], 8 - i) << "its own capture";
  }
  EXPECT_EQ(Dem_EvtBuffer.OverflowCounter, 1u);
  EXPECT_EQ(Dem_EvtBuffer.OverflowCounterSet, 1u);
  // A dropped PASSED counts only as an overflow.
  EXPECT_FALSE(Dem_EvBuffInsert(kPassedType, 9u));
  EXPECT_EQ(Dem_EvtBuffer.OverflowCounter, 2u);
  EXPECT_EQ(Dem_EvtBuffer.OverflowCounterSet, 1u);
}

TEST_F(DemPartTest, ASecondResultOfABufferedEventMergesReplacesOrIsDropped) {
  struct Case {
    const char* name;
    uint8 first, second;
    boolean taken;
    uint8 type;
    uint8 data;  // capture whose data the location keeps
  };
  const Case cases[] = {
      {"failed then passed: the failure's data", kFailedType, kPassedType, TRUE, DEM_EVBUFF_FAILED_THEN_PASSED, 1u},
      {"failed twice: the later data", kFailedType, kFailedType, TRUE, kFailedType, 2u},
      {"passed then failed: the failure replaces it", kPassedType, kFailedType, TRUE, kFailedType, 2u},
      {"passed twice: the later data", kPassedType, kPassedType, TRUE, kPassedType, 2u},
      {"unrobust after a failure is dropped", kFailedType, DEM_EVBUFF_UNROBUST, FALSE, kFailedType, 1u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    ASSERT_TRUE(Dem_EvBuffInsert(c.first, 5u));
    EXPECT_EQ(Dem_EvBuffInsert(c.second, 5u), c.taken);
    EXPECT_EQ(Loc(7).eventId, 5u);
    EXPECT_EQ(Loc(7).eventType, c.type);
    EXPECT_EQ(Loc(7).envData.Buffer[0], c.data);
    EXPECT_EQ(Loc(6).eventId, 0u) << "one entry per event";
    EXPECT_EQ(Dem_EvtBuffer.OverflowCounter, 0u);
  }
}

TEST_F(DemPartTest, APendingPassedIsDisplacedByAFailureButAFailureNeverIs) {
  ASSERT_TRUE(Dem_EvBuffInsert(kPassedType, 80u));
  for (Dem_EventIdType id = 10u; id < 17u; ++id) {
    ASSERT_TRUE(Dem_EvBuffInsert(kFailedType, id));
  }
  EXPECT_TRUE(Dem_EvBuffInsert(kFailedType, 3u));
  EXPECT_EQ(Loc(7).eventId, 3u);
  EXPECT_EQ(Loc(7).eventType, kFailedType);
  // A PASSED of a smaller event id is less displaceable than the new one.
  SetUp();
  ASSERT_TRUE(Dem_EvBuffInsert(kPassedType, 2u));
  for (Dem_EventIdType id = 10u; id < 17u; ++id) {
    ASSERT_TRUE(Dem_EvBuffInsert(kFailedType, id));
  }
  EXPECT_FALSE(Dem_EvBuffInsert(kPassedType, 3u));
  EXPECT_TRUE(Dem_EvBuffInsert(kFailedType, 3u)) << "a failure has the smallest priority of all";
  EXPECT_EQ(Loc(7).eventId, 3u);
}

TEST_F(DemPartTest, PrestoredFreezeFramesUseLocationsZeroAndOneAndAFailureKeepsTheirData) {
  StartUp();
  EXPECT_EQ(Dem_PrestoreFreezeFrame(41u), E_OK);
  EXPECT_EQ(Dem_PrestoreFreezeFrame(42u), E_OK);
  EXPECT_EQ(Dem_PrestoreFreezeFrame(43u), E_NOT_OK) << "only two prestore locations";
  EXPECT_EQ(Loc(0).eventId, 41u);
  EXPECT_EQ(Loc(1).eventId, 42u);
  EXPECT_FALSE(Dem_EvBuffIsEventPending(41u));
  // A failure of 41 takes its prestore location and keeps the prestored data.
  ASSERT_TRUE(Dem_EvBuffInsert(kFailedType, 41u));
  EXPECT_EQ(Loc(0).eventType, kFailedType);
  EXPECT_EQ(Loc(0).envData.Buffer[0], 1u);
  EXPECT_EQ(Loc(7).eventId, 0u);
  EXPECT_TRUE(Dem_EvBuffIsEventPending(41u));
  Main();
  EXPECT_EQ(partfake::evMem, (Calls{{'F', 41u, 0u, 1u}}));
  EXPECT_EQ(Loc(1).eventId, 42u) << "prestored frames are not distributed";
  // Services: checks, then removal of one or all.
  EXPECT_EQ(Dem_ClearPrestoredFreezeFrame(0u), E_NOT_OK);
  EXPECT_EQ(Dem_PrestoreFreezeFrame(95u), E_NOT_OK);
  EXPECT_EQ(Dem_PrestoreFreezeFrameWithEnvData(95u, 1u, 2u), E_NOT_OK);
  EXPECT_EQ(TakeErrors(), (std::vector<demfake::Error>{{DEM_SID_CLEARPRESTOREDFREEZEFRAME, DEM_E_WRONG_PARAM},
                                                       {DEM_SID_PRESTOREFREEZEFRAME, DEM_E_WRONG_PARAM},
                                                       {DEM_SID_PRESTOREFREEZEFRAME, DEM_E_WRONG_PARAM}}));
  ASSERT_EQ(Dem_PrestoreFreezeFrame(44u), E_OK);
  EXPECT_EQ(Dem_ClearPrestoredFreezeFrame(44u), E_OK);
  EXPECT_EQ(Loc(0).eventId, 0u);
  EXPECT_EQ(Loc(1).eventId, 42u);
  ASSERT_EQ(Dem_PrestoreFreezeFrameWithEnvData(44u, 7u, 8u), E_OK);
  EXPECT_EQ(Loc(0).eventType, 6u);
  EXPECT_EQ(Loc(0).eventId, 44u);
  Dem_EvBuffRemoveAllPrestored();
  EXPECT_EQ(Loc(0).eventId, 0u);
  EXPECT_EQ(Loc(1).eventId, 0u);
  // Before initialisation the services are refused.
  Dem_Shutdown();
  EXPECT_EQ(Dem_PrestoreFreezeFrame(41u), E_NOT_OK);
  EXPECT_EQ(TakeErrors(), (std::vector<demfake::Error>{{DEM_SID_PRESTOREFREEZEFRAME, DEM_E_UNINIT}}));
}

TEST_F(DemPartTest, TheDistributorEmptiesTheBufferIntoTheEventMemoryAtDtcLevel) {
  StartUp();
  Dem_ReportErrorStatus(3u, kFailed);             // capture 1
  Dem_ReportErrorStatus(4u, kFailed);             // capture 2
  Dem_ReportErrorStatus(4u, kPassed);             // merged: failed, then passed
  Dem_ReportErrorStatus(kNoDtcEvent, kFailed);    // no DTC: nothing stored
  EXPECT_TRUE(Dem_EvBuffIsEventPending(3u));
  // An entry that arrives while the distributor runs goes out in the same call.
  partfake::onEvMem = [] { Dem_ReportErrorStatus(6u, kFailed); };
  Main();
  EXPECT_EQ(partfake::evMem,
            (Calls{{'F', 3u, 0u, 1u}, {'F', 6u, 0u, 5u}, {'F', 4u, 0u, 2u}, {'P', 4u, 0u, 2u}}))
      << "locations 7 down to 0; event 6 took the location event 3 left";
  EXPECT_FALSE(Dem_EvBuffIsEventPending(3u));
  for (const Dem_EvBuffEvent& loc : Dem_EvtBuffer.Locations) {
    EXPECT_EQ(loc.eventId, 0u);
  }
  // A PASSED while the DTC is still faulty is not handed on; the entry of
  // a repeated failure is.
  partfake::evMem.clear();
  Dem_EvBuffInsert(kPassedType, 3u);
  Dem_ReportErrorStatus(6u, kFailed);
  Main();
  EXPECT_EQ(partfake::evMem, (Calls{})) << "event 3 is causal; 6 failed already this cycle";
  Dem_EvBuffInsert(DEM_EVBUFF_UNROBUST, 7u);
  Dem_Shutdown();
  EXPECT_EQ(partfake::evMem, (Calls{{'U', 7u, 0u, 7u}})) << "shutdown distributes what is left";
}

TEST_F(DemPartTest, DtcSettingGatesReportsOfEventsWithADtcAndReEnablingAsksForInitMonitoring) {
  StartUp();
  for (Dem_EventIdType id = 1u; id <= DEM_CFG_NUMBER_OF_EVENTS; ++id) {
    Dem_InitMonitorReasonType reason = 0u;
    (void)Dem_IsInitMonitorForEventRequested(id, &reason);  // the cycle starts' requests
  }
  struct Case {
    Dem_DTCGroupType group;
    Dem_ReturnControlDTCSettingType result;
  };
  for (const Case& c : {Case{0x000000u, 2u}, Case{0x123456u, 2u}, Case{0xFFFFFEu, 2u}}) {
    EXPECT_EQ(Dem_DisableDTCSetting(c.group, DEM_DTC_KIND_ALL_DTCS), c.result) << std::hex << c.group;
    EXPECT_EQ(Dem_EnableDTCSetting(c.group, DEM_DTC_KIND_ALL_DTCS), c.result) << std::hex << c.group;
  }
  for (Dem_EventIdType id = 1u; id <= DEM_CFG_NUMBER_OF_EVENTS; ++id) {
    Dem_InitMonitorReasonType reason = 0u;
    EXPECT_FALSE(Dem_IsInitMonitorForEventRequested(id, &reason)) << "a wrong group changes nothing";
  }
  EXPECT_EQ(Dem_DisableDTCSetting(0xFFFFFFu, 2u), DEM_CONTROL_DTC_SETTING_OK);
  Dem_ReportErrorStatus(3u, kFailed);
  Dem_ReportErrorStatus(kNoDtcEvent, kFailed);
  EXPECT_EQ(Byte(3u), 0x50u) << "ignored";
  EXPECT_EQ(Byte(kNoDtcEvent) & 0x01u, 0x01u) << "events without a DTC go on";
  EXPECT_EQ(Dem_EnableDTCSetting(0xFFFFFFu, DEM_DTC_KIND_ALL_DTCS), DEM_CONTROL_DTC_SETTING_OK);
  for (Dem_EventIdType id = 1u; id <= DEM_CFG_NUMBER_OF_EVENTS; ++id) {
    Dem_InitMonitorReasonType reason = 0u;
    const boolean requested = Dem_IsInitMonitorForEventRequested(id, &reason);
    EXPECT_EQ(requested, Dem_EventIdIsDtcAssigned(id)) << "event " << id;
    if (requested) {
      EXPECT_EQ(reason, DEM_INIT_MONITOR_REENABLED) << "event " << id;
    }
  }
  Dem_ReportErrorStatus(3u, kFailed);
  EXPECT_EQ(Byte(3u) & 0x01u, 0x01u);
}

TEST_F(DemPartTest, TheStateManagerReportsADtcPassedOnlyWhenAllItsEventsPassed) {
  StartUp();
  ASSERT_EQ(Dem_DtcIdFromEventId(3u), 3u);
  ASSERT_EQ(Dem_DtcIdFromEventId(5u), 5u);
  ASSERT_EQ(Dem_DtcIdFromEventId(6u), 6u);
  Dem_ReportErrorStatus(3u, kFailed);
  Main();
  // 3 heals; 5 passes and fails again before its DTC is reached; 6 passes.
  Dem_ReportErrorStatus(3u, kPassed);
  Dem_ReportErrorStatus(5u, kPassed);
  Dem_ReportErrorStatus(5u, kFailed);
  Dem_ReportErrorStatus(6u, kPassed);
  // The state manager's own passes carry an empty environmental buffer (the
  // distributed ones carry their capture, never 0 here).
  auto passes = [] {
    Calls p;
    for (const EvMemCall& c : partfake::evMem) {
      if (c.what == 'P' && c.data0 == 0u) {
        p.push_back(c);
      }
    }
    return p;
  };
  Dem_DtcStateManagerPosition = 3u;
  Main();  // DTC 3 passed, 4 has nothing, 5 is failing: the call ends there
  EXPECT_EQ(passes(), (Calls{{'P', 3u, 0u, 0u}}));
  EXPECT_EQ(Dem_DtcStateManagerPosition, 5u);
  Main();  // 5 (its bit now clear) is skipped, 6 passed, then 7 and 8
  EXPECT_EQ(passes(), (Calls{{'P', 3u, 0u, 0u}, {'P', 6u, 0u, 0u}}));
  EXPECT_EQ(Dem_DtcStateManagerPosition, 9u);
  // The position wraps after the last DTC.
  Dem_DtcStateManagerPosition = DEM_CFG_NUMBER_OF_DTCS - 1u;
  Main();
  EXPECT_EQ(Dem_DtcStateManagerPosition, 1u);
}
