// The event memory: records stored by distributed failures, their life
// through passes, failure and aging cycles, displacement and the mirror
// copy, the NVRAM requests they raise and the start-up validation.
#include <cstring>
#include <vector>

#include "EvMemFakes.h"

namespace {

constexpr Dem_EventStatusType kPassed = DEM_EVENT_STATUS_PASSED;
constexpr Dem_EventStatusType kFailed = DEM_EVENT_STATUS_FAILED;
constexpr Dem_EventIdType kFiM1 = 15u;      // DTC 69, cycle 1, threshold 2, two speed freeze frames, mirror
constexpr Dem_EventIdType kTest1 = 10u;     // DTC 66 (written at shutdown), cycle 1, threshold 1
constexpr Dem_EventIdType kNoDtcEvent = 25u;
constexpr uint16 kPrimary = DEM_EVMEM_MEMID_PRIMARY;
constexpr uint16 kMirror = DEM_EVMEM_MEMID_MIRROR;
using Req = std::array<uint8, 3>;
// The three bytes of a request are, in order, the write at shutdown, the immediate write and the
// clear. Tests compare all three at once, so a request of the wrong kind or an additional one
// fails as well.
constexpr Req kNone{0u, 0u, 0u};
constexpr Req kShutdown{DEM_NVM_BLOCKSTATUS_WRITE_SHUTDOWN, 0u, 0u};
constexpr Req kImmediate{0u, DEM_NVM_BLOCKSTATUS_WRITE_IMMEDIATE, 0u};
constexpr Req kClearByWrite{0u, 0u, DEM_NVM_BLOCKSTATUS_CLEAR_WRITE};

// What a record holds besides its environmental data.
struct Fields {
  // Callers fill this struct by position. Five neighbouring counters share the type uint8, so
  // swapping two of them would still compile and would silently compare the wrong fields.
  uint16 status;
  Dem_EventIdType event;
  uint8 failure, freezeFrames, aging, occurrence, trigger;
  uint32 timeId;
};
// The checks are EXPECT, so one run lists every field that differs. AgingCounterForTFSLC is no
// member of Fields because it must be 0 for each record passed here.
void ExpectFields(uint16 loc, const Fields& f) {
  const Dem_EvMemEventMemoryType& r = Dem_EvMemEventMemory[loc];
  EXPECT_EQ(r.Hdr.Data.Status, f.status) << "status of location " << loc;
  EXPECT_EQ(r.Hdr.Data.EventId, f.event);
  EXPECT_EQ(r.FailureCounter, f.failure);
  EXPECT_EQ(r.FreezeFrameCounter, f.freezeFrames);
  EXPECT_EQ(r.AgingCounter, f.aging);
  EXPECT_EQ(r.AgingCounterForTFSLC, 0u);
  EXPECT_EQ(r.OccurrenceCounter, f.occurrence);
  EXPECT_EQ(r.Trigger, f.trigger);
  EXPECT_EQ(r.TimeId, f.timeId);
}
// Copies the first n data bytes so that a mismatch prints them as a vector. Nothing checks n, so
// it must not exceed DEM_EVMEM_DATA_SIZE.
std::vector<uint8> DataOf(uint16 loc, size_t n) {
  const uint8* d = Dem_EvMemEventMemory[loc].Data;
  return std::vector<uint8>(d, d + n);
}

// A stored record written directly: status, event, time.
void Put(uint16 loc, uint16 status, Dem_EventIdType id, uint32 timeId) {
  // Zeroing comes first, so counters and data bytes that a caller does not set are 0 and nothing
  // of an earlier record in the location shows through. No Dem function is called, so the write
  // itself raises no NVRAM request.
  std::memset(&Dem_EvMemEventMemory[loc], 0, sizeof Dem_EvMemEventMemory[loc]);
  Dem_EvMemEventMemory[loc].Hdr.Data.Status = status;
  Dem_EvMemEventMemory[loc].Hdr.Data.EventId = id;
  Dem_EvMemEventMemory[loc].TimeId = timeId;
}

// The fixture starts the module before each test. Tests that loop over cases call SetUp again
// themselves, so that each case finds an empty event memory and its record in the expected
// location. Report takes the whole path from the event's status to its record, while Fail enters
// the event memory directly.
class EvMem : public DemEvMemTest {
 protected:
  void SetUp() override {
    DemEvMemTest::SetUp();
    StartUp();
  }
  // The main function runs after the report, so both the status byte and the record can be checked
  // when this returns. It also turns waiting NVRAM requests into jobs, so tests that look at the
  // requests themselves use Fail.
  static void Report(Dem_EventIdType id, Dem_EventStatusType s) {
    Dem_ReportErrorStatus(id, s);
    Main();
  }
  // Ending and starting the cycle both come before the one main function, so the records see a
  // single change of cycle. An ASSERT that fails here leaves only this helper, and the calling
  // test goes on.
  static void NewCycle1() {
    ASSERT_EQ(Dem_SetOperationCycleState(1u, DEM_CYCLE_STATE_END), E_OK);
    ASSERT_EQ(Dem_SetOperationCycleState(1u, DEM_CYCLE_STATE_START), E_OK);
    Main();
  }
  // Stores the failure in the primary memory without a debounced report and without the main
  // function, so the requests it raises are still there to be compared. The environmental data is
  // all zero, hence such records cannot be told apart by their data bytes.
  static void Fail(Dem_EventIdType id) {
    const uint8 env[DEM_CFG_ENVMAXSIZE] = {0u};
    Dem_EvMemSetEventFailed(id, kPrimary, env);
  }
};

}  // namespace

