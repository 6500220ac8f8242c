// Periodic identifiers and dynamically defined DIDs through the real
// dispatcher: the scheduler's slots and rates, the periodic messages and
// their confirmation timeout, and definitions by identifier and by memory.
#include "DcmTest.h"
#include "DidFakes.h"
#include "Dcm_Dddi.h"

namespace {

class PeriodicTest : public DcmTest {
 protected:
  void SetUp() override {
    didfake::Reset();
    DcmTest::SetUp();
  }
  static void Extended() { ASSERT_EQ(Exchange(kPhys, {0x10, 0x03}).at(0), 0x50); }
  static void UnlockLevel1() {
    Extended();
    Main(5);  // past the power-on delays
    ASSERT_EQ(Exchange(kPhys, {0x27, 0x01, 0x00}).at(0), 0x67);
    ASSERT_EQ(Exchange(kPhys, {0x27, 0x02, 0x55, 0x55, 0x55, 0x55}).at(0), 0x67);
  }
  // The next periodic message and the cycles it took to come.
  static Bytes Periodic(int* waited, int limit = 40) { return Response(limit, waited); }
};

const Bytes kF211{0x6A, 0x11, 0xA5, 0xA6, 0xA7, 0xA8};

TEST_F(PeriodicTest, ASlotSendsFromTheNextCycleAtItsRateUntilStopped) {
  Extended();
  ASSERT_EQ(Exchange(kPhys, {0x2A, 0x02, 0x11}), (Bytes{0x6A}));
  int waited = 0;
  EXPECT_EQ(Periodic(&waited), kF211);
  EXPECT_EQ(waited, 1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Periodic(&waited), kF211);
    EXPECT_EQ(waited, 8);  // medium rate: 80 ms
  }
  // The same identifier at the fast rate keeps its slot.
  ASSERT_EQ(Exchange(kPhys, {0x2A, 0x03, 0x11}), (Bytes{0x6A}));
  EXPECT_EQ(Dcm_NumOfActivePeriodicId_u8, 1u);
  EXPECT_EQ(Periodic(&waited), kF211);
  EXPECT_EQ(waited, 1);
  EXPECT_EQ(Periodic(&waited), kF211);
  EXPECT_EQ(waited, 4);
  // A request in between is answered; the stream goes on after it.
  EXPECT_EQ(Exchange(kPhys, {0x3E, 0x00}), (Bytes{0x7E, 0x00}));
  EXPECT_EQ(Periodic(&waited), kF211);
  EXPECT_LE(waited, 4);
  ASSERT_EQ(Exchange(kPhys, {0x2A, 0x04, 0x11}), (Bytes{0x6A}));
  EXPECT_EQ(Periodic(&waited, 40), Bytes{});
  EXPECT_EQ(Dcm_NumOfActivePeriodicId_u8, 0u);
}

TEST_F(PeriodicTest, RequestsThatAreRefused) {
  EXPECT_EQ(Exchange(kPhys, {0x2A, 0x02, 0x11}), (Bytes{0x7F, 0x2A, 0x7F}));  // default session
  Extended();
  const struct {
    Bytes request;
    uint8 nrc;
  } cases[] = {
      {{0x2A, 0x05, 0x11}, 0x31},                    // no such transmission mode
      {{0x2A, 0x01}, 0x13},                          // a start without identifier
      {{0x2A, 0x01, 0x11, 0x00, 0x01, 0x02}, 0x13},  // more than three identifiers
      {{0x2A, 0x01, 0x55}, 0x31},                    // 0xF255 does not exist
      {{0x2A, 0x01, 0x00}, 0x31},                    // 0xF200 holds no definition
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Exchange(kPhys, c.request), (Bytes{0x7F, 0x2A, c.nrc})) << int(c.request[1]);
  }
  EXPECT_EQ(Dcm_NumOfActivePeriodicId_u8, 0u);
  EXPECT_EQ(Response(20), Bytes{});
}

