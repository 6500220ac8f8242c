// What the seed and key functions answer and what the tester gets, for both
// kinds of security row: this file runs in Dcm_test (functions called
// directly) and in Dcm_cs_test (operations reached through the RTE, whose own
// errors have bit 7 set). A refused call changes no counter, delay or level.
#include "DcmTest.h"

namespace {

bool ClientServer() { return Dcm_Dsp_Security[0].usePort == USE_ASYNCH_CLIENT_SERVER; }

class SecaResultTest : public DcmTest {
 protected:
  void SetUp() override {
    DcmTest::SetUp();
    ASSERT_EQ(Exchange(kPhys, {0x10, 0x03}).at(0), 0x50);
    Main(5);  // past the power-on delays
    dcmfake::calls.clear();
  }
  static Bytes Seed() { return Exchange(kPhys, {0x27, 0x01, 0x00}); }
  static Bytes Key() { return Exchange(kPhys, {0x27, 0x02, 1, 2, 3, 4}); }
  static Dcm_SecLevelType Level() {
    Main();
    Dcm_SecLevelType l = 0xEEu;
    (void)Dcm_GetSecurityLevel(&l);
    return l;
  }
};

struct Case {
  const char* what;
  Std_ReturnType result;
  Dcm_NegativeResponseCodeType nrc;  // the function's NRC out
  int pending;                       // calls answering pending first
  uint8 direct;                      // NRC of the answer, function kind
  uint8 clientServer;                // and client-server kind
};

TEST_F(SecaResultTest, ARefusedSeedCallStoresNothing) {
  const Case cases[] = {
      {"bit 7, no NRC", 0x81u, 0x00u, 0, 0x10u, 0x10u},
      {"bit 7 with an NRC", 0x81u, 0x31u, 0, 0x31u, 0x10u},
      {"bit 7 after pending", 0x80u, 0x31u, 2, 0x31u, 0x10u},
      {"refused with an NRC", E_NOT_OK, 0x22u, 0, 0x22u, 0x22u},
      {"refused, no NRC", E_NOT_OK, 0x00u, 0, 0x10u, 0x10u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dcmfake::project.seedResult = c.result;
    dcmfake::project.seedKeyNrc = c.nrc;
    dcmfake::project.pendingCalls = c.pending;
    const int calls = dcmfake::project.seedCalls;
    EXPECT_EQ(Seed(), (Bytes{0x7F, 0x27, ClientServer() ? c.clientServer : c.direct}));
    EXPECT_EQ(dcmfake::project.seedCalls, calls + c.pending + 1);
    EXPECT_EQ(Exchange(kPhys, {0x27, 0x02, 1, 2, 3, 4}), (Bytes{0x7F, 0x27, 0x24}));
  }
  // Nothing was stored as an outstanding seed: the next request asks again.
  dcmfake::project.seedResult = E_OK;
  dcmfake::project.seedKeyNrc = 0u;
  const int calls = dcmfake::project.seedCalls;
  EXPECT_EQ(Seed(), (Bytes{0x67, 0x01, 0x11}));
  EXPECT_EQ(dcmfake::project.seedCalls, calls + 1);
}

TEST_F(SecaResultTest, ARefusedKeyCallCountsNoAttemptAndKeepsTheSeed) {
  const Case cases[] = {
      {"bit 7, no NRC", 0x81u, 0x00u, 0, 0x22u, 0x10u},
      {"bit 7 with an NRC", 0x81u, 0x31u, 0, 0x31u, 0x10u},
      {"bit 7 after pending", 0x80u, 0x00u, 1, 0x22u, 0x10u},
      {"refused with an NRC", E_NOT_OK, 0x33u, 0, 0x33u, 0x33u},
      {"refused, no NRC", E_NOT_OK, 0x00u, 0, 0x22u, 0x22u},
  };
  ASSERT_EQ(Seed(), (Bytes{0x67, 0x01, 0x11}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dcmfake::project.keyResult = c.result;
    dcmfake::project.seedKeyNrc = c.nrc;
    dcmfake::project.pendingCalls = c.pending;
    EXPECT_EQ(Key(), (Bytes{0x7F, 0x27, ClientServer() ? c.clientServer : c.direct}));
    EXPECT_EQ(Dcm_Dsp_Seca[0].FailedAtm_cnt_u8, 0u);
    EXPECT_EQ(Dcm_Dsp_Seca[0].Residual_delay_u32, 2u);  // the power-on delay, not a new one
    EXPECT_EQ(Level(), 0u);
    // The key must follow a seed request again; the seed is still the one given.
    EXPECT_EQ(Key(), (Bytes{0x7F, 0x27, 0x24}));
    const int calls = dcmfake::project.seedCalls;
    EXPECT_EQ(Seed(), (Bytes{0x67, 0x01, 0x11}));
    EXPECT_EQ(dcmfake::project.seedCalls, calls);
  }
  EXPECT_FALSE(dcmfake::Called("DcmAppl_DcmSecaValidKey(0)"));
  EXPECT_FALSE(dcmfake::Called("DcmAppl_DcmSecaInvalidKey(0)"));
  // A key accepted after pending unlocks the level.
  dcmfake::project.keyResult = E_OK;
  dcmfake::project.seedKeyNrc = 0u;
  dcmfake::project.pendingCalls = 2;
  EXPECT_EQ(Key(), (Bytes{0x67, 0x02}));
  EXPECT_EQ(Level(), 1u);
}

TEST_F(SecaResultTest, ASuppressedAnswerIsSentAfterResponsePending) {
  // Without a pending frame the suppress bit holds the positive answer back ...
  EXPECT_EQ(Exchange(kPhys, {0x27, 0x81, 0x00}), Bytes{});
  Main();
  // ... after one the tester waits for the final answer, which must come.
  dcmfake::project.pendingCalls = 12;  // past P2
  ASSERT_EQ(Request(kPhys, {0x27, 0x82, 1, 2, 3, 4}), BUFREQ_OK);
  std::vector<Bytes> answers;
  for (Bytes r = Response(); !r.empty() && answers.size() < 20u; r = Response(1000)) {
    answers.push_back(r);
    if (r != Bytes{0x7F, 0x27, 0x78}) {
      break;
    }
  }
  EXPECT_EQ(answers, (std::vector<Bytes>{{0x7F, 0x27, 0x78}, {0x67, 0x02}}));
  EXPECT_EQ(Level(), 1u);
}

TEST_F(SecaResultTest, AKeyCallPendingPastTheLimitIsCancelled) {
  ASSERT_EQ(Seed(), (Bytes{0x67, 0x01, 0x11}));
  dcmfake::project.pendingCalls = 1000000;
  ASSERT_EQ(Request(kPhys, {0x27, 0x02, 1, 2, 3, 4}), BUFREQ_OK);
  std::vector<Bytes> answers;
  for (Bytes r = Response(); !r.empty() && answers.size() < 20u; r = Response(1000)) {
    answers.push_back(r);
    if (r != Bytes{0x7F, 0x27, 0x78}) {
      break;
    }
  }
  std::vector<Bytes> expected(10u, Bytes{0x7F, 0x27, 0x78});
  expected.push_back(Bytes{0x7F, 0x27, 0x10});
  EXPECT_EQ(answers, expected);
  EXPECT_TRUE(dcmfake::Called("Dcm_CompareKey(2)"));
  EXPECT_EQ(Dcm_Dsp_Seca[0].FailedAtm_cnt_u8, 0u);
  dcmfake::project.pendingCalls = 0;
  EXPECT_EQ(Key(), (Bytes{0x7F, 0x27, 0x24}));
  EXPECT_EQ(Level(), 0u);
}

}  // namespace