// The failure counter counts failure cycles, not failures. It becomes 1 with the first failure and
// reaches the threshold of 2 only because cycle 1 is restarted before the second one. The whole
// sequence works on the same record in location 0.
TEST_F(EvMem, AFailureOfAThresholdTwoEventIsPendingThenConfirmedInItsNextFailureCycle) {
  struct Step {
    const char* what;
    Dem_EventStatusType report;  // 0xFF: start cycle 1 instead
    uint8 speed;
    uint16 status;
    uint8 failure, freezeFrames, aging, occurrence;
    std::vector<uint8> data;
    Dem_UdsStatusByteType eventByte;
    uint32 timeId;  // renewed by every stored failure
  };
  // The status byte goes from 0x27 (failed, failed this cycle, pending, failed since clear) to
  // 0x26 with the pass. The new cycle gives 0x64: failed this cycle is replaced by not completed
  // this cycle. The second failure gives 0x2F, which adds confirmed. The aging counter reaches 1
  // with the new cycle and returns to 0 with the failure.
  const Step steps[] = {
      {"failed at 0x21", kFailed, 0x21u, 0x1057u, 1u, 1u, 0u, 1u, {0xFF, 0xFF, 0x21, 0x00}, 0x27u, 1u},
      {"passed in the same cycle", kPassed, 0x55u, 0x1056u, 1u, 1u, 0u, 1u, {0xFF, 0xFF, 0x21, 0x00}, 0x26u, 1u},
      {"a new cycle 1", 0xFFu, 0u, 0x1054u, 1u, 1u, 1u, 1u, {0xFF, 0xFF, 0x21, 0x00}, 0x64u, 1u},
      {"failed at 0x42", kFailed, 0x42u, 0x185Fu, 2u, 2u, 0u, 2u, {0xFF, 0xFF, 0x21, 0x42}, 0x2Fu, 2u},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    // The speed must be set before the report because the failure captures it. 0x21 lands in data
    // byte 2 and 0x42 in byte 3, while the 0x55 present during the pass appears nowhere.
    SBTLwiRte_Dem_DemReadVehicleSpeed__DATA = s.speed;
    if (s.report == 0xFFu) {
      NewCycle1();
    } else {
      Report(kFiM1, s.report);
    }
    ExpectFields(0u,
                 {s.status, kFiM1, s.failure, s.freezeFrames, s.aging, s.occurrence, DEM_TRIGGER_TESTFAILED, s.timeId});
    EXPECT_EQ(DataOf(0u, 4u), s.data);
    EXPECT_EQ(Byte(kFiM1), s.eventByte);
  }
  // Confirmed: DTC 69 is first and most recent confirmed DTC.
  EXPECT_EQ(Dem_GenericNvData.DtcIdsByOccurrenceTime[DEM_FIRST_DET_CONFIRMED_DTC], 69u);
  EXPECT_EQ(Dem_GenericNvData.DtcIdsByOccurrenceTime[DEM_MOST_REC_DET_CONFIRMED_DTC], 69u);
}

