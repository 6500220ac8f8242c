// The Dem's life with its NVRAM blocks: the block images, the checks of the
// persisted data after the read-all, the disturbance memory, the DTCs by
// occurrence time and the indicators rebuilt from their attributes.
#include <cstring>
#include <vector>

#include "Dem_Cbk.h"
#include "EvMemFakes.h"

using namespace evmemfake;

namespace {

constexpr Dem_EventStatusType kPassed = DEM_EVENT_STATUS_PASSED;
constexpr Dem_EventStatusType kFailed = DEM_EVENT_STATUS_FAILED;
constexpr Dem_EventIdType kMsg04 = 69u;   // DTC 44, immediate storage, threshold 1
constexpr Dem_EventIdType kFiM1 = 15u;    // DTC 69, cycle 1
constexpr Dem_EventIdType kLamp = 78u;    // indicator 1, enable condition 0
constexpr Dem_EventIdType kNoDtcEvent = 25u;
constexpr uint16 kUsed = DEM_EVMEM_STSMASK_USED;

void Put(uint16 loc, uint16 status, Dem_EventIdType id, uint32 timeId) {
  std::memset(&Dem_EvMemEventMemory[loc], 0, sizeof Dem_EvMemEventMemory[loc]);
  Dem_EvMemEventMemory[loc].Hdr.Data.Status = status;
  Dem_EvMemEventMemory[loc].Hdr.Data.EventId = id;
  Dem_EvMemEventMemory[loc].TimeId = timeId;
}

// Only the record itself is written. The next free index and the event's link to its record stay
// as they are, so the start-up checks have to build them.
void PutDist(uint8 index, Dem_EventIdType id, uint8 counter) {
  Dem_DistMemLocations[index] = {};
  Dem_DistMemLocations[index].eventId = id;
  Dem_DistMemLocations[index].disturbanceCtr = counter;
}

// The module as the ECU starts it: pre-initialised, initialised before the
// read-all, then the blocks arrive and the checks run.
class Persist : public DemEvMemTest {
 protected:
  // The callback plays the read-all: it fills the RAM between Dem_Init and Dem_ReadAllFinished, so
  // the checks see its data as if it had come from the blocks. Cycles 0 and 1 are started only
  // afterwards, and the main function then completes the start.
  static void StartUpWithBlocks(const std::function<void()>& readAll) {
    Dem_PreInit(&Dem_ConfigAlternativeParameters);
    Dem_Init();
    readAll();
    Dem_ReadAllFinished();
    ASSERT_EQ(Dem_SetOperationCycleState(0u, DEM_CYCLE_STATE_START), E_OK);
    ASSERT_EQ(Dem_SetOperationCycleState(1u, DEM_CYCLE_STATE_START), E_OK);
    Main();
  }
  static Dem_IndicatorStatusType Lamp() {
    // The value starts at 0xFF, so a call that returns E_OK without writing the status is not
    // mistaken for a lamp state.
    Dem_IndicatorStatusType s = 0xFFu;
    EXPECT_EQ(Dem_GetIndicatorStatus(1u, &s), E_OK);
    return s;
  }
  // Returns the event id, the status byte, the flags, whether the disturbance is current, and the
  // counter. Each successful call moves the reading cursor on, so the order of the calls matters.
  // Only the low byte of the id is kept, which is enough for the ids below 256 used here.
  static std::vector<uint8> Next(Std_ReturnType expected = E_OK) {
    Dem_EventIdType id = 0u;
    uint8 buf[10] = {0u};
    uint8 size = sizeof buf;
    EXPECT_EQ(Dem_GetNextDisturbanceData(&id, buf, &size), expected);
    return {static_cast<uint8>(id), buf[0], buf[1], buf[2], buf[3]};
  }
  // The disturbance memory packed from the top: event 21 (3 disturbances)
  // in record 15, event 23 (1) in record 14, event 20 in none; read in that order.
  static void ExpectPacked21Then23() {
    // Records are handed out from 15 downwards, so with 15 and 14 in use the next free one is 13.
    // An event index of 0 means that the event has no record.
    EXPECT_EQ(Dem_DistMemNextEmptyIndex, 13u);
    EXPECT_EQ(Dem_DistMemLocations[15].eventId, 21u);
    EXPECT_EQ(Dem_DistMemLocations[14].eventId, 23u);
    EXPECT_EQ(Dem_EvtGetEventsDistMemIndex(21u), 15u);
    EXPECT_EQ(Dem_EvtGetEventsDistMemIndex(23u), 14u);
    EXPECT_EQ(Dem_EvtGetEventsDistMemIndex(20u), 0u);
    ASSERT_EQ(Dem_ReadDisturbanceMemory(), E_OK);
    EXPECT_EQ(Next(), (std::vector<uint8>{21u, Byte(21u), 0x00u, 0u, 3u}));
    EXPECT_EQ(Next(), (std::vector<uint8>{23u, Byte(23u), 0x00u, 0u, 1u}));
    Next(E_NOT_OK);
  }
};

}  // namespace