TEST_F(PeriodicTest, FallingBackToTheDefaultSessionStopsEverySlot) {
  Extended();
  ASSERT_EQ(Exchange(kPhys, {0x2A, 0x03, 0x11}), (Bytes{0x6A}));
  int waited = 0;
  ASSERT_EQ(Periodic(&waited), kF211);
  ASSERT_EQ(Exchange(kPhys, {0x10, 0x01}).at(0), 0x50);
  EXPECT_EQ(Response(40), Bytes{});
  EXPECT_EQ(Dcm_NumOfActivePeriodicId_u8, 0u);
  // S3 does the same.
  Extended();
  ASSERT_EQ(Exchange(kPhys, {0x2A, 0x03, 0x11}), (Bytes{0x6A}));
  ASSERT_EQ(Periodic(&waited), kF211);
  for (int i = 0; i < 600 && Session() != 0x01; ++i) {
    (void)Response(1);
  }
  ASSERT_EQ(Session(), 0x01);
  EXPECT_EQ(Response(40), Bytes{});
  EXPECT_EQ(Dcm_NumOfActivePeriodicId_u8, 0u);
}

TEST_F(PeriodicTest, AnUnconfirmedMessageStopsItsSlotAfterTheTimeout) {
  Extended();
  ASSERT_EQ(Exchange(kPhys, {0x2A, 0x03, 0x11}), (Bytes{0x6A}));
  dcmfake::calls.clear();
  int n = 0;
  while (dcmfake::transmits.empty() && n++ < 10) {
    Main();
  }
  ASSERT_EQ(dcmfake::transmits.size(), 1u);
  dcmfake::transmits.clear();  // sent, never confirmed
  // The session is held by the tester meanwhile (S3 would end it first).
  for (uint32 i = 0u; i < DCM_ROERDPI_TIMEOUT_TICKS - 2u; ++i) {
    if (i % 200u == 0u) {
      ASSERT_EQ(Request(kPhys, {0x3E, 0x80}), BUFREQ_OK);
    }
    Main();
  }
  ASSERT_EQ(Session(), 0x03);
  EXPECT_FALSE(dcmfake::Called("DcmAppl_DcmConfirmationRDPI(" + std::to_string(0x2A * 16 + DCM_RES_POS_NOT_OK) + ")"));
  Main(3);
  EXPECT_TRUE(dcmfake::Called("DcmAppl_DcmConfirmationRDPI(" + std::to_string(0x2A * 16 + DCM_RES_POS_NOT_OK) + ")"));
  EXPECT_EQ(Dcm_NumOfActivePeriodicId_u8, 0u);
  EXPECT_EQ(Dcm_PeriodicInfo_st[0].dataOverflowValue_en, DCM_RDPI_NO_TRANMISSION);
  // Requests are served again, and the slot may be started anew.
  EXPECT_EQ(Exchange(kPhys, {0x3E, 0x00}), (Bytes{0x7E, 0x00}));
  EXPECT_EQ(Exchange(kPhys, {0x2A, 0x03, 0x11}), (Bytes{0x6A}));
  int waited = 0;
  EXPECT_EQ(Periodic(&waited), kF211);
}

TEST_F(PeriodicTest, ADidDefinedFromAnotherIsReadAndSentPeriodically) {
  Extended();
  EXPECT_EQ(Exchange(kPhys, {0x2C, 0x01, 0xF2, 0x00, 0xF1, 0x86, 0x01, 0x02}), (Bytes{0x6C, 0x01, 0xF2, 0x00}));
  EXPECT_EQ(Exchange(kPhys, {0x22, 0xF2, 0x00}), (Bytes{0x62, 0xF2, 0x00, 0x03, 0x00}));
  // A second piece is appended after the first.
  EXPECT_EQ(Exchange(kPhys, {0x2C, 0x01, 0xF2, 0x00, 0xF1, 0x86, 0x03, 0x02}), (Bytes{0x6C, 0x01, 0xF2, 0x00}));
  EXPECT_EQ(Exchange(kPhys, {0x22, 0xF2, 0x00}), (Bytes{0x62, 0xF2, 0x00, 0x03, 0x00, 0x03, 0x00}));
  // Two slots started together each send their own message.
  ASSERT_EQ(Exchange(kPhys, {0x2A, 0x03, 0x00, 0x11}), (Bytes{0x6A}));
  EXPECT_EQ(Dcm_NumOfActivePeriodicId_u8, 2u);
  int waited = 0;
  std::vector<Bytes> seen;
  for (int i = 0; i < 6; ++i) {
    seen.push_back(Periodic(&waited));
  }
  EXPECT_EQ(std::count(seen.begin(), seen.end(), (Bytes{0x6A, 0x00, 0x03, 0x00, 0x03, 0x00})), 3);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), kF211), 3);
  // Clearing every definition stops the dynamic DID's stream, not the other.
  EXPECT_EQ(Exchange(kPhys, {0x2C, 0x03}), (Bytes{0x6C, 0x03}));
  EXPECT_EQ(Dcm_NumOfActivePeriodicId_u8, 1u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Periodic(&waited), kF211);
  }
  EXPECT_EQ(Dcm_DddiIsDefined(0xF200u), FALSE);
}

