// The mode manager with this ECU's rules, actions and runnables, against
// recording fakes of the modules the actions call. Each case is a sequence of
// requests through the ports and the calls that reached the neighbours.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "BswM_Prv.h"
#include "BswM_Rules.h"
#include "Rte_BswM.h"

namespace {
// One log for the whole binary: the fakes append to it through Rec, Run empties it before a case's
// steps and hands it back afterwards. The cases compare the complete log, so an unexpected extra
// call or a changed order fails as surely as an absent call.
std::vector<std::string> calls;
// Up by one on suspend and down by one on resume. TearDown expects 0, so a lock taken on some path
// and not released fails the test.
int lockDepth = 0;
Com_IpduGroupVector applied = {};  // the vector of the last group control

// Per-test answers of the fakes.
std::map<ComM_UserHandleType, Std_ReturnType> comMAnswer;  // default E_OK
// Runs inside the fake request, after it is recorded and before its answer is returned, so it can
// call back into a port while the engine is still busy with the action.
std::function<void(ComM_UserHandleType)> onComMRequest;      // a synchronous report back
Std_ReturnType rteSwitchAnswer = RTE_E_OK;
// Counts calls of Com_SetIpduGroup even when the bit already has the wanted value. The recorded
// controls cannot show such repeats, because they list differences only.
int setGroupCalls = 0;

void Rec(const std::string& s) { calls.push_back(s); }
std::string S(unsigned a, unsigned b) { return "(" + std::to_string(a) + "," + std::to_string(b) + ")"; }
// Eight groups to a byte, lowest bit first: group 15 is bit 7 of byte 1.
bool Bit(const Com_IpduGroupVector v, unsigned g) { return ((v[g / 8u] >> (g % 8u)) & 1u) != 0u; }

// "+a..b" / "-a..b" for a run of started / stopped groups.
std::string Groups(char sign, unsigned first, unsigned last) {
  std::string s;
  for (unsigned g = first; g <= last; ++g) {
    // The number is turned into a string first, so adding the sign joins text instead of doing
    // arithmetic on a char. Groups('-', 39, 41) gives "-39-40-41".
    s += sign + std::to_string(g);
  }
  return s;
}
}  // namespace

