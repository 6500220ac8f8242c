// The DTC table and its services, the origins, the helpers of the library
// and the component-dependency queries.
#include <cstring>
#include <vector>

#include "DemFakes.h"

using demfake::Error;

// Walks events 1 to 94 and checks that DTC ids and events pair off one to one. Events that map to
// id 0 have no DTC and are skipped: 76 of the 94 have one, so adding or removing a DTC means
// changing that count too.
TEST_F(DemTest, EveryEventMapsToItsDtcAndBack) {
  int withDtc = 0;
  for (Dem_EventIdType e = 1u; e <= 94u; ++e) {
    const Dem_DtcIdType d = Dem_DtcIdFromEventId(e);
    if (d == 0u) {
      continue;
    }
    ++withDtc;
    // ASSERT rather than EXPECT, because the lookups below would otherwise run on an id that the
    // table refuses.
    ASSERT_TRUE(Dem_isDtcIdValid(d)) << e;
    EXPECT_EQ(Dem_DtcIdGetNumberOfEvents(d), 1u) << e;
    EXPECT_EQ(Dem_DtcIdGetFirstEventId(d), e) << e;
    // The round trip from id to code and back only yields the same id if no other entry shares the
    // code.
    EXPECT_EQ(Dem_DtcIdFromDtcCode(Dem_DtcGetCode(d)), d) << "codes are unique: " << e;
  }
  EXPECT_EQ(withDtc, 76);
  EXPECT_EQ(Dem_DtcIdFromDtcCode(0x000000u), 0u);
  EXPECT_EQ(Dem_DtcIdFromDtcCode(0x100015u), 0u);
}

TEST_F(DemTest, DtcOfEventAndAttributes) {
  uint32 dtc = 0u;
  // Runs before StartUp() on purpose: the refusal leaves the first entry, {0x0D, 0x20}, in the
  // error list compared further down.
  EXPECT_EQ(Dem_GetDTCOfEvent(1u, DEM_DTC_FORMAT_UDS, &dtc), E_NOT_OK);
  StartUp();
  struct Case {
    Dem_EventIdType event;
    uint32 code;
  };
  for (const Case c : {Case{1u, 0x100001u}, Case{9u, 0x100009u}, Case{20u, 0x100010u}, Case{69u, 0x100058u},
                       Case{72u, 0x100061u}, Case{76u, 0x100065u}, Case{78u, 0x100067u}, Case{85u, 0x100074u}, Case{87u, 0x100077u},
                       Case{52u, 0x100085u}, Case{10u, 0xFF0011u}, Case{18u, 0xFF0088u}, Case{13u, 0x222222u},
                       Case{19u, 0x000005u}, Case{86u, 0x0001F4u}}) {
    EXPECT_EQ(Dem_GetDTCOfEvent_GeneralEvtInfo(c.event, DEM_DTC_FORMAT_UDS, &dtc), E_OK) << c.event;
    EXPECT_EQ(dtc, c.code) << c.event;
  }
  // Event 25 has no DTC, which is a result of its own (2) and not E_NOT_OK.
  EXPECT_EQ(Dem_GetDTCOfEvent(25u, DEM_DTC_FORMAT_UDS, &dtc), 2u);
  // The OBD format is a known one, so the refusal adds no error, unlike format 7 below.
  EXPECT_EQ(Dem_GetDTCOfEvent(1u, DEM_DTC_FORMAT_OBD, &dtc), E_NOT_OK);
  EXPECT_TRUE(demfake::errors.size() == 1u);  // only the uninitialised call
  EXPECT_EQ(Dem_GetDTCOfEvent(1u, 7u, &dtc), E_NOT_OK);
  EXPECT_EQ(Dem_GetDTCOfEvent(95u, DEM_DTC_FORMAT_UDS, &dtc), E_NOT_OK);
  EXPECT_EQ(Dem_GetDTCOfEvent(1u, DEM_DTC_FORMAT_UDS, nullptr), E_NOT_OK);
  // In call order: uninitialised, unknown format, event 95 just past the last one, null output
  // pointer.
  EXPECT_EQ(TakeErrors(), (std::vector<Error>{{0x0D, 0x20}, {0x0D, 0x10}, {0x0D, 0x10}, {0x0D, 0x11}}));

  // Starts at 0xFF so that the later result 0x00 shows a real write and not a leftover; unit below
  // does the same.
  uint8 severity = 0xFFu;
  EXPECT_EQ(Dem_GetSeverityOfDTC(0x100001u, &severity), E_OK);
  EXPECT_EQ(severity, 0x80u);
  EXPECT_EQ(Dem_GetSeverityOfDTC(0xFF0011u, &severity), E_OK);
  EXPECT_EQ(severity, 0x00u);
  EXPECT_EQ(Dem_GetSeverityOfDTC(0x000000u, &severity), E_NOT_OK);
  uint8 unit = 0xFFu;
  EXPECT_EQ(Dem_GetFunctionalUnitOfDTC(0x100001u, &unit), E_OK);
  EXPECT_EQ(unit, 0u);
  EXPECT_TRUE(Dem_DtcIsImmediateStorage(68u));
  EXPECT_FALSE(Dem_DtcIsImmediateStorage(66u));
  Dem_DTCKindType kind = 0u;
  EXPECT_EQ(Dem_GetDtcKindOfEvent(1u, &kind), E_OK);
  EXPECT_EQ(kind, DEM_DTC_KIND_ALL_DTCS);
  EXPECT_EQ(Dem_GetDtcKindOfEvent(25u, &kind), E_NOT_OK);
  uint8 mask = 0u;
  EXPECT_EQ(Dem_GetDTCStatusAvailabilityMask(&mask), E_OK);
  EXPECT_EQ(mask, 0xFFu);
  EXPECT_EQ(Dem_GetTranslationType(), 2u);
}

