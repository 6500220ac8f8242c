// The LIN state manager over the LIN interface with this ECU's tables: the
// communication modes without sleep support, schedule requests with their
// confirmation or timeout, and the service checks.
#include <gtest/gtest.h>

#include "LinFakes.h"

namespace {

using Strings = std::vector<std::string>;

class LinSM : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::InitStack();
    LinSm_State = LINSM_UNINIT;
    LinSM_Init(&LinSM_Config);
  }
  void TearDown() override { EXPECT_EQ(fake::lockDepth, 0); }
  // One 10 ms step: two calls of the interface, one of the state manager.
  static void Step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      fake::Tick(2);
      LinSM_MainFunction(9u);
    }
  }
};

TEST_F(LinSM, ServiceChecks) {
  ComM_ModeType mode = 0xFFu;
  EXPECT_EQ(LinSM_RequestComMode(9u, 1u), E_NOT_OK);
  EXPECT_EQ(LinSM_RequestComMode(0u, 2u), E_NOT_OK);
  EXPECT_EQ(LinSM_GetCurrentComMode(9u, nullptr), E_NOT_OK);
  EXPECT_EQ(LinSM_ScheduleRequest(9u, 11u), E_NOT_OK);
  EXPECT_EQ(fake::det, (Strings{"(141,0,0x10,0x30)", "(141,0,0x10,0x20)", "(141,0,0x11,0x40)", "(141,0,0x12,0x30)"}));
  fake::det.clear();
  // Not in full communication: refused without error.
  EXPECT_EQ(LinSM_ScheduleRequest(9u, 3u), E_NOT_OK);
  EXPECT_EQ(LinSM_RequestComMode(9u, 0u), E_NOT_OK);
  EXPECT_EQ(LinSM_GetCurrentComMode(9u, &mode), E_OK);
  EXPECT_EQ(mode, COMM_NO_COMMUNICATION);
  LinSM_Init(&LinSM_Config);
  EXPECT_EQ(fake::det, (Strings{"(141,0,0x01,0x10)"}));
}

TEST_F(LinSM, OnlyTheLinNetworkHandleIsServed) {
  // With the LIN network in full communication, each service on another
  // handle is refused and reported, and leaves the LIN network as it was.
  const NetworkHandleType refused[] = {0u, 1u, 8u, 10u, 11u, 12u, 100u, 254u, 255u};
  for (const NetworkHandleType network : refused) {
    SCOPED_TRACE(int(network));
    SetUp();
    ASSERT_EQ(LinSM_RequestComMode(9u, COMM_FULL_COMMUNICATION), E_OK);
    fake::log.clear();
    ComM_ModeType mode = 0xFFu;
    EXPECT_EQ(LinSM_ScheduleRequest(network, 3u), E_NOT_OK);
    EXPECT_EQ(LinSM_GetCurrentComMode(network, &mode), E_NOT_OK);
    EXPECT_EQ(mode, 0xFFu);
    EXPECT_EQ(LinSM_RequestComMode(network, COMM_NO_COMMUNICATION), E_NOT_OK);
    LinSM_MainFunction(network);
    EXPECT_EQ(fake::det, (Strings{"(141,0,0x12,0x20)", "(141,0,0x11,0x20)", "(141,0,0x10,0x20)"}));
    EXPECT_TRUE(fake::log.empty()) << testing::PrintToString(fake::log);
    EXPECT_EQ(LinIf_GetQueStatus(9u), 1u) << "no schedule request reached the interface";
    // The LIN network is still in full communication and takes a request.
    EXPECT_EQ(LinSM_GetCurrentComMode(9u, &mode), E_OK);
    EXPECT_EQ(mode, COMM_FULL_COMMUNICATION);
    EXPECT_EQ(LinSM_ScheduleRequest(9u, 3u), E_OK);
  }
}

