// The FlexRay state manager with this ECU's configuration (no wake-up ECU,
// no repetitions), against recording fakes of the FlexRay interface (whose
// POC status the test sets), the communication and mode managers, the
// network management and Det. Every neighbour call made inside an exclusive
// area, and every nested area, fails the test.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "FrSM_Prv.h"

namespace {
std::vector<std::string> calls;
std::vector<std::string> dets;
int lockDepth = 0;
bool lockFault = false;
Fr_POCStatusType poc{};
Std_ReturnType pocResult = E_OK;
FrIf_StateType frifState = FRIF_STATE_OFFLINE;
std::map<std::string, Std_ReturnType> refuse;  // FrIf services that answer E_NOT_OK

std::string N(int v) { return std::to_string(v); }
Std_ReturnType Rec(const std::string& name, const std::string& args = "") {
  if (lockDepth != 0) {
    lockFault = true;
  }
  calls.push_back(name + "(" + args + ")");
  return refuse.count(name) != 0u ? E_NOT_OK : E_OK;
}
}  // namespace

extern "C" {
void Os_SuspendAllInterrupts(void) {
  if (lockDepth != 0) {
    lockFault = true;
  }
  ++lockDepth;
}
void Os_ResumeAllInterrupts(void) { --lockDepth; }
Std_ReturnType Det_ReportError(uint16 m, uint8 i, uint8 sid, uint8 err) {
  dets.push_back(N(m) + "," + N(i) + "," + N(sid) + "," + N(err));
  return E_OK;
}
Std_ReturnType FrIf_ControllerInit(uint8 c) { return Rec("ControllerInit", N(c)); }
Std_ReturnType FrIf_StartCommunication(uint8 c) { return Rec("Start", N(c)); }
Std_ReturnType FrIf_HaltCommunication(uint8 c) { return Rec("Halt", N(c)); }
Std_ReturnType FrIf_SendWUP(uint8 c) { return Rec("SendWUP", N(c)); }
Std_ReturnType FrIf_AllSlots(uint8 c) { return Rec("AllSlots", N(c)); }
Std_ReturnType FrIf_GetPOCStatus(uint8, Fr_POCStatusType* s) {
  if (lockDepth != 0) {
    lockFault = true;
  }
  *s = poc;
  return pocResult;
}
// The cluster's time: readable only while the controller is synchronous,
// refused without a report otherwise ("GlobalTime" in refuse). Not recorded.
Std_ReturnType FrIf_GetGlobalTime(uint8, uint8* cycle, uint16* macrotick) {
  if (lockDepth != 0) {
    lockFault = true;
  }
  *cycle = 0u;
  *macrotick = 0u;
  return refuse.count("GlobalTime") != 0u ? E_NOT_OK : E_OK;
}
Std_ReturnType FrIf_GetState(uint8, FrIf_StateType* s) {
  if (lockDepth != 0) {
    lockFault = true;
  }
  *s = frifState;
  return E_OK;
}
Std_ReturnType FrIf_SetState(FrIf_StateTransitionType t, uint8 c) {
  const Std_ReturnType r = Rec("SetState", N(t) + "," + N(c));
  if (r == E_OK) {
    frifState = t;
  }
  return r;
}
Std_ReturnType FrIf_SetTransceiverMode(uint8 c, Fr_ChannelType ch, FrTrcv_TrcvModeType m) {
  return Rec("Trcv", N(c) + "," + N(ch) + "," + N(m));
}
Std_ReturnType FrIf_ClearTransceiverWakeup(uint8 c, Fr_ChannelType ch) {
  return Rec("ClearWakeup", N(c) + "," + N(ch));
}
void ComM_BusSM_ModeIndication(NetworkHandleType ch, ComM_ModeType* m) { Rec("ComM", N(ch) + "," + N(*m)); }
void BswM_FrSM_CurrentState(NetworkHandleType ch, FrSM_BswM_StateType s) { Rec("BswM", N(ch) + "," + N(s)); }
void FrNm_StartupError(NetworkHandleType ch) { Rec("FrNm_StartupError", N(ch)); }
}

