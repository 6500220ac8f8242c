// The CAN state manager with this ECU's three networks, against recording
// fakes of the CAN interface (whose controllers indicate their mode inside
// the request, or later, or refuse), the mode and communication managers, Dem
// and Det. Every neighbour call made inside an exclusive area, and every
// nested area, fails the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "CanSM_Prv.h"

namespace {
// Drives the state manager through requests, indications and its main function and compares its
// neighbour calls with expected lists. The fakes write texts such as "Ctrl(0,1)", a stop request
// to controller 0, into the shared list calls, which Take empties. Control runs in a circle: the
// module asks the CAN interface for a controller mode, the answer comes back through
// CanSM_ControllerModeIndication, and the next step follows. The switches below decide whether
// that answer comes inside the request, later from the test, or not at all because of a refusal.
// The module's arrays are indexed by network, its services take channel handles.
std::vector<std::string> calls;
int lockDepth = 0;
bool lockFault = false;

// When true, a whole sequence can finish in one main-function call. When false, the module waits
// after a controller request, and the test gives the answer itself and can look at the steps in
// between.
bool syncIndication = true;  // the controller indicates inside the request
// Goes down by one with each refused request, so 5 refuses exactly five. Tests use 1000 to refuse
// for as long as they run.
int refusals = 0;            // controller requests still to refuse
int trcvRefusals = 0;        // transceiver requests still to refuse
// Indexed by controller. An entry keeps its value until a test or SetUp changes it, so it answers
// later queries in the same way.
CanIf_NotifStatusType txConfirmed[CANSM_NUM_CONTROLLERS] = {};
Std_ReturnType checkResult = E_OK;
// Runs inside CanIf_GetTxConfirmationState, in the middle of the main function's work, and so lets
// a test make an event arrive at that point.
std::function<void()> onTxConfirmationQuery;

std::string S(int a, int b) { return "(" + std::to_string(a) + "," + std::to_string(b) + ")"; }
// The texts carry no call number. Timing is checked by the number of main-function calls made
// between two uses of Take.
void Rec(const std::string& s) {
  if (lockDepth != 0) {
    lockFault = true;
  }
  calls.push_back(s);
}

std::vector<std::string> Take() {
  std::vector<std::string> out;
  out.swap(calls);
  return out;
}
using Calls = std::vector<std::string>;

// Parts of a call list that stay safe when the list is shorter than expected:
// the expectation then fails with the list shown, and the test goes on.
Calls First(const Calls& c, std::size_t n) { return Calls(c.begin(), c.begin() + std::min(n, c.size())); }
std::string At(const Calls& c, std::size_t i) {
  return i < c.size() ? c[i] : "(no call " + std::to_string(i) + " of " + std::to_string(c.size()) + ")";
}
std::string Last(const Calls& c) { return c.empty() ? "(no call)" : c.back(); }
}  // namespace

extern "C" {
void Os_SuspendAllInterrupts(void) {
  if (lockDepth != 0) {
    lockFault = true;
  }
  ++lockDepth;
}
void Os_ResumeAllInterrupts(void) { --lockDepth; }

// Recorded first, so refused requests are in the lists too. A refusal ends the request without an
// indication, even with syncIndication on. Otherwise the indication re-enters the module here,
// before it has learnt that its request was accepted.
Std_ReturnType CanIf_SetControllerMode(uint8 c, CanIf_ControllerModeType m) {
  Rec("Ctrl" + S(c, m));
  if (refusals > 0) {
    --refusals;
    return E_NOT_OK;
  }
  if (syncIndication) {
    CanSM_ControllerModeIndication(c, m);
  }
  return E_OK;
}
Std_ReturnType CanIf_SetPduMode(uint8 c, CanIf_PduSetModeType m) {
  Rec("Pdu" + S(c, m));
  return E_OK;
}
// Gives no indication of its own; the test that wants one calls CanSM_TransceiverModeIndication
// itself.
Std_ReturnType CanIf_SetTrcvMode(uint8 t, CanTrcv_TrcvModeType m) {
  Rec("Trcv" + S(t, m));
  if (trcvRefusals > 0) {
    --trcvRefusals;
    return E_NOT_OK;
  }
  return E_OK;
}
// Not recorded, so asking for confirmed frames leaves no trace in the expected lists.
CanIf_NotifStatusType CanIf_GetTxConfirmationState(uint8 c) {
  if (onTxConfirmationQuery) {
    onTxConfirmationQuery();
  }
  return txConfirmed[c];
}
Std_ReturnType CanIf_CheckBaudrate(uint8 c, const uint32 rate) {
  Rec("Check" + S(c, static_cast<int>(rate)));
  return checkResult;
}
Std_ReturnType CanIf_ChangeBaudrate(uint8 c, const uint32 rate) {
  Rec("Change" + S(c, static_cast<int>(rate)));
  return E_OK;
}
void BswM_CanSM_CurrentState(NetworkHandleType n, CanSM_BswMCurrentStateType s) { Rec("BswM" + S(n, s)); }
void ComM_BusSM_ModeIndication(NetworkHandleType ch, ComM_ModeType* mode) { Rec("ComM" + S(ch, *mode)); }
void Dem_ReportErrorStatus(Dem_EventIdType id, Dem_EventStatusType st) { Rec("Dem" + S(id, st)); }
Std_ReturnType Det_ReportError(uint16 m, uint8 i, uint8 sid, uint8 err) {
  // Module and instance share one number: module 140 and instance 0 give 140000, so error 7 of
  // service 2 reads "Det(140000,0)(2,7)".
  Rec("Det" + S(m * 1000 + i, 0) + S(sid, err));
  return E_OK;
}
}

