// The on-board test exchange, the controller's slot states, the parameter
// services, the test engine with test case 0, the adapter and the stubs.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "BswM.h"
#include "ObtFakes.h"
#include "Rte_Dem.h"
#include "TestLayer.h"
#include "kvoCObt_Cfg.h"

namespace {

using Bytes = std::vector<uint8>;
constexpr uint8 kPending = 0xFFu;
constexpr uint8 kAnswered = 0xAAu;

class Obt : public ::testing::Test {
 protected:
  void SetUp() override {
    obtfake::Reset();
    std::memset(kvoCObt_I_RxTxBuffer_au8, 0, sizeof kvoCObt_I_RxTxBuffer_au8);
    kvoCObt_I_RxTxBufferStatus_u8 = 0u;
    std::memset(kvoCObt_I_TestBuffer_ast, 0, sizeof kvoCObt_I_TestBuffer_ast);
    kvoCObt_I_ResetFlag_b = FALSE;
    std::memset(Guc_TestEngineResponse, 0, sizeof Guc_TestEngineResponse);
    kvo_SBTLwiRte_Return = 0u;
    kvo_SBTLwiRte_ITF_Return_e = static_cast<kvoC_Obt_TestResult>(0);
  }

  // Writes the request (the rest of the buffer filled with `fill`) and marks it pending.
  void Put(const Bytes& request, uint8 fill = 0u) {
    std::memset(kvoCObt_I_RxTxBuffer_au8, fill, sizeof kvoCObt_I_RxTxBuffer_au8);
    std::memcpy(kvoCObt_I_RxTxBuffer_au8, request.data(), request.size());
    kvoCObt_I_RxTxBufferStatus_u8 = kPending;
  }

  // One 10 ms pass as the tasks run it: the test container (engine, then
  // command trigger, each when activated) before the manager and controller.
  void Pass() {
    if (obtfake::rte.engineActivated) {
      obtfake::rte.engineActivated = false;
      RE_kvo_SBTLwiRte_TestEngine_Req();
    }
    if (obtfake::rte.triggerActivated) {
      obtfake::rte.triggerActivated = false;
      RE_kvo_SBTLwiRte_CmdTrigger_Resp();
    }
    kvoCObt_ComManager();
    kvoCObt_Controller_10ms();
  }

  // A request served in one pass; the answer's first n bytes.
  Bytes Serve(const Bytes& request, std::size_t n, uint8 fill = 0u) {
    Put(request, fill);
    Pass();
    EXPECT_EQ(kAnswered, kvoCObt_I_RxTxBufferStatus_u8);
    return Bytes(kvoCObt_I_RxTxBuffer_au8, kvoCObt_I_RxTxBuffer_au8 + n);
  }

  uint8 ResultByte(uint8 id) { return Serve({5, 0x32, 1, 0, id}, 6)[5]; }

  static Bytes Negative(uint8 sid, uint8 code) { return {3, 0x7F, sid, code, 0, 0, 0, 0}; }

  static const kvoC_Obt_I_TestCaseBufferItem& Slot(int i) { return kvoCObt_I_TestBuffer_ast[i]; }
};

TEST_F(Obt, StartAnswersPositivelyOnceThenTestActive) {
  EXPECT_EQ((Bytes{5, 0x71, 1, 0, 2, 0, 0}), Serve({7, 0x31, 1, 0, 2, 0x11, 0x22}, 7));
  EXPECT_EQ(kvoCObt_I_Running_e, Slot(0).State_en);  // action ran in the same pass
  EXPECT_EQ(1, obtfake::testCases[2].actions);
  EXPECT_EQ(0x11u, Slot(0).Parameter_au8[0]);
  EXPECT_EQ(0x22u, Slot(0).Parameter_au8[1]);
  EXPECT_EQ(Negative(0x31, 0x96), Serve({5, 0x31, 1, 0, 2}, 8));
}

TEST_F(Obt, NegativeAnswers) {
  struct Case {
    Bytes request;
    uint8 code;
  };
  const Case cases[] = {
      {{24, 0x31, 1, 0, 2}, 0x13}, {{24, 0x32, 1, 0, 2}, 0x13}, {{24, 0x33}, 0x13}, {{24, 0x34}, 0x13},
      {{5, 0x31, 1, 0, 25}, 0x95}, {{5, 0x31, 2, 0, 25}, 0x95}, {{5, 0x32, 1, 0, 25}, 0x95},
      {{5, 0x31, 1, 1, 0}, 0x95},  // id 256: the high byte counts
      {{5, 0x34, 1, 0, 2}, 0x11},  {{5, 0x31, 3, 0, 2}, 0x12}, {{5, 0x31, 0, 0, 2}, 0x12},
      {{5, 0x32, 2, 0, 2}, 0x12},
      // Start lengths that carry no whole parameter list or more than a slot holds.
      {{0, 0x31, 1, 0, 2}, 0x13}, {{4, 0x31, 1, 0, 2}, 0x13}, {{22, 0x31, 1, 0, 2}, 0x13},
      {{23, 0x31, 1, 0, 2}, 0x13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.request));
    const Bytes answer = Serve(c.request, 23, 0x5A);
    EXPECT_EQ(Negative(c.request[1], c.code), Bytes(answer.begin(), answer.begin() + 8));
    EXPECT_EQ(Bytes(15, 0x5A), Bytes(answer.begin() + 8, answer.end()));  // the rest kept
  }
  for (int i = 0; i < 24; ++i) EXPECT_EQ(kvoCObt_I_Free_e, Slot(i).State_en);
}

