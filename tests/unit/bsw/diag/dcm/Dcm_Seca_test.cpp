// SecurityAccess over the real dispatcher with recording seed and key
// functions: sequences, lengths, failed-attempt counters, delays, the lock
// and when the level changes.
#include "DcmTest.h"

namespace {

class SecaTest : public DcmTest {
 protected:
  void SetUp() override {
    DcmTest::SetUp();
    ASSERT_EQ(Exchange(kPhys, {0x10, 0x03}).at(0), 0x50);
    Main(5);  // past the power-on delays
    dcmfake::calls.clear();
  }
  // The active level once the main function has handled any confirmation.
  static uint8 Level() {
    Main();
    Dcm_SecLevelType l = 0xEEu;
    (void)Dcm_GetSecurityLevel(&l);
    return l;
  }
  // The negative response code of a request, 0 for a positive answer.
  static uint8 Nrc(const Bytes& req) {
    const Bytes r = Exchange(kPhys, req);
    EXPECT_FALSE(r.empty());
    return (r.size() == 3u && r[0] == 0x7F) ? r[2] : 0u;
  }
  static uint8 WrongKey(uint8 seedSub, size_t keyLen) {
    dcmfake::project.keyResult = DCM_E_COMPARE_KEY_FAILED;
    Main(3);  // past level 2's short delay
    EXPECT_EQ(Nrc({0x27, seedSub, 0x00}), 0u);
    return Key(seedSub, keyLen);
  }
  static uint8 Key(uint8 seedSub, size_t keyLen) {
    Bytes key(keyLen + 2u, 0xAAu);
    key[0] = 0x27;
    key[1] = static_cast<uint8>(seedSub + 1u);
    return Nrc(key);
  }
};

TEST_F(SecaTest, SeedThenKeyUnlocksAndARepeatedSeedRequestGetsTheSameSeed) {
  EXPECT_EQ(Exchange(kPhys, {0x27, 0x01, 0x00}), (Bytes{0x67, 0x01, 0x11}));
  EXPECT_EQ(Exchange(kPhys, {0x27, 0x01, 0x00}), (Bytes{0x67, 0x01, 0x11}));
  EXPECT_EQ(dcmfake::project.seedCalls, 1);
  EXPECT_EQ(Exchange(kPhys, {0x27, 0x02, 1, 2, 3, 4}), (Bytes{0x67, 0x02}));
  EXPECT_EQ(Level(), 1u);
  EXPECT_TRUE(dcmfake::Called("DcmAppl_DcmSecaValidKey(0)"));
  // Unlocked: zero seed, and no key expected afterwards.
  EXPECT_EQ(Exchange(kPhys, {0x27, 0x01, 0x00}), (Bytes{0x67, 0x01, 0x00}));
  EXPECT_EQ(Nrc({0x27, 0x02, 1, 2, 3, 4}), 0x24u);
  // Level 2 with its two-byte seed and key.
  EXPECT_EQ(Exchange(kPhys, {0x27, 0x03, 0x00}), (Bytes{0x67, 0x03, 0x11, 0x22}));
  EXPECT_EQ(Exchange(kPhys, {0x27, 0x04, 9, 9}), (Bytes{0x67, 0x04}));
  EXPECT_EQ(Level(), 2u);
  // A session change locks; the seed of a level is new once its key was accepted.
  ASSERT_EQ(Exchange(kPhys, {0x10, 0x03}).at(0), 0x50);
  EXPECT_EQ(Level(), 0u);
  EXPECT_EQ(Exchange(kPhys, {0x27, 0x01, 0x00}), (Bytes{0x67, 0x01, 0x11}));
  EXPECT_EQ(dcmfake::project.seedCalls, 3);
}

TEST_F(SecaTest, MalformedAndOutOfSequenceRequestsAreRefused) {
  struct Case {
    Bytes req;
    uint8 nrc;
  };
  const Case cases[] = {
      {{0x27, 0x01}, 0x13},                    // no access-data record
      {{0x27, 0x01, 0x00, 0x00}, 0x13},        // record too long
      {{0x27, 0x02, 0, 0, 0, 0}, 0x24},        // key before any seed
      {{0x27, 0x09, 0x00}, 0x12},              // level 5 has no row
      {{0x27, 0x0A, 0, 0}, 0x12},
      {{0x27, 0x04, 0, 0}, 0x24},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Nrc(c.req), c.nrc) << "request byte 1: " << int(c.req[1]);
  }
  // A key of the wrong length, or for another level than the seed, is refused
  // and the seed must be asked for again.
  ASSERT_EQ(Nrc({0x27, 0x01, 0x00}), 0u);
  EXPECT_EQ(Nrc({0x27, 0x02, 1, 2, 3}), 0x13u);
  EXPECT_EQ(Nrc({0x27, 0x02, 1, 2, 3, 4}), 0x24u);
  ASSERT_EQ(Nrc({0x27, 0x01, 0x00}), 0u);
  EXPECT_EQ(Nrc({0x27, 0x04, 1, 2}), 0x24u);
  EXPECT_EQ(dcmfake::project.keyCalls, 0);
  EXPECT_EQ(Level(), 0u);
  // A sub-function the table lacks resets the remembered seed as well.
  ASSERT_EQ(Nrc({0x27, 0x01, 0x00}), 0u);
  EXPECT_EQ(Nrc({0x27, 0x05, 0x00}), 0x12u);
  EXPECT_EQ(Nrc({0x27, 0x02, 1, 2, 3, 4}), 0x24u);
}

