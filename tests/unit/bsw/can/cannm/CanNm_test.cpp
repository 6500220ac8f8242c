// The CAN network management with this ECU's two channels (network handles 3
// and 4, CAN interface PDUs 2 and 3) against recording fakes of the CAN
// interface, the generic NM interface and Det. Each recorded call carries the
// number of the main-function call it was made in (counted from the test's
// reference point), so timelines compare as lists. Every neighbour call made
// inside an exclusive area, and every nested area, fails the test.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CanNm_Prv.h"

namespace {
// Drives the network management through its services and its main function and compares the calls
// it makes with expected lists of strings. The extern "C" fakes turn each neighbour call into one
// string in calls, stamped with run. The fixture resets this shared state, raises run before each
// main-function call and hands the strings out through Take, which also empties the list.
// Requested, Normal, ReadySleep and PrepareBusSleep build on each other, so a test can start from
// the state it is about. One main-function call stands for 10 ms.
std::vector<std::string> calls;
int run = 0;  // main-function calls since the reference point
int lockDepth = 0;
bool lockFault = false;
// The answer of CanIf_Transmit. SetUp puts it back to E_OK, so a test that wants refusals sets it
// before the first PDU is due.
Std_ReturnType transmitResult = E_OK;

// Stamps the text with the current run, so the same PDU sent in calls 0 and 2 gives two different
// strings. A call made with the lock held just sets lockFault, since this code runs inside the
// module's own call; the verdict comes in TearDown.
void Rec(const std::string& s) {
  if (lockDepth != 0) {
    lockFault = true;
  }
  calls.push_back(std::to_string(run) + " " + s);
}
// Bytes after the first are written with a leading blank, so b needs four characters: blank, two
// digits and the terminator. Length 0 gives an empty string, and p is not read.
std::string Hex(const uint8* p, std::size_t n) {
  std::string out;
  char b[4];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, i == 0 ? "%02X" : " %02X", p[i]);
    out += b;
  }
  return out;
}
std::string Arg(int v) { return "(" + std::to_string(v) + ")"; }
}  // namespace

extern "C" {
// Looks at the depth before raising it: a second suspend without a resume in between sets
// lockFault, even if the depth is back at 0 when the test ends.
void Os_SuspendAllInterrupts(void) {
  if (lockDepth != 0) {
    lockFault = true;
  }
  ++lockDepth;
}
void Os_ResumeAllInterrupts(void) { --lockDepth; }

// The payload becomes text during the call, so the record keeps the bytes as they were then, even
// if the module changes its buffer later. It is recorded before the result is returned, so a
// refused PDU is in the list too.
Std_ReturnType CanIf_Transmit(PduIdType id, const PduInfoType* pdu) {
  Rec("Tx(" + std::to_string(id) + ") " + Hex(pdu->SduDataPtr, pdu->SduLength));
  return transmitResult;
}
Std_ReturnType Det_ReportError(uint16 module, uint8 instance, uint8 sid, uint8 error) {
  char b[48];
  std::snprintf(b, sizeof b, "Det(%u,%u,0x%02X,0x%02X)", static_cast<unsigned>(module),
                static_cast<unsigned>(instance), static_cast<unsigned>(sid), static_cast<unsigned>(error));
  Rec(b);
  return E_OK;
}
// These indications carry network handles (3 and 4), while Tx carries PDU ids (2 and 3). Channel 1
// therefore shows up as "(4)" here but as "Tx(3)" when it sends.
void Nm_NetworkStartIndication(const NetworkHandleType h) { Rec("NetworkStartIndication" + Arg(h)); }
void Nm_NetworkMode(const NetworkHandleType h) { Rec("NetworkMode" + Arg(h)); }
void Nm_PrepareBusSleepMode(const NetworkHandleType h) { Rec("PrepareBusSleepMode" + Arg(h)); }
void Nm_BusSleepMode(const NetworkHandleType h) { Rec("BusSleepMode" + Arg(h)); }
void Nm_TxTimeoutException(const NetworkHandleType h) { Rec("TxTimeoutException" + Arg(h)); }
void Nm_RemoteSleepIndication(const NetworkHandleType h) { Rec("RemoteSleepIndication" + Arg(h)); }
void Nm_RemoteSleepCancellation(const NetworkHandleType h) { Rec("RemoteSleepCancellation" + Arg(h)); }
void Nm_PduRxIndication(const NetworkHandleType h) { Rec("PduRxIndication" + Arg(h)); }
}

