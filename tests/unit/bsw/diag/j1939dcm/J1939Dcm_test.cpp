// The J1939 diagnostics: requests and their checks, DM3 through the Dem's
// clear with its acknowledgements, DM13 and the broadcast status with its
// time-out, and the bounds of a received DM13.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <tuple>
#include <vector>

#include "BswM.h"
#include "Dem_Clear.h"
#include "Det.h"
#include "J1939Dcm.h"
#include "J1939Rm.h"
#include "Os.h"
#include "PduR.h"

extern "C" {
// The module's own variables, reached directly: SetUp resets the first to force a fresh start, and
// tests read or preset the other two where the calls alone do not show the state.
extern J1939Dcm_InitState_ten J1939Dcm_IsInitialzed_en;
extern J1939Dcm_MsgContextType J1939Dcm_GlobalRam_st;
extern uint8 J1939Dcm_Commonbuffer_u8[J1939DCM_COMMON_BUFFER_SIZE];
}

namespace {

using Det = std::tuple<uint16, uint8, uint8, uint8>;
// user, channel, PGN, type, address, priority
using Ack = std::tuple<uint8, uint8, uint32, uint8, uint8, uint8>;

std::vector<Det> g_det;
std::vector<uint16> g_broadcast;
std::vector<Ack> g_acks;
std::vector<std::tuple<uint8, uint8>> g_clears;
// Scripted answers of the faked clear, one taken per call from the front. Once the queue is empty
// the fake answers DEM_CLEAR_OK, so a test that needs a pending clear must fill it first.
std::deque<Dem_ReturnClearDTCType> g_clearAnswers;
// Raised by the suspend fake and lowered by the resume fake. The acknowledge and clear fakes
// expect 0, so calling either with interrupts suspended fails the test, and TearDown finds an
// unbalanced pair.
int g_lockDepth;

Det J1939Error(uint8 service, uint8 error) { return {J1939DCM_MODULE_ID, J1939DCM_INSTANCE_ID, service, error}; }

}  // namespace

extern "C" {
Std_ReturnType Det_ReportError(uint16 ModuleId, uint8 InstanceId, uint8 ApiId, uint8 ErrorId) {
  g_det.emplace_back(ModuleId, InstanceId, ApiId, ErrorId);
  return E_OK;
}
void Os_SuspendAllInterrupts(void) { ++g_lockDepth; }
void Os_ResumeAllInterrupts(void) { --g_lockDepth; }
void BswM_J1939DcmBroadcastStatus(uint16 NetworkMask) { g_broadcast.push_back(NetworkMask); }
Std_ReturnType J1939Rm_SendAck(uint8 user, NetworkHandleType channel, uint32 ackPgn, J1939Rm_AckCode ackCode,
                               uint8 ackAddress, uint8 priority, const uint8* extIdInfo) {
  EXPECT_EQ(g_lockDepth, 0);
  EXPECT_EQ(extIdInfo, nullptr);
  g_acks.emplace_back(user, channel, ackPgn, ackCode, ackAddress, priority);
  return E_OK;
}
// Records the call before choosing the answer, so g_clears counts the pending attempts as well as
// the final one.
Dem_ReturnClearDTCType Dem_J1939DcmClearDTC(Dem_J1939DcmSetClearFilterType filter, uint8 node) {
  EXPECT_EQ(g_lockDepth, 0);
  g_clears.emplace_back(filter, node);
  if (g_clearAnswers.empty()) return DEM_CLEAR_OK;
  const Dem_ReturnClearDTCType r = g_clearAnswers.front();
  g_clearAnswers.pop_front();
  return r;
}
Std_ReturnType PduR_J1939DcmTransmit(PduIdType, const PduInfoType*) { return E_NOT_OK; }
}

namespace {

constexpr uint8 kNode = 0u, kChannel = 8u, kUser = 2u, kTester = 0x10u, kEcu = 0x00u, kGlobal = 0xFFu;
constexpr uint32 kDm3 = 0xFECCu, kDm13 = 0xDF00u;
constexpr uint8 kPositive = 0u, kNegative = 1u, kCannotRespond = 3u;

class J1939DcmTest : public ::testing::Test {
 protected:
  // The state must be forced to uninitialised because a repeated J1939Dcm_Init is refused with
  // error 33. The recorders are cleared before the init, not after it, so g_broadcast starts each
  // test holding the one report that the init makes.
  void SetUp() override {
    J1939Dcm_IsInitialzed_en = J1939DCM_UNINIT;
    g_det.clear();
    g_broadcast.clear();
    g_acks.clear();
    g_clears.clear();
    g_clearAnswers.clear();
    g_lockDepth = 0;
    J1939Dcm_Init(nullptr);
  }
  void TearDown() override { EXPECT_EQ(g_lockDepth, 0); }

