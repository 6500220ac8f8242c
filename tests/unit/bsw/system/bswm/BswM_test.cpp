// The mode manager's engine against rules of the test's own, which record
// their evaluations and can act as actions do: change the group vector or
// report back into a port.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "BswM_Prv.h"

namespace {
// Rule evaluations, error reports and group controls share this log, so the order between them can
// be checked as well.
std::vector<std::string> calls;
std::function<void(const std::string&)> onRule;  // an action run inside an evaluation
int lockDepth = 0;

// The entry is logged before the hook runs, so anything the hook causes stands behind it. Type, id
// and processing mode form the text, as in "User(2,I)" for an immediate and "User(0,D)" for a
// deferred evaluation, and the hooks match on exactly this text.
void Rule(const char* type, unsigned id, BswM_ReqProcessing_ten p) {
  const std::string entry = std::string(type) + "(" + std::to_string(id) + (p == BSWM_IMMEDIATE ? ",I)" : ",D)");
  calls.push_back(entry);
  EXPECT_EQ(lockDepth, 0) << "rules run with interrupts enabled";
  if (onRule) {
    onRule(entry);
  }
}

// Swapping with an empty vector returns the log and clears it in one go, so each check sees just
// what happened since the last Take.
std::vector<std::string> Take() {
  std::vector<std::string> out;
  out.swap(calls);
  return out;
}
}  // namespace

extern "C" {
Std_ReturnType Det_ReportError(uint16 m, uint8, uint8 s, uint8 e) {
  calls.push_back("Det(" + std::to_string(m) + "," + std::to_string(s) + "," + std::to_string(e) + ")");
  return E_OK;
}
void Os_SuspendAllInterrupts(void) { ++lockDepth; }
void Os_ResumeAllInterrupts(void) { --lockDepth; }
void Com_IpduGroupControl(Com_IpduGroupVector v, boolean init) {
  EXPECT_EQ(v, BswM_IPduGrpVctr_au8);
  // Shows the first byte of the vector, which covers groups 0 to 7; a test that changes the vector
  // has to use one of these.
  calls.push_back("Com_IpduGroupControl(" + std::to_string(v[0]) + "," + std::to_string(init) + ")");
}
void BswM_CalcRule_CanSMIndication(NetworkHandleType n, BswM_ReqProcessing_ten p) { Rule("CanSM", n, p); }
void BswM_CalcRule_ComMIndication(NetworkHandleType n, BswM_ReqProcessing_ten p) { Rule("ComM", n, p); }
void BswM_CalcRule_EthSMIndication(NetworkHandleType n, BswM_ReqProcessing_ten p) { Rule("EthSM", n, p); }
void BswM_CalcRule_FrSMIndication(NetworkHandleType n, BswM_ReqProcessing_ten p) { Rule("FrSM", n, p); }
void BswM_CalcRule_GenericRequest(BswM_UserType u, BswM_ReqProcessing_ten p) { Rule("User", u, p); }
void BswM_CalcRule_LinSMIndication(NetworkHandleType n, BswM_ReqProcessing_ten p) { Rule("LinSM", n, p); }
void BswM_CalcRule_NvMJobModeIndication(uint8 s, BswM_ReqProcessing_ten p) { Rule("NvM", s, p); }
void BswM_CalcRule_ComMPncRequest(PNCHandleType c, BswM_ReqProcessing_ten p) { Rule("Pnc", c, p); }
// This request carries no id, so 0 is logged in its place.
void BswM_CalcRule_WdgMRequestPartitionReset(BswM_ReqProcessing_ten p) { Rule("WdgM", 0, p); }
// Logged because it marks the start of a deferred pass: a main function with nothing pending does
// not get here.
void BswM_Cfg_ClearFlgDrfdRuleExecuted(void) { calls.push_back("ClearFlgDrfd"); }
}