TEST_F(EvMem, AThresholdOneFailureIsConfirmedAtOnceAndTimeIdsCountPerMemory) {
  Fail(3u);
  // With a threshold of 1 the first failure already gives 0x185F, the status that the threshold 2
  // event above reaches with its second failure cycle.
  ExpectFields(0u, {0x185Fu, 3u, 1u, 1u, 0u, 1u, DEM_TRIGGER_TESTFAILED, 1u});
  EXPECT_EQ(Byte(3u) & (DEM_UDS_STATUS_PDTC | DEM_UDS_STATUS_CDTC), DEM_UDS_STATUS_PDTC | DEM_UDS_STATUS_CDTC);
  // This points into the live data, so the checks after Fail(4u) see the updated entries without
  // fetching them again.
  const Dem_DtcIdType* occ = Dem_GenericNvData.DtcIdsByOccurrenceTime;
  EXPECT_EQ(occ[DEM_FIRST_DET_CONFIRMED_DTC], 3u);
  EXPECT_EQ(occ[DEM_MOST_REC_DET_CONFIRMED_DTC], 3u);
  Fail(4u);
  EXPECT_EQ(Rec(1).TimeId, 2u);
  EXPECT_EQ(occ[DEM_FIRST_DET_CONFIRMED_DTC], 3u) << "the first stays";
  EXPECT_EQ(occ[DEM_MOST_REC_DET_CONFIRMED_DTC], 4u);
  // The primary memory has used the time ids 1 and 2 by now. The mirror holds no record, so its
  // next id is still 1.
  EXPECT_EQ(Dem_EvMemGetNewEventMemoryTimeId(kMirror), 1u) << "the mirror counts on its own";
  // A cleared record with old bytes counts as empty and is zeroed on reuse.
  Rec(0).Hdr.Data.Status = 0u;
  // Only the status marks the record as empty. The old bytes are left in place on purpose, to show
  // that taking the location again wipes them.
  std::memset(Rec(0).Data, 0xAB, sizeof Rec(0).Data);
  Rec(0).OccurrenceCounter = 9u;
  // Event 5 takes the emptied location 0, although locations behind the record of event 4 are free
  // too. Its occurrence counter must be 1, not 10, and the last data byte 0 instead of 0xAB.
  Fail(5u);
  EXPECT_EQ(Rec(0).Hdr.Data.EventId, 5u);
  EXPECT_EQ(Rec(0).OccurrenceCounter, 1u);
  EXPECT_EQ(Rec(0).Data[DEM_EVMEM_DATA_SIZE - 1u], 0u);
}