TEST_F(Obt, LongestStartCarriesSixteenParameters) {
  Bytes request{21, 0x31, 1, 0, 3};
  for (uint8 i = 0; i < 16; ++i) request.push_back(static_cast<uint8>(0xB0 + i));
  EXPECT_EQ((Bytes{5, 0x71, 1, 0, 3, 0, 0, 0}), Serve(request, 8));
  EXPECT_EQ(0, std::memcmp(&request[5], Slot(0).Parameter_au8, 16));
  EXPECT_EQ(0u, kvoCObt_I_RxTxBuffer_au8[20]);
}

TEST_F(Obt, TwentyFifthTestFindsNoSlot) {
  for (uint8 id = 0; id < 24; ++id) ASSERT_EQ(0x71, Serve({5, 0x31, 1, 0, id}, 2)[1]);
  EXPECT_EQ(Negative(0x31, 0x97), Serve({5, 0x31, 1, 0, 24}, 8));
}

TEST_F(Obt, BufferUntouchedUnlessPending) {
  for (const uint8 status : {uint8{0}, kAnswered, uint8{0x42}}) {
    Put({5, 0x31, 1, 0, 2}, 0x77);
    kvoCObt_I_RxTxBufferStatus_u8 = status;
    Bytes before(kvoCObt_I_RxTxBuffer_au8, kvoCObt_I_RxTxBuffer_au8 + 23);
    for (int i = 0; i < 50; ++i) Pass();
    EXPECT_EQ(before, Bytes(kvoCObt_I_RxTxBuffer_au8, kvoCObt_I_RxTxBuffer_au8 + 23));
    EXPECT_EQ(status, kvoCObt_I_RxTxBufferStatus_u8);
    EXPECT_EQ(kvoCObt_I_Free_e, Slot(0).State_en);
  }
}

// Action in the pass that accepted the start, evaluations from the next
// pass; five times "queued", then "passed" in the sixth evaluation pass.
TEST_F(Obt, EvaluationRunsEveryPassUntilFinal) {
  auto& tc = obtfake::testCases[5];
  tc.script = {kvoCObt_TCQueued_e, kvoCObt_TCQueued_e, kvoCObt_TCQueued_e, kvoCObt_TCQueued_e,
               kvoCObt_TCQueued_e, kvoCObt_TCPassed_e};
  tc.onEvaluate = [](uint8 slot) {
    EXPECT_EQ(kvoCObt_I_Evaluation_e, Slot(slot).State_en);
    const uint8 ret[3] = {0xC1, 0xC2, 0xC3};
    kvoCObt_SetVariableParameter(slot, 3, ret);
  };
  Serve({5, 0x31, 1, 0, 5}, 5);
  EXPECT_EQ(1, tc.actions);
  EXPECT_EQ(0, tc.evaluations);
  for (int pass = 1; pass <= 5; ++pass) {
    EXPECT_EQ(3, ResultByte(5)) << pass;  // served before that pass's evaluation
    EXPECT_EQ(kvoCObt_I_Running_e, Slot(0).State_en);
  }
  EXPECT_EQ(5, tc.evaluations);
  EXPECT_EQ(3, ResultByte(5));  // sixth pass: the answer comes before the evaluation
  EXPECT_EQ(6, tc.evaluations);
  EXPECT_EQ(kvoCObt_I_Finished_e, Slot(0).State_en);
  EXPECT_EQ(kvoCObt_TCPassed_e, Slot(0).ResultFlag_en);
  EXPECT_EQ((Bytes{9, 0x72, 1, 0, 5, 1, 0xC1, 0xC2, 0xC3}), Serve({5, 0x32, 1, 0, 5}, 9));
  EXPECT_EQ(kvoCObt_I_Free_e, Slot(0).State_en);
  EXPECT_EQ(4, ResultByte(5));  // consumed: registered, no active slot
  EXPECT_EQ(6, tc.evaluations);
}