namespace {

using Calls = std::vector<std::string>;
const Calls kTrcvOn = {"Trcv(0,0,1)", "ClearWakeup(0,0)"};

Calls Join(std::initializer_list<Calls> parts) {
  Calls out;
  for (const Calls& p : parts) {
    out.insert(out.end(), p.begin(), p.end());
  }
  return out;
}

class FrSMTest : public ::testing::Test {
 protected:
  void SetUp() override {
    poc = Fr_POCStatusType{};
    poc.State = FR_POCSTATE_READY;
    pocResult = E_OK;
    frifState = FRIF_STATE_OFFLINE;
    refuse.clear();
    FrSM_Init(FrSM_Config_a);
    Take();
  }
  void TearDown() override {
    EXPECT_FALSE(lockFault);
    EXPECT_EQ(lockDepth, 0);
  }
  static Calls Take() {
    Calls out;
    out.swap(calls);
    dets.clear();
    return out;
  }
  static Calls Main() {
    FrSM_MainFunction_0();
    return Take();
  }
  static ComM_ModeType Current() {
    ComM_ModeType m = 0xFF;
    EXPECT_EQ(FrSM_GetCurrentComMode(7, &m), E_OK);
    return m;
  }
  static void SetPoc(Fr_POCStateType s, Fr_SlotModeType slot = FR_SLOTMODE_KEYSLOT, boolean freeze = FALSE) {
    poc.State = s;
    poc.SlotMode = slot;
    poc.Freeze = freeze;
  }
  // From READY to STARTUP with a full request.
  static void ToStartup() {
    ASSERT_EQ(FrSM_RequestComMode(7, COMM_FULL_COMMUNICATION), E_OK);
    ASSERT_EQ(Main(), Join({kTrcvOn, {"Start(0)", "BswM(7,4)"}}));
    ASSERT_EQ(FrSM_State, FRSM_STARTUP);
  }
  static void ToOnline() {
    ToStartup();
    SetPoc(FR_POCSTATE_NORMAL_ACTIVE, FR_SLOTMODE_ALL);
    ASSERT_EQ(Main(), (Calls{"SetState(1,0)", "ComM(7,2)", "BswM(7,10)"}));
  }
};

TEST_F(FrSMTest, InitPutsTheControllerIntoItsConfiguration) {
  FrSM_Init(FrSM_Config_a);
  EXPECT_EQ(Take(), (Calls{"ControllerInit(0)"}));
  EXPECT_EQ(FrSM_State, FRSM_READY);
  FrSM_Init(nullptr);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(dets, (Calls{"142,0,1,1"}));
}

// Start-up through key-slot-only mode to full communication, then release.
TEST_F(FrSMTest, StartupKeySlotOnlineAndRelease) {
  EXPECT_EQ(Main(), Calls{});  // no request: READY stays, nothing reported
  ToStartup();
  EXPECT_EQ(Main(), Calls{});  // still starting up
  SetPoc(FR_POCSTATE_NORMAL_ACTIVE, FR_SLOTMODE_KEYSLOT);
  EXPECT_EQ(Main(), (Calls{"SetState(1,0)", "BswM(7,8)"}));
  EXPECT_EQ(FrSM_State, FRSM_KEYSLOT_ONLY);
  EXPECT_EQ(frifState, FRIF_STATE_ONLINE);
  EXPECT_EQ(Current(), COMM_NO_COMMUNICATION);
  EXPECT_EQ(FrSM_AllSlots(7), E_OK);
  EXPECT_EQ(Take(), (Calls{"AllSlots(0)"}));
  SetPoc(FR_POCSTATE_NORMAL_ACTIVE, FR_SLOTMODE_ALL);
  EXPECT_EQ(Main(), (Calls{"ComM(7,2)", "BswM(7,10)"}));
  EXPECT_EQ(Current(), COMM_FULL_COMMUNICATION);
  EXPECT_EQ(Main(), Calls{});

  // Release: halted at once, reported to the mode manager from HALT_REQ on.
  EXPECT_EQ(FrSM_RequestComMode(7, COMM_NO_COMMUNICATION), E_OK);
  EXPECT_EQ(Take(), (Calls{"SetState(2,0)", "ComM(7,0)", "Halt(0)"}));
  EXPECT_EQ(FrSM_State, FRSM_HALT_REQ);
  EXPECT_EQ(Current(), COMM_NO_COMMUNICATION);
  for (int i = 0; i < 300; ++i) {  // the controller has not halted yet
    ASSERT_EQ(Main(), Calls{}) << i;
  }
  SetPoc(FR_POCSTATE_HALT);
  EXPECT_EQ(Main(), (Calls{"Trcv(0,0,2)", "ControllerInit(0)", "BswM(7,0)"}));
  EXPECT_EQ(FrSM_State, FRSM_READY);
  // A new request starts again, and the cluster comes online without a
  // second halt: the halt taken above is not left pending.
  SetPoc(FR_POCSTATE_READY);
  ToOnline();
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(Main(), Calls{}) << i;
  }
  EXPECT_EQ(FrSM_State, FRSM_ONLINE);
}

