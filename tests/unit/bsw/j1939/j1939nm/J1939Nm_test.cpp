// Address claiming: the claim and its NAME, arbitration and Cannot Claim
// after the drawn delay, bounded retransmission, requests for the claim and
// the network release.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "BswM.h"
#include "CanIf.h"
#include "Det.h"
#include "J1939Nm.h"
#include "Nm.h"
#include "Os.h"

extern "C" {
// This is the module's own state flag. The tests write it directly to make the module
// uninitialised again, since a second J1939Nm_Init without that is reported as an error.
extern J1939Nm_StatusType J1939Nm_init_Flag;
}

namespace {

using Det = std::tuple<uint16, uint8, uint8, uint8>;
// One transmit call as the fake saw it. The bytes are copied so that a frame can still be compared
// after the module has reused its buffer.
struct Frame {
  PduIdType id;
  std::vector<uint8> sdu;
};

std::vector<Det> g_det;
std::vector<Frame> g_frames;
// Notifications to Nm and to BswM share one list, so comparing it checks their order as well as
// their content.
std::vector<std::string> g_events;
Std_ReturnType g_transmitResult = E_OK;
// Zero outside critical sections. SetUp does not reset it, so an unbalanced suspend also shows at
// transmissions in later tests.
int g_lockDepth;

constexpr uint8 kHandle = 8u;
constexpr uint8 kAddress = 0xD4u;

// The node's NAME from the J1939 bit positions: identity 0-20, maker 21-31,
// ECU instance 32-34, function instance 35-39, function 40-47, reserved 48,
// vehicle system 49-55, its instance 56-59, industry group 60-62, bit 63
// arbitrary address capable.
uint64 ExpectedName() {
  const J1939Nm_NameConfigType& n = J1939Nm_NameConfig_as[0];
  // Each field is widened to 64 bits before its shift, because the fields from bit 32 upwards
  // would not fit a 32-bit result.
  return uint64{n.J1939Nm_IdentityNumber} | (uint64{n.J1939Nm_ManufacturerCode} << 21) |
         (uint64{n.J1939Nm_ECUInstance} << 32) | (uint64{n.J1939Nm_FunctionInstance} << 35) |
         (uint64{n.J1939Nm_Function} << 40) | (uint64{n.J1939Nm_VehicleSystem} << 49) |
         (uint64{n.J1939Nm_VehicleSystemInstance} << 56) | (uint64{n.J1939Nm_IndustryGroup} << 60) |
         (uint64{n.J1939Nm_ArbitraryAddressCapable} << 63);
}

// Builds a claim as received or sent: the NAME least significant byte first, then the 29-bit
// identifier in the same order. For source 0xD4 the tail D4 FF EE 18 is identifier 0x18EEFFD4,
// whose top byte holds priority 6 (6 << 2 = 0x18). Source 0xFE turns the same frame into Cannot
// Claim. A length below 12 cuts bytes off the end, so 11 loses the priority byte.
std::vector<uint8> Claim(uint64 name, uint8 source, uint8 prioByte = 0x18u, size_t length = 12u) {
  std::vector<uint8> v(12);
  for (int i = 0; i < 8; ++i) v[i] = static_cast<uint8>(name >> (8 * i));
  v[8] = source;
  v[9] = 0xFFu;
  v[10] = 0xEEu;
  v[11] = prioByte;
  v.resize(length);
  return v;
}

// The delays the node draws, from its generator seeded with its identity.
std::vector<uint16> Delays(int count) {
  // The seed must equal the configured identity number and the step below must match the module's
  // generator, or the tests that count main functions fail. Only the low byte of the state decides
  // a draw: 0xD7 leads to 196, so 196 * 6 / 110 = 10 ticks, and then to 173, which gives 9.
  uint32 state = 0x1FFFD7u;
  std::vector<uint16> out;
  for (int i = 0; i < count; ++i) {
    state = (state * 1103515245u + 12345u) & 0x7FFFFFFFu;
    // Multiplying before the integer division keeps the resolution; the result lies between 0 and
    // 13 (255 * 6 / 110).
    out.push_back(static_cast<uint16>((state & 0xFFu) * 6u / 110u));
  }
  return out;
}

}  // namespace

