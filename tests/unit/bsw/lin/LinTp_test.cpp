// The LIN transport protocol in the diagnostic slots of this ECU's tables 6
// (MRF) and 7 (SRF), against a driver that confirms every master response
// and answers slave headers from a script, and a scripted upper layer.
#include <gtest/gtest.h>

#include "LinFakes.h"

namespace {

using Strings = std::vector<std::string>;
using Bytes = std::vector<uint8>;

// Tests that run several cases repeat the two SetUp calls themselves, so that the log, the frames
// and the call numbers start afresh for each case.
class LinTp : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::InitStack();
    fake::ConfirmingDriver();
  }
  void TearDown() override { EXPECT_EQ(fake::lockDepth, 0); }

  // The info points to a single dummy byte whatever the length says. The payload that ends up in
  // the frames comes from fake::txData, so a test that expects data calls Source first.
  static Std_ReturnType Transmit(PduLengthType length, PduIdType id = 0u) {
    uint8 dummy = 0u;
    const PduInfoType info = {&dummy, length};
    return LinTp_Transmit(id, &info);
  }
  // The upper layer's data: bytes 0, 1, 2, ...
  static void Source(std::size_t n) {
    fake::txData.clear();
    for (std::size_t i = 0; i < n; ++i) fake::txData.push_back(static_cast<uint8>(i));
  }
  // Master request frames as sent, with their calls.
  static Strings Mrfs() {
    // The expectations in the loop do not stop the test, but they make every caller check checksum
    // type, direction and length as well. Each entry reads "<8 bytes> @<call>".
    Strings out;
    for (const fake::Frame& f : fake::frames) {
      if (f.pid != 0x3Cu) continue;
      EXPECT_EQ(f.cs, LIN_CLASSIC_CS);
      EXPECT_EQ(f.drc, LIN_MASTER_RESPONSE);
      EXPECT_EQ(f.dl, 8u);
      out.push_back(fake::Hex(f.data) + " @" + std::to_string(f.call));
    }
    return out;
  }
  static std::size_t Srfs() {
    std::size_t n = 0;
    // 0x7D is the protected identifier of the slave response frame, 0x3D with its parity bits. It
    // is unrelated to the node address 0x7D in the first data byte.
    for (const fake::Frame& f : fake::frames) n += f.pid == 0x7Du ? 1u : 0u;
    return n;
  }
  // Ticks until the log has n entries starting with prefix (bounded).
  static void TickUntil(const std::string& prefix, std::size_t n = 1u) {
    // Here n counts all matching entries in the log, not new ones, so waiting for a second
    // indication takes n = 2. Reaching the bound is not a failure in itself; the caller's
    // expectations have to notice it.
    for (int i = 0; i < 3000 && fake::Only(prefix).size() < n; ++i) fake::Tick(1);
  }
  // A request of n bytes in table 6, run to its confirmation.
  static void Request(std::size_t n) {
    Source(n);
    // The table becomes active in the next tick, so the request is already waiting when the first
    // slot starts and its first frame leaves at call 1. A failing ASSERT leaves this helper only,
    // not the calling test.
    ASSERT_EQ(LinIf_ScheduleRequest(9u, 6u), E_OK);
    ASSERT_EQ(Transmit(static_cast<PduLengthType>(n)), E_OK);
    TickUntil("TpTxConf");
  }
};