TEST_F(Persist, TheCallbacksCopyTheExactImagesBothWays) {
  // The buffer is shared by several images, and each callback writes from its beginning. The
  // checks of one image must therefore come before the next callback.
  uint8 nv[188];
  Dem_AllEventsStatusByte[94] = 0xA7u;
  ASSERT_EQ(Dem_EventStatusByteWriteRamBlockToNvCallback(nv), E_OK);
  EXPECT_EQ(nv[94], 0xA7u);
  // The id 0x0145 has two different bytes, so a swapped byte order would show. A record takes 10
  // bytes, which puts record 15 at offset 150.
  PutDist(15u, 0x0145u, 3u);
  uint8 dist[160];
  ASSERT_EQ(Dem_DistMemWriteRamBlockToNvCallback(dist), E_OK);
  EXPECT_EQ(std::vector<uint8>(dist + 150, dist + 160),
            (std::vector<uint8>{3u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0x45u, 0x01u}))
      << "record 15: counter first, event id little-endian at offset 8";
  Dem_AllEventsIndicatorState[kLamp - 1u] = {255u, 0u};
  ASSERT_EQ(Dem_EventIndicatorWriteRamBlockToNvCallback(nv), E_OK);
  // An attribute takes two bytes, so the one with index 77 begins at offset 154.
  EXPECT_EQ(nv[2 * (kLamp - 1u)], 255u);
  Dem_GenericNvData.DtcIdsByOccurrenceTime[4] = 0x0102u;
  ASSERT_EQ(Dem_GenericNVDataWriteRamBlockToNvCallback(nv), E_OK);
  EXPECT_EQ(nv[14], 0x02u);
  EXPECT_EQ(nv[15], 0x01u);
  // A record read back lands in its own location only.
  uint8 rec[48];
  std::memset(rec, 0x11, sizeof rec);
  ASSERT_EQ(Dem_EvMemNvmReadRamBlockFromNvCallback3(rec), E_OK);
  EXPECT_EQ(Dem_EvMemEventMemory[3].TimeId, 0x11111111u);
  EXPECT_EQ(Dem_EvMemEventMemory[2].TimeId, 0u);
  // The locations are 0 to 7, so 8 is the first number that must be refused.
  EXPECT_EQ(Dem_EvMemNvmReadRamBlockFromNvCallback(rec, 8u), E_NOT_OK);
}

// The status bytes wait for the shutdown, but the record of an event with immediate storage is
// already in NVRAM when power is lost. The record therefore has to bring the status byte up to
// date: 0x50 becomes 0x6C for kMsg04, while kFiM1 has no record and keeps 0x50.
TEST_F(Persist, AfterAKillTheStatusByteIsRebuiltFromTheImmediatelyWrittenRecord) {
  StartUpWithBlocks([] {
    // The status block predates the failure; the record was written at once.
    std::memset(Dem_AllEventsStatusByte, DEM_ISO14229BYTE_INITVALUE, sizeof Dem_AllEventsStatusByte);
    Put(0u, 0x185Fu, kMsg04, 1u);
  });
  EXPECT_EQ(Byte(kMsg04), 0x6Cu);
  EXPECT_EQ(Byte(kFiM1), 0x50u);
  uint32 dtc = 0u;
  EXPECT_EQ(Dem_GetDTCByOccurrenceTime(DEM_MOST_REC_DET_CONFIRMED_DTC_REQ, DEM_DTC_KIND_ALL_DTCS, &dtc),
            DEM_OCCURR_OK);
  EXPECT_EQ(dtc, Dem_DtcGetCode(Dem_DtcIdFromEventId(kMsg04))) << "rebuilt from the record";
}