// A controller whose time stays readable refuses the halt of a release (one
// out of sync: below). The halt is repeated in every call, whatever is
// requested meanwhile, until it is taken or the controller has stopped by
// itself; then the cluster goes down to READY and a full request starts it
// again.
TEST_F(FrSMTest, RefusedHaltIsRepeatedUntilTheControllerStops) {
  struct Case {
    const char* what;
    bool keySlotOnly;       // released from KEYSLOT_ONLY instead of ONLINE
    bool fullAgain;         // full communication requested again while halting
    bool controllerHalts;   // the controller stops by itself instead of taking the halt
  };
  const Case cases[] = {
      {"online, released", false, false, false},
      {"online, full requested again", false, true, false},
      {"key slot only, released", true, false, false},
      {"online, controller halts by itself", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    if (c.keySlotOnly) {
      ToStartup();
      SetPoc(FR_POCSTATE_NORMAL_ACTIVE, FR_SLOTMODE_KEYSLOT);
      ASSERT_EQ(Main(), (Calls{"SetState(1,0)", "BswM(7,8)"}));
    } else {
      ToOnline();
    }
    refuse["Halt"] = E_NOT_OK;  // the controller has just lost synchronisation
    ASSERT_EQ(FrSM_RequestComMode(7, COMM_NO_COMMUNICATION), E_OK);
    if (c.keySlotOnly) {
      EXPECT_EQ(Take(), Calls{});  // only ONLINE halts inside the request
      EXPECT_EQ(Main(), (Calls{"SetState(2,0)", "ComM(7,0)", "Halt(0)"}));
    } else {
      EXPECT_EQ(Take(), (Calls{"SetState(2,0)", "ComM(7,0)", "Halt(0)"}));
    }
    if (c.fullAgain) {
      ASSERT_EQ(FrSM_RequestComMode(7, COMM_FULL_COMMUNICATION), E_OK);
    }
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(Main(), Calls{"Halt(0)"}) << i;  // no second indication, no state change
    }
    EXPECT_EQ(Current(), COMM_NO_COMMUNICATION);
    if (c.controllerHalts) {
      SetPoc(FR_POCSTATE_HALT);
      EXPECT_EQ(Main(), Calls{"BswM(7,6)"});
    } else {
      refuse.clear();
      EXPECT_EQ(Main(), (Calls{"Halt(0)", "BswM(7,6)"}));
      EXPECT_EQ(Main(), Calls{});  // HALT_REQ until the controller has halted
      SetPoc(FR_POCSTATE_HALT);
    }
    EXPECT_EQ(FrSM_State, FRSM_HALT_REQ);
    EXPECT_EQ(Main(), (Calls{"Trcv(0,0,2)", "ControllerInit(0)", "BswM(7,0)"}));
    EXPECT_EQ(FrSM_State, FRSM_READY);
    EXPECT_TRUE(dets.empty());
    refuse.clear();
    SetPoc(FR_POCSTATE_READY);
    ToOnline();  // a full request starts the cluster again
    ASSERT_EQ(Main(), Calls{}) << "no halt left pending";
    EXPECT_EQ(FrSM_State, FRSM_ONLINE);
  }
}

TEST_F(FrSMTest, RefusedTransceiverOrStartIsRetriedSilently) {
  ASSERT_EQ(FrSM_RequestComMode(7, COMM_FULL_COMMUNICATION), E_OK);
  refuse["Start"] = E_NOT_OK;
  EXPECT_EQ(Main(), Join({kTrcvOn, {"Start(0)"}}));
  EXPECT_EQ(FrSM_State, FRSM_READY);
  refuse = {{"Trcv", E_NOT_OK}};
  EXPECT_EQ(Main(), Join({kTrcvOn, {"Start(0)"}}));
  EXPECT_EQ(FrSM_State, FRSM_READY);
  refuse.clear();
  SetPoc(FR_POCSTATE_CONFIG);  // not ready: nothing tried
  EXPECT_EQ(Main(), Calls{});
  SetPoc(FR_POCSTATE_READY);
  EXPECT_EQ(Main(), Join({kTrcvOn, {"Start(0)", "BswM(7,4)"}}));
  EXPECT_TRUE(dets.empty());
}