TEST_F(Obt, StopThenRestartWithNewParameters) {
  Serve({6, 0x31, 1, 0, 7, 0x01}, 5);
  Pass();
  EXPECT_EQ((Bytes{5, 0x71, 2, 0, 7}), Serve({5, 0x31, 2, 0, 7}, 5));
  EXPECT_EQ(kvoCObt_I_Stopped_e, Slot(0).State_en);
  EXPECT_EQ(4, ResultByte(7));
  EXPECT_EQ(4, ResultByte(7));  // stays stopped
  const int evaluations = obtfake::testCases[7].evaluations;
  EXPECT_EQ(0x71, Serve({6, 0x31, 1, 0, 7, 0x02}, 2)[1]);  // no 0x96
  EXPECT_EQ(2, obtfake::testCases[7].actions);
  EXPECT_EQ(0x02u, Slot(0).Parameter_au8[0]);
  EXPECT_EQ(evaluations, obtfake::testCases[7].evaluations);
  // Stop of a registered id that no slot holds: positive, nothing else.
  EXPECT_EQ((Bytes{5, 0x71, 2, 0, 9}), Serve({5, 0x31, 2, 0, 9}, 5));
  EXPECT_EQ(kvoCObt_I_Free_e, Slot(1).State_en);
}

TEST_F(Obt, ResetWhileRunning) {
  Serve({5, 0x31, 1, 0, 2}, 5);
  Serve({5, 0x31, 1, 0, 3}, 5);
  Serve({5, 0x31, 2, 0, 3}, 5);  // one stopped slot
  const int evaluations = obtfake::testCases[2].evaluations;
  EXPECT_EQ((Bytes{2, 0x73}), Serve({2, 0x33}, 2));  // at once
  EXPECT_EQ(kvoCObt_I_Reset_e, Slot(0).State_en);   // the controller, without evaluating
  EXPECT_EQ(evaluations, obtfake::testCases[2].evaluations);
  EXPECT_EQ(Negative(0x32, 0x99), Serve({5, 0x32, 1, 0, 2}, 8));
  // That call walked the buffer once; the next one finds every slot in Reset
  // and serves its request normally.
  EXPECT_EQ(4, ResultByte(2));
  for (int i = 0; i < 24; ++i) {
    EXPECT_EQ(kvoCObt_I_Free_e, Slot(i).State_en);
    EXPECT_EQ(kvoCObt_TCQueued_e, Slot(i).ResultFlag_en);
  }
  EXPECT_EQ(evaluations, obtfake::testCases[2].evaluations);
}

TEST_F(Obt, SpentDeadlockBudgetFinishesWithoutEvaluation) {
  Serve({5, 0x31, 1, 0, 4}, 5);
  kvoCObt_DeadLockDec(0, 4);
  EXPECT_EQ(6, Slot(0).RegisterItem_st.DeadlockCondition_s16);
  kvoCObt_DeadLockDec(0, 200);  // may go below zero
  EXPECT_EQ(-194, Slot(0).RegisterItem_st.DeadlockCondition_s16);
  kvoCObt_DeadLockDec(0, 1);  // no further once spent
  EXPECT_EQ(-194, Slot(0).RegisterItem_st.DeadlockCondition_s16);
  Pass();
  EXPECT_EQ(kvoCObt_I_Finished_e, Slot(0).State_en);
  EXPECT_EQ(0, obtfake::testCases[4].evaluations);
  EXPECT_EQ(Negative(0x32, 0x79), Serve({5, 0x32, 1, 0, 4}, 8));
  EXPECT_EQ(kvoCObt_I_Free_e, Slot(0).State_en);
  EXPECT_EQ(4, ResultByte(4));
  // A new start takes the register's budget again.
  Serve({5, 0x31, 1, 0, 4}, 5);
  EXPECT_EQ(10, Slot(0).RegisterItem_st.DeadlockCondition_s16);
}