extern "C" {
// The instance id is dropped. "Det(42,2,5)" reads as module 42, service 2, error 5.
Std_ReturnType Det_ReportError(uint16 m, uint8, uint8 s, uint8 e) {
  Rec("Det(" + std::to_string(m) + "," + std::to_string(s) + "," + std::to_string(e) + ")");
  return E_OK;
}
void Os_SuspendAllInterrupts(void) { ++lockDepth; }
void Os_ResumeAllInterrupts(void) { --lockDepth; }
boolean Os_Cbk_Idle(void) {
  Rec("Os_Cbk_Idle");
  return TRUE;
}

// The group control records which groups it changed.
void Com_IpduGroupControl(Com_IpduGroupVector v, boolean init) {
  // An array parameter arrives as a pointer, so this compares addresses: the engine has to pass
  // its own vector, not a copy with equal contents.
  EXPECT_EQ(v, BswM_IPduGrpVctr_au8);
  EXPECT_EQ(init, TRUE);
  std::string diff;
  // The size is taken from the type, since sizeof(v) would be that of a pointer. Groups are
  // visited in ascending order, which fixes the order of the numbers in the expected strings.
  for (unsigned g = 0; g < 8u * sizeof(Com_IpduGroupVector); ++g) {
    if (Bit(v, g) != Bit(applied, g)) {
      diff += (Bit(v, g) ? '+' : '-') + std::to_string(g);
    }
  }
  // The copy comes after the comparison and becomes the base of the next one. A second control
  // with the same vector is therefore recorded as "Control()": the call happened, but no group
  // changed.
  std::memcpy(applied, v, sizeof(applied));
  Rec("Control(" + diff + ")");
}
void Com_SetIpduGroup(Com_IpduGroupVector v, Com_IpduGroupIdType g, boolean on) {
  ++setGroupCalls;
  if (on != FALSE) {
    // Group 44 is bit 4 of byte 5, so the mask is 0x10. The shift and the OR work on promoted
    // integers, hence the cast back to uint8.
    v[g / 8u] = static_cast<uint8>(v[g / 8u] | (1u << (g % 8u)));
  } else {
    v[g / 8u] = static_cast<uint8>(v[g / 8u] & ~(1u << (g % 8u)));
  }
}
void Com_ReceptionDMControl(Com_IpduGroupVector v) {
  EXPECT_EQ(v, BswM_DM_IPduGrpVctr_au8);
  EXPECT_EQ(BswM_PduGrpSwt_b, FALSE) << "deadline monitoring does not touch the group switch";
  // Of the whole vector just the bit of group 15 reaches the log, so changes to other
  // deadline-monitoring bits go unnoticed here.
  Rec(std::string("DM(15=") + (Bit(v, 15) ? "1" : "0") + ")");
}

Std_ReturnType ComM_RequestComMode(ComM_UserHandleType u, ComM_ModeType m) {
  // Recording comes first, so whatever the hook sets off stands behind its own "Req" entry in the
  // log.
  Rec("Req" + S(u, m));
  if (onComMRequest) {
    onComMRequest(u);
  }
  const auto it = comMAnswer.find(u);
  return (it == comMAnswer.end()) ? E_OK : it->second;
}
void ComM_CommunicationAllowed(NetworkHandleType c, boolean a) { Rec("Allowed" + S(c, a)); }
// The bus state managers refuse: a bus-mode request reports no outcome, so
// the lists go on.
Std_ReturnType CanSM_RequestComMode(NetworkHandleType n, ComM_ModeType m) {
  Rec("CanSM" + S(n, m));
  return E_NOT_OK;
}
Std_ReturnType FrSM_RequestComMode(NetworkHandleType n, ComM_ModeType m) {
  Rec("FrSM" + S(n, m));
  return E_NOT_OK;
}
Std_ReturnType LinSM_RequestComMode(NetworkHandleType n, ComM_ModeType m) {
  Rec("LinSM" + S(n, m));
  return E_NOT_OK;
}
Std_ReturnType EthSM_RequestComMode(NetworkHandleType n, ComM_ModeType m) {
  Rec("EthSM" + S(n, m));
  return E_NOT_OK;
}
Std_ReturnType LinSM_ScheduleRequest(NetworkHandleType n, LinIf_SchHandleType s) {
  Rec("Schedule" + S(n, s));
  return E_OK;
}

// The port name is pasted into the name of the RTE function, and the label is what the log shows.
// The four fakes share one answer, so a test cannot let one port fail and another succeed in the
// same call.
#define FAKE_SWITCH(port, label)                                                             \
  Std_ReturnType Rte_Switch_BswM_PP_BswMSwitchPort_SBTLwiRte_Can_0_##port##_currentMode(uint8 m) { \
    Rec(std::string(label) + "(" + std::to_string(m) + ")");                                   \
    return rteSwitchAnswer;                                                                    \
  }
FAKE_SWITCH(COMM_FULL_COMMUNICATION, "Switch_FULL")
FAKE_SWITCH(COMM_NO_COMMUNICATION, "Switch_NO")
FAKE_SWITCH(COMM_PNC_FULL_COMMUNICATION, "Switch_PNC_FULL")
FAKE_SWITCH(COMM_PNC_NO_COMMUNICATION, "Switch_PNC_NO")
#undef FAKE_SWITCH

Std_ReturnType Rte_Stop(void) {
  // A failing answer on purpose: the shutdown case expects Dem_Shutdown and NvM_WriteAll to follow
  // all the same.
  Rec("Rte_Stop");
  return RTE_E_LIMIT;
}
void Dem_Shutdown(void) { Rec("Dem_Shutdown"); }
void NvM_WriteAll(void) { Rec("NvM_WriteAll"); }
Std_ReturnType EcuM_GoDown(uint16 caller) {
  Rec("EcuM_GoDown(" + std::to_string(caller) + ")");
  return E_NOT_OK;
}
void BswMAppl_CanSM_CurrentState_Full_Communication(void) { Rec("Appl_CanSM"); }
void BswMAppl_FrSM_CurrentState_Full_Communication(void) { Rec("Appl_FrSM"); }
void BswMAppl_LinSM_CurrentState_Full_Communication(void) { Rec("Appl_LinSM"); }
void BswMAppl_EthSM_CurrentState_Full_Communication(void) { Rec("Appl_EthSM"); }

