// The test cases 2 to 11 without the RTE, the CAN loop-back, the keep-alive
// and diagnosis callbacks, the signal validation and the co-simulation
// computation, against recording fakes of the modules they call and of the
// on-board test's parameter services.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BswM.h"
#include "Can.h"
#include "CanNm.h"
#include "CanSM.h"
#include "Com.h"
#include "ComM.h"
#include "Dem.h"
#include "FiM.h"
#include "PduR.h"
#include "SBTLwoRte.h"
#include "TestLayer.h"
#include "TestLayer_Dcm.h"
#include "kvoCObt.h"
#include "kvoCObt_Cfg.h"

namespace {

// The fakes below replace the real modules at link time and append their calls here as text, so
// one comparison checks services, arguments and order together. What they answer comes from the g_
// variables that follow, which a test sets before it drives a test case. The two parameter
// services and the logger leave no entry here; they keep their own records, so an empty list says
// nothing about parameter reads.
std::vector<std::string> g_calls;  // "Service(args)" in call order
// Declared apart from its definition to carry the format attribute, which lets the compiler check
// the arguments against the format string.
std::string Call(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Call(const char* fmt, ...) {
  // vsnprintf cuts longer text to 127 characters plus the terminator, so an overlong entry would
  // be shortened and not overrun the buffer.
  char b[128];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(b, sizeof b, fmt, ap);
  va_end(ap);
  g_calls.emplace_back(b);
  return b;
}

// What the fakes answer.
Std_ReturnType g_canSmResult = E_OK;
Can_ReturnType g_canResult = CAN_OK;
Nm_ReturnType g_nmResult = NM_E_OK;
Std_ReturnType g_getModeResult = E_OK;
// ComM_RequestComMode does not change this value, so a test that wants the requested mode to be
// reached must set it by hand.
ComM_ModeType g_currentMode = COMM_NO_COMMUNICATION;
Std_ReturnType g_requestResult = E_OK;
Std_ReturnType g_cycleResult = E_OK;
uint16 g_velocity = 0u;
// Result and permission are set independently, so a test can pair a failed query with a granted
// permission.
Std_ReturnType g_fimResult = E_OK;
boolean g_permission = FALSE;

// The slots' parameter bytes and what the test cases wrote back.
uint8 g_params[KVOCOBT_I_TESTBUFFER_SIZE][KVOCOBT_I_PARAMETER_SIZE];
// Holds the last write-back with exactly the length passed, so comparing the vector checks the
// response length as well as its bytes.
std::vector<uint8> g_returned;
// Tells whether a test case wrote back at all, which a comparison of the bytes alone would not
// show as plainly.
int g_returnWrites = 0;

// Loop-back transmissions and logger lines.
std::vector<std::vector<uint8>> g_sent;
// Logger texts are joined here without separators; a line end appears only where the format string
// has one.
std::string g_log;

}  // namespace

extern "C" {
// Check and change share g_canSmResult. The recorded name is what tells which of the two was
// called.
Std_ReturnType CanSM_CheckBaudrate(uint8 n, const uint32 b) {
  Call("CanSM_CheckBaudrate(%u,%u)", n, b);
  return g_canSmResult;
}
Std_ReturnType CanSM_ChangeBaudrate(uint8 n, const uint32 b) {
  Call("CanSM_ChangeBaudrate(%u,%u)", n, b);
  return g_canSmResult;
}
// Transitions other than stop and start are recorded as "?", so an unexpected one makes the
// comparison of the calls fail.
Can_ReturnType Can_SetControllerMode(uint8 c, Can_StateTransitionType t) {
  Call("Can_SetControllerMode(%u,%s)", c, t == CAN_T_STOP ? "STOP" : t == CAN_T_START ? "START" : "?");
  return g_canResult;
}
Nm_ReturnType CanNm_DisableCommunication(NetworkHandleType n) {
  Call("CanNm_DisableCommunication(%u)", n);
  return g_nmResult;
}
Nm_ReturnType CanNm_EnableCommunication(NetworkHandleType n) {
  Call("CanNm_EnableCommunication(%u)", n);
  return g_nmResult;
}
// The mode is written even when the result is a failure. The mode request test relies on this: its
// command 2 still returns the mode byte when the query is refused.
Std_ReturnType ComM_GetCurrentComMode(ComM_UserHandleType u, ComM_ModeType* m) {
  Call("ComM_GetCurrentComMode(%u)", u);
  *m = g_currentMode;
  return g_getModeResult;
}
Std_ReturnType ComM_RequestComMode(ComM_UserHandleType u, ComM_ModeType m) {
  Call("ComM_RequestComMode(%u,%u)", u, m);
  return g_requestResult;
}
void ComM_CommunicationAllowed(NetworkHandleType c, boolean a) { Call("ComM_CommunicationAllowed(%u,%u)", c, a); }
void BswM_RequestMode(BswM_UserType u, BswM_ModeType m) { Call("BswM_RequestMode(%u,%u)", u, m); }
Std_ReturnType Dem_SetEventStatus(Dem_EventIdType e, Dem_EventStatusType s) {
  Call("Dem_SetEventStatus(%u,%u)", e, s);
  return E_OK;
}
void Dem_ReportErrorStatus(Dem_EventIdType e, Dem_EventStatusType s) { Call("Dem_ReportErrorStatus(%u,%u)", e, s); }
Std_ReturnType Dem_SetOperationCycleState(uint8 c, Dem_OperationCycleStateType s) {
  Call("Dem_SetOperationCycleState(%u,%u)", c, s);
  return g_cycleResult;
}
// Copies two bytes for whatever signal id is asked, so the caller's buffer must have room for a
// uint16. The id is checked through the recorded call.
uint8 Com_ReceiveSignal(Com_SignalIdType id, void* data) {
  Call("Com_ReceiveSignal(%u)", id);
  std::memcpy(data, &g_velocity, sizeof g_velocity);
  return E_OK;
}
// Writes the permission whatever result it returns, which lets the FiM test show that the read
// callback passes the permission on after a failed query too.
Std_ReturnType FiM_GetFunctionPermission(FiM_FunctionIdType f, boolean* p) {
  Call("FiM_GetFunctionPermission(%u)", f);
  *p = g_permission;
  return g_fimResult;
}
Std_ReturnType PduR_kvo_SBTLwoRte_CanStackTransmit(PduIdType id, const PduInfoType* info) {
  Call("PduR_kvo_SBTLwoRte_CanStackTransmit(%u,%u)", id, static_cast<unsigned>(info->SduLength));
  // The bytes are copied during the call, so the record stays valid when the caller's frame buffer
  // is gone or reused. The pointer must cover SduLength bytes.
  g_sent.emplace_back(info->SduDataPtr, info->SduDataPtr + info->SduLength);
  return E_OK;
}
// Neither parameter service checks its range: the position must be below KVOCOBT_I_TESTBUFFER_SIZE
// and the count at most KVOCOBT_I_PARAMETER_SIZE.
void kvoCObt_GetVariableParameter(uint8 pos, uint8 n, uint8* out) { std::memcpy(out, g_params[pos], n); }
void kvoCObt_SetVariableParameter(uint8 pos, uint8 n, const uint8* in) {
  ++g_returnWrites;
  // The response lands in the same row as the request and overwrites it. A test must therefore set
  // the parameters again before it runs a test case that has already answered.
  std::memcpy(g_params[pos], in, n);
  g_returned.assign(in, in + n);
}
int woboPrintf(const char* format, ...) {
  char b[256];
  va_list ap;
  va_start(ap, format);
  const int n = std::vsnprintf(b, sizeof b, format, ap);
  va_end(ap);
  // Appends at most 255 characters per call, while the returned count is the full length before
  // any cut, as with printf-style functions.
  g_log += b;
  return n;
}
}

namespace {

using Calls = std::vector<std::string>;
using Bytes = std::vector<uint8>;
// A slot other than 0, so a test case that ignored its slot argument and read row 0 would find
// zeros instead of the parameters set by Params.
constexpr uint8 kSlot = 5u;

// Fixture that resets the fakes and offers helpers for one slot. State kept inside the tested
// module, such as the keep-alive count, is not reset here; the tests that need it fresh run the
// matching action first.
class SBTLwoRteCanDiag : public ::testing::Test {
 protected:
  // Besides being run by gtest before each test, this is called by hand at the top of table loops,
  // so that one row's calls, responses and answers do not leak into the next.
  void SetUp() override {
    g_calls.clear();
    g_canSmResult = E_OK;
    g_canResult = CAN_OK;
    g_nmResult = NM_E_OK;
    g_getModeResult = E_OK;
    g_currentMode = COMM_NO_COMMUNICATION;
    g_requestResult = E_OK;
    g_cycleResult = E_OK;
    g_velocity = 0u;
    g_fimResult = E_OK;
    g_permission = FALSE;
    std::memset(g_params, 0, sizeof g_params);
    g_returned.clear();
    g_returnWrites = 0;
    g_sent.clear();
    g_log.clear();
    // The marks and the enable switch belong to the tested module and outlive a test, so they need
    // a reset like the fakes. Without it, the test that switches the loop-back off would affect
    // the ones after it.
    std::memset(g_ComTestDebug_PUB, 0, sizeof g_ComTestDebug_PUB);
    g_kvo_SBTLwoRte_CanStackEnable_B = TRUE;
  }
  // Overwrites just the leading bytes given; the rest of the row keeps its content, which is zero
  // right after SetUp. The list must not be longer than KVOCOBT_I_PARAMETER_SIZE.
  static void Params(std::initializer_list<uint8> p) { std::copy(p.begin(), p.end(), g_params[kSlot]); }
  // Runs a test case: its action once, then evaluations while it is queued
  // (at most `passes`); the last result.
  static kvoC_Obt_TestResult Run(kvoCObt_ActionFunction action, kvoCObt_EvalFunction eval, int passes = 1) {
    action(kSlot);
    // Starting with the queued result lets the loop make its first evaluation. The loop then stops
    // at the first other result, so a verdict already reached is not evaluated again.
    kvoC_Obt_TestResult r = kvoCObt_TCQueued_e;
    for (int i = 0; i < passes && r == kvoCObt_TCQueued_e; ++i) r = eval(kSlot);
    return r;
  }
  // Builds an expected response by filling up with zeros: Ret({1, 0}, 15) is 1, 0 and thirteen
  // zeros. A head longer than the size would be cut.
  static Bytes Ret(Bytes head, size_t size) {
    head.resize(size, 0u);
    return head;
  }
};

// ---- Baud rate (2, 3, 4) ----------------------------------------------------

TEST_F(SBTLwoRteCanDiag, BaudrateTestsCallTheStateManagerAndTheControllerAndReturnTheirResults) {
  struct Case {
    const char* name;
    kvoCObt_EvalFunction eval;
    std::initializer_list<uint8> params;
    Std_ReturnType smResult;
    Can_ReturnType canResult;
    Calls calls;
    Bytes returned;
  };
  // Parameter byte 0 selects check (1) or change (2), byte 1 the network, and bytes 2 to 4 the
  // rate with the high byte first. For example 0x01, 0xF4, 0x00 is 0x01F400, which is 128000. A
  // check stops the controller and a change starts it in tests 2 and 3.
  const Case cases[] = {
      {"2 check", kvo_SBTLwoRte_Baudrate_FD_Nominal_Evaluation, {1, 0, 0x01, 0xF4, 0x00}, E_OK, CAN_OK,
       {"CanSM_CheckBaudrate(0,128000)", "Can_SetControllerMode(1,STOP)"}, Ret({0, 0}, 15)},
      {"2 change", kvo_SBTLwoRte_Baudrate_FD_Nominal_Evaluation, {2, 1, 0x07, 0xA1, 0x20}, E_NOT_OK, 1u,
       {"CanSM_ChangeBaudrate(1,500000)", "Can_SetControllerMode(1,START)"}, Ret({1, 1}, 15)},
      {"3 check", kvo_SBTLwoRte_Baudrate_Nominal_FD_Evaluation, {1, 2, 0x0F, 0x42, 0x40}, E_NOT_OK, CAN_OK,
       {"CanSM_CheckBaudrate(2,1000000)", "Can_SetControllerMode(1,STOP)"}, Ret({1, 0}, 15)},
      // Test 4 works on network 3 whatever p1 says and leaves the controller alone.
      {"4 check", SBTLwoRte_CANBaudrate_Evaluation, {1, 9, 0x03, 0xD0, 0x90}, E_NOT_OK, CAN_OK,
       {"CanSM_CheckBaudrate(3,250000)"}, Ret({1}, 15)},
      {"4 change", SBTLwoRte_CANBaudrate_Evaluation, {2, 9, 0x01, 0xF4, 0x00}, E_OK, CAN_OK,
       {"CanSM_ChangeBaudrate(3,128000)"}, Ret({0}, 15)},
  };
  for (const Case& c : cases) {
    SetUp();
    Params(c.params);
    g_canSmResult = c.smResult;
    g_canResult = c.canResult;
    // The verdict is passed even in the rows where a service refuses. The refusal is visible just
    // in the response, where byte 0 carries the state manager's result and byte 1, for tests 2 and
    // 3, the controller's.
    EXPECT_EQ(kvoCObt_TCPassed_e, c.eval(kSlot)) << c.name;
    EXPECT_EQ(c.calls, g_calls) << c.name;
    EXPECT_EQ(c.returned, g_returned) << c.name;
  }
}

TEST_F(SBTLwoRteCanDiag, BaudrateTestsKeepRunningWithoutACallForAnUnknownRequest) {
  for (const kvoCObt_EvalFunction eval : {kvo_SBTLwoRte_Baudrate_FD_Nominal_Evaluation,
                                          kvo_SBTLwoRte_Baudrate_Nominal_FD_Evaluation,
                                          SBTLwoRte_CANBaudrate_Evaluation}) {
    // The values are the direct neighbours of the valid requests 1 and 2 and the largest byte.
    for (const uint8 p0 : {0u, 3u, 0xFFu}) {
      SetUp();
      Params({p0, 0, 0x01, 0xF4, 0x00});
      EXPECT_EQ(kvoCObt_TCQueued_e, eval(kSlot));
      // A second evaluation shows that the test case neither gives up nor answers later. No
      // write-back has happened, so the parameters are still the ones set above.
      EXPECT_EQ(kvoCObt_TCQueued_e, eval(kSlot));
      EXPECT_TRUE(g_calls.empty());
      EXPECT_EQ(0, g_returnWrites);
    }
  }
}

// ---- Network management (5, 6) ---------------------------------------------

TEST_F(SBTLwoRteCanDiag, CanNmTestSwitchesNetworkThreeAndPassesOnlyWhenAccepted) {
  struct Case {
    uint8 mode;
    Nm_ReturnType nm;
    Calls calls;
    kvoC_Obt_TestResult result;
  };
  // Modes 0 and 3 fail without a call although the network manager would accept. A refusal, here 1
  // or 2, fails after the one call.
  const Case cases[] = {
      {1, NM_E_OK, {"CanNm_DisableCommunication(3)"}, kvoCObt_TCPassed_e},
      {2, NM_E_OK, {"CanNm_EnableCommunication(3)"}, kvoCObt_TCPassed_e},
      {1, 1u, {"CanNm_DisableCommunication(3)"}, kvoCObt_TCFailed_e},
      {2, 2u, {"CanNm_EnableCommunication(3)"}, kvoCObt_TCFailed_e},
      {0, NM_E_OK, {}, kvoCObt_TCFailed_e},
      {3, NM_E_OK, {}, kvoCObt_TCFailed_e},
  };
  for (const Case& c : cases) {
    SetUp();
    Params({c.mode});
    g_nmResult = c.nm;
    EXPECT_EQ(c.result, Run(SBTLwoRte_CanNm_Action1, SBTLwoRte_CanNm_Evaluation1)) << int(c.mode);
    EXPECT_EQ(c.calls, g_calls) << int(c.mode);
  }
}

TEST_F(SBTLwoRteCanDiag, ComModeTestRequestsOnlyWhatUserZeroLacksAndWaitsForIt) {
  struct Case {
    const char* name;
    uint8 mode;
    Std_ReturnType getResult;
    ComM_ModeType current;
    Std_ReturnType requestResult;
    Calls actionCalls;
    kvoC_Obt_TestResult result;
  };
  // Mode 1 asks for full communication and mode 2 for none. Communication is allowed on channel 4
  // just after an accepted request for full communication. A refused request still leaves the test
  // queued, whereas a failed query ends it as failed.
  const Case cases[] = {
      {"full requested", 1, E_OK, COMM_NO_COMMUNICATION, E_OK,
       {"ComM_GetCurrentComMode(0)", "ComM_RequestComMode(0,2)", "ComM_CommunicationAllowed(4,1)"},
       kvoCObt_TCQueued_e},
      {"full refused", 1, E_OK, COMM_NO_COMMUNICATION, E_NOT_OK,
       {"ComM_GetCurrentComMode(0)", "ComM_RequestComMode(0,2)"}, kvoCObt_TCQueued_e},
      {"already full", 1, E_OK, COMM_FULL_COMMUNICATION, E_OK, {"ComM_GetCurrentComMode(0)"}, kvoCObt_TCPassed_e},
      {"query failed", 1, E_NOT_OK, COMM_NO_COMMUNICATION, E_OK, {"ComM_GetCurrentComMode(0)"}, kvoCObt_TCFailed_e},
      {"no requested", 2, E_OK, COMM_FULL_COMMUNICATION, E_OK,
       {"ComM_GetCurrentComMode(0)", "ComM_RequestComMode(0,0)"}, kvoCObt_TCQueued_e},
      {"already no", 2, E_OK, COMM_NO_COMMUNICATION, E_OK, {"ComM_GetCurrentComMode(0)"}, kvoCObt_TCPassed_e},
      {"other mode", 7, E_OK, COMM_FULL_COMMUNICATION, E_OK, {}, kvoCObt_TCFailed_e},
  };
  for (const Case& c : cases) {
    SetUp();
    Params({c.mode});
    g_getModeResult = c.getResult;
    g_currentMode = c.current;
    g_requestResult = c.requestResult;
    SBTLwoRte_CanNm_Action(kSlot);
    // Compared before the evaluation runs, so the list holds the action's calls alone.
    EXPECT_EQ(c.actionCalls, g_calls) << c.name;
    EXPECT_EQ(c.result, SBTLwoRte_CanNm_Evaluation(kSlot)) << c.name;
  }
  // The requested mode reached: the waiting test passes.
  SetUp();
  Params({1});
  SBTLwoRte_CanNm_Action(kSlot);
  // The request was accepted, but the fake's mode is still the old one, so the evaluation has to
  // wait.
  EXPECT_EQ(kvoCObt_TCQueued_e, SBTLwoRte_CanNm_Evaluation(kSlot));
  // Plays the part of the communication manager reaching the mode; the action is not run again.
  g_currentMode = COMM_FULL_COMMUNICATION;
  EXPECT_EQ(kvoCObt_TCPassed_e, SBTLwoRte_CanNm_Evaluation(kSlot));
}

// ---- Keep-alive (7, 8) -----------------------------------------------------

// An I-PDU with alive counter `counter` and byte 7 the XOR of bytes 0 to 6
// (spoiled when `good` is false).
Bytes KeepAlive(uint8 counter, bool good = true) {
  // With counter 0 the XOR runs 0x10, 0x32, 0x06, 0x40, 0x18, 0x72, so byte 7 becomes 0x72. With
  // counter 3 it is 0x71, so a new counter needs a new checksum.
  Bytes b = {0x10, 0x22, 0x34, 0x46, 0x58, 0x6A, counter, 0};
  for (int i = 0; i < 7; ++i) b[7] ^= b[i];
  // Flipping one bit is enough to make the checksum wrong while counter and data stay plausible,
  // for example 0x73 in place of 0x72.
  if (!good) b[7] ^= 0x01u;
  return b;
}

TEST_F(SBTLwoRteCanDiag, KeepAliveTestPassesAfterEightGoodIPdusInARow) {
  // The action restarts the count, which earlier tests may have left above zero.
  SBTLwoRte_Com_KeepAlive_Action_1(kSlot);
  for (uint8 i = 0; i < 7; ++i) {
    EXPECT_EQ(TRUE, ComIpduNotificationCallback_SBTLwoRte_Com_KeepAlive(52u, KeepAlive(i).data()));
    // Evaluating after each reception shows that seven good I-PDUs are still too few and that an
    // evaluation does not disturb the count.
    EXPECT_EQ(kvoCObt_TCQueued_e, SBTLwoRte_Com_KeepAlive_Evaluation_1(kSlot)) << int(i);
  }
  (void)ComIpduNotificationCallback_SBTLwoRte_Com_KeepAlive(52u, KeepAlive(7).data());
  EXPECT_EQ(kvoCObt_TCPassed_e, SBTLwoRte_Com_KeepAlive_Evaluation_1(kSlot));
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(SBTLwoRteCanDiag, KeepAliveCountRestartsOnARepeatedCounterOrAWrongChecksum) {
  struct Case {
    const char* name;
    Bytes spoiler;  // sent after four good I-PDUs with counters 0 to 3
  };
  // Each spoiler breaks one rule alone: the first has a correct checksum but the counter of the
  // I-PDU before it, the second a new counter but a wrong checksum.
  const Case cases[] = {
      {"repeated counter", KeepAlive(3)},
      {"wrong checksum", KeepAlive(4, false)},
  };
  for (const Case& c : cases) {
    SBTLwoRte_Com_KeepAlive_Action_1(kSlot);
    for (uint8 i = 0; i < 4; ++i) (void)ComIpduNotificationCallback_SBTLwoRte_Com_KeepAlive(52u, KeepAlive(i).data());
    // The callback returns TRUE for a spoiled I-PDU as well, so the return value does not tell
    // whether it was counted.
    EXPECT_EQ(TRUE, ComIpduNotificationCallback_SBTLwoRte_Com_KeepAlive(52u, c.spoiler.data())) << c.name;
    // Eight more good ones are needed from here.
    for (uint8 i = 0; i < 7; ++i) {
      (void)ComIpduNotificationCallback_SBTLwoRte_Com_KeepAlive(52u, KeepAlive(static_cast<uint8>(10 + i)).data());
    }
    // Counters 10 to 16 make seven. The first of them counts although it jumps from 3 or 4 to 10,
    // so a counter has to differ from the last one but need not follow it directly.
    EXPECT_EQ(kvoCObt_TCQueued_e, SBTLwoRte_Com_KeepAlive_Evaluation_1(kSlot)) << c.name;
    (void)ComIpduNotificationCallback_SBTLwoRte_Com_KeepAlive(52u, KeepAlive(17).data());
    EXPECT_EQ(kvoCObt_TCPassed_e, SBTLwoRte_Com_KeepAlive_Evaluation_1(kSlot)) << c.name;
  }
  // The action forgets the last counter but for 0xFF: a first I-PDU with
  // counter 0xFF does not count.
  SBTLwoRte_Com_KeepAlive_Action_1(kSlot);
  (void)ComIpduNotificationCallback_SBTLwoRte_Com_KeepAlive(52u, KeepAlive(0xFF).data());
  // Seven more follow the one with 0xFF. Had that one counted, these would complete eight and the
  // evaluation below would pass.
  for (uint8 i = 0; i < 7; ++i) (void)ComIpduNotificationCallback_SBTLwoRte_Com_KeepAlive(52u, KeepAlive(i).data());
  EXPECT_EQ(kvoCObt_TCQueued_e, SBTLwoRte_Com_KeepAlive_Evaluation_1(kSlot));
}

TEST_F(SBTLwoRteCanDiag, KeepAliveTimeoutTestPassesOnceComReportedTheTimeout) {
  ComTimeoutNotification_SBTLwoRte_Com_KeepAlive();  // before the test: reset by its action
  // Three evaluations in a row stay queued, which shows that the timeout reported before the
  // action was forgotten and that waiting alone does not pass the test.
  EXPECT_EQ(kvoCObt_TCQueued_e, Run(SBTLwoRte_Com_KeepAlive_Action_2, SBTLwoRte_Com_KeepAlive_Evaluation_2, 3));
  ComTimeoutNotification_SBTLwoRte_Com_KeepAlive();
  EXPECT_EQ(kvoCObt_TCPassed_e, SBTLwoRte_Com_KeepAlive_Evaluation_2(kSlot));
}

// ---- Operation cycles and modes (9, 10, 11) --------------------------------

TEST_F(SBTLwoRteCanDiag, OperationCycleTestsStartAndEndCycleOneAndFailWhenTheDemRefuses) {
  struct Case {
    kvoCObt_ActionFunction action;
    kvoCObt_EvalFunction eval;
    Std_ReturnType dem;
    const char* call;
    kvoC_Obt_TestResult result;
  };
  // State 0 goes with the On pair and state 1 with the Off pair, both on cycle 1. Each pair is run
  // with an accepting and a refusing Dem.
  const Case cases[] = {
      {SBTLwoRte_DemSignalValidate_OperationCycle_On_Action, SBTLwoRte_DemSignalValidate_OperationCycle_On_Evaluation,
       E_OK, "Dem_SetOperationCycleState(1,0)", kvoCObt_TCPassed_e},
      {SBTLwoRte_DemSignalValidate_OperationCycle_On_Action, SBTLwoRte_DemSignalValidate_OperationCycle_On_Evaluation,
       E_NOT_OK, "Dem_SetOperationCycleState(1,0)", kvoCObt_TCFailed_e},
      {SBTLwoRte_DemSignalValidate_OperationCycle_Off_Action,
       SBTLwoRte_DemSignalValidate_OperationCycle_Off_Evaluation, E_OK, "Dem_SetOperationCycleState(1,1)",
       kvoCObt_TCPassed_e},
      {SBTLwoRte_DemSignalValidate_OperationCycle_Off_Action,
       SBTLwoRte_DemSignalValidate_OperationCycle_Off_Evaluation, E_NOT_OK, "Dem_SetOperationCycleState(1,1)",
       kvoCObt_TCFailed_e},
  };
  for (const Case& c : cases) {
    SetUp();
    g_cycleResult = c.dem;
    EXPECT_EQ(c.result, Run(c.action, c.eval)) << c.call;
    // Action and evaluation have both run by now, so a single entry proves that the evaluation did
    // not repeat the request.
    EXPECT_EQ(Calls{c.call}, g_calls);  // once, in the action
  }
}

TEST_F(SBTLwoRteCanDiag, ModeRequestTestServesEachCommandAndReturnsOneByte) {
  struct Case {
    uint8 command;
    Std_ReturnType comm;  // what ComM answers
    Calls calls;
    kvoC_Obt_TestResult result;
    uint8 response;
  };
  // Commands 3 and 4 request full and no communication, while 2 reads the mode and returns it even
  // when the query fails. Command 6 is unknown: it makes no call and fails, but still writes its
  // one byte.
  const Case cases[] = {
      {0, E_OK, {"BswM_RequestMode(12,1)"}, kvoCObt_TCPassed_e, 0},
      {1, E_OK, {"BswM_RequestMode(13,0)"}, kvoCObt_TCPassed_e, 0},
      {2, E_OK, {"ComM_GetCurrentComMode(0)"}, kvoCObt_TCPassed_e, COMM_FULL_COMMUNICATION},
      {2, E_NOT_OK, {"ComM_GetCurrentComMode(0)"}, kvoCObt_TCFailed_e, COMM_FULL_COMMUNICATION},
      {3, E_OK, {"ComM_RequestComMode(0,2)"}, kvoCObt_TCPassed_e, 0},
      {3, E_NOT_OK, {"ComM_RequestComMode(0,2)"}, kvoCObt_TCFailed_e, 0},
      {4, E_OK, {"ComM_RequestComMode(0,0)"}, kvoCObt_TCPassed_e, 0},
      {5, E_OK, {"ComM_CommunicationAllowed(0,1)"}, kvoCObt_TCPassed_e, 0},
      {6, E_OK, {}, kvoCObt_TCFailed_e, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    // The second byte is a filler that must not show up in the response.
    Params({c.command, 0xEE});
    g_currentMode = COMM_FULL_COMMUNICATION;
    // One column feeds both ComM answers, as each command calls at most one of the two services.
    g_getModeResult = c.comm;
    g_requestResult = c.comm;
    EXPECT_EQ(c.result, Run(SBTLwoRte_DemSignalValidate_Action, SBTLwoRte_DemSignalValidate_Evaluation))
        << int(c.command);
    EXPECT_EQ(c.calls, g_calls) << int(c.command);
    EXPECT_EQ(Bytes{c.response}, g_returned) << int(c.command);
  }
}

// ---- Signal validation -----------------------------------------------------

TEST_F(SBTLwoRteCanDiag, VelocityFromThreeHundredAndOneReportsEventEightySixPreFailed) {
  struct Case {
    uint16 velocity;
    unsigned status;
  };
  // 300 and 301 sit on either side of the limit; 0 and 0xFFFF are the ends of the range.
  for (const Case c : {Case{0, DEM_EVENT_STATUS_PREPASSED}, Case{300, DEM_EVENT_STATUS_PREPASSED},
                       Case{301, DEM_EVENT_STATUS_PREFAILED}, Case{0xFFFF, DEM_EVENT_STATUS_PREFAILED}}) {
    SetUp();
    g_velocity = c.velocity;
    kvo_SBTLwoRte_Task_10ms();
    // Comparing the whole list also fixes the order: the signal is received first and the event
    // reported after it.
    EXPECT_EQ((Calls{"Com_ReceiveSignal(39)", "Dem_SetEventStatus(86," + std::to_string(c.status) + ")"}), g_calls)
        << c.velocity;
    uint8 buffer[3] = {0xAA, 0xAA, 0xAA};
    EXPECT_EQ(E_OK, SBTLwoRte_DemSignalValidate_Speed(buffer));
    // The speed comes back low byte first, so 301 (0x012D) gives 0x2D, 0x01. The third byte keeps
    // 0xAA, which shows that just two bytes are written.
    EXPECT_EQ((Bytes{static_cast<uint8>(c.velocity & 0xFFu), static_cast<uint8>(c.velocity >> 8), 0xAA}),
              Bytes(buffer, buffer + 3));
  }
  g_calls.clear();
  kvo_SBTLwoRte_Task_5ms();
  kvo_SBTLwoRte_Task_20ms();
  EXPECT_TRUE(g_calls.empty());
}

// ---- CAN loop-back ---------------------------------------------------------

TEST_F(SBTLwoRteCanDiag, LoopBackEchoesTheComplementOfTheBytesReceivedAndMarksEachStep) {
  struct Case {
    const char* name;
    PduIdType id;
    Bytes in;
    Bytes echo;
    bool marked;
  };
  // The echo has eight bytes whatever came in: received bytes are inverted (0x12 becomes 0xED),
  // missing ones are sent as 0xFF, and bytes from the ninth on are dropped. Ids 0, 1 and 9 have a
  // mark and id 10 has none, yet it is echoed all the same.
  const Case cases[] = {
      {"eight bytes", 0, {0x00, 0x01, 0x7F, 0x80, 0xA5, 0x5A, 0xFE, 0xFF},
       {0xFF, 0xFE, 0x80, 0x7F, 0x5A, 0xA5, 0x01, 0x00}, true},
      {"three bytes", 1, {0x12, 0x34, 0x56}, {0xED, 0xCB, 0xA9, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, true},
      {"no bytes", 9, {}, Bytes(8, 0xFF), true},
      {"twelve bytes", 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {0xFE, 0xFD, 0xFC, 0xFB, 0xFA, 0xF9, 0xF8, 0xF7},
       true},
      {"id beyond the marks", 10, {0x0F}, {0xF0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, false},
  };
  for (const Case& c : cases) {
    SetUp();
    // A guard byte behind the frame: never taken into the echo.
    Bytes frame = c.in;
    frame.push_back(0x00);
    PduInfoType info{};
    // The extra byte keeps this pointer non-null in the row without data, which separates that row
    // from the null pointer case further down.
    info.SduDataPtr = frame.data();
    info.SduLength = static_cast<PduLengthType>(c.in.size());
    kvo_SBTLwoRte_CanStack_RxIndication(c.id, &info);
    // Must stop the test on failure, because the next line reads the first element.
    ASSERT_EQ(1u, g_sent.size()) << c.name;
    EXPECT_EQ(c.echo, g_sent[0]) << c.name;
    EXPECT_EQ(Calls{"PduR_kvo_SBTLwoRte_CanStackTransmit(" + std::to_string(c.id) + ",8)"}, g_calls) << c.name;
    Bytes marks(SBTLWORTE_COMTESTDEBUG_SIZE, 0u);
    // The mark holds the last step: 2 after the echo was handed to the PduR, then 4 after the
    // confirmation. The whole array is compared, so a write to a neighbour's mark would be
    // noticed.
    if (c.marked) marks[c.id] = 2u;
    EXPECT_EQ(marks, Bytes(g_ComTestDebug_PUB, g_ComTestDebug_PUB + SBTLWORTE_COMTESTDEBUG_SIZE)) << c.name;
    kvo_SBTLwoRte_CanStack_TxConfirmation(c.id);
    if (c.marked) marks[c.id] = 4u;
    EXPECT_EQ(marks, Bytes(g_ComTestDebug_PUB, g_ComTestDebug_PUB + SBTLWORTE_COMTESTDEBUG_SIZE)) << c.name;
  }
  // A reception without a data pointer echoes eight 0xFF.
  SetUp();
  PduInfoType empty{};
  // The length promises eight bytes while the pointer is null, so the handler must test the
  // pointer and not trust the length.
  empty.SduLength = 8;
  kvo_SBTLwoRte_CanStack_RxIndication(0, &empty);
  kvo_SBTLwoRte_CanStack_RxIndication(0, nullptr);
  EXPECT_EQ((std::vector<Bytes>{Bytes(8, 0xFF), Bytes(8, 0xFF)}), g_sent);
  // A confirmation beyond the marks changes none.
  SetUp();
  kvo_SBTLwoRte_CanStack_TxConfirmation(200);
  EXPECT_EQ(Bytes(SBTLWORTE_COMTESTDEBUG_SIZE, 0u),
            Bytes(g_ComTestDebug_PUB, g_ComTestDebug_PUB + SBTLWORTE_COMTESTDEBUG_SIZE));
}

TEST_F(SBTLwoRteCanDiag, LoopBackSwitchedOffOnlyMarksTheReception) {
  EXPECT_EQ(TRUE, FUN_NORVA_ComStackAdapter_CheckComTest_B());  // on from start
  g_kvo_SBTLwoRte_CanStackEnable_B = FALSE;
  EXPECT_EQ(FALSE, FUN_NORVA_ComStackAdapter_CheckComTest_B());
  uint8 data[8] = {};
  PduInfoType info{data, 8};
  kvo_SBTLwoRte_CanStack_RxIndication(1, &info);
  EXPECT_TRUE(g_sent.empty());
  // The mark stays at 1, the value for a reception without an echo.
  EXPECT_EQ(1u, g_ComTestDebug_PUB[1]);
}

// ---- Diagnosis callbacks ---------------------------------------------------

TEST_F(SBTLwoRteCanDiag, SetFaultRoutineServesItsInputsAndRefusesOthersWithOutOfRange) {
  struct Case {
    uint8 in;
    Calls calls;
    Std_ReturnType result;
    uint8 nrc;
  };
  // Inputs 0 to 2 are served and leave the response code alone. From 3 on nothing is called and
  // the code is 0x31, which is requestOutOfRange in UDS.
  const Case cases[] = {
      {0, {"Dem_ReportErrorStatus(19,1)"}, E_OK, 0},
      {1, {"Dem_ReportErrorStatus(19,0)"}, E_OK, 0},
      {2, {"Dem_SetOperationCycleState(1,0)"}, E_OK, 0},  // starts the cycle
      {3, {}, E_NOT_OK, 0x31},
      {7, {}, E_NOT_OK, 0x31},
      {0xFF, {}, E_NOT_OK, 0x31},
  };
  for (const Case& c : cases) {
    SetUp();
    uint8 nrc = 0u;
    EXPECT_EQ(c.result, DcmDspStartRoutineFnc_SBTLwoRte_Diagnosis_DcmSetFault(c.in, 0u, &nrc)) << int(c.in);
    EXPECT_EQ(c.nrc, nrc) << int(c.in);
    EXPECT_EQ(c.calls, g_calls) << int(c.in);
  }
}

TEST_F(SBTLwoRteCanDiag, FimPermissionReadGivesFunctionTwosPermissionWhateverFimAnswered) {
  struct Case {
    Std_ReturnType fim;
    boolean permission;
  };
  for (const Case c : {Case{E_OK, TRUE}, Case{E_OK, FALSE}, Case{E_NOT_OK, TRUE}, Case{E_NOT_OK, FALSE}}) {
    SetUp();
    g_fimResult = c.fim;
    g_permission = c.permission;
    // The second byte guards against a write beyond the single permission byte.
    uint8 data[2] = {0xAA, 0xAA};
    EXPECT_EQ(E_OK, DcmDspDataReadFnc_SBTLwoRte_Diagnosis_ReadFimFunctionPermission(data));
    EXPECT_EQ((Bytes{c.permission, 0xAA}), Bytes(data, data + 2));
    EXPECT_EQ(Calls{"FiM_GetFunctionPermission(2)"}, g_calls);
  }
}

// ---- Co-simulation ---------------------------------------------------------

TEST_F(SBTLwoRteCanDiag, CoSimulationAddsItsInputsModulo256AndLogsTheLine) {
  fmuInputValue1 = 200u;
  fmuInputValue2 = 100u;
  fmu_test_calc();
  // 200 + 100 is 300, and 300 - 256 leaves 44 in the 8-bit output.
  EXPECT_EQ(44u, fmuOutputValue);
  EXPECT_EQ("Input1: 200   Input2: 100   Output: 44\n", g_log);
  fmuInputValue1 = 0u;
  fmuInputValue2 = 0u;
  fmu_test_calc();
  // The output is written afresh from the inputs, so nothing of the earlier 44 remains.
  EXPECT_EQ(0u, fmuOutputValue);
}

}  // namespace
