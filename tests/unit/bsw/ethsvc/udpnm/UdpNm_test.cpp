// The UDP network management with this ECU's channel (network handle 5,
// socket-adaptor PDU 17) against recording fakes of the socket adaptor, the
// generic NM interface and Det. Each recorded call carries the number of the
// main-function call it was made in (counted from the test's reference
// point), so timelines compare as lists. Every neighbour call made inside an
// exclusive area, and every nested area, fails the test.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "UdpNm_Prv.h"

namespace {
std::vector<std::string> calls;
int run = 0;  // main-function calls since the reference point
int lockDepth = 0;
bool lockFault = false;
Std_ReturnType transmitResult = E_OK;

void Rec(const std::string& s) {
  if (lockDepth != 0) {
    lockFault = true;
  }
  calls.push_back(std::to_string(run) + " " + s);
}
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
void Os_SuspendAllInterrupts(void) {
  if (lockDepth != 0) {
    lockFault = true;
  }
  ++lockDepth;
}
void Os_ResumeAllInterrupts(void) { --lockDepth; }

Std_ReturnType SoAd_IfTransmit(PduIdType id, const PduInfoType* pdu) {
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
void Nm_NetworkStartIndication(const NetworkHandleType h) { Rec("NetworkStartIndication" + Arg(h)); }
void Nm_NetworkMode(const NetworkHandleType h) { Rec("NetworkMode" + Arg(h)); }
void Nm_PrepareBusSleepMode(const NetworkHandleType h) { Rec("PrepareBusSleepMode" + Arg(h)); }
void Nm_BusSleepMode(const NetworkHandleType h) { Rec("BusSleepMode" + Arg(h)); }
void Nm_TxTimeoutException(const NetworkHandleType h) { Rec("TxTimeoutException" + Arg(h)); }
void Nm_RemoteSleepIndication(const NetworkHandleType h) { Rec("RemoteSleepIndication" + Arg(h)); }
void Nm_RemoteSleepCancellation(const NetworkHandleType h) { Rec("RemoteSleepCancellation" + Arg(h)); }
void Nm_PduRxIndication(const NetworkHandleType h) { Rec("PduRxIndication" + Arg(h)); }
void Nm_StateChangeNotification(const NetworkHandleType h, const Nm_StateType from, const Nm_StateType to) {
  Rec("State(" + std::to_string(h) + "," + std::to_string(from) + "->" + std::to_string(to) + ")");
}
}

namespace {

using Calls = std::vector<std::string>;
using Bytes = std::vector<uint8>;

constexpr NetworkHandleType kNet = 5u;
const std::string kIdle = "Tx(17) 00 00 FF FF FF FF FF FF";
const Bytes kPeer = {0x18, 0x00, 1, 2, 3, 4, 5, 6};

std::string At(int r, const std::string& s) { return std::to_string(r) + " " + s; }
std::string Det(int instance, int sid, int error) {
  char b[48];
  std::snprintf(b, sizeof b, "Det(33,%d,0x%02X,0x%02X)", instance, sid, error);
  return b;
}
Calls TxAt(std::initializer_list<int> runs, const std::string& pdu = kIdle) {
  Calls out;
  for (int r : runs) {
    out.push_back(At(r, pdu));
  }
  return out;
}

class UdpNmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    calls.clear();
    run = 0;
    lockDepth = 0;
    lockFault = false;
    transmitResult = E_OK;
    UdpNm_RamData_s[0] = UdpNm_RamType{};
    UdpNm_Init(UdpNm_ConfigData_cs);
  }
  void TearDown() override {
    EXPECT_FALSE(lockFault) << "a call inside an exclusive area, or nested areas";
    EXPECT_EQ(lockDepth, 0);
  }

