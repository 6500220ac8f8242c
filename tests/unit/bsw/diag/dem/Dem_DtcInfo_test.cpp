// The DTC-side services: the DTC status byte and its service, the DTC
// filter with its evaluation budget and readers, the record readers by DTC
// on their copy made in the Dem cycle, the snapshot-record filter and the
// memory walk, and the event-related readers.
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "Dem_DtcInfo.h"
#include "EvMemFakes.h"

namespace {

using Bytes = std::vector<uint8>;
using Errors = std::vector<demfake::Error>;

constexpr Dem_EventIdType kEvent1 = 1u;  // DTC 1, 0x100001, severity 0x80, primary and mirror
constexpr uint32 kDtc1 = 0x100001u;
constexpr Dem_EventIdType kTestEvent = 10u;  // DTC 66, 0xFF0011, primary only
constexpr uint32 kDtc66 = 0xFF0011u;

constexpr Dem_EventIdType kMsg04 = 69u;  // DTC 44, 0x100058: extended data 2, freeze frame 2 (DID 0x13BB)
constexpr uint32 kDtc44 = 0x100058u;
constexpr Dem_EventIdType kFiM1 = 15u;  // DTC 69, 0xFF0055: extended data 3 (0x03, 0x04), two speed frames
constexpr uint32 kDtc69 = 0xFF0055u;
constexpr uint32 kDtc76 = 0x0001F4u;  // the last DTC
// Fill byte for buffers. None of the records read with it contain 0xC5, so a byte written past the
// permitted room shows up as a changed canary.
constexpr uint8 kCanary = 0xC5u;

// Fixture for the DTC-side services. Each test starts from a fresh start-up with the filter and
// record-copy globals zeroed, and the helpers write event memory entries directly, so a test needs
// no fault reports to get stored data.
class DtcInfo : public DemEvMemTest {
 protected:
  // The order matters: the base fixture first, then the globals of the filter and record readers,
  // then the start-up, whose errors are discarded so that the first TakeErrors() of a test shows
  // only what the test caused.
  void SetUp() override {
    DemEvMemTest::SetUp();
    // These are globals and would carry a filter, its matches or a record copy from one test into
    // the next. The test that expects ReqCounter to be 0 after refused calls relies on this reset
    // too.
    std::memset(&Dem_DTCFilter, 0, sizeof Dem_DTCFilter);
    std::memset(Dem_DTCFilterMatching, 0, sizeof Dem_DTCFilterMatching);
    std::memset(&Dem_EvMemDTCRecord, 0, sizeof Dem_EvMemDTCRecord);
    Dem_EvMemFilteredRecordLocId = 0u;
    Dem_EvMemFilteredRecordFreezeFrameId = 0u;
    StartUp();
    (void)TakeErrors();
  }
  // A stored, confirmed primary entry as the event memory leaves it.
  static void Store(uint16 loc, Dem_EventIdType id, std::initializer_list<uint8> data, uint8 frames,
                    uint8 occurrence = 1u, uint8 aging = 0u, Dem_TriggerType trigger = DEM_TRIGGER_TESTFAILED) {
    // The status word is the same for each location; the location itself decides the memory. The
    // listing test stores at location 5 to get a mirror entry.
    Dem_EvMemEventMemoryType& r = Rec(loc);
    // Clears what an earlier entry left, so data bytes not given by the caller are zero instead of
    // stale.
    r = Dem_EvMemEventMemoryType{};
    r.Hdr.Data.Status = 0x185Fu;
    r.Hdr.Data.EventId = id;
    // There is no bounds check: the list must fit into the entry's data array. Extended data comes
    // first, the freeze frames follow it.
    std::copy(data.begin(), data.end(), r.Data);
    r.FreezeFrameCounter = frames;
    r.OccurrenceCounter = occurrence;
    r.AgingCounter = aging;
    r.Trigger = trigger;
    // Ascending with the location and never 0 for the locations used here, so two stored entries
    // do not share a time id.
    r.TimeId = loc + 1u;
    // 0x2F has the confirmed bit 0x08 set, which the filter mask 0x08 looks for, and both
    // not-completed bits (0x10 and 0x40) clear. The entry and the status byte have to be set
    // together, as nothing here derives one from the other.
    Dem_AllEventsStatusByte[id] = 0x2Fu;
  }
  // The two entries of the system test: event 69 with one frame, event 15
  // with frames at speeds 0x21 and 0x42 and two occurrences.
  static void StoreBoth() {
    // The first six bytes are extended data record 0xCA, the bytes 1 to 6 are the value of DID
    // 0x13BB in the single frame.
    Store(0u, kMsg04, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6}, 1u);
    // The two leading 0xFF bytes take the place of records 0x03 and 0x04. Readers return the live
    // counters for those, aging 3 and occurrence 2, so a 0xFF in a result would mean the stored
    // bytes were read instead. Data[2] is the speed of frame 1, Data[3] that of frame 2.
    Store(1u, kFiM1, {0xFF, 0xFF, 0x21, 0x42}, 2u, 2u, 3u);
  }
  // Collects DTCs until the reader answers something other than OK and hands that answer back
  // through last. The caller needs it to tell a reader that must wait (PENDING) from one at the
  // end (NO_MATCHING_ELEMENT).
  static std::vector<uint32> ReadAll(Dem_ReturnGetNextFilteredDTCType* last) {
    std::vector<uint32> dtcs;
    // Bounded: a filter that never reports its end fails the case.
    while (dtcs.size() < 1000u) {
      uint32 dtc = 0u;
      Dem_UdsStatusByteType st = 0u;
      *last = Dem_GetNextFilteredDTC(&dtc, &st);
      if (*last != DEM_FILTERED_OK) {
        return dtcs;
      }
      dtcs.push_back(dtc);
    }
    ADD_FAILURE() << "the filtered DTCs never end";
    return dtcs;
  }
  // Expects a finished evaluation: while DTCs are still to be evaluated the service answers
  // PENDING and this helper fails the test. With 76 DTCs at 25 a cycle, call it after four main
  // functions.
  static uint16 Count() {
    uint16 n = 0xFFFFu;
    EXPECT_EQ(Dem_GetNumberOfFilteredDTC(&n), DEM_NUMBER_OK);
    return n;
  }
};

}  // namespace

