// I/O control, routine control and communication control through the real
// dispatcher with this ECU's tables, against recording fakes of the project
// functions, the RTE and the mode manager.
#include "DcmTest.h"
#include "Dcm_Control.h"
#include "DidFakes.h"
#include "Rte_Mode.h"

namespace {

class ControlTest : public DcmTest {
 protected:
  void SetUp() override {
    didfake::Reset();
    DcmTest::SetUp();
    Rte_ModeCurrent_0 = 11u;
  }
  static void Extended() { ASSERT_EQ(Exchange(kPhys, {0x10, 0x03}).at(0), 0x50); }
  static void Unlock(uint8 level) {
    Main(5);  // past the power-on delays
    const uint8 seed = static_cast<uint8>(2u * level - 1u);
    ASSERT_EQ(Exchange(kPhys, {0x27, seed, 0x00}).at(0), 0x67);
    Bytes key(level == 1u ? 4u : 2u, 0x55u);
    key.insert(key.begin(), {0x27, static_cast<uint8>(seed + 1u)});
    ASSERT_EQ(Exchange(kPhys, key).at(0), 0x67);
    Main();
  }
  static Bytes Final(const Bytes& req) {
    EXPECT_EQ(Request(kPhys, req), BUFREQ_OK);
    Bytes r = Response(1000);
    for (int i = 0; i < 20 && r.size() == 3u && r[0] == 0x7F && r[2] == 0x78; ++i) {
      r = Response(1000);
    }
    return r;
  }
  static std::vector<std::string> Calls(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& c : dcmfake::calls) {
      if (c.rfind(prefix, 0) == 0) {
        out.push_back(c);
      }
    }
    return out;
  }
};

using Strings = std::vector<std::string>;

// ---- RoutineControl ------------------------------------------------------------------