TEST_F(Persist, ThePersistedDataIsCheckedOnceAfterTheReadAllAndNotByTheFirstInit) {
  Dem_PreInit(&Dem_ConfigAlternativeParameters);
  // The invalid record is placed before Dem_Init on purpose. It must survive that call, because
  // the real contents have not been read at this point.
  Put(1u, kUsed, 200u, 1u);  // an event id beyond the table
  Dem_Init();
  EXPECT_EQ(Dem_EvMemEventMemory[1].Hdr.Data.EventId, 200u) << "the first Dem_Init sees the RAM before the read-all";
  struct Case {
    const char* what;
    uint16 status;
    Dem_EventIdType id;
    uint8 freezeFrames;
    bool kept;
  };
  const Case cases[] = {
      {"unknown event", kUsed, 200u, 0u, false},
      {"event without DTC", kUsed, kNoDtcEvent, 0u, false},
      {"more freeze frames than the event keeps", kUsed, kFiM1, 3u, false},
      {"as many as it keeps", kUsed, kFiM1, 2u, true},
  };
  // All four records are checked by one call of Dem_ReadAllFinished. kFiM1 keeps two freeze
  // frames, so a counter of 2 is the highest valid value and 3 empties the record.
  for (uint16 i = 0u; i < 4u; ++i) {
    Put(i, cases[i].status, cases[i].id, i + 1u);
    Dem_EvMemEventMemory[i].FreezeFrameCounter = cases[i].freezeFrames;
  }
  Dem_ReadAllFinished();
  for (uint16 i = 0u; i < 4u; ++i) {
    EXPECT_EQ(Dem_EvMemIsStored(Dem_EvMemGetEventMemStatus(i)), cases[i].kept) << cases[i].what;
  }
  // The same invalid record is put back after the check. The second call must leave it alone, and
  // the count of 1 below shows that it does not start the FiM again either.
  Put(0u, kUsed, 200u, 1u);
  Dem_ReadAllFinished();
  EXPECT_EQ(Dem_EvMemEventMemory[0].Hdr.Data.EventId, 200u) << "once only";
  EXPECT_EQ(fimDemInits, 1);
}

TEST_F(Persist, TheMostRecentEntriesAreRebuiltFromTheLatestFailedRecordWithADtc) {
  struct Case {
    const char* what;
    Dem_EventIdType later;
    Dem_DtcIdType expected;
  };
  // Both cases have a record of kFiM1 with time id 5 and a later one with 9. If the later record
  // has no DTC, the entry stays 0 and does not fall back to the DTC of kFiM1.
  const Case cases[] = {
      {"the later time id wins", 16u, Dem_DtcIdFromEventId(16u)},
      {"a record without DTC never does", kNoDtcEvent, 0u},
  };
  for (const Case& c : cases) {
    // The fixture is not restarted between the cases, so the entries rebuilt by the first one have
    // to be removed by hand.
    std::memset(Dem_EvMemEventMemory, 0, sizeof Dem_EvMemEventMemory);
    std::memset(&Dem_GenericNvData, 0, sizeof Dem_GenericNvData);
    Put(0u, kUsed | DEM_EVMEM_STSMASK_TESTFAILED, kFiM1, 5u);
    Put(3u, kUsed | DEM_EVMEM_STSMASK_TESTFAILED, c.later, 9u);
    Dem_ConsistencyCheckForDTC();
    EXPECT_EQ(Dem_GenericNvData.DtcIdsByOccurrenceTime[DEM_MOST_RECENT_FAILED_DTC], c.expected) << c.what;
    EXPECT_EQ(Dem_GenericNvData.DtcIdsByOccurrenceTime[DEM_MOST_REC_DET_CONFIRMED_DTC], 0u) << "none confirmed";
  }
}

