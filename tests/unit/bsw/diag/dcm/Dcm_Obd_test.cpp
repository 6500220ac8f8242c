// The OBD modes on the functional OBD connection against a scripted Dem:
// PIDs byte for byte, the emission-related DTC lists with the filter they
// set, the clear, and the refusals that stay silent.
#include "DcmTest.h"
#include "DemFake.h"
#include "Dem.h"
#include "Dcm_DtcPrv.h"

namespace {

using demfake::dem;

class DcmObdTest : public DcmTest {
 protected:
  void SetUp() override {
    demfake::Reset();
    dem.dtcs = {{0x123456u, 0x08u}, {0x100002u, 0x0Cu, 0x80u, 0u, true}, {0xABCDEFu, 0x2Fu, 0x80u, 0u, true},
                {0x100004u, 0x04u, 0x80u, 0u, true}};
    dem.filterPending = 3;
    DcmTest::SetUp();
  }
  // The answer after any response-pending frames.
  static Bytes Answer(const Bytes& req) {
    EXPECT_EQ(Request(kObd, req), BUFREQ_OK);
    Bytes r = Response();
    int pendings = 0;  // bounded: a service pending for ever would hang the program
    while (r.size() == 3u && r[0] == 0x7F && r[2] == 0x78 && pendings++ < 100) {
      r = Response(600);
    }
    return r;
  }
};

struct Case {
  const char* what;
  Bytes request;
  Bytes response;  // empty: nothing is sent
};

class DcmObdAnswerTest : public DcmObdTest, public ::testing::WithParamInterface<Case> {};

TEST_P(DcmObdAnswerTest, Answers) {
  const Case& c = GetParam();
  EXPECT_EQ(Answer(c.request), c.response) << c.what;
  Main(2);
  EXPECT_TRUE(dcmfake::transmits.empty()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, DcmObdAnswerTest,
    ::testing::Values(
        Case{"PIDs 0x01 to 0x20", {0x01, 0x00}, {0x41, 0x00, 0x00, 0x00, 0x00, 0x01}},
        Case{"PIDs 0x21 to 0x40", {0x01, 0x20}, {0x41, 0x20, 0x00, 0x00, 0x20, 0x00}},
        Case{"both ranges", {0x01, 0x00, 0x20}, {0x41, 0x00, 0x00, 0x00, 0x00, 0x01, 0x20, 0x00, 0x00, 0x20, 0x00}},
        Case{"a range without PIDs is left out", {0x01, 0x00, 0x40}, {0x41, 0x00, 0x00, 0x00, 0x00, 0x01}},
        Case{"a PID whose read fails", {0x01, 0x33}, {}},
        Case{"an unsupported PID", {0x01, 0x34}, {}},
        Case{"availability and data PIDs mixed", {0x01, 0x00, 0x33}, {}},
        Case{"seven PIDs", {0x01, 0x00, 0x20, 0x40, 0x60, 0x80, 0xA0, 0xC0}, {}},
        Case{"no PID", {0x01}, {}},
        Case{"confirmed emission-related DTCs", {0x03}, {0x43, 0x02, 0x10, 0x00, 0xAB, 0xCD}},
        Case{"pending emission-related DTCs", {0x07}, {0x47, 0x03, 0x10, 0x00, 0xAB, 0xCD, 0x10, 0x00}},
        Case{"mode 0x03 with data", {0x03, 0x00}, {}},
        Case{"permanent memory refused by the Dem", {0x0A}, {}},
        Case{"clear", {0x04}, {0x44}},
        Case{"clear with data", {0x04, 0x00}, {}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(DcmObdTest, DtcListsSetTheFilterWithTheUdsFormat) {
  dem.dtcs.clear();
  EXPECT_EQ(Answer({0x03}), (Bytes{0x43, 0x00}));
  EXPECT_EQ(Answer({0x07}), (Bytes{0x47, 0x00}));
  ASSERT_EQ(dem.filters.size(), 2u);
  // mask, kind 2 (emission-related), format 1, origin 1, no severity
  EXPECT_EQ((Bytes{dem.filters[0].mask, dem.filters[0].kind, dem.filters[0].format, dem.filters[0].origin,
                   dem.filters[0].withSeverity}),
            (Bytes{0x08, 2, 1, 1, 1}));
  EXPECT_EQ(dem.filters[1].mask, 0x04);
}

// PIDs that do not all fit the response space refuse the request (0x12),
// never answer with the PIDs that fitted.
TEST_F(DcmObdTest, Mode01OutOfResponseSpaceIsRefused) {
  uint8 req[2] = {0x00, 0x20};
  uint8 res[16] = {};
  for (const uint32 room : {10u, 9u, 4u}) {
    SCOPED_TRACE(room);
    Dcm_MsgContextType ctx{};
    ctx.reqData = req;
    ctx.reqDataLen = 2u;
    ctx.resData = res;
    ctx.resMaxDataLen = room;
    Dcm_NegativeResponseCodeType nrc = 0u;
    const Std_ReturnType r = Dcm_DcmObdMode01(DCM_INITIAL, &ctx, &nrc);
    if (room >= 10u) {
      EXPECT_EQ(r, E_OK);
      EXPECT_EQ(ctx.resDataLen, 10u);
    } else {
      EXPECT_EQ(r, E_NOT_OK);
      EXPECT_EQ(nrc, 0x12u);
    }
  }
}

TEST_F(DcmObdTest, ListTooLongForTheResponseIsRefused) {
  dem.dtcs = demfake::Population(0x80, 0x08u);
  for (demfake::Dtc& d : dem.dtcs) {
    d.emission = true;
  }
  // 128 DTCs do not fit the 7-bit count; the refusal is not a silent one.
  EXPECT_EQ(Answer({0x03}), (Bytes{0x7F, 0x03, 0x22}));
}

TEST_F(DcmObdTest, ClearAllDtcsWithPendingFramesWhileTheDemClears) {
  dem.clearAnswers = {4u, 4u, 4u, 4u, 4u, 4u, 4u, 4u, 0u};
  ASSERT_EQ(Request(kObd, {0x04}), BUFREQ_OK);
  Bytes r = Response();
  EXPECT_EQ(r, (Bytes{0x7F, 0x04, 0x78}));
  EXPECT_EQ(Response(600), Bytes{0x44});
  EXPECT_EQ(dem.clears.back(), (std::pair<uint32, uint8>{0xFFFFFFu, DEM_DTC_FORMAT_OBD}));
  EXPECT_EQ(Dcm_stDspObdMode04State_en, DCM_DSP_MODE04_INIT);
}

TEST_F(DcmObdTest, ClearTheDemRefusesIsAnsweredConditionsNotCorrect) {
  dem.clearAnswers = {3u};
  EXPECT_EQ(Answer({0x04}), (Bytes{0x7F, 0x04, 0x22}));
  EXPECT_TRUE(dcmfake::Called("Det132(6)"));
}

TEST_F(DcmObdTest, ClearThatStaysPendingIsCancelledInTheDem) {
  dem.clearAnswers = {4u};
  ASSERT_EQ(Request(kObd, {0x04}), BUFREQ_OK);
  int pendings = 0;
  Bytes r = Response();
  while (r == Bytes{0x7F, 0x04, 0x78} && pendings < 100) {
    ++pendings;
    r = Response(600);
  }
  EXPECT_EQ(pendings, 10);
  EXPECT_EQ(r, (Bytes{0x7F, 0x04, 0x10}));
  EXPECT_EQ(dem.cancels, 1);
  EXPECT_EQ(Dcm_stDspObdMode04State_en, DCM_DSP_MODE04_INIT);
}

}  // namespace
