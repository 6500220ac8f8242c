// Environmental data: the capture layout of an event's extended data and
// freeze frames, the copy into a record by trigger, the UDS and raw forms
// read back, and that nothing is written beyond a buffer that is too small.
#include <cstring>
#include <numeric>
#include <vector>

#include "EvMemFakes.h"

namespace {

using Bytes = std::vector<uint8>;
using Errors = std::vector<demfake::Error>;
// Fills buffers before a call; a byte that still holds it afterwards was not written.
constexpr uint8 kCanary = 0xC5u;
constexpr Dem_EventIdType kEd1Ff1 = 41u;   // 21 + 13 bytes
constexpr Dem_EventIdType kEd2Ff2 = 1u;    // 6 + 6 bytes
constexpr Dem_EventIdType kEd3Ff5 = 10u;   // 2 + 2 x 1 bytes, counters read on retrieval
constexpr Dem_EventIdType kEd2Ff4 = 66u;   // 6 + 8 bytes of time stamps
constexpr Dem_EventIdType kFf6 = 86u;      // speed validity
constexpr Dem_EventIdType kNothing = 19u;  // no environmental data

// A record whose data bytes are 0, 1, 2, ...
Dem_EvMemEventMemoryType Numbered() {
  // The braces zero the rest of the record, counters included. Each data byte equals its own
  // offset, so a returned value tells where it was read: 21 is the first freeze-frame byte of
  // event 41, behind its 21 bytes of extended data.
  Dem_EvMemEventMemoryType r{};
  std::iota(std::begin(r.Data), std::end(r.Data), uint8{0u});
  return r;
}
// The n bytes a reader should return from offset from of a Numbered() record, e.g. Range(9, 6) is
// 9 to 14.
Bytes Range(uint8 from, uint8 n) {
  Bytes b(n);
  std::iota(b.begin(), b.end(), from);
  return b;
}
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) {
    all.insert(all.end(), p.begin(), p.end());
  }
  return all;
}

class Env : public DemEvMemTest {};

}  // namespace

// Follows event 41 from capture to the snapshot read back. Both capture calls get the start of the
// same buffer; the freeze-frame call itself skips the extended data.
TEST_F(Env, Event41CapturesTwentyOneBytesOfExtendedDataThenItsThirteenByteFreezeFrame) {
  // Four spare bytes behind the permitted size hold the canary, so an overrun hits them instead of
  // other stack data.
  uint8 buf[DEM_CFG_ENVMAXSIZE + 4];
  std::memset(buf, kCanary, sizeof buf);
  Dem_EnvCaptureED(kEd1Ff1, buf, DEM_CFG_ENVMAXSIZE);
  Dem_EnvCaptureFF(kEd1Ff1, buf, DEM_CFG_ENVMAXSIZE);
  EXPECT_EQ(Bytes(buf, buf + DEM_CFG_ENVMAXSIZE), Bytes(DEM_CFG_ENVMAXSIZE, 0xFFu)) << "every element a placeholder";
  EXPECT_EQ(buf[DEM_CFG_ENVMAXSIZE], kCanary);
  // One error per element, 8 + 5 = 13, as each element that cannot be read is replaced by 0xFF and
  // reported.
  EXPECT_EQ(TakeErrors(), Errors(13u, {0xA7u, 0x30u})) << "eight elements of extended data, five of the frame";
  EXPECT_EQ(Dem_EnvGetRawSizeOfED(kEd1Ff1), 21u);
  EXPECT_EQ(Dem_EnvGetRawSizeOfFF(kEd1Ff1), 13u);

  const Dem_EvMemEventMemoryType rec = Numbered();
  uint8 out[40];
  // Goes in as the room available and comes back as the length written.
  uint16 size = sizeof out;
  ASSERT_EQ(Dem_EnvRetrieveFF(kEd1Ff1, out, &size, 0u, rec.Data, &rec), DEM_ENV_RECORD_OK);
  // The second byte, 3, counts the DIDs that follow. Each is a two-byte number, high byte first,
  // and its data: 0x07E5 with byte 21, 0x13BB with 22 to 27, 0x0BD7 with 28 to 33.
  const Bytes snapshot = Cat({{0x01, 0x03, 0x07, 0xE5}, Range(21u, 1u), {0x13, 0xBB}, Range(22u, 6u), {0x0B, 0xD7},
                              Range(28u, 6u)});
  EXPECT_EQ(Bytes(out, out + size), snapshot);
  uint16 reported = 0u;
  EXPECT_EQ(Dem_EnvGetSizeOfFF(kEd1Ff1, &reported), DEM_ENV_RECORD_OK);
  // 13 data bytes, 3 x 2 for the DID numbers and 2 in front make 21. That the raw extended data is
  // also 21 bytes long is a coincidence.
  EXPECT_EQ(reported, 21u);
}

