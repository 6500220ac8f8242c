// The Ethernet state manager with this ECU's six networks (communication
// manager channels 10, 5, 6, 0, 1, 2), against recording fakes of the
// Ethernet interface, the TCP/IP stack, the mode and communication managers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BswM.h"
#include "ComM.h"
#include "Dem.h"
#include "EthIf.h"
#include "EthSM.h"
#include "EthSM_Cfg.h"
#include "OwnProcess.h"
#include "TcpIp.h"

namespace {
using Calls = std::vector<std::string>;
// The one log shared by all fakes. Calls to different modules land in the same list, so a
// comparison checks their order across modules as well.
Calls calls;

// Turns a call into text, such as Call("Det", 3, 2) into "Det(3,2)". The separator is empty until
// the first argument is written. The fakes and the expectations both build their text here, so the
// two cannot drift apart in format.
template <typename... T>
std::string Call(const char* name, T... args) {
  std::string s = name;
  s += "(";
  const char* sep = "";
  ((s += sep, s += std::to_string(static_cast<unsigned>(args)), sep = ","), ...);
  return s + ")";
}
template <typename... T>
void Rec(const char* name, T... args) {
  calls.push_back(Call(name, args...));
}
// The swap leaves the log empty, so each comparison covers only the calls since the previous Take
// or clear.
Calls Take() {
  Calls out;
  out.swap(calls);
  return out;
}
std::string Det(int sid, int err) { return Call("Det", sid, err); }
std::string BswM(int ch, int st) { return Call("BswM", ch, st); }
std::string ComM(int ch, int mode) { return Call("ComM", ch, mode); }
std::string TcpIp(int n, int st) { return Call("TcpIp", n, st); }

// What the fakes answer, by function name; E_OK when not listed.
std::vector<std::string> refusing;
// An entry refuses every call whose text begins with it, as rfind from position 0 can match only
// there. A bare function name refuses all its calls; a name with arguments, such as "TcpIp(1,",
// would refuse those for network 1 alone.
Std_ReturnType Answer(const std::string& call) {
  for (const std::string& r : refusing) {
    if (call.rfind(r, 0) == 0) return E_NOT_OK;
  }
  return E_OK;
}
template <typename... T>
Std_ReturnType RecAnswer(const char* name, T... args) {
  // Recorded before the answer is looked up, so a refused call shows in the log too. The retry
  // test counts on that.
  const std::string c = Call(name, args...);
  calls.push_back(c);
  return Answer(c);
}
}  // namespace

extern "C" {
Std_ReturnType Det_ReportError(uint16 m, uint8 i, uint8 sid, uint8 err) {
  // Checked in the fake, so every report in every test must carry the module's id, while the log
  // holds only service and error.
  EXPECT_EQ(m, 143u);
  EXPECT_EQ(i, 0u);
  Rec("Det", sid, err);
  return E_OK;
}
void Dem_ReportErrorStatus(Dem_EventIdType e, Dem_EventStatusType s) { Rec("Dem", e, s); }
Std_ReturnType EthIf_ControllerInit(uint8 c, uint8 cfg) { return RecAnswer("EthIf_ControllerInit", c, cfg); }
Std_ReturnType EthIf_TransceiverInit(uint8 t, uint8 cfg) { return RecAnswer("EthIf_TransceiverInit", t, cfg); }
Std_ReturnType EthIf_SetTransceiverMode(uint8 c, EthTrcv_ModeType m) {
  return RecAnswer("EthIf_SetTransceiverMode", c, m);
}
Std_ReturnType EthIf_SetControllerMode(uint8 c, Eth_ModeType m) { return RecAnswer("EthIf_SetControllerMode", c, m); }
Std_ReturnType TcpIp_RequestComMode(uint8 c, TcpIp_StateType s) { return RecAnswer("TcpIp", c, s); }
void BswM_EthSM_CurrentState(NetworkHandleType n, EthSM_NetworkModeStateType s) { Rec("BswM", n, s); }
// The mode comes by pointer and is read during the call, so the log keeps its value at that
// moment.
void ComM_BusSM_ModeIndication(NetworkHandleType n, ComM_ModeType* m) { Rec("ComM", n, *m); }
}

