// ReadDTCInformation, ClearDiagnosticInformation and ControlDTCSetting
// against a scripted Dem: answers byte for byte, what is asked of the Dem,
// lists gathered over several cycles, and the cancels that must leave no Dem
// operation behind.
#include "DcmTest.h"
#include "DemFake.h"
#include "Dem.h"
#include "Dcm_DtcPrv.h"

namespace {

using demfake::dem;

// Seeds the shared scripted Dem before the Dcm starts, then lets a test alter that script and send
// requests through the inherited helpers. Answers come back as whole byte vectors, while the
// fake's logs and flags and the Dcm's own state variables show what happened behind them. A Dem
// left pending leads through response-pending frames, so a helper here collects the final answer
// and the cycles it took. The fixture for service 0x85 further down derives from this one and
// begins each test in session 0x03.
class DcmDtcTest : public DcmTest {
 protected:
  void SetUp() override {
    // The script is filled before DcmTest::SetUp so that whatever start-up asks of the Dem meets
    // this test's data, not that of the test before.
    demfake::Reset();
    // Each entry holds code, status, severity and functional unit. The values differ so that a
    // mask can single out entries: severity mask 0x20 matches only 0x100002, and status mask 0x08
    // matches 0x2F and 0x08 but not 0x50. Only 0x100003 has the trailing flags set, and it is the
    // one found by the mirror and emission-related cases.
    dem.dtcs = {{0x100001u, 0x2Fu, 0x80u, 0x00u}, {0x100002u, 0x08u, 0x20u, 0x01u},
                {0x100003u, 0x50u, 0x40u, 0x02u, true, true}};
    // Keyed by DTC and record number. These bytes appear unchanged after the answer's header, so
    // they already carry the record number, the count of identifiers and the identifier 0x13BB
    // before the six data bytes.
    dem.snapshots[{0x100001u, 0x01u}] = {0x01, 0x01, 0x13, 0xBB, 1, 2, 3, 4, 5, 6};
    // Extended records hold data only; in the answer the record number stands in front of them.
    // They are entered out of numerical order, which gives the ascending-order case in the table
    // something to prove.
    dem.extended[{0x100001u, 0xCAu}] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    dem.extended[{0x100001u, 0x10u}] = {0x07};
    dem.extended[{0x100001u, 0x91u}] = {0x08, 0x09};
    DcmTest::SetUp();
  }
  static Bytes Pending() { return {0x7F, 0x19, 0x78}; }
  // The answer after any response-pending frames; `cycles`: how long it took.
  static Bytes Answer(const Bytes& req, int* cycles = nullptr) {
    EXPECT_EQ(Request(kPhys, req), BUFREQ_OK);
    int total = 0;
    int n = 0;
    Bytes r = Response(40, &n);
    total += n;
    int pendings = 0;  // bounded: a service pending for ever would hang the program
    // Only a three-byte negative response with code 0x78 keeps the loop going. An empty answer
    // fails the size test first, so its bytes are never indexed and it is returned as the result.
    // The later waits are longer because the time allowed after a pending frame, 5 s or 500 ticks
    // of 10 ms, is far above that for the first answer.
    while (r.size() == 3u && r[0] == 0x7F && r[2] == 0x78 && pendings++ < 100) {
      r = Response(600, &n);
      total += n;
    }
    if (cycles != nullptr) {
      *cycles = total;
    }
    return r;
  }
};

struct Case {
  const char* what;
  Bytes request;
  Bytes response;
};

class DcmRdtcAnswerTest : public DcmDtcTest, public ::testing::WithParamInterface<Case> {};

// Two pending reads make the filter-based cases span several cycles. Whatever the answer, a
// refusal included, record updates must be enabled again and the state machine must be back at its
// initial state, or the next request would start in the middle of this one.
TEST_P(DcmRdtcAnswerTest, Answers) {
  const Case& c = GetParam();
  dem.filterPending = 2;
  EXPECT_EQ(Answer(c.request), c.response) << c.what;
  EXPECT_FALSE(dem.recordUpdateDisabled) << c.what;
  EXPECT_EQ(Dcm_DspRDTCState_en, DSP_RDTC_INIT) << c.what;
}

// Positive response to sub-function 0x04 for DTC 0x100001 with its status 0x2F; the snapshot cases
// append the record bytes.
const Bytes kHeader1{0x59, 0x04, 0x10, 0x00, 0x01, 0x2F};
// The first argument is taken by value, so the shared header stays unchanged.
Bytes With(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Expected bytes follow from the three seeded DTCs. Status mask 0x08 matches 0x100001 and
// 0x100002, hence the count 0x0002. Severity mask 0x60 with status mask 0xFF leaves out 0x100001,
// whose severity is 0x80, and gives two entries of six bytes: severity, functional unit, three
// code bytes and status. Severity mask 0x21 is refused because bit 0 is reserved. Extended record
// number 0xFE starts at 0x90, so record 0x10 is missing from that answer while 0xFF includes it.
INSTANTIATE_TEST_SUITE_P(
    Table, DcmRdtcAnswerTest,
    ::testing::Values(
        Case{"list with mask 0 runs no filter", {0x19, 0x02, 0x00}, {0x59, 0x02, 0xFF}},
        Case{"count of confirmed DTCs", {0x19, 0x01, 0x08}, {0x59, 0x01, 0xFF, 0x02, 0x00, 0x02}},
        Case{"count, a byte too many", {0x19, 0x01, 0x08, 0x00}, {0x7F, 0x19, 0x13}},
        Case{"count by severity with a reserved severity bit", {0x19, 0x07, 0x21, 0x08}, {0x7F, 0x19, 0x31}},
        Case{"count by severity", {0x19, 0x07, 0x20, 0x08}, {0x59, 0x07, 0xFF, 0x02, 0x00, 0x01}},
        Case{"count of mirrored DTCs", {0x19, 0x11, 0xFF}, {0x59, 0x11, 0xFF, 0x02, 0x00, 0x01}},
        Case{"count of emission-related DTCs", {0x19, 0x12, 0x40}, {0x59, 0x12, 0xFF, 0x02, 0x00, 0x01}},
        Case{"list of confirmed DTCs",
             {0x19, 0x02, 0x08},
             {0x59, 0x02, 0xFF, 0x10, 0x00, 0x01, 0x2F, 0x10, 0x00, 0x02, 0x08}},
        Case{"list of mirrored DTCs", {0x19, 0x0F, 0xFF}, {0x59, 0x0F, 0xFF, 0x10, 0x00, 0x03, 0x50}},
        Case{"list, a byte missing", {0x19, 0x02}, {0x7F, 0x19, 0x13}},
        Case{"permanent memory is refused by the Dem", {0x19, 0x15}, {0x7F, 0x19, 0x31}},
        Case{"sub-function not in the table", {0x19, 0x05}, {0x7F, 0x19, 0x12}},
        Case{"list with severity",
             {0x19, 0x08, 0x60, 0xFF},
             {0x59, 0x08, 0xFF, 0x20, 0x01, 0x10, 0x00, 0x02, 0x08, 0x40, 0x02, 0x10, 0x00, 0x03, 0x50}},
        Case{"severity of one DTC",
             {0x19, 0x09, 0x10, 0x00, 0x01},
             {0x59, 0x09, 0xFF, 0x80, 0x00, 0x10, 0x00, 0x01, 0x2F}},
        Case{"severity of an unknown DTC", {0x19, 0x09, 0x99, 0x00, 0x01}, {0x7F, 0x19, 0x31}},
        Case{"snapshot record 1", {0x19, 0x04, 0x10, 0x00, 0x01, 0x01},
             With(kHeader1, {0x01, 0x01, 0x13, 0xBB, 1, 2, 3, 4, 5, 6})},
        Case{"all snapshot records", {0x19, 0x04, 0x10, 0x00, 0x01, 0xFF},
             With(kHeader1, {0x01, 0x01, 0x13, 0xBB, 1, 2, 3, 4, 5, 6})},
        Case{"a snapshot record the event has not", {0x19, 0x04, 0x10, 0x00, 0x01, 0x02}, {0x7F, 0x19, 0x31}},
        Case{"snapshot record 0xFE", {0x19, 0x04, 0x10, 0x00, 0x01, 0xFE}, {0x7F, 0x19, 0x31}},
        Case{"four-byte snapshot request", {0x19, 0x04, 0x10, 0x00, 0x01}, {0x7F, 0x19, 0x13}},
        Case{"extended record 0xCA",
             {0x19, 0x06, 0x10, 0x00, 0x01, 0xCA},
             {0x59, 0x06, 0x10, 0x00, 0x01, 0x2F, 0xCA, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        Case{"all extended records in ascending order",
             {0x19, 0x06, 0x10, 0x00, 0x01, 0xFF},
             {0x59, 0x06, 0x10, 0x00, 0x01, 0x2F, 0x10, 0x07, 0x91, 0x08, 0x09, 0xCA, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
              0xFF}},
        Case{"extended records from 0x90", {0x19, 0x06, 0x10, 0x00, 0x01, 0xFE},
             {0x59, 0x06, 0x10, 0x00, 0x01, 0x2F, 0x91, 0x08, 0x09, 0xCA, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        Case{"extended record 0", {0x19, 0x06, 0x10, 0x00, 0x01, 0x00}, {0x7F, 0x19, 0x31}},
        Case{"reserved extended record", {0x19, 0x06, 0x10, 0x00, 0x01, 0xF5}, {0x7F, 0x19, 0x31}},
        Case{"an extended record the event has not", {0x19, 0x06, 0x10, 0x00, 0x01, 0x20}, {0x7F, 0x19, 0x31}},
        Case{"all extended records of a DTC without any", {0x19, 0x06, 0x10, 0x00, 0x02, 0xFF}, {0x7F, 0x19, 0x31}},
        Case{"mirror records of a DTC not mirrored", {0x19, 0x10, 0x10, 0x00, 0x01, 0xCA}, {0x7F, 0x19, 0x31}},
        Case{"snapshot identification", {0x19, 0x03}, {0x59, 0x03, 0x10, 0x00, 0x01, 0x01}},
        Case{"snapshot identification, a byte too many", {0x19, 0x03, 0x00}, {0x7F, 0x19, 0x13}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(DcmDtcTest, FiltersAreSetAsTheSubFunctionAsks) {
  struct Want {
    Bytes request;
    demfake::Filter filter;
  };
  // mask, kind, format, origin, with severity (0 yes, 1 no), severity mask
  const Want wants[] = {{{0x19, 0x01, 0x0C}, {0x0C, 1, 1, 1, 1, 0}},   {{0x19, 0x07, 0xE0, 0x08}, {0x08, 1, 1, 1, 0, 0xE0}},
                        {{0x19, 0x11, 0x08}, {0x08, 1, 1, 2, 1, 0}},   {{0x19, 0x12, 0x08}, {0x08, 2, 1, 1, 1, 0}},
                        {{0x19, 0x02, 0x09}, {0x09, 1, 1, 1, 1, 0}},   {{0x19, 0x0A}, {0x00, 1, 1, 1, 1, 0}},
                        {{0x19, 0x0F, 0x08}, {0x08, 1, 1, 2, 1, 0}},   {{0x19, 0x15}, {0x00, 1, 1, 3, 1, 0}},
                        {{0x19, 0x08, 0x40, 0x08}, {0x08, 1, 1, 1, 0, 0x40}}};
  dem.availability = 0x09u | 0x04u;  // the requested mask is cut to what is available
  for (const Want& w : wants) {
    // Emptying the log for each request lets the size check prove that one request sets exactly
    // one filter.
    dem.filters.clear();
    // Any answer will do here: sub-function 0x15 is refused by the Dem, yet its filter with origin
    // 3 must have been set before that.
    ASSERT_FALSE(Exchange(kPhys, w.request).empty());
    ASSERT_EQ(dem.filters.size(), 1u);
    const demfake::Filter& f = dem.filters[0];
    const uint8 mask = static_cast<uint8>(w.filter.mask & dem.availability);
    // Packing the six filter fields into byte vectors compares them at once, and a mismatch prints
    // both sides with the sub-function.
    EXPECT_EQ((Bytes{f.mask, f.kind, f.format, f.origin, f.withSeverity, f.severityMask}),
              (Bytes{mask, w.filter.kind, 1, w.filter.origin, w.filter.withSeverity, w.filter.severityMask}))
        << int(w.request[1]);
  }
}

TEST_F(DcmDtcTest, AllDtcsAreGatheredTwentyACallIntoOneResponse) {
  dem.dtcs = demfake::Population(76, 0x50u);
  dem.filterPending = 3;
  int cycles = 0;
  const Bytes r = Answer({0x19, 0x0A}, &cycles);
  // Three bytes of response id, sub-function and availability mask, then four per DTC: 3 + 304 =
  // 307.
  ASSERT_EQ(r.size(), 3u + 76u * 4u);
  EXPECT_EQ((Bytes{r[0], r[1], r[2]}), (Bytes{0x59, 0x0A, 0xFF}));
  for (int i = 0; i < 76; ++i) {
    // Codes rise by one from 0x100001, so a chunk that is lost, repeated or placed wrongly shifts
    // the comparison. The last one, i = 75, is 0x10004C at bytes 303 to 305, with its status at
    // 306.
    const uint32 code = 0x100001u + static_cast<uint32>(i);
    EXPECT_EQ((Bytes{r[3u + 4u * i], r[4u + 4u * i], r[5u + 4u * i], r[6u + 4u * i]}),
              (Bytes{static_cast<uint8>(code >> 16), static_cast<uint8>(code >> 8), static_cast<uint8>(code), 0x50}));
  }
  // One call for the filter, three pending reads, then 20 + 20 + 20 + 16.
  EXPECT_GE(cycles, 7);
}

TEST_F(DcmDtcTest, ListThatOutgrowsTheResponseEndsInResponseTooLong) {
  dem.dtcs = demfake::Population(120, 0x08u);  // 2 + 480 bytes against room for 402
  EXPECT_EQ(Answer({0x19, 0x02, 0x08}), (Bytes{0x7F, 0x19, 0x14}));
  // The overflow is met while the list is being gathered, so the machine has to be reset from
  // there; the short request that follows shows that nothing of the long list is left over.
  EXPECT_EQ(Dcm_DspRDTCState_en, DSP_RDTC_INIT);
  EXPECT_EQ(Exchange(kPhys, {0x19, 0x02, 0x00}), (Bytes{0x59, 0x02, 0xFF}));
}

TEST_F(DcmDtcTest, RecordReadThatNeverEndsIsCancelledWithRecordUpdatesBackOn) {
  dem.recordsPending = true;
  ASSERT_EQ(Request(kPhys, {0x19, 0x06, 0x10, 0x00, 0x01, 0xCA}), BUFREQ_OK);
  Bytes r = Response(20);
  // Checked while the read is still pending: updates stay disabled for as long as the Dem is
  // working on the record, so the cancel has something to undo.
  EXPECT_TRUE(dem.recordUpdateDisabled);
  int pendings = 0;
  // The bound stops the test from hanging if the limit on pending frames does not take effect; the
  // count is then compared with the expected ten.
  while (r == Pending() && pendings < 100) {
    ++pendings;
    r = Response(600);
  }
  EXPECT_EQ(pendings, 10);
  EXPECT_EQ(r, (Bytes{0x7F, 0x19, 0x10}));
  EXPECT_FALSE(dem.recordUpdateDisabled);
  EXPECT_EQ(Dcm_DspRDTCState_en, DSP_RDTC_INIT);
  dem.recordsPending = false;
  // With the Dem answering again, another record of the same DTC must be readable, which a
  // leftover state or operation would prevent.
  EXPECT_EQ(Exchange(kPhys, {0x19, 0x06, 0x10, 0x00, 0x01, 0x10}),
            (Bytes{0x59, 0x06, 0x10, 0x00, 0x01, 0x2F, 0x10, 0x07}));
}

TEST_F(DcmDtcTest, ClearAnswersOnceTheDemHasCleared) {
  // One entry is used for each call: 4 means still pending and 0 means cleared, so the service has
  // to ask four times.
  dem.clearAnswers = {4u, 4u, 4u, 0u};
  EXPECT_EQ(Answer({0x14, 0xFF, 0xFF, 0xFF}), Bytes{0x54});
  EXPECT_EQ(dem.clearCalls, 4);
  EXPECT_EQ(dem.clears.back(), (std::pair<uint32, uint8>{0xFFFFFFu, DEM_DTC_FORMAT_UDS}));
  EXPECT_EQ(Dcm_SrvOpstatus_u8, DCM_INITIAL);
  // The status of 0x100001 has gone from 0x2F to 0x50, the two "test not completed" bits that a
  // clear sets.
  EXPECT_EQ(Exchange(kPhys, {0x19, 0x09, 0x10, 0x00, 0x01}),
            (Bytes{0x59, 0x09, 0xFF, 0x80, 0x00, 0x10, 0x00, 0x01, 0x50}));
}

TEST_F(DcmDtcTest, ClearRefusals) {
  const struct {
    Bytes request;
    uint8 check;
    uint8 clear;
    uint8 nrc;
  } cases[] = {{{0x14, 0xFF, 0xFF}, 0u, 0u, 0x13}, {{0x14, 0xFF, 0xFF, 0xFF, 0x00}, 0u, 0u, 0x13},
               {{0x14, 0x12, 0x34, 0x56}, 1u, 0u, 0x31}, {{0x14, 0xFF, 0xFF, 0xFF}, 2u, 0u, 0x31},
               {{0x14, 0xFF, 0xFF, 0xFF}, 3u, 0u, 0x22}, {{0x14, 0xFF, 0xFF, 0xFF}, 0u, 6u, 0x72},
               {{0x14, 0xFF, 0xFF, 0xFF}, 0u, 5u, 0x22}, {{0x14, 0xFF, 0xFF, 0xFF}, 0u, 1u, 0x31}};
  // The first code scripts the check before the clear, the second the clear itself. The two wrong
  // lengths are refused although both would succeed. Check results 1 and 2 give 0x31 and 3 gives
  // 0x22; clear results 6, 5 and 1 give 0x72, 0x22 and 0x31.
  for (const auto& c : cases) {
    dem.checkClearAnswer = c.check;
    dem.clearAnswers = {c.clear};
    EXPECT_EQ(Exchange(kPhys, c.request), (Bytes{0x7F, 0x14, c.nrc})) << int(c.check) << "/" << int(c.clear);
    // Each refusal has to restore the initial operation status, or the next case would enter the
    // service as a continued call.
    EXPECT_EQ(Dcm_SrvOpstatus_u8, DCM_INITIAL);
  }
}

TEST_F(DcmDtcTest, ClearThatStaysPendingIsCancelledAfterTenPendingFrames) {
  dem.clearAnswers = {4u};
  ASSERT_EQ(Request(kPhys, {0x14, 0xFF, 0xFF, 0xFF}), BUFREQ_OK);
  int pendings = 0;
  Bytes r = Response(20);
  const int cancelsBefore = dem.cancels;  // the protocol's start resets the services
  while (r == Bytes{0x7F, 0x14, 0x78} && pendings < 100) {
    ++pendings;
    r = Response(600);
  }
  EXPECT_EQ(pendings, 10);
  EXPECT_EQ(r, (Bytes{0x7F, 0x14, 0x10}));
  // Counted from after the first frame, so exactly one cancel belongs to giving up the clear.
  EXPECT_EQ(dem.cancels - cancelsBefore, 1);
  EXPECT_GT(dem.clearCalls, 10);  // asked again in every cycle
  EXPECT_EQ(Dcm_SrvOpstatus_u8, DCM_INITIAL);
}

class DcmCdtcTest : public DcmDtcTest {
 protected:
  void SetUp() override {
    DcmDtcTest::SetUp();
    // DTC setting is controlled from a non-default session. With at(0), an empty answer fails the
    // test by an exception instead of reading past the end.
    ASSERT_EQ(Exchange(kPhys, {0x10, 0x03}).at(0), 0x50);
    Main();
    // Calls made while starting up and changing session are dropped, so the log compared later
    // holds only what service 0x85 caused.
    dem.appl.clear();
  }
};

TEST_F(DcmCdtcTest, OffAndOnAndTheRefusals) {
  EXPECT_EQ(Exchange(kPhys, {0x85, 0x02}), (Bytes{0xC5, 0x02}));
  EXPECT_FALSE(dem.dtcSettingOn);
  EXPECT_FALSE(Dcm_DspCDTCStatus_b);
  EXPECT_EQ(Exchange(kPhys, {0x85, 0x01}), (Bytes{0xC5, 0x01}));
  EXPECT_TRUE(dem.dtcSettingOn);
  // Switching off makes the first call alone; switching on makes the other two, in this order.
  EXPECT_EQ(dem.appl, (std::vector<std::string>{"EnableStatus(0)", "EnableStatus(1)", "EnableDTCSetting(0)"}));
  EXPECT_EQ(Exchange(kPhys, {0x85, 0x02, 0x00}), (Bytes{0x7F, 0x85, 0x13}));
  EXPECT_EQ(Exchange(kPhys, {0x85, 0x03}), (Bytes{0x7F, 0x85, 0x12}));
  // Refusals scripted in the Dem: a wrong DTC group becomes 0x31, the other failure 0x22. Neither
  // may leave the setting off, which the last check confirms.
  dem.dtcSettingAnswer = DEM_CONTROL_DTC_WRONG_DTCGROUP;
  EXPECT_EQ(Exchange(kPhys, {0x85, 0x02}), (Bytes{0x7F, 0x85, 0x31}));
  dem.dtcSettingAnswer = 1u;
  EXPECT_EQ(Exchange(kPhys, {0x85, 0x02}), (Bytes{0x7F, 0x85, 0x22}));
  EXPECT_TRUE(dem.dtcSettingOn);
}

TEST_F(DcmCdtcTest, BackOnWithTheDefaultSession) {
  ASSERT_EQ(Exchange(kPhys, {0x85, 0x02}), (Bytes{0xC5, 0x02}));
  ASSERT_EQ(Exchange(kPhys, {0x10, 0x01}).at(0), 0x50);
  Main();
  EXPECT_TRUE(dem.dtcSettingOn);
  EXPECT_TRUE(Dcm_DspCDTCStatus_b);
}

TEST_F(DcmCdtcTest, BackOnInASessionWithout0x85) {
  ASSERT_EQ(Exchange(kPhys, {0x85, 0x02}), (Bytes{0xC5, 0x02}));
  // Entering the same session again is a session change too, but 0x85 is still allowed there, so
  // the setting must survive it.
  ASSERT_EQ(Exchange(kPhys, {0x10, 0x03}).at(0), 0x50);  // 0x03 again: stays off
  Main();
  EXPECT_FALSE(dem.dtcSettingOn);
  ASSERT_EQ(Exchange(kPhys, {0x10, 0x40}).at(0), 0x50);
  Main();
  EXPECT_TRUE(dem.dtcSettingOn);
}

TEST_F(DcmCdtcTest, BackOnWhenS3Expires) {
  ASSERT_EQ(Exchange(kPhys, {0x85, 0x02}), (Bytes{0xC5, 0x02}));
  // S3 is 5 s, or 500 cycles of 10 ms. After 490 cycles the session still holds; 20 more pass the
  // limit.
  Main(490);
  EXPECT_FALSE(dem.dtcSettingOn);
  Main(20);
  EXPECT_EQ(Session(), 0x01);
  EXPECT_TRUE(dem.dtcSettingOn);
}

TEST_F(DcmCdtcTest, BackOnWhenTheProjectRuleRefuses) {
  ASSERT_EQ(Exchange(kPhys, {0x85, 0x02}), (Bytes{0xC5, 0x02}));
  // Cycles alone do not bring the setting back while the project rule agrees.
  Main(3);
  EXPECT_FALSE(dem.dtcSettingOn);
  dem.modeRule = E_NOT_OK;
  dem.appl.clear();
  Main();
  EXPECT_TRUE(dem.dtcSettingOn);
  // The same two calls as for an explicit switch-on, made without any request and without leaving
  // session 0x03.
  EXPECT_EQ(dem.appl, (std::vector<std::string>{"EnableStatus(1)", "EnableDTCSetting(0)"}));
  EXPECT_EQ(Session(), 0x03);
}

TEST_F(DcmCdtcTest, BackOnWhenOBDPreemptsTheUdsProtocol) {
  ASSERT_EQ(Exchange(kPhys, {0x85, 0x02}), (Bytes{0xC5, 0x02}));
  Main();
  ASSERT_EQ(Request(kObd, {0x01, 0x00}), BUFREQ_OK);
  EXPECT_EQ(Response(5), (Bytes{0x41, 0x00, 0x00, 0x00, 0x00, 0x01}));
  // Checked right after the OBD answer, with no further cycle: taking over the protocol must
  // itself restore the setting.
  EXPECT_TRUE(dem.dtcSettingOn);
}

}  // namespace