namespace {

// Expected report of module 140, instance 0. Among the services, 2 is CanSM_RequestComMode, 5 the
// main function and 14 CanSM_ChangeBaudrate.
std::string Det(int sid, int err) { return "Det" + S(140000, 0) + S(sid, err); }

class CanSMTest : public ::testing::Test {
 protected:
  void SetUp() override {
    calls.clear();
    lockDepth = 0;
    lockFault = false;
    // Has to be true before CanSM_Init, so that the stop and sleep sequence of the networks ends
    // inside it. With late answers the networks would still be waiting when the test begins.
    syncIndication = true;
    refusals = 0;
    trcvRefusals = 0;
    checkResult = E_OK;
    onTxConfirmationQuery = nullptr;
    for (auto& t : txConfirmed) {
      t = CANIF_NO_NOTIFICATION;
    }
    // Every test starts from the first initialisation: a module initialised
    // before tells the communication manager of the networks it stops.
    CanSM_InitStatus_b = FALSE;
    CanSM_Init(&CanSM_Config);
    // Kept apart from calls, so that a test starts with an empty list and the test of the
    // initialisation can still look at them.
    initCalls = Take();
  }
  void TearDown() override {
    EXPECT_FALSE(lockFault) << "a call inside an exclusive area, or nested areas";
    EXPECT_EQ(lockDepth, 0);
  }

  static Calls Main(int n = 1) {
    for (int i = 0; i < n; ++i) {
      CanSM_MainFunction();
    }
    return Take();
  }
  static ComM_ModeType Reported(NetworkHandleType ch) {
    ComM_ModeType m = 0xFFu;
    EXPECT_EQ(CanSM_GetCurrentComMode(ch, &m), E_OK);
    return m;
  }
  // Network 0 (channel 3) to full communication with its bus-off check passed.
  static void Net0FullAndChecked() {
    ASSERT_EQ(CanSM_RequestComMode(3u, COMM_FULL_COMMUNICATION), E_OK);
    Main();
    // The bus-off check of network 0 stays open until a frame is confirmed. The entry is cleared
    // again below, so that a check opened later in the test does not pass by itself.
    txConfirmed[0] = CANIF_TX_RX_NOTIFICATION;
    Main();
    txConfirmed[0] = CANIF_NO_NOTIFICATION;
    ASSERT_EQ(CanSM_currBOR_State_a[0], CANSM_S_NO_BUS_OFF);
    Take();
  }

  // Network 0 back in silent communication with no communication requested:
  // the next main function call starts the pre-no-communication sequence.
  static void Net0ReleaseRequested() {
    ASSERT_EQ(CanSM_RequestComMode(3u, COMM_FULL_COMMUNICATION), E_OK);
    Main();
    // From full communication this request leads just to silent communication. It takes the second
    // request below, made in silent communication, to go on to no communication.
    ASSERT_EQ(CanSM_RequestComMode(3u, COMM_NO_COMMUNICATION), E_OK);
    Main();
    ASSERT_EQ(CanSM_RequestComMode(3u, COMM_NO_COMMUNICATION), E_OK);
    ASSERT_EQ(CanSM_currComM_Mode_a[0], CANSM_BSM_S_SILENTCOM);
  }
  // A sequence given up for refused requests leaves the network here.
  static void ExpectFellBackToPreNoCom(uint8 net) {
    EXPECT_EQ(CanSM_currComM_Mode_a[net], CANSM_BSM_S_PRE_NOCOM);
    EXPECT_EQ(CanSM_reqComM_Mode_a[net], COMM_NO_COMMUNICATION);
    // A counter left above 0 would use up part of the refusals that the next sequence tolerates.
    EXPECT_EQ(CanSM_Num_Unsuccessful_ModeReq_a[net], 0u);
    // From this substate the next main-function call begins with the controller stop.
    EXPECT_EQ(CanSM_NoPN_PreNoCom_Substates_a[net], CANSM_NO_PN_S_CC_STOPPED);
  }
  void Restart() {
    // TearDown has to come first: it judges the lock for the case just finished, before SetUp
    // clears lockFault and lockDepth.
    TearDown();
    SetUp();
  }