// Without synchronisation: T3 tells the network management in the 200th call
// after the start and every call after; T2 runs out in the 4000th call
// without a restart; a release then goes back to READY.
TEST_F(FrSMTest, StartupSupervisionWithoutSynchronisation) {
  ToStartup();
  SetPoc(FR_POCSTATE_NORMAL_PASSIVE);
  for (int call = 1; call <= 4100; ++call) {
    const Calls c = Main();
    if (call < 200) {
      ASSERT_EQ(c, Calls{}) << call;
    } else {
      ASSERT_EQ(c, Calls{"FrNm_StartupError(7)"}) << call;
    }
    if (call == 3999) {
      ASSERT_EQ(FrSM_Timer2Config_a.FrSM_TimerState, FRSM_TIMER_RUNNING);
    }
    if (call == 4000) {
      ASSERT_EQ(FrSM_Timer2Config_a.FrSM_TimerState, FRSM_TIMER_CANCELLED);
    }
  }
  EXPECT_EQ(FrSM_State, FRSM_STARTUP);
  EXPECT_EQ(FrSM_RequestComMode(7, COMM_NO_COMMUNICATION), E_OK);
  EXPECT_EQ(Take(), Calls{});
  EXPECT_EQ(Main(), (Calls{"Trcv(0,0,2)", "ControllerInit(0)", "BswM(7,0)"}));
}

TEST_F(FrSMTest, FailingPocReadFreezesTimersAndTransitions) {
  ToStartup();
  SetPoc(FR_POCSTATE_STARTUP);
  for (int call = 1; call < 200; ++call) {
    ASSERT_EQ(Main(), Calls{}) << call;
  }
  pocResult = E_NOT_OK;
  SetPoc(FR_POCSTATE_NORMAL_ACTIVE, FR_SLOTMODE_ALL);
  for (int i = 0; i < 500; ++i) {
    ASSERT_EQ(Main(), Calls{}) << i;
  }
  EXPECT_EQ(FrSM_State, FRSM_STARTUP);
  EXPECT_EQ(FrSM_Timer3Config_a.FrSM_TimerTick, 200u);
  pocResult = E_OK;
  SetPoc(FR_POCSTATE_STARTUP);
  EXPECT_EQ(Main(), Calls{"FrNm_StartupError(7)"});
}

TEST_F(FrSMTest, PassiveClusterAndRecovery) {
  ToOnline();
  SetPoc(FR_POCSTATE_NORMAL_PASSIVE);
  EXPECT_EQ(Main(), (Calls{"ComM(7,0)", "BswM(7,12)"}));
  EXPECT_EQ(FrSM_State, FRSM_ONLINEPASSIVE);
  EXPECT_EQ(Current(), COMM_NO_COMMUNICATION);
  for (int call = 1; call <= 202; ++call) {
    const Calls c = Main();
    ASSERT_EQ(c, call < 200 ? Calls{} : Calls{"FrNm_StartupError(7)"}) << call;
  }
  // Back to normal-active operation with all slots.
  SetPoc(FR_POCSTATE_NORMAL_ACTIVE, FR_SLOTMODE_ALL);
  EXPECT_EQ(Main(), (Calls{"ComM(7,2)", "BswM(7,10)"}));
  EXPECT_EQ(Current(), COMM_FULL_COMMUNICATION);

  // Lost: the controller halted while online. A new start-up.
  SetPoc(FR_POCSTATE_HALT);
  EXPECT_EQ(Main(), (Calls{"SetState(2,0)", "ComM(7,0)", "ControllerInit(0)", "Start(0)", "BswM(7,4)"}));
  EXPECT_EQ(FrSM_StartupCntr, 1u);
  EXPECT_EQ(FrSM_Timer2Config_a.FrSM_TimerState, FRSM_TIMER_RUNNING);

  // Online again, passive again, and released: offline and halted, no indication.
  SetPoc(FR_POCSTATE_NORMAL_ACTIVE, FR_SLOTMODE_ALL);
  EXPECT_EQ(Main(), (Calls{"SetState(1,0)", "ComM(7,2)", "BswM(7,10)"}));
  SetPoc(FR_POCSTATE_NORMAL_PASSIVE);
  EXPECT_EQ(Main(), (Calls{"ComM(7,0)", "BswM(7,12)"}));
  EXPECT_EQ(FrSM_RequestComMode(7, COMM_NO_COMMUNICATION), E_OK);
  EXPECT_EQ(Take(), Calls{});  // only ONLINE halts inside the request
  EXPECT_EQ(Main(), (Calls{"SetState(2,0)", "Halt(0)", "BswM(7,6)"}));
}