  // n main-function calls; the calls they made, each with its call number.
  // Call numbers go on from the last reference point.
  static Calls Main(int n = 1) {
    for (int i = 0; i < n; ++i) {
      ++run;
      UdpNm_MainFunction_0();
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
    out.swap(calls);
    return out;
  }
  static Calls Only(const Calls& c, const std::string& what) {
    Calls out;
    for (const auto& s : c) {
      if (s.find(what) != std::string::npos) {
        out.push_back(s);
      }
    }
    return out;
  }
  static Calls Without(const Calls& c, const std::string& what) {
    Calls out;
    for (const auto& s : c) {
      if (s.find(what) == std::string::npos) {
        out.push_back(s);
      }
    }
    return out;
  }
  static Nm_StateType State() {
    Nm_StateType s = 0xFFu;
    Nm_ModeType m = 0xFFu;
    EXPECT_EQ(UdpNm_GetState(kNet, &s, &m), NM_E_OK);
    return s;
  }
  static Nm_ModeType Mode() {
    Nm_StateType s = 0xFFu;
    Nm_ModeType m = 0xFFu;
    EXPECT_EQ(UdpNm_GetState(kNet, &s, &m), NM_E_OK);
    return m;
  }
  static void Receive(const Bytes& data, PduIdType pdu = 0u) {
    const PduInfoType info{const_cast<uint8*>(data.data()), static_cast<PduLengthType>(data.size())};
    UdpNm_SoAdIfRxIndication(pdu, &info);
  }

  // Requested from bus sleep: the request is taken in call 0.
  static void Requested() {
    ASSERT_EQ(UdpNm_NetworkRequest(kNet), NM_E_OK);
    Reference();
    Main();
    ASSERT_EQ(State(), NM_STATE_REPEAT_MESSAGE);
  }
  // Normal operation (call 330 after the request; last PDU at call 325).
  static void Normal() {
    Requested();
    Main(330);
    ASSERT_EQ(State(), NM_STATE_NORMAL_OPERATION);
  }
  // Released in normal operation: ready sleep from the next call (331).
  static void ReadySleep() {
    Normal();
    ASSERT_EQ(UdpNm_NetworkRelease(kNet), NM_E_OK);
    Main();
    ASSERT_EQ(State(), NM_STATE_READY_SLEEP);
  }
  // Prepare bus sleep, with the call that entered it as call 0.
  static void PrepareBusSleep() {
    ReadySleep();
    for (int i = 0; i < 400 && State() != NM_STATE_PREPARE_BUS_SLEEP; ++i) {
      Main();
    }
    ASSERT_EQ(State(), NM_STATE_PREPARE_BUS_SLEEP);
    Reference();
    ++run;
  }
};

TEST_F(UdpNmTest, InitLeavesTheChannelAsleepWithItsPduReady) {
  EXPECT_EQ(State(), NM_STATE_BUS_SLEEP);
  EXPECT_EQ(Mode(), NM_MODE_BUS_SLEEP);
  const UdpNm_RamType& r = UdpNm_RamData_s[0];
  EXPECT_EQ(Hex(r.Pdu_s.SduDataPtr, r.Pdu_s.SduLength), "00 00 FF FF FF FF FF FF");
  // Nothing received yet: refused without a development error.
  uint8 out[8] = {};
  EXPECT_EQ(UdpNm_GetUserData(kNet, out), NM_E_NOT_OK);
  EXPECT_EQ(UdpNm_GetPduData(kNet, out), NM_E_NOT_OK);
  EXPECT_EQ(Main(500), Calls{}) << "nothing happens on a sleeping network";

  UdpNm_RamData_s[0] = UdpNm_RamType{};
  UdpNm_Init(nullptr);
  EXPECT_EQ(Take(), Calls{At(500, Det(0, 0x01, 0x04))});
  EXPECT_EQ(UdpNm_RamData_s[0].State_u8, NM_STATE_UNINIT) << "a null configuration initialises nothing";
}

TEST_F(UdpNmTest, RequestFromBusSleepSendsAtOnceThen50MsLaterThenEvery320Ms) {
  ASSERT_EQ(UdpNm_NetworkRequest(kNet), NM_E_OK);
  EXPECT_EQ(Take(), Calls{}) << "the request waits for the main function";
  Reference();
  const Calls c = Main(720);
  EXPECT_EQ(Only(c, "Tx("), TxAt({0, 5, 37, 69, 101, 133, 165, 197, 229, 261, 293, 325, 357, 389, 421, 453, 485,
                                  517, 549, 581, 613, 645, 677, 709}));
  // Repeat message for 3.2 s, then normal operation; remote sleep 640 ms
  // after entering it (nothing is received here); no transmit timeout while
  // every PDU is taken.
  EXPECT_EQ(Without(c, "Tx("), (Calls{At(0, "NetworkMode(5)"), At(0, "State(5,1->5)"), At(320, "State(5,5->4)"),
                                      At(384, "RemoteSleepIndication(5)")}));
  EXPECT_EQ(State(), NM_STATE_NORMAL_OPERATION);
  EXPECT_EQ(Mode(), NM_MODE_NETWORK);
}

// A release during repeat message, the whole way to bus sleep, with the
// clock started at several points: across its 2^32 us wrap every time
// behaves as from 0.
TEST_F(UdpNmTest, ReleaseInRepeatMessageTakesEffectAfterItThenSleepsAtTheNmTimeout) {
  const Calls expected = {
      At(0, "NetworkMode(5)"),         At(0, "State(5,1->5)"),
      At(320, "State(5,5->3)"),        // repeat message over; no more PDUs
      At(384, "PrepareBusSleepMode(5)"),  // 1.92 s after the NM timeout's restart at call 192
      At(384, "State(5,3->2)"),        At(389, "TxTimeoutException(5)"),  // 960 ms after the last PDU
      At(534, "State(5,2->1)"),        At(534, "BusSleepMode(5)"),        // 1.5 s later
  };
  const struct {
    const char* name;
    UdpNm_TimerType clock;
  } origins[] = {
      {"from 0", 0u},
      {"wrap in repeat message", 0xFFFFFFFFu - 1000000u},
      {"wrap at the NM timeout's restart", 0u - 1920000u},
      {"wrap in ready sleep", 0u - 3500000u},
      {"wrap in prepare bus sleep", 0u - 4500000u + 5u},
      {"wrap just before the request", 0xFFFFFFFFu - 5000u},
  };
  for (const auto& o : origins) {
    SCOPED_TRACE(o.name);
    SetUp();
    UdpNm_RamData_s[0].ctSwFrTimer = o.clock;
    ASSERT_EQ(UdpNm_NetworkRequest(kNet), NM_E_OK);
    Reference();
    Calls c = Main(101);
    ASSERT_EQ(UdpNm_NetworkRelease(kNet), NM_E_OK);
    const Calls rest = Main(700);
    c.insert(c.end(), rest.begin(), rest.end());
    EXPECT_EQ(Only(c, "Tx("), TxAt({0, 5, 37, 69, 101, 133, 165, 197, 229, 261, 293}));
    EXPECT_EQ(Without(c, "Tx("), expected);
    EXPECT_EQ(State(), NM_STATE_BUS_SLEEP);
    EXPECT_EQ(Mode(), NM_MODE_BUS_SLEEP);
    TearDown();
  }
}

TEST_F(UdpNmTest, StateAndModeFollowEachStep) {
  const struct {
    int calls;  // main-function calls before the check
    Nm_StateType state;
    Nm_ModeType mode;
  } steps[] = {
      {1, NM_STATE_REPEAT_MESSAGE, NM_MODE_NETWORK},          // call 0
      {319, NM_STATE_REPEAT_MESSAGE, NM_MODE_NETWORK},        // call 319
      {1, NM_STATE_READY_SLEEP, NM_MODE_NETWORK},             // 320
      {63, NM_STATE_READY_SLEEP, NM_MODE_NETWORK},            // 383
      {1, NM_STATE_PREPARE_BUS_SLEEP, NM_MODE_PREPARE_BUS_SLEEP},  // 384
      {149, NM_STATE_PREPARE_BUS_SLEEP, NM_MODE_PREPARE_BUS_SLEEP},  // 533
      {1, NM_STATE_BUS_SLEEP, NM_MODE_BUS_SLEEP},             // 534
  };
  ASSERT_EQ(UdpNm_NetworkRequest(kNet), NM_E_OK);
  ASSERT_EQ(UdpNm_NetworkRelease(kNet), NM_E_OK);
  Main();
  EXPECT_EQ(State(), NM_STATE_BUS_SLEEP) << "a request and a release between two calls leave it asleep";
  ASSERT_EQ(UdpNm_NetworkRequest(kNet), NM_E_OK);
  Reference();
  bool released = false;
  for (const auto& s : steps) {
    Main(s.calls);
    if (!released) {
      ASSERT_EQ(UdpNm_NetworkRelease(kNet), NM_E_OK);
      released = true;
    }
    EXPECT_EQ(State(), s.state) << "call " << run;
    EXPECT_EQ(Mode(), s.mode) << "call " << run;
  }
}

// The transitions caused by a received PDU, a passive start-up or a request,
// from each state: the service's result, the state after the next
// main-function call and the calls made up to the first NM PDU (at most 40
// calls). Call -1 is the event itself, call 0 the first main function after.
TEST_F(UdpNmTest, TransitionTable) {
  enum Event { kReceived, kPassive, kRequest };
  struct Case {
    const char* name;
    void (*reach)();
    Event event;
    Nm_ReturnType result;
    Nm_StateType after;
    Calls calls;
  } cases[] = {
      {"bus sleep, received", [] {}, kReceived, NM_E_OK, NM_STATE_BUS_SLEEP,
       {At(-1, "PduRxIndication(5)"), At(0, "NetworkStartIndication(5)")}},
      {"bus sleep, passive start-up: the first PDU after the offset", [] {}, kPassive, NM_E_OK,
       NM_STATE_REPEAT_MESSAGE, {At(-1, "State(5,1->5)"), At(-1, "NetworkMode(5)"), At(4, kIdle)}},
      {"bus sleep, request: a PDU at once", [] {}, kRequest, NM_E_OK, NM_STATE_REPEAT_MESSAGE,
       {At(0, "NetworkMode(5)"), At(0, "State(5,1->5)"), At(0, kIdle)}},
      {"prepare bus sleep, received", [] { PrepareBusSleep(); }, kReceived, NM_E_OK, NM_STATE_REPEAT_MESSAGE,
       {At(-1, "PduRxIndication(5)"), At(0, "NetworkMode(5)"), At(0, "State(5,2->5)"), At(5, kIdle)}},
      {"prepare bus sleep, request", [] { PrepareBusSleep(); }, kRequest, NM_E_OK, NM_STATE_REPEAT_MESSAGE,
       {At(0, "NetworkMode(5)"), At(0, "State(5,2->5)"), At(0, kIdle)}},
      {"prepare bus sleep, passive start-up", [] { PrepareBusSleep(); }, kPassive, NM_E_NOT_EXECUTED,
       NM_STATE_PREPARE_BUS_SLEEP, {}},
      {"ready sleep, request", [] { ReadySleep(); }, kRequest, NM_E_OK, NM_STATE_NORMAL_OPERATION,
       {At(0, "State(5,3->4)"), At(5, kIdle)}},
      {"ready sleep, received", [] { ReadySleep(); }, kReceived, NM_E_OK, NM_STATE_READY_SLEEP,
       {At(-1, "PduRxIndication(5)")}},
      {"ready sleep, passive start-up", [] { ReadySleep(); }, kPassive, NM_E_NOT_EXECUTED, NM_STATE_READY_SLEEP,
       {}},
      // (call 0 here is call 1 after the request: the next PDU goes in call 5)
      {"repeat message, passive start-up", [] { Requested(); }, kPassive, NM_E_NOT_EXECUTED,
       NM_STATE_REPEAT_MESSAGE, {At(4, kIdle)}},
      // (call 0 here is call 331 after the request: the next PDU goes in call 357)
      {"normal operation, passive start-up", [] { Normal(); }, kPassive, NM_E_NOT_EXECUTED,
       NM_STATE_NORMAL_OPERATION, {At(26, kIdle)}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetUp();
    k.reach();
    Take();
    run = -1;
    Nm_ReturnType result = NM_E_OK;
    if (k.event == kReceived) {
      Receive(kPeer);
    } else if (k.event == kPassive) {
      result = UdpNm_PassiveStartUp(kNet);
    } else {
      result = UdpNm_NetworkRequest(kNet);
    }
    EXPECT_EQ(result, k.result);
    Calls c = Take();
    const Calls first = Main(1);
    c.insert(c.end(), first.begin(), first.end());
    EXPECT_EQ(State(), k.after);
    for (int i = 0; i < 40 && Only(c, "Tx(").empty(); ++i) {
      const Calls more = Main(1);
      c.insert(c.end(), more.begin(), more.end());
    }
    // The supervision of PDUs sent before the event is not the point here.
    EXPECT_EQ(Without(c, "TxTimeout"), k.calls);
    TearDown();
  }
}

TEST_F(UdpNmTest, PassiveStartUpSendsWithoutImmediatePduAndHoldsRepeatMessage) {
  Main(7);  // the clock is not at 0
  ASSERT_EQ(UdpNm_PassiveStartUp(kNet), NM_E_OK);
  Reference();
  const Calls c = Main(330);
  EXPECT_EQ(Only(c, "Tx("), TxAt({4, 36, 68, 100, 132, 164, 196, 228, 260, 292}));
  EXPECT_EQ(Only(c, "State("), Calls{At(319, "State(5,5->3)")}) << "not requested: ready sleep after 3.2 s";
}

TEST_F(UdpNmTest, PrepareBusSleepWithoutRequestOrPduEndsInBusSleep) {
  PrepareBusSleep();
  EXPECT_EQ(Without(Main(150), "TxTimeout"), (Calls{At(150, "State(5,2->1)"), At(150, "BusSleepMode(5)")}));
  EXPECT_EQ(State(), NM_STATE_BUS_SLEEP);
}

TEST_F(UdpNmTest, RemoteSleepIsIndicatedInNormalOperationAndAReceivedPduCancelsIt) {
  boolean ind = TRUE;
  Requested();
  EXPECT_EQ(UdpNm_CheckRemoteSleepIndication(kNet, &ind), NM_E_NOT_EXECUTED) << "repeat message";
  Main(400);  // normal operation from call 320, indication at 384
  ASSERT_EQ(UdpNm_CheckRemoteSleepIndication(kNet, &ind), NM_E_OK);
  EXPECT_EQ(ind, TRUE);
  Receive(kPeer);
  Take();
  EXPECT_EQ(Only(Main(), "RemoteSleep"), Calls{At(401, "RemoteSleepCancellation(5)")});
  ASSERT_EQ(UdpNm_CheckRemoteSleepIndication(kNet, &ind), NM_E_OK);
  EXPECT_EQ(ind, FALSE);
  EXPECT_EQ(Only(Main(64), "RemoteSleep"), Calls{At(465, "RemoteSleepIndication(5)")})
      << "the reception restarted the remote-sleep timer";
}

TEST_F(UdpNmTest, AReceivedPduRestartsTheNmTimeoutInReadySleep) {
  ReadySleep();  // call 331; the NM timeout was restarted at 192 and runs out at 384
  Main(40);      // call 371
  Receive(kPeer);
  Take();
  EXPECT_EQ(Only(Main(300), "PrepareBusSleep"), Calls{At(564, "PrepareBusSleepMode(5)")});
}

TEST_F(UdpNmTest, UserDataGoesOutWithTheNextPdu) {
  const uint8 user[6] = {1, 2, 3, 4, 5, 6};
  const uint8 next[6] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5};
  // Set during ready sleep: the first PDU after the next request carries it.
  ReadySleep();
  ASSERT_EQ(UdpNm_SetUserData(kNet, user), NM_E_OK);
  EXPECT_EQ(Only(Main(20), "Tx("), Calls{}) << "nothing is sent in ready sleep";
  ASSERT_EQ(UdpNm_NetworkRequest(kNet), NM_E_OK);
  Reference();
  EXPECT_EQ(Only(Main(6), "Tx("), TxAt({5}, "Tx(17) 00 00 01 02 03 04 05 06"));
  // Set between two PDUs: the next one carries the new bytes.
  ASSERT_EQ(UdpNm_SetUserData(kNet, next), NM_E_OK);
  EXPECT_EQ(Only(Main(32), "Tx("), TxAt({37}, "Tx(17) 00 00 A0 A1 A2 A3 A4 A5"));
}

TEST_F(UdpNmTest, ReceivedPduIsReadBack) {
  uint8 out[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  Receive({0x18, 0x40, 9, 8, 7, 6, 5, 4});
  EXPECT_EQ(Take(), Calls{At(0, "PduRxIndication(5)")});
  EXPECT_EQ(UdpNm_GetUserData(kNet, out), NM_E_OK);
  EXPECT_EQ(Hex(out, 8), "09 08 07 06 05 04 EE EE") << "six bytes, no more";
  EXPECT_EQ(UdpNm_GetPduData(kNet, out), NM_E_OK);
  EXPECT_EQ(Hex(out, 8), "18 40 09 08 07 06 05 04");
  EXPECT_EQ(UdpNm_RamData_s[0].RxNodeId_u8, 0x18u);
  EXPECT_EQ(UdpNm_RamData_s[0].RxCtrlBitVector_u8, 0x40u);

  // Bus sleep forgets the reception.
  ASSERT_EQ(UdpNm_PassiveStartUp(kNet), NM_E_OK);
  Main(700);
  ASSERT_EQ(State(), NM_STATE_BUS_SLEEP);
  EXPECT_EQ(UdpNm_GetPduData(kNet, out), NM_E_NOT_OK);
  EXPECT_EQ(UdpNm_GetUserData(kNet, out), NM_E_NOT_OK);
}

TEST_F(UdpNmTest, AShortPduIsReadOnlyAsFarAsItGoesAndTheRestReadsAs0xFF) {
  const struct {
    PduLengthType length;
    const char* pdu;
    uint8 nodeId;
    uint8 cbv;
  } cases[] = {
      {3u, "22 50 AA FF FF FF FF FF", 0x22u, 0x50u},
      {1u, "22 FF FF FF FF FF FF FF", 0x22u, 0xFFu},
      {0u, "FF FF FF FF FF FF FF FF", 0xFFu, 0xFFu},
      {7u, "22 50 AA AA AA AA AA FF", 0x22u, 0x50u},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.length);
    Receive(kPeer);  // a full PDU first: nothing of it may show through
    // Exactly `length` bytes on the heap: reading one more shows under ASan.
    auto* data = new uint8[k.length == 0u ? 1u : k.length];
    for (PduLengthType i = 0; i < k.length; ++i) {
      data[i] = (i == 0u) ? 0x22u : (i == 1u) ? 0x50u : 0xAAu;
    }
    const PduInfoType info{data, k.length};
    UdpNm_SoAdIfRxIndication(0u, &info);
    delete[] data;
    uint8 out[8] = {};
    ASSERT_EQ(UdpNm_GetPduData(kNet, out), NM_E_OK);
    EXPECT_EQ(Hex(out, 8), k.pdu);
    EXPECT_EQ(UdpNm_RamData_s[0].RxNodeId_u8, k.nodeId);
    EXPECT_EQ(UdpNm_RamData_s[0].RxCtrlBitVector_u8, k.cbv);
  }
  // A longer PDU gives only the channel's eight bytes.
  Receive(Bytes(1400, 0x77));
  uint8 out[8] = {};
  ASSERT_EQ(UdpNm_GetPduData(kNet, out), NM_E_OK);
  EXPECT_EQ(Hex(out, 8), "77 77 77 77 77 77 77 77");
  EXPECT_EQ(Only(Take(), "Det"), Calls{});
}

TEST_F(UdpNmTest, RefusedTransmissionIsNotRetriedEarlyAndStartsNoSupervision) {
  transmitResult = E_NOT_OK;
  ASSERT_EQ(UdpNm_NetworkRequest(kNet), NM_E_OK);
  Reference();
  const Calls c = Main(400);
  EXPECT_EQ(Only(c, "Tx("), TxAt({0, 5, 37, 69, 101, 133, 165, 197, 229, 261, 293, 325, 357, 389}));
  EXPECT_EQ(Only(c, "TxTimeout"), Calls{}) << "only a PDU the socket adaptor took is supervised";

  // One taken PDU among refused ones: its timeout counts from it.
  transmitResult = E_OK;
  Reference();
  Main(22);  // call 21 = call 421 after the request: its PDU is taken
  transmitResult = E_NOT_OK;
  const Calls later = Main(200);
  EXPECT_EQ(Only(later, "TxTimeout"), Calls{At(117, "TxTimeoutException(5)")});
}

TEST_F(UdpNmTest, AConfirmationEndsTheSupervisionAndRestartsTheNmTimeout) {
  ASSERT_EQ(UdpNm_NetworkRequest(kNet), NM_E_OK);
  Reference();
  Main(294);  // last PDU at call 293
  ASSERT_EQ(UdpNm_NetworkRelease(kNet), NM_E_OK);
  UdpNm_SoAdIfTxConfirmation(0u);
  const Calls c = Main(400);  // the confirmation is taken in call 294
  EXPECT_EQ(Only(c, "TxTimeout"), Calls{});
  EXPECT_EQ(Only(c, "Mode("), (Calls{At(486, "PrepareBusSleepMode(5)"), At(636, "BusSleepMode(5)")}))
      << "the NM timeout restarted at call 294";
}

TEST_F(UdpNmTest, ErrorsAreReportedInTheirOrder) {
  uint8 buf[8] = {};
  Nm_StateType st = 0;
  Nm_ModeType md = 0;
  boolean ind = FALSE;
  static uint8* b;
  static Nm_StateType* s;
  static Nm_ModeType* m;
  static boolean* ri;
  b = buf;
  s = &st;
  m = &md;
  ri = &ind;
  struct Service {
    uint8 sid;
    bool pointers;
    Nm_ReturnType (*call)(NetworkHandleType, bool validPointers);
  };
  const Service services[] = {
      {0x0E, false, [](NetworkHandleType h, bool) { return UdpNm_PassiveStartUp(h); }},
      {0x02, false, [](NetworkHandleType h, bool) { return UdpNm_NetworkRequest(h); }},
      {0x03, false, [](NetworkHandleType h, bool) { return UdpNm_NetworkRelease(h); }},
      {0x04, true, [](NetworkHandleType h, bool p) { return UdpNm_SetUserData(h, p ? b : nullptr); }},
      {0x05, true, [](NetworkHandleType h, bool p) { return UdpNm_GetUserData(h, p ? b : nullptr); }},
      {0x0A, true, [](NetworkHandleType h, bool p) { return UdpNm_GetPduData(h, p ? b : nullptr); }},
      {0x0B, true, [](NetworkHandleType h, bool p) { return UdpNm_GetState(h, p ? s : nullptr, m); }},
      {0x0B, true, [](NetworkHandleType h, bool p) { return UdpNm_GetState(h, s, p ? m : nullptr); }},
      {0x11, true, [](NetworkHandleType h, bool p) { return UdpNm_CheckRemoteSleepIndication(h, p ? ri : nullptr); }},
  };
  for (const Service& svc : services) {
    SCOPED_TRACE("service " + std::to_string(svc.sid));
    for (const NetworkHandleType h : {NetworkHandleType{0}, NetworkHandleType{3}, NetworkHandleType{4},
                                      NetworkHandleType{6}, NetworkHandleType{255}}) {
      EXPECT_EQ(svc.call(h, true), NM_E_NOT_OK);
      EXPECT_EQ(Take(), Calls{At(0, Det(h, svc.sid, 2))}) << "handle " << int(h);
    }
    if (svc.pointers) {
      EXPECT_EQ(svc.call(kNet, false), NM_E_NOT_OK);
      EXPECT_EQ(Take(), Calls{At(0, Det(kNet, svc.sid, 0x12))});
    }
  }
  EXPECT_EQ(State(), NM_STATE_BUS_SLEEP) << "nothing of it was taken";
  EXPECT_EQ(Main(40), Calls{});

  // The socket adaptor's entries: PDU id 0 only, and a PDU to read.
  Receive(kPeer, 1u);
  UdpNm_SoAdIfRxIndication(0u, nullptr);
  const PduInfoType noData{nullptr, 8u};
  UdpNm_SoAdIfRxIndication(0u, &noData);
  UdpNm_SoAdIfTxConfirmation(17u);
  EXPECT_EQ(Take(), (Calls{At(40, Det(1, 0x10, 3)), At(40, Det(0, 0x10, 0x12)), At(40, Det(0, 0x10, 0x12)),
                           At(40, Det(17, 0x0F, 3))}));
  EXPECT_EQ(UdpNm_GetPduData(kNet, buf), NM_E_NOT_OK) << "nothing was taken as received";

  // Before initialisation every service, entry and the main function report
  // error 1, before any other check.
  UdpNm_RamData_s[0] = UdpNm_RamType{};
  for (const Service& svc : services) {
    EXPECT_EQ(svc.call(7u, false), NM_E_NOT_OK);
    EXPECT_EQ(Take(), Calls{At(40, Det(7, svc.sid, 1))});
  }
  Receive(kPeer, 2u);
  UdpNm_SoAdIfTxConfirmation(2u);
  EXPECT_EQ(Take(), (Calls{At(40, Det(2, 0x10, 1)), At(40, Det(2, 0x0F, 1))}));
  EXPECT_EQ(Main(), Calls{At(41, Det(5, 0x13, 1))});
}

TEST_F(UdpNmTest, VersionInfo) {
  Std_VersionInfoType v{};
  UdpNm_GetVersionInfo(&v);
  EXPECT_EQ((std::vector<int>{v.vendorID, v.moduleID, v.sw_major_version, v.sw_minor_version, v.sw_patch_version}),
            (std::vector<int>{0x7FFF, 33, 3, 0, 0}));
  UdpNm_GetVersionInfo(nullptr);
  EXPECT_EQ(Take(), Calls{At(0, Det(0, 0x09, 0x12))});
}

}  // namespace