// Defines the port buffers the runnables read, one variable per name in the list. SetUp leaves
// them alone, so a step that depends on a port value has to put it there with Write.
#define FAKE_BUFFER(name) uint8 name = 0u;
RTE_BSWM_MODE_REQUEST_BUFFERS(FAKE_BUFFER)
#undef FAKE_BUFFER
}

namespace {

// Ports and runnables as steps of a case.
std::function<void()> User(BswM_UserType u, BswM_ModeType m) {
  // The arguments are captured by value and the port is called when Run reaches the step. Building
  // a table of cases thus does not touch the engine.
  return [=] { BswM_RequestMode(u, m); };
}
std::function<void()> CanSM(NetworkHandleType n, uint8 s) {
  return [=] { BswM_CanSM_CurrentState(n, s); };
}
std::function<void()> ComM(NetworkHandleType n, uint8 m) {
  return [=] { BswM_ComM_CurrentMode(n, m); };
}
std::function<void()> Pnc(PNCHandleType p, uint8 m) {
  return [=] { BswM_ComM_CurrentPNCMode(p, m); };
}
std::function<void()> Main() {
  return [] {
    // The marker goes in before the call, so calls made by the main function stand behind it. This
    // is how a case tells a deferred action from an immediate one.
    Rec("Main");
    BswM_MainFunction();
  };
}
std::function<void()> Write(uint8& buffer, uint8 value, void (*runnable)(void)) {
  // The buffer is captured by reference and written when the step runs, not when the table is
  // built. It has to outlive the step, as the global port buffers do.
  return [&buffer, value, runnable] {
    buffer = value;
    runnable();
  };
}

// The order is part of the expectation. User 15 is fourth, so a list that stops at its refusal has
// made the first four requests and leaves out users 11 and 12.
const std::vector<std::string> kFullCommAllBus = {"Req(0,2)",  "Req(7,2)",  "Req(13,2)",
                                                  "Req(15,2)", "Req(11,2)", "Req(12,2)"};
const std::vector<std::string> kAllowAll = {"Allowed(3,1)", "Allowed(4,1)", "Allowed(7,1)",
                                            "Allowed(9,1)", "Allowed(5,1)", "Allowed(6,1)"};
// Not the channel numbers of the ports: the CAN state manager is asked for networks 0 and 1, while
// the cases report CAN states for channels 3 and 4.
const std::vector<std::string> kBusFullComm = {"CanSM(0,2)", "CanSM(1,2)", "FrSM(0,2)",
                                               "LinSM(0,2)", "EthSM(0,2)", "EthSM(1,2)"};

std::vector<std::string> Cat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& p : parts) {
    out.insert(out.end(), p.begin(), p.end());
  }
  return out;
}

// T is deduced from the array and from the value, and both have to agree. That is why the value
// for the PNC modes is cast to the array's element type in SetUp.
template <typename T, size_t N>
void Fill(T (&a)[N], T v) {
  for (T& e : a) {
    e = v;
  }
}

// Both arrays are indexed alike and hold n entries: one tells whether a mode was ever stored, the
// other whether a deferred evaluation is pending.
void ClearInfo(BswM_ModeManagement_tst* info, boolean* dfrd, uint16 n) {
  for (uint16 i = 0; i < n; ++i) {
    info[i].ModeReqVld_bl = FALSE;
    dfrd[i] = FALSE;
  }
}