  Calls initCalls;
};

TEST_F(CanSMTest, InitStopsAndSleepsEveryNetworkAndTellsOnlyTheModeManager) {
  // Seven calls for a network with a Dem event: controller stop and sleep, two transceiver modes,
  // the PDU mode, Dem and the mode manager. Network 2 makes six, which gives 7 + 7 + 6 = 20 in
  // all.
  const Calls net0 = {"Ctrl(0,1)", "Ctrl(0,3)", "Trcv(255,0)", "Trcv(255,2)", "Pdu(0,0)", "Dem(10,0)", "BswM(3,0)"};
  EXPECT_GE(initCalls.size(), net0.size());
  EXPECT_EQ(First(initCalls, 7), net0);
  // Index 13 is the seventh and last call of network 1.
  EXPECT_EQ(At(initCalls, 7 + 6), "BswM(4,0)");
  EXPECT_EQ(Last(initCalls), "BswM(8,0)") << "network 2 has no Dem event";
  EXPECT_EQ(initCalls.size(), 20u);
  for (uint8 n = 0; n < CANSM_NUM_NETWORKS; ++n) {
    EXPECT_EQ(CanSM_currComM_Mode_a[n], CANSM_BSM_S_NOCOM);
    EXPECT_EQ(CanSM_stInit_a[n], TRUE);
    EXPECT_EQ(Reported(CanSM_NetworkIndex_a[n]), COMM_NO_COMMUNICATION);
  }
  EXPECT_EQ(Main(5), Calls{});
}

TEST_F(CanSMTest, LateIndicationsFinishTheFirstSequenceInTheMainFunctionAndTellComM) {
  syncIndication = false;
  CanSM_Init(&CanSM_Config);
  // Drops the calls of this second initialisation. The controllers have been asked to stop, but
  // nothing has answered yet.
  Take();
  EXPECT_EQ(CanSM_NoPN_PreNoCom_Substates_a[0], CANSM_NO_PN_S_CC_STOPPED_WAIT);
  // Not initialised yet: refused and not answered, without a report.
  EXPECT_EQ(CanSM_RequestComMode(3u, COMM_FULL_COMMUNICATION), E_NOT_OK);
  ComM_ModeType m;
  EXPECT_EQ(CanSM_GetCurrentComMode(3u, &m), E_NOT_OK);
  EXPECT_EQ(Take(), Calls{});
  // A stop that is never indicated is asked again on the eighth call.
  EXPECT_EQ(Main(6), Calls{});
  EXPECT_EQ(Main(1), Calls{}) << "the seventh call returns to the request state";
  // Just the first entry is compared, because the other networks have had no indication either and
  // may add calls of their own.
  EXPECT_EQ(At(Main(1), 0), "Ctrl(0,1)");
  CanSM_ControllerModeIndication(0u, CANIF_CS_STOPPED);
  Calls c = Main(1);
  EXPECT_EQ(At(c, 0), "Ctrl(0,3)");
  CanSM_ControllerModeIndication(0u, CANIF_CS_SLEEP);
  c = Main(1);
  // The sequence ends with the communication manager here, while in SetUp it ended with the mode
  // manager: this time the module had been initialised before.
  EXPECT_EQ(First(c, 4), (Calls{"Trcv(255,0)", "Trcv(255,2)", "Pdu(0,0)", "ComM(3,0)"}));
  EXPECT_EQ(CanSM_stInit_a[0], TRUE);
}

TEST_F(CanSMTest, FullRequestStartsTheControllersAndSetsThePduModeOnline) {
  syncIndication = false;
  EXPECT_EQ(CanSM_RequestComMode(3u, COMM_FULL_COMMUNICATION), E_OK);
  // The state changes inside the request, before the next main-function call.
  EXPECT_EQ(CanSM_currComM_Mode_a[0], CANSM_BSM_S_PRE_FULLCOM);
  // The transceiver step does not have to wait on this network, so the controller stop follows in
  // the same call. After that the sequence waits for the indication.
  EXPECT_EQ(Main(), (Calls{"Trcv(255,0)", "Ctrl(0,1)"}));
  EXPECT_EQ(Reported(3u), COMM_NO_COMMUNICATION) << "pre-full communication reports no communication";
  EXPECT_EQ(CanSM_RequestComMode(3u, COMM_FULL_COMMUNICATION), E_NOT_OK);
  EXPECT_EQ(Take(), Calls{Det(2, 7)});
  CanSM_ControllerModeIndication(0u, CANIF_CS_STOPPED);
  EXPECT_EQ(Main(), (Calls{"Ctrl(0,2)"}));
  CanSM_ControllerModeIndication(0u, CANIF_CS_STARTED);
  // The order counts: the communication manager hears of full communication after the PDU mode has
  // been set.
  EXPECT_EQ(Main(), (Calls{"BswM(3,2)", "Pdu(0,5)", "ComM(3,2)"}));
  EXPECT_EQ(Reported(3u), COMM_FULL_COMMUNICATION);
  // Full communication starts with the bus-off check still open; on this network a confirmed frame
  // closes it.
  EXPECT_EQ(CanSM_currBOR_State_a[0], CANSM_S_BUS_OFF_CHECK);
  EXPECT_EQ(CanSM_stBORMode_a[0], CANSM_BOR_ENABLED);
}

TEST_F(CanSMTest, ALateTransceiverIndicationEndsItsWaitAndTheControllerIsStoppedNext) {
  syncIndication = false;
  CanSM_Trcv_ModeInd_a[0] = FALSE;  // as on a network whose transceiver answers later
  ASSERT_EQ(CanSM_RequestComMode(3u, COMM_FULL_COMMUNICATION), E_OK);
  // With the flag cleared the sequence ends its call after the transceiver request. In the test
  // before, where the flag was left alone, "Ctrl(0,1)" came in the same call.
  EXPECT_EQ(Main(), (Calls{"Trcv(255,0)"}));
  EXPECT_EQ(CanSM_Pre_FullCom_Substates_a[0], CANSM_PRE_FULLCOM_S_TRCV_NORMAL_WAIT);
  CanSM_TransceiverModeIndication(255u, CANTRCV_TRCVMODE_NORMAL);
  EXPECT_EQ(Main(), (Calls{"Ctrl(0,1)"}));
  EXPECT_EQ(CanSM_Pre_FullCom_Substates_a[0], CANSM_PRE_FULLCOM_S_CC_STOPPED_WAIT);
}

TEST_F(CanSMTest, ReleaseGoesThroughSilentToNoCommunication) {
  ASSERT_EQ(CanSM_RequestComMode(3u, COMM_FULL_COMMUNICATION), E_OK);
  Main();
  EXPECT_EQ(CanSM_RequestComMode(3u, COMM_NO_COMMUNICATION), E_OK);
  // The request is stored as silent communication, so the network does not go straight from full
  // to no communication.
  EXPECT_EQ(CanSM_reqComM_Mode_a[0], COMM_SILENT_COMMUNICATION);
  EXPECT_EQ(Main(), (Calls{"BswM(3,1)", "Pdu(0,3)", "ComM(3,1)"}));
  EXPECT_EQ(Main(3), Calls{});
  EXPECT_EQ(CanSM_RequestComMode(3u, COMM_NO_COMMUNICATION), E_OK);
  // The whole shutdown fits in one call because the fake answers at once. The mode manager is told
  // at the start, the communication manager at the end.
  EXPECT_EQ(Main(), (Calls{"BswM(3,0)", "Ctrl(0,1)", "Ctrl(0,3)", "Trcv(255,0)", "Trcv(255,2)", "Pdu(0,0)",
                           "ComM(3,0)"}));
  EXPECT_EQ(CanSM_currComM_Mode_a[0], CANSM_BSM_S_NOCOM);
  // Silent again from full, then back to full.
  ASSERT_EQ(CanSM_RequestComMode(3u, COMM_FULL_COMMUNICATION), E_OK);
  Main();
  ASSERT_EQ(CanSM_RequestComMode(3u, COMM_SILENT_COMMUNICATION), E_OK);
  Main();
  ASSERT_EQ(CanSM_RequestComMode(3u, COMM_FULL_COMMUNICATION), E_OK);
  // There is no controller request, since silent communication did not stop the controller. The
  // PDU mode is 4 here, where a start from no communication sets 5.
  EXPECT_EQ(Main(), (Calls{"BswM(3,2)", "Pdu(0,4)", "ComM(3,2)"}));
}

TEST_F(CanSMTest, RequestErrors) {
  struct Case {
    NetworkHandleType ch;
    ComM_ModeType mode;
    Calls det;
  };
  // Error 3 stands for an unknown channel, error 8 for a mode that cannot be requested now. Silent
  // communication is refused from no communication, although it is accepted from full
  // communication.
  const Case cases[] = {
      {5u, COMM_FULL_COMMUNICATION, {Det(2, 3)}},
      {3u, COMM_SILENT_COMMUNICATION, {Det(2, 8)}},
      {3u, 3u, {Det(2, 8)}},
      {8u, 7u, {Det(2, 8)}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CanSM_RequestComMode(c.ch, c.mode), E_NOT_OK);
    EXPECT_EQ(Take(), c.det) << int(c.ch) << "," << int(c.mode);
  }
  EXPECT_EQ(Main(3), Calls{}) << "nothing was stored";
  ComM_ModeType m;
  EXPECT_EQ(CanSM_GetCurrentComMode(3u, nullptr), E_NOT_OK);
  EXPECT_EQ(CanSM_GetCurrentComMode(0u, &m), E_NOT_OK);
  EXPECT_EQ(Take(), (Calls{Det(3, 2), Det(3, 3)}));
  CanSM_ControllerModeIndication(3u, CANIF_CS_STARTED);
  CanSM_TransceiverModeIndication(7u, CANTRCV_TRCVMODE_NORMAL);
  CanSM_ControllerBusOff(3u);
  // Controllers are numbered 0 to 2, so 3 is the first one outside, both for the mode indication
  // (service 7) and for the bus-off (service 4).
  EXPECT_EQ(Take(), (Calls{Det(7, 4), Det(9, 5), Det(4, 4)}));
}

TEST_F(CanSMTest, FiveRefusedStartsFallBackToPreNoCommunication) {
  ASSERT_EQ(CanSM_RequestComMode(4u, COMM_FULL_COMMUNICATION), E_OK);
  // One request is refused per call: four calls leave the sequence in place, and the fifth uses up
  // the last refusal and ends it.
  refusals = 5;
  Calls c = Main(4);
  EXPECT_EQ(CanSM_currComM_Mode_a[1], CANSM_BSM_S_PRE_FULLCOM);
  c = Main();
  EXPECT_EQ(First(c, 3), (Calls{"Ctrl(1,1)", "BswM(4,0)", Det(5, 10)}));
  EXPECT_EQ(CanSM_reqComM_Mode_a[1], COMM_NO_COMMUNICATION);
  ExpectFellBackToPreNoCom(1);
  EXPECT_EQ(CanSM_Pre_FullCom_Substates_a[1], CANSM_PRE_FULLCOM_DEFAULT);
  EXPECT_EQ(Reported(4u), COMM_NO_COMMUNICATION);
  Take();
  refusals = 0;
  // "BswM(4,0)" is missing here because the mode manager was already told when the start was given
  // up.
  EXPECT_EQ(Main(), (Calls{"Ctrl(1,1)", "Ctrl(1,3)", "Trcv(255,0)", "Trcv(255,2)", "Pdu(1,0)", "ComM(4,0)"}));
}

// Each sequence tolerates a number of refused requests, repeating the request
// once per call, and gives up on the next refusal (or, for the transceiver
// steps, at the start of the next call, before asking again).
TEST_F(CanSMTest, RefusedRequestsAreRepeatedUntilTheSequenceGivesUp) {
  struct Case {
    const char* name;
    std::function<void()> enter;  // arms the refusals; calls made here are dropped
    std::string request;          // the refused request, once per call
    int repeats;                  // calls after enter() that only repeat it
    Calls givingUp;               // the next call
    std::function<void()> after;  // state afterwards, and what the next call does
  };
  const Case cases[] = {
      {"pre-no-communication, controller stop",
       [] {
         Net0ReleaseRequested();
         // Armed after the helper, which needs its own controller requests accepted to get to
         // silent communication.
         refusals = 1000;
         // The first refusal falls in this call. Three repeats and the call that gives up bring
         // the number to five.
         EXPECT_EQ(Main(), (Calls{"BswM(3,0)", "Ctrl(0,1)"}));
       },
       "Ctrl(0,1)", 3, {"Ctrl(0,1)", Det(5, 10)},
       [] {
         EXPECT_EQ(CanSM_currComM_Mode_a[0], CANSM_BSM_S_PRE_NOCOM);
         EXPECT_EQ(CanSM_NoPN_PreNoCom_Substates_a[0], CANSM_NO_PN_S_CC_STOPPED);
         EXPECT_EQ(CanSM_Num_Unsuccessful_ModeReq_a[0], 0u);
         // Giving up does not leave the state, so the mode manager is not told again. The refusals
         // are counted from the beginning, as the counter below shows.
         EXPECT_EQ(Main(), Calls{"Ctrl(0,1)"}) << "the sequence goes on asking";
         EXPECT_EQ(CanSM_Num_Unsuccessful_ModeReq_a[0], 1u);
       }},
      {"pre-no-communication, transceiver normal",
       [] {
         Net0ReleaseRequested();
         // Just the transceiver refuses, so controller stop and sleep still go through. This call
         // and four repeats make five refusals; the call after them gives up without a request.
         trcvRefusals = 1000;
         EXPECT_EQ(Main(), (Calls{"BswM(3,0)", "Ctrl(0,1)", "Ctrl(0,3)", "Trcv(255,0)"}));
       },
       "Trcv(255,0)", 4, {Det(5, 10)},
       [] {
         EXPECT_EQ(CanSM_currComM_Mode_a[0], CANSM_BSM_S_PRE_NOCOM);
         EXPECT_EQ(CanSM_NoPN_PreNoCom_Substates_a[0], CANSM_NO_PN_S_CC_STOPPED);
         EXPECT_EQ(CanSM_Num_Unsuccessful_ModeReq_a[0], 0u);
         trcvRefusals = 0;
         EXPECT_EQ(Main(),
                   (Calls{"Ctrl(0,1)", "Ctrl(0,3)", "Trcv(255,0)", "Trcv(255,2)", "Pdu(0,0)", "ComM(3,0)"}))
             << "the whole sequence again, from the controller stop";
       }},
      {"pre-full communication, transceiver normal",
       [] {
         trcvRefusals = 1000;
         ASSERT_EQ(CanSM_RequestComMode(3u, COMM_FULL_COMMUNICATION), E_OK);
         EXPECT_EQ(Main(), Calls{"Trcv(255,0)"});
       },
       "Trcv(255,0)", 4, {"BswM(3,0)", Det(5, 10)},
       [] {
         // A failed start turns into a shutdown: the requested mode is replaced by no
         // communication, and the next call begins with the controller stop.
         ExpectFellBackToPreNoCom(0);
         EXPECT_EQ(CanSM_Pre_FullCom_Substates_a[0], CANSM_PRE_FULLCOM_DEFAULT);
         EXPECT_EQ(Reported(3u), COMM_NO_COMMUNICATION);
         EXPECT_EQ(Main(), (Calls{"Ctrl(0,1)", "Ctrl(0,3)", "Trcv(255,0)"}));
       }},
      {"transmit-timeout restart, controller stop",
       [] {
         Net0FullAndChecked();
         CanSM_TxTimeoutException(3u);
         // No main-function call is made in this step, so the five repeats are the five refusals.
         // The sixth call then reports at its start, without asking the controller again.
         refusals = 1000;
       },
       "Ctrl(0,1)", 5, {Det(5, 10)},
       [] {
         EXPECT_EQ(CanSM_TxTimeoutexception_Substates_a[0], CANSM_TxTimeoutException_S_CC_STOPPED);
         EXPECT_EQ(CanSM_Num_Unsuccessful_ModeReq_a[0], 0u);
         EXPECT_EQ(CanSM_currComM_Mode_a[0], CANSM_BSM_S_FULLCOM) << "full communication is kept";
         EXPECT_EQ(Main(), Calls{"Ctrl(0,1)"}) << "and the restart goes on";
       }},
  };
  // gtest has already run SetUp for the first case, so the restart is needed just from the second
  // one on.
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!first) {
      Restart();
    }
    first = false;
    c.enter();
    Take();
    for (int i = 0; i < c.repeats; ++i) {
      EXPECT_EQ(Main(), Calls{c.request}) << "call " << i + 1;
    }
    // The refusals stay armed beyond this call, so after() still sees them unless it clears them
    // itself.
    EXPECT_EQ(Main(), c.givingUp);
    c.after();
  }
}

