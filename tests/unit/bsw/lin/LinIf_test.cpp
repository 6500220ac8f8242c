// The LIN interface's schedule engine with this ECU's tables, its sleep and
// wake-up sequences and transceiver services, against the recording driver
// table.
#include <gtest/gtest.h>

#include "LinFakes.h"

namespace {

using Strings = std::vector<std::string>;

// The protected identifier of a 6-bit frame id.
uint8 Parity(uint8 id) {
  // Worked example: id 0x07 has bits 0, 1 and 2 set. p0 = 1^1^1^0 = 1 and p1 = !(1^0^0^0) = 0, so
  // bit 6 is added and the result is 0x47.
  auto bit = [id](int n) { return (id >> n) & 1; };
  const int p0 = bit(0) ^ bit(1) ^ bit(2) ^ bit(4);
  const int p1 = !(bit(1) ^ bit(3) ^ bit(4) ^ bit(5));
  return static_cast<uint8>(id | (p0 << 6) | (p1 << 7));
}

// Reduces a recorded frame to what and when, so that a whole schedule can be compared in one
// expectation.
struct Header {
  uint8 pid;
  uint32 call;
  bool operator==(const Header&) const = default;
};

std::vector<Header> Headers() {
  std::vector<Header> out;
  for (const fake::Frame& f : fake::frames) out.push_back({f.pid, f.call});
  return out;
}

// Lets GoogleTest print a mismatch as, for example, {0x47 @6} instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Header& h) {
  return os << "{0x" << std::hex << int(h.pid) << std::dec << " @" << h.call << "}";
}

class LinIf : public ::testing::Test {
 protected:
  void SetUp() override { fake::InitStack(); }
  // Each suspend of the interrupts must have been matched by a resume by the end of the test.
  void TearDown() override { EXPECT_EQ(fake::lockDepth, 0); }
  // The values the tests expect are 1 for operational, 4 for asleep and 7 while a wake-up waits
  // for its confirmation.
  static uint8 State() { return LinIf_ChnlVar_as[0].ChannelStateFlag_u8; }
};

TEST_F(LinIf, NullScheduleIsSilentThenTable8RunsItsSlots) {
  fake::Tick(5);
  EXPECT_TRUE(fake::frames.empty());
  EXPECT_TRUE(fake::log.empty());
  EXPECT_TRUE(fake::statusCalls.empty());
  EXPECT_EQ(LinIf_ChnlVar_as[0].DelayCount_u8, 0u);

  ASSERT_EQ(LinIf_ScheduleRequest(9u, 8u), E_OK);
  fake::Tick(24);  // calls 6 to 29
  // The slots last 4, 3, 3, 3, 3, 3 and 4 calls, 23 in all. The table therefore starts over in
  // call 6 + 23 = 29, the last one of this run.
  const std::vector<Header> want = {{0x47, 6},  {0x49, 10}, {0x8B, 13}, {0x0D, 16},
                                    {0xCF, 19}, {0x11, 22}, {0x03, 25}, {0x47, 29}};
  EXPECT_EQ(Headers(), want);
  const uint8 lengths[8] = {8, 8, 8, 8, 7, 5, 4, 8};
  for (std::size_t i = 0; i < fake::frames.size() && i < 8u; ++i) {
    const fake::Frame& f = fake::frames[i];
    // Masking with 0x3F strips the two parity bits, which Parity then has to reproduce.
    EXPECT_EQ(f.pid, Parity(f.pid & 0x3Fu)) << i;
    EXPECT_EQ(f.cs, LIN_ENHANCED_CS) << i;
    EXPECT_EQ(f.dl, lengths[i]) << i;
    EXPECT_EQ(f.drc, f.pid == 0x03u ? LIN_MASTER_RESPONSE : LIN_SLAVE_RESPONSE) << i;
  }
  // The master response carries what trigger transmit of PDU 5 left.
  EXPECT_EQ(fake::Hex(fake::frames[6].data), "50 51 52 53");
  // Each status is asked once, in the second call after its header; the
  // driver's LIN_NOT_OK ends it without confirmation or indication.
  EXPECT_EQ(fake::statusCalls, (std::vector<uint32>{8, 12, 15, 18, 21, 24, 27}));
  EXPECT_EQ(fake::log, (Strings{"Sched(9,8)@6", "TrigTx(5)"}));
  EXPECT_TRUE(fake::det.empty());
}