// The engine keeps its state in globals, so the fixture restores them by hand. SetUp has to stay
// repeatable, because table-driven tests call it again before each of their cases.
class BswMRulesTest : public ::testing::Test {
 protected:
  // Every test starts from the load-time state of the engine and the rules.
  void SetUp() override {
    for (uint8 t = 0; t < BSWM_REQTYPE_COUNT; ++t) {
      const BswM_Prv_ReqType_tst& type = BswM_Prv_ReqTypes_cast[t];
      ClearInfo(type.Info_pst, type.Dfrd_pb, type.NumId_u16);
      for (uint16 i = 0; i < type.NumId_u16; ++i) {
        // A request type stores its modes in either a 16-bit or an 8-bit array; a null 16-bit
        // pointer selects the other one.
        if (type.Modes16_pu16 != nullptr) {
          type.Modes16_pu16[i] = 0u;
        } else {
          type.Modes8_pu8[i] = 0u;
        }
      }
    }
    // The named start modes are set after the loop, so that its zeroes cannot overwrite them.
    BswM_Prv_LinSmChnMode_aen[0] = LINSM_NO_COM;
    Fill(BswM_Prv_ComMPncMode_aen, static_cast<ComM_PncModeType>(PNC_NO_COMMUNICATION));
    // BSWM_UNDEFINED marks a rule that has not been evaluated yet, which a later test checks on
    // rule 8. The fill covers the whole array, so the two rules that start FALSE have to be set
    // after it.
    Fill(BswM_Prv_RuleState, BSWM_UNDEFINED);
    BswM_Prv_RuleState[39] = BSWM_FALSE;
    BswM_Prv_RuleState[40] = BSWM_FALSE;
    BswM_Prv_DfrdReqst_u32 = 0u;
    BswM_Prv_FlgNewReqstProgress_b = BswM_Prv_flgDelayedReqstProgress_b = FALSE;
    BswM_Prv_flgDeferredReqstProgress_b = BswM_Prv_FlgDelayDeferredReqst_b = FALSE;
    // Tail index -1 stands for an empty queue, so no nested request of an earlier case is replayed
    // in this one.
    BswM_Prv_InfoIntrptQueue_st = {0, -1};
    std::memset(BswM_IPduGrpVctr_au8, 0, sizeof(BswM_IPduGrpVctr_au8));
    std::memset(BswM_DM_IPduGrpVctr_au8, 0, sizeof(BswM_DM_IPduGrpVctr_au8));
    // Has to be cleared together with the engine's vectors. If groups 16 to 27 were still marked
    // as started from the case before, starting them again would be logged as "Control()" instead
    // of listing them.
    std::memset(applied, 0, sizeof(applied));
    comMAnswer.clear();
    onComMRequest = nullptr;
    rteSwitchAnswer = RTE_E_OK;
    setGroupCalls = 0;
    BswM_Ini_b = FALSE;
    BswM_Init(nullptr);
    // Last, so that nothing recorded during initialisation counts towards a test.
    calls.clear();
  }
  // Checked once per test: SetUp does not reset the depth, so an imbalance in one case of a table
  // still shows at the end.
  void TearDown() override { EXPECT_EQ(lockDepth, 0); }

  // Clears the log but not the engine. Consecutive calls in one test continue from the same modes
  // and rule states, which the DeInit test needs.
  static std::vector<std::string> Run(const std::vector<std::function<void()>>& steps) {
    calls.clear();
    for (const auto& step : steps) {
      step();
    }
    return calls;
  }
};

struct Case {
  const char* what;
  std::vector<std::function<void()>> steps;
  std::vector<std::string> expected;
};