TEST_F(Persist, OccurrenceAndOverflowQueriesCheckTheirArguments) {
  StartUpWithBlocks([] { Dem_GenericNvData.Overflow[DEM_DTC_ORIGIN_PRIMARY_MEMORY] = TRUE; });
  uint32 dtc = 0u;
  boolean flag = FALSE;
  EXPECT_EQ(Dem_GetDTCByOccurrenceTime(5u, DEM_DTC_KIND_ALL_DTCS, &dtc), DEM_OCCURR_FAILED);
  EXPECT_EQ(Dem_GetDTCByOccurrenceTime(1u, DEM_DTC_KIND_EMISSION_REL_DTCS, &dtc), DEM_OCCURR_WRONG_DTCKIND);
  EXPECT_EQ(Dem_GetDTCByOccurrenceTime(2u, DEM_DTC_KIND_ALL_DTCS, &dtc), DEM_OCCURR_FAILED) << "none stored";
  EXPECT_EQ(Dem_GetEventMemoryOverflow(DEM_DTC_ORIGIN_PRIMARY_MEMORY, &flag), E_OK);
  EXPECT_TRUE(flag);
  EXPECT_EQ(Dem_GetEventMemoryOverflow(0u, &flag), E_NOT_OK) << "origin 0 counts as 4";
  // The three errors belong to the request 5, the emission-related kind and the origin 0. Asking
  // validly for a DTC that is not stored also returns DEM_OCCURR_FAILED, but reports no error.
  EXPECT_EQ(TakeErrors(), (std::vector<demfake::Error>{{0x19u, 0x10u}, {0x19u, 0x10u}, {0x32u, 0x10u}}));
}

// Events 20 and 22 have counter 0 and are dropped. Event 21 moves from record 14 to 15 and event
// 23 from 12 to 14, so their order is kept and the free records lie together below them.
TEST_F(Persist, CompactionKeepsOnlyDisturbedRecordsPackedFromTheTopInTheirOrder) {
  StartUpWithBlocks([] {
    PutDist(15u, 20u, 0u);
    PutDist(14u, 21u, 3u);
    PutDist(13u, 22u, 0u);
    PutDist(12u, 23u, 1u);
  });
  EXPECT_EQ(Dem_EvtGetEventsDistMemIndex(22u), 0u);
  ExpectPacked21Then23();
}

// Record 15 is its own destination here. If the compaction freed the old place after every move,
// it would erase event 21, and each further restart would lose all records that are already
// packed.
TEST_F(Persist, ARecordAlreadyInItsPlaceKeepsItsEventAcrossRestarts) {
  StartUpWithBlocks([] {
    PutDist(15u, 21u, 3u);  // already at the top
    PutDist(14u, 20u, 0u);  // never disturbed: dropped
    PutDist(13u, 23u, 1u);  // moves up to 14
  });
  const auto packed = [](const char* when) {
    SCOPED_TRACE(when);
    ExpectPacked21Then23();
  };
  packed("first start");
  // Every record is in its place now: a restart with the RAM kept, and one
  // from the block after a power loss, change nothing.
  Dem_Shutdown();
  // Without Dem_PreInit and a new read-all, this start works on the RAM the shutdown left behind.
  Dem_Init();
  packed("restart with the RAM kept");
  uint8 image[sizeof Dem_DistMemLocations];
  // The image must be taken before SetUp, which resets the module. After that it is the only
  // source of the records.
  ASSERT_EQ(Dem_DistMemWriteRamBlockToNvCallback(image), E_OK);
  SetUp();
  StartUpWithBlocks([&image] { ASSERT_EQ(Dem_DistMemReadRamBlockFromNvCallback(image), E_OK); });
  packed("restart from the block");
  EXPECT_EQ(TakeErrors(), (std::vector<demfake::Error>{}));
}

TEST_F(Persist, DisturbancesAreCountedAndReadWithTheirFlags) {
  StartUpWithBlocks([] {});
  // Each round reports two failures and one pass. The counter ends at 2, not 4, because a
  // disturbance is counted when it is over. kFiM1 fails below without a pass, so it is read as
  // current with a counter of 0.
  for (int i = 0; i < 2; ++i) {
    Dem_DistMemReportFailed(kMsg04);
    Dem_DistMemReportFailed(kMsg04);  // still current: no second capture request
    Dem_DistMemReportPassed(kMsg04);
  }
  Dem_DistMemReportFailed(kFiM1);
  ASSERT_EQ(Dem_ReadDisturbanceMemory(), E_OK);
  Dem_EventIdType id = 0u;
  uint8 buf[10];
  // One byte less than the full 10 is refused. The next call still returns kMsg04, which shows
  // that the refused one skipped no record.
  uint8 size = 9u;
  EXPECT_EQ(Dem_GetNextDisturbanceData(&id, buf, &size), E_NOT_OK) << "too small: the cursor stays";
  EXPECT_EQ(Next(), (std::vector<uint8>{kMsg04, Byte(kMsg04), 0x02u, 0u, 2u}));
  EXPECT_EQ(Next(), (std::vector<uint8>{kFiM1, Byte(kFiM1), 0x01u, 1u, 0u}));
  Next(E_NOT_OK);
}