extern "C" {
Std_ReturnType Det_ReportError(uint16 ModuleId, uint8 InstanceId, uint8 ApiId, uint8 ErrorId) {
  g_det.emplace_back(ModuleId, InstanceId, ApiId, ErrorId);
  return E_OK;
}
void Os_SuspendAllInterrupts(void) { ++g_lockDepth; }
void Os_ResumeAllInterrupts(void) { --g_lockDepth; }
// Records the frame even when it returns a refusal, so the tests count attempts and not accepted
// frames. It also fails the test if the module transmits while interrupts are still suspended.
Std_ReturnType CanIf_Transmit(PduIdType id, const PduInfoType* info) {
  EXPECT_EQ(g_lockDepth, 0);
  g_frames.push_back({id, std::vector<uint8>(info->SduDataPtr, info->SduDataPtr + info->SduLength)});
  return g_transmitResult;
}
void Nm_StateChangeNotification(const NetworkHandleType h, const Nm_StateType prev, const Nm_StateType cur) {
  g_events.push_back("Nm " + std::to_string(h) + " " + std::to_string(prev) + "->" + std::to_string(cur));
}
void Nm_NetworkMode(const NetworkHandleType h) { g_events.push_back("NetworkMode " + std::to_string(h)); }
void Nm_BusSleepMode(const NetworkHandleType h) { g_events.push_back("BusSleepMode " + std::to_string(h)); }
void BswM_J1939Nm_StateChangeNotification(NetworkHandleType h, uint8 node, Nm_StateType state) {
  // The order is channel, node, state: "BswM 8 0 7" is node 0 on channel 8 going offline.
  g_events.push_back("BswM " + std::to_string(h) + " " + std::to_string(node) + " " + std::to_string(state));
}
}

class J1939NmTest : public ::testing::Test {
 protected:
  // Some tests call this again within a loop to get a fresh node. They rely on J1939Nm_Init
  // restarting the delay generator, because they expect the first draw again. The lists are
  // cleared before the initialisation, so an error reported by it stays visible to the test.
  void SetUp() override {
    J1939Nm_init_Flag = J1939NM_UNINIT;
    g_det.clear();
    g_frames.clear();
    g_events.clear();
    g_transmitResult = E_OK;
    J1939Nm_Init(nullptr);
  }
  // Online with the first claim confirmed.
  void Online() {
    ASSERT_EQ(J1939Nm_NetworkRequest(kHandle), NM_E_OK);
    // Without the confirmation the claim would be resent during a test's main functions. The
    // clearing below leaves only what the test itself causes.
    J1939Nm_TxConfirmation(0);
    g_frames.clear();
    g_events.clear();
  }
  void Receive(const std::vector<uint8>& pdu) {
    PduInfoType info{const_cast<uint8*>(pdu.data()), static_cast<PduLengthType>(pdu.size())};
    J1939Nm_RxIndication(0, &info);
  }
  void Mains(int n) {
    for (int i = 0; i < n; ++i) J1939Nm_MainFunction();
  }
  Nm_StateType ChannelState() {
    // Both outputs are supplied, because a null mode pointer makes J1939Nm_GetState fail.
    Nm_StateType s = 0;
    Nm_ModeType m = 0;
    EXPECT_EQ(J1939Nm_GetState(kHandle, &s, &m), NM_E_OK);
    return s;
  }
};

TEST_F(J1939NmTest, NetworkRequestSendsOneClaimWithTheNameAndGoesOnline) {
  EXPECT_EQ(J1939Nm_NetworkRequest(kHandle), NM_E_OK);
  ASSERT_EQ(g_frames.size(), 1u);
  EXPECT_EQ(g_frames[0].id, 64u);
  EXPECT_EQ(g_frames[0].sdu, Claim(ExpectedName(), kAddress));
  EXPECT_EQ(g_events, (std::vector<std::string>{"Nm 8 1->4", "BswM 8 0 4", "NetworkMode 8"}));
  EXPECT_EQ(ChannelState(), NM_STATE_NORMAL_OPERATION);
  // Repeating the request on a running channel is refused without an error report; only the
  // unknown channel 7 leaves one. Neither sends a claim.
  EXPECT_EQ(J1939Nm_NetworkRequest(kHandle), NM_E_NOT_OK);
  EXPECT_EQ(J1939Nm_NetworkRequest(7), NM_E_NOT_OK);
  EXPECT_EQ(g_det, (std::vector<Det>{{34, 0, 5, 0x12}}));
  EXPECT_EQ(g_frames.size(), 1u);
}

