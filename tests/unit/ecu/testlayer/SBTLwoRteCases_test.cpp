// The test cases 12 to 24 and the large-data test's callbacks against
// recording fakes of the communication manager, the mode manager, Com,
// LdCom, J1939, the run-time measurement, the stack supervision and the
// on-board test slot.
//
// The test cases keep file-level state between runs (test 18's result, the
// large-data error ids and states), so the cases of one behaviour run in
// one test, in the order a tool would drive them.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "BswM.h"
#include "Com.h"
#include "ComM.h"
#include "J1939Rm.h"
#include "LdCom.h"
#include "SBTLwoRte.h"
#include "TestLayer.h"
#include "kvoCObt_Cfg.h"
#include "kvo_MultiStackTrace.h"
#include "kvo_Runtime.h"

namespace {

using Bytes = std::vector<uint8>;

// Holds both what the fakes answer and what they record, in one object, so that assigning a new
// Fakes resets everything at once. A test sets the answers, runs an action and an evaluation, and
// then compares the calls, the data sent and the returned bytes.
struct Fakes {
  std::vector<std::string> calls;
  // Communication manager: per user its mode and the answers of its services.
  std::map<int, ComM_ModeType> mode;
  // A user without an entry is answered E_OK, so just the refusals have to be set.
  std::map<int, Std_ReturnType> requestResult;
  Std_ReturnType getResult = E_OK;
  // When false, a request is accepted but the mode stays as it was, which models a network that
  // has not come up yet.
  bool requestTakesEffect = true;
  // Com.
  Bytes received;  // what a reception hands out
  // Kept apart from the size of the received data, so a test can report a length that does not
  // match the bytes handed out.
  uint16 dynLength = 0u;
  Std_ReturnType comResult = E_OK;
  Bytes sent;
  // LdCom.
  Std_ReturnType transmitResult = E_OK;
  // Runs inside LdCom_Transmit, before it returns. Through it a test can call the copy callback at
  // the moment a transport would.
  std::function<void()> duringTransmit;
  // Starts at a value that differs from the ids the tests expect, so a missing transmission is
  // noticed.
  PduIdType txPdu = 0xFFFFu;
  Bytes txData;
  // J1939.
  Std_ReturnType j1939Result = E_OK;
  // Run time and stack.
  uint16 load = 0u;
  kvo_MultiStackTrace_Return_t stackResult = KVO_MULTISTACKTRACE_OK;
  kvo_MultiStackTrace_StackMeas_t stack{};
  // The slot.
  Bytes params = Bytes(16, 0u);
  Bytes returned;
  // Separates a test case that wrote no response from one that did; the error hook test needs
  // this.
  bool returnSet = false;
};
Fakes fake;

void Log(const std::string& s) { fake.calls.push_back(s); }
// Gives entries such as "Request(16,2)". Services with one argument of interest pass 0 as the
// second.
std::string Call(const char* name, int a, int b) {
  return std::string(name) + "(" + std::to_string(a) + "," + std::to_string(b) + ")";
}

}  // namespace

extern "C" {
// Not logged, so the call lists show requests and not queries. A user without an entry reads as no
// communication, and count avoids adding an entry to the map by reading it.
Std_ReturnType ComM_GetCurrentComMode(ComM_UserHandleType user, ComM_ModeType* mode) {
  *mode = fake.mode.count(user) ? fake.mode[user] : COMM_NO_COMMUNICATION;
  return fake.getResult;
}
Std_ReturnType ComM_RequestComMode(ComM_UserHandleType user, ComM_ModeType mode) {
  Log(Call("Request", user, mode));
  const Std_ReturnType r = fake.requestResult.count(user) ? fake.requestResult[user] : E_OK;
  // An accepted request moves the user's mode at once unless requestTakesEffect is false; a
  // refused one leaves it. Later steps of a test build on the modes reached this way.
  if ((r == E_OK) && fake.requestTakesEffect) fake.mode[user] = mode;
  return r;
}
void ComM_CommunicationAllowed(NetworkHandleType channel, boolean allowed) { Log(Call("Allowed", channel, allowed)); }
void BswM_RequestMode(BswM_UserType user, BswM_ModeType mode) { Log(Call("BswM", user, mode)); }
uint8 Com_SendSignal(Com_SignalIdType id, const void* data) {
  Log(Call("Send", id, 0));
  // Copies 200 bytes whatever the signal id, so the fake suits just signals whose buffer is at
  // least that long.
  fake.sent.assign(static_cast<const uint8*>(data), static_cast<const uint8*>(data) + 200);
  return fake.comResult;
}
uint8 Com_ReceiveSignal(Com_SignalIdType id, void* data) {
  Log(Call("Receive", id, 0));
  // Copies all of fake.received even when an error is returned. The caller's buffer must hold that
  // many bytes, as no length is passed.
  std::copy(fake.received.begin(), fake.received.end(), static_cast<uint8*>(data));
  return fake.comResult;
}
uint8 Com_SendDynSignal(Com_SignalIdType id, const void* data, uint16 length) {
  Log(Call("SendDyn", id, length));
  fake.sent.assign(static_cast<const uint8*>(data), static_cast<const uint8*>(data) + length);
  return fake.comResult;
}
uint8 Com_ReceiveDynSignal(Com_SignalIdType id, void* data, uint16* length) {
  // Logged before the length is overwritten, so the entry shows the room the caller offered and
  // not the length received.
  Log(Call("ReceiveDyn", id, *length));
  if (*length < fake.received.size()) return E_NOT_OK;  // as Com: never more than the room given
  std::copy(fake.received.begin(), fake.received.end(), static_cast<uint8*>(data));
  *length = fake.dynLength;
  return fake.comResult;
}
Std_ReturnType LdCom_Transmit(PduIdType id, const PduInfoType* info) {
  fake.txPdu = id;
  // The data is copied before the hook runs, so the record shows what was passed even if the hook
  // changes the buffer.
  fake.txData.assign(info->SduDataPtr, info->SduDataPtr + info->SduLength);
  if (fake.duringTransmit) fake.duringTransmit();
  return fake.transmitResult;
}
Std_ReturnType J1939Rm_SetState(NetworkHandleType channel, uint8 node, J1939Rm_StateType state) {
  // Packs node and state into one number: node 0 with state 0 gives 0, node 1 with state 2 would
  // give 12.
  Log(Call("J1939Rm_SetState", channel, node * 10 + state));
  return fake.j1939Result;
}
// Just core 0 has a load; asking for another core gives 0.
uint16 kvo_Runtime_GetSystemLoad(uint8_least core) { return core == 0 ? fake.load : 0u; }
// The run-time test cases read these arrays and the error byte directly, so the tests define them
// here and fill them by hand.
kvo_Runtime_TaskMonitoring_tst kvo_Runtime_MonTask_ast[KVO_RUNTIME_NUM_MON_TASKS];
kvo_Runtime_IsrMonitoring_tst kvo_Runtime_MonIsr_ast[KVO_RUNTIME_NUM_MON_ISRS];
uint8 kvo_Runtime_Test_Error;
kvo_MultiStackTrace_Return_t kvo_MultiStackTrace_GetStackInfo(uint8 id, kvo_MultiStackTrace_StackMeas_t* out) {
  Log(Call("GetStackInfo", id, 0));
  // The output stays untouched on an error, so the measurement of such a row has no influence.
  if (fake.stackResult == KVO_MULTISTACKTRACE_OK) *out = fake.stack;
  return fake.stackResult;
}
void kvoCObt_GetVariableParameter(uint8, uint8 n, uint8* out) { std::copy_n(fake.params.begin(), n, out); }
// Unlike the parameters, which stay as set, the response is stored apart, so a write-back does not
// change what a test case reads next.
void kvoCObt_SetVariableParameter(uint8, uint8 n, const uint8* in) {
  fake.returned.assign(in, in + n);
  fake.returnSet = true;
}
}