TEST_F(LinIf, StatusIsAskedFromTheSecondCallUntilTheSlotEnds) {
  struct Case {
    Lin_StatusType status;
    std::vector<uint32> queries;
    Strings callbacks;
  };
  std::vector<uint32> busy;
  // The slot lasts 20 calls. Its header goes out in call 1, the first query follows in call 3, and
  // the last one comes in call 21, the same call that sends the next header.
  for (uint32 c = 3; c <= 21; ++c) busy.push_back(c);
  const std::vector<Case> cases = {
      {LIN_TX_BUSY, busy, {}},
      {LIN_TX_OK, {3}, {"TxConf(4)"}},
      {LIN_TX_ERROR, {3}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.status));
    // Clears the status script, so it has to come before the script of this case is set.
    fake::InitStack();
    fake::status = [&c] { return c.status; };
    ASSERT_EQ(LinIf_ScheduleRequest(9u, 3u), E_OK);
    fake::Tick(21);
    EXPECT_EQ(Headers(), (std::vector<Header>{{0x80, 1}, {0xA3, 21}}));
    EXPECT_EQ(fake::statusCalls, c.queries);
    EXPECT_EQ(fake::Only("TxConf"), c.callbacks);
  }
  // A slave answer is handed up with the row's length.
  fake::InitStack();
  static uint8 data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  fake::ConfirmingDriver();
  fake::slaveAnswers.push_back(std::vector<uint8>(data, data + 8));
  ASSERT_EQ(LinIf_ScheduleRequest(9u, 3u), E_OK);
  // The second header goes out in call 21, so call 23 is the first in which its status is asked.
  fake::Tick(23);
  EXPECT_EQ(fake::Only("RxInd"), (Strings{"RxInd(9,8)"}));
}

TEST_F(LinIf, ScheduleSwitching) {
  {
    SCOPED_TRACE("a continuous table switches at the end of the running slot");
    ASSERT_EQ(LinIf_ScheduleRequest(9u, 3u), E_OK);
    fake::Tick(6);
    ASSERT_EQ(LinIf_ScheduleRequest(9u, 1u), E_OK);
    // Call 6 + 15 = 21 is where the 20-call slot ends. The request made after call 6 waits until
    // then.
    fake::Tick(15);
    EXPECT_EQ(Headers(), (std::vector<Header>{{0x80, 1}, {0x42, 21}}));
    EXPECT_EQ(fake::Only("Sched"), (Strings{"Sched(9,3)@1", "Sched(9,1)@21"}));
  }
  {
    SCOPED_TRACE("a run-once table runs once, then the continuous one restarts");
    fake::InitStack();
    ASSERT_EQ(LinIf_ScheduleRequest(9u, 1u), E_OK);
    fake::Tick(1);
    ASSERT_EQ(LinIf_ScheduleRequest(9u, 4u), E_OK);
    fake::Tick(4);
    // Slots of table 1 last two calls, so table 4 takes over in call 3. When it is done, table 1
    // begins again with 0x42 instead of going on with its second row, 0xE2.
    EXPECT_EQ(Headers(), (std::vector<Header>{{0x42, 1}, {0x3C, 3}, {0x42, 5}}));
    ASSERT_EQ(fake::frames.size(), 3u);
    // Frame 0x3C is the LIN master request, which uses the classic checksum over the data alone.
    EXPECT_EQ(fake::frames[1].cs, LIN_CLASSIC_CS);
    EXPECT_EQ(fake::Only("Sched"), (Strings{"Sched(9,1)@1", "Sched(9,4)@3", "Sched(9,0)@5"}));
  }
  {
    SCOPED_TRACE("of two requests the second");
    fake::InitStack();
    ASSERT_EQ(LinIf_ScheduleRequest(9u, 1u), E_OK);
    // Replaces the request that is still waiting, so table 1 is neither run nor confirmed.
    ASSERT_EQ(LinIf_ScheduleRequest(9u, 3u), E_OK);
    fake::Tick(1);
    EXPECT_EQ(Headers(), (std::vector<Header>{{0x80, 1}}));
    EXPECT_EQ(fake::Only("Sched"), (Strings{"Sched(9,3)@1"}));
  }
  {
    SCOPED_TRACE("requesting the running table confirms it without restarting it");
    fake::InitStack();
    ASSERT_EQ(LinIf_ScheduleRequest(9u, 1u), E_OK);
    fake::Tick(1);
    ASSERT_EQ(LinIf_ScheduleRequest(9u, 1u), E_OK);
    fake::Tick(2);
    // The second row, 0xE2, follows in call 3; a restart would have sent 0x42 again.
    EXPECT_EQ(Headers(), (std::vector<Header>{{0x42, 1}, {0xE2, 3}}));
    EXPECT_EQ(fake::Only("Sched"), (Strings{"Sched(9,1)@1", "Sched(9,1)@3"}));
  }
  // The message after << is evaluated only when the expectation fails, so front() is not called on
  // an empty vector.
  EXPECT_TRUE(fake::det.empty()) << fake::det.front();
}