class SecaStart : public DcmTest {};

TEST_F(SecaStart, RefusedOutsideTheExtendedSession) {
  EXPECT_EQ(Exchange(kPhys, {0x27, 0x01, 0x00}), (Bytes{0x7F, 0x27, 0x7F}));
}

// Wrong keys per level: the answers in order, then what a seed request gets
// during and after the delay. Level 1 delays from the third wrong key on and
// never locks; level 2 delays from the second and locks at the third.
TEST_F(SecaTest, WrongKeysCountDelayAndLock) {
  struct Case {
    uint8 seedSub;
    size_t keyLen;
    Bytes answers;        // to the wrong keys in order
    uint8 seedAfter;      // NRC of a seed request right after the last one
    uint8 seedLater;      // and after the delay (and a session change)
    const char* locked;   // the project callback of a lock, or nullptr
  };
  const Case cases[] = {
      {0x01, 4, {0x35, 0x35, 0x36}, 0x37, 0x00, nullptr},
      {0x03, 2, {0x35, 0x36, 0x36}, 0x36, 0x36, "DcmAppl_DcmSecurityLevelLocked(1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.seedSub));
    dcmfake::Reset();
    Dcm_Init();
    Dcm_ComM_FullComModeEntered(kCan);
    Main();
    ASSERT_EQ(Exchange(kPhys, {0x10, 0x03}).at(0), 0x50);
    Main(5);
    for (const uint8 nrc : c.answers) {
      EXPECT_EQ(WrongKey(c.seedSub, c.keyLen), nrc);
    }
    EXPECT_EQ(Nrc({0x27, c.seedSub, 0x00}), c.seedAfter);
    Main(20);
    ASSERT_EQ(Exchange(kPhys, {0x10, 0x03}).at(0), 0x50);
    EXPECT_EQ(Nrc({0x27, c.seedSub, 0x00}), c.seedLater);
    EXPECT_EQ(c.locked != nullptr && dcmfake::Called(c.locked), c.locked != nullptr);
    EXPECT_EQ(Level(), 0u);
  }
}

TEST_F(SecaTest, EveryWrongKeyAfterTheDelayArmsItAgainAndAValidKeyClearsTheCount) {
  for (const uint8 nrc : {0x35, 0x35, 0x36}) {
    ASSERT_EQ(WrongKey(0x01, 4), nrc);
  }
  Main(11);
  EXPECT_EQ(WrongKey(0x01, 4), 0x36u);  // the fourth
  EXPECT_EQ(Nrc({0x27, 0x01, 0x00}), 0x37u);
  Main(11);
  dcmfake::project.keyResult = E_OK;
  ASSERT_EQ(Nrc({0x27, 0x01, 0x00}), 0u);
  ASSERT_EQ(Nrc({0x27, 0x02, 1, 2, 3, 4}), 0u);
  ASSERT_EQ(Exchange(kPhys, {0x10, 0x03}).at(0), 0x50);
  EXPECT_EQ(WrongKey(0x01, 4), 0x35u);
  // The counter stops at its top; the delay end stops at the timer's top.
  Dcm_Dsp_Seca[0].FailedAtm_cnt_u8 = 0xFFu;
  ASSERT_EQ(Nrc({0x27, 0x01, 0x00}), 0u);
  Dcm_Dsp_SecaGlobaltimer_u32 = 0xFFFFFFF8u;
  EXPECT_EQ(Key(0x01, 4), 0x36u);
  EXPECT_EQ(Dcm_Dsp_Seca[0].FailedAtm_cnt_u8, 0xFFu);
  EXPECT_EQ(Dcm_Dsp_Seca[0].Residual_delay_u32, 0xFFFFFFFFu);
  EXPECT_EQ(Nrc({0x27, 0x01, 0x00}), 0x37u);
}

// A tester asking for a seed in every cycle after the wrong key that started
// the delay is refused until the delay's last cycle and served in it.
TEST_F(SecaTest, TheDelayEndsExactlyItsTimeAfterTheKeyThatStartedIt) {
  const struct {
    uint8 seedSub;
    size_t keyLen;
    int wrongKeys;  // the last of them starts the delay
    int cycles;     // the delay: 100 ms at level 1, 20 ms at level 2
  } cases[] = {{0x01, 4, 3, 10}, {0x03, 2, 2, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.seedSub));
    SetUp();
    for (int i = 1; i < c.wrongKeys; ++i) {
      ASSERT_EQ(WrongKey(c.seedSub, c.keyLen), 0x35u);
    }
    ASSERT_EQ(WrongKey(c.seedSub, c.keyLen), 0x36u);
    int cycles = 0;
    Bytes answer;
    do {
      ASSERT_EQ(Request(kPhys, {0x27, c.seedSub, 0x00}), BUFREQ_OK);
      int waited = 0;
      answer = Response(20, &waited);
      cycles += waited;
      if (answer.at(0) == 0x7F) {
        ASSERT_EQ(answer, (Bytes{0x7F, 0x27, 0x37})) << "after " << cycles << " cycles";
      }
    } while (answer.at(0) == 0x7F && cycles < 100);
    EXPECT_EQ(answer.at(0), 0x67u);
    EXPECT_EQ(cycles, c.cycles);
  }
}