TEST_F(Persist, AReadingCursorThatNamesNoStoredRecordReadsNothing) {
  StartUpWithBlocks([] {});
  Dem_DistMemReportFailed(kMsg04);
  Next(E_NOT_OK);  // never set
  ASSERT_EQ(Dem_ReadDisturbanceMemory(), E_OK);
  ASSERT_EQ(Dem_ClearDisturbanceMemory(), E_OK);
  Next(E_NOT_OK);  // left on a record the clear freed
  // The cursor is set by hand to a record that has not been handed out, which the reading must
  // notice by comparing it with the next free index.
  Dem_DistMemReadIndex = 0u;
  Next(E_NOT_OK);  // below the next free record
  // The clear above emptied the memory, so events 1 to 15 take the records 15 down to 1. Record 0
  // is not used, because index 0 stands for an event without a record.
  for (Dem_EventIdType id = 1u; id <= 16u; ++id) {
    Dem_DistMemReportFailed(id);
  }
  EXPECT_EQ(Dem_DistMemNextEmptyIndex, 0u) << "15 records, the 16th event finds none";
  EXPECT_EQ(Dem_EvtGetEventsDistMemIndex(16u), 0u);
}

TEST_F(Persist, ARecordTakenAgainAfterAClearKeepsNothingOfItsEarlierEvent) {
  StartUpWithBlocks([] {});
  for (int i = 0; i < 2; ++i) {
    Dem_DistMemReportFailed(kMsg04);
    Dem_DistMemReportPassed(kMsg04);
  }
  ASSERT_EQ(Dem_ClearDisturbanceMemory(), E_OK);
  EXPECT_EQ(Dem_EvtGetEventsDistMemIndex(kMsg04), 0u);
  Dem_DistMemReportFailed(kFiM1);
  ASSERT_EQ(Dem_EvtGetEventsDistMemIndex(kFiM1), 15u) << "the record kMsg04 had";
  // The link of kMsg04 to record 15 must be gone. If this pass still reached the record, kFiM1
  // would be read below as no longer current and with a counter of 1.
  Dem_DistMemReportPassed(kMsg04);  // no longer stored: touches no record
  ASSERT_EQ(Dem_ReadDisturbanceMemory(), E_OK);
  EXPECT_EQ(Next(), (std::vector<uint8>{kFiM1, Byte(kFiM1), 0x01u, 1u, 0u}));
  Next(E_NOT_OK);
}

TEST_F(Persist, TheDisturbanceCounterStopsAt255) {
  StartUpWithBlocks([] {});
  for (int i = 0; i < 256; ++i) {
    Dem_DistMemReportFailed(kMsg04);
    Dem_DistMemReportPassed(kMsg04);
    // At i = 254 the 255th disturbance is over and the counter is at its maximum. The last round
    // would wrap the single byte to 0 if the counter did not stop.
    if (i == 254) {
      ASSERT_EQ(Dem_DistMemLocations[15].disturbanceCtr, 255u);
    }
  }
  ASSERT_EQ(Dem_ReadDisturbanceMemory(), E_OK);
  EXPECT_EQ(Next(), (std::vector<uint8>{kMsg04, Byte(kMsg04), 0x02u, 0u, 255u}));
}

