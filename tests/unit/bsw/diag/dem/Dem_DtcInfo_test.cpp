// The DTC-side services: the DTC status byte and its service, the DTC
// filter with its evaluation budget and readers, the record readers by DTC
// on their copy made in the Dem cycle, the snapshot-record filter and the
// memory walk, and the event-related readers.
#include <algorithm>
#include <cstring>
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
constexpr uint8 kCanary = 0xC5u;

class DtcInfo : public DemEvMemTest {
 protected:
  void SetUp() override {
    DemEvMemTest::SetUp();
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
    Dem_EvMemEventMemoryType& r = Rec(loc);
    r = Dem_EvMemEventMemoryType{};
    r.Hdr.Data.Status = 0x185Fu;
    r.Hdr.Data.EventId = id;
    std::copy(data.begin(), data.end(), r.Data);
    r.FreezeFrameCounter = frames;
    r.OccurrenceCounter = occurrence;
    r.AgingCounter = aging;
    r.Trigger = trigger;
    r.TimeId = loc + 1u;
    Dem_AllEventsStatusByte[id] = 0x2Fu;
  }
  // The two entries of the system test: event 69 with one frame, event 15
  // with frames at speeds 0x21 and 0x42 and two occurrences.
  static void StoreBoth() {
    Store(0u, kMsg04, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6}, 1u);
    Store(1u, kFiM1, {0xFF, 0xFF, 0x21, 0x42}, 2u, 2u, 3u);
  }
  static std::vector<uint32> ReadAll(Dem_ReturnGetNextFilteredDTCType* last) {
    std::vector<uint32> dtcs;
    for (;;) {
      uint32 dtc = 0u;
      Dem_UdsStatusByteType st = 0u;
      *last = Dem_GetNextFilteredDTC(&dtc, &st);
      if (*last != DEM_FILTERED_OK) {
        return dtcs;
      }
      dtcs.push_back(dtc);
    }
  }
  static uint16 Count() {
    uint16 n = 0xFFFFu;
    EXPECT_EQ(Dem_GetNumberOfFilteredDTC(&n), DEM_NUMBER_OK);
    return n;
  }
};

}  // namespace

TEST_F(DtcInfo, TheDtcByteIsTheOrOfItsEventsWithNotCompletedOnlyWhereNothingFailed) {
  struct Case {
    Dem_UdsStatusByteType event;
    boolean suppressed;
    Dem_UdsStatusByteType dtc;
  };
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
    Dem_AllEventsStatusByte[kEvent1] = c.event;
    Dem_AllEventsState[kEvent1].state =
        static_cast<uint16>(c.suppressed ? DEM_EVTSTATE_SUPPRESSED : 0u);
    EXPECT_EQ(Dem_DtcStatusByteRetrieve(dtc), c.dtc) << std::hex << int(c.event) << " suppressed " << int(c.suppressed);
  }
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
    Dem_UdsStatusByteType out = 0xA5u;
    EXPECT_EQ(Dem_GetStatusOfDTC(c.dtc, c.kind, c.origin, &out), c.result) << std::hex << c.dtc << " " << int(c.origin);
    EXPECT_EQ(out, c.result == DEM_STATUS_OK ? 0x2Fu : 0xA5u);
  }
  EXPECT_EQ(Dem_GetStatusOfDTC(kDtc1, 1u, 1u, nullptr), DEM_STATUS_FAILED);
  EXPECT_TRUE(TakeErrors().empty());
}

// ---- the DTC filter ------------------------------------------------------------