namespace {

using Calls = std::vector<std::string>;
using Bytes = std::vector<uint8>;

constexpr NetworkHandleType kNet0 = 3u;  // channel 0, PDU 2
constexpr NetworkHandleType kNet1 = 4u;  // channel 1, PDU 3
// The first two bytes stay as they are when user data is set; the six FF are the user data until
// CanNm_SetUserData replaces them.
const std::string kIdle0 = "Tx(2) 1A 00 FF FF FF FF FF FF";
const std::string kIdle1 = "Tx(3) 0B 00 FF FF FF FF FF FF";

std::string At(int r, const std::string& s) { return std::to_string(r) + " " + s; }
// Builds the text that the fake Det_ReportError records for module 31: Det(3, 0x13, 0x11) gives
// "Det(31,3,0x13,0x11)". The instance is a network handle for the main function (service 0x13) but
// a PDU id for CanNm_RxIndication (service 0x42).
std::string Det(int instance, int sid, int error) {
  char b[48];
  std::snprintf(b, sizeof b, "Det(31,%d,0x%02X,0x%02X)", instance, sid, error);
  return b;
}

class CanNmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    calls.clear();
    run = 0;
    lockDepth = 0;
    lockFault = false;
    transmitResult = E_OK;
    CanNm_Init(nullptr);
  }
  void TearDown() override {
    EXPECT_FALSE(lockFault) << "a call inside an exclusive area, or nested areas";
    EXPECT_EQ(lockDepth, 0);
  }

  // n main-function calls; the calls they made, each with its call number.
  // Call numbers go on from the last reference point.
  static Calls Main(int n = 1) {
    for (int i = 0; i < n; ++i) {
      // Raised before the call, so what the module does inside it carries the new number: after
      // Reference has set run to -1, the next call is recorded as 0.
      ++run;
      CanNm_MainFunction();
    }
    return Take();
  }
  // Starts counting anew: the next main-function call is call 0.
  static void Reference() {
    calls.clear();
    run = -1;
  }
  static Calls Take() {
    Calls out;
    // Swapping empties calls in the same step, so a list holds just what happened since the
    // previous Take.
    out.swap(calls);
    return out;
  }
  static Calls Only(const Calls& c, const std::string& what) {
    Calls out;
    for (const auto& s : c) {
      // A plain substring match, so the bracket matters: "Tx(" leaves out TxTimeoutException,
      // while "Mode(" finds NetworkMode, PrepareBusSleepMode and BusSleepMode together.
      if (s.find(what) != std::string::npos) {
        out.push_back(s);
      }
    }
    return out;
  }
  static Nm_StateType State(NetworkHandleType h = kNet0) {
    // The start values 0xFF show up in the caller's comparison if CanNm_GetState answers NM_E_OK
    // without writing its results.
    Nm_StateType s = 0xFFu;
    Nm_ModeType m = 0xFFu;
    EXPECT_EQ(CanNm_GetState(h, &s, &m), NM_E_OK);
    return s;
  }
  static Nm_ModeType Mode(NetworkHandleType h = kNet0) {
    Nm_StateType s = 0xFFu;
    Nm_ModeType m = 0xFFu;
    EXPECT_EQ(CanNm_GetState(h, &s, &m), NM_E_OK);
    return m;
  }
  static void Receive(PduIdType pdu, Bytes data) {
    // The info points into the by-value parameter, which is gone when this helper returns. What
    // CanNm_GetPduData gives later must come from a copy made inside CanNm_RxIndication.
    const PduInfoType info{data.data(), static_cast<PduLengthType>(data.size())};
    CanNm_RxIndication(pdu, &info);
  }

  // Channel 0 requested from bus sleep: the request is taken in call 0.
  static void Requested() {
    // A failing ASSERT_EQ leaves just this helper, not the test that called it, so a state that
    // was not reached also shows in the expectations that follow.
    ASSERT_EQ(CanNm_NetworkRequest(kNet0), NM_E_OK);
    Reference();
    Main();
    ASSERT_EQ(State(), NM_STATE_REPEAT_MESSAGE);
  }
  // Channel 0 in normal operation (call 100 after its request).
  static void Normal() {
    Requested();
    // Calls 1 to 100. Repeat message lasts 100 calls and the change is visible after call 100; the
    // calls recorded on the way are dropped.
    Main(100);
    ASSERT_EQ(State(), NM_STATE_NORMAL_OPERATION);
  }
  // Channel 0 released in normal operation: ready sleep from the next call.
  static void ReadySleep() {
    Normal();
    ASSERT_EQ(CanNm_NetworkRelease(kNet0), NM_E_OK);
    Main();
    ASSERT_EQ(State(), NM_STATE_READY_SLEEP);
  }
  // Channel 0 in prepare bus sleep, with the call that entered it as call 0.
  static void PrepareBusSleep() {
    ReadySleep();
    // The NM timeout runs from call 0 to call 300, and ReadySleep ends at call 101, so about 200
    // rounds are enough. The limit of 400 ends the loop if the state is not reached.
    for (int i = 0; i < 400 && State() != NM_STATE_PREPARE_BUS_SLEEP; ++i) {
      Main();
    }
    ASSERT_EQ(State(), NM_STATE_PREPARE_BUS_SLEEP);
    Reference();
    // Reference leaves run at -1. Raising it to 0 gives that number to the call that entered the
    // state, so the next main-function call is call 1.
    ++run;
  }
};