TEST_F(LinTp, RequestsAreSegmented) {
  struct Case {
    std::size_t length;
    Strings frames;
  };
  // Six bytes still fit a single frame. Twenty need a first frame with length 0x014 and 5 bytes,
  // then consecutive frames of 6, 6 and 3 bytes, the rest filled with FF. A slot takes two calls,
  // hence the odd call numbers.
  const std::vector<Case> cases = {
      {6u, {"7D 06 00 01 02 03 04 05 @1"}},
      {2u, {"7D 02 00 01 FF FF FF FF @1"}},
      {20u,
       {"7D 10 14 00 01 02 03 04 @1", "7D 21 05 06 07 08 09 0A @3", "7D 22 0B 0C 0D 0E 0F 10 @5",
        "7D 23 11 12 13 FF FF FF @7"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    fake::InitStack();
    fake::ConfirmingDriver();
    Request(c.length);
    EXPECT_EQ(Mrfs(), c.frames);
    EXPECT_EQ(fake::Only("TpTxConf"), (Strings{"TpTxConf(0,0)"}));
    // The run-once table ends with the transfer and returns to the NULL
    // schedule; the slave is polled next in an SRF slot.
    fake::Tick(2);
    // The switch falls on the slot after the last frame: one frame gives call 3, four frames give
    // call 9.
    EXPECT_EQ(fake::Only("Sched"), (Strings{"Sched(9,6)@1", "Sched(9,0)@" + std::to_string(c.frames.size() * 2u + 1u)}));
    EXPECT_EQ(LinIf_ChnlVar_as[0].TransmitSRF_u8, 1u);
  }
}

TEST_F(LinTp, TransmitChecksLengthAndId) {
  // The frame format has 12 bits for the length, so 4095 is the largest. A bad length is refused
  // silently, while an unknown id and a null pointer are also reported, which is why fake::det is
  // checked in between.
  EXPECT_EQ(Transmit(4096u), E_NOT_OK);
  EXPECT_EQ(Transmit(0u), E_NOT_OK);
  EXPECT_TRUE(fake::det.empty());
  EXPECT_EQ(Transmit(5u, 1u), E_NOT_OK);
  EXPECT_EQ(LinTp_Transmit(0u, nullptr), E_NOT_OK);
  EXPECT_EQ(fake::det, (Strings{"(62,0,0x41,0x30)", "(62,0,0x41,0x40)"}));
}

TEST_F(LinTp, ANewRequestReplacesTheRunningOneAtTheNextDiagnosticSlot) {
  Source(300);
  ASSERT_EQ(LinIf_ScheduleRequest(9u, 6u), E_OK);
  ASSERT_EQ(Transmit(20u), E_OK);
  fake::Tick(1);
  // With a transfer running, 300 bytes are refused and 255 accepted. The refused call leaves no
  // trace in the log or the frames.
  EXPECT_EQ(Transmit(300u), E_NOT_OK);
  EXPECT_EQ(Transmit(255u), E_OK);
  fake::Tick(2);
  EXPECT_EQ(fake::Only("TpTxConf"), (Strings{"TpTxConf(0,1)"}));
  // The second first frame carries 05 to 09 because the source goes on where the replaced request
  // stopped reading; that request is confirmed with result 1.
  EXPECT_EQ(Mrfs(), (Strings{"7D 10 14 00 01 02 03 04 @1", "7D 10 FF 05 06 07 08 09 @3"}));
}

TEST_F(LinTp, ABusyUpperLayerGetsOneRetryInAOneCallSlot) {
  // The first result serves the first frame, the second the first try at the next one. The retry
  // comes one call later, so that frame moves from call 3 to 4 and the later ones shift with it.
  fake::copyTxResults = {BUFREQ_OK, BUFREQ_E_BUSY};
  Request(20);
  EXPECT_EQ(Mrfs(), (Strings{"7D 10 14 00 01 02 03 04 @1", "7D 21 05 06 07 08 09 0A @4", "7D 22 0B 0C 0D 0E 0F 10 @6",
                             "7D 23 11 12 13 FF FF FF @8"}));
  EXPECT_EQ(fake::Only("TpTxConf"), (Strings{"TpTxConf(0,0)"}));

  fake::InitStack();
  fake::ConfirmingDriver();
  // A second busy answer in a row uses up the retry: the transfer ends with result 1 after its
  // first frame.
  fake::copyTxResults = {BUFREQ_OK, BUFREQ_E_BUSY, BUFREQ_E_BUSY};
  Request(20);
  EXPECT_EQ(Mrfs(), (Strings{"7D 10 14 00 01 02 03 04 @1"}));
  EXPECT_EQ(fake::Only("TpTxConf"), (Strings{"TpTxConf(0,1)"}));
}

TEST_F(LinTp, DuringARunOnceTransferOnlyTheNullScheduleSwitchesAtOnce) {
  Source(20);
  ASSERT_EQ(LinIf_ScheduleRequest(9u, 6u), E_OK);
  ASSERT_EQ(Transmit(20u), E_OK);
  fake::Tick(1);
  // Table 1 has to wait for all four frames, at calls 1, 3, 5 and 7, and takes over at call 9.
  ASSERT_EQ(LinIf_ScheduleRequest(9u, 1u), E_OK);
  fake::Tick(8);
  EXPECT_EQ(Mrfs().size(), 4u) << "the transfer ends first";
  EXPECT_EQ(fake::Only("Sched"), (Strings{"Sched(9,6)@1", "Sched(9,1)@9"}));
  EXPECT_EQ(fake::frames.back().pid, 0x42u);

  fake::InitStack();
  fake::ConfirmingDriver();
  Source(20);
  ASSERT_EQ(LinIf_ScheduleRequest(9u, 6u), E_OK);
  ASSERT_EQ(Transmit(20u), E_OK);
  fake::Tick(1);
  // The NULL schedule takes over at the next slot, call 3, so the three consecutive frames are
  // never sent.
  ASSERT_EQ(LinIf_ScheduleRequest(9u, 0u), E_OK);
  fake::Tick(8);
  EXPECT_EQ(Mrfs().size(), 1u);
  EXPECT_EQ(fake::Only("Sched"), (Strings{"Sched(9,6)@1", "Sched(9,0)@3"}));
}

TEST_F(LinTp, ResponsesAreCheckedBeforeTheyAreCopied) {
  // An answer of std::nullopt leaves the slave silent in that poll. The room is what the upper
  // layer offers, and received is all it may have been given by the end, including the part before
  // an error.
  struct Case {
    const char* name;
    std::vector<std::optional<Bytes>> answers;
    PduLengthType room;
    Strings indications;
    Bytes received;
  };
  // A first frame announcing 0x00A = 10 bytes, of which it carries five; one consecutive frame has
  // to bring the other five.
  const Bytes ff10 = {0x7D, 0x10, 0x0A, 0, 1, 2, 3, 4};
  // A single frame with the negative response 7F 22 78, where 78 means that the final answer is
  // still to come. It is passed up like any other answer, and reception goes on.
  const Bytes pending = {0x7D, 0x03, 0x7F, 0x22, 0x78, 0xFF, 0xFF, 0xFF};
  const std::vector<Case> cases = {
      {"single frame", {Bytes{0x7D, 0x03, 0x62, 0xF1, 0x90, 0xFF, 0xFF, 0xFF}}, 4095u, {"TpRxInd(0,0)"},
       {0x62, 0xF1, 0x90}},
      {"pending, then the answer",
       {pending, Bytes{0x7D, 0x03, 0x62, 0xF1, 0x90, 0xFF, 0xFF, 0xFF}},
       4095u,
       {"TpRxInd(0,0)", "TpRxInd(0,0)"},
       {0x7F, 0x22, 0x78, 0x62, 0xF1, 0x90}},
      {"a second pending answer", {pending, pending}, 4095u, {"TpRxInd(0,0)", "TpRxInd(0,1)"}, {0x7F, 0x22, 0x78}},
      {"no consecutive frame (Srcf 0)", {ff10, std::nullopt}, 4095u, {"TpRxInd(0,1)"}, {0, 1, 2, 3, 4}},
      {"wrong sequence number", {ff10, Bytes{0x7D, 0x22, 5, 6, 7, 8, 9, 0xFF}}, 4095u, {"TpRxInd(0,5)"}, {0, 1, 2, 3, 4}},
      {"other NAD", {Bytes{0x7E, 0x03, 0x62, 0xF1, 0x90, 0xFF, 0xFF, 0xFF}}, 4095u, {"TpRxInd(0,7)"}, {}},
      {"single frame of 7 bytes", {Bytes{0x7D, 0x07, 1, 2, 3, 4, 5, 6}}, 4095u, {"TpRxInd(0,7)"}, {}},
      {"consecutive frame without first frame", {Bytes{0x7D, 0x21, 1, 2, 3, 4, 5, 6}}, 4095u, {"TpRxInd(0,7)"}, {}},
      {"unknown frame type", {Bytes{0x7D, 0x30, 1, 2, 3, 4, 5, 6}}, 4095u, {"TpRxInd(0,7)"}, {}},
      {"first frame of 20 into 19", {Bytes{0x7D, 0x10, 0x14, 0, 1, 2, 3, 4}}, 19u, {"TpRxInd(0,1)"}, {}},
      {"10 bytes into 10", {ff10, Bytes{0x7D, 0x21, 5, 6, 7, 8, 9, 0xFF}}, 10u, {"TpRxInd(0,0)"},
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake::InitStack();
    fake::ConfirmingDriver();
    // A finished request is what makes the slave be polled, so each case sends one before table 7
    // is started.
    Request(2);
    fake::rxRoom = c.room;
    for (const auto& a : c.answers) fake::slaveAnswers.push_back(a);
    ASSERT_EQ(LinIf_ScheduleRequest(9u, 7u), E_OK);
    TickUntil("TpRxInd", c.indications.size());
    // Runs on after the expected indications, so that a surplus one would show up in the
    // comparison below.
    fake::Tick(4);
    EXPECT_EQ(fake::Only("TpRxInd"), c.indications);
    EXPECT_EQ(fake::rxData, c.received);
    // Once the reception has ended, an MRF slot has nothing to send: the
    // frame buffer holds the slave's answer, not a request.
    const std::size_t before = Mrfs().size();
    ASSERT_EQ(LinIf_ScheduleRequest(9u, 6u), E_OK);
    fake::Tick(6);
    EXPECT_EQ(Mrfs().size(), before);
  }
}

TEST_F(LinTp, AMultiFrameResponseReachesTheRouterByteForByte) {
  // Messages 0, 1, 2, ... of a length whose last consecutive frame holds
  // 1, 2 or 5 bytes (a padded frame) or exactly 6 (a full one), into a
  // buffer with room for all of it.
  for (const std::size_t length : {12u, 13u, 16u, 11u, 17u, 23u}) {
    SCOPED_TRACE(length);
    fake::InitStack();
    fake::ConfirmingDriver();
    Request(2);
    Bytes message;
    // Values from A0 up to B6 for the longest message differ from the FF padding, so a padding
    // byte passed on as data would be seen.
    for (std::size_t i = 0; i < length; ++i) message.push_back(static_cast<uint8>(0xA0u + i));
    fake::slaveAnswers.push_back(Bytes{0x7D, 0x10, static_cast<uint8>(length), message[0], message[1], message[2],
                                       message[3], message[4]});
    uint8 sn = 1u;
    // The first frame took 5 bytes, each further one takes 6. Length 13 gives frames at 5 and 11,
    // the second with 2 bytes and 4 of padding; length 11 gives a single full one and no empty
    // frame after it.
    for (std::size_t at = 5u; at < length; at += 6u, ++sn) {
      Bytes cf = {0x7D, static_cast<uint8>(0x20u | sn)};
      for (std::size_t i = at; i < at + 6u; ++i) cf.push_back(i < length ? message[i] : 0xFFu);
      fake::slaveAnswers.push_back(cf);
    }
    ASSERT_EQ(LinIf_ScheduleRequest(9u, 7u), E_OK);
    TickUntil("TpRxInd");
    EXPECT_EQ(fake::Only("SoR"), (Strings{"SoR(0," + std::to_string(length) + ")"}));
    EXPECT_EQ(fake::Only("TpRxInd"), (Strings{"TpRxInd(0,0)"}));
    EXPECT_EQ(fake::Hex(fake::rxData), fake::Hex(message));
  }
}

TEST_F(LinTp, APendingAnswerExtendsTheResponseTimeTo200Polls) {
  Request(2);
  fake::slaveAnswers.push_back(Bytes{0x7D, 0x03, 0x7F, 0x22, 0x78, 0xFF, 0xFF, 0xFF});
  ASSERT_EQ(LinIf_ScheduleRequest(9u, 7u), E_OK);
  TickUntil("TpRxInd");
  const uint32 answeredAt = fake::call;
  // Two in total: the pending answer already logged the first, and the second reports the end of
  // the wait with result 1.
  TickUntil("TpRxInd", 2u);
  EXPECT_EQ(fake::Only("TpRxInd"), (Strings{"TpRxInd(0,0)", "TpRxInd(0,1)"}));
  // Every poll asks the driver once; the 201st unanswered one ends it.
  std::size_t unanswered = 0;
  for (uint32 c : fake::statusCalls) unanswered += c > answeredAt ? 1u : 0u;
  EXPECT_EQ(unanswered, 201u) << "200 polls without answer are allowed";
  // At least 202 headers: the one the slave answered and the 201 it did not.
  EXPECT_GT(Srfs(), 201u);
}

}  // namespace