namespace {
// Positions in the generic request tables, not user ids: user 2 is stored at 41 and user 16 at 43.
constexpr unsigned kUser2 = 41u, kUser16 = 43u, kUser0 = 0u;

class BswMTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every test starts from the load-time state, initialised.
    BswM_Prv_DfrdReqst_u32 = 0u;
    BswM_Prv_FlgNewReqstProgress_b = BswM_Prv_flgDelayedReqstProgress_b = FALSE;
    BswM_Prv_flgDeferredReqstProgress_b = BswM_Prv_FlgDelayDeferredReqst_b = FALSE;
    // The empty queue, with tail index -1, as the queue test finds it again after taking out the
    // last entry.
    BswM_Prv_InfoIntrptQueue_st = {0, -1};
    std::memset(BswM_IPduGrpVctr_au8, 0, sizeof(BswM_IPduGrpVctr_au8));
    for (uint32 i = 0; i < BSWM_CFG_NUM_GENERIC; ++i) {
      BswM_Prv_ModeReq_auo[i] = 0u;
      BswM_Prv_ModeReqInfo_ast[i].ModeReqVld_bl = FALSE;
      BswM_Prv_Dfrd_ModeReq_ab[i] = FALSE;
    }
    BswM_Ini_b = FALSE;
    BswM_Init(nullptr);
    onRule = nullptr;
    // Comes last, so a test does not see entries from initialisation.
    calls.clear();
  }
  void TearDown() override { EXPECT_EQ(lockDepth, 0); }
};

TEST_F(BswMTest, PortsCheckInitialisationIdAndMode) {
  BswM_DeInit();
  // Refused with error 1 before anything is stored, as the valid flag checked below shows.
  BswM_RequestMode(2u, 1u);
  EXPECT_EQ(Take(), std::vector<std::string>{"Det(42,2,1)"});
  EXPECT_EQ(BswM_Prv_ModeReqInfo_ast[kUser2].ModeReqVld_bl, FALSE);
  BswM_Init(nullptr);

  // In the expected strings error 4 stands for an id the port does not know and error 5 for a mode
  // out of range. Pairs lie on either side of a limit: the CAN port takes state 3 and refuses 4.
  // Ranges are per user: user 1 refuses mode 3, while user 2 accepts 7.
  struct Case {
    std::function<void()> call;
    std::vector<std::string> expected;
  } cases[] = {
      {[] { BswM_CanSM_CurrentState(3u, 4u); }, {"Det(42,5,5)"}},
      {[] { BswM_CanSM_CurrentState(5u, 2u); }, {"Det(42,5,4)"}},
      {[] { BswM_CanSM_CurrentState(4u, 3u); }, {"CanSM(4,I)"}},
      {[] { BswM_FrSM_CurrentState(7u, 3u); }, {"Det(42,12,5)"}},
      {[] { BswM_FrSM_CurrentState(7u, 14u); }, {"Det(42,12,5)"}},
      {[] { BswM_FrSM_CurrentState(7u, 5u); }, {"FrSM(7,I)"}},
      {[] { BswM_EthSM_CurrentState(6u, 6u); }, {"Det(42,13,5)"}},
      {[] { BswM_LinSM_CurrentState(9u, 0u); }, {"Det(42,9,5)"}},
      {[] { BswM_ComM_CurrentMode(9u, 2u); }, {"ComM(9,I)"}},
      {[] { BswM_ComM_CurrentPNCMode(1u, 5u); }, {"Det(42,21,5)"}},
      {[] { BswM_NvM_CurrentJobMode(13u, 8u); }, {"NvM(13,I)"}},
      {[] { BswM_RequestMode(1u, 3u); }, {"Det(42,2,5)"}},
      {[] { BswM_RequestMode(54u, 0u); }, {"Det(42,2,4)"}},
      {[] { BswM_RequestMode(2u, 7u); }, {"User(2,I)"}},
      {[] { BswM_RequestMode(16u, 1u); }, {"User(16,I)"}},
  };
  for (auto& c : cases) {
    c.call();
    EXPECT_EQ(Take(), c.expected);
  }
  EXPECT_EQ(BswM_Prv_ModeReq_auo[kUser2], 7u);
  EXPECT_EQ(BswM_Prv_ModeReq_auo[kUser16], 1u);
  // The refused states 3 and 14 came before the accepted 5, and 5 is what was stored.
  EXPECT_EQ(BswM_Prv_FrSMChnState_aen[0], 5u);
}