TEST_F(CanNmTest, InitLeavesBothChannelsAsleepWithTheirPduReady) {
  const struct {
    NetworkHandleType handle;
    int channel;
    const char* pdu;
  } channels[] = {{kNet0, 0, "1A 00 FF FF FF FF FF FF"}, {kNet1, 1, "0B 00 FF FF FF FF FF FF"}};
  for (const auto& [handle, ch, pdu] : channels) {
    EXPECT_EQ(State(handle), NM_STATE_BUS_SLEEP);
    EXPECT_EQ(Mode(handle), NM_MODE_BUS_SLEEP);
    const CanNm_RamType& r = CanNm_RamData_s[ch];
    // Read from the module's RAM, because a sleeping channel sends nothing. The PDU is complete
    // right after CanNm_Init, before any request.
    EXPECT_EQ(Hex(r.Pdu_s.SduDataPtr, r.Pdu_s.SduLength), pdu);
    uint8 out[8] = {};
    EXPECT_EQ(CanNm_GetUserData(handle, out), NM_E_NOT_OK);
    EXPECT_EQ(CanNm_GetPduData(handle, out), NM_E_NOT_OK);
  }
  EXPECT_EQ(Main(500), Calls{}) << "nothing happens on a sleeping network";
}

TEST_F(CanNmTest, RequestFromBusSleepRunsTheWholeAwakeTimeline) {
  ASSERT_EQ(CanNm_NetworkRequest(kNet0), NM_E_OK);
  Reference();
  const Calls c = Main(720);
  Calls tx;
  // Five immediate PDUs two calls apart, the next one ten calls later (8 + 10 = 18), then one
  // every 100 calls. 718 is the last that fits in the 720 calls, which are numbered 0 to 719.
  for (int r : {0, 2, 4, 6, 8, 18, 118, 218, 318, 418, 518, 618, 718}) {
    tx.push_back(At(r, kIdle0));
  }
  EXPECT_EQ(Only(c, "Tx("), tx);
  EXPECT_EQ(Only(c, "NetworkMode"), Calls{At(0, "NetworkMode(3)")});
  // Normal operation starts in call 100, and another 100 calls without a received PDU bring the
  // indication in call 200.
  EXPECT_EQ(Only(c, "RemoteSleep"), Calls{At(200, "RemoteSleepIndication(3)")});
  // The NM timeout of 300 calls starts again when it runs out, hence 300 and 600. The network
  // stays awake because it is still requested.
  EXPECT_EQ(Only(c, "Det"), (Calls{At(300, Det(3, 0x13, 0x11)), At(600, Det(3, 0x13, 0x11))}));
  // One timeout comes in call 100. The later ones fall 100 calls after a PDU, so the PDU of call
  // 18 has its timeout in call 118, the same call that sends the next PDU.
  Calls timeouts = {At(100, "TxTimeoutException(3)")};
  for (int r : {118, 218, 318, 418, 518, 618, 718}) {
    timeouts.push_back(At(r, "TxTimeoutException(3)"));
  }
  EXPECT_EQ(Only(c, "TxTimeout"), timeouts);
  EXPECT_EQ(Only(c, "(4)"), Calls{}) << "the other channel sleeps on";
  EXPECT_EQ(State(), NM_STATE_NORMAL_OPERATION);
  EXPECT_EQ(Mode(), NM_MODE_NETWORK);
}

TEST_F(CanNmTest, StateFollowsRepeatMessageThenNormalOperation) {
  Requested();
  // Stops one call short of the change, so that the two expectations pin the boundary from both
  // sides; a timer one call too short or too long fails one of them.
  Main(99);
  EXPECT_EQ(State(), NM_STATE_REPEAT_MESSAGE) << "call 99";
  Main();
  EXPECT_EQ(State(), NM_STATE_NORMAL_OPERATION) << "call 100";
}