// The counter of refused requests is shared by the sequences: one that finds
// it above the limit on its next step gives up at once, without a request,
// and one that finds it at the limit goes on waiting.
TEST_F(CanSMTest, ACounterLeftAboveTheLimitEndsTheWaitingSequence) {
  struct Case {
    const char* name;
    std::function<void()> enter;  // leaves network 0 waiting for an indication
    Calls givingUp;
    std::function<void()> after;
  };
  const Case cases[] = {
      {"pre-no-communication",
       [] {
         Net0ReleaseRequested();
         // Switched off after the helper, which needs prompt answers. The stop request in the next
         // call is accepted but not answered, and the network waits.
         syncIndication = false;
         Main();
         ASSERT_EQ(CanSM_NoPN_PreNoCom_Substates_a[0], CANSM_NO_PN_S_CC_STOPPED_WAIT);
       },
       {Det(5, 10)},
       [] {
         EXPECT_EQ(CanSM_currComM_Mode_a[0], CANSM_BSM_S_PRE_NOCOM);
         EXPECT_EQ(CanSM_NoPN_PreNoCom_Substates_a[0], CANSM_NO_PN_S_CC_STOPPED);
       }},
      {"pre-full communication",
       [] {
         syncIndication = false;
         ASSERT_EQ(CanSM_RequestComMode(3u, COMM_FULL_COMMUNICATION), E_OK);
         Main();
         ASSERT_EQ(CanSM_Pre_FullCom_Substates_a[0], CANSM_PRE_FULLCOM_S_CC_STOPPED_WAIT);
       },
       {"BswM(3,0)", Det(5, 10)},
       [] {
         ExpectFellBackToPreNoCom(0);
         EXPECT_EQ(CanSM_Pre_FullCom_Substates_a[0], CANSM_PRE_FULLCOM_DEFAULT);
       }},
      {"baud-rate change",
       [] {
         Net0FullAndChecked();
         ASSERT_EQ(CanSM_CheckBaudrate(3u, 250u), E_OK);
         syncIndication = false;
         // The stop is requested inside CanSM_ChangeBaudrate, so the wait is reached without a
         // main-function call.
         ASSERT_EQ(CanSM_ChangeBaudrate(3u, 250u), E_OK);
         ASSERT_EQ(CanSM_ChangeBR_Substates_a[0], CANSM_BR_S_CC_STOPPED_WAIT);
       },
       {"BswM(3,0)", Det(5, 10)},
       [] {
         ExpectFellBackToPreNoCom(0);
         EXPECT_EQ(CanSM_ChangeBR_Substates_a[0], CANSM_BR_DEFAULT);
         EXPECT_EQ(CanSM_ChangeBaudRate_Value_a[0], CANSM_NO_BAUDRATE);
       }},
      {"transmit-timeout restart",
       [] {
         Net0FullAndChecked();
         CanSM_TxTimeoutException(3u);
         syncIndication = false;
         Main();
         ASSERT_EQ(CanSM_TxTimeoutexception_Substates_a[0], CANSM_TxTimeoutException_S_CC_STOPPED_WAIT);
       },
       {Det(5, 10)},
       [] {
         EXPECT_EQ(CanSM_currComM_Mode_a[0], CANSM_BSM_S_FULLCOM);
         EXPECT_EQ(CanSM_TxTimeoutexception_Substates_a[0], CANSM_TxTimeoutException_S_CC_STOPPED);
       }},
  };
  bool first = true;
  for (const Case& c : cases) {
    // Each case runs twice, once with the counter at the limit and once with it one above.
    for (const uint8 count : {uint8{CANSM_MODEREQ_REPEAT_MAX}, uint8{CANSM_MODEREQ_REPEAT_MAX + 1u}}) {
      SCOPED_TRACE(std::string(c.name) + ", counter " + std::to_string(count));
      if (!first) {
        Restart();
      }
      first = false;
      c.enter();
      Take();
      // Noted before the step, because the cases wait in different modes; the restart after a
      // transmit timeout, for example, waits in full communication.
      const CanSM_NetworkModeStateType mode = CanSM_currComM_Mode_a[0];
      // Set from outside, as if another sequence had left it behind; the fake refuses nothing in
      // this test.
      CanSM_Num_Unsuccessful_ModeReq_a[0] = count;
      if (count <= CANSM_MODEREQ_REPEAT_MAX) {
        EXPECT_EQ(Main(), Calls{}) << "still waiting";
        EXPECT_EQ(CanSM_currComM_Mode_a[0], mode);
        EXPECT_EQ(CanSM_Num_Unsuccessful_ModeReq_a[0], count);
      } else {
        EXPECT_EQ(Main(), c.givingUp);
        EXPECT_EQ(CanSM_Num_Unsuccessful_ModeReq_a[0], 0u);
        c.after();
      }
    }
  }
}