TEST_F(Obt, ParameterServices) {
  Bytes request{21, 0x31, 1, 0, 6};
  for (uint8 i = 0; i < 16; ++i) request.push_back(static_cast<uint8>(i + 1));
  Serve(request, 5);

  uint8 out[40];
  std::memset(out, 0xEE, sizeof out);
  kvoCObt_GetVariableParameter(24, 16, out);  // no slot 24
  EXPECT_EQ(0xEE, out[0]);
  kvoCObt_GetVariableParameter(0, 255, out);  // no more than the 16 bytes
  EXPECT_EQ(16, out[15]);
  EXPECT_EQ(0xEE, out[16]);

  uint8 first = 0, second = 0, third = 0;
  kvoCObt_GetParameter(0, &first, &second, &third);
  EXPECT_EQ((Bytes{1, 2, 3}), (Bytes{first, second, third}));

  uint8 big[255];
  std::memset(big, 0x99, sizeof big);
  kvoCObt_SetVariableParameter(24, 5, big);
  kvoCObt_SetReturnParams(24, &big[0], &big[1]);
  kvoCObt_DeadLockDec(24, 1);
  kvoCObt_SetVariableParameter(0, 255, big);
  EXPECT_EQ(16, Slot(0).TestCaseParaDLC_u8);

  const uint8 a = 0x5A, b = 0xA5;
  kvoCObt_SetReturnParams(0, &a, &b);
  EXPECT_EQ(2, Slot(0).TestCaseParaDLC_u8);
  EXPECT_EQ((Bytes{0x5A, 0xA5}), Bytes(Slot(0).Parameter_au8, Slot(0).Parameter_au8 + 2));
}

TEST_F(Obt, SixteenReturnBytesAtMost) {
  obtfake::testCases[6].script = {kvoCObt_TCFailed_e};
  obtfake::testCases[6].onEvaluate = [](uint8 slot) {
    uint8 ret[40];
    for (uint8 i = 0; i < 40; ++i) ret[i] = static_cast<uint8>(0x80 + i);
    kvoCObt_SetVariableParameter(slot, 40, ret);
  };
  Serve({5, 0x31, 1, 0, 6}, 5);
  Pass();
  const Bytes answer = Serve({5, 0x32, 1, 0, 6}, 23, 0x33);
  EXPECT_EQ(22, answer[0]);
  EXPECT_EQ(2, answer[5]);
  EXPECT_EQ(0x8F, answer[21]);
  EXPECT_EQ(0x33, answer[22]);
}

