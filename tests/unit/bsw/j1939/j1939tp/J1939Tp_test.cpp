// Transport-protocol reception: BAM into a buffer, the ways a transfer
// fails (wrong packet, silence, abort, bad frames, no room), announcements
// it must not trust, and connection-mode transfers with CTS, End of Message
// acknowledgement and aborts.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "CanIf.h"
#include "Det.h"
#include "J1939Tp.h"
#include "Os.h"
#include "PduR.h"

using Bytes = std::vector<uint8>;

// Test configuration: channel 0 receives PGN 0 by BAM (N-SDU 0), channel 1
// PGN 0xFECA by CMDT (N-SDU 1), granting 2 packets per CTS; its control
// frames go out on CAN interface PDU 5 and are confirmed as 7.
const J1939Tp_RxNPduConf_t J1939Tp_RxNPduConfParam_cs[] = {
    {J1939TP_NPDU_CM, 0u, 0xFFu}, {J1939TP_NPDU_DT, 0u, 0xFFu}, {J1939TP_NPDU_CM, 1u, 0xFFu}, {J1939TP_NPDU_DT, 1u, 0xFFu}};
const J1939Tp_RxChannelConf_t J1939Tp_RxChannelConfParam_cs[] = {
    {J1939TP_PROTOCOL_BAM, J1939TP_NO_ID, J1939TP_NO_ID, 1u, 0u, 0xFEu, 0xFEu, 16u, FALSE},
    {J1939TP_PROTOCOL_CMDT, 5u, 7u, 1u, 1u, 0xFEu, 0xFEu, 2u, FALSE}};
const J1939Tp_RxPgConfig_t J1939Tp_RxPgConfigParam_cs[] = {{0x0000u, 0xFFFFu, 0u}, {0xFECAu, 0xFFFFu, 1u}};
const PduIdType J1939Tp_NumRxNPdus = 4u;
const uint8 J1939Tp_NumRxChannels = 2u;

extern "C" {
// The module's own run state, declared here because the tests have to force it: 0 makes the module
// count as uninitialised, which lets SetUp initialise it again and lets ServiceMisuseIsReported
// provoke error 0x20.
extern uint8 J1939Tp_MainState;
}

namespace {

using Det = std::tuple<uint16, uint8, uint8, uint8>;

// These ids are row numbers of J1939Tp_RxNPduConfParam_cs, so they have to change together with
// the order of its rows.
constexpr PduIdType kBamCm = 0u, kBamDt = 1u, kCmdtCm = 2u, kCmdtDt = 3u;
constexpr uint32 kCmdtPgn = 0xFECAu;

std::vector<Det> g_det;
std::vector<std::string> g_router;  // calls in order
std::vector<uint8> g_received;
std::vector<Bytes> g_control;       // frames sent on PDU 5
// Also the bound the copy stub checks: the bytes in g_received plus the new piece may not exceed
// it.
PduLengthType g_offer;               // buffer offered at start of reception
BufReq_ReturnType g_copyResult;
Std_ReturnType g_canResult;
int g_lockDepth;

// Builds the 8 bytes of a TP.CM frame, with size and PGN low byte first: size 20 gives 14 00, PGN
// 0xFECA gives CA FE 00. Byte 4 carries a limit only in an RTS, where it is the most packets the
// sender accepts per CTS; elsewhere it stays 0xFF.
Bytes Cm(uint8 control, uint16 size, uint8 packets, uint32 pgn, uint8 byte4 = 0xFFu) {
  return {control, static_cast<uint8>(size), static_cast<uint8>(size >> 8), packets, byte4, static_cast<uint8>(pgn),
          static_cast<uint8>(pgn >> 8), static_cast<uint8>(pgn >> 16)};
}
// The packet count is the size divided by 7, rounded up: 20 bytes give 26 / 7 = 3 packets and 1785
// give 255. For 1786 the result 256 no longer fits the byte and becomes 0.
Bytes Bam(uint16 size, uint32 pgn = 0u) { return Cm(0x20, size, static_cast<uint8>((size + 6) / 7), pgn); }
Bytes Rts(uint16 size, uint8 maxPerCts = 0xFFu, uint32 pgn = kCmdtPgn) {
  return Cm(0x10, size, static_cast<uint8>((size + 6) / 7), pgn, maxPerCts);
}
Bytes Abort(uint8 reason, uint32 pgn) { return {0xFF, reason, 0xFF, 0xFF, 0xFF, static_cast<uint8>(pgn), static_cast<uint8>(pgn >> 8), static_cast<uint8>(pgn >> 16)}; }
Bytes Cts(uint8 count, uint8 next, uint32 pgn = kCmdtPgn) {
  return {0x11, count, next, 0xFF, 0xFF, static_cast<uint8>(pgn), static_cast<uint8>(pgn >> 8),
          static_cast<uint8>(pgn >> 16)};
}
// Packet n of a message whose byte i is i.
Bytes Dt(uint8 n) {
  // The braces make a vector with the single element n, the sequence number; parentheses would
  // make n zero bytes.
  Bytes b{n};
  // The seven data bytes are always filled, also past the end of the message. Packet 3 carries 14
  // to 20, so for a 20-byte message the module has to leave out the last byte, which the
  // comparison with Message(20) checks.
  for (int i = 0; i < 7; ++i) b.push_back(static_cast<uint8>((n - 1) * 7 + i));
  return b;
}
Bytes Message(size_t size) {
  Bytes b;
  for (size_t i = 0; i < size; ++i) b.push_back(static_cast<uint8>(i));
  return b;
}
Det TpError(uint8 service, uint8 error) { return {37, 0, service, error}; }

}  // namespace