TEST_F(CanSMTest, BusOffRecoveryOfNetwork0) {
  ASSERT_EQ(CanSM_RequestComMode(3u, COMM_FULL_COMMUNICATION), E_OK);
  Main();
  // Switched off after the start-up, so that the restart below waits until the test indicates it.
  syncIndication = false;
  CanSM_ControllerBusOff(0u);
  // These calls come from inside the bus-off indication, without waiting for the main function.
  // Transmission is switched off before anyone is told.
  EXPECT_EQ(Take(), (Calls{"Pdu(0,3)", "BswM(3,3)", "ComM(3,1)", "Dem(10,3)"}));
  EXPECT_EQ(CanSM_currComM_Mode_a[0], CANSM_BSM_S_FULLCOM);
  // The network keeps its state of full communication during the recovery, while the mode it
  // reports falls to silent communication.
  EXPECT_EQ(Reported(3u), COMM_SILENT_COMMUNICATION);
  EXPECT_EQ(Main(), Calls{"Ctrl(0,2)"}) << "restart at the next call";
  EXPECT_EQ(CanSM_RequestComMode(3u, COMM_NO_COMMUNICATION), E_NOT_OK);
  EXPECT_EQ(Take(), Calls{Det(2, 6)});
  CanSM_ControllerModeIndication(0u, CANIF_CS_STARTED);
  // This call takes up the indication, chooses the first recovery level and starts its timer. Four
  // quiet calls follow, and the fifth switches transmission on again.
  EXPECT_EQ(Main(), Calls{});
  EXPECT_EQ(CanSM_currBOR_State_a[0], CANSM_S_BUS_OFF_RECOVERY_L1);
  EXPECT_EQ(Main(4), Calls{});
  EXPECT_EQ(Main(), (Calls{"Pdu(0,5)", "BswM(3,2)", "ComM(3,2)"})) << "fifth call after the indication";
  EXPECT_EQ(Main(3), Calls{}) << "the check waits for a confirmed frame";
  EXPECT_EQ(CanSM_RequestComMode(3u, COMM_FULL_COMMUNICATION), E_OK) << "accepted during the check";
  // The confirmed frame ends the check: Dem gets the passed result, and the counter of bus-offs in
  // a row goes back to 0.
  txConfirmed[0] = CANIF_TX_RX_NOTIFICATION;
  EXPECT_EQ(Main(), Calls{"Dem(10,0)"});
  EXPECT_EQ(CanSM_currBOR_State_a[0], CANSM_S_NO_BUS_OFF);
  EXPECT_EQ(CanSM_BusOff_Cntr_a[0], 0u);
}