TEST_F(CanNmTest, ReleaseSendsNoMoreAndSleepsAtTheNmTimeoutThenAfterTheWait) {
  Normal();
  Main(150);  // call 250; the NM timeout was last restarted at call 0 and runs out at 300
  ASSERT_EQ(CanNm_NetworkRelease(kNet0), NM_E_OK);
  const Calls c = Main(210);  // calls 251 to 460
  EXPECT_EQ(Only(c, "Tx("), Calls{}) << "ready sleep from call 251";
  EXPECT_EQ(Only(c, "Det"), Calls{}) << "no timeout report in ready sleep";
  // The release does not restart the NM timeout: it still ends in call 300, 50 calls after the
  // release. The wait in prepare bus sleep adds 150 calls and ends in call 450.
  EXPECT_EQ(Only(c, "Mode("), (Calls{At(300, "PrepareBusSleepMode(3)"), At(450, "BusSleepMode(3)")}));
  EXPECT_EQ(State(), NM_STATE_BUS_SLEEP);
  EXPECT_EQ(Mode(), NM_MODE_BUS_SLEEP);
  EXPECT_EQ(Main(400), Calls{});
}

TEST_F(CanNmTest, RequestInPrepareBusSleepRestartsWithFiveImmediatePdus) {
  PrepareBusSleep();
  // Uses up ten of the 150 calls of the wait, so the request comes in the middle of the state.
  Main(10);
  ASSERT_EQ(CanNm_NetworkRequest(kNet0), NM_E_OK);
  Reference();
  const Calls c = Main(20);
  EXPECT_EQ(Only(c, "NetworkMode"), Calls{At(0, "NetworkMode(3)")});
  Calls tx;
  for (int r : {0, 2, 4, 6, 8, 18}) {
    tx.push_back(At(r, kIdle0));
  }
  EXPECT_EQ(Only(c, "Tx("), tx);
  EXPECT_EQ(State(), NM_STATE_REPEAT_MESSAGE);
}