TEST_F(PeriodicTest, DefinitionsOutsideTheirBoundsAreRefusedAndStoreNothing) {
  Extended();
  Bytes six{0x2C, 0x01, 0xF2, 0x00};
  for (int i = 0; i < 6; ++i) {
    six.insert(six.end(), {0xF1, 0x86, 0x01, 0x02});
  }
  Bytes memory9{0x2C, 0x02, 0xF3, 0x00, 0x55};
  memory9.insert(memory9.end(), 9u, 0x00u);
  const struct {
    Bytes request;
    uint8 nrc;
  } cases[] = {
      {{0x2C, 0x01, 0xF2, 0x00, 0xF1, 0x90, 0x02, 0x03}, 0x31},  // starts inside an element
      {{0x2C, 0x01, 0xF2, 0x00, 0xF1, 0x86, 0x01, 0x03}, 0x31},  // ends inside an element
      {{0x2C, 0x01, 0xF2, 0x00, 0xF1, 0x86, 0x04, 0x02}, 0x31},  // beyond the source's end
      {{0x2C, 0x01, 0xF2, 0x00, 0xF1, 0x86, 0x00, 0x02}, 0x31},  // position 0
      {{0x2C, 0x01, 0xF2, 0x00, 0xF1, 0x86, 0x01, 0x00}, 0x31},  // an empty piece
      {{0x2C, 0x01, 0xF2, 0x00, 0xF2, 0x00, 0x01, 0x01}, 0x31},  // itself as its source
      {{0x2C, 0x01, 0xF2, 0x00, 0xF3, 0x00, 0x01, 0x01}, 0x31},  // another dynamic DID
      {{0x2C, 0x01, 0xF2, 0x00, 0x12, 0x34, 0x01, 0x01}, 0x31},  // no such source
      {{0x2C, 0x01, 0xF2, 0x00, 0x11, 0x11, 0x01, 0x15}, 0x31},  // more than the 20 bytes of 0xF200
      {{0x2C, 0x01, 0xF2, 0x00, 0xF1, 0x86, 0x01, 0x02, 0xF1, 0x90, 0x02, 0x03}, 0x31},  // the second is wrong
      {six, 0x31},                                                // 0xF200 holds five pieces
      {{0x2C, 0x01, 0xF2, 0x00, 0xF1, 0x86, 0x01}, 0x13},         // a piece cut short
      {{0x2C, 0x01, 0xF2, 0x01, 0xF1, 0x86, 0x01, 0x02}, 0x31},  // not a dynamic DID
      {memory9, 0x31},                                            // five address bytes
      {{0x2C, 0x02, 0xF3, 0x00, 0x14, 0x00, 0x00, 0x01}, 0x13},  // not a whole piece
      {{0x2C, 0x02, 0xF3, 0x00, 0x11, 0x10}, 0x13},               // shorter than one piece
      {{0x2C, 0x03, 0xF2}, 0x13},
      {{0x2C, 0x03, 0x12, 0x34}, 0x31},
      {{0x2C, 0x04, 0xF2, 0x00}, 0x12},
      // 17 + 2 + 2 bytes of other DIDs, or 10 + 11 bytes of memory: one more
      // than the 20 bytes of 0xF200
      {{0x2C, 0x01, 0xF2, 0x00, 0xF1, 0x90, 0x01, 0x11, 0xF1, 0x86, 0x01, 0x02, 0xF1, 0x86, 0x01, 0x02}, 0x31},
      {{0x2C, 0x02, 0xF2, 0x00, 0x12, 0x01, 0x00, 0x0A, 0x02, 0x00, 0x0B}, 0x31},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Exchange(kPhys, c.request), (Bytes{0x7F, 0x2C, c.nrc})) << ::testing::PrintToString(c.request);
  }
  for (uint16 did : {0xF200u, 0xF300u}) {
    EXPECT_EQ(Dcm_DddiIsDefined(did), FALSE) << std::hex << did;
  }
  EXPECT_TRUE(dcmfake::Called("Det153(24)"));  // the address format
}