// The two not-completed bits are dropped when the matching failed bit is set: 0x02 removes 0x40,
// and 0x20 removes 0x10.
TEST_F(DtcInfo, TheDtcByteIsTheOrOfItsEventsWithNotCompletedOnlyWhereNothingFailed) {
  struct Case {
    Dem_UdsStatusByteType event;
    boolean suppressed;
    Dem_UdsStatusByteType dtc;
  };
  // Worked through: 0x52 has 0x02 set, so 0x40 goes and 0x12 remains. 0x30 has 0x20 set, so 0x10
  // goes and 0x20 remains. 0xFF loses both, giving 0xAF. With the event suppressed nothing is
  // combined, and only the two not-completed bits remain, 0x50.
  const Case cases[] = {
      {0x52u, FALSE, 0x12u},  // failed this cycle: not "not completed this cycle"
      {0x30u, FALSE, 0x20u},  // failed since clear: not "not completed since clear"
      {0x50u, FALSE, 0x50u},
      {0x2Fu, FALSE, 0x2Fu},
      {0xFFu, FALSE, 0xAFu},
      {0x2Fu, TRUE, 0x50u},  // no contributing event
  };
  const Dem_DtcIdType dtc = Dem_DtcIdFromEventId(kEvent1);
  for (const Case& c : cases) {
    // Status and state are both rewritten for each case, so a suppression does not leak into the
    // next one.
    Dem_AllEventsStatusByte[kEvent1] = c.event;
    Dem_AllEventsState[kEvent1].state =
        static_cast<uint16>(c.suppressed ? DEM_EVTSTATE_SUPPRESSED : 0u);
    EXPECT_EQ(Dem_DtcStatusByteRetrieve(dtc), c.dtc) << std::hex << int(c.event) << " suppressed " << int(c.suppressed);
  }
  // Ids 0 and one past the last DTC read like a DTC without contributing events.
  EXPECT_EQ(Dem_DtcStatusByteRetrieve(0u), 0x50u);
  EXPECT_EQ(Dem_DtcStatusByteRetrieve(DEM_CFG_NUMBER_OF_DTCS + 1u), 0x50u);
  EXPECT_TRUE(TakeErrors().empty()) << "an id outside the table is not walked";
}

TEST_F(DtcInfo, StatusOfDtcChecksCodeOriginUseAndKindInThisOrderBeforeWriting) {
  Dem_AllEventsStatusByte[kEvent1] = 0x2Fu;
  struct Case {
    uint32 dtc;
    Dem_DTCKindType kind;
    Dem_DTCOriginType origin;
    Dem_ReturnGetStatusOfDTCType result;
  };
  // The refused rows mostly break several rules at once, so the result tells which check ran
  // first. For example DTC 66 with kind 2 and origin 2 has a wrong kind as well, but the answer is
  // WRONG_DTC because it is not in the mirror memory.
  const Case cases[] = {
      {kDtc1, 1u, 1u, DEM_STATUS_OK},
      {kDtc1, 1u, 2u, DEM_STATUS_OK},  // mirror reads the events' bytes too
      {0x123456u, 2u, 3u, DEM_STATUS_WRONG_DTC},  // the code first
      {0x000000u, 1u, 1u, DEM_STATUS_WRONG_DTC},
      {kDtc1, 2u, 3u, DEM_STATUS_WRONG_DTCORIGIN},  // then the origin
      {kDtc1, 1u, 0u, DEM_STATUS_WRONG_DTCORIGIN},  // 0 reads as secondary
      {kDtc1, 1u, 4u, DEM_STATUS_WRONG_DTCORIGIN},
      {kDtc66, 2u, 2u, DEM_STATUS_WRONG_DTC},  // then whether the DTC uses it
      {kDtc1, 2u, 1u, DEM_STATUS_WRONG_DTCKIND},  // then the kind
      {kDtc1, 0u, 1u, DEM_STATUS_WRONG_DTCKIND},
  };
  for (const Case& c : cases) {
    // 0xA5 differs from the expected 0x2F, so a refused call that wrote its output would be
    // noticed.
    Dem_UdsStatusByteType out = 0xA5u;
    EXPECT_EQ(Dem_GetStatusOfDTC(c.dtc, c.kind, c.origin, &out), c.result) << std::hex << c.dtc << " " << int(c.origin);
    EXPECT_EQ(out, c.result == DEM_STATUS_OK ? 0x2Fu : 0xA5u);
  }
  // A null output is answered by the return value alone; no development error is reported, as the
  // next check confirms.
  EXPECT_EQ(Dem_GetStatusOfDTC(kDtc1, 1u, 1u, nullptr), DEM_STATUS_FAILED);
  EXPECT_TRUE(TakeErrors().empty());
}

// ---- the DTC filter ------------------------------------------------------------