// Three failures, each followed by a pass, happen without a new cycle. The failure counter
// therefore stays at 1 while the occurrence counter reaches 3.
TEST_F(EvMem, RepeatedFailuresInOneCycleCountOccurrencesAndRenewOnlyTheLastFreezeFrameSlot) {
  struct Case {
    const char* what;
    Dem_EventIdType id;
    uint16 slot0, slot1;  // data offsets of the freeze-frame slots (slot1 0: none)
    uint8 expected0, expected1;
    uint8 freezeFrames;
  };
  // The captured values are 0x11, 0x22 and 0x33. With two slots the first keeps 0x11, and the
  // second takes 0x22 and is then overwritten by 0x33, the frame counter staying at 2. With one
  // slot 0x11 remains, because the first frame is not renewed.
  const Case cases[] = {
      {"two frames: slot 0 keeps the first, slot 1 the last", kFiM1, 2u, 3u, 0x11u, 0x33u, 2u},
      {"one frame: the first stays", 3u, 6u, 0u, 0x11u, 0u, 1u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The restart empties location 0, so the record read below belongs to this case's event and
    // its counters begin at zero.
    SetUp();
    for (uint8 v : {0x11u, 0x22u, 0x33u}) {
      uint8 env[DEM_CFG_ENVMAXSIZE];
      std::memset(env, v, sizeof env);
      Dem_EvMemSetEventFailed(c.id, kPrimary, env);
      Dem_EvMemSetEventPassed(c.id, kPrimary, env);
    }
    EXPECT_EQ(Rec(0).FailureCounter, 1u) << "one failure cycle";
    EXPECT_EQ(Rec(0).OccurrenceCounter, 3u);
    EXPECT_EQ(Rec(0).FreezeFrameCounter, c.freezeFrames);
    EXPECT_EQ(Rec(0).Data[c.slot0], c.expected0);
    if (c.slot1 != 0u) {
      EXPECT_EQ(Rec(0).Data[c.slot1], c.expected1);
    }
  }
}

// The primary memory has five locations, 0 to 4, and events 1 to 5 fill them in that order. The
// mirror begins at location 5.
TEST_F(EvMem, TheSixthFailingDtcIsNotStoredAndSetsTheOverflowOnce) {
  for (Dem_EventIdType id = 1u; id <= 5u; ++id) {
    Fail(id);
  }
  // The first five failures have changed general data of their own. Dropping their requests here
  // means that the one expected below comes from the sixth failure.
  ForgetRequests();
  Fail(6u);
  EXPECT_EQ(Dem_EvMemGetEventMemoryLocIdOfEvent(6u, kPrimary), DEM_EVMEM_INVALID_LOCID);
  EXPECT_TRUE(Dem_GenericNvData.Overflow[DEM_DTC_ORIGIN_PRIMARY_MEMORY]);
  EXPECT_FALSE(Dem_GenericNvData.Overflow[DEM_DTC_ORIGIN_MIRROR_MEMORY]);
  EXPECT_EQ(Requests(DEM_NVM_ID_GENERIC), kShutdown);
  ForgetRequests();
  // The overflow flag is already set, so a further failure without a location must not ask for the
  // general data to be written again.
  Fail(7u);
  EXPECT_EQ(Requests(DEM_NVM_ID_GENERIC), kNone) << "set once";
  for (uint16 loc = 0u; loc < 5u; ++loc) {
    EXPECT_EQ(Rec(loc).Hdr.Data.EventId, loc + 1u) << "nothing displaced";
  }
  EXPECT_EQ(Dem_EvMemGetEventMemStatus(5u), 0u) << "the mirror receives no failure";
}

TEST_F(EvMem, TheFullPathLeavesTheFailureInTheStatusByteWhenThePrimaryMemoryIsFull) {
  for (Dem_EventIdType id = 1u; id <= 5u; ++id) {
    Fail(id);
  }
  Report(6u, kFailed);
  // The comparison is exact, so pending and confirmed must both be clear: no record was stored for
  // event 6.
  EXPECT_EQ(Byte(6u), DEM_UDS_STATUS_TF | DEM_UDS_STATUS_TFTOC | DEM_UDS_STATUS_TFSLC);
}

// The failure and the pass in the starting cycle leave a confirmed record with aging counter 0.
// Each following cycle adds 1, and the loop runs two cycles beyond the tenth to show that the
// counter stops at 10 and the aged bit stays set.
TEST_F(EvMem, AConfirmedRecordAgesAfterTenCyclesAndStaysUntilANewFailureRestartsIt) {
  Report(kTest1, kFailed);
  Report(kTest1, kPassed);
  for (int cycle = 1; cycle <= 12; ++cycle) {
    NewCycle1();
    Report(kTest1, kPassed);
    EXPECT_EQ(Rec(0).AgingCounter, std::min(cycle, 10)) << "cycle " << cycle;
    EXPECT_EQ((Rec(0).Hdr.Data.Status & DEM_EVMEM_STSMASK_AGED) != 0u, cycle >= 10) << "cycle " << cycle;
  }
  EXPECT_TRUE(Dem_EvMemIsStored(Rec(0).Hdr.Data.Status)) << "aging is allowed for no event";
  EXPECT_NE(Rec(0).Hdr.Data.Status & DEM_EVMEM_STSMASK_CONFIRMED, 0u);
  Report(kTest1, kFailed);
  EXPECT_EQ(Rec(0).AgingCounter, 0u);
  EXPECT_EQ(Rec(0).Hdr.Data.Status & DEM_EVMEM_STSMASK_AGED, 0u);
  // An occurrence counter of 2 shows that the failure continued the old record. A newly stored one
  // would begin at 1, as in the tests above.
  EXPECT_EQ(Rec(0).OccurrenceCounter, 2u);
}

// The record needs two changes of cycle to leave. The first ends the cycle that contained the
// failure, so it is not healed yet and the status is 0x1054. The pass in the following cycle turns
// this into 0x1044, and the next cycle start empties the record and takes the pending bit from the
// status byte.
TEST_F(EvMem, AHealedRecordThatNeverConfirmedLeavesAtTheNextFailureCycle) {
  Report(kFiM1, kFailed);
  Report(kFiM1, kPassed);
  ForgetRequests();
  NewCycle1();
  EXPECT_EQ(Rec(0).Hdr.Data.Status, 0x1054u) << "not healed in the cycle of the failure: stays pending";
  EXPECT_NE(Byte(kFiM1) & DEM_UDS_STATUS_PDTC, 0u);
  Report(kFiM1, kPassed);
  EXPECT_EQ(Rec(0).Hdr.Data.Status, 0x1044u) << "healed";
  // Requests from the failure and the passes are dropped here, so that the single job asserted
  // below stems from the removal of the record.
  ForgetRequests();
  NewCycle1();
  EXPECT_EQ(Rec(0).Hdr.Data.Status, 0u);
  EXPECT_EQ(Byte(kFiM1) & DEM_UDS_STATUS_PDTC, 0u);
  // The same main function clears the record's block by writing it empty.
  ASSERT_EQ(evmemfake::jobs.size(), 1u);
  EXPECT_EQ(evmemfake::jobs[0].kind, 'W');
  // Block 5 belongs to record location 0. The status is the first two bytes of the image, and the
  // OR of both is 0 only if each of them is 0.
  EXPECT_EQ(evmemfake::jobs[0].block, 5u);
  EXPECT_EQ(evmemfake::jobs[0].data[0] | evmemfake::jobs[0].data[1], 0) << "written with the record's empty status";
  EXPECT_EQ(Dem_EvMemGetEventMemStatus(5u), 0u) << "an unconfirmed record is not mirrored";
}

TEST_F(EvMem, RecordsAskForTheirNvramWriteByTheDtcsStorageAttribute) {
  struct Case {
    const char* what;
    Dem_EventIdType id;
    Req expected;
  };
  const Case cases[] = {
      {"DTC 1: at once", 1u, kImmediate},
      {"DTC 66: at shutdown", kTest1, kShutdown},
      {"DTC 68: at once", 12u, kImmediate},
  };
  // The fixture is not restarted between these cases, so the records pile up in successive
  // locations. This is why the location is looked up by the event instead of being taken as 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ForgetRequests();
    Fail(c.id);
    const uint16 loc = Dem_EvMemGetEventMemoryLocIdOfEvent(c.id, kPrimary);
    ASSERT_NE(loc, DEM_EVMEM_INVALID_LOCID);
    EXPECT_EQ(Requests(Dem_EvMemGetNvmIdFromLocId(loc)), c.expected);
  }
}