TEST_F(Persist, AnIndicatorAttributeTurnsOnOnceAndIsRebuiltAfterARestart) {
  StartUpWithBlocks([] {});
  // The event behind the lamp depends on enable condition 0, so the condition must be fulfilled
  // before its failure is reported.
  ASSERT_EQ(Dem_SetEnableCondition(0u, TRUE), E_OK);
  Main();
  EXPECT_EQ(Lamp(), DEM_INDICATOR_OFF);
  Dem_ReportErrorStatus(kLamp, kFailed);
  Dem_ReportErrorStatus(44u, kFailed);
  Main();
  EXPECT_EQ(Lamp(), DEM_INDICATOR_BLINKING_ON);
  EXPECT_EQ(Byte(kLamp) & DEM_UDS_STATUS_WIR, DEM_UDS_STATUS_WIR);
  // Events 78 and 44 both switch on indicator 1, and each adds 1 to the counter. The lamp can go
  // off only when both have given it up, so a double count for one event would keep it on.
  EXPECT_EQ(Dem_AllIndicatorStatus[1].blinkingCtr, 2u);
  Dem_ReportErrorStatus(kLamp, kFailed);
  Main();
  EXPECT_EQ(Dem_AllIndicatorStatus[1].blinkingCtr, 2u) << "a second failure does not count twice";

  // A restart: the attributes come back from their block.
  Dem_EvtIndicatorAttributeState saved[DEM_CFG_INDICATOR_ATTRIBUTES];
  // The attributes are saved before SetUp resets the module and are handed back as the contents of
  // their block.
  std::memcpy(saved, Dem_AllEventsIndicatorState, sizeof saved);
  Dem_Shutdown();
  SetUp();
  StartUpWithBlocks([&saved] { std::memcpy(Dem_AllEventsIndicatorState, saved, sizeof saved); });
  EXPECT_EQ(Lamp(), DEM_INDICATOR_BLINKING_ON);
  EXPECT_EQ(Dem_AllIndicatorStatus[1].blinkingCtr, 2u);

  // The condition has to be set again after the restart, otherwise the pass of kLamp would not be
  // processed.
  ASSERT_EQ(Dem_SetEnableCondition(0u, TRUE), E_OK);
  Main();
  Dem_ReportErrorStatus(44u, kPassed);
  Dem_ReportErrorStatus(kLamp, kPassed);
  Main();
  EXPECT_EQ(Lamp(), DEM_INDICATOR_OFF);
  EXPECT_EQ(Byte(kLamp) & DEM_UDS_STATUS_WIR, 0u);
}

TEST_F(Persist, AnAttributeBlockThatDidNotReadBackStartsEmpty) {
  // Block 14 holds the indicator attributes. The RAM gets a value that looks valid, so the result
  // of the read alone is the reason to drop it.
  blockResult[14u] = NVM_REQ_NOT_OK;
  StartUpWithBlocks([] { Dem_AllEventsIndicatorState[kLamp - 1u] = {255u, 0u}; });
  EXPECT_EQ(Lamp(), DEM_INDICATOR_OFF);
  EXPECT_EQ(Dem_AllEventsIndicatorState[kLamp - 1u].failureCycleCounterVal, 0u);
}

TEST_F(Persist, StateErrorsAndReportsQueuedBetweenShutdownAndTheNextInit) {
  // Dem_Init alone does not bring the module up here: the state stays uninitialised until the full
  // start below.
  Dem_Init();
  EXPECT_EQ(Dem_OpMoState, DEM_OPMO_STATE_NOT_INIT);
  StartUpWithBlocks([] {});
  TakeErrors();
  EXPECT_EQ(TakeErrors(), (std::vector<demfake::Error>{}));
  Dem_Shutdown();
  // The first shutdown is regular. The second finds the module already down and is the only one to
  // report an error.
  Dem_Shutdown();
  EXPECT_EQ(TakeErrors(), (std::vector<demfake::Error>{{DEM_SID_SHUTDOWN, DEM_E_WRONG_CONFIGURATION}}));
  // Status bytes, attributes and disturbance memory always go to the write-all.
  std::vector<uint16> triggered;
  for (const auto& j : jobs) {
    if (j.kind == 'T') triggered.push_back(j.block);
  }
  // No record was stored, so none of the blocks 5 to 12 is triggered.
  EXPECT_EQ(triggered, (std::vector<uint16>{3u, 4u, 13u, 14u})) << "general data changed at the cycle starts";
  Dem_ReportErrorStatus(kMsg04, kFailed);
  EXPECT_EQ(Byte(kMsg04) & DEM_UDS_STATUS_TF, 0u) << "queued";
  // The RAM is still valid after the shutdown, so Dem_Init alone is enough to bring the module
  // back and to work off the waiting report.
  Dem_Init();
  EXPECT_EQ(Byte(kMsg04) & DEM_UDS_STATUS_TF, DEM_UDS_STATUS_TF) << "processed by the next Dem_Init";
}