namespace {

// Two numberings meet in these tests. The Ethernet interface, the TCP/IP stack and the indications
// use the network index, here 1; mode requests, BswM and ComM use the channel, here 5.
constexpr uint8 kNet1 = 1u;  // communication-manager channel 5
constexpr NetworkHandleType kCh5 = 5u;

ComM_ModeType CurrentMode(NetworkHandleType ch) {
  // 7 is no communication mode, so an output left unwritten cannot pass for one. The check below
  // is an EXPECT because ASSERT needs a function returning void.
  ComM_ModeType m = 7u;
  EXPECT_EQ(EthSM_GetCurrentComMode(ch, &m), E_OK);
  return m;
}

// Before EthSM_Init, which no process can take back: in a process of its own.
TEST(EthSMUninit, ServicesBeforeInitAreReported) {
  if (!unittest::InOwnProcess()) return;
  ComM_ModeType m = 0u;
  EXPECT_EQ(EthSM_RequestComMode(kCh5, COMM_FULL_COMMUNICATION), E_NOT_OK);
  EXPECT_EQ(EthSM_GetCurrentComMode(kCh5, &m), E_NOT_OK);
  EthSM_MainFunction();
  EthSM_TrcvModeIndication(0u, ETHTRCV_MODE_ACTIVE);
  EthSM_TrcvLinkStateChg(0u, ETHTRCV_LINK_STATE_ACTIVE);
  EXPECT_EQ(EthSM_TcpIpModeIndication(0u, TCPIP_STATE_ONLINE), E_NOT_OK);
  // Each of the six services reports error 2 under its own id, in the order called. The three that
  // return a result also refuse.
  EXPECT_EQ(Take(), (Calls{Det(3, 2), Det(4, 2), Det(5, 2), Det(0x0A, 2), Det(6, 2), Det(8, 2)}));
}

class EthSMTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The refusals go first, so that none left by an earlier test can affect the start. The
    // module's state outlives a test, and the tests rely on EthSM_Init to put every network back
    // to OFFLINE.
    refusing.clear();
    EthSM_Init();
    calls.clear();
  }
  // Network 1 (channel 5) up to ONLINE.
  static void Online() {
    // Indications are only acted on in the next main function, so the order matters: the stack's
    // ONLINE is accepted only after the second main function has asked for it. A failing ASSERT
    // leaves this helper but not the calling test. The log is cleared at the end, so callers see
    // only what follows.
    ASSERT_EQ(EthSM_RequestComMode(kCh5, COMM_FULL_COMMUNICATION), E_OK);
    EthSM_MainFunction();
    EthSM_TrcvModeIndication(kNet1, ETHTRCV_MODE_ACTIVE);
    EthSM_TrcvLinkStateChg(kNet1, ETHTRCV_LINK_STATE_ACTIVE);
    EthSM_MainFunction();
    ASSERT_EQ(EthSM_TcpIpModeIndication(kNet1, TCPIP_STATE_ONLINE), E_OK);
    EthSM_MainFunction();
    ASSERT_EQ(CurrentMode(kCh5), COMM_FULL_COMMUNICATION);
    calls.clear();
  }
};