TEST_F(EvMem, ClearingAConfirmedRecordCopiesItIntoTheMirrorWithTheMirrorsNextTimeId) {
  // The older record sits in location 6 with time id 7. Location 5 stays free for the copy, whose
  // time id must then be 7 + 1 = 8 and not the 1 of the primary record.
  Put(6u, 0x1040u, 20u, 7u);  // an older mirror record
  Fail(3u);                    // confirmed, mirror destination
  // The copy has to be taken before the clear, which empties the record it is later compared with.
  const Dem_EvMemEventMemoryType before = Rec(0);
  ForgetRequests();
  Dem_EvMemClearEvent(3u, kPrimary);
  EXPECT_EQ(Rec(0).Hdr.Data.Status, 0u);
  // Request indexes are the record location plus 1, so index 1 is location 0 and index 6 is
  // location 5, the mirror copy.
  EXPECT_EQ(Requests(1u), kClearByWrite);
  EXPECT_EQ(Byte(3u) & DEM_UDS_STATUS_PDTC, 0u);
  Dem_EvMemEventMemoryType expected = before;
  expected.TimeId = 8u;
  EXPECT_EQ(std::memcmp(&Rec(5), &expected, sizeof expected), 0) << "the 48 bytes with the next mirror time id";
  // Location 5 now holds a record, yet its request stands in the clear byte. A mirror record goes
  // out through the same clear-by-write request as an emptied one, so kImmediate would not match
  // here.
  EXPECT_EQ(Requests(6u), kClearByWrite) << "mirror records are written at once";
  // Clearing the mirror record itself copies nothing further.
  Dem_EvMemClearEvent(3u, kMirror);
  EXPECT_EQ(Rec(5).Hdr.Data.Status, 0u);
  // Location 7 is the remaining free mirror location, so a copy of the mirror record made by
  // mistake could show up there.
  EXPECT_EQ(Rec(7).Hdr.Data.Status, 0u);
}