TEST_F(J1939NmTest, ArbitrationDefendsAgainstHigherAndEqualNamesAndIgnoresOtherClaims) {
  // One online node serves all the cases, which works because none of them may cost it the
  // address.
  Online();
  const uint64 own = ExpectedName();
  struct Case {
    const char* what;
    std::vector<uint8> pdu;
    bool claimAgain;
  } cases[] = {
      {"higher NAME", Claim(own + 1u, kAddress), true},
      {"equal NAME", Claim(own, kAddress), true},
      {"lower NAME, another address", Claim(own - 1u, 0x10u), false},
      {"lower NAME, priority 5", Claim(own - 1u, kAddress, 0x14u), false},
      {"lower NAME, 11 bytes", Claim(own - 1u, kAddress, 0x18u, 11u), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_frames.clear();
    Receive(c.pdu);
    ASSERT_EQ(g_frames.size(), c.claimAgain ? 1u : 0u);
    if (c.claimAgain) {
      EXPECT_EQ(g_frames[0].sdu, Claim(own, kAddress));
    }
    // Ends the wait for a defending claim, so that the next case starts with nothing pending.
    // Where no claim was sent, this is a stray confirmation that must neither change the state nor
    // be reported.
    J1939Nm_TxConfirmation(0);
    EXPECT_EQ(ChannelState(), NM_STATE_NORMAL_OPERATION);
  }
  EXPECT_TRUE(g_events.empty());
  EXPECT_TRUE(g_det.empty());
}

// NAMEs compare by their most significant byte (the last on the wire)
// first: a NAME higher there wins whatever its lowest byte says, and the
// other way round. Both bytes of the own NAME (0xAB and 0xD7) have room.
TEST_F(J1939NmTest, ArbitrationWeighsTheLastNameByteAboveTheFirst) {
  const uint64 own = ExpectedName();
  // One unit of byte 7. Adding it and taking 1 off turns 0xAB into 0xAC and 0xD7 into 0xD6; the
  // other case gives 0xAA and 0xD8. No carry or borrow touches the bytes between, and a comparison
  // starting at byte 0 would decide both cases the wrong way round.
  const uint64 top = uint64{1} << 56;
  struct Case {
    const char* what;
    uint64 name;
    bool defends;
  } cases[] = {
      {"higher in byte 7, lower in byte 0", own + top - 1u, true},
      {"lower in byte 7, higher in byte 0", own - top + 1u, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A lost case leaves the node offline and out of arbitration, so each case starts from a new
    // initialisation.
    SetUp();
    Online();
    Receive(Claim(c.name, kAddress));
    if (c.defends) {
      EXPECT_EQ(g_frames.size(), 1u);
      if (!g_frames.empty()) {
        EXPECT_EQ(g_frames[0].sdu, Claim(own, kAddress));
      }
      EXPECT_EQ(ChannelState(), NM_STATE_NORMAL_OPERATION);
      EXPECT_TRUE(g_events.empty());
    } else {
      EXPECT_TRUE(g_frames.empty());
      EXPECT_EQ(ChannelState(), NM_STATE_OFFLINE);
      // On a loss BswM is told before Nm, the reverse of the order when going online.
      EXPECT_EQ(g_events, (std::vector<std::string>{"BswM 8 0 7", "Nm 8 4->7"}));
    }
    EXPECT_TRUE(g_det.empty());
  }
}

TEST_F(J1939NmTest, ALowerNameSilencesTheNodeUntilCannotClaimAfterTheDrawnDelay) {
  Online();
  const uint64 own = ExpectedName();
  const std::vector<uint16> delays = Delays(2);
  Receive(Claim(own - 1u, kAddress));
  EXPECT_EQ(g_events, (std::vector<std::string>{"BswM 8 0 7", "Nm 8 4->7"}));
  EXPECT_EQ(ChannelState(), NM_STATE_OFFLINE);
  // The first draw is 10: ten main functions pass in silence and the eleventh sends Cannot Claim.
  Mains(delays[0]);
  EXPECT_TRUE(g_frames.empty());
  Mains(1);
  ASSERT_EQ(g_frames.size(), 1u);
  EXPECT_EQ(g_frames[0].sdu, Claim(own, 0xFEu));
  J1939Nm_TxConfirmation(0);

  // A lost node no longer arbitrates; asked for its claim it answers with
  // Cannot Claim after a new delay.
  g_frames.clear();
  Receive(Claim(own + 1u, kAddress));
  EXPECT_TRUE(g_frames.empty());
  J1939Nm_RequestIndication(0, kHandle, 0xEE00u, 0x10u, 0xFFu, 6u);
  // The request is not answered at once. The second draw, 9, passes first and the tenth main
  // function sends.
  Mains(delays[1]);
  EXPECT_TRUE(g_frames.empty());
  Mains(1);
  ASSERT_EQ(g_frames.size(), 1u);
  EXPECT_EQ(g_frames[0].sdu, Claim(own, 0xFEu));
  EXPECT_TRUE(g_det.empty());
}

TEST_F(J1939NmTest, ANewNetworkRequestAfterALostAddressClaimsThePreferredAddressAgain) {
  const uint64 own = ExpectedName();
  const std::vector<uint16> delays = Delays(2);
  const std::vector<std::string> online = {"Nm 8 1->4", "BswM 8 0 4", "NetworkMode 8"};
  // In both rounds the first loss uses up the first draw, even when the release comes before that
  // delay has run out. The second loss therefore waits for delays[1] either way.
  for (const bool cannotClaimSent : {true, false}) {
    SCOPED_TRACE(cannotClaimSent ? "released after Cannot Claim went out" : "released while Cannot Claim was due");
    SetUp();
    Online();
    Receive(Claim(own - 1u, kAddress));
    if (cannotClaimSent) {
      Mains(delays[0] + 1);
      ASSERT_EQ(g_frames.size(), 1u);
      EXPECT_EQ(g_frames[0].sdu, Claim(own, 0xFEu));
      J1939Nm_TxConfirmation(0);
    }
    ASSERT_EQ(J1939Nm_NetworkRelease(kHandle), NM_E_OK);
    g_frames.clear();
    g_events.clear();

    ASSERT_EQ(J1939Nm_NetworkRequest(kHandle), NM_E_OK);
    ASSERT_EQ(g_frames.size(), 1u);
    EXPECT_EQ(g_frames[0].sdu, Claim(own, kAddress));
    EXPECT_EQ(g_events, online);
    EXPECT_EQ(ChannelState(), NM_STATE_NORMAL_OPERATION);
    J1939Nm_TxConfirmation(0);
    // Nothing left over from the lost address follows the new claim.
    Mains(20);
    // Twenty main functions outlast the longest possible delay of 13, so a Cannot Claim still due
    // would have appeared, and the confirmed claim must not be resent.
    EXPECT_EQ(g_frames.size(), 1u);

    // It arbitrates again, and losing again ends in a new Cannot Claim.
    g_frames.clear();
    Receive(Claim(own + 1u, kAddress));
    ASSERT_EQ(g_frames.size(), 1u);
    EXPECT_EQ(g_frames[0].sdu, Claim(own, kAddress));
    J1939Nm_TxConfirmation(0);
    g_frames.clear();
    Receive(Claim(own - 1u, kAddress));
    EXPECT_EQ(ChannelState(), NM_STATE_OFFLINE);
    Mains(delays[1]);
    EXPECT_TRUE(g_frames.empty());
    Mains(1);
    ASSERT_EQ(g_frames.size(), 1u);
    EXPECT_EQ(g_frames[0].sdu, Claim(own, 0xFEu));
    EXPECT_TRUE(g_det.empty());
  }
}

TEST_F(J1939NmTest, AnUnconfirmedClaimIsResentUpToTheBoundAndReportedOnce) {
  ASSERT_EQ(J1939Nm_NetworkRequest(kHandle), NM_E_OK);
  // 11 ticks for the first confirmation, then 10 for each resent claim.
  Mains(11);
  EXPECT_EQ(g_frames.size(), 1u);
  // Counted from the request, there is one claim after 11 main functions, two after 12 and four
  // after 34; the error must be there after 45.
  Mains(1);
  EXPECT_EQ(g_frames.size(), 2u);
  Mains(2 * 11);
  EXPECT_EQ(g_frames.size(), 4u);
  EXPECT_TRUE(g_det.empty());
  Mains(11);
  EXPECT_EQ(g_frames.size(), 4u) << "1 claim and " << J1939NM_MAX_AC_RETRIES << " retransmissions";
  EXPECT_EQ(g_det, (std::vector<Det>{{34, 0, 4, 1}}));
  // Giving up is final: neither another claim nor a second report follows.
  Mains(50);
  EXPECT_EQ(g_det.size(), 1u);
  for (const Frame& f : g_frames) EXPECT_EQ(f.sdu, Claim(ExpectedName(), kAddress));
}

TEST_F(J1939NmTest, ARefusedClaimIsSentAgainAtTheNextMainFunctionAndAConfirmationEndsTheRetries) {
  // Only the first attempt is refused. The fake records it all the same, hence two frames after a
  // single main function, without the wait that an accepted claim gets.
  g_transmitResult = E_NOT_OK;
  ASSERT_EQ(J1939Nm_NetworkRequest(kHandle), NM_E_OK);
  g_transmitResult = E_OK;
  Mains(1);
  ASSERT_EQ(g_frames.size(), 2u);
  J1939Nm_TxConfirmation(0);
  // Far more than the 45 main functions in which an unconfirmed claim would run through its
  // retries.
  Mains(100);
  EXPECT_EQ(g_frames.size(), 2u);
  EXPECT_TRUE(g_det.empty());
}

TEST_F(J1939NmTest, RequestsForTheClaimFromAnyRequesterGlobalOrToTheNode) {
  Online();
  struct Case {
    uint8 source, dest;
    bool answered;
  } cases[] = {{0x10u, 0xFFu, true}, {0x10u, kAddress, true}, {0x33u, 0xFFu, true}, {0x10u, 0x20u, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << int(c.source) << " to " << int(c.dest));
    g_frames.clear();
    g_det.clear();
    // An online node answers within this call, with no drawn delay, unlike a node that has lost
    // its address.
    J1939Nm_RequestIndication(0, kHandle, 0xEE00u, c.source, c.dest, 6u);
    ASSERT_EQ(g_frames.size(), c.answered ? 1u : 0u);
    if (c.answered) {
      EXPECT_EQ(g_frames[0].sdu, Claim(ExpectedName(), kAddress));
      EXPECT_TRUE(g_det.empty());
    } else {
      EXPECT_EQ(g_det, (std::vector<Det>{{34, 0, 0x43, 0x15}}));
    }
    // An unconfirmed answer would hold back that of the next case, as the end of this test shows.
    J1939Nm_TxConfirmation(0);
  }
  // While a claim waits for its confirmation, the answer follows it.
  g_frames.clear();
  J1939Nm_RequestIndication(0, kHandle, 0xEE00u, 0x10u, 0xFFu, 6u);
  J1939Nm_RequestIndication(0, kHandle, 0xEE00u, 0x10u, 0xFFu, 6u);
  EXPECT_EQ(g_frames.size(), 1u);
  J1939Nm_TxConfirmation(0);
  Mains(1);
  EXPECT_EQ(g_frames.size(), 2u);
}

TEST_F(J1939NmTest, ReleaseReportsBusSleepAndStopsClaiming) {
  Online();
  EXPECT_EQ(J1939Nm_NetworkRelease(kHandle), NM_E_OK);
  EXPECT_EQ(g_events, (std::vector<std::string>{"BswM 8 0 1", "Nm 8 4->1", "BusSleepMode 8"}));
  EXPECT_EQ(J1939Nm_NetworkRelease(kHandle), NM_E_NOT_OK);
  Receive(Claim(ExpectedName() + 1u, kAddress));
  J1939Nm_RequestIndication(0, kHandle, 0xEE00u, 0x10u, 0xFFu, 6u);
  // Thirty main functions cover the longest drawn delay as well as the wait before a first resend.
  Mains(30);
  EXPECT_TRUE(g_frames.empty());
  EXPECT_EQ(ChannelState(), NM_STATE_BUS_SLEEP);
}

TEST_F(J1939NmTest, ServiceMisuseIsReported) {
  uint8 pdu[12] = {};
  PduInfoType info{pdu, 12};
  Nm_StateType s;
  // Each call breaks one rule, so the list below holds one entry per call in call order; a call
  // added here needs its entry in the same place.
  J1939Nm_RxIndication(1, &info);
  J1939Nm_RxIndication(0, nullptr);
  J1939Nm_TxConfirmation(3);
  J1939Nm_RequestIndication(0, kHandle, 0xEA00u, 0x10u, 0xFFu, 6u);
  J1939Nm_RequestIndication(0, kHandle, 0xEE00u, 0x10u, 0xFFu, 8u);
  J1939Nm_RequestIndication(0, 3u, 0xEE00u, 0x10u, 0xFFu, 6u);
  EXPECT_EQ(J1939Nm_GetState(kHandle, &s, nullptr), NM_E_NOT_OK);
  J1939Nm_Init(nullptr);
  EXPECT_EQ(g_det, (std::vector<Det>{{34, 0, 0x42, 0x11},
                                     {34, 0, 0x42, 0x10},
                                     {34, 0, 0x40, 0x11},
                                     {34, 0, 0x43, 0x13},
                                     {34, 0, 0x43, 0x14},
                                     {34, 0, 0x43, 0x12},
                                     {34, 0, 0x0D, 0x10},
                                     {34, 0, 1, 2}}));
  // The channel passed below is valid, so the error can only come from the missing initialisation.
  // The main function reports it too.
  J1939Nm_init_Flag = J1939NM_UNINIT;
  g_det.clear();
  J1939Nm_MainFunction();
  EXPECT_EQ(J1939Nm_NetworkRequest(kHandle), NM_E_NOT_OK);
  EXPECT_EQ(g_det, (std::vector<Det>{{34, 0, 4, 1}, {34, 0, 5, 1}}));
}