TEST_F(LinSM, FullThenNoCommunicationThroughTheNullSchedule) {
  ASSERT_EQ(LinSM_RequestComMode(9u, COMM_FULL_COMMUNICATION), E_OK);
  EXPECT_EQ(fake::log, (Strings{"ComM(9,2)", "BswMState(9,1)", "Trcv(0,0)"}));
  EXPECT_EQ(LinSM_RequestComMode(9u, COMM_FULL_COMMUNICATION), E_NOT_OK);

  fake::log.clear();
  ASSERT_EQ(LinSM_ScheduleRequest(9u, 8u), E_OK);
  EXPECT_EQ(LinSM_ScheduleRequest(9u, 3u), E_NOT_OK) << "one request at a time";
  Step();
  EXPECT_EQ(fake::log, (Strings{"BswMSched(9,8)@2"}));
  EXPECT_EQ(fake::frames.front().pid, 0x47u);

  fake::log.clear();
  ASSERT_EQ(LinSM_RequestComMode(9u, COMM_NO_COMMUNICATION), E_OK);
  // The NULL schedule is confirmed at the end of the running slot (4 calls);
  // the mode changes in the confirmation.
  Step(2);
  EXPECT_EQ(fake::log, (Strings{"ComM(9,0)", "BswMState(9,2)", "Trcv(0,2)", "BswMSched(9,0)@6"}));
  ComM_ModeType mode = 0xFFu;
  EXPECT_EQ(LinSM_GetCurrentComMode(9u, &mode), E_OK);
  EXPECT_EQ(mode, COMM_NO_COMMUNICATION);
  EXPECT_TRUE(fake::det.empty());
}

TEST_F(LinSM, AnUnconfirmedScheduleEndsAfter50CallsWithThePreviousOne) {
  ASSERT_EQ(LinSM_RequestComMode(9u, COMM_FULL_COMMUNICATION), E_OK);
  ASSERT_EQ(LinSM_ScheduleRequest(9u, 8u), E_OK);
  Step();
  fake::log.clear();
  // The interface's main function no longer runs: nothing confirms.
  ASSERT_EQ(LinSM_ScheduleRequest(9u, 3u), E_OK);
  for (int i = 0; i < 50; ++i) LinSM_MainFunction(9u);
  EXPECT_TRUE(fake::log.empty());
  LinSM_MainFunction(9u);
  EXPECT_EQ(fake::log, (Strings{"BswMSched(9,8)@2"}));
  EXPECT_EQ(LinSM_ScheduleRequest(9u, 3u), E_OK) << "the request is settled";
  // Confirmations nobody waits for are ignored.
  LinSM_GotoSleepConfirmation(9u, TRUE);
  LinSM_WakeUpConfirmation(9u, TRUE);
  EXPECT_EQ(LinSm_RamVar[0].TimeoutFlag & 0x06u, 0u);
}

TEST_F(LinSM, AScheduleBeyondTheLastTableIsRefusedAndTheRunningTableGoesOn) {
  ASSERT_EQ(LinSM_RequestComMode(9u, COMM_FULL_COMMUNICATION), E_OK);
  ASSERT_EQ(LinSM_ScheduleRequest(9u, 8u), E_OK);
  Step();
  fake::log.clear();
  fake::frames.clear();
  // 11 is the number of tables: through the state manager and straight to
  // the interface, whose own check is the last one before its tables.
  EXPECT_EQ(LinSM_ScheduleRequest(9u, 11u), E_NOT_OK);
  EXPECT_EQ(LinIf_ScheduleRequest(9u, 11u), E_NOT_OK);
  EXPECT_EQ(fake::det, (Strings{"(141,0,0x12,0x30)", "(62,0,0x05,0x51)"}));
  EXPECT_EQ(LinIf_GetQueStatus(9u), 1u) << "no schedule request pending";
  // Table 8 runs on; nothing is confirmed or reported.
  Step(12);
  EXPECT_TRUE(fake::Only("BswM").empty() && fake::Only("ComM").empty()) << testing::PrintToString(fake::log);
  ASSERT_FALSE(fake::frames.empty());
  for (const fake::Frame& f : fake::frames) {
    EXPECT_NE(std::string("\x47\x49\x8B\x0D\xCF\x11\x03").find(static_cast<char>(f.pid)), std::string::npos)
        << int(f.pid);
  }
  // The last table, 10, is one below the count: accepted, and it runs.
  fake::frames.clear();
  ASSERT_EQ(LinSM_ScheduleRequest(9u, 10u), E_OK);
  Step(4);
  const Strings reports = fake::Only("BswMSched");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].rfind("BswMSched(9,10)@", 0), 0u) << reports[0];
  ASSERT_FALSE(fake::frames.empty());
  EXPECT_EQ(fake::frames.back().pid, 0x7Du);
  EXPECT_EQ(fake::det.size(), 2u);
}

}  // namespace