TEST_F(LinIf, RequestsAreCheckedAgainstTheTables) {
  const PduInfoType info = {nullptr, 0u};
  EXPECT_EQ(LinIf_ScheduleRequest(9u, 11u), E_NOT_OK);
  EXPECT_EQ(LinIf_ScheduleRequest(3u, 1u), E_NOT_OK);
  EXPECT_EQ(LinIf_Transmit(0u, &info), E_OK);
  EXPECT_EQ(LinIf_Transmit(7u, &info), E_OK);
  EXPECT_EQ(LinIf_Transmit(8u, &info), E_NOT_OK);
  EXPECT_EQ(LinIf_Transmit(2u, nullptr), E_NOT_OK);
  LinIf_MainFunction(10u);
  // One entry for each refused call, in order. The third field tells the service: 0x05 for
  // schedule requests, 0x04 for transmit, 0x80 for the main function.
  EXPECT_EQ(fake::det, (Strings{"(62,0,0x05,0x51)", "(62,0,0x05,0x20)", "(62,0,0x04,0x30)", "(62,0,0x04,0x40)",
                                "(62,0,0x80,0x20)"}));
  fake::Tick(3);
  EXPECT_TRUE(fake::frames.empty()) << "a transmit request alone sends nothing";
  EXPECT_EQ(LinIf_NetworkHandleToLocalIndex(9u), 0u);
  EXPECT_EQ(LinIf_NetworkHandleToLocalIndex(10u), 0xFFu);
  EXPECT_EQ(LinIf_LocalIndexToNetworkHandle(0u), 9u);
}

TEST_F(LinIf, InitWithoutConfigurationStaysUninitialised) {
  // The fixture has already started both modules, so they are taken down again, the transport
  // before the interface it runs on.
  LinTp_Shutdown();
  LinIf_DeInit();
  LinIf_Init(nullptr);
  EXPECT_EQ(LinIf_Status_u8, 0u);
  EXPECT_EQ(LinIf_ScheduleRequest(9u, 1u), E_NOT_OK);
  LinIf_MainFunction(9u);
  EXPECT_EQ(fake::det, (Strings{"(62,0,0x01,0x40)", "(62,0,0x05,0x00)", "(62,0,0x80,0x00)"}));
  fake::det.clear();
  LinIf_Init(&LinIf_Config);
  LinIf_Init(&LinIf_Config);
  EXPECT_EQ(fake::det, (Strings{"(62,0,0x01,0x10)"}));
  // The second initialisation is reported but leaves the interface running.
  EXPECT_EQ(LinIf_Status_u8, 1u);
}