TEST_F(EthSMTest, FullCommunicationBringsTheNetworkOnline) {
  ASSERT_EQ(EthSM_RequestComMode(kCh5, COMM_FULL_COMMUNICATION), E_OK);
  EthSM_MainFunction();
  // Controller and mode requests carry network index 1, but the transceiver is number 0, which all
  // networks share. BswM hears nothing yet; its first report comes with WAIT_TRCVLINK.
  EXPECT_EQ(Take(), (Calls{"EthIf_ControllerInit(1,0)", "EthIf_TransceiverInit(0,0)",
                           "EthIf_SetTransceiverMode(1,1)"}));
  EthSM_MainFunction();  // waits for the transceiver
  EXPECT_EQ(Take(), Calls{});
  EthSM_TrcvModeIndication(kNet1, ETHTRCV_MODE_ACTIVE);
  EthSM_MainFunction();
  EXPECT_EQ(Take(), (Calls{"EthIf_SetControllerMode(1,1)", BswM(5, ETHSM_STATE_WAIT_TRCVLINK)}));
  // The link: the TCP/IP stack is asked online; the communication manager
  // hears full communication only once the stack is online.
  EthSM_TrcvLinkStateChg(kNet1, ETHTRCV_LINK_STATE_ACTIVE);
  EthSM_MainFunction();
  EXPECT_EQ(Take(), (Calls{TcpIp(1, TCPIP_STATE_ONLINE), BswM(5, ETHSM_STATE_WAIT_ONLINE)}));
  EXPECT_EQ(CurrentMode(kCh5), COMM_NO_COMMUNICATION);
  ASSERT_EQ(EthSM_TcpIpModeIndication(kNet1, TCPIP_STATE_ONLINE), E_OK);
  EthSM_MainFunction();
  EXPECT_EQ(Take(), (Calls{BswM(5, ETHSM_STATE_ONLINE), ComM(5, COMM_FULL_COMMUNICATION)}));
  EXPECT_EQ(CurrentMode(kCh5), COMM_FULL_COMMUNICATION);
  // With nothing changed, a main function must stay silent: states are reported on change, not in
  // every cycle.
  EthSM_MainFunction();
  EXPECT_EQ(Take(), Calls{});
}

// Both indications are stored before the main function runs, which then passes through two states
// in one call. The state in between is still reported to BswM, in order.
TEST_F(EthSMTest, LinkAlreadyUpIsTakenInTheSameMainFunction) {
  ASSERT_EQ(EthSM_RequestComMode(kCh5, COMM_FULL_COMMUNICATION), E_OK);
  EthSM_MainFunction();
  calls.clear();
  EthSM_TrcvModeIndication(kNet1, ETHTRCV_MODE_ACTIVE);
  EthSM_TrcvLinkStateChg(kNet1, ETHTRCV_LINK_STATE_ACTIVE);
  EthSM_MainFunction();
  EXPECT_EQ(Take(), (Calls{"EthIf_SetControllerMode(1,1)", BswM(5, ETHSM_STATE_WAIT_TRCVLINK),
                           TcpIp(1, TCPIP_STATE_ONLINE), BswM(5, ETHSM_STATE_WAIT_ONLINE)}));
}

TEST_F(EthSMTest, HandlesAreTheCommunicationManagersChannels) {
  // The position is the network index and the value its channel, so channel 10 is network 0 and
  // channel 0 is network 3. Mixing up the two would show in the expected calls.
  const NetworkHandleType channels[ETHSM_NUM_NETWORKS] = {10u, 5u, 6u, 0u, 1u, 2u};
  for (uint8 n = 0u; n < ETHSM_NUM_NETWORKS; ++n) {
    ASSERT_EQ(EthSM_RequestComMode(channels[n], COMM_FULL_COMMUNICATION), E_OK);
    EthSM_MainFunction();
    EXPECT_EQ(Take(), (Calls{Call("EthIf_ControllerInit", n, 0), "EthIf_TransceiverInit(0,0)",
                             Call("EthIf_SetTransceiverMode", n, 1)}))
        << int(channels[n]);
    // Leaves this network in WAIT_TRCVLINK. Without a link it makes no further calls, so the later
    // rounds log only the network being started.
    EthSM_TrcvModeIndication(n, ETHTRCV_MODE_ACTIVE);
    EthSM_MainFunction();
    EXPECT_EQ(Take(), (Calls{Call("EthIf_SetControllerMode", n, 1), BswM(channels[n], ETHSM_STATE_WAIT_TRCVLINK)}));
  }
  ComM_ModeType m = 0u;
  // 3 would be a valid network index but is no channel in the table, so it must be refused.
  EXPECT_EQ(EthSM_RequestComMode(3u, COMM_FULL_COMMUNICATION), E_NOT_OK);
  EXPECT_EQ(EthSM_GetCurrentComMode(7u, &m), E_NOT_OK);
  EXPECT_EQ(Take(), (Calls{Det(3, 4), Det(4, 4)}));
}