TEST_F(PeriodicTest, MemoryAreasAreDefinedWithoutTouchingThemAndReadThroughTheProject) {
  UnlockLevel1();
  dcmfake::calls.clear();
  // Address 0x00012345 (4 bytes), size 3 (1 byte), then address 0x0100, size 2.
  EXPECT_EQ(Exchange(kPhys, {0x2C, 0x02, 0xF3, 0x00, 0x14, 0x00, 0x01, 0x23, 0x45, 0x03}),
            (Bytes{0x6C, 0x02, 0xF3, 0x00}));
  EXPECT_TRUE(dcmfake::Called("DcmAppl_DcmGetPermissionForMemoryAccess_u8(74565,3,1)"));
  EXPECT_FALSE(dcmfake::Called("DcmAppl_Dcm_ReadMemory(0,74565,3)"));
  EXPECT_EQ(Exchange(kPhys, {0x22, 0xF3, 0x00}), (Bytes{0x62, 0xF3, 0x00, 0x4D, 0x4D, 0x4D}));
  EXPECT_TRUE(dcmfake::Called("DcmAppl_Dcm_ReadMemory(0,74565,3)"));
  EXPECT_TRUE(dcmfake::Called("DcmAppl_DcmGetPermissionForMemoryAccess_u8(74565,3,0)"));
  // A refused read is the project's refusal.
  dcmfake::project.readMemoryResult = DCM_READ_FAILED;
  EXPECT_EQ(Exchange(kPhys, {0x22, 0xF3, 0x00}).at(0), 0x7F);
}

TEST_F(PeriodicTest, AReadGivenUpHalfwayLeavesNothingForTheNext) {
  Extended();
  // A piece of 0xF186, then a memory piece whose first read answers pending:
  // the scheduler gives that period up, and the next one reads afresh.
  ASSERT_EQ(Exchange(kPhys, {0x2C, 0x01, 0xF2, 0x00, 0xF1, 0x86, 0x01, 0x02}).at(0), 0x6C);
  ASSERT_EQ(Exchange(kPhys, {0x2C, 0x02, 0xF2, 0x00, 0x11, 0x40, 0x02}).at(0), 0x6C);
  dcmfake::project.readMemoryPending = 1;
  ASSERT_EQ(Exchange(kPhys, {0x2A, 0x03, 0x00}), (Bytes{0x6A}));
  int waited = 0;
  EXPECT_EQ(Periodic(&waited), (Bytes{0x6A, 0x00, 0x03, 0x00, 0x4D, 0x4D}));
  EXPECT_EQ(waited, 5);  // the first period went by without a message
  EXPECT_EQ(Exchange(kPhys, {0x22, 0xF2, 0x00}), (Bytes{0x62, 0xF2, 0x00, 0x03, 0x00, 0x4D, 0x4D}));
}