// Each case is a full story from the load-time state: the steps run in order, and the whole log
// has to match. A repeated step is there to tell lists that run on every report from those that
// run only when their rule changes its result.
TEST_F(BswMRulesTest, RequestSequencesRunTheirActionLists) {
  // Traced for the deadline-monitoring users: user 4 with mode 6 gives DM(15=0) in the next main
  // function, and the same request again gives nothing, as the rule was already true. User 3 with
  // mode 7 gives DM(15=1). User 4 with mode 0 runs no action but makes the rule false, so its next
  // mode 6 gives DM(15=0) once more.
  const Case cases[] = {
      {"CAN network 0 in full communication: indication once per change",
       {CanSM(3, 2), CanSM(3, 2), CanSM(3, 0), CanSM(3, 2), CanSM(4, 2)},
       {"Appl_CanSM", "Appl_CanSM", "Appl_CanSM"}},
      {"ComM channel 3 full: RTE switch once per change, CAN groups on every report",
       {ComM(3, 2), ComM(3, 2), ComM(3, 1), ComM(4, 2)},
       {"Switch_FULL(0)", "Control(" + Groups('+', 16, 27) + ")", "Control()"}},
      {"ComM channel 3 back to no communication stops the CAN groups",
       {ComM(3, 2), ComM(3, 0), ComM(3, 0)},
       {"Switch_FULL(0)", "Control(" + Groups('+', 16, 27) + ")", "Switch_NO(1)",
        "Control(" + Groups('-', 16, 27) + ")", "Control()"}},
      {"PNC 0: no-communication switch in mode 3, full-communication switch otherwise, every report",
       {Pnc(0, 3), Pnc(0, 3), Pnc(0, 4), Pnc(0, 0), Pnc(1, 3)},
       {"Switch_PNC_NO(1)", "Switch_PNC_NO(1)", "Switch_PNC_FULL(0)", "Switch_PNC_FULL(0)"}},
      {"user 2 mode 0 requests full communication for the six bus users on every call",
       {User(2, 0), User(2, 0)},
       Cat({kFullCommAllBus, kFullCommAllBus})},
      {"user 2 mode 1 allows the six channels; mode 2 asks the bus state managers once per change",
       {User(2, 1), User(2, 2), User(2, 2), User(2, 1), User(2, 2)},
       Cat({kAllowAll, kBusFullComm, kAllowAll, kBusFullComm})},
      {"user 1 mode 1 enters the OS idle loop, once",
       {User(1, 1), User(1, 1), User(1, 0), User(1, 3)},
       {"Os_Cbk_Idle", "Det(42,2,5)"}},
      {"deferred user 0: only its last mode, in the main function",
       {User(0, 0), User(0, 1), Main(), Main(), User(0, 1), Main()},
       {"Main", "Allowed(3,1)", "Allowed(4,1)", "Main", "Main", "Allowed(3,1)", "Allowed(4,1)"}},
      {"deferred deadline-monitoring users: triggered, applied at once",
       {User(4, 6), Main(), User(4, 6), Main(), User(3, 7), Main(), User(4, 0), Main(), User(4, 6), Main()},
       {"Main", "DM(15=0)", "Main", "Main", "DM(15=1)", "Main", "Main", "DM(15=0)"}},
      {"signal-validation users: start and stop run twice each, one control each",
       {User(12, 1), User(13, 0)},
       {"Control(+46+47)", "Control(-47)"}},
      {"user 52 mode 0 starts the service-discovery groups and allows channel 10",
       {User(52, 0), User(53, 1)},
       {"Allowed(10,1)", "Control(+44+45)", "Control(-44-45)"}},
      {"LIN 0 group stop leaves groups 42 and 43 started",
       {User(51, 0), User(50, 1)},
       {"Control(" + Groups('+', 39, 43) + ")", "Control(-39-40-41)"}},
      {"user 6 mode 1 runs the shutdown preparation in order, whatever each returns",
       {User(6, 1), User(6, 0)},
       {"Rte_Stop", "Dem_Shutdown", "NvM_WriteAll"}},
      {"NvM service 13: go-down on every result but pending",
       {[] { BswM_NvM_CurrentJobMode(13u, 2u); }, [] { BswM_NvM_CurrentJobMode(13u, 0u); },
        [] { BswM_NvM_CurrentJobMode(13u, 1u); }},
       {"EcuM_GoDown(42)", "EcuM_GoDown(42)"}},
      {"LIN schedule users request their tables on channel 9",
       {User(20, 11), Main(), User(24, 12), User(25, 8), User(26, 9), User(27, 10), User(29, 8), User(30, 9),
        User(25, 9)},
       {"Main", "Schedule(9,1)", "Schedule(9,2)", "Schedule(9,3)", "Schedule(9,4)", "Schedule(9,5)",
        "Schedule(9,6)", "Schedule(9,7)"}},
      {"bus indications of FlexRay, LIN and Ethernet",
       {[] { BswM_FrSM_CurrentState(7u, 5u); }, [] { BswM_LinSM_CurrentState(9u, 1u); },
        [] { BswM_EthSM_CurrentState(5u, 3u); }, [] { BswM_EthSM_CurrentState(6u, 3u); }, ComM(5, 0), ComM(6, 0),
        ComM(6, 0)},
       {"Appl_FrSM", "Appl_LinSM", "Appl_EthSM", "Appl_EthSM", "Allowed(5,0)", "Allowed(6,0)"}},
      {"notification runnable called twice runs its lists twice",
       {BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_CAN_Init_Sig_IPdu_Activated_SBTLWIRTE_IPDU_ACTIVATED,
        BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_CAN_Init_Sig_IPdu_Activated_SBTLWIRTE_IPDU_ACTIVATED,
        BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_Can0_Tx_IPdu_Activated_SBTLWIRTE_IPDU_ACTIVATED,
        BswM_Cfg_ImdtSwcNotification_BswMModeRequestPort_SBTLwiRte_Can_TimeBase_IPduGroup_Deactivated_SBTLWIRTE_IPDU_DEACTIVATED},
       {"Control(" + Groups('+', 16, 25) + ")", "Control()", "Control(" + Groups('+', 9, 12) + ")", "Control()"}},
      {"deferred request runnable forwards the port value in the next main function",
       {Write(Rte_Rx_000042_AllowCommunication, 1u,
              BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_Can_CommunicationAllowed),
        Main(), BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_Can_CommunicationAllowed, Main()},
       {"Main", "Allowed(3,1)", "Allowed(4,1)", "Main", "Allowed(3,1)", "Allowed(4,1)"}},
      {"immediate request runnable forwards at once; user 31 has no rule",
       {Write(Rte_Rx_000063_LinSM_SchedTable_Sporadic, 12u,
              BswM_Cfg_ImdtSwcReqst_BswMModeRequestPort_SBTLwiRte_LinSM_ScheduleTable_Sporadic),
        Write(Rte_Rx_000065_AllowCommunication, 1u,
              BswM_Cfg_DfrdSwcReqst_BswMModeRequestPort_SBTLwiRte_SD_CommunicationAllowed),
        Main()},
       {"Schedule(9,2)", "Main"}},
  };
  for (const Case& c : cases) {
    // Isolates the cases from each other; without it a rule left TRUE by one case would suppress
    // the action list of the next.
    SetUp();
    // A failed expectation does not end the loop, so the remaining cases still run, and the text
    // names the one that failed.
    EXPECT_EQ(Run(c.steps), c.expected) << c.what;
  }
}