TEST_F(FrSMTest, PassiveEcuReceivesOnly) {
  EXPECT_EQ(FrSM_SetEcuPassive(TRUE), E_OK);
  EXPECT_EQ(Take(), Calls{});  // READY: the transceiver is left
  ASSERT_EQ(FrSM_RequestComMode(7, COMM_FULL_COMMUNICATION), E_OK);
  EXPECT_EQ(Main(), (Calls{"Trcv(0,0,4)", "ClearWakeup(0,0)", "Start(0)", "BswM(7,5)"}));
  EXPECT_EQ(FrSM_SetEcuPassive(FALSE), E_OK);
  EXPECT_EQ(Take(), Join({kTrcvOn}));
}

TEST_F(FrSMTest, ServiceErrors) {
  ComM_ModeType m = 0;
  struct Case {
    const char* what;
    Std_ReturnType (*call)(ComM_ModeType*);
    const char* det;
  };
  const Case cases[] = {
      {"mode 1", [](ComM_ModeType*) { return FrSM_RequestComMode(7, COMM_SILENT_COMMUNICATION); }, "142,0,2,4"},
      {"mode 3", [](ComM_ModeType*) { return FrSM_RequestComMode(7, 3); }, "142,0,2,4"},
      {"network 6", [](ComM_ModeType*) { return FrSM_RequestComMode(6, COMM_FULL_COMMUNICATION); }, "142,0,2,2"},
      {"current network 8", [](ComM_ModeType* p) { return FrSM_GetCurrentComMode(8, p); }, "142,0,3,2"},
      {"current null", [](ComM_ModeType*) { return FrSM_GetCurrentComMode(7, nullptr); }, "142,0,3,1"},
      {"all slots network 0", [](ComM_ModeType*) { return FrSM_AllSlots(0); }, "142,0,5,2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.call(&m), E_NOT_OK) << c.what;
    EXPECT_EQ(dets, Calls{c.det}) << c.what;
    EXPECT_TRUE(calls.empty()) << c.what;
    Take();
  }
  EXPECT_EQ(FrSM_ComReq, COMM_NO_COMMUNICATION);  // refused requests are not stored

  FrSM_stInit = FALSE;
  EXPECT_EQ(FrSM_RequestComMode(7, COMM_FULL_COMMUNICATION), E_NOT_OK);
  EXPECT_EQ(FrSM_GetCurrentComMode(7, &m), E_NOT_OK);
  EXPECT_EQ(FrSM_AllSlots(7), E_NOT_OK);
  EXPECT_EQ(FrSM_SetEcuPassive(TRUE), E_NOT_OK);
  EXPECT_EQ(dets, (Calls{"142,0,2,3", "142,0,3,3", "142,0,5,3", "142,0,6,3"}));
  FrSM_MainFunction_0();
  EXPECT_TRUE(calls.empty());
  FrSM_stInit = TRUE;
}

// A controller out of sync (its time cannot be read) refuses a halt, and the
// driver reports that refusal to Det. Only the first halt of a release is
// asked for regardless; the repetitions wait until the time can be read
// again, or until the controller has stopped by itself, so a controller that
// stays out of sync is not asked (and Det not told) in every call.
TEST_F(FrSMTest, OutOfSyncControllerIsNotAskedToHaltInEveryCall) {
  for (const bool haltsByItself : {false, true}) {
    SCOPED_TRACE(haltsByItself ? "the controller halts by itself" : "synchronous again");
    SetUp();
    ToOnline();
    refuse["Halt"] = E_NOT_OK;
    refuse["GlobalTime"] = E_NOT_OK;
    ASSERT_EQ(FrSM_RequestComMode(7, COMM_NO_COMMUNICATION), E_OK);
    EXPECT_EQ(Take(), (Calls{"SetState(2,0)", "ComM(7,0)", "Halt(0)"}));
    for (int i = 0; i < 50; ++i) {
      ASSERT_EQ(Main(), Calls{}) << i;
    }
    EXPECT_EQ(FrSM_State, FRSM_ONLINE);
    EXPECT_EQ(Current(), COMM_NO_COMMUNICATION);
    if (haltsByItself) {
      SetPoc(FR_POCSTATE_HALT);
      EXPECT_EQ(Main(), Calls{"BswM(7,6)"});
    } else {
      refuse.clear();
      EXPECT_EQ(Main(), (Calls{"Halt(0)", "BswM(7,6)"}));
      SetPoc(FR_POCSTATE_HALT);
    }
    EXPECT_EQ(FrSM_State, FRSM_HALT_REQ);
    EXPECT_EQ(Main(), (Calls{"Trcv(0,0,2)", "ControllerInit(0)", "BswM(7,0)"}));
    EXPECT_EQ(FrSM_State, FRSM_READY);
  }
}

}  // namespace