// The mirror's three locations are all taken before event 3 is copied into it. A failing record of
// equal importance is not displaced. Among the records that are not failing, the one with the
// lowest time id makes room.
TEST_F(EvMem, AFullMirrorDisplacesOnlyALessImportantOrNotFailingRecordAndThenTheOlder) {
  struct Case {
    const char* what;
    uint16 status[3];
    uint32 time[3];
    uint16 displaced;  // mirror location that takes the copy, or none
    uint32 timeId;     // of the copy: after the newest remaining record
  };
  const uint16 failing = 0x1049u;  // confirmed, failing since creation, test failed
  const uint16 notFailing = 0x1048u;
  // In the second case locations 5 and 7 are not failing, with times 3 and 2, so 7 goes and the
  // copy gets 3 + 1 = 4. In the last case location 6 goes although it is the newest, because never
  // failing weighs more than age. The remaining times are 1 and 2, so the copy gets 3, not 4.
  const Case cases[] = {
      {"all equally important and failing", {failing, failing, failing}, {1u, 2u, 3u}, DEM_EVMEM_INVALID_LOCID, 0u},
      {"two not failing: the older goes", {notFailing, failing, notFailing}, {3u, 1u, 2u}, 7u, 4u},
      {"two not failing, the first older", {notFailing, notFailing, failing}, {1u, 2u, 3u}, 5u, 4u},
      {"never failing counts as less important", {failing, 0x1008u, notFailing}, {1u, 3u, 2u}, 6u, 3u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    for (uint16 i = 0u; i < 3u; ++i) {
      // The event ids 20, 21 and 22 mark the three locations, so the check below sees which one
      // was taken by event 3 and that the other two are unchanged.
      Put(static_cast<uint16>(5u + i), c.status[i], static_cast<Dem_EventIdType>(20u + i), c.time[i]);
    }
    Put(0u, 0x1849u, 3u, 1u);
    Dem_EvMemCopyToMirrorMemory(0u);
    // The flag is set in each case, also where the copy found a place by displacing another
    // record: it tells that the mirror was full, not that the copy was lost.
    EXPECT_TRUE(Dem_GenericNvData.Overflow[DEM_DTC_ORIGIN_MIRROR_MEMORY]);
    for (uint16 loc = 5u; loc < 8u; ++loc) {
      const Dem_EventIdType expected = (loc == c.displaced) ? 3u : static_cast<Dem_EventIdType>(20u + loc - 5u);
      EXPECT_EQ(Rec(loc).Hdr.Data.EventId, expected) << "mirror location " << loc;
    }
    if (c.displaced != DEM_EVMEM_INVALID_LOCID) {
      EXPECT_EQ(Rec(c.displaced).TimeId, c.timeId);
    }
  }
}

TEST_F(EvMem, ALockedMemoryAndInvalidIdsChangeNothing) {
  struct Case {
    const char* what;
    std::function<void()> call;
    // Each pair is the service id and then the error code. An empty list means that the call is
    // ignored silently, as for an event without a DTC.
    std::vector<demfake::Error> errors;
  };
  const uint8 env[DEM_CFG_ENVMAXSIZE] = {0u};
  const Case cases[] = {
      {"failed, event 0", [&] { Dem_EvMemSetEventFailed(0u, kPrimary, env); }, {{0xB5u, 0u}}},
      {"failed, event 200", [&] { Dem_EvMemSetEventFailed(200u, kPrimary, env); }, {{0xB5u, 0u}}},
      {"failed, memory 7", [&] { Dem_EvMemSetEventFailed(3u, 7u, env); }, {{0xB5u, 2u}}},
      {"failed, no DTC", [&] { Dem_EvMemSetEventFailed(kNoDtcEvent, kPrimary, env); }, {}},
      {"passed, event 0", [&] { Dem_EvMemSetEventPassed(0u, kPrimary, env); }, {{0xE5u, 0u}}},
      {"passed, memory 2", [&] { Dem_EvMemSetEventPassed(3u, 2u, env); }, {{0xE5u, 2u}}},
      {"unrobust, memory 9", [&] { Dem_EvMemSetEventUnRobust(3u, 9u, env); }, {{0xD0u, 1u}}},
      {"cycle start, memory 2", [] { Dem_EvMemStartOperationCycle(0xFFu, 2u); }, {{0xB8u, 0u}}},
      {"clear, memory 2", [] { Dem_EvMemClearEvent(3u, 2u); }, {{0xE3u, 0u}}},
      {"erase, memory 2", [] { Dem_EvMemEraseEventMemory(2u); }, {{0xB1u, 0u}}},
      {"location 8", [] { Dem_EvMemNvMReadEventMemoryInit(8u); }, {{0xBCu, 0u}}},
  };
  // One stored record gives the comparison something to lose. With an empty memory, a call that
  // wrongly erased it would go unnoticed.
  Fail(4u);
  const auto before = std::vector<uint8>(reinterpret_cast<uint8*>(Dem_EvMemEventMemory),
                                         reinterpret_cast<uint8*>(Dem_EvMemEventMemory) + sizeof Dem_EvMemEventMemory);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Errors left from before are taken away first, so the comparison sees only those of this
    // case's call.
    TakeErrors();
    c.call();
    EXPECT_EQ(TakeErrors(), c.errors);
    EXPECT_EQ(std::memcmp(before.data(), Dem_EvMemEventMemory, before.size()), 0);
  }
  ASSERT_EQ(Dem_LockEventMemory(TRUE), E_OK);
  // Unlocked, these calls would have an effect: event 3 would find a free location, and the pass
  // would take the failed bit from the stored record of event 4.
  Fail(3u);
  Dem_EvMemSetEventPassed(4u, kPrimary, env);
  Dem_EvMemStartOperationCycle(0xFFu, kPrimary);
  EXPECT_EQ(std::memcmp(before.data(), Dem_EvMemEventMemory, before.size()), 0) << "locked";
  ASSERT_EQ(Dem_LockEventMemory(FALSE), E_OK);
}