TEST_F(DtcInfo, ConfirmedDtcsAreCountedAfterFourCyclesAndReadWithTheirStatus) {
  StoreBoth();
  ASSERT_EQ(Dem_SetDTCFilter(0x08u, 1u, 1u, 1u, 1u, 0u, 1u), DEM_FILTER_ACCEPTED);
  const Dem_DtcIdType positions[] = {26u, 51u, 76u, 77u};
  for (const Dem_DtcIdType pos : positions) {
    uint16 n = 0xFFFFu;
    EXPECT_EQ(Dem_GetNumberOfFilteredDTC(&n), DEM_NUMBER_PENDING);
    EXPECT_EQ(n, 0xFFFFu);
    Main();
    EXPECT_EQ(Dem_DTCFilter.searchIt, pos) << "25 DTCs a cycle, resumed where the last run stopped";
  }
  EXPECT_EQ(Count(), 2u);
  uint32 dtc = 0u;
  Dem_UdsStatusByteType st = 0u;
  ASSERT_EQ(Dem_GetNextFilteredDTC(&dtc, &st), DEM_FILTERED_OK);
  EXPECT_EQ(std::make_pair(dtc, int(st)), std::make_pair(kDtc44, 0x2F));
  ASSERT_EQ(Dem_GetNextFilteredDTC(&dtc, &st), DEM_FILTERED_OK);
  EXPECT_EQ(std::make_pair(dtc, int(st)), std::make_pair(kDtc69, 0x2F));
  EXPECT_EQ(Dem_GetNextFilteredDTC(&dtc, &st), DEM_FILTERED_NO_MATCHING_ELEMENT);
  EXPECT_EQ(Dem_GetNextFilteredDTC(&dtc, &st), DEM_FILTERED_NO_MATCHING_ELEMENT);
  EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(DtcInfo, AReaderAheadOfTheEvaluationIsToldPendingAndANewFilterRestartsBoth) {
  ASSERT_EQ(Dem_SetDTCFilter(0u, 1u, 1u, 1u, 1u, 0u, 1u), DEM_FILTER_ACCEPTED);
  Dem_ReturnGetNextFilteredDTCType last = 0u;
  EXPECT_TRUE(ReadAll(&last).empty());
  EXPECT_EQ(last, DEM_FILTERED_PENDING) << "nothing evaluated yet";
  Main();
  EXPECT_EQ(ReadAll(&last).size(), 25u);
  EXPECT_EQ(last, DEM_FILTERED_PENDING);
  Main();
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

TEST_F(DtcInfo, ARunOverlappedByANewFilterRecordsNothing) {
  ASSERT_EQ(Dem_SetDTCFilter(0u, 1u, 1u, 1u, 1u, 0u, 1u), DEM_FILTER_ACCEPTED);
  // A new filter arrives while the run evaluates outside the lock.
  int unlocks = 0;
  demfake::onUnlock = [&unlocks] {
    if (Dem_DTCFilter.searchIt == 3u && ++unlocks == 1) {
      (void)Dem_SetDTCFilter(0x08u, 1u, 1u, 1u, 1u, 0u, 1u);
    }
  };
  Dem_DTCFilterMainFunction();
  demfake::onUnlock = nullptr;
  EXPECT_EQ(Dem_DTCFilter.searchIt, 1u) << "the new filter starts from the first DTC";
  EXPECT_EQ(Dem_DTCFilter.numberOfMatchingDTCs, 0u);
  EXPECT_EQ(Dem_DTCFilterMatching[0], 0u) << "the overlapped match is not recorded";
  Dem_DTCFilterMainFunction();
  EXPECT_EQ(Dem_DTCFilter.searchIt, 26u);
}

TEST_F(DtcInfo, AReaderLooksAtFiftyIdsACall) {
  Dem_AllEventsStatusByte[Dem_DtcIdGetFirstEventId(DEM_CFG_NUMBER_OF_DTCS)] = 0x2Fu;
  ASSERT_EQ(Dem_SetDTCFilter(0x08u, 1u, 1u, 1u, 1u, 0u, 1u), DEM_FILTER_ACCEPTED);
  Main(4);
  EXPECT_EQ(Count(), 1u);
  uint32 dtc = 0u;
  Dem_UdsStatusByteType st = 0u;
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
    uint8 withSeverity, severityMask, forFdc;
    sint8 monitorFdc;  // events 10 to 12 (DTCs 66 to 68), debounced in their monitor
    uint16 count;
  };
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
    demfake::monitorFdc = c.monitorFdc;
    ASSERT_EQ(Dem_SetDTCFilter(0u, c.kind, 1u, c.origin, c.withSeverity, c.severityMask, c.forFdc),
              DEM_FILTER_ACCEPTED);
    Main(4);
    EXPECT_EQ(Count(), c.count) << c.what;
  }
  // The other readers give the counter or the severity and unit.
  demfake::monitorFdc = 5;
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
    ASSERT_EQ(Dem_SetDTCFilter(0u, 1u, 1u, 1u, 1u, 0u, 1u), DEM_FILTER_ACCEPTED);
    Main(4);
    EXPECT_EQ(Count(), 76u);
    EXPECT_EQ(Dem_SetDTCFilter(0u, 1u, c.format, c.origin, 1u, 0u, 1u), DEM_WRONG_FILTER);
    EXPECT_EQ(TakeErrors(), c.errors) << int(c.origin);
    EXPECT_EQ(Count(), 0u) << "the old filter's count is gone";
    uint32 dtc = 0u;
    Dem_UdsStatusByteType st = 0u;
    EXPECT_EQ(Dem_GetNextFilteredDTC(&dtc, &st), DEM_FILTERED_NO_MATCHING_ELEMENT);
    Main();
    EXPECT_EQ(Dem_DTCFilter.searchIt, 0u) << "nothing is evaluated";
  }
  ASSERT_EQ(Dem_SetDTCFilter(0u, 1u, 1u, 1u, 1u, 0u, 1u), DEM_FILTER_ACCEPTED);
  Main(4);
  uint32 dtc = 0u;
  EXPECT_EQ(Dem_GetNextFilteredDTCAndFDC(&dtc, nullptr), DEM_FILTERED_NO_MATCHING_ELEMENT);
  EXPECT_EQ(TakeErrors(), Errors({{0x3Bu, 0x11u}}));
  EXPECT_EQ(Dem_GetNumberOfFilteredDTC(nullptr), DEM_NUMBER_FAILED);
  sint8 fdc = 0;
  ASSERT_EQ(Dem_GetNextFilteredDTCAndFDC(&dtc, &fdc), DEM_FILTERED_OK);
  EXPECT_EQ(dtc, kDtc1) << "the refused call took no element";
}