// Test case 0 through the engine: the request reaches the client in the
// pass after the action, and the evaluation of that pass judges it.
TEST_F(Obt, TestCaseZeroRoundTrip) {
  obtfake::clientAnswer = {0, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F};
  Serve({20, 0x31, 1, 0, 0, 6, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, 5);
  EXPECT_TRUE(obtfake::rte.engineActivated);
  EXPECT_EQ(0u, obtfake::rte.testerReq[15]);  // byte 15 carries nothing
  EXPECT_EQ(3u, kvo_SBTLwiRte_Return);
  EXPECT_EQ(3, ResultByte(0));  // the pass of the first evaluation
  ASSERT_EQ(1u, obtfake::clientCalls.size());
  EXPECT_EQ(6, obtfake::clientCalls[0].id);
  const obtfake::Pocket pocket{10, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(pocket, obtfake::clientCalls[0].pocket);
  EXPECT_EQ((Bytes{21, 0x72, 1, 0, 0, 1, 0,    0x11, 0x12, 0x13, 0x14, 0x15,
                   0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0,    0}),
            Serve({5, 0x32, 1, 0, 0}, 23));
  EXPECT_EQ(4, ResultByte(0));
}

TEST_F(Obt, EngineVerdicts) {
  struct Case {
    uint8 client;
    uint8 previousFlag;    // byte 0 of the user response left by the last client
    uint8 clientFlag;      // byte 0 the called client writes
    uint8 result;          // what test case 0 reports
    bool clientRuns;
  };
  const Case cases[] = {
      {6, 0, 0, 1, true},  {6, 0, 1, 2, true},  {19, 0, 0, 1, true}, {0, 0, 0, 2, false},
      {20, 0, 0, 2, false}, {255, 0, 0, 2, false}, {8, 0, 0, 1, false}, {8, 1, 0, 2, false},
      {18, 1, 0, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.client));
    SetUp();
    obtfake::rte.userResp = {c.previousFlag, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C,
                             0x4D, 0x4E, 0x4F};
    obtfake::clientAnswer = {c.clientFlag, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0, 0, 0, 0, 0, 0, 0};
    Serve({6, 0x31, 1, 0, 0, c.client}, 5);
    Pass();
    EXPECT_EQ(c.clientRuns ? 1u : 0u, obtfake::clientCalls.size());
    const Bytes answer = Serve({5, 0x32, 1, 0, 0}, 21);
    EXPECT_EQ(c.result, answer[5]);
    EXPECT_EQ(c.result == 2 ? 1 : 0, answer[6]);  // the error flag
    // The other return bytes: the response the engine read.
    EXPECT_EQ(c.clientRuns ? 0x21 : 0x41, answer[7]);
  }
}

TEST_F(Obt, FailedReads) {
  // A request the engine cannot read: only the error flag goes back.
  obtfake::rte.reqReadResult = 1;
  obtfake::rte.userResp.fill(0x66);
  Serve({6, 0x31, 1, 0, 0, 6}, 5);
  Pass();
  EXPECT_TRUE(obtfake::clientCalls.empty());
  EXPECT_EQ((obtfake::Pocket{1}), obtfake::rte.testerResp);
  EXPECT_EQ(2, Serve({5, 0x32, 1, 0, 0}, 6)[5]);

  // A failed read of the user response, and one of the tester response.
  for (const bool userRead : {true, false}) {
    SetUp();
    (userRead ? obtfake::rte.userReadResult : obtfake::rte.respReadResult) = 1;
    Serve({6, 0x31, 1, 0, 0, 6}, 5);
    Pass();
    EXPECT_EQ(2, Serve({5, 0x32, 1, 0, 0}, 6)[5]);
  }
}

TEST_F(Obt, TriggerKeepsVerdictOnOddFlag) {
  kvo_SBTLwiRte_Return = 1u;
  obtfake::rte.testerResp = {7};
  RE_kvo_SBTLwiRte_CmdTrigger_Resp();
  EXPECT_EQ(1u, kvo_SBTLwiRte_Return);
  EXPECT_EQ(7u, Guc_TestEngineResponse[0]);
}

TEST(TestLayerAdapter, StartAllIpduGroupsSetsTheTestGroupsOnly) {
  obtfake::Reset();
  Com_IpduGroupVector v = {};
  v[0] = 0x01u;  // bit 0 set before: kept
  SBTLwiRte_StartAllIpduGroups(v);
  const std::vector<uint16> order{13, 14, 15, 30, 31, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 51, 52,
                                  59, 60, 61, 62, 37, 38, 46, 2,  41, 39, 42, 43, 40, 34, 35, 36, 32, 33};
  EXPECT_EQ(order, obtfake::comGroupsSet);
  const Com_IpduGroupVector expected = {0x05, 0xE0, 0xFF, 0xCF, 0xFF, 0x4F, 0x18, 0x78, 0, 0};
  EXPECT_EQ(0, std::memcmp(expected, v, sizeof v));

  std::memset(BswM_IPduGrpVctr_au8, 0, sizeof BswM_IPduGrpVctr_au8);
  SBTLwiRte_Init();
  EXPECT_EQ(0x04u, BswM_IPduGrpVctr_au8[0]);
}

TEST(TestLayerStubs, DemDataAndCounters) {
  uint8 b = 0xEE;
  EXPECT_EQ(E_OK, SBTLwiRte_Dem_DemReadVehicleSpeed(&b));
  EXPECT_EQ(0u, b);  // nothing generates it
  SBTLwiRte_Dem_DemReadVehicleSpeed__GENERATE_DATA();
  EXPECT_EQ(E_OK, SBTLwiRte_Dem_DemReadVehicleSpeed(&b));
  EXPECT_EQ(1u, b);
  for (int i = 0; i < 254; ++i) SysDemTest_EnvDataGenerator();
  EXPECT_EQ(0u, SysDemTest_EnvDataGenerator());  // wraps after 255
  sint8 fdc = 5;
  EXPECT_EQ(E_OK, Rte_Call_DEM_R_CallbackGetFaultDetectCounter_Event_System_Test_E1_GetFaultDetectionCounter(&fdc));
  EXPECT_EQ(0, fdc);
  EXPECT_EQ(2050u, sizeof SBTLwiRte_NvM_RamBlock4_maxSectorSize);
}

TEST(TestLayerRegister, RowsAreTheirIds) {
  for (uint16 i = 0; i < KVOCOBT_CFG_REGISTER_SIZE; ++i) {
    EXPECT_EQ(i, kvoCObt_Cfg_TestCaseRegister_ast[i].TestCaseID_u16);
    EXPECT_EQ(TASK_10ms_e, kvoCObt_Cfg_TestCaseRegister_ast[i].Task_en);
  }
  EXPECT_EQ(&kvo_SBTLwiRte_Evaluation, kvoCObt_Cfg_TestCaseRegister_ast[0].EvalFunction_pfct);
  EXPECT_EQ(300, kvoCObt_Cfg_TestCaseRegister_ast[7].DeadlockCondition_s16);
  EXPECT_EQ(1, kvoCObt_Cfg_TestCaseRegister_ast[16].DeadlockCondition_s16);
}

}  // namespace