TEST_F(Env, SpeedTimeStampAndValidityElementsComeFromTheirSources) {
  struct Case {
    Dem_EventIdType id;
    Bytes frame;  // the freeze-frame bytes behind the extended data
  };
  // The sources must be set before the capture, which samples them. Multi-byte values are stored
  // low byte first, and the time stamp puts the nanoseconds ahead of the seconds.
  SBTLwiRte_Dem_DemReadVehicleSpeed__DATA = 0x21u;
  SBTLwoRte_Dem_SpeedValidity = 0xA1B2u;
  evmemfake::seconds = 0x11223344u;
  evmemfake::nanoseconds = 0x55667788u;
  const Case cases[] = {
      {kEd3Ff5, {0x21}},
      {kFf6, {0xB2, 0xA1}},
      {kEd2Ff4, {0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    uint8 buf[DEM_CFG_ENVMAXSIZE] = {0u};
    Dem_EnvCaptureFF(c.id, buf, sizeof buf);
    // The frame starts right behind the extended data, e.g. at byte 2 for event 10 and byte 6 for
    // event 66.
    const uint16 at = Dem_EnvGetRawSizeOfED(c.id);
    EXPECT_EQ(Bytes(buf + at, buf + at + c.frame.size()), c.frame);
  }
}

TEST_F(Env, ExtendedDataRecordsAreFoundByNumberAndCountersAreReadWhenRetrieved) {
  struct Case {
    const char* what;
    Dem_EventIdType id;
    uint8 number;
    uint8 result;
    Bytes data;
  };
  // Event 41 stores its records in the order 0xD3 (bytes 0 to 1), 0x37 (2), 0x24 (3 to 8), 0xCA (9
  // to 14) and 0x58 (15 to 20). A record is found by its number, and its offset follows from the
  // lengths of those before it.
  const Case cases[] = {
      {"0xCA of event 1", kEd2Ff2, 0xCAu, DEM_ENV_RECORD_OK, Range(0u, 6u)},
      {"0x37 is not event 1's", kEd2Ff2, 0x37u, DEM_ENV_RECORD_WRONG_NUMBER, {}},
      {"0xCA of event 41 behind 0xD3, 0x37, 0x24", kEd1Ff1, 0xCAu, DEM_ENV_RECORD_OK, Range(9u, 6u)},
      {"0xD3 of event 41", kEd1Ff1, 0xD3u, DEM_ENV_RECORD_OK, Range(0u, 2u)},
      {"0x03: the aging counter now", kEd3Ff5, 0x03u, DEM_ENV_RECORD_OK, {7u}},
      {"0x04: the occurrence counter now", kEd3Ff5, 0x04u, DEM_ENV_RECORD_OK, {3u}},
  };
  Dem_EvMemEventMemoryType rec = Numbered();
  // Differ from the data bytes 0 and 1 at the start of the record, so a reader that took the
  // captured bytes instead of the live counters would fail.
  rec.AgingCounter = 7u;
  rec.OccurrenceCounter = 3u;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    uint8 out[8];
    uint16 size = sizeof out;
    ASSERT_EQ(Dem_EnvRetrieveEDR(c.id, c.number, out, &size, rec.Data, &rec), c.result);
    if (c.result == DEM_ENV_RECORD_OK) {
      EXPECT_EQ(Bytes(out, out + size), c.data);
      uint16 reported = 0u;
      EXPECT_EQ(Dem_EnvGetSizeOfEDR(c.id, c.number, &reported), DEM_ENV_RECORD_OK);
      EXPECT_EQ(reported, c.data.size());
    }
  }
  uint8 out[1];
  uint16 size = 1u;
  // Without a record the counter has no source; the read still succeeds and delivers 0.
  ASSERT_EQ(Dem_EnvRetrieveEDR(kEd3Ff5, 0x03u, out, &size, rec.Data, nullptr), DEM_ENV_RECORD_OK);
  EXPECT_EQ(out[0], 0u) << "no record: 0";
  EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(Env, TriggersDecideWhichRecordsACopyRenews) {
  struct Case {
    const char* what;
    Dem_TriggerType current, stored;
    bool renewed0x24, renewed0xCA;
    Dem_TriggerType matching;
  };
  // Record 0x24 is written once, on the first failure, while 0xCA is renewed on each failure.
  // Current 0x02 with stored 0x00 means the failure 0x01 was never served, so both are written and
  // 0x01 is reported as matching. With 0x01 already stored, the same trigger renews nothing.
  const Case cases[] = {
      {"first failure", 0x07u, 0x00u, true, true, 0x01u},
      {"second failure: only the updated record", 0x01u, 0x01u, false, true, 0x01u},
      {"pending rose: catches up a missed failure", 0x02u, 0x00u, true, true, 0x01u},
      {"pending rose after the failure was served", 0x02u, 0x01u, false, false, 0x00u},
      {"no trigger", 0x00u, 0x00u, false, false, 0x00u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    uint8 dest[DEM_EVMEM_DATA_SIZE];
    // Old content is 0x11 and new content 0x22, so one byte per record is enough to tell whether
    // it was renewed.
    std::memset(dest, 0x11u, sizeof dest);
    uint8 src[DEM_CFG_ENVMAXSIZE];
    std::memset(src, 0x22u, sizeof src);
    // The last member is an output: the copy fills in the trigger it acted on, 0 if none.
    Dem_EnvTriggerParamType param{c.current, c.stored, 0u};
    Dem_EnvCopyRawED(kEd1Ff1, dest, sizeof dest, src, &param);
    EXPECT_EQ(dest[3], c.renewed0x24 ? 0x22u : 0x11u) << "0x24 at bytes 3 to 8";
    EXPECT_EQ(dest[9], c.renewed0xCA ? 0x22u : 0x11u) << "0xCA at bytes 9 to 14";
    EXPECT_EQ(dest[21], 0x11u) << "the freeze frame is not touched";
    EXPECT_EQ(param.matchingTrigger, c.matching);
  }
}

// Each case runs on a canary-filled buffer, and every byte from room onwards must survive. Room 0
// demands that nothing at all is written.
TEST_F(Env, NothingIsWrittenBeyondABufferThatIsTooSmall) {
  struct Case {
    const char* what;
    uint16 room;  // bytes the call may use
    std::function<void(uint8*, uint16)> call;
    // Capture and copy calls report an error when refused; the retrieve calls answer only through
    // their return value.
    Errors errors;
  };
  const Dem_EvMemEventMemoryType rec = Numbered();
  // Most limits are short of the need: 20 bytes against 21 of extended data, 30 against 21 + 13 =
  // 34. Slot 1 of event 10 lies at byte 3, behind two bytes and slot 0, and so needs 4. The
  // invalid event gets the full 34, so only its id can be the reason for the refusal.
  const Case cases[] = {
      {"extended data into 20 bytes", 0u, [](uint8* b, uint16) { Dem_EnvCaptureED(kEd1Ff1, b, 20u); }, {{0xABu, 1u}}},
      {"freeze frame into 30 bytes", 0u, [](uint8* b, uint16) { Dem_EnvCaptureFF(kEd1Ff1, b, 30u); }, {{0xACu, 1u}}},
      {"invalid event", 0u, [](uint8* b, uint16) { Dem_EnvCaptureED(0u, b, 34u); }, {{0xABu, 0u}}},
      {"freeze-frame slot 1 into 3 bytes", 0u,
       [&](uint8* b, uint16) { Dem_EnvCopyRawFF(kEd3Ff5, b, 3u, 1u, rec.Data); }, {{0xADu, 0u}}},
      {"extended data copy into 20 bytes", 0u,
       [&](uint8* b, uint16) {
         Dem_EnvTriggerParamType p{0x01u, 0u, 0u};
         Dem_EnvCopyRawED(kEd1Ff1, b, 20u, rec.Data, &p);
       },
       {{0xAFu, 0u}}},
      {"snapshot into 1 byte", 1u,
       [&](uint8* b, uint16 room) {
         uint16 size = room;
         EXPECT_EQ(Dem_EnvRetrieveFF(kEd1Ff1, b, &size, 0u, rec.Data, &rec), DEM_ENV_RECORD_WRONG_SIZE);
         EXPECT_EQ(b[0], kCanary) << "nothing written";
       },
       {}},
      {"snapshot into 10 bytes", 10u,
       [&](uint8* b, uint16 room) {
         uint16 size = room;
         // The first DID ends at byte 5 and the second would end at 13, beyond the 10 allowed.
         // Bytes inside the room may have been written, so only those behind it are checked.
         EXPECT_EQ(Dem_EnvRetrieveFF(kEd1Ff1, b, &size, 0u, rec.Data, &rec), DEM_ENV_RECORD_WRONG_SIZE);
       },
       {}},
      {"record 0xCA into 5 bytes", 5u,
       [&](uint8* b, uint16 room) {
         uint16 size = room;
         EXPECT_EQ(Dem_EnvRetrieveEDR(kEd2Ff2, 0xCAu, b, &size, rec.Data, &rec), DEM_ENV_RECORD_WRONG_SIZE);
       },
       {}},
      {"raw extended data into 20 bytes", 20u,
       [&](uint8* b, uint16 room) {
         uint16 size = room;
         EXPECT_EQ(Dem_EnvRetrieveRawED(kEd1Ff1, b, &size, rec.Data, &rec), E_NOT_OK);
       },
       {}},
      {"raw DID 0x13BB into 5 bytes", 5u,
       [&](uint8* b, uint16 room) {
         uint16 size = room;
         EXPECT_FALSE(Dem_EnvRetrieveRawDid(kEd1Ff1, 0x13BBu, b, &size, 0u, rec.Data, &rec));
         // A refused DID also resets the length to 0, so a caller cannot take the old room for
         // data.
         EXPECT_EQ(size, 0u);
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TakeErrors();
    // Larger than any size passed in, so that an overrun lands in checked canary bytes.
    uint8 buf[64];
    std::memset(buf, kCanary, sizeof buf);
    c.call(buf, c.room);
    EXPECT_EQ(TakeErrors(), c.errors);
    EXPECT_EQ(Bytes(buf + c.room, buf + sizeof buf), Bytes(sizeof buf - c.room, kCanary));
  }
}

TEST_F(Env, RawFormsAndSizesOfTheReaders) {
  const Dem_EvMemEventMemoryType rec = Numbered();
  uint8 out[34];
  uint16 size = sizeof out;
  ASSERT_EQ(Dem_EnvRetrieveRawED(kEd1Ff1, out, &size, rec.Data, &rec), E_OK);
  EXPECT_EQ(Bytes(out, out + size), Range(0u, 21u));
  // Set again before each read, as the previous call replaced the room with its length.
  size = sizeof out;
  ASSERT_EQ(Dem_EnvRetrieveRawFF(kEd3Ff5, out, &size, 1u, rec.Data, &rec), E_OK);
  EXPECT_EQ(Bytes(out, out + size), Bytes{3u}) << "slot 1 behind two bytes and slot 0";
  size = sizeof out;
  ASSERT_TRUE(Dem_EnvRetrieveRawDid(kEd1Ff1, 0x0BD7u, out, &size, 0u, rec.Data, &rec));
  EXPECT_EQ(Bytes(out, out + size), Range(28u, 6u));
  size = sizeof out;
  // 0x0457 is not among the DIDs of event 41.
  EXPECT_FALSE(Dem_EnvRetrieveRawDid(kEd1Ff1, 0x0457u, out, &size, 0u, rec.Data, &rec));
  size = sizeof out;
  EXPECT_TRUE(Dem_EnvRetrieveRawEDR(kEd1Ff1, 0x58u, out, &size, rec.Data, &rec));
  EXPECT_EQ(Bytes(out, out + size), Range(15u, 6u));

  uint16 n = 0u;
  EXPECT_EQ(Dem_EnvGetSizeOfED(kEd1Ff1, &n), DEM_ENV_RECORD_OK);
  EXPECT_EQ(n, 21u);
  EXPECT_EQ(Dem_EnvGetSizeOfFF(kNothing, &n), DEM_ENV_RECORD_WRONG_NUMBER);
  Dem_TriggerType t = 0u;
  // Besides confirming the number, the call hands out the trigger that the record is tied to.
  EXPECT_TRUE(Dem_EnvIsEDRNumberValid(kEd3Ff5, 0x04u, &t));
  EXPECT_EQ(t, DEM_TRIGGER_TESTFAILED);
  EXPECT_FALSE(Dem_EnvIsEDRNumberValid(kEd3Ff5, 0xCAu, &t));
  // Snapshot records beyond the event's freeze frames are not read.
  size = sizeof out;
  EXPECT_EQ(Dem_EnvRetrieveFF(kEd2Ff2, out, &size, 1u, rec.Data, &rec), DEM_ENV_RECORD_WRONG_NUMBER);
  EXPECT_EQ(Dem_EnvRetrieveFF(kNothing, out, &size, 0u, rec.Data, &rec), DEM_ENV_RECORD_WRONG_NUMBER);
  // The list covers the whole test: of the five refused calls above, only one error may result.
  EXPECT_EQ(TakeErrors(), (Errors{{0xA6u, 0u}}));
}