TEST_F(BswMTest, DeferredUserIsEvaluatedOnceWithItsLastModeAndIdleMainDoesNothing) {
  BswM_MainFunction();
  EXPECT_TRUE(Take().empty()) << "no deferred bit: not even the group switch";
  BswM_RequestMode(0u, 3u);
  BswM_RequestMode(0u, 5u);
  EXPECT_TRUE(Take().empty());
  // One bit per request type, not per user: it tells the main function which types have something
  // pending.
  EXPECT_EQ(BswM_Prv_DfrdReqst_u32, 1u << BSWM_REQTYPE_GENERIC);
  BswM_MainFunction();
  // Two requests lead to one evaluation, and the stored mode is the later one, as mode 5 replaced
  // 3.
  EXPECT_EQ(Take(), (std::vector<std::string>{"ClearFlgDrfd", "User(0,D)"}));
  EXPECT_EQ(BswM_Prv_ModeReq_auo[kUser0], 5u);
  BswM_MainFunction();
  EXPECT_TRUE(Take().empty());
}

TEST_F(BswMTest, OneGroupControlFollowsAnEvaluationThatChangedTheVector) {
  onRule = [](const std::string& rule) {
    if (rule == "User(2,I)") {  // an action that starts group 3
      // Group 3 is bit 3 of byte 0, hence 0x08, which appears as 8 in the recorded control.
      BswM_IPduGrpVctr_au8[0] |= 0x08u;
      // The flag belongs to the change of the vector: the engine follows it when it decides on a
      // control after the evaluation.
      BswM_PduGrpSwt_b = TRUE;
    }
  };
  BswM_RequestMode(2u, 1u);
  EXPECT_EQ(Take(), (std::vector<std::string>{"User(2,I)", "Com_IpduGroupControl(8,1)"}));
  // The flag was consumed by the control before, so an evaluation that does not raise it again
  // causes none.
  BswM_RequestMode(16u, 0u);
  EXPECT_EQ(Take(), std::vector<std::string>{"User(16,I)"}) << "vector unchanged: no control";
}

TEST_F(BswMTest, NestedRequestIsQueuedAndReplayedASecondIsLost) {
  int nested = 0;
  onRule = [&](const std::string& rule) {
    if (rule == "User(2,I)") {  // a state manager confirming inside the action
      // Arrives while user 2 is being evaluated, so it takes the queue's one place and is
      // evaluated after the outer rule has returned.
      BswM_CanSM_CurrentState(3u, 2u);
      if (nested++ == 0) {
        // The place is already taken, so this request is dropped with error 252 and leaves no
        // trace in the stored modes.
        BswM_ComM_CurrentMode(3u, 2u);
      }
    }
  };
  BswM_RequestMode(2u, 1u);
  EXPECT_EQ(Take(), (std::vector<std::string>{"User(2,I)", "Det(42,252,252)", "CanSM(3,I)"}));
  EXPECT_EQ(BswM_Prv_CanSMChnState_aen[0], 2u);
  EXPECT_EQ(BswM_Prv_ComMModeInfo_ast[0].ModeReqVld_bl, FALSE) << "the lost request stored nothing";
  // After the replay the engine is idle again: the queue is empty and the progress flag is down,
  // so the next request is evaluated directly.
  EXPECT_EQ(BswM_Prv_IntrptQueueSize(), 0u);
  EXPECT_EQ(BswM_Prv_FlgNewReqstProgress_b, FALSE);
}