TEST_F(BswMRulesTest, ChannelReportSetsTheStatesOfItsRulesAndTheyOutliveDeInit) {
  // The first report of mode 2 evaluates the rules of channel 3 and leaves their results behind,
  // which the rest of the test builds on.
  Run({ComM(3, 2)});
  EXPECT_EQ(BswM_Prv_RuleState[12], BSWM_TRUE);
  EXPECT_EQ(BswM_Prv_RuleState[13], BSWM_FALSE);
  EXPECT_EQ(BswM_Prv_RuleState[33], BSWM_TRUE);
  EXPECT_EQ(BswM_Prv_RuleState[8], BSWM_UNDEFINED) << "channel 5's rule is not evaluated";
  BswM_DeInit();
  BswM_Init(nullptr);
  // The RTE switch is not repeated because its rule does not change. The group control runs again,
  // and its empty difference shows that the group vector outlived DeInit as well.
  EXPECT_EQ(Run({ComM(3, 2)}), std::vector<std::string>{"Control()"}) << "rule 12 stayed TRUE";
  // Mode 1 meets none of the four conditions. The rules turn FALSE without running a list, so
  // going from TRUE to FALSE is no trigger of its own here.
  EXPECT_TRUE(Run({ComM(3, 1)}).empty());
  for (unsigned rule : {12u, 13u, 33u, 34u}) {
    EXPECT_EQ(BswM_Prv_RuleState[rule], BSWM_FALSE) << rule;
  }
}

TEST_F(BswMRulesTest, RefusedLinUserRequestSkipsTheEthernetUsers) {
  // Three answers other than E_OK, of which just E_NOT_OK ends the list; with 2 or 3 the six
  // requests are all made.
  for (const Std_ReturnType answer : {Std_ReturnType{E_NOT_OK}, Std_ReturnType{2u}, Std_ReturnType{3u}}) {
    SetUp();
    // Set after SetUp, which empties the map of answers.
    comMAnswer[15u] = answer;
    comMAnswer[0u] = E_NOT_OK;  // refusals before the LIN user stop nothing
    const auto expected = (answer == E_NOT_OK)
                              ? std::vector<std::string>{"Req(0,2)", "Req(7,2)", "Req(13,2)", "Req(15,2)"}
                              : kFullCommAllBus;
    // The cast makes a failure print a number, since a uint8 would be streamed as a character.
    EXPECT_EQ(Run({User(2, 0)}), expected) << int(answer);
  }
}