  // The ASSERT leaves only this helper when it fails; the calling test runs on with the channel
  // offline.
  static void Online() { ASSERT_EQ(J1939Dcm_SetState(kChannel, kNode, J1939DCM_STATE_ONLINE), E_OK); }
  static void Dm3(uint8 dest = kEcu, uint8 source = kTester) {
    J1939Dcm_RequestIndication(kNode, kChannel, kDm3, source, dest, 6u);
  }
  // The data is a by-value vector that dies when this returns, so a later J1939Dcm_MainFunction
  // can work only on what the module copied during the indication.
  static void Dm13(std::vector<uint8> data) {
    const PduInfoType info{data.data(), static_cast<PduLengthType>(data.size())};
    J1939Dcm_RxIndication(0u, &info);
  }
  static void Mains(int n) {
    for (int i = 0; i < n; ++i) J1939Dcm_MainFunction();
  }
};

TEST_F(J1939DcmTest, StartsOfflineWithEveryBroadcastAllowed) {
  EXPECT_EQ(g_broadcast, std::vector<uint16>{0xFFFFu});
  Dm3();
  // Two cycles show that the request refused while offline was not queued for later.
  Mains(2);
  EXPECT_TRUE(g_clears.empty());
  J1939Dcm_Init(nullptr);
  EXPECT_EQ(g_det, (std::vector<Det>{J1939Error(J1939DCM_SID_REQUESTINDICATION, 6), J1939Error(J1939DCM_SID_INIT, 33)}));
  // Still the single report from SetUp: the refused second init does not report the broadcast
  // status again.
  EXPECT_EQ(g_broadcast.size(), 1u);

  g_det.clear();
  // The first call is accepted silently; the one DEINIT entry with error 32 below comes from the
  // second.
  J1939Dcm_DeInit();
  J1939Dcm_DeInit();
  J1939Dcm_MainFunction();
  Dm3();
  EXPECT_EQ(J1939Dcm_SetState(kChannel, kNode, J1939DCM_STATE_ONLINE), E_NOT_OK);
  EXPECT_EQ(g_det, (std::vector<Det>{J1939Error(J1939DCM_SID_DEINIT, 32), J1939Error(J1939DCM_SID_MAINFUNCTION, 32),
                                      J1939Error(J1939DCM_SID_REQUESTINDICATION, 32),
                                      J1939Error(J1939DCM_SID_SETSTATE, 32)}));
}

TEST_F(J1939DcmTest, SetStateChecks) {
  // The refused rows each spoil one argument of a valid call, so the error number can be tied to
  // it: 6 for the state, 8 for the node, 11 for the channel.
  struct Case {
    uint8 channel, node, state;
    Std_ReturnType result;
    uint8 error;  // 0: none
  } const cases[] = {
      {kChannel, kNode, J1939DCM_STATE_ONLINE, E_OK, 0},   {kChannel, kNode, J1939DCM_STATE_OFFLINE, E_OK, 0},
      {kChannel, kNode, 2u, E_NOT_OK, 6},                  {kChannel, 1u, J1939DCM_STATE_ONLINE, E_NOT_OK, 8},
      {3u, kNode, J1939DCM_STATE_ONLINE, E_NOT_OK, 11},
  };
  for (const Case& c : cases) {
    g_det.clear();
    EXPECT_EQ(J1939Dcm_SetState(c.channel, c.node, c.state), c.result);
    EXPECT_EQ(g_det, c.error ? std::vector<Det>{J1939Error(J1939DCM_SID_SETSTATE, c.error)} : std::vector<Det>{});
  }
}

TEST_F(J1939DcmTest, RefusedRequestsAreNotProcessed) {
  Online();
  struct Case {
    uint8 node, channel;
    uint32 pgn;
    uint8 error;
  } const cases[] = {
      {1u, kChannel, kDm3, 8},       // unknown node
      {kNode, kChannel, kDm13, 13},  // DM13 arrives as a PDU only
      {kNode, kChannel, 0xFECAu, 13},
      {kNode, 7u, kDm3, 11},
  };
  for (const Case& c : cases) {
    g_det.clear();
    J1939Dcm_RequestIndication(c.node, c.channel, c.pgn, kTester, kEcu, 6u);
    // Running the main function proves that a refused request left nothing behind that would clear
    // or acknowledge afterwards.
    Mains(2);
    EXPECT_EQ(g_det, std::vector<Det>{J1939Error(J1939DCM_SID_REQUESTINDICATION, c.error)}) << c.pgn;
  }
  EXPECT_TRUE(g_clears.empty());
  EXPECT_TRUE(g_acks.empty());
}

TEST_F(J1939DcmTest, Dm3ClearsAndAcknowledges) {
  Online();
  // Each row needs as many main function calls as it has answers. With pending, pending, OK the
  // first two calls stay silent and the third acknowledges, giving three recorded clears. The bare
  // answer 5 is acknowledged negatively like a failure, and a global request is cleared without an
  // acknowledgement.
  struct Case {
    std::vector<Dem_ReturnClearDTCType> answers;
    uint8 dest;
    std::vector<Ack> acks;
  } const cases[] = {
      {{DEM_CLEAR_OK}, kEcu, {{kUser, kChannel, kDm3, kPositive, kTester, 6}}},
      {{DEM_CLEAR_PENDING, DEM_CLEAR_PENDING, DEM_CLEAR_OK}, kEcu, {{kUser, kChannel, kDm3, kPositive, kTester, 6}}},
      {{DEM_CLEAR_PENDING, DEM_CLEAR_FAILED}, kEcu, {{kUser, kChannel, kDm3, kNegative, kTester, 6}}},
      {{5u}, kEcu, {{kUser, kChannel, kDm3, kNegative, kTester, 6}}},
      {{DEM_CLEAR_OK}, kGlobal, {}},
  };
  for (const Case& c : cases) {
    g_acks.clear();
    g_clears.clear();
    g_clearAnswers.assign(c.answers.begin(), c.answers.end());
    Dm3(c.dest);
    // Covers all answers but the last. Writing i + 1 < size keeps the unsigned arithmetic from
    // wrapping, and a single answer skips the loop.
    for (std::size_t i = 0; i + 1 < c.answers.size(); ++i) {
      J1939Dcm_MainFunction();
      EXPECT_TRUE(g_acks.empty()) << "acknowledged while the clear is pending";
    }
    J1939Dcm_MainFunction();
    EXPECT_EQ(g_acks, c.acks);
    const std::tuple<uint8, uint8> previouslyActiveOfNode0{DEM_J1939DTC_CLEAR_PREVIOUSLY_ACTIVE, kNode};
    const std::vector<std::tuple<uint8, uint8>> clears(c.answers.size(), previouslyActiveOfNode0);
    EXPECT_EQ(g_clears, clears);
    // The rows share one initialisation, so the module must be back in idle or the next row's
    // request would be turned away as a second one.
    EXPECT_EQ(J1939Dcm_GlobalRam_st.ProcessState, J1939DCM_IDLE);
  }
  EXPECT_TRUE(g_det.empty());
}

TEST_F(J1939DcmTest, ASecondRequestDuringTheFirst) {
  Online();
  g_clearAnswers = {DEM_CLEAR_PENDING, DEM_CLEAR_OK};
  Dm3(kEcu, kTester);
  // Takes the first request and gets the pending answer, so the two requests that follow meet a
  // clear in work.
  J1939Dcm_MainFunction();
  Dm3(kEcu, 0x20u);     // destination-specific: cannot respond, to its requester
  Dm3(kGlobal, 0x30u);  // global: dropped
  EXPECT_EQ(g_acks, (std::vector<Ack>{{kUser, kChannel, kDm3, kCannotRespond, 0x20u, 6}}));
  J1939Dcm_MainFunction();
  // The positive acknowledgement goes to the first requester, 0x10: the requests from 0x20 and
  // 0x30 did not overwrite the stored address.
  EXPECT_EQ(g_acks.back(), (Ack{kUser, kChannel, kDm3, kPositive, kTester, 6}));
  EXPECT_EQ(g_clears.size(), 2u);
  // A further cycle adds no clear, so neither of the later requests was kept for when the first
  // had finished.
  J1939Dcm_MainFunction();
  EXPECT_EQ(g_clears.size(), 2u);
  // Also between the request and the main function that takes it.
  Dm3(kEcu, kTester);
  // No main function runs between the two requests, so this refusal must be sent from within the
  // request indication itself.
  Dm3(kEcu, 0x21u);
  EXPECT_EQ(g_acks.back(), (Ack{kUser, kChannel, kDm3, kCannotRespond, 0x21u, 6}));
  EXPECT_TRUE(g_det.empty());
}

TEST_F(J1939DcmTest, Dm13EditsTheBroadcastStatusUntilItTimesOut) {
  Online();
  // In byte0, bits 7-6 steer the arrival channel and bits 1-0 network 1: 00 stops, 01 starts, 11
  // leaves alone. Channel 8 is bit 8 of the mask, so a stop gives 0xFFFF without 0x0100, which is
  // 0xFEFF. Row 0x7C depends on the order: start then stop ends at 0xFEFF, the reverse would end
  // at 0xFFFF. Of hold only the upper four bits decide: F edits, 1 only runs the time-out, 2 and E
  // do neither.
  struct Case {
    uint8 byte0, hold;
    std::vector<uint16> reported;  // at the DM13
    bool timesOut;
  } const cases[] = {
      {0x00, 0xFF, {0xFEFF}, true},  // stop on the arrival channel and on J1939 network 1 (the same)
      {0x3F, 0xF0, {0xFEFF}, true},  // stop on the arrival channel, network 1 unchanged
      {0x7C, 0xFF, {0xFEFF}, true},  // start on the arrival channel, then stop on network 1
      {0xFF, 0xFF, {0xFFFF}, true},  // nothing changes, reported still
      {0x00, 0x1F, {}, true},        // modified: no edit, the time-out still runs
      {0x00, 0x20, {}, false},       // normal
      {0x00, 0xEF, {}, false},
  };
  for (const Case& c : cases) {
    // Each row needs a fresh module, as the mask and the running time-out would carry over. Init
    // leaves the channel offline, hence Online again, and its own 0xFFFF report is cleared so that
    // only reports caused by the DM13 are compared.
    SetUp();
    Online();
    g_broadcast.clear();
    Dm13({c.byte0, 0xFF, 0xFF, c.hold, 0xFF, 0xFF, 0xFF, 0xFF});
    J1939Dcm_MainFunction();
    EXPECT_EQ(g_broadcast, c.reported) << std::hex << int(c.byte0) << " " << int(c.hold);
    // With the call that took the DM13 this makes 600 main function calls without a new report;
    // the next one, the 601st, must bring the time-out.
    Mains(599);
    EXPECT_EQ(g_broadcast, c.reported);
    J1939Dcm_MainFunction();
    std::vector<uint16> expected = c.reported;
    // The time-out allows every broadcast again. Row 0xFF therefore ends with 0xFFFF twice, and
    // row 0x1F, which reported nothing at the DM13, with 0xFFFF once.
    if (c.timesOut) expected.push_back(0xFFFFu);
    EXPECT_EQ(g_broadcast, expected);
    // Longer than a whole time-out period, so a timer that restarted itself would show up as an
    // extra report.
    Mains(700);
    EXPECT_EQ(g_broadcast, expected) << "the time-out reports once";
  }
  EXPECT_TRUE(g_det.empty());
}

TEST_F(J1939DcmTest, ReceivedDm13IsBounded) {
  // Refused before the channel is online and for bad PDUs; a long one is
  // copied with its first 8 bytes only.
  uint8 three[3] = {0, 0, 0};
  const PduInfoType shortPdu{three, 3u};
  const PduInfoType noData{nullptr, 8u};
  Dm13({0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  Online();
  J1939Dcm_RxIndication(0u, &shortPdu);
  J1939Dcm_RxIndication(0u, &noData);
  J1939Dcm_RxIndication(0u, nullptr);
  std::vector<uint8> eight = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  const PduInfoType other{eight.data(), 8u};
  // The data is valid here; only the PDU id 1 is unknown, which gives error 1 instead of 17.
  J1939Dcm_RxIndication(1u, &other);
  EXPECT_EQ(g_det, (std::vector<Det>{J1939Error(J1939DCM_SID_RXINDICATION, 6), J1939Error(J1939DCM_SID_RXINDICATION, 17),
                                      J1939Error(J1939DCM_SID_RXINDICATION, 17), J1939Error(J1939DCM_SID_RXINDICATION, 17),
                                      J1939Error(J1939DCM_SID_RXINDICATION, 1)}));
  J1939Dcm_MainFunction();
  EXPECT_EQ(g_broadcast.size(), 1u) << "nothing was taken";

  // The 0xEE pattern marks untouched bytes: after the 64-byte PDU, index 7 must hold 0xAB and
  // index 8 still 0xEE, which shows the copy stopped after 8 bytes.
  std::memset(J1939Dcm_Commonbuffer_u8, 0xEE, sizeof(J1939Dcm_Commonbuffer_u8));
  std::vector<uint8> longPdu(64, 0xAB);
  longPdu[0] = 0x00;
  // The filler 0xAB would not select an edit, so byte 3 is set to 0xFF; with byte 0 at 0x00 the
  // message then stops channel 8, giving the final 0xFEFF.
  longPdu[3] = 0xFF;
  Dm13(longPdu);
  EXPECT_EQ(J1939Dcm_GlobalRam_st.reqDataLen, 8u);
  EXPECT_EQ(J1939Dcm_Commonbuffer_u8[7], 0xAB);
  EXPECT_EQ(J1939Dcm_Commonbuffer_u8[8], 0xEE);
  // A DM13 while one is in work is ignored.
  Dm13({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  EXPECT_EQ(J1939Dcm_Commonbuffer_u8[0], 0x00);
  J1939Dcm_MainFunction();
  EXPECT_EQ(g_broadcast.back(), 0xFEFFu);
}

TEST_F(J1939DcmTest, ResponsePathAndHelpers) {
  uint8 out[4];
  // The low three bytes of the code are stored highest first, and the second argument follows with
  // its top bit cleared, 0xFF becoming 0x7F.
  J1939Dcm_StoreDTC_Lib(0x00123456u, 0xFFu, out);
  EXPECT_EQ(std::vector<uint8>(out, out + 4), (std::vector<uint8>{0x12, 0x34, 0x56, 0x7F}));
  // No transmit PDU is configured: every copy request names an unknown PDU.
  PduInfoType info{out, 4u};
  PduLengthType left = 0u;
  EXPECT_EQ(J1939Dcm_CopyTxData(0u, &info, nullptr, &left), BUFREQ_E_NOT_OK);
  // The 77 is a marker: reading 0 afterwards proves that the function wrote the size and did not
  // merely leave it.
  PduLengthType size = 77u;
  EXPECT_EQ(J1939Dcm_StartOfReception(0u, &info, 8u, &size), BUFREQ_OK);
  EXPECT_EQ(size, 0u);
  size = 77u;
  EXPECT_EQ(J1939Dcm_CopyRxData(0u, &info, &size), BUFREQ_OK);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(g_det, std::vector<Det>{J1939Error(J1939DCM_SID_COPYTXDATA, 1)});
  // With transmit PDUs: a copy for a PDU other than the one awaiting its
  // confirmation names the PDU (1), a copy in another state the state (6).
  J1939Dcm_MasterConf_tst withTx = J1939Dcm_MasterConf_cs;
  withTx.J1939Dcm_NofTxPdu_u16 = 2u;
  const J1939Dcm_ConfigType config{&withTx};
  // Without this the init with the new configuration would be refused with error 33 and the
  // transmit PDU count would stay as it was.
  J1939Dcm_DeInit();
  J1939Dcm_Init(&config);
  J1939Dcm_GlobalRam_st.txConfPduId = 1u;
  J1939Dcm_GlobalRam_st.ProcessState = J1939DCM_WAITFORTXCONF;
  g_det.clear();
  // PDU 0 is within the configured two, so the error 1 comes from its mismatch with txConfPduId,
  // which is 1.
  EXPECT_EQ(J1939Dcm_CopyTxData(0u, &info, nullptr, &left), BUFREQ_E_NOT_OK);
  J1939Dcm_GlobalRam_st.ProcessState = J1939DCM_IDLE;
  // Now the PDU matches and only the idle state is wrong, which separates error 6 from error 1.
  EXPECT_EQ(J1939Dcm_CopyTxData(1u, &info, nullptr, &left), BUFREQ_E_NOT_OK);
  EXPECT_EQ(g_det, (std::vector<Det>{J1939Error(J1939DCM_SID_COPYTXDATA, 1), J1939Error(J1939DCM_SID_COPYTXDATA, 6)}));
}

}  // namespace