TEST_F(EthSMTest, ArgumentsAndIndicationsOutOfTurnAreRefused) {
  struct Case {
    const char* what;
    Std_ReturnType (*call)();
    std::string det;
  };
  // All cases run on networks that are OFFLINE, and none may change that. A known TCP/IP state
  // that comes out of turn gets the same error 5 as an unknown one.
  const Case cases[] = {
      {"mode 3", [] { return EthSM_RequestComMode(kCh5, 3u); }, Det(3, 1)},
      {"null mode", [] { return EthSM_GetCurrentComMode(kCh5, nullptr); }, Det(4, 3)},
      {"TCP/IP state 0", [] { return EthSM_TcpIpModeIndication(kNet1, 0u); }, Det(8, 5)},
      {"TCP/IP state 6", [] { return EthSM_TcpIpModeIndication(kNet1, 6u); }, Det(8, 5)},
      {"TCP/IP controller 6", [] { return EthSM_TcpIpModeIndication(6u, TCPIP_STATE_OFFLINE); }, Det(8, 7)},
      {"ONLINE while OFFLINE", [] { return EthSM_TcpIpModeIndication(kNet1, TCPIP_STATE_ONLINE); }, Det(8, 5)},
      {"ONHOLD while OFFLINE", [] { return EthSM_TcpIpModeIndication(kNet1, TCPIP_STATE_ONHOLD); }, Det(8, 5)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.call(), E_NOT_OK) << c.what;
    EXPECT_EQ(Take(), Calls{c.det}) << c.what;
  }
  EthSM_TrcvLinkStateChg(kNet1, 2u);
  // With six networks the indices end at 5, so 6 is the first one out of range.
  EthSM_TrcvLinkStateChg(6u, ETHTRCV_LINK_STATE_ACTIVE);
  EthSM_TrcvModeIndication(6u, ETHTRCV_MODE_ACTIVE);
  EXPECT_EQ(Take(), (Calls{Det(6, 6), Det(6, 7), Det(0x0A, 7)}));

  // ONLINE in WAIT_TRCVLINK is refused and not stored: the network waits in
  // WAIT_ONLINE once the link is up.
  ASSERT_EQ(EthSM_RequestComMode(kCh5, COMM_FULL_COMMUNICATION), E_OK);
  EthSM_MainFunction();
  EthSM_TrcvModeIndication(kNet1, ETHTRCV_MODE_ACTIVE);
  EthSM_MainFunction();
  calls.clear();
  EXPECT_EQ(EthSM_TcpIpModeIndication(kNet1, TCPIP_STATE_ONLINE), E_NOT_OK);
  EXPECT_EQ(Take(), Calls{Det(8, 5)});
  EthSM_TrcvLinkStateChg(kNet1, ETHTRCV_LINK_STATE_ACTIVE);
  EthSM_MainFunction();
  // The second run is the proof: had the refused ONLINE been stored, the network would now go on
  // to ONLINE and log further BswM and ComM calls.
  EthSM_MainFunction();
  EXPECT_EQ(Take(), (Calls{TcpIp(1, TCPIP_STATE_ONLINE), BswM(5, ETHSM_STATE_WAIT_ONLINE)}));
}

TEST_F(EthSMTest, SilentCommunicationIsAcceptedAndChangesNothing) {
  // Tried in both resting states: from OFFLINE it must not start the network, and from ONLINE it
  // must not stop it.
  ASSERT_EQ(EthSM_RequestComMode(kCh5, COMM_SILENT_COMMUNICATION), E_OK);
  EthSM_MainFunction();
  EXPECT_EQ(Take(), Calls{});
  Online();
  ASSERT_EQ(EthSM_RequestComMode(kCh5, COMM_SILENT_COMMUNICATION), E_OK);
  EthSM_MainFunction();
  EXPECT_EQ(Take(), Calls{});
  EXPECT_EQ(CurrentMode(kCh5), COMM_FULL_COMMUNICATION);
}