namespace {

constexpr uint8 kSlot = 3u;

// Fixture for test cases that are run as one action and one evaluation. It resets the fakes and
// the run-time data but not the state inside the tested module, which is why the order of the
// steps within a test matters.
class Cases : public ::testing::Test {
 protected:
  void SetUp() override {
    fake = Fakes{};
    // These objects lie outside Fakes and would otherwise carry one test's measurements into the
    // next.
    for (auto& t : kvo_Runtime_MonTask_ast) t = {};
    for (auto& i : kvo_Runtime_MonIsr_ast) i = {};
    kvo_Runtime_Test_Error = 0u;
  }

  // One run of a test case: the action with the parameters, then one evaluation.
  template <typename Action, typename Eval>
  kvoC_Obt_TestResult Run(Action action, Eval eval, Bytes params) {
    // Filled to 16 bytes so that the parameter fake can copy up to that many however short the
    // list is; bytes not given read as 0.
    params.resize(16, 0u);
    fake.params = params;
    // Clears the old response, so the bytes checked afterwards come from this run. The call list
    // is left to grow, and tests clear it where they need to.
    fake.returned.clear();
    fake.returnSet = false;
    action(kSlot);
    return eval(kSlot);
  }
  kvoC_Obt_TestResult LdCom(Bytes params) {
    return Run(SBTLwoRte_LdCom_ActionFunction, SBTLwoRte_LdCom_Evaluation, std::move(params));
  }
  // The response must have at least n bytes, since the range is not checked.
  Bytes Head(size_t n) const { return Bytes(fake.returned.begin(), fake.returned.begin() + n); }
};

// Counts up from a start value: Count(3) is 0, 1, 2 and Count(13, 7) is 7 to 19. This is the
// pattern the test cases use as their test data.
Bytes Count(uint8 n, uint8 from = 0u) {
  Bytes b;
  for (uint8 i = 0u; i < n; ++i) b.push_back(static_cast<uint8>(from + i));
  return b;
}

// ---- Ethernet ----------------------------------------------------------------

TEST_F(Cases, EthernetFullCommunicationIsRequestedOnceAndChecked) {
  // User 16 starts without communication, so the check fails until the request below has moved the
  // mode.
  fake.mode[16] = COMM_NO_COMMUNICATION;
  EXPECT_EQ(kvoCObt_TCFailed_e, Run(SBTLwoRte_Ethernet_TCP_Eth_Check_FullCom_Action,
                                    SBTLwoRte_Ethernet_TCP_Eth_Check_FullCom_Evaluation, {}));
  EXPECT_EQ(kvoCObt_TCPassed_e,
            Run(SBTLwoRte_Ethernet_TCP_Eth_Req_FullCom_Action, SBTLwoRte_Ethernet_TCP_Eth_Req_FullCom_Evaluation, {}));
  EXPECT_EQ((std::vector<std::string>{"Request(16,2)", "Allowed(10,1)"}), fake.calls);
  EXPECT_EQ(kvoCObt_TCPassed_e, Run(SBTLwoRte_Ethernet_TCP_Eth_Check_FullCom_Action,
                                    SBTLwoRte_Ethernet_TCP_Eth_Check_FullCom_Evaluation, {}));
  fake.calls.clear();
  EXPECT_EQ(kvoCObt_TCPassed_e,
            Run(SBTLwoRte_Ethernet_TCP_Eth_Req_FullCom_Action, SBTLwoRte_Ethernet_TCP_Eth_Req_FullCom_Evaluation, {}));
  EXPECT_TRUE(fake.calls.empty());  // already there: nothing requested

  // Puts the mode back, so that the next run has to make a request and can meet the refusal.
  fake.mode[16] = COMM_NO_COMMUNICATION;
  fake.requestResult[16] = 2u;  // a limitation
  EXPECT_EQ(kvoCObt_TCFailed_e,
            Run(SBTLwoRte_Ethernet_TCP_Eth_Req_FullCom_Action, SBTLwoRte_Ethernet_TCP_Eth_Req_FullCom_Evaluation, {}));
  fake.getResult = 3u;  // not initialised
  EXPECT_EQ(kvoCObt_TCFailed_e,
            Run(SBTLwoRte_Ethernet_TCP_Eth_Req_FullCom_Action, SBTLwoRte_Ethernet_TCP_Eth_Req_FullCom_Evaluation, {}));
}

TEST_F(Cases, TcpSendsAndChecksTheTwoHundredCountingBytes) {
  // The first parameter picks the connection or, with 2 and 3, a mode request; the second picks
  // sending (0) or receiving (1).
  const auto tcp = [&](uint8 cs, uint8 txrx) {
    return Run(SBTLwoRte_Ethernet_TCP_Action, SBTLwoRte_Ethernet_TCP_Evaluation, {cs, txrx});
  };
  EXPECT_EQ(kvoCObt_TCPassed_e, tcp(0, 0));
  EXPECT_EQ(Count(200), fake.sent);
  EXPECT_EQ(kvoCObt_TCPassed_e, tcp(1, 0));
  fake.received = Count(200);
  EXPECT_EQ(kvoCObt_TCPassed_e, tcp(1, 1));
  EXPECT_EQ(kvoCObt_TCPassed_e, tcp(0, 1));
  // Each of the four combinations has its own signal: 221 and 222 for sending, 41 and 40 for
  // receiving.
  EXPECT_EQ((std::vector<std::string>{"Send(221,0)", "Send(222,0)", "Receive(41,0)", "Receive(40,0)"}), fake.calls);

  // Spoils the last of the 200 bytes, so a comparison that stopped early would be caught.
  fake.received[199] = 0u;
  EXPECT_EQ(kvoCObt_TCFailed_e, tcp(1, 1));
  fake.received = Count(200);
  // The data is correct again, so the failures that follow come from Com's result alone.
  fake.comResult = COM_SERVICE_NOT_AVAILABLE;
  EXPECT_EQ(kvoCObt_TCFailed_e, tcp(1, 1));
  EXPECT_EQ(kvoCObt_TCFailed_e, tcp(0, 0));
  // Direction 2 and selection 4 are the first values beyond the valid ones.
  EXPECT_EQ(kvoCObt_TCFailed_e, tcp(0, 2));
  EXPECT_EQ(kvoCObt_TCFailed_e, tcp(4, 0));

  fake.calls.clear();
  EXPECT_EQ(kvoCObt_TCPassed_e, tcp(2, 0));
  EXPECT_EQ(kvoCObt_TCPassed_e, tcp(3, 0));
  EXPECT_EQ((std::vector<std::string>{"BswM(10,1)", "BswM(11,0)"}), fake.calls);
}

// ---- FlexRay -----------------------------------------------------------------

TEST_F(Cases, FlexrayDynamicSignalsStayInsideTheTestData) {
  const auto fr = [&](Bytes p) { return Run(SBTLwoRte_Flexray_Action, SBTLwoRte_Flexray_Evaluation, std::move(p)); };
  EXPECT_EQ(kvoCObt_TCPassed_e, fr({4, 20}));
  EXPECT_EQ(Count(20), fake.sent);
  EXPECT_EQ(kvoCObt_TCPassed_e, fr({4, 255}));  // cut to the 50 bytes of test data
  EXPECT_EQ(Count(50), fake.sent);
  EXPECT_EQ((std::vector<std::string>{"SendDyn(167,20)", "SendDyn(167,50)"}), fake.calls);

  fake.calls.clear();
  fake.received = Count(30);
  fake.dynLength = 30;
  // Command 5 receives the given number of bytes.
  EXPECT_EQ(kvoCObt_TCPassed_e, fr({5, 30}));
  // Byte 1 tells whether the length matched and byte 2 whether the data did; the remaining bytes
  // of the 15 stay 0.
  EXPECT_EQ((Bytes{0, 1, 1, 0}), Head(4));
  EXPECT_EQ(15u, fake.returned.size());
  // Wrong in the last byte alone, so the length flag stays 1 and just the data flag drops to 0.
  fake.received[29] = 0x55u;
  EXPECT_EQ(kvoCObt_TCFailed_e, fr({5, 30}));
  EXPECT_EQ((Bytes{0, 1, 0}), Head(3));
  fake.dynLength = 29;
  EXPECT_EQ(kvoCObt_TCFailed_e, fr({5, 30}));
  EXPECT_EQ((Bytes{0, 0, 0}), Head(3));
  fake.received = Count(50);
  fake.dynLength = 50;
  // The tool asks for 200, which is cut to 50, and Com reports 50, so the length check compares
  // with the cut value.
  EXPECT_EQ(kvoCObt_TCPassed_e, fr({5, 200}));
  EXPECT_EQ("ReceiveDyn(42,50)", fake.calls.back());  // Com is offered the 50 bytes there are

  fake.mode[13] = COMM_FULL_COMMUNICATION;
  // Command 0 returns the mode of user 13 in the first byte.
  EXPECT_EQ(kvoCObt_TCPassed_e, fr({0}));
  EXPECT_EQ(COMM_FULL_COMMUNICATION, fake.returned[0]);
  // Commands 1 and 2 both request a mode for user 13, so one refusal makes both fail.
  fake.requestResult[13] = E_NOT_OK;
  EXPECT_EQ(kvoCObt_TCFailed_e, fr({1}));
  EXPECT_EQ(kvoCObt_TCFailed_e, fr({2}));
  fake.calls.clear();
  EXPECT_EQ(kvoCObt_TCPassed_e, fr({3}));
  EXPECT_EQ(kvoCObt_TCPassed_e, fr({6}));
  EXPECT_EQ(kvoCObt_TCPassed_e, fr({7}));
  EXPECT_EQ((std::vector<std::string>{"Allowed(13,1)", "BswM(19,1)", "BswM(18,0)"}), fake.calls);
  // The first command beyond the known ones, 0 to 7.
  EXPECT_EQ(kvoCObt_TCFailed_e, fr({8}));
}

// ---- Gateways ----------------------------------------------------------------

TEST_F(Cases, CanToCanGatewayRequestsOnlyWhatIsMissing) {
  const auto gw = [&] { return Run(SBTLwoRte_Gateway_CAN1_CAN2_Action, SBTLwoRte_Gateway_CAN1_CAN2_Evaluation, {}); };
  // Users 0 and 6 are the two sides of the gateway; with both up there is nothing to request.
  fake.mode[0] = fake.mode[6] = COMM_FULL_COMMUNICATION;
  EXPECT_EQ(kvoCObt_TCPassed_e, gw());
  EXPECT_TRUE(fake.calls.empty());

  fake.mode[0] = COMM_NO_COMMUNICATION;
  fake.requestResult[0] = 2u;  // refused twice: the mode stays
  // A refused user leaves the test queued after a second request, and channel 3 is still allowed.
  EXPECT_EQ(kvoCObt_TCQueued_e, gw());
  EXPECT_EQ((std::vector<std::string>{"Request(0,2)", "Request(0,2)", "Allowed(3,1)"}), fake.calls);

  fake.calls.clear();
  fake.requestResult.clear();
  fake.mode[6] = COMM_NO_COMMUNICATION;
  // User 0 needs one request this time because the first is accepted, and user 6 follows with its
  // own request and channel 4.
  EXPECT_EQ(kvoCObt_TCPassed_e, gw());
  EXPECT_EQ((std::vector<std::string>{"Request(0,2)", "Allowed(3,1)", "Request(6,2)", "Allowed(4,1)"}), fake.calls);

  fake.mode[0] = fake.mode[6] = COMM_NO_COMMUNICATION;
  fake.requestTakesEffect = false;
  // Both requests are accepted but the modes do not change. Here the result is failed, not queued
  // as after a refusal.
  EXPECT_EQ(kvoCObt_TCFailed_e, gw());
}

TEST_F(Cases, CanToFlexrayGatewayFailsAtOnceOnARefusal) {
  const auto gw = [&] { return Run(SBTLwoRte_Gateway_Can_Fr_Action, SBTLwoRte_Gateway_Can_Fr_Evaluation, {}); };
  fake.requestResult[13] = 2u;
  EXPECT_EQ(kvoCObt_TCFailed_e, gw());
  // User 6 was served before user 13 refused, and channel 7 is not allowed after the refusal.
  EXPECT_EQ((std::vector<std::string>{"Request(6,2)", "Allowed(4,1)", "Request(13,2)"}), fake.calls);
  fake.requestResult.clear();
  fake.calls.clear();
  EXPECT_EQ(kvoCObt_TCPassed_e, gw());
  // User 6 reached full communication in the run before, so just user 13 is requested.
  EXPECT_EQ((std::vector<std::string>{"Request(13,2)", "Allowed(7,1)"}), fake.calls);
  fake.mode[13] = COMM_NO_COMMUNICATION;
  fake.requestTakesEffect = false;
  // Accepted but not yet up: this gateway waits, unlike the CAN to CAN one, which fails in that
  // situation.
  EXPECT_EQ(kvoCObt_TCQueued_e, gw());
}

// ---- J1939 -------------------------------------------------------------------

TEST_F(Cases, J1939ResultStaysPassedOnceSet) {
  const auto j = [&](uint8 c) { return Run(SBTLwoRte_J1939_Action, SBTLwoRte_J1939_Evaluation, {c}); };
  // Already in full communication (the start-up requested it), no earlier pass.
  fake.mode[14] = COMM_FULL_COMMUNICATION;
  // With the mode already reached no request is made. The response byte is then 0xFF, and the
  // verdict is the stored result, which has not been set yet.
  EXPECT_EQ(kvoCObt_TCFailed_e, j(1));
  EXPECT_EQ(0xFFu, fake.returned[0]);
  EXPECT_EQ(8u, fake.returned.size());
  EXPECT_TRUE(fake.calls.empty());
  fake.j1939Result = E_NOT_OK;
  EXPECT_EQ(kvoCObt_TCFailed_e, j(2));
  // For command 2 the first byte carries the answer of J1939Rm_SetState.
  EXPECT_EQ(E_NOT_OK, fake.returned[0]);

  fake.mode[14] = COMM_NO_COMMUNICATION;
  fake.calls.clear();
  // An accepted request sets the stored result to passed, and the following checks depend on this
  // step.
  EXPECT_EQ(kvoCObt_TCPassed_e, j(1));
  EXPECT_EQ(0u, fake.returned[0]);
  EXPECT_EQ((std::vector<std::string>{"Request(14,2)", "Allowed(8,1)"}), fake.calls);

  // Now in full communication: nothing is requested, and the earlier run's result holds.
  EXPECT_EQ(kvoCObt_TCPassed_e, j(1));
  EXPECT_EQ(0xFFu, fake.returned[0]);
  fake.calls.clear();
  // The J1939 fake still refuses, yet the verdict is passed, because the stored result decides and
  // not this answer.
  EXPECT_EQ(kvoCObt_TCPassed_e, j(2));
  EXPECT_EQ((std::vector<std::string>{"J1939Rm_SetState(8,0)"}), fake.calls);
  // An unknown command gives the stored result as well.
  EXPECT_EQ(kvoCObt_TCPassed_e, j(7));
}

// ---- Large data: interface ------------------------------------------------------

TEST_F(Cases, LdComInterfaceSendsConfirmsAndChecksWhatCameIn) {
  const Bytes b{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
  // Command 4 sends and the second byte is the length; the payload follows from byte 2 on.
  Bytes p{4, 8};
  p.insert(p.end(), b.begin(), b.end());
  EXPECT_EQ(kvoCObt_TCPassed_e, LdCom(p));
  EXPECT_EQ(17u, fake.txPdu);
  EXPECT_EQ(b, fake.txData);
  EXPECT_EQ(15u, fake.returned.size());
  fake.transmitResult = E_NOT_OK;
  EXPECT_EQ(kvoCObt_TCFailed_e, LdCom(p));

  // The confirmation sets a state that command 5 returns and clears, so the second query below
  // reads 0.
  Rte_LdComTxConfirmation_SBTLwoRte_LdCom_IF_Tx();
  EXPECT_EQ(kvoCObt_TCPassed_e, LdCom({5}));
  EXPECT_EQ(1u, fake.returned[0]);
  EXPECT_EQ(kvoCObt_TCPassed_e, LdCom({5}));
  EXPECT_EQ(0u, fake.returned[0]);  // the state was taken back

  Bytes rx = b;
  PduInfoType info{rx.data(), 8u};
  Rte_LdComCbkRxIndication_SBTLwoRte_LdCom_IF_Rx(&info);
  // Same length and payload as before, but command 6 compares them with what was received.
  p[0] = 6u;
  EXPECT_EQ(kvoCObt_TCPassed_e, LdCom(p));
  // Byte 0 tells that something came in, byte 1 that the length matched, and byte 2 is 1 when the
  // data differs.
  EXPECT_EQ((Bytes{1, 1, 0}), Head(3));
  EXPECT_EQ(kvoCObt_TCFailed_e, LdCom(p));  // no new reception
  // The reception state was consumed by the run before, but the stored length and data still
  // match, so just byte 0 drops.
  EXPECT_EQ((Bytes{0, 1, 0}), Head(3));

  // info still points at rx, so the next indication delivers the changed byte.
  rx[5] ^= 0x01u;
  Rte_LdComCbkRxIndication_SBTLwoRte_LdCom_IF_Rx(&info);
  EXPECT_EQ(kvoCObt_TCFailed_e, LdCom(p));
  EXPECT_EQ((Bytes{1, 1, 1}), Head(3));

  // A longer PDU: 8 bytes kept, the length check fails although they match.
  Bytes longer = b;
  longer.resize(12, 0x99u);
  PduInfoType longInfo{longer.data(), 12u};
  Rte_LdComCbkRxIndication_SBTLwoRte_LdCom_IF_Rx(&longInfo);
  EXPECT_EQ(kvoCObt_TCFailed_e, LdCom(p));
  EXPECT_EQ((Bytes{1, 0, 0}), Head(3));

  // The tool's length is cut to the 8 bytes of test data.
  fake.transmitResult = E_OK;
  p[0] = 4u;
  p[1] = 255u;
  EXPECT_EQ(kvoCObt_TCPassed_e, LdCom(p));
  EXPECT_EQ(b, fake.txData);
}

// ---- Large data: transport ------------------------------------------------------

// The transmit error id the test reports when the transport makes the
// given copy request as the transmission starts.
uint8 TxErrorOf(const std::function<void()>& copy) {
  // The copy request runs inside the transmission and so uses the state that this transmission has
  // just set up.
  fake.duringTransmit = copy;
  fake.params = Bytes{7, 20};
  fake.params.resize(16, 0u);
  SBTLwoRte_LdCom_ActionFunction(kSlot);
  (void)SBTLwoRte_LdCom_Evaluation(kSlot);
  // Removed so that later transmissions do not call a closure whose pointers belong to the
  // caller's local variables.
  fake.duringTransmit = nullptr;
  return fake.returned[0];
}

TEST_F(Cases, LdComCopyTransmitHandsOutTheDataInBoundedSegments) {
  EXPECT_EQ(kvoCObt_TCPassed_e, LdCom({7, 20}));
  EXPECT_EQ(18u, fake.txPdu);
  EXPECT_EQ(Count(20), fake.txData);
  EXPECT_EQ(0u, fake.returned[0]);

  struct Row {
    PduLengthType ask;
    BufReq_ReturnType answer;
    PduLengthType available;  // after the call
    Bytes data;
  };
  // The rows share one transmission of 20 bytes and must stay in this order: 7 taken leaves 13, so
  // 14 is refused as busy and 13 empties it. The refused requests take nothing and leave the
  // available length at its preset 99.
  const Row rows[] = {
      {0, BUFREQ_OK, 32, {}},         // how much there is: always 32
      {7, BUFREQ_OK, 13, Count(7)},
      {33, BUFREQ_E_NOT_OK, 99, {}},  // above 32: nothing handed out
      {14, BUFREQ_E_BUSY, 99, {}},    // more than remains
      {13, BUFREQ_OK, 0, Count(13, 7)}, {1, BUFREQ_E_BUSY, 99, {}},
  };
  for (const Row& r : rows) {
    Bytes out(40, 0xEEu);
    PduInfoType info{out.data(), r.ask};
    RetryInfoType retry{TP_DATACONF, 0u};
    PduLengthType available = 99u;
    EXPECT_EQ(r.answer, Rte_LdComCbkCopyTxData_SBTLwoRte_LdCom_TP_Tx(&info, &retry, &available)) << r.ask;
    EXPECT_EQ(r.available, available) << r.ask;
    EXPECT_EQ(r.data, Bytes(out.begin(), out.begin() + static_cast<long>(r.data.size()))) << r.ask;
  }

  // The error ids, as the test reports them after the transport's first request.
  Bytes out(40, 0u);
  PduLengthType available = 0u;
  const auto copy = [&](PduInfoType* info, RetryInfoType* retry, PduLengthType* avail, BufReq_ReturnType expected) {
    // The pointers are captured by value, but what they point to must outlive the call. The answer
    // is checked here, inside the transmission; the error id is checked by the caller.
    return [=] { EXPECT_EQ(expected, Rte_LdComCbkCopyTxData_SBTLwoRte_LdCom_TP_Tx(info, retry, avail)); };
  };
  PduInfoType big{out.data(), 33u};
  PduInfoType noData{nullptr, 4u};
  PduInfoType ok{out.data(), 4u};
  RetryInfoType retry{TP_DATARETRY, 4u};
  // Id 2 stands for a request above 32 bytes, id 1 for a missing argument or for a retry.
  EXPECT_EQ(2u, TxErrorOf(copy(&big, nullptr, &available, BUFREQ_E_NOT_OK)));
  EXPECT_EQ(1u, TxErrorOf(copy(nullptr, nullptr, &available, BUFREQ_E_NOT_OK)));
  EXPECT_EQ(1u, TxErrorOf(copy(&noData, nullptr, &available, BUFREQ_E_NOT_OK)));
  EXPECT_EQ(1u, TxErrorOf(copy(&ok, nullptr, nullptr, BUFREQ_E_NOT_OK)));
  EXPECT_EQ(1u, TxErrorOf(copy(&ok, &retry, &available, BUFREQ_OK)));  // noted, served from the remaining data
  // The retry was served from the start of the new transmission, so the first four bytes are 0 to
  // 3.
  EXPECT_EQ(Count(4), Bytes(out.begin(), out.begin() + 4));
  // Also shows that the id does not carry over: the run before ended with 1 and this transmission
  // reports 0.
  EXPECT_EQ(0u, TxErrorOf(copy(&ok, nullptr, &available, BUFREQ_OK)));  // no record: no retry

  Rte_LdComCbkTpTxConfirmation_SBTLwoRte_LdCom_TP_Tx(E_OK);
  EXPECT_EQ(kvoCObt_TCPassed_e, LdCom({8}));
  // The confirmation state is returned once and then cleared, as for the interface transmission.
  EXPECT_EQ(1u, fake.returned[0]);
  EXPECT_EQ(kvoCObt_TCPassed_e, LdCom({8}));
  EXPECT_EQ(0u, fake.returned[0]);
}

// A whole reception as the transport makes it: start, segments, indication.
void Receive(const Bytes& data, size_t first = 6u) {
  Bytes copy = data;
  PduInfoType info{copy.data(), 0u};
  PduLengthType size = 0u;
  // A failed ASSERT leaves just this helper; the calling test goes on with its next step.
  ASSERT_EQ(BUFREQ_OK,
            Rte_LdComCbkStartOfReception_SBTLwoRte_LdCom_TP_Rx(&info, static_cast<PduLengthType>(data.size()), &size));
  EXPECT_EQ(data.size(), size);
  // The first segment has 6 bytes by default and the following ones 7, so 30 bytes go as 6, 7, 7,
  // 7 and 3. The position moves on by the old n before n is set to 7.
  for (size_t at = 0u, n = first; at < data.size(); at += n, n = 7u) {
    info = {copy.data() + at, static_cast<PduLengthType>(std::min(n, data.size() - at))};
    ASSERT_EQ(BUFREQ_OK, Rte_LdComCbkCopyRxData_SBTLwoRte_LdCom_TP_Rx(&info, &size));
    // The size reported is the announced length less the current segment alone, not what is still
    // to come: for 30 bytes it is 24, 23, 23, 23 and 27.
    EXPECT_EQ(data.size() - info.SduLength, size);
  }
  Rte_LdComCbkTpRxIndication_SBTLwoRte_LdCom_TP_Rx(E_OK);
}

TEST_F(Cases, LdComTransportReceptionIsCheckedAndBounded) {
  Receive(Count(30));
  EXPECT_EQ(kvoCObt_TCPassed_e, LdCom({9, 30}));
  // The bytes tell in turn: something received, length matched, data differs, and the receive
  // error id.
  EXPECT_EQ((Bytes{1, 1, 0, 0}), Head(4));
  EXPECT_EQ(kvoCObt_TCFailed_e, LdCom({9, 30}));  // nothing new came
  EXPECT_EQ((Bytes{0, 1, 0, 0}), Head(4));

  Bytes wrong = Count(30);
  wrong[17] = 0u;
  Receive(wrong);
  EXPECT_EQ(kvoCObt_TCFailed_e, LdCom({9, 30}));
  EXPECT_EQ((Bytes{1, 1, 1, 0}), Head(4));
  Receive(Count(30));
  // 30 bytes came and 31 are asked for. The length flag drops, and the difference flag is set
  // although the 30 bytes received are right.
  EXPECT_EQ(kvoCObt_TCFailed_e, LdCom({9, 31}));
  EXPECT_EQ((Bytes{1, 0, 1, 0}), Head(4));
  Receive(Count(50));
  EXPECT_EQ(kvoCObt_TCPassed_e, LdCom({9, 200}));  // the tool's length is cut to the 50 bytes

  // Only 50 bytes fit: a longer reception is refused at its start.
  Bytes buffer(64, 0u);
  PduInfoType info{buffer.data(), 0u};
  PduLengthType size = 7u;
  EXPECT_EQ(BUFREQ_E_OVFL, Rte_LdComCbkStartOfReception_SBTLwoRte_LdCom_TP_Rx(&info, 51u, &size));
  // The size keeps its preset 7, so a refusal does not touch the output.
  EXPECT_EQ(7u, size);

  // A segment that would pass the announced length is refused and writes
  // nothing, also where each segment alone is shorter than that length.
  ASSERT_EQ(BUFREQ_OK, Rte_LdComCbkStartOfReception_SBTLwoRte_LdCom_TP_Rx(&info, 50u, &size));
  // Seven segments of 7 make 49 of the announced 50 bytes. One more would reach 56, so the next
  // segment is refused although it is short by itself.
  for (int i = 0; i < 7; ++i) {
    info = {buffer.data(), 7u};
    ASSERT_EQ(BUFREQ_OK, Rte_LdComCbkCopyRxData_SBTLwoRte_LdCom_TP_Rx(&info, &size));
  }
  size = 5u;
  info = {buffer.data(), 7u};
  EXPECT_EQ(BUFREQ_E_OVFL, Rte_LdComCbkCopyRxData_SBTLwoRte_LdCom_TP_Rx(&info, &size));
  EXPECT_EQ(5u, size);
  // Ends the open reception with a failure before the argument checks begin.
  Rte_LdComCbkTpRxIndication_SBTLwoRte_LdCom_TP_Rx(E_NOT_OK);

  // Missing arguments: refused, and the receive error id fails the check from now on.
  EXPECT_EQ(BUFREQ_E_NOT_OK, Rte_LdComCbkStartOfReception_SBTLwoRte_LdCom_TP_Rx(nullptr, 10u, &size));
  EXPECT_EQ(BUFREQ_E_NOT_OK, Rte_LdComCbkStartOfReception_SBTLwoRte_LdCom_TP_Rx(&info, 10u, nullptr));
  PduInfoType noData{nullptr, 3u};
  EXPECT_EQ(BUFREQ_E_NOT_OK, Rte_LdComCbkCopyRxData_SBTLwoRte_LdCom_TP_Rx(&noData, &size));
  EXPECT_EQ(BUFREQ_E_NOT_OK, Rte_LdComCbkCopyRxData_SBTLwoRte_LdCom_TP_Rx(&info, nullptr));
  Rte_LdComCbkRxIndication_SBTLwoRte_LdCom_IF_Rx(nullptr);
  Receive(Count(30));
  EXPECT_EQ(kvoCObt_TCFailed_e, LdCom({9, 30}));
  // Reception, length and data are all in order; the error id in byte 3 alone causes the failure.
  EXPECT_EQ((Bytes{1, 1, 0, 1}), Head(4));
}

TEST(ZuruMemcmp, ComparesTheFirstBytesOnly) {
  uint8 a[] = {1, 2, 3, 4};
  uint8 b[] = {1, 2, 3, 5};
  // The arrays differ in the fourth byte alone: a length of 3 gives 0 for equal, 4 gives 1 for
  // different, and 0 compares nothing and counts as equal.
  EXPECT_EQ(0u, ZURU_memcmp(a, b, 3u));
  EXPECT_EQ(1u, ZURU_memcmp(a, b, 4u));
  EXPECT_EQ(0u, ZURU_memcmp(a, b, 0u));
}

// ---- Stack ---------------------------------------------------------------------

TEST_F(Cases, StackSupervisionComparesWithTheFirstMeasurement) {
  const auto st = [&](uint8 c) {
    return Run(SBTLwoRte_MultiStackTrace_Action, SBTLwoRte_MultiStackTrace_Evaluation, {c});
  };
  fake.stack = {4000u, 0u};
  // Command 0 stores this measurement of 4000 as the reference for the command 1 rows below, so it
  // has to come first.
  EXPECT_EQ(kvoCObt_TCPassed_e, st(0));
  EXPECT_EQ((Bytes{0}), fake.returned);
  struct Row {
    kvo_MultiStackTrace_StackMeas_t running;
    kvo_MultiStackTrace_Return_t status;
    kvoC_Obt_TestResult result;
    uint8 resp;
  };
  // The response is built from bits: 0x01 for the same value as the reference, 0x02 for limit 0.
  // The error statuses share 0x04 and add one bit each: 0x08, 0x10 and 0x20. A changed value alone
  // does not fail the test.
  const Row rows[] = {
      {{4000u, 0u}, KVO_MULTISTACKTRACE_OK, kvoCObt_TCPassed_e, 0x01},
      {{3000u, 0u}, KVO_MULTISTACKTRACE_OK, kvoCObt_TCPassed_e, 0x00},
      {{4000u, 0x01u}, KVO_MULTISTACKTRACE_OK, kvoCObt_TCFailed_e, 0x03},  // check word reached
      {{3000u, 0x02u}, KVO_MULTISTACKTRACE_OK, kvoCObt_TCPassed_e, 0x00},  // only limit 0 counts
      {{}, KVO_MULTISTACKTRACE_NOK_LIMIT, kvoCObt_TCFailed_e, 0x0C},
      {{}, KVO_MULTISTACKTRACE_NOK_INIT, kvoCObt_TCFailed_e, 0x14},
      {{}, KVO_MULTISTACKTRACE_NOK_ID, kvoCObt_TCFailed_e, 0x24},
  };
  for (const Row& r : rows) {
    fake.stack = r.running;
    fake.stackResult = r.status;
    EXPECT_EQ(r.result, st(1)) << int(r.resp);
    EXPECT_EQ((Bytes{r.resp}), fake.returned);
  }
  fake.stackResult = KVO_MULTISTACKTRACE_NOK_INIT;
  // A failed first measurement still passes and is visible just in the response byte.
  EXPECT_EQ(kvoCObt_TCPassed_e, st(0));
  EXPECT_EQ((Bytes{2}), fake.returned);
  fake.calls.clear();
  // An unknown command passes without asking the stack supervision for anything.
  EXPECT_EQ(kvoCObt_TCPassed_e, st(2));
  EXPECT_TRUE(fake.calls.empty());
  EXPECT_EQ((Bytes{0}), fake.returned);
}

// ---- Run time --------------------------------------------------------------------

TEST_F(Cases, TaskRunTimeCodes) {
  const auto run = [&] {
    return Run(SBTLwoRte_Runtime_Measure_Task_Action, SBTLwoRte_Runtime_Measure_Task_Evaluation, {});
  };
  EXPECT_EQ(kvoCObt_TCFailed_e, run());  // no task had a call
  // Byte 7 lies behind the seven per-task codes and reports the case where no task ran.
  EXPECT_EQ(6u, fake.returned[7]);
  EXPECT_EQ(15u, fake.returned.size());

  // cur, min, max, cur resp, min resp, max resp, calls, average.
  const kvo_Runtime_TaskMonitoring_tst good{50, 10, 90, 60, 20, 100, 5, 40};
  struct Row {
    kvo_Runtime_TaskMonitoring_tst t;
    uint8 code;
  };
  // Each bad row moves one value out of range: 95 lies above the maximum 90, 110 above the
  // response maximum 100. The average 95 is an error with 5 calls but not with 1.
  const Row rows[] = {
      {good, 0},
      {{95, 10, 90, 60, 20, 100, 5, 40}, 1},   // run time above the maximum
      {{5, 10, 90, 60, 20, 100, 5, 40}, 1},    // below the minimum
      {{50, 10, 90, 110, 20, 100, 5, 40}, 2},  // response time outside
      {{50, 10, 90, 60, 20, 100, 5, 95}, 3},   // average outside
      {{50, 10, 90, 60, 20, 100, 1, 95}, 0},   // one call: the average is not looked at
      {{50, 0, 90, 0, 0, 0, 0, 0}, 4},         // values without calls
      {{0, 0, 0, 60, 0, 100, 0, 0}, 5},
      {{50, 0, 0, 60, 0, 0, 0, 0}, 0},
  };
  for (const Row& r : rows) {
    // The other tasks are good, so a code can come from task 6 alone, the last one evaluated.
    for (auto& t : kvo_Runtime_MonTask_ast) t = good;
    kvo_Runtime_MonTask_ast[6] = r.t;
    // With a current value of 1 below the minimum of 2, this entry would give code 1 if it were
    // looked at.
    kvo_Runtime_MonTask_ast[7] = {1, 2, 3, 0, 0, 0, 1, 0};  // task 7 is not evaluated
    EXPECT_EQ(r.code == 0 ? kvoCObt_TCPassed_e : kvoCObt_TCFailed_e, run()) << int(r.code);
    Bytes expected(15, 0u);
    expected[6] = r.code;
    EXPECT_EQ(expected, fake.returned);
  }
}

TEST_F(Cases, IsrRunTimeCodes) {
  const auto run = [&] {
    return Run(SBTLwoRte_Runtime_Measure_ISR_Action, SBTLwoRte_Runtime_Measure_ISR_Evaluation, {});
  };
  EXPECT_EQ(kvoCObt_TCFailed_e, run());
  Bytes none(15, 0u);
  // The marker for no calls is in byte 8 here, not in byte 7 as for the tasks.
  none[8] = 6u;  // no entry had a call
  EXPECT_EQ(none, fake.returned);

  // cur, min, max, calls, average.
  const kvo_Runtime_IsrMonitoring_tst good{5, 2, 9, 3, 6};
  struct Row {
    kvo_Runtime_IsrMonitoring_tst m;
    uint8 code;
  };
  // The codes match those of the tasks, without the response time ones: 10 above 9 is code 1, and
  // an average of 1 below 2 is code 3 from two calls on.
  const Row rows[] = {
      {good, 0},
      {{10, 2, 9, 3, 6}, 1},
      {{5, 2, 9, 2, 1}, 3},
      {{5, 2, 9, 1, 1}, 0},
      {{5, 0, 9, 0, 0}, 4},
      {{5, 0, 0, 0, 0}, 0},
  };
  for (const Row& r : rows) {
    for (auto& m : kvo_Runtime_MonIsr_ast) m = good;
    // The last entry is used, so an evaluation that stopped one short would miss the bad values.
    kvo_Runtime_MonIsr_ast[KVO_RUNTIME_NUM_MON_ISRS - 1] = r.m;
    EXPECT_EQ(r.code == 0 ? kvoCObt_TCPassed_e : kvoCObt_TCFailed_e, run()) << int(r.code);
    Bytes expected(15, 0u);
    expected[KVO_RUNTIME_NUM_MON_ISRS - 1] = r.code;
    EXPECT_EQ(expected, fake.returned);
  }
}

TEST_F(Cases, SystemLoadIsReturnedHighByteFirst) {
  struct Row {
    uint16 load;
    kvoC_Obt_TestResult result;
    Bytes head;
  };
  // Loads from 655 to 32768 pass, both ends included. Byte 0 is 1 on a failure, and the load
  // follows: 654 is 0x028E, so 0x02 and 0x8E.
  const Row rows[] = {
      {654, kvoCObt_TCFailed_e, {1, 0x02, 0x8E}},   {655, kvoCObt_TCPassed_e, {0, 0x02, 0x8F}},
      {32768, kvoCObt_TCPassed_e, {0, 0x80, 0x00}}, {32769, kvoCObt_TCFailed_e, {1, 0x80, 0x01}},
      {0, kvoCObt_TCFailed_e, {1, 0, 0}},
  };
  for (const Row& r : rows) {
    fake.load = r.load;
    EXPECT_EQ(r.result, Run(SBTLwoRte_Runtime_Measure_Load_Action, SBTLwoRte_Runtime_Measure_Load_Evaluation, {}))
        << r.load;
    EXPECT_EQ(r.head, Head(3)) << r.load;
    EXPECT_EQ(15u, fake.returned.size());
  }
}

TEST_F(Cases, ErrorHookByteFailsTheTestWithItsValue) {
  const auto run = [&] { return Run(SBTLwoRte_Runtime_ErrorHook_Action, SBTLwoRte_Runtime_ErrorHook_Evaluation, {}); };
  EXPECT_EQ(kvoCObt_TCPassed_e, run());
  // A clean run writes no response at all; only an error byte other than 0 brings one, with that
  // value in front.
  EXPECT_FALSE(fake.returnSet);
  kvo_Runtime_Test_Error = 0x2Au;
  EXPECT_EQ(kvoCObt_TCFailed_e, run());
  Bytes expected(15, 0u);
  expected[0] = 0x2Au;
  EXPECT_EQ(expected, fake.returned);
}

}  // namespace