TEST_F(CanSMTest, TheFourthRecoveryInARowWaitsTheLongTime) {
  ASSERT_EQ(CanSM_RequestComMode(3u, COMM_FULL_COMMUNICATION), E_OK);
  Main();
  // No frame is confirmed in this test, so the check stays open from one round to the next and the
  // counter of bus-offs goes on rising.
  for (int recovery = 1; recovery <= 5; ++recovery) {
    CanSM_ControllerBusOff(0u);
    Main();  // restart, indicated at once: level chosen, timer started
    const int wait = (recovery <= 3) ? 5 : 10;
    // In rounds 1 to 3 four quiet calls follow the restart, and the PDU mode comes back in the
    // fifth. In rounds 4 and 5 there are nine quiet calls, and it comes back in the tenth.
    EXPECT_EQ(Main(wait - 1), Calls{}) << recovery;
    EXPECT_EQ(At(Main(), 0), "Pdu(0,5)") << recovery;
  }
}

TEST_F(CanSMTest, BusOffOfNetwork2PassesItsCheckAfterSixCallsWithoutDem) {
  ASSERT_EQ(CanSM_RequestComMode(8u, COMM_FULL_COMMUNICATION), E_OK);
  Main();
  CanSM_ControllerBusOff(2u);
  EXPECT_EQ(Take(), (Calls{"Pdu(2,3)", "BswM(8,3)", "ComM(8,1)"}));
  // One call for the restart and five for the wait lead to the check. It is still open after five
  // more calls and passes in the sixth, although no frame was confirmed: on this network time
  // alone ends it.
  Main(6);
  EXPECT_EQ(CanSM_currBOR_State_a[2], CANSM_S_BUS_OFF_CHECK);
  Main(5);
  EXPECT_EQ(CanSM_currBOR_State_a[2], CANSM_S_BUS_OFF_CHECK);
  Main();
  EXPECT_EQ(CanSM_currBOR_State_a[2], CANSM_S_NO_BUS_OFF);
  EXPECT_EQ(Take(), Calls{});
}

TEST_F(CanSMTest, BusOffWithoutRecoveryOnlySwitchesTransmissionOff) {
  // A bus-off on a sleeping network. What it records is dropped by the next Main, and the request
  // after it is accepted as usual.
  CanSM_ControllerBusOff(0u);  // no communication
  ASSERT_EQ(CanSM_RequestComMode(3u, COMM_FULL_COMMUNICATION), E_OK);
  Main();
  ASSERT_EQ(CanSM_RequestComMode(3u, COMM_SILENT_COMMUNICATION), E_OK);
  Main();
  Take();
  CanSM_ControllerBusOff(0u);
  // In silent communication neither the two managers nor Dem hear of the bus-off, and no restart
  // follows in the next calls.
  EXPECT_EQ(Take(), Calls{"Pdu(0,3)"});
  EXPECT_EQ(Main(3), Calls{});
}