TEST_F(SecaTest, LevelChangesOnlyAtTheConfirmationOfThePositiveKeyResponse) {
  ASSERT_EQ(Nrc({0x27, 0x01, 0x00}), 0u);
  ASSERT_EQ(Request(kPhys, {0x27, 0x02, 1, 2, 3, 4}), BUFREQ_OK);
  for (int i = 0; i < 5 && dcmfake::transmits.empty(); ++i) {
    Main();
  }
  ASSERT_FALSE(dcmfake::transmits.empty());
  EXPECT_EQ(Level(), 0u);  // response on its way, not confirmed
  EXPECT_EQ(Response(), (Bytes{0x67, 0x02}));
  EXPECT_EQ(Level(), 1u);

  // A negative response drops a pending change; nothing applies it later.
  Dcm_DspChgSecLevel_b = TRUE;
  Dcm_DspSecAccType_u8 = 0x03u;
  Dcm_Dsp_SecaChgSecurity(DCM_RES_NEG_OK);
  EXPECT_FALSE(Dcm_DspChgSecLevel_b);
  Dcm_Dsp_SecaChgSecurity(DCM_RES_POS_OK);
  EXPECT_EQ(Level(), 1u);
}

TEST_F(SecaTest, ASeedResponseCarriesNoBytesOfAnEarlierResponse) {
  // Leave bytes in the response buffer, then a seed function that writes
  // only the first of the two seed bytes.
  dcmfake::project.seed[0] = 0x77u;
  dcmfake::project.seed[1] = 0x88u;
  ASSERT_EQ(Exchange(kPhys, {0x27, 0x03, 0x00}), (Bytes{0x67, 0x03, 0x77, 0x88}));
  ASSERT_EQ(Exchange(kPhys, {0x27, 0x04, 9, 9}), (Bytes{0x67, 0x04}));
  ASSERT_EQ(Exchange(kPhys, {0x10, 0x03}).at(0), 0x50);
  dcmfake::project.seed[0] = 0x44u;
  dcmfake::project.seedWritten = 1u;
  EXPECT_EQ(Exchange(kPhys, {0x27, 0x03, 0x00}), (Bytes{0x67, 0x03, 0x44, 0x00}));
}

TEST_F(SecaStart, DelaysAtStartFollowTheFailedAttempts) {
  // Row 0: below its attempts-before-delay: the power-on delay (2).
  // Row 1: at its limit: the larger of power-on (1) and delay (2), from now.
  // Row 3: count 6 reaches its limit: larger of 4 and 2, from now.
  Dcm_Dsp_SecaGlobaltimer_u32 = 100u;
  const uint8 counts[DCM_NUM_SECURITY_ROWS] = {0u, 2u, 0u, 6u};
  for (uint8 i = 0u; i < DCM_NUM_SECURITY_ROWS; ++i) {
    Dcm_Dsp_Seca[i].FailedAtm_cnt_u8 = counts[i];
  }
  Dcm_Dsp_SecaPowerOnDelayIni();
  EXPECT_EQ(Dcm_Dsp_Seca[0].Residual_delay_u32, 2u);
  EXPECT_EQ(Dcm_Dsp_Seca[1].Residual_delay_u32, 102u);
  EXPECT_EQ(Dcm_Dsp_Seca[2].Residual_delay_u32, 3u);
  EXPECT_EQ(Dcm_Dsp_Seca[3].Residual_delay_u32, 104u);
}

TEST_F(SecaStart, ASeedRequestBeforeThePowerOnDelayHasRunIsRefused) {
  EXPECT_EQ(Dcm_Dsp_Seca[0].Residual_delay_u32, 2u);  // set by the start
  Dcm_Dsp_Seca[0].Residual_delay_u32 = 50u;           // as if it were longer
  ASSERT_EQ(Exchange(kPhys, {0x10, 0x03}).at(0), 0x50);
  EXPECT_EQ(Exchange(kPhys, {0x27, 0x01, 0x00}), (Bytes{0x7F, 0x27, 0x37}));
  Main(50);
  EXPECT_EQ(Exchange(kPhys, {0x27, 0x01, 0x00}), (Bytes{0x67, 0x01, 0x11}));
}

}  // namespace