// The transitions caused by a received PDU, a passive start-up or a request,
// from each state: the state after the next main-function call and the
// calls made up to the first NM PDU (bounded to 30 calls).
TEST_F(CanNmTest, TransitionTable) {
  const Bytes peer = {0x18, 0x00, 1, 2, 3, 4, 5, 6};
  struct Case {
    const char* name;
    // A plain function pointer: the lambdas in the table capture nothing and reach their state
    // through the static helpers of the fixture.
    void (*reach)();
    int event;  // 0 received PDU, 1 passive start-up, 2 request
    Nm_ReturnType result;
    Nm_StateType after;
    Calls calls;  // from the event on; call 0 is the first main-function call after it
  } cases[] = {
      {"bus sleep, received", [] {}, 0, NM_E_OK, NM_STATE_BUS_SLEEP,
       {At(-1, "PduRxIndication(3)"), At(0, "NetworkStartIndication(3)"), At(0, Det(3, 0x13, 4))}},
      {"bus sleep, passive start-up", [] {}, 1, NM_E_OK, NM_STATE_REPEAT_MESSAGE,
       {At(-1, "NetworkMode(3)"), At(9, kIdle0)}},
      {"prepare bus sleep, received", [] { PrepareBusSleep(); }, 0, NM_E_OK, NM_STATE_REPEAT_MESSAGE,
       {At(-1, "PduRxIndication(3)"), At(0, "NetworkMode(3)"), At(10, kIdle0)}},
      {"prepare bus sleep, passive start-up", [] { PrepareBusSleep(); }, 1, NM_E_NOT_EXECUTED,
       NM_STATE_PREPARE_BUS_SLEEP, {}},
      {"ready sleep, request", [] { ReadySleep(); }, 2, NM_E_OK, NM_STATE_NORMAL_OPERATION, {At(10, kIdle0)}},
      {"ready sleep, passive start-up", [] { ReadySleep(); }, 1, NM_E_NOT_EXECUTED, NM_STATE_READY_SLEEP, {}},
      // (call 0 here is call 1 after the request: the next immediate PDU goes in call 2)
      {"repeat message, passive start-up", [] { Requested(); }, 1, NM_E_NOT_EXECUTED, NM_STATE_REPEAT_MESSAGE,
       {At(1, kIdle0)}},
      // (call 0 here is call 101 after the request: the next PDU goes in call 118)
      {"normal operation, passive start-up", [] { Normal(); }, 1, NM_E_NOT_EXECUTED, NM_STATE_NORMAL_OPERATION,
       {At(17, kIdle0)}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // gtest runs SetUp once for the whole test. Calling it for each row, with TearDown at the end,
    // keeps state, recorded calls and lock faults from passing to the next row.
    SetUp();
    k.reach();
    Take();
    // Numbers the calls as Reference does: what the event causes at once carries -1. This explains
    // the two offsets in the table: NetworkMode at -1 puts the first PDU at 9, NetworkMode at 0
    // puts it at 10, ten calls later in both rows.
    run = -1;
    Nm_ReturnType result = NM_E_OK;
    if (k.event == 0) {
      Receive(0, peer);
    } else if (k.event == 1) {
      result = CanNm_PassiveStartUp(kNet0);
    } else {
      result = CanNm_NetworkRequest(kNet0);
    }
    EXPECT_EQ(result, k.result);
    Calls c = Take();
    const Calls later = Main(1);
    c.insert(c.end(), later.begin(), later.end());
    EXPECT_EQ(State(), k.after);
    // Ends at the first PDU, or after call 30 in the rows that send none. Those rows thereby also
    // check that nothing else happens in calls 0 to 30, apart from the entries filtered out below.
    for (int i = 0; i < 30 && Only(c, "Tx(").empty(); ++i) {
      const Calls more = Main(1);
      c.insert(c.end(), more.begin(), more.end());
    }
    // Timeout supervision and reports of older transmissions are not the point here.
    Calls seen;
    for (const auto& s : c) {
      // "0x11" can match just a Det text, because Hex writes payload bytes without "0x". The
      // report with error 4 in the first row passes this filter as "0x04".
      if (s.find("TxTimeout") == std::string::npos && s.find("0x11") == std::string::npos) {
        seen.push_back(s);
      }
    }
    EXPECT_EQ(seen, k.calls);
    TearDown();
  }
}

TEST_F(CanNmTest, PrepareBusSleepWithoutRequestOrPduEndsInBusSleep) {
  PrepareBusSleep();
  EXPECT_EQ(Only(Main(150), "Mode("), Calls{At(150, "BusSleepMode(3)")});
  EXPECT_EQ(State(), NM_STATE_BUS_SLEEP);
}

TEST_F(CanNmTest, ReceivedPduInNormalOperationGivesTheReducedPeriodAndKeepsTheNetworkAwake) {
  Normal();  // last PDU at call 18, the next due at 118
  Main(29);  // call 129: the PDU of 118 has gone
  Receive(0, {0x18, 0x00, 1, 2, 3, 4, 5, 6});
  // Drops the PduRxIndication that the reception gave at once, outside the main function.
  Take();
  const Calls c = Main(400);  // calls 130 to 529
  const Calls tx = Only(c, "Tx(");
  ASSERT_GE(tx.size(), 2u);
  // 50 calls after call 130, where the period that was already running would have put this PDU in
  // call 218.
  EXPECT_EQ(tx[0], At(180, kIdle0)) << "500 ms after the reception was taken (call 130)";
  EXPECT_EQ(tx[1], At(280, kIdle0)) << "then the normal period";
  // 130 + 300 = 430 for the NM timeout; the remote-sleep time of 100 calls gives 130 + 100 = 230
  // below.
  EXPECT_EQ(Only(c, "Det"), Calls{At(430, Det(3, 0x13, 0x11))}) << "the NM timeout restarted at the reception";
  EXPECT_EQ(Only(c, "RemoteSleep"), Calls{At(230, "RemoteSleepIndication(3)")})
      << "the remote-sleep timer restarted at the reception";

  // A PDU after the remote-sleep indication cancels it.
  boolean ind = FALSE;
  ASSERT_EQ(CanNm_CheckRemoteSleepIndication(kNet0, &ind), NM_E_OK);
  EXPECT_EQ(ind, TRUE);
  Receive(0, {0x18, 0x00, 1, 2, 3, 4, 5, 6});
  Take();
  // The PDU arrived after call 529; its effect on the state machine comes in the next
  // main-function call, 530.
  EXPECT_EQ(Only(Main(), "RemoteSleep"), Calls{At(530, "RemoteSleepCancellation(3)")});
  ASSERT_EQ(CanNm_CheckRemoteSleepIndication(kNet0, &ind), NM_E_OK);
  EXPECT_EQ(ind, FALSE);
}

TEST_F(CanNmTest, DisabledCommunicationStopsPdusAndReportsAndHoldsReadySleep) {
  EXPECT_EQ(CanNm_DisableCommunication(kNet0), NM_E_NOT_EXECUTED) << "bus sleep";
  EXPECT_EQ(CanNm_EnableCommunication(kNet0), NM_E_NOT_EXECUTED) << "bus sleep";
  Normal();
  ASSERT_EQ(CanNm_DisableCommunication(kNet0), NM_E_OK);
  EXPECT_EQ(CanNm_NetworkRelease(kNet0), NM_E_NOT_EXECUTED) << "not while disabled";
  // Calls 101 to 600. With communication enabled, this stretch would hold periodic PDUs, their
  // timeouts and the report of the NM timeout.
  Calls c = Main(500);
  EXPECT_EQ(Only(c, "Tx("), Calls{});
  EXPECT_EQ(Only(c, "Det"), Calls{});
  EXPECT_EQ(Only(c, "TxTimeout"), Calls{});
  EXPECT_EQ(State(), NM_STATE_NORMAL_OPERATION) << "the state machine goes on";

  // Released while enabled, then disabled in ready sleep: held past the NM timeout.
  ASSERT_EQ(CanNm_EnableCommunication(kNet0), NM_E_OK);
  EXPECT_EQ(CanNm_EnableCommunication(kNet0), NM_E_NOT_EXECUTED) << "already enabled";
  ASSERT_EQ(CanNm_NetworkRelease(kNet0), NM_E_OK);
  Main();
  ASSERT_EQ(State(), NM_STATE_READY_SLEEP);
  ASSERT_EQ(CanNm_DisableCommunication(kNet0), NM_E_OK);
  // Twice the NM timeout of 300 calls, so a timer that kept running would have left ready sleep by
  // now.
  c = Main(600);
  EXPECT_EQ(State(), NM_STATE_READY_SLEEP);
  EXPECT_EQ(Only(c, "Mode("), Calls{});
  // Enabled again: the NM timeout starts anew, no PDU in ready sleep.
  ASSERT_EQ(CanNm_EnableCommunication(kNet0), NM_E_OK);
  Reference();
  ++run;
  c = Main(300);
  EXPECT_EQ(Only(c, "Tx("), Calls{});
  // The full 300 calls count from the enabling, however long the channel had been held before.
  EXPECT_EQ(Only(c, "Mode("), Calls{At(300, "PrepareBusSleepMode(3)")});
}

TEST_F(CanNmTest, EnableInNetworkModeRestartsTransmissionAfterTheOffset) {
  Normal();
  ASSERT_EQ(CanNm_DisableCommunication(kNet0), NM_E_OK);
  Main(50);
  ASSERT_EQ(CanNm_EnableCommunication(kNet0), NM_E_OK);
  Reference();
  ++run;
  // The offset of ten calls starts at the enabling; the 50 disabled calls do not count towards it.
  EXPECT_EQ(Only(Main(10), "Tx("), Calls{At(10, kIdle0)});
}

TEST_F(CanNmTest, UserDataGoesOutWithTheNextPduAndReceivedDataIsReadBack) {
  const uint8 user[6] = {1, 2, 3, 4, 5, 6};
  ASSERT_EQ(CanNm_SetUserData(kNet0, user), NM_E_OK) << "also in bus sleep";
  ASSERT_EQ(CanNm_NetworkRequest(kNet0), NM_E_OK);
  ASSERT_EQ(CanNm_NetworkRequest(kNet1), NM_E_OK);
  Reference();
  EXPECT_EQ(Only(Main(), "Tx("), (Calls{At(0, "Tx(2) 1A 00 01 02 03 04 05 06"), At(0, kIdle1)}))
      << "each channel sends its own user data";
  const uint8 next[6] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5};
  ASSERT_EQ(CanNm_SetUserData(kNet0, next), NM_E_OK);
  // Calls 1 and 2. The next immediate PDU goes in call 2 and is the first to carry the new bytes.
  // The filter leaves out channel 1, which sends under id 3.
  EXPECT_EQ(Only(Main(2), "Tx(2)"), Calls{At(2, "Tx(2) 1A 00 A0 A1 A2 A3 A4 A5")});

  // 0xEE marks the bytes that a read has to leave alone: user data fills six of the eight, the
  // whole PDU fills them all.
  uint8 out[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  EXPECT_EQ(CanNm_GetUserData(kNet0, out), NM_E_NOT_OK);
  EXPECT_EQ(CanNm_GetPduData(kNet0, out), NM_E_NOT_OK);
  // Channel 0 receives under id 0 and sends under id 2. The reception can be read back at once,
  // without a main-function call in between.
  Receive(0, {0x18, 0x40, 9, 8, 7, 6, 5, 4});
  EXPECT_EQ(CanNm_GetUserData(kNet0, out), NM_E_OK);
  EXPECT_EQ(Hex(out, 8), "09 08 07 06 05 04 EE EE") << "six bytes, no more";
  EXPECT_EQ(CanNm_GetPduData(kNet0, out), NM_E_OK);
  EXPECT_EQ(Hex(out, 8), "18 40 09 08 07 06 05 04");
  EXPECT_EQ(CanNm_RamData_s[0].RxNodeId_u8, 0x18u);
  EXPECT_EQ(CanNm_GetPduData(kNet1, out), NM_E_NOT_OK) << "received on channel 0 only";

  // Bus sleep forgets the reception.
  ASSERT_EQ(CanNm_NetworkRelease(kNet0), NM_E_OK);
  // Long enough for the NM timeout of 300 calls and the wait of 150 calls after it.
  Main(500);
  ASSERT_EQ(State(), NM_STATE_BUS_SLEEP);
  EXPECT_EQ(CanNm_GetPduData(kNet0, out), NM_E_NOT_OK);
}

TEST_F(CanNmTest, AShortPduIsCopiedWithItsOwnLength) {
  Receive(0, {0x18, 0x00, 1, 2, 3, 4, 5, 6});
  // Exactly three bytes on the heap: reading a fourth shows under ASan.
  auto* shortPdu = new uint8[3]{0x22, 0x50, 0xAA};
  const PduInfoType info{shortPdu, 3u};
  CanNm_RxIndication(0, &info);
  delete[] shortPdu;
  uint8 out[8] = {};
  EXPECT_EQ(CanNm_GetPduData(kNet0, out), NM_E_OK);
  // The first three bytes are new; the other five are left from the eight-byte PDU received
  // before.
  EXPECT_EQ(Hex(out, 8), "22 50 AA 02 03 04 05 06");
  // A one-byte PDU has a node id; an empty one has none and leaves it as it was.
  uint8 one = 0x33;
  const PduInfoType tiny{&one, 1u};
  CanNm_RxIndication(0, &tiny);
  EXPECT_EQ(CanNm_RamData_s[0].RxNodeId_u8, 0x33u);
  const PduInfoType empty{&one, 0u};
  // The pointer stays valid while the value changes, so a read in spite of length 0 would show as
  // node id 0x44.
  one = 0x44;
  CanNm_RxIndication(0, &empty);
  EXPECT_EQ(CanNm_RamData_s[0].RxNodeId_u8, 0x33u);
  // A longer PDU (a CAN FD frame) gives only the channel's eight bytes.
  Bytes longer(64, 0x77);
  Receive(0, longer);
  EXPECT_EQ(CanNm_GetPduData(kNet0, out), NM_E_OK);
  EXPECT_EQ(Hex(out, 8), "77 77 77 77 77 77 77 77");
}

TEST_F(CanNmTest, InvalidHandlesNullPointersAndUninitialisedChannelsAreRefused) {
  uint8 buf[8] = {};
  Nm_StateType st = 0;
  Nm_ModeType md = 0;
  boolean ind = FALSE;
  struct Service {
    uint8 sid;
    Nm_ReturnType (*call)(NetworkHandleType, bool validPointers);
  };
  // Static, because the lambdas below become plain function pointers and so cannot capture the
  // locals.
  static uint8* b;
  static Nm_StateType* s;
  static Nm_ModeType* m;
  static boolean* ri;
  b = buf;
  s = &st;
  m = &md;
  ri = &ind;
  const Service services[] = {
      {0x01, [](NetworkHandleType h, bool) { return CanNm_PassiveStartUp(h); }},
      {0x02, [](NetworkHandleType h, bool) { return CanNm_NetworkRequest(h); }},
      {0x03, [](NetworkHandleType h, bool) { return CanNm_NetworkRelease(h); }},
      {0x04, [](NetworkHandleType h, bool p) { return CanNm_SetUserData(h, p ? b : nullptr); }},
      {0x05, [](NetworkHandleType h, bool p) { return CanNm_GetUserData(h, p ? b : nullptr); }},
      {0x0A, [](NetworkHandleType h, bool p) { return CanNm_GetPduData(h, p ? b : nullptr); }},
      {0x0B, [](NetworkHandleType h, bool p) { return CanNm_GetState(h, p ? s : nullptr, m); }},
      {0x0B, [](NetworkHandleType h, bool p) { return CanNm_GetState(h, s, p ? m : nullptr); }},
      {0x0C, [](NetworkHandleType h, bool) { return CanNm_DisableCommunication(h); }},
      {0x0D, [](NetworkHandleType h, bool) { return CanNm_EnableCommunication(h); }},
      {0xD0, [](NetworkHandleType h, bool p) { return CanNm_CheckRemoteSleepIndication(h, p ? ri : nullptr); }},
  };
  // Has to match services entry by entry. CanNm_GetState stands there twice, so that each of its
  // two pointers is null once while the other is valid.
  const bool pointerService[] = {false, false, false, true, true, true, true, true, false, false, true};
  for (std::size_t i = 0; i < std::size(services); ++i) {
    const Service& svc = services[i];
    SCOPED_TRACE("service " + std::to_string(svc.sid));
    // Handles on both sides of 3 and 4, and the largest one. 0 and 1 are also the channel numbers,
    // so they would be accepted if a handle were used directly as an index.
    for (const NetworkHandleType h : {NetworkHandleType{0}, NetworkHandleType{1}, NetworkHandleType{2},
                                      NetworkHandleType{5}, NetworkHandleType{255}}) {
      EXPECT_EQ(svc.call(h, true), NM_E_NOT_OK);
      EXPECT_EQ(Take(), Calls{At(0, Det(h, svc.sid, 2))}) << "handle " << int(h);
    }
    if (pointerService[i]) {
      EXPECT_EQ(svc.call(kNet1, false), NM_E_NOT_OK);
      EXPECT_EQ(Take(), Calls{At(0, Det(kNet1, svc.sid, 0x12))});
    }
  }
  // Before initialisation every service and the main function report error 1.
  CanNm_RamData_s[0] = CanNm_RamType{};
  CanNm_RamData_s[1] = CanNm_RamType{};
  for (const Service& svc : services) {
    EXPECT_EQ(svc.call(kNet0, false), NM_E_NOT_OK);
    EXPECT_EQ(Take(), Calls{At(0, Det(kNet0, svc.sid, 1))}) << "uninitialised is checked before pointers";
  }
  // Main has raised run to 1. The main function reports once for each channel, with the channel's
  // handle as the instance.
  EXPECT_EQ(Main(), (Calls{At(1, Det(3, 0x13, 1)), At(1, Det(4, 0x13, 1))}));
  Receive(1, {0});
  // The instance is the PDU id 1 here, not the handle of the channel.
  EXPECT_EQ(Take(), Calls{At(1, Det(1, 0x42, 1))});
}

TEST_F(CanNmTest, RxIndicationChecksItsArguments) {
  Receive(2, {1, 2, 3, 4, 5, 6, 7, 8});
  CanNm_RxIndication(0, nullptr);
  const PduInfoType noData{nullptr, 8u};
  CanNm_RxIndication(1, &noData);
  EXPECT_EQ(Take(), (Calls{At(0, Det(2, 0x42, 3)), At(0, Det(0, 0x42, 0x12)), At(0, Det(1, 0x42, 0x12))}));
  uint8 out[8];
  EXPECT_EQ(CanNm_GetPduData(kNet0, out), NM_E_NOT_OK);
  // A reception that was taken would give a NetworkStartIndication in the next call, as the first
  // row of TransitionTable shows.
  EXPECT_EQ(Main(5), Calls{}) << "nothing was taken as received";
}

TEST_F(CanNmTest, RefusedTransmissionIsNotRepeatedBeforeTheNextPeriod) {
  transmitResult = E_NOT_OK;
  Normal();
  // Calls 101 to 300. Each refused PDU is tried once, and the next try comes a full period of 100
  // calls later.
  const Calls c = Only(Main(200), "Tx(");
  EXPECT_EQ(c, (Calls{At(118, kIdle0), At(218, kIdle0)}));
}

TEST_F(CanNmTest, FixedAnswers) {
  Std_VersionInfoType v{};
  CanNm_GetVersionInfo(&v);
  EXPECT_EQ(v.vendorID, 0x7FFFu);
  EXPECT_EQ(v.moduleID, 31u);
  EXPECT_EQ((std::vector<int>{v.sw_major_version, v.sw_minor_version, v.sw_patch_version}),
            (std::vector<int>{3, 0, 0}));
  CanNm_GetVersionInfo(nullptr);
  EXPECT_EQ(Take(), Calls{At(0, Det(0, 0xF1, 0x12))});
  const uint8 d[8] = {};
  const PduInfoType info{const_cast<uint8*>(d), 8u};
  EXPECT_EQ(CanNm_Transmit(2, &info), E_NOT_OK);
  Requested();
  // Confirms the id under which channel 0 sends. The timeout still comes in call 100, just as
  // without a confirmation.
  CanNm_TxConfirmation(2);
  EXPECT_EQ(Only(Main(100), "TxTimeout"), Calls{At(100, "TxTimeoutException(3)")})
      << "a confirmation changes nothing in this ECU";
}

}  // namespace