TEST_F(EthSMTest, NoCommunicationTakesTheNetworkDownInOrder) {
  Online();
  ASSERT_EQ(EthSM_RequestComMode(kCh5, COMM_NO_COMMUNICATION), E_OK);
  EthSM_MainFunction();
  EXPECT_EQ(Take(), (Calls{TcpIp(1, TCPIP_STATE_OFFLINE), BswM(5, ETHSM_STATE_WAIT_OFFLINE)}));
  // The old mode stays valid while the stack is still going offline; it changes only with the step
  // to OFFLINE.
  EXPECT_EQ(CurrentMode(kCh5), COMM_FULL_COMMUNICATION);
  ASSERT_EQ(EthSM_TcpIpModeIndication(kNet1, TCPIP_STATE_OFFLINE), E_OK);
  // A refused transceiver request is tried again in the next main function.
  refusing = {"EthIf_SetTransceiverMode"};
  // The refused attempt logs its request but no state change. OFFLINE and the lost communication
  // are reported only after the second attempt is accepted.
  EthSM_MainFunction();
  refusing.clear();
  EthSM_MainFunction();
  EXPECT_EQ(Take(), (Calls{"EthIf_SetTransceiverMode(1,0)", "EthIf_SetTransceiverMode(1,0)",
                           BswM(5, ETHSM_STATE_OFFLINE), ComM(5, COMM_NO_COMMUNICATION)}));
  EthSM_MainFunction();  // waits for the transceiver
  // The controller is switched off last, once the transceiver has confirmed DOWN. BswM and ComM
  // were told before that and hear nothing more.
  EthSM_TrcvModeIndication(kNet1, ETHTRCV_MODE_DOWN);
  EthSM_MainFunction();
  EXPECT_EQ(Take(), Calls{"EthIf_SetControllerMode(1,0)"});
  EXPECT_EQ(CurrentMode(kCh5), COMM_NO_COMMUNICATION);
  // OFFLINE again: the next request starts from the beginning.
  ASSERT_EQ(EthSM_RequestComMode(kCh5, COMM_FULL_COMMUNICATION), E_OK);
  EthSM_MainFunction();
  EXPECT_EQ(Take(), (Calls{"EthIf_ControllerInit(1,0)", "EthIf_TransceiverInit(0,0)",
                           "EthIf_SetTransceiverMode(1,1)"}));
}

TEST_F(EthSMTest, UnrequestedTransceiverDownWhileOnlineLeadsToTheStopPath) {
  Online();
  EthSM_TrcvModeIndication(kNet1, ETHTRCV_MODE_DOWN);
  EthSM_MainFunction();
  EXPECT_EQ(Take(), (Calls{TcpIp(1, TCPIP_STATE_OFFLINE), BswM(5, ETHSM_STATE_WAIT_OFFLINE)}));
  ASSERT_EQ(EthSM_TcpIpModeIndication(kNet1, TCPIP_STATE_OFFLINE), E_OK);
  // The transceiver is already down: OFFLINE is reached in the same call.
  EthSM_MainFunction();
  // The transceiver is still asked for DOWN although it has reported it. As no indication is left
  // to wait for, the controller follows in the same call.
  EXPECT_EQ(Take(), (Calls{"EthIf_SetTransceiverMode(1,0)", BswM(5, ETHSM_STATE_OFFLINE),
                           ComM(5, COMM_NO_COMMUNICATION), "EthIf_SetControllerMode(1,0)"}));
  // The request was dropped with the error: nothing starts again by itself.
  EthSM_MainFunction();
  EXPECT_EQ(Take(), Calls{});
}