TEST_F(BswMTest, RequestDuringTheDeferredPassIsReplayedInsideThePass) {
  onRule = [](const std::string& rule) {
    if (rule == "User(0,D)") {
      BswM_RequestMode(3u, 1u);  // deferred user: replayed, then marked for the next pass
      // User 3's request holds the queue's place, so this one is lost and reported, and no LinSM
      // entry appears.
      BswM_LinSM_CurrentState(9u, 1u);
    }
  };
  BswM_RequestMode(0u, 1u);
  BswM_MainFunction();
  EXPECT_EQ(Take(), (std::vector<std::string>{"ClearFlgDrfd", "User(0,D)", "Det(42,252,252)"}));
  EXPECT_EQ(BswM_Prv_Dfrd_ModeReq_ab[1], TRUE);
  // Set again by the replay of user 3, whose entry is index 1. The mark survives the running pass
  // and keeps the request for the next main function.
  EXPECT_EQ(BswM_Prv_DfrdReqst_u32, 1u << BSWM_REQTYPE_GENERIC);
  // Without the hook the second pass shows the plain evaluation of user 3 alone.
  onRule = nullptr;
  BswM_MainFunction();
  EXPECT_EQ(Take(), (std::vector<std::string>{"ClearFlgDrfd", "User(3,D)"}));
}

TEST_F(BswMTest, AfterDeInitOnlyTheCounterRunsAndInitResumesWithOldModes) {
  BswM_RequestMode(2u, 4u);
  BswM_RequestMode(0u, 1u);
  // Drops the entry of user 2's immediate evaluation; user 0 stays pending across DeInit.
  Take();
  BswM_DeInit();
  const uint32 count = BswM_MainFunction_Cnt_u32;
  BswM_MainFunction();
  BswM_WdgM_RequestPartitionReset(1u);
  EXPECT_EQ(BswM_MainFunction_Cnt_u32, count + 1u);
  // The main function stays silent while uninitialised and just counts, whereas the port reports
  // error 1.
  EXPECT_EQ(Take(), std::vector<std::string>{"Det(42,17,1)"});
  BswM_Init(nullptr);
  EXPECT_EQ(BswM_Prv_ModeReq_auo[kUser2], 4u);
  EXPECT_EQ(BswM_Prv_ModeReqInfo_ast[kUser2].ModeReqVld_bl, TRUE);
  BswM_MainFunction();
  // The request made before DeInit is still pending and is evaluated in the first pass after Init.
  EXPECT_EQ(Take(), (std::vector<std::string>{"ClearFlgDrfd", "User(0,D)"}));
}

TEST_F(BswMTest, QueueArithmeticAndVersionInfo) {
  EXPECT_EQ(BswM_Prv_IntrptQueueSize(), 0u);
  BswM_Prv_IntrptQueueIn(6u, 41u, 3u);
  EXPECT_EQ(BswM_Prv_IntrptQueueSize(), 1u);
  uint8 type = 0;
  uint16 index = 0, mode = 0;
  EXPECT_EQ(BswM_Prv_IntrptQueueOut(&type, &index, &mode), E_OK);
  EXPECT_EQ(type, 6u);
  EXPECT_EQ(index, 41u);
  EXPECT_EQ(mode, 3u);
  // A slot that has been taken out is marked with type 0xFF.
  EXPECT_EQ(BswM_Prv_BufIntrptQueue_ast[0].RequestType_u8, 0xFFu);
  // Taking from an empty queue fails, and the tail index stays at -1.
  EXPECT_EQ(BswM_Prv_IntrptQueueOut(&type, &index, &mode), E_NOT_OK);
  EXPECT_EQ(BswM_Prv_InfoIntrptQueue_st.TailIndex_s8, -1);

  Std_VersionInfoType v{};
  BswM_GetVersionInfo(&v);
  EXPECT_EQ(v.moduleID, 42u);
  EXPECT_EQ(v.sw_major_version, 1u);
  // A null pointer is reported with error 2.
  BswM_GetVersionInfo(nullptr);
  EXPECT_EQ(Take(), std::vector<std::string>{"Det(42,1,2)"});
}
}  // namespace