TEST_F(BswMRulesTest, SignalValidationListsRunTwiceAndKeepAliveListEvaluatesItsRule) {
  Run({User(12, 1)});
  // Two rules times two groups makes four calls, though the vector changes just on the first two.
  EXPECT_EQ(setGroupCalls, 4) << "rules 65 and 67 both start groups 46 and 47";
  Run({User(13, 0)});
  // Two more for group 47, set once by each of the two rules: 4 + 2 = 6.
  EXPECT_EQ(setGroupCalls, 6) << "rules 64 and 66 both stop group 47";

  // The keep-alive start list runs rule 65 on user 12's stored mode.
  BswM_RequestMode(12u, 0u);
  // Reset after the request, so that calls made by the request's own evaluation are not counted
  // and the list called next is measured alone.
  setGroupCalls = 0;
  BswM_ActionList_BswMActionList_SBTLwoRte_Com_KeepAlive_IpduGroup_Start();
  EXPECT_EQ(setGroupCalls, 0);
  EXPECT_EQ(BswM_Prv_RuleState[65], BSWM_FALSE);
  BswM_RequestMode(12u, 1u);
  // The request with mode 1 has already started the groups by itself. From zero, the two calls
  // expected below are those of rule 65 for groups 46 and 47.
  setGroupCalls = 0;
  BswM_ActionList_BswMActionList_SBTLwoRte_Com_KeepAlive_IpduGroup_Start();
  EXPECT_EQ(setGroupCalls, 2);
  EXPECT_EQ(BswM_Prv_RuleState[65], BSWM_TRUE);
}

TEST_F(BswMRulesTest, ReportBackFromAnActionIsEvaluatedAfterTheList) {
  // The communication manager reaches full communication on channel 3
  // inside the request of user 0, as a synchronous bus would.
  onComMRequest = [](ComM_UserHandleType u) {
    // User 0 is the first of the six, so five requests are still to come when the report arrives.
    // Their standing before "Switch_FULL(0)" in the log proves that the report waited for the list
    // to end.
    if (u == 0u) {
      BswM_ComM_CurrentMode(3u, 2u);
    }
  };
  EXPECT_EQ(Run({User(2, 0)}),
            Cat({kFullCommAllBus, {"Switch_FULL(0)", "Control(" + Groups('+', 16, 27) + ")"}}));
  // The mode of channel 3 is kept at index 0, and the postponed report did store it.
  EXPECT_EQ(BswM_Prv_ComMChnMode_aen[0], 2u);
}

TEST_F(BswMRulesTest, RteSwitchOutcomeIsMapped) {
  // A start value that differs from E_OK, so the first pass shows that the action really wrote its
  // result.
  Std_ReturnType r = 0xAAu;
  for (const auto& [answer, outcome] : std::vector<std::pair<Std_ReturnType, Std_ReturnType>>{
           {RTE_E_OK, E_OK}, {RTE_E_LIMIT, E_NOT_OK}, {RTE_E_NO_DATA, BSWM_NO_RET_VALUE}}) {
    rteSwitchAnswer = answer;
    // Called directly, without a rule, so that the result passed back to an action list can be
    // read.
    BswM_Action_BswMAction_SBTLwiRte_Can_0_COMM_FULL_COMMUNICATION(&r);
    EXPECT_EQ(r, outcome) << int(answer);
  }
  // Changing the group vector has no outcome to report. The action raises the switch flag, by
  // which the engine knows that a group control is due.
  BswM_Action_BswMAction_SBTLwiRte_Can_IpduGroup_Start(&r);
  EXPECT_EQ(r, BSWM_NO_RET_VALUE);
  EXPECT_EQ(BswM_PduGrpSwt_b, TRUE);
  // In contrast to the RTE's answers, this one is passed through unmapped: 2 goes in and 2 comes
  // out.
  comMAnswer[7u] = 2u;
  BswM_Action_AI_ComM_Can1_ReqFullComm(&r);
  EXPECT_EQ(r, 2u) << "a user request reports the communication manager's answer";
}

}  // namespace