TEST_F(ControlTest, RoutinesAnswerByTheirMasksSizesAndSequence) {
  EXPECT_EQ(Exchange(kPhys, {0x31, 0x01, 0xFF, 0x00, 0x00}), (Bytes{0x71, 0x01, 0xFF, 0x00}));
  EXPECT_TRUE(dcmfake::Called("DcmAppl_DcmSetFault(0,0)"));
  Main();
  EXPECT_EQ(dcmfake::project.ridAtConfirmation, 0xFF00) << "the project's confirmation may ask for the RID";
  uint16 rid = 0u;
  EXPECT_EQ(Dcm_GetActiveRid(&rid), E_NOT_OK) << "only during it";
  EXPECT_EQ(Exchange(kPhys, {0x31, 0x01, 0xFF, 0x01, 0x01, 0x02}), (Bytes{0x7F, 0x31, 0x31}));  // default session
  Extended();
  EXPECT_EQ(Exchange(kPhys, {0x31, 0x01, 0xFF, 0x01, 0x01, 0x02}), (Bytes{0x7F, 0x31, 0x33}));  // locked
  Unlock(1);
  const struct {
    Bytes request;
    Bytes answer;
  } cases[] = {
      {{0x31, 0x03, 0xFF, 0x01}, {0x7F, 0x31, 0x24}},  // results before any start
      {{0x31, 0x02, 0xFF, 0x01, 0, 1, 0, 2}, {0x7F, 0x31, 0x24}},
      // Start: two signed bytes in, two signed 16-bit numbers out.
      {{0x31, 0x01, 0xFF, 0x01, 0xFF, 0x02}, {0x71, 0x01, 0xFF, 0x01, 0xFF, 0xFE, 0x01, 0x2C}},
      {{0x31, 0x03, 0xFF, 0x01}, {0x71, 0x03, 0xFF, 0x01, 0x01, 0x02, 0x03, 0x04, 0xFF, 0xFF, 0xFF, 0xFF}},
      {{0x31, 0x02, 0xFF, 0x01, 0x12, 0x34, 0x00, 0x02}, {0x71, 0x02, 0xFF, 0x01, 0xD1, 0xD2}},
      {{0x31, 0x01, 0xFF, 0x01, 0x01}, {0x7F, 0x31, 0x13}},  // one byte short
      {Bytes{0x31, 0x01, 0x02, 0x01, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {0x7F, 0x31, 0x13}},  // above 10 bytes
      {{0x31, 0x01, 0x02, 0x00, 0x01}, {0x7F, 0x31, 0x13}},  // fixed two bytes
      {{0x31, 0x02, 0xFF, 0x00}, {0x7F, 0x31, 0x12}},        // cannot be stopped
      {{0x31, 0x04, 0xFF, 0x00}, {0x7F, 0x31, 0x31}},
      {{0x31, 0x01, 0x12, 0x34}, {0x7F, 0x31, 0x31}},
      {{0x31, 0x01, 0xFF}, {0x7F, 0x31, 0x13}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Exchange(kPhys, c.request), c.answer) << ::testing::PrintToString(c.request);
  }
  EXPECT_TRUE(dcmfake::Called("StartEraseFlash(-1,2,0)"));
  EXPECT_TRUE(dcmfake::Called("StopEraseFlash(4660,2,0)"));
}

TEST_F(ControlTest, BlockRoutinesReportAtMostTenBytes) {
  Extended();
  Unlock(1);
  dcmfake::project.routineBlockLength = 11u;
  EXPECT_EQ(Exchange(kPhys, {0x31, 0x01, 0x02, 0x01, 0x07, 0x08, 0x09}), (Bytes{0x7F, 0x31, 0x10}));
  EXPECT_TRUE(dcmfake::Called("0201Start(7,0,3)"));
  dcmfake::project.routineBlockLength = 10u;
  // The routine writes none of the bytes it reports: they answer zeros,
  // not the request's bytes or an earlier answer's left in the buffer.
  const Bytes zeros = {0x71, 0x01, 0x02, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(Exchange(kPhys, {0x31, 0x01, 0x02, 0x01, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), zeros);
  EXPECT_EQ(Exchange(kPhys, {0x31, 0x01, 0x02, 0x01}), zeros);
  dcmfake::project.routineBlockLength = 0u;
  EXPECT_EQ(Exchange(kPhys, {0x31, 0x03, 0x02, 0x01}), (Bytes{0x71, 0x03, 0x02, 0x01}));
}

TEST_F(ControlTest, RoutineResultsBecomeAnswers) {
  Extended();
  Unlock(1);
  dcmfake::project.routineResult = E_NOT_OK;
  dcmfake::project.routineNrc = 0x72u;
  EXPECT_EQ(Exchange(kPhys, {0x31, 0x01, 0xFF, 0x01, 0x00, 0x00}), (Bytes{0x7F, 0x31, 0x72}));
  dcmfake::project.routineNrc = 0u;
  EXPECT_EQ(Exchange(kPhys, {0x31, 0x01, 0xFF, 0x01, 0x00, 0x00}), (Bytes{0x7F, 0x31, 0x22}));
  // An RTE routine whose port is unconnected.
  dcmfake::project.routineResult = 0x86u;
  EXPECT_EQ(Exchange(kPhys, {0x31, 0x01, 0x02, 0x00, 0x01, 0x02}), (Bytes{0x7F, 0x31, 0x10}));
  // A failed start leaves the routine as it was: results stay a sequence error.
  dcmfake::project.routineResult = E_OK;
  EXPECT_EQ(Exchange(kPhys, {0x31, 0x03, 0xFF, 0x01}), (Bytes{0x7F, 0x31, 0x24}));
  EXPECT_EQ(Exchange(kPhys, {0x31, 0x01, 0x02, 0x00, 0x01, 0x02}), (Bytes{0x71, 0x01, 0x02, 0x00, 0xA1, 0xA2}));
  EXPECT_TRUE(dcmfake::Called("0200Start(1,2,0)"));
}

// ---- InputOutputControlByIdentifier ---------------------------------------------------

TEST_F(ControlTest, ShortTermAdjustmentDrivesTheElementsTheMaskEnables) {
  Extended();
  dcmfake::calls.clear();
  EXPECT_EQ(Exchange(kPhys, {0x2F, 0xF4, 0x00, 0x03, 0x11, 0x22, 0x33, 0x44, 0xC0}),
            (Bytes{0x6F, 0xF4, 0x00, 0x03, 0x0A, 0x0B, 0x0A, 0x0B}));
  EXPECT_EQ(Calls("DcmAppl_DcmDspData_F400"), (Strings{"DcmAppl_DcmDspData_F400_0_DcmShortTermAdjustment(17,34)",
                                                      "DcmAppl_DcmDspData_F400_1_DcmShortTermAdjustment(51,68)"}));
  Main();
  EXPECT_EQ(dcmfake::project.didAtConfirmation, 0xF400) << "the project's confirmation may ask for the DID";
  dcmfake::calls.clear();
  EXPECT_EQ(Exchange(kPhys, {0x2F, 0xF4, 0x00, 0x03, 0x11, 0x22, 0x33, 0x44, 0x40}).at(0), 0x6F);
  EXPECT_EQ(Calls("DcmAppl_DcmDspData_F400"), (Strings{"DcmAppl_DcmDspData_F400_1_DcmShortTermAdjustment(51,68)"}));
  dcmfake::calls.clear();
  EXPECT_EQ(Exchange(kPhys, {0x2F, 0xF4, 0x00, 0x02, 0x80}), (Bytes{0x6F, 0xF4, 0x00, 0x02, 0x0A, 0x0B, 0x0A, 0x0B}));
  EXPECT_EQ(Calls("DcmAppl_DcmDspData_F400"), (Strings{"DcmAppl_DcmDspData_F400_0_DcmFreezeCurrentState()"}));
  // A refusal of the project is the answer.
  dcmfake::project.iocbiResult = E_NOT_OK;
  EXPECT_EQ(Exchange(kPhys, {0x2F, 0xFD, 0x01, 0x01}), (Bytes{0x7F, 0x2F, 0x10}));
}

TEST_F(ControlTest, IoControlRequestsAreCheckedBeforeAnythingIsCalled) {
  EXPECT_EQ(Exchange(kPhys, {0x2F, 0xF4, 0x00, 0x00, 0xC0}), (Bytes{0x7F, 0x2F, 0x31}));  // default session
  Extended();
  dcmfake::calls.clear();
  const struct {
    Bytes request;
    uint8 nrc;
  } cases[] = {
      {{0x2F, 0xFD, 0x01, 0x02}, 0x31},                          // freeze is not allowed on 0xFD01
      {{0x2F, 0xF4, 0x00, 0x04}, 0x31},                          // no such parameter
      {{0x2F, 0xF4, 0x00, 0x03, 0x11, 0x22, 0x33, 0xC0}, 0x13},  // control state one byte short
      {{0x2F, 0xF4, 0x00, 0x03, 0x11, 0x22, 0x33, 0x44}, 0x13},  // mask missing
      {{0x2F, 0xF4, 0x00, 0x00}, 0x13},
      {{0x2F, 0xFD, 0x01, 0x00, 0x80}, 0x13},                    // 0xFD01 has no mask
      {{0x2F, 0xF4}, 0x13},
      {{0x2F, 0x12, 0x34, 0x00}, 0x31},
      {{0x2F, 0xF1, 0x86, 0x00}, 0x31},                          // not controllable
      {{0x2F, 0xFE, 0x88, 0x03, 0x00, 0x00}, 0x33},              // locked
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Exchange(kPhys, c.request), (Bytes{0x7F, 0x2F, c.nrc})) << ::testing::PrintToString(c.request);
  }
  EXPECT_EQ(Calls("DcmAppl_DcmDspData_"), Strings{});
  EXPECT_TRUE(didfake::rte.iocbi.empty());
}

// An adjustment that never ends is cancelled after the pending frames: its
// control sees the cancel, and the next request is checked and run as its
// own (another DID, another parameter), not as the rest of the cancelled one.
TEST_F(ControlTest, ACancelledPendingControlIsToldAndTheNextRequestStartsFresh) {
  Extended();
  Unlock(1);
  didfake::rte.pendingCalls = 1000000;
  EXPECT_EQ(Final({0x2F, 0xFE, 0x88, 0x03, 0x00, 0x00}), (Bytes{0x7F, 0x2F, 0x10}));
  EXPECT_EQ(didfake::rte.cancels.size(), 1u);
  didfake::rte.pendingCalls = 0;
  dcmfake::calls.clear();
  EXPECT_EQ(Exchange(kPhys, {0x2F, 0xF4, 0x00, 0x02, 0x80}), (Bytes{0x6F, 0xF4, 0x00, 0x02, 0x0A, 0x0B, 0x0A, 0x0B}));
  EXPECT_EQ(Calls("DcmAppl_DcmDspData_F400"), (Strings{"DcmAppl_DcmDspData_F400_0_DcmFreezeCurrentState()"}));
}

TEST_F(ControlTest, ControlGoesBackToTheEcuWhenSessionOrLevelNoLongerAllowIt) {
  Extended();
  ASSERT_EQ(Exchange(kPhys, {0x2F, 0xF4, 0x00, 0x03, 0x11, 0x22, 0x33, 0x44, 0xC0}).at(0), 0x6F);
  ASSERT_EQ(Exchange(kPhys, {0x2F, 0xF5, 0x00, 0x00}).at(0), 0x6F);  // returned already: nothing to hand back
  dcmfake::calls.clear();
  // S3 runs out.
  for (int i = 0; i < 600 && Session() != 0x01; ++i) {
    Main();
  }
  ASSERT_EQ(Session(), 0x01);
  EXPECT_EQ(Calls("DcmAppl_DcmDspData_F"), (Strings{"DcmAppl_DcmDspData_F400_0_DcmReturnControlToECU()",
                                                   "DcmAppl_DcmDspData_F400_1_DcmReturnControlToECU()"}));
  // A security level that no longer allows 0xFE88 hands it back.
  Extended();
  Unlock(1);
  ASSERT_EQ(Exchange(kPhys, {0x2F, 0xFE, 0x88, 0x03, 0x00, 0x00}), (Bytes{0x6F, 0xFE, 0x88, 0x03, 0xA5, 0x00}));
  EXPECT_EQ(didfake::rte.iocbi,
            (Strings{"Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_FE88_ShortTermAdjustment"}));
  didfake::rte.iocbi.clear();
  Unlock(2);
  EXPECT_EQ(didfake::rte.iocbi, (Strings{"Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_FE88_ReturnControlToECU"}));
  didfake::rte.iocbi.clear();
  ASSERT_EQ(Exchange(kPhys, {0x10, 0x03}).at(0), 0x50);  // handed back once only
  EXPECT_TRUE(didfake::rte.iocbi.empty());
}

// ---- CommunicationControl -------------------------------------------------------------

TEST_F(ControlTest, CommunicationModesAreSwitchedAtTheConfirmation) {
  Extended();
  dcmfake::calls.clear();
  ASSERT_EQ(Request(kPhys, {0x28, 0x03, 0x01}), BUFREQ_OK);
  int n = 0;
  while (dcmfake::transmits.empty() && n++ < 10) {
    Main();
  }
  Main(3);
  EXPECT_EQ(Rte_ModeCurrent_0, 11u);  // not before the response is confirmed
  EXPECT_EQ(Response(), (Bytes{0x68, 0x03}));
  Main();
  EXPECT_EQ(Rte_ModeCurrent_0, 4u);
  EXPECT_EQ(Calls("BswM_Dcm"), (Strings{"BswM_Dcm_CommunicationMode_CurrentState(4,3)",
                                        "BswM_Dcm_CommunicationMode_CurrentState(7,3)",
                                        "BswM_Dcm_CommunicationMode_CurrentState(5,3)"}));
  dcmfake::calls.clear();
  EXPECT_EQ(Exchange(kPhys, {0x28, 0x01, 0xF3}), (Bytes{0x68, 0x01}));
  Main();
  EXPECT_EQ(Rte_ModeCurrent_0, 8u);
  EXPECT_EQ(Calls("BswM_Dcm"), (Strings{"BswM_Dcm_CommunicationMode_CurrentState(4,9)"}));
  const struct {
    Bytes request;
    uint8 nrc;
  } cases[] = {{{0x28, 0x00, 0x21}, 0x31}, {{0x28, 0x00, 0x04}, 0x31}, {{0x28, 0x00, 0x00}, 0x31},
               {{0x28, 0x00}, 0x13},       {{0x28, 0x00, 0x01, 0x00}, 0x13}};
  for (const auto& c : cases) {
    EXPECT_EQ(Exchange(kPhys, c.request), (Bytes{0x7F, 0x28, c.nrc})) << ::testing::PrintToString(c.request);
  }
  EXPECT_TRUE(dcmfake::Called("Det151(20)"));  // the subnet 2
  Main();
  EXPECT_EQ(Rte_ModeCurrent_0, 8u);
}

TEST_F(ControlTest, TheReEnableRuleAndTheDefaultSessionRestoreNormalCommunication) {
  Extended();
  ASSERT_EQ(Exchange(kPhys, {0x28, 0x03, 0x01}), (Bytes{0x68, 0x03}));
  Main();
  ASSERT_EQ(Rte_ModeCurrent_0, 4u);
  dcmfake::calls.clear();
  dcmfake::project.reEnable = E_NOT_OK;
  Main();
  EXPECT_EQ(Rte_ModeCurrent_0, 11u);
  // Only the CAN channel was away from its default.
  EXPECT_EQ(Calls("BswM_Dcm"), (Strings{"BswM_Dcm_CommunicationMode_CurrentState(4,8)"}));
  dcmfake::project.reEnable = E_OK;
  ASSERT_EQ(Exchange(kPhys, {0x28, 0x01, 0x01}), (Bytes{0x68, 0x01}));
  Main();
  ASSERT_EQ(Rte_ModeCurrent_0, 7u);
  ASSERT_EQ(Exchange(kPhys, {0x10, 0x01}).at(0), 0x50);
  Main();
  EXPECT_EQ(Rte_ModeCurrent_0, 11u);
}

}  // namespace