TEST_F(PeriodicTest, ADefinitionMayFillItsDidToTheLastByteButNotOneByteMore) {
  UnlockLevel1();  // for 0xF300
  const Bytes cleared{0x6C, 0x03, 0xF2, 0x00};
  const Bytes defined{0x6C, 0x02, 0xF2, 0x00};
  const Bytes tooLong{0x7F, 0x2C, 0x31};
  const Bytes read{0x22, 0xF2, 0x00};
  Bytes full{0x62, 0xF2, 0x00};
  full.insert(full.end(), 20u, dcmfake::project.memoryByte);
  // 0xF200 holds 20 bytes: one memory area of 20 fills it, of 21 does not.
  EXPECT_EQ(Exchange(kPhys, {0x2C, 0x02, 0xF2, 0x00, 0x12, 0x01, 0x00, 0x14}), defined);
  EXPECT_EQ(Exchange(kPhys, read), full);
  ASSERT_EQ(Exchange(kPhys, {0x2C, 0x03, 0xF2, 0x00}), cleared);
  EXPECT_EQ(Exchange(kPhys, {0x2C, 0x02, 0xF2, 0x00, 0x12, 0x01, 0x00, 0x15}), tooLong);
  EXPECT_EQ(Dcm_DddiIsDefined(0xF200u), FALSE);
  // The same across requests: 12 bytes, then 8 more, then not one.
  EXPECT_EQ(Exchange(kPhys, {0x2C, 0x02, 0xF2, 0x00, 0x12, 0x01, 0x00, 0x0C}), defined);
  EXPECT_EQ(Exchange(kPhys, {0x2C, 0x02, 0xF2, 0x00, 0x12, 0x02, 0x00, 0x08}), defined);
  EXPECT_EQ(Exchange(kPhys, {0x2C, 0x02, 0xF2, 0x00, 0x12, 0x03, 0x00, 0x01}), tooLong);
  EXPECT_EQ(Exchange(kPhys, read), full);
  // Each dynamic DID by its own length: 0xF300 holds 25 bytes.
  EXPECT_EQ(Exchange(kPhys, {0x2C, 0x02, 0xF3, 0x01, 0x12, 0x01, 0x00, 0x1A}), tooLong);
  EXPECT_EQ(Exchange(kPhys, {0x2C, 0x02, 0xF3, 0x00, 0x12, 0x01, 0x00, 0x19}), (Bytes{0x6C, 0x02, 0xF3, 0x00}));
  EXPECT_EQ(Exchange(kPhys, {0x2C, 0x02, 0xF3, 0x00, 0x12, 0x02, 0x00, 0x01}), tooLong);
  EXPECT_EQ(Exchange(kPhys, {0x22, 0xF3, 0x00}).size(), 3u + 25u);

  // By identifier: all 17 bytes of 0xF190, the first element of 0xF186 and
  // the byte of 0xF304 are 20 bytes; another byte of 0xF304 is refused.
  ASSERT_EQ(Exchange(kPhys, {0x2C, 0x03, 0xF2, 0x00}), cleared);
  const Bytes f190 = Exchange(kPhys, {0x22, 0xF1, 0x90});
  const Bytes f186 = Exchange(kPhys, {0x22, 0xF1, 0x86});
  const Bytes f304 = Exchange(kPhys, {0x22, 0xF3, 0x04});
  ASSERT_EQ(f190.size(), 3u + 17u);
  ASSERT_EQ(f186.size(), 3u + 4u);
  ASSERT_EQ(f304.size(), 3u + 1u);
  EXPECT_EQ(
      Exchange(kPhys, {0x2C, 0x01, 0xF2, 0x00, 0xF1, 0x90, 0x01, 0x11, 0xF1, 0x86, 0x01, 0x02, 0xF3, 0x04, 0x01, 0x01}),
      (Bytes{0x6C, 0x01, 0xF2, 0x00}));
  Bytes pieces{0x62, 0xF2, 0x00};
  pieces.insert(pieces.end(), f190.begin() + 3, f190.end());
  pieces.insert(pieces.end(), f186.begin() + 3, f186.begin() + 5);
  pieces.push_back(f304[3]);
  EXPECT_EQ(Exchange(kPhys, read), pieces);
  EXPECT_EQ(Exchange(kPhys, {0x2C, 0x01, 0xF2, 0x00, 0xF3, 0x04, 0x01, 0x01}), tooLong);
  EXPECT_EQ(Exchange(kPhys, read), pieces);
  // The whole of it is sent periodically too.
  ASSERT_EQ(Exchange(kPhys, {0x2A, 0x03, 0x00}), (Bytes{0x6A}));
  Bytes message{0x6A, 0x00};
  message.insert(message.end(), pieces.begin() + 3, pieces.end());
  int waited = 0;
  EXPECT_EQ(Periodic(&waited), message);
}

}  // namespace