// A record is either kept, emptied with a request to clear its block, or emptied without one. The
// last applies to a block that is already invalidated, where nothing is left to clear.
TEST_F(EvMem, StartUpValidationEmptiesInvalidRecordsAndRestoresTheStatusBytes) {
  struct Case {
    const char* what;
    uint16 status;
    Dem_EventIdType id;
    NvM_RequestResultType result;
    bool kept;
    bool cleared;
  };
  const Case cases[] = {
      {"valid", 0x185Fu, 3u, NVM_REQ_OK, true, false},
      {"in use and deleted", 0x1080u, 3u, NVM_REQ_OK, false, true},
      {"event without DTC", 0x1057u, kNoDtcEvent, NVM_REQ_OK, false, true},
      {"event outside the table", 0x1057u, 300u, NVM_REQ_OK, false, true},
      {"invalidated block", 0x185Fu, 3u, NVM_REQ_NV_INVALIDATED, false, false},
      {"block failed", 0x185Fu, 3u, NVM_REQ_NOT_OK, false, true},
      {"empty", 0u, 0u, NVM_REQ_OK, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Put(2u, c.status, c.id, 5u);
    Rec(2).Data[0] = 0x5Au;
    evmemfake::blockResult[7u] = c.result;  // location 2 is NVRAM block 7
    // The pending bit is set by hand although the RAM status may have no record behind it. Where
    // the record is dropped, the bit must go too.
    Dem_AllEventsStatusByte[3u] = DEM_ISO14229BYTE_INITVALUE | DEM_UDS_STATUS_PDTC;
    Dem_EvMemInit();
    EXPECT_EQ(Rec(2).Data[0], c.kept ? 0x5Au : 0u);
    EXPECT_EQ(Rec(2).Hdr.Data.Status, c.kept ? c.status : 0u);
    // Location 2 has request index 3, and element 2 is the clear request. An empty record counts
    // as kept: its marker byte 0x5A survives and nothing is requested.
    EXPECT_EQ(Requests(3u)[2], c.cleared ? DEM_NVM_BLOCKSTATUS_CLEAR_WRITE : 0u);
    // Pending is rebuilt from the records only: TFSLC, confirmed and pending.
    const Dem_UdsStatusByteType restored = (c.kept && c.status != 0u) ? 0x6Cu : 0x50u;
    EXPECT_EQ(Byte(3u), restored);
  }
}

TEST_F(EvMem, StartUpKeepsValidOccurrenceDtcsAndDropsCorruptOnes) {
  struct Case {
    NvM_RequestResultType result;
    Dem_DtcIdType entry;
    Dem_DtcIdType kept;
    Req request;
  };
  // The entry 200 is dropped although the block was read correctly, and the corrected data is
  // written at shutdown. An invalidated block is emptied without a write, while a failed integrity
  // check asks for one even though the entry 12 looks valid.
  const Case cases[] = {
      {NVM_REQ_OK, 12u, 12u, kNone},
      {NVM_REQ_OK, 200u, 0u, kShutdown},
      {NVM_REQ_NV_INVALIDATED, 12u, 0u, kNone},
      {NVM_REQ_INTEGRITY_FAILED, 12u, 0u, kShutdown},
  };
  for (const Case& c : cases) {
    SetUp();
    Dem_GenericNvData.DtcIdsByOccurrenceTime[2] = c.entry;
    Dem_GenericNvData.Overflow[1] = TRUE;
    evmemfake::blockResult[3u] = c.result;
    Dem_EvMemGenInitEventMemoryGen();
    EXPECT_EQ(Dem_GenericNvData.DtcIdsByOccurrenceTime[2], c.kept) << int(c.result);
    EXPECT_TRUE(Dem_GenericNvData.Overflow[1]) << "overflow flags stay as read";
    EXPECT_EQ(Requests(DEM_NVM_ID_GENERIC), c.request);
  }
}

TEST_F(EvMem, ARecordRestartedAfterAPowerCycleMarksItsFailingEventCausal) {
  // Both records have the same status and both events are failing, so the memory they lie in is
  // the only difference that can decide the result.
  Put(1u, 0x1847u, 3u, 1u);
  Put(5u, 0x1847u, 4u, 1u);  // mirror records do not count
  Dem_AllEventsStatusByte[3u] |= DEM_UDS_STATUS_TF;
  Dem_AllEventsStatusByte[4u] |= DEM_UDS_STATUS_TF;
  Dem_EvMemInitCausality();
  EXPECT_TRUE(Dem_EvtIsCausal(3u));
  EXPECT_FALSE(Dem_EvtIsCausal(4u));
}

TEST_F(EvMem, ReadServicesFindTheRecordOfAnEventOrDtc) {
  Fail(3u);
  // Event 3 now has a record in each memory, with different statuses, so every lookup below
  // depends on the memory it is given.
  Put(5u, 0x1048u, 3u, 1u);
  TakeErrors();
  Dem_EvMemEventMemoryType copy{};
  EXPECT_EQ(Dem_EvMemGetReaderCopyOfEvent(&copy, 3u, kPrimary), E_OK);
  EXPECT_EQ(std::memcmp(&copy, &Rec(0), sizeof copy), 0);
  EXPECT_EQ(Dem_EvMemGetReaderCopyOfEvent(&copy, 4u, kPrimary), E_NOT_OK);
  EXPECT_EQ(Dem_EvMemGetReaderCopyOfEvent(nullptr, 3u, kPrimary), E_NOT_OK);
  // The service returns only part of the record's status: 0x185F in the primary record is read as
  // 0x000C, and 0x1048 in the mirror as 0x0008.
  EXPECT_EQ(Dem_EvMemGetEventMemoryStatusOfEvent(3u, kPrimary), 0x000Cu);
  EXPECT_EQ(Dem_EvMemGetEventMemoryStatusOfDtc(3u, kMirror), 0x0008u);
  EXPECT_EQ(Dem_EvMemGetEventMemoryLocIdOfDtcWithVisibility(3u, kMirror, FALSE), 5u);
  EXPECT_EQ(Dem_EvMemGetEventMemoryLocIdOfDtcWithVisibility(0u, kMirror, FALSE), DEM_EVMEM_INVALID_LOCID);
  // Three lookups above find nothing or are refused, but they leave one error in total, so a
  // record that is not found is not in itself an error.
  EXPECT_EQ(TakeErrors(), (std::vector<demfake::Error>{{0xBAu, 1u}}));
  EXPECT_EQ(Dem_EvMemGetPrioOfLocation(0u), 2u);
  EXPECT_EQ(Dem_EvMemGetEventMemId(7u), kMirror);
  EXPECT_EQ(Dem_EvMemGetEventMemId(8u), DEM_EVMEM_INVALID_LOCID);
  EXPECT_EQ(TakeErrors(), (std::vector<demfake::Error>{{0xC2u, 0u}}));
  // Adding 1 to this time id would wrap to 0, and the newest record would then count as the oldest
  // when one has to be displaced.
  Put(1u, 0x1040u, 4u, 0xFFFFFFFFu);
  EXPECT_EQ(Dem_EvMemGetNewEventMemoryTimeId(kPrimary), 0xFFFFFFFFu) << "the time id stays at its maximum";
}