TEST_F(DemTest, DtcFaultDetectionCounterIsItsEventsCounter) {
  StartUp();
  // 0x100058 is the code of event 69. The counter is a scaled value and not the raw level: level 5
  // reads as 63.
  Dem_EvtSetDebounceLevel(69u, 5);
  sint8 fdc = 0;
  EXPECT_EQ(Dem_GetDtcFaultDetectionCounter(0x100058u, &fdc), E_OK);
  EXPECT_EQ(fdc, 63);
  EXPECT_EQ(Dem_GetDtcFaultDetectionCounter(0x100015u, &fdc), E_NOT_OK);
  EXPECT_EQ(Dem_GetDtcFaultDetectionCounter(0x100058u, nullptr), E_NOT_OK);
}

TEST_F(DemTest, EventListOfAnInvalidDtcIsEmpty) {
  // 77 is the first id past the 76 valid ones, 0 means no DTC.
  for (Dem_DtcIdType d : {0u, 77u, 0xFFFFu}) {
    Dem_EventIdListIterator it = Dem_EventIdListIteratorNewFromDtcId(d);
    EXPECT_FALSE(Dem_EventIdListIteratorIsValid(&it)) << d;
    // Taking the errors empties the list, so each round expects exactly one entry, from creating
    // the iterator. The retrieve call after it has to stay silent, or its error would turn up in
    // the next round.
    EXPECT_EQ(TakeErrors(), (std::vector<Error>{{0xBD, 0}})) << d;
    EXPECT_EQ(Dem_DtcFaultDetectionRetrieve(d), 0) << d;
  }
  Dem_EventIdListIterator it = Dem_EventIdListIteratorNewFromDtcId(76u);
  ASSERT_TRUE(Dem_EventIdListIteratorIsValid(&it));
  EXPECT_EQ(Dem_EventIdListIteratorCurrent(&it), 86u);
  // The DTC has a single event, so one step already ends the list.
  Dem_EventIdListIteratorNext(&it);
  EXPECT_FALSE(Dem_EventIdListIteratorIsValid(&it));
}

TEST_F(DemTest, OriginsOnlyPrimaryAndMirror) {
  struct Case {
    Dem_DTCOriginType in, rewritten;
    boolean valid;
    uint8 memId;
  };
  for (const Case c : {Case{0u, 4u, FALSE, DEM_EVMEM_INVALID_MEMID}, Case{1u, 1u, TRUE, 0u}, Case{2u, 2u, TRUE, 1u},
                       Case{3u, 3u, FALSE, DEM_EVMEM_INVALID_MEMID}, Case{4u, 4u, FALSE, DEM_EVMEM_INVALID_MEMID}}) {
    // A copy, since the validity check may rewrite its argument: 0 comes back as 4, which is
    // invalid as well, while 1 to 4 stay as they are. The memory id is then looked up with the
    // rewritten value.
    Dem_DTCOriginType o = c.in;
    EXPECT_EQ(Dem_EvMemIsDtcOriginValid(&o), c.valid) << int(c.in);
    EXPECT_EQ(o, c.rewritten);
    EXPECT_EQ(Dem_EvMemGetMemIdForDTCOrigin(o), c.memId) << int(c.in);
  }
  EXPECT_TRUE(Dem_DtcUsesOrigin(1u, DEM_DTC_ORIGIN_MIRROR_MEMORY));
  EXPECT_FALSE(Dem_DtcUsesOrigin(66u, DEM_DTC_ORIGIN_MIRROR_MEMORY));  // event 10: primary only
  EXPECT_TRUE(Dem_DtcUsesOrigin(66u, DEM_DTC_ORIGIN_PRIMARY_MEMORY));
  EXPECT_FALSE(Dem_EventUsesOrigin(25u, DEM_DTC_ORIGIN_PRIMARY_MEMORY));
}

TEST_F(DemTest, ByteSwappingCopiesOneTwoOrFourBytes) {
  const uint8 src[4] = {1, 2, 3, 4};
  uint8 dst[4] = {9, 9, 9, 9};
  // A length of 3 is refused with an error and leaves the destination as it was.
  Dem_ByteSwapping(dst, src, 3u);
  EXPECT_EQ(std::memcmp(dst, "\x09\x09\x09\x09", 4), 0);
  EXPECT_EQ(TakeErrors(), (std::vector<Error>{{0xCF, 0x13}}));
  Dem_ByteSwapping(dst, src, 4u);
  EXPECT_EQ(std::memcmp(dst, "\x04\x03\x02\x01", 4), 0);
  Dem_ByteSwapping(dst, src, 2u);
  // Only the first two bytes are new. The trailing 02 01 is left from the four-byte swap before,
  // which shows that the short copy stops in time.
  EXPECT_EQ(std::memcmp(dst, "\x02\x01\x02\x01", 4), 0);
}

TEST_F(DemTest, ComponentQueriesAreRefused) {
  using Query = Std_ReturnType (*)(Dem_ComponentIdType, boolean*);
  for (Query q : {Dem_GetComponentFailed, Dem_GetComponentFailedItself, Dem_GetComponentSuspicious,
                  Dem_GetComponentSuspiciousItself, Dem_GetComponentUsable, Dem_GetComponentRestrictedUsable,
                  Dem_GetComponentInitialized, Dem_GetComponentAvailable, Dem_GetComponentAreAncestorsInitialized}) {
    // 7 is neither TRUE nor FALSE, so any write by a refused query would show.
    boolean out = 7u;
    EXPECT_EQ(q(1u, &out), E_NOT_OK);
    EXPECT_EQ(out, 7u);
  }
}