TEST_F(DtcInfo, ConfirmedDtcsAreCountedAfterFourCyclesAndReadWithTheirStatus) {
  // Only events 69 and 15 get the confirmed bit; the others still have their start-up status,
  // which mask 0x08 does not match.
  StoreBoth();
  ASSERT_EQ(Dem_SetDTCFilter(0x08u, 1u, 1u, 1u, 1u, 0u, 1u), DEM_FILTER_ACCEPTED);
  // searchIt is the next DTC to evaluate and starts at 1. Three runs of 25 lead to 26, 51 and 76;
  // the fourth has only DTC 76 left and stops at 77, one past the last, which means finished.
  const Dem_DtcIdType positions[] = {26u, 51u, 76u, 77u};
  for (const Dem_DtcIdType pos : positions) {
    uint16 n = 0xFFFFu;
    EXPECT_EQ(Dem_GetNumberOfFilteredDTC(&n), DEM_NUMBER_PENDING);
    // A pending answer must leave the output alone.
    EXPECT_EQ(n, 0xFFFFu);
    Main();
    EXPECT_EQ(Dem_DTCFilter.searchIt, pos) << "25 DTCs a cycle, resumed where the last run stopped";
  }
  EXPECT_EQ(Count(), 2u);
  uint32 dtc = 0u;
  Dem_UdsStatusByteType st = 0u;
  ASSERT_EQ(Dem_GetNextFilteredDTC(&dtc, &st), DEM_FILTERED_OK);
  // Matches come in ascending DTC id, 44 before 69, whatever the location of their entries.
  EXPECT_EQ(std::make_pair(dtc, int(st)), std::make_pair(kDtc44, 0x2F));
  ASSERT_EQ(Dem_GetNextFilteredDTC(&dtc, &st), DEM_FILTERED_OK);
  EXPECT_EQ(std::make_pair(dtc, int(st)), std::make_pair(kDtc69, 0x2F));
  EXPECT_EQ(Dem_GetNextFilteredDTC(&dtc, &st), DEM_FILTERED_NO_MATCHING_ELEMENT);
  // Asked again after the end, the reader stays there and does not wrap to the first match.
  EXPECT_EQ(Dem_GetNextFilteredDTC(&dtc, &st), DEM_FILTERED_NO_MATCHING_ELEMENT);
  EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(DtcInfo, AReaderAheadOfTheEvaluationIsToldPendingAndANewFilterRestartsBoth) {
  ASSERT_EQ(Dem_SetDTCFilter(0u, 1u, 1u, 1u, 1u, 0u, 1u), DEM_FILTER_ACCEPTED);
  Dem_ReturnGetNextFilteredDTCType last = 0u;
  // Before the first main function the reader must not answer NO_MATCHING_ELEMENT, or a caller
  // would take an unevaluated filter for an empty result.
  EXPECT_TRUE(ReadAll(&last).empty());
  EXPECT_EQ(last, DEM_FILTERED_PENDING) << "nothing evaluated yet";
  Main();
  EXPECT_EQ(ReadAll(&last).size(), 25u);
  EXPECT_EQ(last, DEM_FILTERED_PENDING);
  Main();
  // Replaces a filter with 50 DTCs evaluated and 25 read. Neither position may survive, otherwise
  // the list below would miss its first DTCs.
  ASSERT_EQ(Dem_SetDTCFilter(0u, 1u, 1u, 1u, 1u, 0u, 1u), DEM_FILTER_ACCEPTED);
  uint16 n = 0u;
  EXPECT_EQ(Dem_GetNumberOfFilteredDTC(&n), DEM_NUMBER_PENDING);
  EXPECT_TRUE(ReadAll(&last).empty());
  EXPECT_EQ(last, DEM_FILTERED_PENDING) << "the waiting reader starts again at the first DTC";
  Main(4);
  EXPECT_EQ(Count(), 76u) << "mask 0: every DTC of the primary memory";
  const std::vector<uint32> all = ReadAll(&last);
  EXPECT_EQ(last, DEM_FILTERED_NO_MATCHING_ELEMENT);
  ASSERT_EQ(all.size(), 76u);
  EXPECT_EQ(all.front(), kDtc1);
  EXPECT_EQ(all.back(), kDtc76);
}

// The first filter has mask 0 and would match each DTC, the second has mask 0x08 and matches none
// here. A match that is left over can therefore only come from the overlapped run.
TEST_F(DtcInfo, ARunOverlappedByANewFilterRecordsNothing) {
  ASSERT_EQ(Dem_SetDTCFilter(0u, 1u, 1u, 1u, 1u, 0u, 1u), DEM_FILTER_ACCEPTED);
  // A new filter arrives while the run evaluates outside the lock.
  int unlocks = 0;
  // The hook runs at each release of the lock. It waits until the run has moved past the second
  // DTC, and the counter makes it set the filter only once, although setting a filter may release
  // the lock again.
  demfake::onUnlock = [&unlocks] {
    if (Dem_DTCFilter.searchIt == 3u && ++unlocks == 1) {
      (void)Dem_SetDTCFilter(0x08u, 1u, 1u, 1u, 1u, 0u, 1u);
    }
  };
  // Called directly instead of through Main() so that exactly one filter run takes place.
  Dem_DTCFilterMainFunction();
  // The hook refers to the local counter and must be gone before that goes out of scope.
  demfake::onUnlock = nullptr;
  EXPECT_EQ(Dem_DTCFilter.searchIt, 1u) << "the new filter starts from the first DTC";
  EXPECT_EQ(Dem_DTCFilter.numberOfMatchingDTCs, 0u);
  EXPECT_EQ(Dem_DTCFilterMatching[0], 0u) << "the overlapped match is not recorded";
  // The interrupted run has not damaged the new filter: a full budget of 25 DTCs is evaluated from
  // the first one, leading to 26.
  Dem_DTCFilterMainFunction();
  EXPECT_EQ(Dem_DTCFilter.searchIt, 26u);
}

TEST_F(DtcInfo, AReaderLooksAtFiftyIdsACall) {
  // Gives only the last DTC a confirmed event, so a reader has 75 ids without a match in front of
  // it.
  Dem_AllEventsStatusByte[Dem_DtcIdGetFirstEventId(DEM_CFG_NUMBER_OF_DTCS)] = 0x2Fu;
  ASSERT_EQ(Dem_SetDTCFilter(0x08u, 1u, 1u, 1u, 1u, 0u, 1u), DEM_FILTER_ACCEPTED);
  Main(4);
  EXPECT_EQ(Count(), 1u);
  uint32 dtc = 0u;
  Dem_UdsStatusByteType st = 0u;
  // PENDING does not only mean an unfinished evaluation: the count is already available here. A
  // caller has to repeat the call; the first covers ids 1 to 50, the second goes on at 51 and
  // finds DTC 76.
  EXPECT_EQ(Dem_GetNextFilteredDTC(&dtc, &st), DEM_FILTERED_PENDING) << "50 ids without a match";
  EXPECT_EQ(Dem_DTCFilter.retrieveIt, 51u);
  ASSERT_EQ(Dem_GetNextFilteredDTC(&dtc, &st), DEM_FILTERED_OK);
  EXPECT_EQ(dtc, kDtc76);
  EXPECT_EQ(Dem_GetNextFilteredDTC(&dtc, &st), DEM_FILTERED_NO_MATCHING_ELEMENT);
}

TEST_F(DtcInfo, FilterCriteriaSeverityKindMirrorOriginAndFaultDetectionCounter) {
  struct Case {
    const char* what;
    Dem_DTCKindType kind;
    Dem_DTCOriginType origin;
    // withSeverity and forFdc work the other way round from what a reader may expect: 0 switches
    // the criterion on and 1 switches it off. The rows with mask 0x40 show it, with no match for 0
    // and all 76 DTCs for 1.
    uint8 withSeverity, severityMask, forFdc;
    sint8 monitorFdc;  // events 10 to 12 (DTCs 66 to 68), debounced in their monitor
    uint16 count;
  };
  // The counter criterion accepts 1 to 126: 5 and 126 match the three monitor-debounced DTCs,
  // while 0, negative values and the fully qualified 127 match none.
  const Case cases[] = {
      {"severity 0x80", 1u, 1u, 0u, 0x80u, 1u, 0, 65u},
      {"severity 0x40", 1u, 1u, 0u, 0x40u, 1u, 0, 0u},
      {"severity mask ignored", 1u, 1u, 1u, 0x40u, 1u, 0, 76u},
      {"emission-related", 2u, 1u, 1u, 0u, 1u, 0, 0u},
      {"mirror", 1u, 2u, 1u, 0u, 1u, 0, 76u - 6u},  // DTCs 66, 67, 68, 73, 74, 76 are primary only
      {"FDC 5", 1u, 1u, 1u, 0u, 0u, 5, 3u},
      {"FDC 126", 1u, 1u, 1u, 0u, 0u, 126, 3u},
      {"FDC 127", 1u, 1u, 1u, 0u, 0u, 127, 0u},
      {"FDC 0", 1u, 1u, 1u, 0u, 0u, 0, 0u},
      {"FDC -5", 1u, 1u, 1u, 0u, 0u, -5, 0u},
  };
  for (const Case& c : cases) {
    // Set before the main functions, because the counter is read when the DTCs are evaluated, not
    // when the filter is set.
    demfake::monitorFdc = c.monitorFdc;
    ASSERT_EQ(Dem_SetDTCFilter(0u, c.kind, 1u, c.origin, c.withSeverity, c.severityMask, c.forFdc),
              DEM_FILTER_ACCEPTED);
    Main(4);
    EXPECT_EQ(Count(), c.count) << c.what;
  }
  // The other readers give the counter or the severity and unit.
  demfake::monitorFdc = 5;
  // The last argument 0 selects by counter, so only DTCs 66 to 68 match and the first is beyond
  // the budget of one reader call.
  ASSERT_EQ(Dem_SetDTCFilter(0u, 1u, 1u, 1u, 1u, 0u, 0u), DEM_FILTER_ACCEPTED);
  Main(4);
  uint32 dtc = 0u;
  sint8 fdc = 0;
  EXPECT_EQ(Dem_GetNextFilteredDTCAndFDC(&dtc, &fdc), DEM_FILTERED_PENDING) << "DTC 66 lies beyond 50 ids";
  ASSERT_EQ(Dem_GetNextFilteredDTCAndFDC(&dtc, &fdc), DEM_FILTERED_OK);
  EXPECT_EQ(std::make_pair(dtc, int(fdc)), std::make_pair(kDtc66, 5));
  ASSERT_EQ(Dem_SetDTCFilter(0u, 1u, 1u, 1u, 0u, 0x80u, 1u), DEM_FILTER_ACCEPTED);
  Main(4);
  Dem_UdsStatusByteType st = 0u;
  Dem_DTCSeverityType sev = 0u;
  // The expected unit is 0, so the start value shows that the reader really writes it.
  uint8 unit = 0xAAu;
  ASSERT_EQ(Dem_GetNextFilteredDTCAndSeverity(&dtc, &st, &sev, &unit), DEM_FILTERED_OK);
  EXPECT_EQ(std::make_tuple(dtc, int(st), int(sev), int(unit)), std::make_tuple(kDtc1, 0x50, 0x80, 0));
}

TEST_F(DtcInfo, ARefusedFilterDropsTheOldOneAndANullOutputTakesNoElement) {
  struct Case {
    Dem_DTCFormatType format;
    Dem_DTCOriginType origin;
    Errors errors;
  };
  const Case cases[] = {
      {1u, 3u, {{0x13u, 0x10u}}},  // permanent memory
      {1u, 0u, {{0x13u, 0x10u}}},  // read as secondary
      {1u, 4u, {{0x13u, 0x10u}}},
      {0u, 1u, {}},  // OBD format
  };
  for (const Case& c : cases) {
    // Each round first completes a valid filter with 76 matches; without that, the count of 0
    // after the refusal would prove nothing.
    ASSERT_EQ(Dem_SetDTCFilter(0u, 1u, 1u, 1u, 1u, 0u, 1u), DEM_FILTER_ACCEPTED);
    Main(4);
    EXPECT_EQ(Count(), 76u);
    // An unsupported origin is also reported as a development error, the unsupported format only
    // by the result.
    EXPECT_EQ(Dem_SetDTCFilter(0u, 1u, c.format, c.origin, 1u, 0u, 1u), DEM_WRONG_FILTER);
    EXPECT_EQ(TakeErrors(), c.errors) << int(c.origin);
    // After a refusal the count is an immediate OK with 0, not PENDING, so a caller that ignored
    // the refusal does not wait forever.
    EXPECT_EQ(Count(), 0u) << "the old filter's count is gone";
    uint32 dtc = 0u;
    Dem_UdsStatusByteType st = 0u;
    EXPECT_EQ(Dem_GetNextFilteredDTC(&dtc, &st), DEM_FILTERED_NO_MATCHING_ELEMENT);
    Main();
    // Position 0 means no filter is set, in contrast to 1, where an accepted filter starts.
    EXPECT_EQ(Dem_DTCFilter.searchIt, 0u) << "nothing is evaluated";
  }
  ASSERT_EQ(Dem_SetDTCFilter(0u, 1u, 1u, 1u, 1u, 0u, 1u), DEM_FILTER_ACCEPTED);
  Main(4);
  uint32 dtc = 0u;
  // The null check has to come before the read position moves. Otherwise DTC 1 would be lost and
  // the valid call below would return the second DTC.
  EXPECT_EQ(Dem_GetNextFilteredDTCAndFDC(&dtc, nullptr), DEM_FILTERED_NO_MATCHING_ELEMENT);
  EXPECT_EQ(TakeErrors(), Errors({{0x3Bu, 0x11u}}));
  EXPECT_EQ(Dem_GetNumberOfFilteredDTC(nullptr), DEM_NUMBER_FAILED);
  sint8 fdc = 0;
  ASSERT_EQ(Dem_GetNextFilteredDTCAndFDC(&dtc, &fdc), DEM_FILTERED_OK);
  EXPECT_EQ(dtc, kDtc1) << "the refused call took no element";
}

// ---- record readers by DTC ------------------------------------------------------

TEST_F(DtcInfo, SnapshotRecordsOfADtcComeFromTheCopyMadeInTheNextCycle) {
  StoreBoth();
  uint8 buf[16];
  uint16 size = sizeof buf;
  // The first call only asks for the copy, the main function makes it, and the same call repeated
  // then delivers the data.
  EXPECT_EQ(Dem_GetFreezeFrameDataByDTC(kDtc69, 1u, 1u, 2u, buf, &size), DEM_RECORD_PENDING);
  Main();
  ASSERT_EQ(Dem_GetFreezeFrameDataByDTC(kDtc69, 1u, 1u, 2u, buf, &size), DEM_RECORD_OK);
  // Layout: record number, number of DIDs, the DID high byte first (0x0457), then its data, here
  // the speed of frame 2.
  EXPECT_EQ(Bytes(buf, buf + size), Bytes({0x02, 0x01, 0x04, 0x57, 0x42}));
  // size goes in as the room and comes out as the length written, so it was reduced to 5 and has
  // to be set again before the next read.
  size = sizeof buf;
  ASSERT_EQ(Dem_GetFreezeFrameDataByDTC(kDtc69, 1u, 1u, 1u, buf, &size), DEM_RECORD_OK) << "same DTC: same copy";
  EXPECT_EQ(Bytes(buf, buf + size), Bytes({0x01, 0x01, 0x04, 0x57, 0x21}));
  // Event 15 has two frames, so 3 and 0 are not record numbers of this DTC. This differs from a
  // valid number without stored data, which gives OK with size 0 further down.
  EXPECT_EQ(Dem_GetFreezeFrameDataByDTC(kDtc69, 1u, 1u, 3u, buf, &size), DEM_RECORD_WRONG_NUMBER);
  EXPECT_EQ(Dem_GetFreezeFrameDataByDTC(kDtc69, 1u, 1u, 0u, buf, &size), DEM_RECORD_WRONG_NUMBER);
  EXPECT_TRUE(TakeErrors().empty()) << "a wrong snapshot number is no development error";

  // The entry changes: the copy stays until the update is disabled.
  Rec(1u).Data[3] = 0x55u;
  // A cycle without a new request must not refresh the copy, so a tester reading several records
  // of one DTC sees them all from the same state.
  Main();
  size = sizeof buf;
  ASSERT_EQ(Dem_GetFreezeFrameDataByDTC(kDtc69, 1u, 1u, 2u, buf, &size), DEM_RECORD_OK);
  EXPECT_EQ(buf[4], 0x42u);
  // Disabling the update invalidates the copy, so the next read is pending again and then shows
  // the changed byte 0x55.
  EXPECT_EQ(Dem_DisableDTCRecordUpdate(kDtc69, 1u), DEM_DISABLE_DTCRECUP_OK);
  EXPECT_EQ(Dem_GetFreezeFrameDataByDTC(kDtc69, 1u, 1u, 2u, buf, &size), DEM_RECORD_PENDING);
  Main();
  ASSERT_EQ(Dem_GetFreezeFrameDataByDTC(kDtc69, 1u, 1u, 2u, buf, &size), DEM_RECORD_OK);
  EXPECT_EQ(buf[4], 0x55u);
  EXPECT_EQ(Dem_EnableDTCRecordUpdate(), E_OK);

  // A frame never captured, a DTC without entry, the mirror origin: no data.
  Rec(1u).FreezeFrameCounter = 1u;
  EXPECT_EQ(Dem_DisableDTCRecordUpdate(kDtc69, 1u), DEM_DISABLE_DTCRECUP_OK);
  struct Case {
    uint32 dtc;
    Dem_DTCOriginType origin;
    uint8 record;
  };
  // Each case is pending first: the disable call above dropped the copy, and after that the DTC or
  // the origin differs from the one copied last.
  for (const Case& c : {Case{kDtc69, 1u, 2u}, Case{kDtc1, 1u, 1u}, Case{kDtc69, 2u, 1u}}) {
    size = sizeof buf;
    EXPECT_EQ(Dem_GetFreezeFrameDataByDTC(c.dtc, 1u, c.origin, c.record, buf, &size), DEM_RECORD_PENDING);
    Main();
    EXPECT_EQ(Dem_GetFreezeFrameDataByDTC(c.dtc, 1u, c.origin, c.record, buf, &size), DEM_RECORD_OK);
    EXPECT_EQ(size, 0u) << std::hex << c.dtc << " origin " << int(c.origin);
  }
}

TEST_F(DtcInfo, ExtendedDataRecordsOfADtcReadTheirCountersFromTheCopy) {
  StoreBoth();
  struct Case {
    uint32 dtc;
    uint8 record;
    uint8 result;
    Bytes data;
    Errors errors;
  };
  // 0x37 is a possible record number that DTC 44 does not have, so only the result says so. 0x00
  // and 0xF5 are refused as arguments and also give a development error.
  const Case cases[] = {
      {kDtc69, 0x04u, DEM_RECORD_OK, {0x02}, {}},  // occurrence counter, read now
      {kDtc69, 0x03u, DEM_RECORD_OK, {0x03}, {}},  // aging counter
      {kDtc44, 0xCAu, DEM_RECORD_OK, Bytes(6u, 0xFFu), {}},
      {kDtc44, 0x37u, DEM_RECORD_WRONG_NUMBER, {}, {}},  // not in extended data 2
      {kDtc44, 0x00u, DEM_RECORD_WRONG_NUMBER, {}, {{0x20u, 0x10u}}},
      {kDtc44, 0xF5u, DEM_RECORD_WRONG_NUMBER, {}, {{0x20u, 0x10u}}},
  };
  for (const Case& c : cases) {
    uint8 buf[8];
    uint16 size = sizeof buf;
    uint8 r = Dem_GetExtendedDataRecordByDTC(c.dtc, 1u, 1u, c.record, buf, &size);
    // Whether a row waits depends on the row before it: a second record of the same DTC uses the
    // copy already made, and a wrong record number is refused without one.
    if (r == DEM_RECORD_PENDING) {
      Main();
      r = Dem_GetExtendedDataRecordByDTC(c.dtc, 1u, 1u, c.record, buf, &size);
    }
    EXPECT_EQ(r, c.result) << std::hex << int(c.record);
    if (r == DEM_RECORD_OK) {
      EXPECT_EQ(Bytes(buf, buf + size), c.data) << std::hex << int(c.record);
    }
    EXPECT_EQ(TakeErrors(), c.errors) << std::hex << int(c.record);
  }
  // A record whose trigger the entry never saw has no data.
  Rec(1u).Trigger = 0u;
  (void)Dem_DisableDTCRecordUpdate(kDtc69, 1u);
  uint8 buf[8];
  uint16 size = sizeof buf;
  EXPECT_EQ(Dem_GetExtendedDataRecordByDTC(kDtc69, 1u, 1u, 0x04u, buf, &size), DEM_RECORD_PENDING);
  Main();
  EXPECT_EQ(Dem_GetExtendedDataRecordByDTC(kDtc69, 1u, 1u, 0x04u, buf, &size), DEM_RECORD_OK);
  // No data is still an OK answer; only the size tells the caller that the record is empty.
  EXPECT_EQ(size, 0u);
}

TEST_F(DtcInfo, RecordReadersRefuseKindOriginBufferAndDtcInThisOrder) {
  StoreBoth();
  struct Case {
    uint32 dtc;
    Dem_DTCKindType kind;
    Dem_DTCOriginType origin;
    bool buffers;
    uint8 result;
    bool det;
  };
  // Each row repairs the fault the row before was refused for, or nearly so, while later faults
  // stay in. The missing buffer is therefore seen before the unknown DTC, and it is the one
  // refusal without a development error.
  const Case cases[] = {
      {0x123456u, 2u, 3u, false, DEM_RECORD_WRONG_DTCKIND, true},
      {0x123456u, 1u, 3u, false, DEM_RECORD_WRONG_DTCORIGIN, true},
      {kDtc69, 1u, 0u, true, DEM_RECORD_WRONG_DTCORIGIN, true},  // 0 reads as secondary
      {0x123456u, 1u, 1u, false, DEM_RECORD_WRONG_BUFFERSIZE, false},
      {0x123456u, 1u, 2u, true, DEM_RECORD_WRONG_DTC, true},
  };
  for (const Case& c : cases) {
    uint8 buf[8] = {};
    uint16 size = sizeof buf;
    uint8* dest = c.buffers ? buf : nullptr;
    EXPECT_EQ(Dem_GetFreezeFrameDataByDTC(c.dtc, c.kind, c.origin, 1u, dest, &size), c.result);
    EXPECT_EQ(TakeErrors(), c.det ? Errors({{0x1Du, 0x10u}}) : Errors{});
    // Here both pointers are null, while the freeze frame call above always gets a size and only
    // lacks the buffer.
    EXPECT_EQ(Dem_GetExtendedDataRecordByDTC(c.dtc, c.kind, c.origin, 0x04u, dest, c.buffers ? &size : nullptr),
              c.result);
    EXPECT_EQ(TakeErrors(), c.det ? Errors({{0x20u, 0x10u}}) : Errors{});
    // A refused call changes neither the size nor the request counter, so it cannot start a copy
    // the caller will never collect.
    EXPECT_EQ(size, sizeof buf);
    EXPECT_EQ(Dem_EvMemDTCRecord.ReqCounter, 0u) << "no copy is asked for";
  }
}

TEST_F(DtcInfo, ABufferTooSmallGetsTheSizeErrorAndNothingBeyondIt) {
  StoreBoth();
  uint8 buf[16];
  uint16 size = sizeof buf;
  // One request serves all reads below, because they concern the same DTC and origin.
  ASSERT_EQ(Dem_GetFreezeFrameDataByDTC(kDtc44, 1u, 1u, 1u, buf, &size), DEM_RECORD_PENDING);
  Main();
  // The rooms end the frame at different parts: before anything, after the record number, after
  // the DID count, after the DID, and one byte short of the full 10.
  for (uint16 room : {0u, 1u, 2u, 4u, 9u}) {
    std::memset(buf, kCanary, sizeof buf);
    size = room;
    EXPECT_EQ(Dem_GetFreezeFrameDataByDTC(kDtc44, 1u, 1u, 1u, buf, &size), DEM_RECORD_WRONG_BUFFERSIZE) << room;
    // Only the bytes from room onwards are checked; what a refused call leaves inside the room is
    // not fixed here.
    EXPECT_EQ(Bytes(buf + room, buf + sizeof buf), Bytes(sizeof buf - room, kCanary)) << room;
    if (room >= 6u) {
      continue;  // record 0xCA fits
    }
    std::memset(buf, kCanary, sizeof buf);
    size = room;
    EXPECT_EQ(Dem_GetExtendedDataRecordByDTC(kDtc44, 1u, 1u, 0xCAu, buf, &size), DEM_RECORD_WRONG_BUFFERSIZE) << room;
    EXPECT_EQ(Bytes(buf + room, buf + sizeof buf), Bytes(sizeof buf - room, kCanary)) << room;
  }
  // 10 is 1 byte record number, 1 byte DID count, 2 bytes DID and 6 bytes data.
  size = 10u;
  ASSERT_EQ(Dem_GetFreezeFrameDataByDTC(kDtc44, 1u, 1u, 1u, buf, &size), DEM_RECORD_OK) << "exactly fitting";
  EXPECT_EQ(Bytes(buf, buf + size), Bytes({0x01, 0x01, 0x13, 0xBB, 1, 2, 3, 4, 5, 6}));
}

TEST_F(DtcInfo, SizesComeFromTheConfigurationAndCheckTheirArguments) {
  struct Case {
    bool freezeFrame;
    uint32 dtc;
    Dem_DTCKindType kind;
    Dem_DTCOriginType origin;
    uint8 record;
    uint8 result;
    uint16 size;
  };
  // Record 0xFF asks for the sum of all records: 20 for two frames of 10, and 2 for the one-byte
  // records 0x03 and 0x04. The 5 of DTC 69 is 4 bytes of header and 1 byte of speed, the length
  // its snapshot reader returns.
  const Case cases[] = {
      {true, 0x100067u, 1u, 1u, 0xFFu, DEM_GETSIZEBYDTC_OK, 20u},  // event 78: two frames of 10
      {true, 0x100067u, 1u, 1u, 1u, DEM_GETSIZEBYDTC_OK, 10u},
      {true, kDtc69, 1u, 2u, 2u, DEM_GETSIZEBYDTC_OK, 5u},
      {true, kDtc69, 1u, 1u, 3u, DEM_GETSIZEBYDTC_WRONG_RECNUM, 0u},
      {true, 0xFF0023u, 1u, 1u, 1u, DEM_GETSIZEBYDTC_WRONG_RECNUM, 0u},  // event 12: no freeze frame
      {false, kDtc44, 1u, 1u, 0xCAu, DEM_GETSIZEBYDTC_OK, 6u},
      {false, kDtc69, 1u, 1u, 0xFFu, DEM_GETSIZEBYDTC_OK, 2u},
      {false, kDtc44, 1u, 1u, 0x37u, DEM_GETSIZEBYDTC_WRONG_RECNUM, 0u},
      {false, kDtc44, 2u, 3u, 0xCAu, DEM_GETSIZEBYDTC_WRONG_DTCKIND, 0u},
      {true, kDtc44, 1u, 3u, 1u, DEM_GETSIZEBYDTC_WRONG_DTCORIGIN, 0u},
      {false, 0x123456u, 1u, 1u, 0xCAu, DEM_GETSIZEBYDTC_WRONG_DTC, 0u},
  };
  for (const Case& c : cases) {
    // No entry is stored and no main function runs: the answer is immediate and does not depend on
    // the event memory.
    uint16 size = 0u;
    const uint8 r = c.freezeFrame ? Dem_GetSizeOfFreezeFrameByDTC(c.dtc, c.kind, c.origin, c.record, &size)
                                  : Dem_GetSizeOfExtendedDataRecordByDTC(c.dtc, c.kind, c.origin, c.record, &size);
    EXPECT_EQ(std::make_pair(r, size), std::make_pair(c.result, c.size)) << std::hex << c.dtc << " " << int(c.record);
    const Errors det = TakeErrors();
    // Stricter than the snapshot reader, which refuses a wrong record number without a development
    // error.
    EXPECT_EQ(det.empty(), r == DEM_GETSIZEBYDTC_OK) << "every error is reported";
  }
  EXPECT_EQ(Dem_GetSizeOfFreezeFrameByDTC(kDtc69, 1u, 1u, 1u, nullptr), DEM_GETSIZEBYDTC_WRONG_RECNUM);
  EXPECT_EQ(TakeErrors(), Errors({{0x1Fu, 0x11u}}));
}

TEST_F(DtcInfo, StoredSnapshotRecordsAndEntriesAreListedInLocationOrder) {
  StoreBoth();
  Store(3u, 25u, {}, 1u);  // an entry whose event has no DTC (from a damaged image)
  // The same event as at location 1, so a listing that mixed up the memories would show DTC 69 too
  // often.
  Store(5u, kFiM1, {0xFF, 0xFF, 0x21}, 1u);  // mirror
  uint16 n = 0u;
  EXPECT_EQ(Dem_SetFreezeFrameRecordFilter(0u, &n), DEM_WRONG_FILTER);
  ASSERT_EQ(Dem_SetFreezeFrameRecordFilter(1u, &n), DEM_FILTER_ACCEPTED);
  // One frame of event 69 and two of event 15. The frame of event 25 is left out because it has no
  // DTC to list it under.
  EXPECT_EQ(n, 3u) << "primary memory only";
  std::vector<std::pair<uint32, int>> listed;
  uint32 dtc = 0u;
  uint8 record = 0u;
  // The limit ends the loop if the reader never reports its end; the comparison below then fails
  // instead of the test hanging.
  while (listed.size() < 100u && Dem_GetNextFilteredRecord(&dtc, &record) == DEM_FILTERED_OK) {
    listed.emplace_back(dtc, record);
  }
  EXPECT_EQ(listed, (std::vector<std::pair<uint32, int>>{{kDtc44, 1}, {kDtc69, 1}, {kDtc69, 2}}));
  EXPECT_EQ(Dem_GetNextFilteredRecord(&dtc, &record), DEM_FILTERED_NO_MATCHING_ELEMENT);

  struct Walk {
    Dem_DTCOriginType origin;
    uint8 result;
    std::vector<std::pair<int, int>> entries;  // (event, location)
  };
  // Unlike the record filter, the walk works on entries and not on DTCs, so event 25 at location 3
  // is included.
  const Walk walks[] = {
      {1u, DEM_READEVENTS_OK, {{kMsg04, 0}, {kFiM1, 1}, {25, 3}}},
      {2u, DEM_READEVENTS_OK, {{kFiM1, 5}}},
      {3u, DEM_READEVENTS_WRONG_ORIGIN, {}},
      {0u, DEM_READEVENTS_WRONG_ORIGIN, {}},
  };
  for (const Walk& w : walks) {
    Dem_ReadEventsFromMemoryType it{};
    EXPECT_EQ(Dem_ReadEventsFromMemory(&it, w.origin), w.result);
    std::vector<std::pair<int, int>> seen;
    Dem_EventIdType ev = 0u;
    uint16 loc = 0u;
    // Also run after a refused origin: an iterator that was not set up must give no entry.
    while (seen.size() < 100u && Dem_GetNextEventFromMemory(&it, &ev, &loc) == DEM_NEXTEVENT_OK) {
      seen.emplace_back(ev, loc);
    }
    EXPECT_EQ(seen, w.entries) << int(w.origin);
  }
  uint8 count = 0u;
  EXPECT_EQ(Dem_GetNumberOfEventMemoryEntries(1u, &count), E_OK);
  // Counts entries, not frames or DTCs: locations 0, 1 and 3.
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(Dem_GetNumberOfEventMemoryEntries(2u, &count), E_OK);
  EXPECT_EQ(count, 1u);
  (void)TakeErrors();
  EXPECT_EQ(Dem_GetNumberOfEventMemoryEntries(3u, &count), E_NOT_OK);
  EXPECT_EQ(Dem_GetNumberOfEventMemoryEntries(1u, nullptr), E_NOT_OK);
  EXPECT_EQ(TakeErrors(), Errors({{0x35u, 0x10u}, {0x35u, 0x11u}}));
}

// ---- event-related readers --------------------------------------------------------

TEST_F(DtcInfo, EventReadersGiveOneDidOrOneRecordOfTheStoredData) {
  StoreBoth();
  uint8 buf[8];
  uint16 size = sizeof buf;
  // Record 0xFF selects the latest frame, frame 2 with speed 0x42. The event readers take the
  // stored entry directly: no pending answer, no main function, and only the DID's data without
  // the header the DTC readers add.
  ASSERT_EQ(Dem_GetEventFreezeFrameData(kFiM1, 0xFFu, FALSE, 0x0457u, buf, &size), E_OK);
  EXPECT_EQ(Bytes(buf, buf + size), Bytes({0x42}));
  size = sizeof buf;
  ASSERT_EQ(Dem_GetEventFreezeFrameDataEx(kFiM1, 1u, 0x0457u, buf, &size), E_OK);
  EXPECT_EQ(Bytes(buf, buf + size), Bytes({0x21}));
  // This variant has no size parameter, so the caller must provide room for the whole DID.
  ASSERT_EQ(Dem_GetEventFreezeFrameDataForRTE(kMsg04, 1u, FALSE, 0x13BBu, buf), E_OK) << "6 bytes fit exactly";
  EXPECT_EQ(Bytes(buf, buf + 6), Bytes({1, 2, 3, 4, 5, 6}));
  ASSERT_EQ(Dem_GetEventExtendedDataRecordForRTE(kMsg04, 0xCAu, buf), E_OK);
  EXPECT_EQ(Bytes(buf, buf + 6), Bytes(6u, 0xFFu));
  size = sizeof buf;
  ASSERT_EQ(Dem_GetEventExtendedDataRecord(kFiM1, 0x04u, buf, &size), E_OK);
  EXPECT_EQ(Bytes(buf, buf + size), Bytes({0x02})) << "occurrence counter of the stored record";
  EXPECT_TRUE(TakeErrors().empty());

  struct Refused {
    const char* what;
    std::function<Std_ReturnType()> call;
    Errors errors;
  };
  // One DID of a frame, or one extended data record, into 8 bytes (or room).
  auto ff = [&](Dem_EventIdType id, uint8 record, boolean total, uint16 did) {
    // The arguments are captured by copy because the call happens later, in the loop, when the
    // parameters of the outer lambda are gone; buf and size are shared by reference.
    return [&, id, record, total, did] {
      // Set inside the call, since an earlier case may have changed the shared size.
      size = 8u;
      return Dem_GetEventFreezeFrameData(id, record, total, did, buf, &size);
    };
  };
  auto ed = [&](Dem_EventIdType id, uint8 record, uint16 room) {
    return [&, id, record, room] {
      size = room;
      return Dem_GetEventExtendedDataRecord(id, record, buf, &size);
    };
  };
  // Makes frame 2 of event 15 uncaptured for the first case; the reads above needed both frames,
  // so this must come after them.
  Rec(1u).FreezeFrameCounter = 1u;
  // Data that is merely absent or does not fit is refused silently. Development errors are kept
  // for arguments that are wrong in themselves: event 0 or 95, a null pointer, or the request for
  // the total record.
  const Refused refused[] = {
      {"frame 2 never captured", ff(kFiM1, 2u, FALSE, 0x0457u), {}},
      {"record 3", ff(kFiM1, 3u, FALSE, 0x0457u), {}},
      {"DID not in the frame", ff(kMsg04, 1u, FALSE, 0x07E5u), {}},
      {"total record", ff(kFiM1, 1u, TRUE, 0x0457u), {{0x31u, 0x00u}}},
      {"not stored", ff(kEvent1, 1u, FALSE, 0x13BBu), {}},
      {"event 0", ff(0u, 1u, FALSE, 0x0457u), {{0x31u, 0x10u}}},
      {"record not in the extended data", ed(kMsg04, 0x37u, 8u), {}},
      {"buffer too small", ed(kMsg04, 0xCAu, 5u), {}},
      {"event 95", ed(95u, 0xCAu, 8u), {{0x30u, 0x10u}}},
      {"null buffer", [&] { return Dem_GetEventExtendedDataRecord(kMsg04, 0xCAu, nullptr, &size); }, {{0x30u, 0x11u}}},
      {"null size", [&] { return Dem_GetEventFreezeFrameData(kFiM1, 1u, FALSE, 0x0457u, buf, nullptr); },
       {{0x31u, 0x11u}}},
  };
  for (const Refused& r : refused) {
    EXPECT_EQ(r.call(), E_NOT_OK) << r.what;
    EXPECT_EQ(TakeErrors(), r.errors) << r.what;
  }
  // The same read succeeded above. Without a seen trigger this reader refuses, whereas the reader
  // by DTC answers OK with size 0.
  Rec(0u).Trigger = 0u;
  EXPECT_EQ(Dem_GetEventExtendedDataRecordForRTE(kMsg04, 0xCAu, buf), E_NOT_OK) << "never captured";
}

TEST_F(DtcInfo, LogAndTraceReadersGiveAllExtendedDataOrTheLatestFrameRaw) {
  StoreBoth();
  uint8 buf[16];
  uint16 size = sizeof buf;
  ASSERT_EQ(Dem_DltGetAllExtendedDataRecords(kFiM1, buf, &size), E_OK);
  // The records come in the order 0x03, 0x04 and without their numbers, so the caller has to know
  // the layout.
  EXPECT_EQ(Bytes(buf, buf + size), Bytes({0x03, 0x02})) << "aging and occurrence counters, read now";
  size = sizeof buf;
  ASSERT_EQ(Dem_DltGetMostRecentFreezeFrameRecordData(kFiM1, buf, &size), E_OK);
  // Only the speed of frame 2, with neither record number nor DID in front.
  EXPECT_EQ(Bytes(buf, buf + size), Bytes({0x42}));
  size = 5u;
  EXPECT_EQ(Dem_DltGetAllExtendedDataRecords(kMsg04, buf, &size), E_NOT_OK) << "6 bytes do not fit";
  EXPECT_EQ(Dem_DltGetAllExtendedDataRecords(kEvent1, buf, &size), E_NOT_OK) << "not stored";
  EXPECT_EQ(Dem_DltGetMostRecentFreezeFrameRecordData(99u, buf, &size), E_NOT_OK);
  EXPECT_EQ(Dem_DltGetMostRecentFreezeFrameRecordData(kFiM1, buf, nullptr), E_NOT_OK);
  Rec(1u).FreezeFrameCounter = 0u;
  size = sizeof buf;
  EXPECT_EQ(Dem_DltGetMostRecentFreezeFrameRecordData(kFiM1, buf, &size), E_NOT_OK) << "no frame";
  // None of these refusals, not even the unknown event 99 or the null size, gives a development
  // error, unlike the other event readers.
  EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(DtcInfo, TheGlobalFaultDetectionCounterFollowsTestedAndFailed) {
  struct Case {
    Dem_UdsStatusByteType byte;
    sint8 fdc;
  };
  // Bit 0x40, not tested this cycle, is looked at first, then bit 0x01, failed. 0x50 has 0x40 set
  // and gives 0; 0x2F is tested and failed, 127; 0x28 is tested and not failed, -128. 0x69 has
  // both bits set and still gives 0.
  for (const Case c : {Case{0x50u, 0}, Case{0x2Fu, 127}, Case{0x28u, -128}, Case{0x69u, 0}}) {
    Dem_AllEventsStatusByte[kTestEvent] = c.byte;
    sint8 fdc = 55;
    EXPECT_EQ(Dem_GlobalGetFaultDetectionCounter(kTestEvent, &fdc), E_OK);
    EXPECT_EQ(fdc, c.fdc) << std::hex << int(c.byte);
  }
  sint8 fdc = 55;
  EXPECT_EQ(Dem_GlobalGetFaultDetectionCounter(0u, &fdc), E_NOT_OK);
  EXPECT_EQ(Dem_GlobalGetFaultDetectionCounter(kTestEvent, nullptr), E_NOT_OK);
  // The start value survives both refusals, so the output is written only for a valid event.
  EXPECT_EQ(fdc, 55);
}