extern "C" {
// Runs inside the module's call, so the lock depth seen here is the one at the moment of the
// report. The order of entries in g_det is the order of the reports.
Std_ReturnType Det_ReportError(uint16 ModuleId, uint8 InstanceId, uint8 ApiId, uint8 ErrorId) {
  EXPECT_EQ(g_lockDepth, 0) << "reported under the lock";
  g_det.emplace_back(ModuleId, InstanceId, ApiId, ErrorId);
  return E_OK;
}
void Os_SuspendAllInterrupts(void) { ++g_lockDepth; }
void Os_ResumeAllInterrupts(void) { --g_lockDepth; }
// The frame is recorded before the result is returned, so attempts that g_canResult refuses count
// in g_control too. The bytes are copied because the pointer is only used during the call.
Std_ReturnType CanIf_Transmit(PduIdType id, const PduInfoType* info) {
  EXPECT_EQ(id, 5u);
  g_control.emplace_back(info->SduDataPtr, info->SduDataPtr + info->SduLength);
  return g_canResult;
}
// Accepts the reception even when the room offered is smaller than the message. Comparing the two
// is left to the module, which is how the tests with offers of 0 and 10 bytes reach error 0x48.
BufReq_ReturnType PduR_J1939TpStartOfReception(PduIdType id, PduInfoType* info, PduLengthType size, PduLengthType* room) {
  EXPECT_EQ(info->SduLength, 0u);
  g_router.push_back("start " + std::to_string(id) + " " + std::to_string(size));
  *room = g_offer;
  return BUFREQ_OK;
}
BufReq_ReturnType PduR_J1939TpCopyRxData(PduIdType id, PduInfoType* info, PduLengthType* room) {
  g_router.push_back("copy " + std::to_string(id) + " " + std::to_string(info->SduLength));
  // The call is already logged at this point, so a refused copy still shows in g_router, but it
  // adds nothing to g_received.
  if (g_copyResult != BUFREQ_OK) return g_copyResult;
  EXPECT_LE(g_received.size() + info->SduLength, g_offer) << "copied beyond the buffer offered";
  g_received.insert(g_received.end(), info->SduDataPtr, info->SduDataPtr + info->SduLength);
  *room = static_cast<PduLengthType>(g_offer - g_received.size());
  return BUFREQ_OK;
}
void PduR_J1939TpRxIndication(PduIdType id, Std_ReturnType result) {
  g_router.push_back("end " + std::to_string(id) + (result == E_OK ? " ok" : " not ok"));
}
}

// Drives the module through its public calls and reads the outcome from the globals the stubs
// fill. Tests with several cases call SetUp themselves to begin each one afresh, so anything a
// case changes there, such as g_offer or g_canResult, has to be set after that call.
class J1939TpTest : public ::testing::Test {
 public:
  void SetUp() override {
    // Has to come before J1939Tp_Init, because initialising a module that is already running is
    // reported as error 0x21.
    J1939Tp_MainState = 0u;
    J1939Tp_Init();
    g_det.clear();
    g_router.clear();
    g_received.clear();
    g_control.clear();
    g_offer = 20u;
    g_copyResult = BUFREQ_OK;
    g_canResult = E_OK;
  }
  // Takes the frame by value because PduInfoType needs a pointer to writable data; the copy lives
  // until the indication has returned.
  void Rx(PduIdType id, Bytes frame) {
    PduInfoType info{frame.data(), static_cast<PduLengthType>(frame.size())};
    J1939Tp_RxIndication(id, &info);
  }
  void Mains(int n) {
    for (int i = 0; i < n; ++i) J1939Tp_MainFunction();
  }
  // An RTS accepted and its first CTS sent and confirmed.
  void CmdtStarted(uint16 size, uint8 maxPerCts = 0xFFu) {
    Rx(kCmdtCm, Rts(size, maxPerCts));
    // The CTS leaves in the sixth main-function call after the RTS; five are not enough.
    Mains(6);
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(g_control.size(), 1u);
    J1939Tp_TxConfirmation(7u);
  }
};