TEST_F(LinIf, GoToSleepOnTheNullScheduleAndWakeUp) {
  // With the driver's LIN_NOT_OK the channel stays operational.
  ASSERT_EQ(LinIf_GotoSleep(9u), E_OK);
  fake::Tick(3);
  // The sleep command is treated like a header: its status is asked in the second call after it,
  // and that answer decides the confirmation.
  EXPECT_EQ(fake::log, (Strings{"GoToSleep(0)@1", "Gts(9,0)@3"}));
  EXPECT_EQ(fake::statusCalls, (std::vector<uint32>{3}));
  EXPECT_EQ(State(), 1u);

  // A driver that reports sleep: the channel sleeps, a second request
  // confirms at once, schedule requests are refused.
  fake::InitStack();
  fake::status = [] { return static_cast<Lin_StatusType>(LIN_CH_SLEEP); };
  ASSERT_EQ(LinIf_GotoSleep(9u), E_OK);
  fake::Tick(3);
  EXPECT_EQ(State(), 4u);
  EXPECT_EQ(LinIf_GotoSleep(9u), E_OK);
  // Both carry @3 because the second request is confirmed inside LinIf_GotoSleep, without another
  // main-function call.
  EXPECT_EQ(fake::Only("Gts"), (Strings{"Gts(9,1)@3", "Gts(9,1)@3"}));
  EXPECT_EQ(LinIf_ScheduleRequest(9u, 1u), E_NOT_OK);
  EXPECT_EQ(fake::det, (Strings{"(62,0,0x05,0x51)"}));

  // Waking up: the driver's LIN_NOT_OK confirms FALSE in the next call.
  fake::status = nullptr;
  fake::log.clear();
  ASSERT_EQ(LinIf_Wakeup(9u), E_OK);
  EXPECT_EQ(State(), 7u);
  fake::Tick(1);
  EXPECT_EQ(fake::log, (Strings{"DrvWakeup(0)@3", "Wake(9,0)@4"}));
  // A wake-up that was not confirmed puts the channel back to sleep.
  EXPECT_EQ(State(), 4u);
}

TEST_F(LinIf, GoToSleepWaitsForTheRunningSlotAndWakeupWithdrawsIt) {
  ASSERT_EQ(LinIf_ScheduleRequest(9u, 3u), E_OK);
  fake::Tick(1);
  ASSERT_EQ(LinIf_GotoSleep(9u), E_OK);
  // The slot begun in call 1 ends in call 21. The sleep command goes out there in place of the
  // next header, and its confirmation comes in call 23.
  fake::Tick(22);
  EXPECT_EQ(Headers(), (std::vector<Header>{{0x80, 1}}));
  EXPECT_EQ(fake::Only("GoToSleep"), (Strings{"GoToSleep(0)@21"}));
  EXPECT_EQ(fake::Only("Gts"), (Strings{"Gts(9,0)@23"}));

  fake::InitStack();
  EXPECT_EQ(LinIf_Wakeup(9u), E_OK);  // operational: confirmed at once
  ASSERT_EQ(LinIf_GotoSleep(9u), E_OK);
  EXPECT_EQ(LinIf_Wakeup(9u), E_OK);  // withdraws the waiting request
  fake::Tick(4);
  // The single entry belongs to the first wake-up. The second one returns E_OK without a
  // confirmation of its own, and the sleep command is not sent.
  EXPECT_EQ(fake::log, (Strings{"Wake(9,1)@0"}));
}

TEST_F(LinIf, TransceiverServices) {
  EXPECT_EQ(LinIf_SetTrcvMode(9u, 3u), E_NOT_OK);
  EXPECT_EQ(fake::det, (Strings{"(62,0,0x08,0x53)"}));
  EXPECT_EQ(LinIf_SetTrcvMode(9u, LINTRCV_TRCV_MODE_SLEEP), E_OK);
  LinIf_TrcvWakeupReasonType reason = LINIF_TRCV_WU_ERROR;
  // The reason is refused while the transceiver is in sleep mode and becomes available after the
  // switch to normal.
  EXPECT_EQ(LinIf_GetTrcvWakeupReason(9u, &reason), E_NOT_OK);
  EXPECT_EQ(fake::det.back(), "(62,0,0x0A,0x54)");
  EXPECT_EQ(LinIf_SetTrcvMode(9u, LINTRCV_TRCV_MODE_NORMAL), E_OK);
  EXPECT_EQ(LinIf_GetTrcvWakeupReason(9u, &reason), E_OK);
  EXPECT_EQ(reason, LINIF_TRCV_WU_BY_BUS);
  // The transceiver driver is addressed by local index 0, not by network 9, and the rejected mode
  // 3 did not reach it.
  EXPECT_EQ(fake::Only("Trcv"), (Strings{"Trcv(0,2)", "Trcv(0,0)"}));
  EXPECT_EQ(LinIf_SetTrcvMode(8u, LINTRCV_TRCV_MODE_NORMAL), E_NOT_OK);
  EXPECT_EQ(fake::det.back(), "(62,0,0x08,0x20)");
}

}  // namespace