TEST_F(CanSMTest, BusOffWhileTheMainFunctionHoldsTheRecoveryIsKeptForItsNextStep) {
  ASSERT_EQ(CanSM_RequestComMode(3u, COMM_FULL_COMMUNICATION), E_OK);
  Main();
  // Makes the bus-off arrive while the main function is asking for confirmed frames, which is when
  // it works on the recovery state itself.
  onTxConfirmationQuery = [] {
    onTxConfirmationQuery = nullptr;
    CanSM_ControllerBusOff(0u);
  };
  // Transmission is switched off at once even here. The rest of the reaction is put off, and the
  // pending flag carries it to the next call, which tells the managers and Dem.
  EXPECT_EQ(Main(), (Calls{"Pdu(0,3)"}));
  EXPECT_EQ(CanSM_stBusOffISRPend_a[0], TRUE);
  EXPECT_EQ(Main(), (Calls{"BswM(3,3)", "ComM(3,1)", "Dem(10,3)"}));
  EXPECT_EQ(CanSM_currBOR_State_a[0], CANSM_S_RESTART_CC);
  EXPECT_EQ(CanSM_stBusOffISRPend_a[0], FALSE);
  EXPECT_EQ(CanSM_stMutex_a[0], CANSM_MUTEX_FREE);
}

TEST_F(CanSMTest, RestartRefusedFiveTimesEndsInPreNoCommunication) {
  ASSERT_EQ(CanSM_RequestComMode(4u, COMM_FULL_COMMUNICATION), E_OK);
  ASSERT_EQ(CanSM_RequestComMode(8u, COMM_FULL_COMMUNICATION), E_OK);
  Main();
  CanSM_ControllerBusOff(1u);
  CanSM_ControllerBusOff(2u);
  Take();
  refusals = 1000;
  // Each of the two networks has one restart refused per call, so both stand at four refusals when
  // the next call begins.
  Main(4);
  Take();
  Calls c = Main();
  EXPECT_EQ(c, (Calls{"Ctrl(1,2)", "BswM(4,0)", Det(5, 10)})) << "network 2 is skipped in this call";
  EXPECT_EQ(CanSM_currComM_Mode_a[1], CANSM_BSM_S_PRE_NOCOM);
  EXPECT_EQ(CanSM_currBOR_State_a[1], CANSM_BOR_IDLE);
  ExpectFellBackToPreNoCom(1);
  // The recovery has to be released on the way out; a mutex still held would keep a later bus-off
  // of this network waiting.
  EXPECT_EQ(CanSM_stMutex_a[1], CANSM_MUTEX_FREE);
  // Still the mode reported at the bus-off: giving up tells the mode manager of no communication,
  // but not yet the communication manager.
  EXPECT_EQ(Reported(4u), COMM_SILENT_COMMUNICATION);
}

TEST_F(CanSMTest, BaudRateChangeNeedsAPassedCheckOfTheSameValue) {
  Net0FullAndChecked();
  // Refused because no check has been made at all; the next pair of calls has a passed check, but
  // of another value.
  EXPECT_EQ(CanSM_ChangeBaudrate(3u, 500u), E_NOT_OK);
  EXPECT_EQ(Take(), Calls{Det(14, 9)});
  EXPECT_EQ(CanSM_CheckBaudrate(3u, 250u), E_OK);
  EXPECT_EQ(CanSM_ChangeBaudrate(3u, 500u), E_NOT_OK);
  EXPECT_EQ(Take(), (Calls{"Check(0,250)", Det(14, 9)}));
  checkResult = E_NOT_OK;
  EXPECT_EQ(CanSM_CheckBaudrate(3u, 500u), E_NOT_OK);
  EXPECT_EQ(CanSM_ChangeBaudrate(3u, 250u), E_NOT_OK) << "a failed check clears the passed value";
  EXPECT_EQ(Take(), (Calls{"Check(0,500)", Det(14, 9)}));
  EXPECT_EQ(CanSM_CheckBaudrate(9u, 500u), E_NOT_OK);
  EXPECT_EQ(Take(), Calls{Det(12, 3)});
  // Checked, but the bus-off check of network 1 has not passed: a silent refusal.
  checkResult = E_OK;
  ASSERT_EQ(CanSM_RequestComMode(4u, COMM_FULL_COMMUNICATION), E_OK);
  // Brings network 1 to full communication. No frame of its controller is confirmed, so its
  // bus-off check stays open.
  Main();
  EXPECT_EQ(CanSM_CheckBaudrate(4u, 250u), E_OK);
  Take();
  EXPECT_EQ(CanSM_ChangeBaudrate(4u, 250u), E_NOT_OK);
  EXPECT_EQ(Take(), Calls{});
}

TEST_F(CanSMTest, ValidBaudRateChangeStopsChangesAndRestartsTheNetwork) {
  Net0FullAndChecked();
  ASSERT_EQ(CanSM_CheckBaudrate(3u, 250u), E_OK);
  Take();
  syncIndication = false;
  EXPECT_EQ(CanSM_ChangeBaudrate(3u, 250u), E_OK);
  // The change begins inside the request: the mode manager is told and the controller is asked to
  // stop before the main function runs.
  EXPECT_EQ(Take(), (Calls{"BswM(3,4)", "Ctrl(0,1)"}));
  EXPECT_EQ(CanSM_currComM_Mode_a[0], CANSM_BSM_S_CHANGE_BAUDRATE);
  CanSM_ControllerBusOff(0u);  // recovery is disabled during the change
  EXPECT_EQ(Take(), Calls{"Pdu(0,3)"});
  CanSM_ControllerModeIndication(0u, CANIF_CS_STOPPED);
  // The new rate is set between the stop and the start, while the controller is stopped. Before
  // that the communication manager is told that there is no communication.
  EXPECT_EQ(Main(), (Calls{"ComM(3,0)", "Change(0,250)", "Ctrl(0,2)"}));
  CanSM_ControllerModeIndication(0u, CANIF_CS_STARTED);
  EXPECT_EQ(Main(), (Calls{"BswM(3,2)", "Pdu(0,5)", "ComM(3,2)"}));
  EXPECT_EQ(CanSM_currComM_Mode_a[0], CANSM_BSM_S_FULLCOM);
  EXPECT_EQ(CanSM_currBOR_State_a[0], CANSM_S_BUS_OFF_CHECK);
  // The value is cleared when the change ends, so a further change needs a new check.
  EXPECT_EQ(CanSM_ChangeBaudRate_Value_a[0], CANSM_NO_BAUDRATE);
  EXPECT_EQ(CanSM_ChangeBaudrate(3u, 250u), E_NOT_OK) << "the check is used up";
  EXPECT_EQ(Take(), Calls{Det(14, 9)});
}