TEST_F(J1939TpTest, BamOf20BytesIsCopiedInThreePacketsAndEndsOk) {
  Rx(kBamCm, Bam(20));
  for (uint8 n = 1; n <= 3; ++n) {
    // One tick less than the 75 that end a broadcast. Three such gaps make 222 ticks, so the
    // transfer survives only if each packet restarts the supervision.
    Mains(74);
    Rx(kBamDt, Dt(n));
  }
  EXPECT_EQ(g_router, (std::vector<std::string>{"start 0 20", "copy 0 7", "copy 0 7", "copy 0 6", "end 0 ok"}));
  EXPECT_EQ(g_received, Message(20));
  Rx(kBamDt, Dt(4));
  EXPECT_EQ(g_router.size(), 5u) << "a packet after the last is dropped";
  EXPECT_TRUE(g_det.empty());
  EXPECT_TRUE(g_control.empty()) << "nothing is sent on a BAM channel";
}

TEST_F(J1939TpTest, FailedBroadcastsEndTheTransferNotOk) {
  struct Case {
    const char* what;
    // The lambdas capture nothing and therefore convert to plain function pointers; they get the
    // fixture as an argument to reach Rx and Mains.
    void (*after_bam)(J1939TpTest&);
    Det error;
  } cases[] = {
      {"packet 3 after 1", [](J1939TpTest& t) { t.Rx(kBamDt, Dt(1)); t.Rx(kBamDt, Dt(3)); }, TpError(0x42, 0x4A)},
      {"75 ticks of silence", [](J1939TpTest& t) { t.Mains(74); EXPECT_EQ(g_router.back(), "start 0 20"); t.Mains(1); },
       TpError(4, 0x4D)},
      {"abort", [](J1939TpTest& t) { t.Rx(kBamCm, Abort(3, 0)); }, TpError(0x42, 0x30)},
      {"copy refused", [](J1939TpTest& t) { g_copyResult = BUFREQ_E_NOT_OK; t.Rx(kBamDt, Dt(1)); }, TpError(0x42, 0x49)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Rx(kBamCm, Bam(20));
    c.after_bam(*this);
    EXPECT_EQ(g_router.back(), "end 0 not ok");
    // Comparing the whole vector also proves that each failure is reported exactly once.
    EXPECT_EQ(g_det, std::vector<Det>{c.error});
    // Idle again: the next BAM starts a new transfer.
    g_router.clear();
    g_copyResult = BUFREQ_OK;
    Rx(kBamCm, Bam(20));
    EXPECT_EQ(g_router, std::vector<std::string>{"start 0 20"});
  }
}

TEST_F(J1939TpTest, AnnouncementsAndFramesThatAreNotTaken) {
  struct Case {
    const char* what;
    Bytes frame;
    size_t length;
    std::vector<std::string> router;
    std::vector<Det> det;
  } cases[] = {
      {"size 1786", Bam(1786), 8, {}, {TpError(0x42, 0x54)}},
      {"size 0", Bam(0), 8, {}, {}},
      {"packet count not the size's", Cm(0x20, 20, 4, 0), 8, {}, {}},
      {"another PGN", Bam(20, 0xFECA), 8, {}, {}},
      {"7-byte TP.CM", Bam(20), 7, {}, {TpError(0x42, 0x55)}},
      {"RTS on a BAM channel", Rts(20, 0xFF, 0), 8, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    // Cuts the frame to the case's length, which makes the 7-byte TP.CM out of a valid BAM.
    Rx(kBamCm, Bytes(c.frame.begin(), c.frame.begin() + c.length));
    // A packet follows each announcement to show that no transfer was opened: otherwise a start or
    // copy entry would appear in the router log.
    Rx(kBamDt, Dt(1));
    EXPECT_EQ(g_router, c.router);
    EXPECT_EQ(g_det, c.det);
  }
  // A buffer smaller than the message: refused at once, packets ignored.
  SetUp();
  g_offer = 0u;
  Rx(kBamCm, Bam(20));
  Rx(kBamDt, Dt(1));
  EXPECT_EQ(g_router, (std::vector<std::string>{"start 0 20", "end 0 not ok"}));
  EXPECT_EQ(g_det, std::vector<Det>{TpError(0x42, 0x48)});
  // The largest message: 1785 bytes in 255 packets, the last one full.
  SetUp();
  g_offer = 1785u;
  Rx(kBamCm, Bam(1785));
  // The counter is an int because a uint8 would wrap from 255 to 0 and the loop would not end.
  for (int n = 1; n <= 255; ++n) Rx(kBamDt, Dt(static_cast<uint8>(n)));
  EXPECT_EQ(g_received.size(), 1785u);
  EXPECT_EQ(g_router.back(), "end 0 ok");
  // An RTS of 0 bytes: no CTS, nothing for the upper layer.
  SetUp();
  Rx(kCmdtCm, Rts(0));
  Rx(kCmdtDt, Dt(1));
  // More than the six calls after which a CTS would have gone out.
  Mains(10);
  EXPECT_TRUE(g_control.empty());
  EXPECT_TRUE(g_router.empty());
}

// Twenty bytes need three packets and the channel grants two at a time, so the sequence is CTS(2
// from 1), packets 1 and 2, CTS(1 from 3), packet 3, acknowledgement. Each CTS must be confirmed
// before the wait for data begins.
TEST_F(J1939TpTest, CmdtGrantsBlocksByCtsAndEndsWithTheAcknowledgement) {
  g_offer = 20u;
  CmdtStarted(20, 0xFF);
  EXPECT_EQ(g_control[0], Cts(2, 1));
  Rx(kCmdtDt, Dt(1));
  Rx(kCmdtDt, Dt(2));
  Rx(kCmdtDt, Dt(3));  // beyond the block: dropped
  Mains(5);
  EXPECT_EQ(g_control.size(), 1u);
  Mains(1);
  ASSERT_EQ(g_control.size(), 2u);
  EXPECT_EQ(g_control[1], Cts(1, 3));
  J1939Tp_TxConfirmation(7u);
  // One tick short of the 125 that would abort the transfer.
  Mains(124);
  Rx(kCmdtDt, Dt(3));
  Mains(6);
  ASSERT_EQ(g_control.size(), 3u);
  EXPECT_EQ(g_control[2], Cm(0x13, 20, 3, kCmdtPgn));
  // All data has arrived, yet the upper layer hears of the end only once the acknowledgement is
  // confirmed.
  EXPECT_EQ(g_router.back(), "copy 1 6");
  J1939Tp_TxConfirmation(7u);
  EXPECT_EQ(g_router, (std::vector<std::string>{"start 1 20", "copy 1 7", "copy 1 7", "copy 1 6", "end 1 ok"}));
  EXPECT_EQ(g_received, Message(20));
  EXPECT_TRUE(g_det.empty());
}

TEST_F(J1939TpTest, CmdtHonoursTheSendersLimitPerCts) {
  CmdtStarted(20, 1);
  // The smaller of the two limits counts: the sender allows 1 packet, the channel would grant 2.
  EXPECT_EQ(g_control[0], Cts(1, 1));
  Rx(kCmdtDt, Dt(1));
  Mains(6);
  ASSERT_EQ(g_control.size(), 2u);
  EXPECT_EQ(g_control[1], Cts(1, 2));
}

TEST_F(J1939TpTest, CmdtAbortsWithTheirReasons) {
  // Reason 1: an RTS for another PGN while busy; the transfer goes on.
  CmdtStarted(20);
  Rx(kCmdtCm, Rts(9, 0xFF, 0xFECB));
  // The abort goes out within the indication itself, without a main-function call, and names the
  // PGN that was turned away rather than the running one.
  ASSERT_EQ(g_control.size(), 2u);
  EXPECT_EQ(g_control[1], Abort(1, 0xFECB));
  Rx(kCmdtDt, Dt(1));
  EXPECT_EQ(g_router.back(), "copy 1 7");

  // Reason 2: a wrong sequence number; and a buffer too small at the RTS.
  SetUp();
  CmdtStarted(20);
  Rx(kCmdtDt, Dt(2));
  EXPECT_EQ(g_control.back(), Abort(2, kCmdtPgn));
  EXPECT_EQ(g_router.back(), "end 1 not ok");
  EXPECT_EQ(g_det, std::vector<Det>{TpError(0x42, 0x4A)});
  SetUp();
  g_offer = 10u;
  Rx(kCmdtCm, Rts(20));
  EXPECT_EQ(g_control, std::vector<Bytes>{Abort(2, kCmdtPgn)});
  EXPECT_EQ(g_router, (std::vector<std::string>{"start 1 20", "end 1 not ok"}));
  EXPECT_EQ(g_det, std::vector<Det>{TpError(0x42, 0x48)});

  // Reason 3: no packet within 125 ticks of the confirmed CTS.
  SetUp();
  CmdtStarted(20);
  Mains(124);
  EXPECT_EQ(g_control.size(), 1u);
  Mains(1);
  EXPECT_EQ(g_control.back(), Abort(3, kCmdtPgn));
  EXPECT_EQ(g_router.back(), "end 1 not ok");
  EXPECT_EQ(g_det, std::vector<Det>{TpError(4, 0x4D)});

  // Reason 3: the CTS never confirmed, and a CTS the interface keeps refusing.
  SetUp();
  Rx(kCmdtCm, Rts(20));
  // Six calls send the CTS, and the hundredth call after that gives up waiting for its
  // confirmation.
  Mains(6 + 100);
  EXPECT_EQ(g_control.back(), Abort(3, kCmdtPgn));
  EXPECT_EQ(g_det, std::vector<Det>{TpError(4, 0x4E)});
  SetUp();
  g_canResult = E_NOT_OK;
  Rx(kCmdtCm, Rts(20));
  // The first attempt falls in call 6 and the abort in call 21, which makes 1 + 14 + 1 = 16
  // recorded frames; index 14 is the last resend.
  Mains(6 + 15);
  ASSERT_EQ(g_control.size(), 16u) << "the CTS, 14 resends and the abort";
  EXPECT_EQ(g_control[14], Cts(2, 1));
  EXPECT_EQ(g_control[15], Abort(3, kCmdtPgn));
  EXPECT_EQ(g_det, std::vector<Det>{TpError(4, 0x4F)});
  EXPECT_EQ(g_router.back(), "end 1 not ok");
}

TEST_F(J1939TpTest, CmdtRestartsOnAnRtsForTheRunningPgnAndEndsOnAnAbort) {
  CmdtStarted(20);
  Rx(kCmdtDt, Dt(1));
  // The running transfer is closed as failed with error 0x4B before the new one of 14 bytes
  // starts, so the upper layer sees an end for each start.
  Rx(kCmdtCm, Rts(14));
  EXPECT_EQ(g_router, (std::vector<std::string>{"start 1 20", "copy 1 7", "end 1 not ok", "start 1 14"}));
  EXPECT_EQ(g_det, std::vector<Det>{TpError(0x42, 0x4B)});
  Rx(kCmdtCm, Abort(1, kCmdtPgn));
  EXPECT_EQ(g_router.back(), "end 1 not ok");
  EXPECT_EQ(g_det.back(), TpError(0x42, 0x30));
  EXPECT_EQ(J1939Tp_Transmit(0, nullptr), E_NOT_OK);
}

TEST_F(J1939TpTest, ServiceMisuseIsReported) {
  Bytes frame = Bam(20);
  PduInfoType info{frame.data(), 8};
  PduInfoType none{nullptr, 8};
  // Valid ids are 0 to 3, so 4 is the first one out of range.
  J1939Tp_RxIndication(4, &info);
  J1939Tp_RxIndication(0, &none);
  J1939Tp_TxConfirmation(7u);  // nothing expected
  EXPECT_EQ(J1939Tp_ReadParameter(0, 0, nullptr), E_NOT_OK);
  J1939Tp_Init();
  // Without a running module even a well-formed BAM is turned away, with error 0x20.
  J1939Tp_MainState = 0u;
  J1939Tp_RxIndication(0, &info);
  // One entry per misuse, in call order: bad id, null data, unexpected confirmation, null result
  // pointer, second initialisation, indication while uninitialised.
  EXPECT_EQ(g_det, (std::vector<Det>{TpError(0x42, 1), TpError(0x42, 2), TpError(0x40, 1), TpError(0x0B, 2),
                                     TpError(1, 0x21), TpError(0x42, 0x20)}));
  EXPECT_TRUE(g_router.empty());
}
