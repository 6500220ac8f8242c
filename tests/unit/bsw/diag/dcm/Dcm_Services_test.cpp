// Requests and their answers byte for byte, the session and security checks
// of the dispatcher, and the sessions the answers leave behind.
#include "DcmTest.h"

namespace {

// One row of the table below; "what" is printed when the row fails, since the generated test name
// carries only an index.
struct Case {
  const char* what;
  PduIdType rx;
  Bytes request;
  Bytes response;  // empty: nothing is sent
};

class DcmAnswerTest : public DcmTest, public ::testing::WithParamInterface<Case> {};

TEST_P(DcmAnswerTest, AnswersInTheDefaultSession) {
  const Case& c = GetParam();
  // An empty response in a row therefore demands silence, not merely the absence of a positive
  // answer.
  EXPECT_EQ(Exchange(c.rx, c.request), c.response) << c.what;
  Main();
  // One more cycle must leave nothing queued, which catches a second frame sent after the expected
  // answer.
  EXPECT_TRUE(dcmfake::transmits.empty()) << c.what;
}

// A positive answer starts with the service id plus 0x40 (0x3E gives 0x7E); a refusal is 0x7F, the
// service id and a reason code. Bit 7 of the sub-function suppresses the positive answer, and
// functional requests get no 0x11 or 0x12 refusal. Session answers end with P2 in ms and P2* in
// units of 10 ms: 00 32 01 F4 is 50 ms and 500 x 10 ms = 5 s.
INSTANTIATE_TEST_SUITE_P(
    Table, DcmAnswerTest,
    ::testing::Values(Case{"tester present", kPhys, {0x3E, 0x00}, {0x7E, 0x00}},
                      Case{"tester present, suppressed", kPhys, {0x3E, 0x80}, {}},
                      Case{"tester present, unknown sub-function", kPhys, {0x3E, 0x01}, {0x7F, 0x3E, 0x12}},
                      Case{"tester present without sub-function", kPhys, {0x3E}, {0x7F, 0x3E, 0x13}},
                      Case{"tester present, a byte too many", kPhys, {0x3E, 0x00, 0x00}, {0x7F, 0x3E, 0x13}},
                      Case{"unknown service", kPhys, {0xBA}, {0x7F, 0xBA, 0x11}},
                      Case{"unknown service, functional", kFunc, {0xBA}, {}},
                      Case{"OBD service on a UDS connection", kPhys, {0x01, 0x00}, {0x7F, 0x01, 0x11}},
                      Case{"extended session", kPhys, {0x10, 0x03}, {0x50, 0x03, 0x00, 0x32, 0x01, 0xF4}},
                      Case{"supplier session", kPhys, {0x10, 0x40}, {0x50, 0x40, 0x00, 0x1E, 0x01, 0x2C}},
                      Case{"session with a byte too many", kPhys, {0x10, 0x03, 0x00}, {0x7F, 0x10, 0x13}},
                      Case{"unknown session", kPhys, {0x10, 0x05}, {0x7F, 0x10, 0x12}},
                      Case{"unknown session, functional", kFunc, {0x10, 0x05}, {}},
                      Case{"reset with a byte too many", kPhys, {0x11, 0x01, 0x00}, {0x7F, 0x11, 0x13}},
                      Case{"test service outside its session", kPhys, {0x38, 0x01}, {0x7F, 0x38, 0x7F}},
                      Case{"clear, a byte missing", kPhys, {0x14, 0xFF, 0xFF}, {0x7F, 0x14, 0x13}},
                      Case{"test service resetting to default", kPhys, {0x39, 0x00}, {0x79}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(DcmTest, SuppressedSessionChangeTakesEffectAndSecurityStaysLocked) {
  // 0x83 is session 0x03 with the suppress bit set, so the change has to work without any frame to
  // confirm.
  EXPECT_EQ(Exchange(kPhys, {0x10, 0x83}), Bytes{});
  Main();
  EXPECT_EQ(Session(), 0x03);
  // The default session answers 0x7F here; 0x33 shows that the session check now passes and the
  // security check refuses.
  EXPECT_EQ(Exchange(kPhys, {0x38, 0x01}), (Bytes{0x7F, 0x38, 0x33}));
}

TEST_F(DcmTest, SessionChecksOfServiceAndSubFunction) {
  ASSERT_EQ(Exchange(kPhys, {0x10, 0x40}).at(0), 0x50);
  Main();
  EXPECT_EQ(Session(), 0x40);
  // 0x2E is allowed in sessions 0x01 to 0x03 only; 0x10 0x42 only from 0x01 and 0x42.
  EXPECT_EQ(Exchange(kPhys, {0x2E, 0xF1, 0x90, 0x00}), (Bytes{0x7F, 0x2E, 0x7F}));
  // 0x7E refuses only the sub-function in this session, whereas 0x7F above refuses the whole
  // service.
  EXPECT_EQ(Exchange(kPhys, {0x10, 0x42}), (Bytes{0x7F, 0x10, 0x7E}));
  EXPECT_EQ(Exchange(kPhys, {0x39, 0x00}), Bytes{0x79});
  Main();
  EXPECT_EQ(Session(), 0x01);
  // Back in the default session the refusal is 0x7F again, not 0x33, so the session is checked
  // before security.
  EXPECT_EQ(Exchange(kPhys, {0x38, 0x01}), (Bytes{0x7F, 0x38, 0x7F}));
}

TEST_F(DcmTest, SessionIsReportedAsTheOldOneUntilTheConfirmationIsProcessed) {
  ASSERT_EQ(Request(kPhys, {0x10, 0x03}), BUFREQ_OK);
  ASSERT_FALSE(Response().empty());
  EXPECT_EQ(Session(), 0x01);
  // The internal index has already moved while Session() still gives 0x01; it is a table index,
  // not the id 0x03.
  EXPECT_EQ(Dcm_DsldGlobal_st.idxActiveSession_u8, 2u);
  Main();
  EXPECT_EQ(Session(), 0x03);
  EXPECT_TRUE(dcmfake::Called("DcmAppl_Switch_DcmDiagnosticSessionControl(2)"));
}

TEST_F(DcmTest, EcuResetAnswersFirstAndResetsAfterTheConfirmation) {
  ASSERT_EQ(Request(kPhys, {0x11, 0x01}), BUFREQ_OK);
  EXPECT_EQ(Response(), (Bytes{0x51, 0x01}));
  // The answer has left, but the reset waits for the next main cycle.
  EXPECT_FALSE(dcmfake::Called("DcmAppl_Switch_DcmExecuteEcuReset(1)"));
  Main();
  // The project hears of the confirmation once, before the reset.
  const auto calls = dcmfake::Take();
  // The recorded number is the service id times 16 plus the result, 0 for a confirmed positive
  // answer: 0x11 gives 272.
  const auto conf = std::find(calls.begin(), calls.end(), "DcmAppl_DcmConfirmation(" + std::to_string(0x11 * 16) + ")");
  const auto reset = std::find(calls.begin(), calls.end(), "DcmAppl_Switch_DcmExecuteEcuReset(1)");
  // Both entries must exist before the order is compared and conf is dereferenced below.
  ASSERT_NE(conf, calls.end());
  ASSERT_NE(reset, calls.end());
  EXPECT_LT(conf, reset);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), *conf), 1);
}

TEST_F(DcmTest, EveryPhysicalConnectionGetsTheNegativeAnswersAFunctionalOneDoesNot) {
  // Without communication on the Ethernet channel, the DoIP request in the loop would be refused
  // at reception.
  Dcm_ComM_FullComModeEntered(kEth);
  Main();
  // Receive PDUs 0 to 4 are physical (the last one a DoIP connection), 5 and up functional.
  for (PduIdType rx : {PduIdType{0u}, PduIdType{4u}}) {
    SCOPED_TRACE(rx);
    EXPECT_EQ(Exchange(rx, {0xBA}), (Bytes{0x7F, 0xBA, 0x11}));
    EXPECT_EQ(Exchange(rx, {0x10, 0x05}), (Bytes{0x7F, 0x10, 0x12}));
    Main(2);
  }
  EXPECT_EQ(Exchange(kFunc, {0xBA}), Bytes{});
}

TEST_F(DcmTest, RefusedProtocolStartAnswersConditionsNotCorrect) {
  // The refusal stays set for both requests, so the second one is turned down like the first.
  dcmfake::project.startProtocol = E_NOT_OK;
  EXPECT_EQ(Exchange(kPhys, {0x3E, 0x00}), (Bytes{0x7F, 0x3E, 0x22}));
  EXPECT_EQ(Exchange(kPhys, {0x10, 0x03}), (Bytes{0x7F, 0x10, 0x22}));
}

}  // namespace
