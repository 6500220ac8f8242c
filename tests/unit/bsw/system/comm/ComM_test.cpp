// The communication manager with this ECU's tables, against recording fakes
// of its neighbours: the bus state managers (which either report back the mode
// they are asked for, or refuse), network management, the mode manager, the
// diagnostic manager, Com, the users' RTE ports and the error tracer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "ComM_Prv.h"

namespace {
// Shared log of the fakes: Rec() appends in call order and Take() empties it, so a test can check
// the order of calls across different neighbours.
std::vector<std::string> calls;
// Goes up on suspend and down on resume. SetUp() does not reset it, so an exclusive area left open
// in one test also fails the tests that run after it in the same process.
int lockDepth = 0;

// Per bus type: whether the bus state manager refuses requests, and the mode
// it reports per channel (it reports the mode it was last asked for).
bool busRefuses[COMM_NO_OF_BUS_TYPES] = {};
ComM_ModeType busMode[COMM_NO_OF_CHANNELS] = {};
// Value returned by Com_ReceiveSignal per signal.
uint8 rxSignal[8] = {};

// Takes int, so channel numbers and modes held in bytes are logged as decimal numbers. S(3, 2)
// gives "3,2".
std::string S(int a) { return std::to_string(a); }
std::string S(int a, int b) { return S(a) + "," + S(b); }
void Rec(const std::string& s) { calls.push_back(s); }

Std_ReturnType BusRequest(const char* name, int bus, NetworkHandleType ch, ComM_ModeType mode) {
  // Recorded before the refusal is decided, so a refused attempt shows in the log as well.
  Rec(std::string(name) + "_RequestComMode(" + S(ch, mode) + ")");
  if (busRefuses[bus]) {
    // busMode keeps its old value on refusal, so the next poll still reports the mode from before
    // the request.
    return E_NOT_OK;
  }
  busMode[ch] = mode;
  return E_OK;
}
// Leaves no entry in the log. That is why a pass in which a channel merely polls its bus gives an
// empty Take().
Std_ReturnType BusGet(NetworkHandleType ch, ComM_ModeType* mode) {
  *mode = busMode[ch];
  return E_OK;
}

// Swaps the log with an empty vector, so the result holds just the calls since the previous
// Take(). Tests also call it for that effect alone, to drop the calls of a preparation step.
std::vector<std::string> Take() {
  std::vector<std::string> out;
  out.swap(calls);
  return out;
}

// Calls of one kind only (the polls of the bus state managers are many).
std::vector<std::string> Only(const std::vector<std::string>& all, const std::string& prefix) {
  std::vector<std::string> out;
  // rfind with start position 0 can match at the very beginning only, so this is a prefix test.
  // "CanSM_Request" selects "CanSM_RequestComMode(3,2)", and the order of the log is kept.
  std::copy_if(all.begin(), all.end(), std::back_inserter(out),
               [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
  return out;
}
}  // namespace

extern "C" {
Std_ReturnType Det_ReportError(uint16 m, uint8 i, uint8 s, uint8 e) {
  Rec("Det(" + S(m, i) + "," + S(s, e) + ")");
  return E_OK;
}
void Os_SuspendAllInterrupts(void) { ++lockDepth; }
void Os_ResumeAllInterrupts(void) { --lockDepth; }

// P becomes both the function names and, as a string, the prefix in the log; bus is the index into
// busRefuses. One flag therefore covers all channels on that bus type.
#define BUS_FAKE(P, bus)                                                                          \
  Std_ReturnType P##_RequestComMode(NetworkHandleType ch, ComM_ModeType m) { return BusRequest(#P, bus, ch, m); } \
  Std_ReturnType P##_GetCurrentComMode(NetworkHandleType ch, ComM_ModeType* m) { return BusGet(ch, m); }
BUS_FAKE(CanSM, COMM_BUS_TYPE_CAN)
BUS_FAKE(EthSM, COMM_BUS_TYPE_ETH)
BUS_FAKE(FrSM, COMM_BUS_TYPE_FR)
BUS_FAKE(LinSM, COMM_BUS_TYPE_LIN)
#undef BUS_FAKE

Nm_ReturnType Nm_NetworkRequest(const NetworkHandleType h) { Rec("Nm_NetworkRequest(" + S(h) + ")"); return E_OK; }
Nm_ReturnType Nm_NetworkRelease(const NetworkHandleType h) { Rec("Nm_NetworkRelease(" + S(h) + ")"); return E_OK; }
Nm_ReturnType Nm_PassiveStartUp(const NetworkHandleType h) { Rec("Nm_PassiveStartUp(" + S(h) + ")"); return E_OK; }
void BswM_ComM_CurrentMode(NetworkHandleType n, ComM_ModeType m) { Rec("BswM_ComM_CurrentMode(" + S(n, m) + ")"); }
void BswM_ComM_CurrentPNCMode(PNCHandleType p, ComM_PncModeType m) {
  Rec("BswM_ComM_CurrentPNCMode(" + S(p, m) + ")");
}
void Dcm_ComM_NoComModeEntered(NetworkHandleType n) { Rec("Dcm_NoCom(" + S(n) + ")"); }
void Dcm_ComM_SilentComModeEntered(NetworkHandleType n) { Rec("Dcm_SilentCom(" + S(n) + ")"); }
void Dcm_ComM_FullComModeEntered(NetworkHandleType n) { Rec("Dcm_FullCom(" + S(n) + ")"); }
// Reads one byte through data at the time of the call, so the log shows the value as it was sent:
// "Com_SendSignal(199,1)" is signal 199 with value 1.
uint8 Com_SendSignal(Com_SignalIdType id, const void* data) {
  Rec("Com_SendSignal(" + S(id, *static_cast<const uint8*>(data)) + ")");
  return E_OK;
}
// The id is folded into the eight entries of rxSignal, so no id can read outside the array. Signal
// 4 returns rxSignal[4], and so would signal 12.
uint8 Com_ReceiveSignal(Com_SignalIdType id, void* data) {
  Rec("Com_ReceiveSignal(" + S(id) + ")");
  *static_cast<uint8*>(data) = rxSignal[id % 8u];
  return E_OK;
}
// One recording fake per RTE port. A user without a port leaves no entry here, so its mode can be
// checked only through ComM_GetCurrentComMode, as is done for user 4.
#define RTE_PORT(user)                                                        \
  Std_ReturnType Rte_Switch_ComM_UM_##user##_currentMode(uint8 mode) {        \
    Rec(std::string("Rte_" #user "(") + S(mode) + ")");                       \
    return E_OK;                                                              \
  }
RTE_PORT(ComMUser_CAN_0_User_0)
RTE_PORT(ComMUser_CAN_0_User_0_PNC)
RTE_PORT(ComMUser_CAN_0_User_1)
RTE_PORT(ComMUser_CAN_0_User_1_PNC)
RTE_PORT(ComMUser_CAN_1_User_0)
RTE_PORT(ComMUser_CAN_1_User_1)
RTE_PORT(ComMUser_ETH_NVLAN)
RTE_PORT(ComMUser_FR_0_User_0)
RTE_PORT(ComMUser_LIN_0_User_0)
RTE_PORT(ComMUser_ZURU_Eth_0_VLAN_User_0)
#undef RTE_PORT
}

namespace {

// Start of each expected error entry; a test adds the last two arguments. kDet + "5,2)" is
// "Det(12,0,5,2)". In the cases below the last number is 1 before initialisation, 2 for a wrong
// argument and 3 for a refused bus request.
const std::string kDet = "Det(12,0,";

// The RAM layout that tests/system/test_comm.py reads in the running process.
static_assert(sizeof(ComM_ChannelVarType) == 24 && offsetof(ComM_ChannelVarType, ChannelMode_u8) == 10 &&
              offsetof(ComM_ChannelVarType, PassiveRequestState_u8) == 13 &&
              offsetof(ComM_ChannelVarType, InhibitionReqStatus_u8) == 15 &&
              offsetof(ComM_ChannelVarType, CommunicationAllowed_b) == 18);
// A changed size or offset stops the build here, before the script could read the wrong bytes.
static_assert(sizeof(ComM_UserVarType) == 10 && offsetof(ComM_UserVarType, RequestedUserMode_t) == 4);
static_assert(sizeof(ComM_PncRamStructType) == 14 && offsetof(ComM_PncRamStructType, UserRequestCnt_u8) == 4);

// Runs the real communication manager on its own RAM structures. Time passes only when a test
// calls a main function, so timeouts are counted in calls and no test waits on a clock.
class ComMTest : public ::testing::Test {
 protected:
  // Also called from inside tests that loop over cases, to give each case a fresh start. Whatever
  // a case can change in the fakes or in the manager's RAM must therefore be put back here.
  void SetUp() override {
    std::fill(std::begin(busRefuses), std::end(busRefuses), false);
    std::fill(std::begin(busMode), std::end(busMode), COMM_NO_COMMUNICATION);
    std::fill(std::begin(rxSignal), std::end(rxSignal), 0u);
    // Every start is a fresh process: RAM as the loader leaves it.
    std::memset(ComM_ChannelStruct, 0, sizeof(ComM_ChannelStruct));
    std::memset(ComM_UserStruct, 0, sizeof(ComM_UserStruct));
    std::memset(ComM_PncRamStruct, 0, sizeof(ComM_PncRamStruct));
    std::memset(ComM_EIRA_RxSigVal, 0, sizeof(ComM_EIRA_RxSigVal));
    std::memset(ComM_ERA_RxSigVal, 0, sizeof(ComM_ERA_RxSigVal));
    ComM_GlobalStruct = {COMM_UNINIT, 0u, 0u, FALSE};
    // Has to follow the clearing, because it sets state that the clearing would wipe out, such as
    // the inhibition status 3 of channels 0 to 2.
    ComM_Init(nullptr);
    Take();
  }
  void TearDown() override { EXPECT_EQ(lockDepth, 0) << "every exclusive area is left"; }

  static ComM_StateType State(NetworkHandleType ch) {
    // The start value matches no state the tests expect. If the service fails without writing, the
    // caller's comparison fails too, and not just the check of the return value.
    ComM_StateType s = 0xFFu;
    EXPECT_EQ(ComM_GetState(ch, &s), E_OK);
    return s;
  }
  static ComM_ModeType CurrentMode(ComM_UserHandleType user) {
    ComM_ModeType m = 0xFFu;
    EXPECT_EQ(ComM_GetCurrentComMode(user, &m), E_OK);
    return m;
  }
  static ComM_ModeType MaxMode(ComM_UserHandleType user) {
    ComM_ModeType m = 0xFFu;
    EXPECT_EQ(ComM_GetMaxComMode(user, &m), E_OK);
    return m;
  }
  // One call of the channel's main function is one tick of its timers, so n is a duration as well
  // as a repeat count.
  static void Passes(NetworkHandleType ch, int n) {
    for (int i = 0; i < n; ++i) {
      ComM_LChannelMainFunction(ch);
    }
  }
  // Drives partial network 0 alone. Partial networks 1 and 2 have main functions of their own,
  // which the tests call directly.
  static void PncPasses(int n) {
    for (int i = 0; i < n; ++i) {
      ComM_MainFunc_PNC_ComMPnc_0();
    }
  }
  // Brings channel 3 into full communication for user 0, acknowledged by the
  // CAN state manager.
  static void Channel3Full() {
    ComM_CommunicationAllowed(3u, TRUE);
    ASSERT_EQ(ComM_RequestComMode(0u, COMM_FULL_COMMUNICATION), E_OK);
    // Two passes are needed. The first asks the CAN state manager for full communication; the
    // second reads that mode back, and only then does user 0 see it. A failing ASSERT in this
    // helper ends the helper but not the test that called it.
    Passes(3u, 2);
    ASSERT_EQ(State(3u), COMM_FULL_COM_NETWORK_REQUESTED);
    ASSERT_EQ(CurrentMode(0u), COMM_FULL_COMMUNICATION);
    Take();
  }
};

TEST_F(ComMTest, BeforeInitialisationServicesAnswerNotInitialisedAndChangeNothing) {
  // Sets back only the status, after SetUp() has initialised everything else. The answers below
  // thus depend on this one field and not on empty tables.
  ComM_GlobalStruct.ComM_InitStatus = COMM_UNINIT;
  ComM_InitStatusType status = 0xFFu;
  ComM_ModeType mode = 0xFFu;
  EXPECT_EQ(ComM_GetStatus(&status), COMM_E_UNINIT);
  EXPECT_EQ(status, COMM_UNINIT);
  EXPECT_EQ(ComM_RequestComMode(0u, COMM_FULL_COMMUNICATION), COMM_E_UNINIT);
  EXPECT_EQ(ComM_GetCurrentComMode(0u, &mode), COMM_E_UNINIT);
  EXPECT_EQ(ComM_LimitECUToNoComMode(TRUE), COMM_E_UNINIT);
  ComM_MainFunction_ComMChannel_CAN0();
  // One entry for each of the five calls, in call order. The main function is checked too, and it
  // reports under number 96.
  EXPECT_EQ(Take(), (std::vector<std::string>{kDet + "3,1)", kDet + "5,1)", kDet + "8,1)", kDet + "11,1)",
                                              kDet + "96,1)"}));
  EXPECT_EQ(ComM_ChannelStruct[3].UserRequestCtr_u8, 0u);
  EXPECT_EQ(ComM_GlobalStruct.ComM_LimitECUToNoCom_b, FALSE);

  ComM_Init(nullptr);
  EXPECT_EQ(ComM_GetStatus(&status), E_OK);
  EXPECT_EQ(status, COMM_INIT);
}

TEST_F(ComMTest, InitialisationLimitsTheFirstEthernetChannelsAndTheirUsersOnly) {
  for (NetworkHandleType ch = 0u; ch < COMM_NO_OF_CHANNELS; ++ch) {
    ComM_InhibitionStatusType inh = 0xFFu;
    ASSERT_EQ(ComM_GetInhibitionStatus(ch, &inh), E_OK);
    // 3 is both inhibition bits together: limitation to no communication and prevention of
    // wake-up. An ECU-wide release later takes away only the limitation and leaves the other bit
    // set.
    EXPECT_EQ(inh, ch <= 2u ? 3u : 0u) << int(ch);
    EXPECT_EQ(State(ch), COMM_NO_COM_NO_PENDING_REQUEST);
  }
  for (ComM_UserHandleType u = 0u; u < COMM_NO_OF_USERS; ++u) {
    // These users sit on the limited channels: user 8 is counted in channel 0, for example, and
    // user 9 drives channel 1.
    EXPECT_EQ(MaxMode(u), (u >= 8u && u <= 10u) ? COMM_NO_COMMUNICATION : COMM_FULL_COMMUNICATION) << int(u);
    EXPECT_EQ(ComM_UserStruct[u].WakeUpInhibitionCtr_u16, 0u) << "only the limitation is propagated";
    // A user without channels has none in a lower mode.
    EXPECT_EQ(CurrentMode(u), u == 5u ? COMM_FULL_COMMUNICATION : COMM_NO_COMMUNICATION) << int(u);
  }
  EXPECT_TRUE(Take().empty());
}

// The start-up scenario: users 0 and 7 request full communication and the
// mode manager allows channels 3 and 4.
TEST_F(ComMTest, RequestedAndAllowedCanChannelsGoToFullCommunicationAndTellEveryone) {
  ASSERT_EQ(ComM_RequestComMode(0u, COMM_FULL_COMMUNICATION), E_OK);
  ASSERT_EQ(ComM_RequestComMode(7u, COMM_FULL_COMMUNICATION), E_OK);
  ComM_CommunicationAllowed(3u, TRUE);
  ComM_CommunicationAllowed(4u, TRUE);
  ComM_MainFunction_ComMChannel_CAN0();
  ComM_MainFunction_ComMChannel_CAN1();
  EXPECT_EQ(State(3u), COMM_FULL_COM_NETWORK_REQUESTED);
  EXPECT_EQ(State(4u), COMM_FULL_COM_NETWORK_REQUESTED);
  const auto first = Take();
  // The second number is the mode: 2 is full, 1 silent and 0 no communication.
  EXPECT_EQ(Only(first, "CanSM"), (std::vector<std::string>{"CanSM_RequestComMode(3,2)", "CanSM_RequestComMode(4,2)"}));
  EXPECT_EQ(Only(first, "Nm"), (std::vector<std::string>{"Nm_NetworkRequest(3)", "Nm_NetworkRequest(4)"}));
  EXPECT_TRUE(Only(first, "BswM").empty()) << "the bus has not reported full communication yet";
  // A user's mode follows what the bus reports, not the state of the channel. The channel is
  // already in network-requested here, but the new bus mode is first read in the next pass.
  EXPECT_EQ(CurrentMode(0u), COMM_NO_COMMUNICATION);

  // The CAN state manager now reports full communication: the mode goes to
  // the mode manager, the diagnostic manager and every user of the channel.
  ComM_MainFunction_ComMChannel_CAN0();
  ComM_MainFunction_ComMChannel_CAN1();
  // The whole log is compared, so the order is part of the check: for each channel first the mode
  // manager, then the diagnostic manager, then the users' ports. Telling the users in another
  // order fails the test.
  EXPECT_EQ(Take(), (std::vector<std::string>{
                        "BswM_ComM_CurrentMode(3,2)", "Dcm_FullCom(3)", "Rte_ComMUser_CAN_0_User_0(2)",
                        "Rte_ComMUser_CAN_0_User_1(2)", "Rte_ComMUser_CAN_0_User_0_PNC(2)",
                        "Rte_ComMUser_CAN_0_User_1_PNC(2)", "BswM_ComM_CurrentMode(4,2)", "Dcm_FullCom(4)",
                        "Rte_ComMUser_CAN_1_User_0(2)", "Rte_ComMUser_CAN_1_User_1(2)"}));
  EXPECT_EQ(CurrentMode(0u), COMM_FULL_COMMUNICATION);
  EXPECT_EQ(CurrentMode(4u), COMM_FULL_COMMUNICATION) << "PNC user without RTE port, counted all the same";
  ComM_MainFunction_ComMChannel_CAN0();
  EXPECT_TRUE(Take().empty()) << "a stable channel only polls";
}

TEST_F(ComMTest, AChannelWaitsForCommunicationToBeAllowed) {
  ASSERT_EQ(ComM_RequestComMode(0u, COMM_FULL_COMMUNICATION), E_OK);
  // Several passes, to show that the channel neither gives up nor asks the bus early. The request
  // stays stored, so the permission below is enough to start the channel without a new one.
  Passes(3u, 3);
  EXPECT_EQ(State(3u), COMM_NO_COM_REQUEST_PENDING);
  EXPECT_TRUE(Only(Take(), "CanSM_Request").empty());
  ComM_CommunicationAllowed(3u, TRUE);
  Passes(3u, 1);
  EXPECT_EQ(State(3u), COMM_FULL_COM_NETWORK_REQUESTED);
  EXPECT_EQ(Only(Take(), "CanSM_Request"), std::vector<std::string>{"CanSM_RequestComMode(3,2)"});
  // A request that disappears while waiting takes the channel back to 0.
  ASSERT_EQ(ComM_RequestComMode(2u, COMM_FULL_COMMUNICATION), E_OK);
  ComM_CommunicationAllowed(4u, FALSE);
  ASSERT_EQ(ComM_RequestComMode(7u, COMM_FULL_COMMUNICATION), E_OK);
  Passes(4u, 1);
  // The pass before this release lets the channel take up the request first. Without it, request
  // and release would cancel out before the channel had seen either of them.
  ASSERT_EQ(ComM_RequestComMode(7u, COMM_NO_COMMUNICATION), E_OK);
  Passes(4u, 1);
  EXPECT_EQ(State(4u), COMM_NO_COM_NO_PENDING_REQUEST);
}

TEST_F(ComMTest, ReleaseGoesToReadySleepAndBusSleepBackToNoCommunication) {
  Channel3Full();
  ASSERT_EQ(ComM_RequestComMode(0u, COMM_NO_COMMUNICATION), E_OK);
  Passes(3u, 1);
  EXPECT_EQ(State(3u), COMM_FULL_COM_READY_SLEEP);
  EXPECT_EQ(Only(Take(), "Nm"), std::vector<std::string>{"Nm_NetworkRelease(3)"});
  // No timer ends ready-sleep here, so further passes change nothing. Only the bus-sleep
  // indication below moves the channel on.
  Passes(3u, 5);
  EXPECT_EQ(State(3u), COMM_FULL_COM_READY_SLEEP) << "a FULL channel waits for network management";
  ComM_Nm_BusSleepMode(3u);
  Passes(3u, 1);
  EXPECT_EQ(State(3u), COMM_NO_COM_NO_PENDING_REQUEST);
  auto out = Take();
  // The network is released a second time on the way from ready-sleep to no communication, in
  // addition to the release on entering ready-sleep.
  EXPECT_EQ(Only(out, "Nm"), std::vector<std::string>{"Nm_NetworkRelease(3)"});
  EXPECT_EQ(Only(out, "CanSM_Request"), std::vector<std::string>{"CanSM_RequestComMode(3,0)"});
  // The indication is used up by the transition. If it stayed set, it could end a later
  // ready-sleep that network management had not yet agreed to.
  EXPECT_EQ(ComM_ChannelStruct[3].NmBusSleepIndicationStatus_b, FALSE);
  Passes(3u, 1);  // the bus reports no communication
  out = Take();
  EXPECT_EQ(Only(out, "BswM"), std::vector<std::string>{"BswM_ComM_CurrentMode(3,0)"});
  EXPECT_EQ(Only(out, "Dcm"), std::vector<std::string>{"Dcm_NoCom(3)"});
  EXPECT_EQ(CurrentMode(0u), COMM_NO_COMMUNICATION);
}

TEST_F(ComMTest, ARefusingBusStateManagerIsAskedAgainInEveryPass) {
  busRefuses[COMM_BUS_TYPE_CAN] = true;
  ComM_CommunicationAllowed(3u, TRUE);
  ASSERT_EQ(ComM_RequestComMode(0u, COMM_FULL_COMMUNICATION), E_OK);
  for (int pass = 0; pass < 3; ++pass) {
    Passes(3u, 1);
    const auto out = Take();
    EXPECT_EQ(Only(out, "CanSM_Request"), std::vector<std::string>{"CanSM_RequestComMode(3,2)"}) << pass;
    EXPECT_EQ(Only(out, "Det"), std::vector<std::string>{kDet + "96,3)"}) << pass;
    // The channel's state moves on although the bus refused. The repeated request comes from the
    // difference between the wanted and the reported bus mode, not from a channel held back in its
    // old state.
    EXPECT_EQ(State(3u), COMM_FULL_COM_NETWORK_REQUESTED);
  }
  // The bus state managers' own indications are only checked.
  ComM_ModeType full = COMM_FULL_COMMUNICATION;
  // A valid indication leaves neither a log entry nor a changed bus mode, because the mode is
  // taken from polling. The two calls after it, with an unknown channel and a null pointer, give
  // the two error entries.
  ComM_BusSM_ModeIndication(3u, &full);
  ComM_BusSM_ModeIndication(11u, &full);
  ComM_BusSM_ModeIndication(3u, nullptr);
  EXPECT_EQ(Take(), (std::vector<std::string>{kDet + "51,2)", kDet + "51,2)"}));
  EXPECT_EQ(ComM_ChannelStruct[3].BusSmMode_u8, COMM_NO_COMMUNICATION);
}

TEST_F(ComMTest, AWakeUpStartsEveryAllowedChannelPassively) {
  ComM_CommunicationAllowed(3u, TRUE);
  // The channel number is only checked for its range. An indication for channel 7 marks all
  // channels, and partial network 0 as well.
  ComM_EcuM_WakeUpIndication(7u);
  for (NetworkHandleType ch = 0u; ch < COMM_NO_OF_CHANNELS; ++ch) {
    EXPECT_EQ(ComM_ChannelStruct[ch].PassiveRequestState_u8, COMM_ECUM_WAKEUP_INDICATED) << int(ch);
  }
  EXPECT_EQ(ComM_PncRamStruct[0].WakeUpStatus_b, TRUE);
  Passes(3u, 1);
  // Nobody requests the channel, so the same pass takes it through to ready-sleep. The bus is
  // still asked for full communication, but network management is started passively and not
  // requested.
  EXPECT_EQ(State(3u), COMM_FULL_COM_READY_SLEEP);
  const auto out = Take();
  EXPECT_EQ(Only(out, "CanSM_Request"), std::vector<std::string>{"CanSM_RequestComMode(3,2)"});
  EXPECT_EQ(Only(out, "Nm"), std::vector<std::string>{"Nm_PassiveStartUp(3)"});
  EXPECT_EQ(ComM_ChannelStruct[3].PassiveRequestState_u8, 0u);
  Passes(4u, 3);
  EXPECT_EQ(State(4u), COMM_NO_COM_REQUEST_PENDING) << "not allowed: keeps waiting";
  ComM_EcuM_WakeUpIndication(11u);
  EXPECT_EQ(Take(), std::vector<std::string>{kDet + "42,2)"});
}

// A LIGHT channel woken without requests: the minimum full-communication time
// in state 2, then the light timeout in state 3, then no communication.
TEST_F(ComMTest, LightChannelsKeepFullCommunicationForTheirConfiguredPasses) {
  struct Case {
    NetworkHandleType channel;
    // Both times are in passes. For channel 6, pass 1 enters state 2, passes 2 to 500 stay there
    // and pass 501 moves to state 3; passes 502 to 1500 stay and pass 1501 ends in no
    // communication. Channel 10 has a light time of 0, so its pass 501 goes straight to no
    // communication.
    int minFull, light;
  } cases[] = {{6u, 500, 1000}, {9u, 250, 500}, {10u, 500, 0}};
  for (const Case& c : cases) {
    SetUp();
    ComM_CommunicationAllowed(c.channel, TRUE);
    ComM_EcuM_WakeUpIndication(c.channel);
    Passes(c.channel, 1);
    EXPECT_EQ(State(c.channel), COMM_FULL_COM_NETWORK_REQUESTED) << int(c.channel);
    // One pass less than the configured time, so that the single pass after it checks the exact
    // limit and not just that the time ends at some point.
    Passes(c.channel, c.minFull - 1);
    EXPECT_EQ(State(c.channel), COMM_FULL_COM_NETWORK_REQUESTED) << int(c.channel);
    Passes(c.channel, 1);
    EXPECT_EQ(State(c.channel), c.light == 0 ? COMM_NO_COM_NO_PENDING_REQUEST : COMM_FULL_COM_READY_SLEEP)
        << int(c.channel);
    if (c.light != 0) {
      Passes(c.channel, c.light - 1);
      EXPECT_EQ(State(c.channel), COMM_FULL_COM_READY_SLEEP) << int(c.channel);
      Passes(c.channel, 1);
      EXPECT_EQ(State(c.channel), COMM_NO_COM_NO_PENDING_REQUEST) << int(c.channel);
    }
    EXPECT_TRUE(Only(Take(), "Nm").empty()) << "light channels have no network management";
  }
  // A request keeps a LIGHT channel in full communication, a new one in
  // ready-sleep brings it back.
  SetUp();
  ComM_CommunicationAllowed(9u, TRUE);
  ASSERT_EQ(ComM_RequestComMode(15u, COMM_FULL_COMMUNICATION), E_OK);
  // Longer than the 250 passes of minimum time, so it is the request that holds the channel. The
  // minimum has also run out by then, which is why one pass after the release is enough to reach
  // ready-sleep.
  Passes(9u, 600);
  EXPECT_EQ(State(9u), COMM_FULL_COM_NETWORK_REQUESTED);
  ASSERT_EQ(ComM_RequestComMode(15u, COMM_NO_COMMUNICATION), E_OK);
  Passes(9u, 1);
  EXPECT_EQ(State(9u), COMM_FULL_COM_READY_SLEEP);
  ASSERT_EQ(ComM_RequestComMode(15u, COMM_FULL_COMMUNICATION), E_OK);
  Passes(9u, 1);
  EXPECT_EQ(State(9u), COMM_FULL_COM_NETWORK_REQUESTED);
  // A single bus request for the whole sequence: in ready-sleep the bus stays in full
  // communication, so coming back from it needs no new one.
  EXPECT_EQ(Only(Take(), "LinSM_Request"), std::vector<std::string>{"LinSM_RequestComMode(9,2)"});
}

TEST_F(ComMTest, NetworkManagementIndicationsDriveReadySleepSilentAndBack) {
  Channel3Full();
  ASSERT_EQ(ComM_RequestComMode(0u, COMM_NO_COMMUNICATION), E_OK);
  Passes(3u, 1);
  ComM_Nm_NetworkMode(3u);  // only taken in silent communication
  ComM_Nm_PrepareBusSleepMode(3u);
  Passes(3u, 1);
  EXPECT_EQ(State(3u), COMM_SILENT_COM);
  EXPECT_EQ(Only(Take(), "CanSM_Request"), std::vector<std::string>{"CanSM_RequestComMode(3,1)"});
  ComM_Nm_NetworkMode(3u);
  Passes(3u, 1);
  EXPECT_EQ(State(3u), COMM_FULL_COM_READY_SLEEP);
  EXPECT_EQ(ComM_ChannelStruct[3].NmNetworkModeStatus_b, FALSE);
  // Indications are ignored on channels without full or passive network
  // management, and checked for the channel.
  ComM_Nm_NetworkStartIndication(9u);
  // Channel 9 is a LIGHT channel, so neither call may leave a passive request behind. Channel 4
  // below does have network management and stores it.
  ComM_Nm_RestartIndication(9u);
  EXPECT_EQ(ComM_ChannelStruct[9].PassiveRequestState_u8, 0u);
  ComM_Nm_NetworkStartIndication(4u);
  EXPECT_EQ(ComM_ChannelStruct[4].PassiveRequestState_u8, COMM_NM_NETWORKSTART_INDICATED);
  Take();
  ComM_Nm_BusSleepMode(11u);
  ComM_Nm_PrepareBusSleepMode(255u);
  EXPECT_EQ(Take(), (std::vector<std::string>{kDet + "26,2)", kDet + "25,2)"}));
}

TEST_F(ComMTest, UserRequestsAnswerTheLimitationButAreCountedAllTheSame) {
  uint16 inhibitCounter = 0xFFFFu;
  // The answer tells the caller about the limitation, but the request is stored and counted. It
  // can take effect later without being made again.
  EXPECT_EQ(ComM_RequestComMode(8u, COMM_FULL_COMMUNICATION), COMM_E_MODE_LIMITATION);
  EXPECT_EQ(ComM_ChannelStruct[0].UserRequestCtr_u8, 1u);
  ASSERT_EQ(ComM_ReadInhibitCounter(&inhibitCounter), E_OK);
  EXPECT_EQ(inhibitCounter, 1u);
  // Same mode again: answered again, counted once.
  EXPECT_EQ(ComM_RequestComMode(8u, COMM_FULL_COMMUNICATION), COMM_E_MODE_LIMITATION);
  EXPECT_EQ(ComM_ChannelStruct[0].UserRequestCtr_u8, 1u);
  EXPECT_EQ(ComM_RequestComMode(8u, COMM_NO_COMMUNICATION), E_OK);
  EXPECT_EQ(ComM_ChannelStruct[0].UserRequestCtr_u8, 0u);
  EXPECT_EQ(ComM_RequestComMode(9u, COMM_NO_COMMUNICATION), E_OK) << "release without request";
  ASSERT_EQ(ComM_ReadInhibitCounter(&inhibitCounter), E_OK);
  // Two, from the two requests for full communication that were answered with the limitation. The
  // releases are not counted.
  EXPECT_EQ(inhibitCounter, 2u);
  ASSERT_EQ(ComM_ResetInhibitCounter(), E_OK);
  // Placed at the top of the 16-bit range to reach the limit with one request. A counter that
  // wrapped would read 0 afterwards.
  ComM_GlobalStruct.ComM_InhibitCounter_u16 = 0xFFFFu;
  EXPECT_EQ(ComM_RequestComMode(10u, COMM_FULL_COMMUNICATION), COMM_E_MODE_LIMITATION);
  EXPECT_EQ(ComM_GlobalStruct.ComM_InhibitCounter_u16, 0xFFFFu) << "saturates";
  EXPECT_TRUE(Take().empty());

  // The recorded limitation takes effect in the channel only with bit 1 of
  // the ECU group classification.
  ComM_CommunicationAllowed(1u, TRUE);
  ASSERT_EQ(ComM_RequestComMode(9u, COMM_FULL_COMMUNICATION), COMM_E_MODE_LIMITATION);
  ASSERT_EQ(ComM_SetECUGroupClassification(COMM_MASK_LIMITTONOCOM), E_OK);
  Passes(1u, 2);
  EXPECT_EQ(State(1u), COMM_NO_COM_NO_PENDING_REQUEST);
  ASSERT_EQ(ComM_SetECUGroupClassification(0u), E_OK);
  // The request of user 9 stayed counted while the limitation held, so clearing the classification
  // starts the channel in one pass.
  Passes(1u, 1);
  EXPECT_EQ(State(1u), COMM_FULL_COM_NETWORK_REQUESTED);
}

TEST_F(ComMTest, ChannelAndEcuLimitationsReachTheUsersAndPartialNetworks) {
  EXPECT_EQ(ComM_LimitChannelToNoComMode(3u, TRUE), E_NOT_OK) << "only in network-requested";
  Channel3Full();
  EXPECT_EQ(ComM_LimitChannelToNoComMode(3u, TRUE), E_OK);
  // These are the users of channel 3, including those that reach it through a partial network.
  // User 6 belongs to channel 4 and keeps its full mode.
  for (ComM_UserHandleType u : {0u, 1u, 2u, 3u, 4u}) {
    EXPECT_EQ(MaxMode(u), COMM_NO_COMMUNICATION) << int(u);
  }
  EXPECT_EQ(ComM_PncRamStruct[2].LimitToNoComCtr_u16, 1u);
  EXPECT_EQ(MaxMode(6u), COMM_FULL_COMMUNICATION);
  EXPECT_EQ(ComM_RequestComMode(2u, COMM_FULL_COMMUNICATION), COMM_E_MODE_LIMITATION);
  // Repeating the limitation succeeds but must not raise the counters again. Otherwise the single
  // release below would leave the partial network's counter at 1 instead of 0.
  EXPECT_EQ(ComM_LimitChannelToNoComMode(3u, TRUE), E_OK) << "already limited";
  EXPECT_EQ(ComM_LimitChannelToNoComMode(3u, FALSE), E_OK);
  EXPECT_EQ(MaxMode(0u), COMM_FULL_COMMUNICATION);
  EXPECT_EQ(ComM_PncRamStruct[2].LimitToNoComCtr_u16, 0u);

  EXPECT_EQ(ComM_LimitECUToNoComMode(TRUE), E_OK);
  for (ComM_UserHandleType u = 0u; u < COMM_NO_OF_USERS; ++u) {
    EXPECT_EQ(MaxMode(u), COMM_NO_COMMUNICATION) << int(u);
  }
  // While the whole ECU is limited, releasing a single channel is refused.
  EXPECT_EQ(ComM_LimitChannelToNoComMode(4u, FALSE), E_NOT_OK);
  EXPECT_EQ(ComM_LimitECUToNoComMode(TRUE), E_OK);
  EXPECT_EQ(ComM_LimitECUToNoComMode(FALSE), E_OK);
  ComM_InhibitionStatusType inh = 0xFFu;
  ASSERT_EQ(ComM_GetInhibitionStatus(0u, &inh), E_OK);
  EXPECT_EQ(inh, COMM_MASK_PREVENTWAKEUP) << "the ECU-wide release clears every channel's limitation";
  // User 8 was limited by initialisation, not by the calls above, and the ECU-wide release frees
  // it as well.
  EXPECT_EQ(MaxMode(8u), COMM_FULL_COMMUNICATION);
  EXPECT_TRUE(Only(Take(), "Det").empty());
}

TEST_F(ComMTest, ALimitedUserIsReleasedWhenAllItsChannelsReachNoCommunication) {
  Channel3Full();
  ASSERT_EQ(ComM_LimitChannelToNoComMode(3u, TRUE), E_OK);
  // Written directly into the fake, so the next poll sees a drop that the manager did not ask for.
  // The user has not withdrawn its request; the manager does that itself because the user is
  // limited and its channels are down.
  busMode[3] = COMM_NO_COMMUNICATION;  // the bus falls back on its own
  Passes(3u, 1);
  ComM_ModeType requested = 0xFFu;
  ASSERT_EQ(ComM_GetRequestedComMode(0u, &requested), E_OK);
  EXPECT_EQ(requested, COMM_NO_COMMUNICATION);
  EXPECT_EQ(ComM_ChannelStruct[3].UserRequestCtr_u8, 0u);
}

TEST_F(ComMTest, WrongParametersAreReportedAndRefused) {
  ComM_ModeType mode = 0u;
  ComM_StateType state = 0u;
  // The calls run while the array is being filled, in the order they are written, as C++
  // guarantees for a braced list. The log can therefore be compared with the list entry by entry.
  struct Case {
    Std_ReturnType result;
    std::string det;
  } cases[] = {
      {ComM_RequestComMode(17u, COMM_FULL_COMMUNICATION), "5,2)"},
      {ComM_RequestComMode(0u, COMM_SILENT_COMMUNICATION), "5,2)"},
      {ComM_GetCurrentComMode(0u, nullptr), "8,2)"},
      {ComM_GetMaxComMode(17u, &mode), "6,2)"},
      {ComM_GetRequestedComMode(0u, nullptr), "7,2)"},
      {ComM_GetState(11u, &state), "52,2)"},
      {ComM_GetState(0u, nullptr), "52,2)"},
      {ComM_LimitChannelToNoComMode(11u, TRUE), "11,2)"},
      {ComM_GetInhibitionStatus(11u, nullptr), "4,2)"},
      {ComM_ReadInhibitCounter(nullptr), "13,2)"},
      {ComM_GetStatus(nullptr), "3,2)"},
  };
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    EXPECT_EQ(c.result, E_NOT_OK) << c.det;
    expected.push_back(kDet + c.det);
  }
  // An exact comparison: each refused call leaves one error entry and calls no other neighbour.
  EXPECT_EQ(Take(), expected);
  EXPECT_EQ(ComM_UserStruct[0].RequestedUserMode_t, COMM_NO_COMMUNICATION);
  ComM_CommunicationAllowed(11u, TRUE);
  EXPECT_EQ(Take(), std::vector<std::string>{kDet + "41,2)"});
}

// Mended: a channel above the last one is a development error, not a write
// behind the channel array.
TEST_F(ComMTest, DiagnosticRequestsKeepAChannelAwakeAndUnknownChannelsAreRefused) {
  ComM_CommunicationAllowed(4u, TRUE);
  // An active diagnostic session counts as a reason for communication without any user request.
  // Ending it has the same effect as a release: the channel goes to ready-sleep.
  ComM_DCM_ActiveDiagnostic(4u);
  Passes(4u, 1);
  EXPECT_EQ(State(4u), COMM_FULL_COM_NETWORK_REQUESTED);
  ComM_DCM_InactiveDiagnostic(4u);
  Passes(4u, 1);
  EXPECT_EQ(State(4u), COMM_FULL_COM_READY_SLEEP);
  Take();

  const ComM_GlobalVarType before = ComM_GlobalStruct;
  ComM_DCM_ActiveDiagnostic(11u);
  ComM_DCM_InactiveDiagnostic(200u);
  EXPECT_EQ(Take(), (std::vector<std::string>{kDet + "31,2)", kDet + "32,2)"}));
  EXPECT_EQ(std::memcmp(&before, &ComM_GlobalStruct, sizeof before), 0);
}

TEST_F(ComMTest, DeInitialisationOnlyWhenEveryChannelSleeps) {
  Channel3Full();
  // Returns nothing and reports no error while channel 3 is awake; the unchanged status is the
  // only sign. The new ComM_Init() puts the channels back to sleep, and the second call then
  // succeeds.
  ComM_DeInit();
  ComM_InitStatusType status = 0u;
  EXPECT_EQ(ComM_GetStatus(&status), E_OK);
  EXPECT_EQ(status, COMM_INIT);
  ComM_Init(nullptr);
  ComM_DeInit();
  EXPECT_EQ(ComM_GetStatus(&status), COMM_E_UNINIT);
}

// Partial network 0: the request bit goes out as Com signal 199, the channel
// is requested through the PNC, and without requests the PNC falls asleep
// after its prepare-sleep time.
TEST_F(ComMTest, PartialNetworkRequestSendsItsBitAndFallsAsleepAfterItsPreparePasses) {
  ComM_CommunicationAllowed(3u, TRUE);
  ASSERT_EQ(ComM_RequestComMode(1u, COMM_FULL_COMMUNICATION), E_OK);
  PncPasses(1);
  EXPECT_EQ(ComM_PncRamStruct[0].PncState_e, PNC_REQUESTED);
  // The second number of the mode manager's entry is the partial network's state: 0 requested, 1
  // ready-sleep, 2 prepare-sleep, 3 no communication.
  EXPECT_EQ(Take(), (std::vector<std::string>{"BswM_ComM_CurrentPNCMode(0,0)", "Com_SendSignal(199,1)"}));
  EXPECT_EQ(ComM_ChannelStruct[3].PncRequestCtr_u8, 1u);
  // The partial network has only raised the channel's request counter. The channel acts on it in
  // its own main function, so both kinds of pass are needed.
  Passes(3u, 2);
  EXPECT_EQ(State(3u), COMM_FULL_COM_NETWORK_REQUESTED) << "the PNC requests its channel";
  EXPECT_EQ(CurrentMode(1u), COMM_FULL_COMMUNICATION);
  PncPasses(5);
  Take();

  ASSERT_EQ(ComM_RequestComMode(1u, COMM_NO_COMMUNICATION), E_OK);
  PncPasses(1);
  EXPECT_EQ(ComM_PncRamStruct[0].PncState_e, PNC_READY_SLEEP);
  EXPECT_EQ(Take(), (std::vector<std::string>{"BswM_ComM_CurrentPNCMode(0,1)", "Com_SendSignal(199,0)"}));
  EXPECT_EQ(ComM_ChannelStruct[3].PncRequestCtr_u8, 0u);
  PncPasses(1);
  EXPECT_EQ(ComM_PncRamStruct[0].PncState_e, PNC_PREPARE_SLEEP);
  EXPECT_EQ(ComM_PncRamStruct[0].PrepareSleepTimer_u16, 1000u);
  // The timer is loaded with 1000 on entry. After 999 passes the state still holds, and the
  // thousandth ends it.
  PncPasses(999);
  EXPECT_EQ(ComM_PncRamStruct[0].PncState_e, PNC_PREPARE_SLEEP);
  PncPasses(1);
  EXPECT_EQ(ComM_PncRamStruct[0].PncState_e, PNC_NO_COMMUNICATION);
  EXPECT_EQ(Take(), (std::vector<std::string>{"BswM_ComM_CurrentPNCMode(0,2)", "BswM_ComM_CurrentPNCMode(0,3)"}));
  // PNC 1 has its own main function and no caller in this ECU.
  ASSERT_EQ(ComM_RequestComMode(3u, COMM_FULL_COMMUNICATION), E_OK);
  PncPasses(1);
  EXPECT_EQ(ComM_PncRamStruct[1].PncState_e, PNC_NO_COMMUNICATION);
  ComM_MainFunc_PNC_ComMPnc_1();
  EXPECT_EQ(Take(), (std::vector<std::string>{"BswM_ComM_CurrentPNCMode(1,0)", "Com_SendSignal(198,1)"}));
}

TEST_F(ComMTest, AWakeUpHoldsAPartialNetworkInPrepareSleep) {
  ComM_EcuM_WakeUpIndication(3u);
  PncPasses(1);
  // The wake-up skips the requested state and enters prepare-sleep directly. It is used up on
  // entry, so the network falls asleep after the usual 1000 passes, and no request bit is sent.
  EXPECT_EQ(ComM_PncRamStruct[0].PncState_e, PNC_PREPARE_SLEEP);
  EXPECT_EQ(ComM_PncRamStruct[0].WakeUpStatus_b, FALSE);
  PncPasses(1000);
  EXPECT_EQ(ComM_PncRamStruct[0].PncState_e, PNC_NO_COMMUNICATION);
  EXPECT_TRUE(Only(Take(), "Com_").empty());
}

TEST_F(ComMTest, ReceivedRequestBitsCountPerPartialNetwork) {
  rxSignal[4] = 1u;
  ComM_ERACallBack_ComMChannel_CAN0();
  EXPECT_EQ(Take(), std::vector<std::string>{"Com_ReceiveSignal(4)"}) << "only PNC 2 has a signal";
  EXPECT_EQ(ComM_PncRamStruct[2].ERACnt_u8, 1u);
  EXPECT_EQ(ComM_PncRamStruct[2].ActiveERACnt_u8, 1u);
  // The counters follow changes of the bit, not its level. Reading 1 again adds nothing, so the
  // one change back to 0 below returns them to 0.
  ComM_ERACallBack_ComMChannel_CAN0();
  EXPECT_EQ(ComM_PncRamStruct[2].ERACnt_u8, 1u) << "an unchanged bit counts once";
  ComM_MainFunc_PNC_ComMPnc_2();
  EXPECT_EQ(ComM_PncRamStruct[2].PncState_e, PNC_REQUESTED);
  EXPECT_EQ(Only(Take(), "Com_SendSignal"), std::vector<std::string>{}) << "PNC 2 sends no bit";
  rxSignal[4] = 0u;
  ComM_ERACallBack_ComMChannel_CAN0();
  EXPECT_EQ(ComM_PncRamStruct[2].ERACnt_u8, 0u);
  EXPECT_EQ(ComM_PncRamStruct[2].ActiveERACnt_u8, 0u);
  Take();
  ComM_EIRACallBack_COMM_BUS_TYPE_CAN();
  ComM_EIRACallBack_COMM_BUS_TYPE_ETH();
  ComM_EIRACallBack_COMM_BUS_TYPE_FR();
  EXPECT_TRUE(Take().empty()) << "no aggregate signals configured";
}

}  // namespace