TEST_F(EthSMTest, UnrequestedTransceiverDownWhileStartingGoesBackOffline) {
  ASSERT_EQ(EthSM_RequestComMode(kCh5, COMM_FULL_COMMUNICATION), E_OK);
  EthSM_MainFunction();
  calls.clear();
  // DOWN arrives in place of the awaited ACTIVE. The first main function handles it; the second
  // would start the network again if the request were still there.
  EthSM_TrcvModeIndication(kNet1, ETHTRCV_MODE_DOWN);
  EthSM_MainFunction();
  EthSM_MainFunction();
  EXPECT_EQ(Take(), Calls{});  // back to OFFLINE silently, no request left
}

TEST_F(EthSMTest, LinkLossHoldsTheNetworkUntilTheLinkOrTheStackDecides) {
  Online();
  EthSM_TrcvLinkStateChg(kNet1, ETHTRCV_LINK_STATE_DOWN);
  EthSM_MainFunction();
  // ONHOLD is entered and reported along with the request, without waiting for the stack. ComM is
  // not told, so full communication stands while the link is away.
  EXPECT_EQ(Take(), (Calls{TcpIp(1, TCPIP_STATE_ONHOLD), BswM(5, ETHSM_STATE_ONHOLD)}));
  EXPECT_EQ(CurrentMode(kCh5), COMM_FULL_COMMUNICATION);
  ASSERT_EQ(EthSM_TcpIpModeIndication(kNet1, TCPIP_STATE_ONHOLD), E_OK);
  // The link back: ONLINE again.
  EthSM_TrcvLinkStateChg(kNet1, ETHTRCV_LINK_STATE_ACTIVE);
  EthSM_MainFunction();
  // From ONHOLD the network returns to ONLINE directly, without WAIT_ONLINE, and ComM again hears
  // nothing.
  EXPECT_EQ(Take(), (Calls{TcpIp(1, TCPIP_STATE_ONLINE), BswM(5, ETHSM_STATE_ONLINE)}));
  ASSERT_EQ(EthSM_TcpIpModeIndication(kNet1, TCPIP_STATE_ONLINE), E_OK);
  // Lost again and the stack goes offline: WAIT_TRCVLINK with no communication.
  EthSM_TrcvLinkStateChg(kNet1, ETHTRCV_LINK_STATE_DOWN);
  EthSM_MainFunction();
  // The stack may go offline without having confirmed ONHOLD first. Communication counts as lost
  // only now, not when the link went.
  ASSERT_EQ(EthSM_TcpIpModeIndication(kNet1, TCPIP_STATE_OFFLINE), E_OK);
  EthSM_MainFunction();
  EXPECT_EQ(Take(), (Calls{TcpIp(1, TCPIP_STATE_ONHOLD), BswM(5, ETHSM_STATE_ONHOLD),
                           BswM(5, ETHSM_STATE_WAIT_TRCVLINK), ComM(5, COMM_NO_COMMUNICATION)}));
  EXPECT_EQ(CurrentMode(kCh5), COMM_NO_COMMUNICATION);
}

TEST_F(EthSMTest, StackOfflineWhileOnlineWaitsForItAgain) {
  Online();
  ASSERT_EQ(EthSM_TcpIpModeIndication(kNet1, TCPIP_STATE_OFFLINE), E_OK);
  EthSM_MainFunction();
  // The link is still up, so the network falls back only to WAIT_ONLINE. The stack is not asked
  // again; its next ONLINE indication is awaited.
  EXPECT_EQ(Take(), (Calls{BswM(5, ETHSM_STATE_WAIT_ONLINE), ComM(5, COMM_NO_COMMUNICATION)}));
  // Released while waiting: the transceiver goes down, the stack offline.
  ASSERT_EQ(EthSM_RequestComMode(kCh5, COMM_NO_COMMUNICATION), E_OK);
  EthSM_MainFunction();
  // Here the transceiver is asked before the stack, the reverse of the way down from ONLINE, and
  // OFFLINE follows without waiting for the stack. ComM gets no second call, as it already heard
  // of no communication.
  EXPECT_EQ(Take(), (Calls{"EthIf_SetTransceiverMode(1,0)", TcpIp(1, TCPIP_STATE_OFFLINE),
                           BswM(5, ETHSM_STATE_OFFLINE)}));
}

}  // namespace