TEST_F(CanSMTest, BaudRateChangeWithPromptIndicationsEndsInsideTheRequest) {
  Net0FullAndChecked();
  ASSERT_EQ(CanSM_CheckBaudrate(3u, 250u), E_OK);
  Take();
  // Each controller request is answered before it returns, so the sequence runs through stop, new
  // rate and start inside this one call. That makes eight neighbour calls, and no main-function
  // call is needed.
  EXPECT_EQ(CanSM_ChangeBaudrate(3u, 250u), E_OK);
  EXPECT_EQ(Take(), (Calls{"BswM(3,4)", "Ctrl(0,1)", "ComM(3,0)", "Change(0,250)", "Ctrl(0,2)", "BswM(3,2)",
                           "Pdu(0,5)", "ComM(3,2)"}));
  EXPECT_EQ(CanSM_currComM_Mode_a[0], CANSM_BSM_S_FULLCOM);
  EXPECT_EQ(CanSM_ChangeBR_Substates_a[0], CANSM_BR_DEFAULT);
  EXPECT_EQ(CanSM_CheckBR_Status_a[0], FALSE);
  EXPECT_EQ(Main(), Calls{});
}

TEST_F(CanSMTest, BaudRateChangeGivesUpAtTheFifthRefusedRequest) {
  for (const bool stopAccepted : {false, true}) {
    SCOPED_TRACE(stopAccepted ? "start refused" : "stop refused");
    if (stopAccepted) {
      TearDown();
      SetUp();
    }
    Net0FullAndChecked();
    ASSERT_EQ(CanSM_CheckBaudrate(3u, 250u), E_OK);
    syncIndication = false;
    // In the first round the stop itself is refused, already inside CanSM_ChangeBaudrate. In the
    // second round the stop has to be accepted, so the refusals are armed after it.
    refusals = stopAccepted ? 0 : 1000;
    ASSERT_EQ(CanSM_ChangeBaudrate(3u, 250u), E_OK);
    EXPECT_EQ(Take(), (Calls{"Check(0,250)", "BswM(3,4)", "Ctrl(0,1)"}));
    std::string request = "Ctrl(0,1)";
    if (stopAccepted) {
      refusals = 1000;
      CanSM_ControllerModeIndication(0u, CANIF_CS_STOPPED);
      EXPECT_EQ(Main(), (Calls{"ComM(3,0)", "Change(0,250)", "Ctrl(0,2)"}));
      request = "Ctrl(0,2)";
    }
    // In both rounds one refusal has been made before, three come here, and the call after them
    // brings the fifth and gives up.
    EXPECT_EQ(Main(3), (Calls{request, request, request}));
    EXPECT_EQ(CanSM_currComM_Mode_a[0], CANSM_BSM_S_CHANGE_BAUDRATE);
    EXPECT_EQ(Main(), (Calls{request, "BswM(3,0)", Det(5, 10)}));
    EXPECT_EQ(CanSM_currComM_Mode_a[0], CANSM_BSM_S_PRE_NOCOM);
    EXPECT_EQ(CanSM_reqComM_Mode_a[0], COMM_NO_COMMUNICATION);
    EXPECT_EQ(CanSM_ChangeBR_Substates_a[0], CANSM_BR_DEFAULT);
    EXPECT_EQ(CanSM_ChangeBaudRate_Value_a[0], CANSM_NO_BAUDRATE);
    ExpectFellBackToPreNoCom(0);
  }
}

TEST_F(CanSMTest, BaudRateChangeEndsInTheModeRequestedMeanwhile) {
  Net0FullAndChecked();
  ASSERT_EQ(CanSM_CheckBaudrate(3u, 125u), E_OK);
  syncIndication = false;
  ASSERT_EQ(CanSM_ChangeBaudrate(3u, 125u), E_OK);
  EXPECT_EQ(CanSM_RequestComMode(3u, COMM_NO_COMMUNICATION), E_OK) << "stored during the change";
  Take();
  CanSM_ControllerModeIndication(0u, CANIF_CS_STOPPED);
  Main();
  CanSM_ControllerModeIndication(0u, CANIF_CS_STARTED);
  // The change is carried through to the start of the controller first. Only then is the stored
  // request looked at, so the mode manager hears of no communication instead of full
  // communication.
  EXPECT_EQ(Main(), (Calls{"BswM(3,0)"}));
  EXPECT_EQ(CanSM_currComM_Mode_a[0], CANSM_BSM_S_PRE_NOCOM);
  syncIndication = true;
  // With prompt answers again, the whole shutdown ends in this one call, with the report to the
  // communication manager last.
  const Calls c = Main();
  EXPECT_EQ(Last(c), "ComM(3,0)");
  EXPECT_EQ(CanSM_currComM_Mode_a[0], CANSM_BSM_S_NOCOM);
}

TEST_F(CanSMTest, TransmitTimeoutRestartsTheControllersQuietly) {
  Net0FullAndChecked();
  CanSM_TxTimeoutException(3u);
  // The timeout arms the restart at its first step; the controller stop follows from the main
  // function.
  EXPECT_EQ(CanSM_TxTimeoutexception_Substates_a[0], CANSM_TxTimeoutException_S_CC_STOPPED);
  syncIndication = false;
  EXPECT_EQ(Main(), Calls{"Ctrl(0,1)"});
  CanSM_ControllerModeIndication(0u, CANIF_CS_STOPPED);
  EXPECT_EQ(Main(), Calls{"Ctrl(0,2)"});
  CanSM_ControllerModeIndication(0u, CANIF_CS_STARTED);
  // Neither manager is told and the PDU mode is left alone, so for the neighbours the network
  // stays in full communication. The bus-off check is not opened again either.
  EXPECT_EQ(Main(), Calls{});
  EXPECT_EQ(CanSM_TxTimeoutexception_Substates_a[0], CANSM_TxTimeoutException_DEFAULT);
  EXPECT_EQ(CanSM_currBOR_State_a[0], CANSM_S_NO_BUS_OFF);
  CanSM_TxTimeoutException(4u);  // not in full communication: nothing
  EXPECT_EQ(CanSM_TxTimeoutexception_Substates_a[1], CANSM_TxTimeoutException_DEFAULT);
}

}  // namespace
