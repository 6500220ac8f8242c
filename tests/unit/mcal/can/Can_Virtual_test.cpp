// The virtual controllers on their own, on hardware ids the ECU's
// configuration does not use, with a recording up-call.
#include <gtest/gtest.h>

#include <vector>

#include "CanFakes.h"
#include "Can_Virtual.h"

namespace {

// Keeps the frame's identifier by value, so a record stays readable after the up-call has
// returned.
struct UpCallRecord {
  uint32 context;
  Can_Hwp_Event event;
  Can_HwHandleType handle;
  Can_IdType id;
};
std::vector<UpCallRecord> g_upcalls;

void Record(uint32 context, Can_Hwp_Event event, Can_HwHandleType handle, Can_Hwp_Frame* frame) {
  // An up-call without a frame is stored with id 0, so the event has to be checked to tell it from
  // a frame with identifier 0.
  g_upcalls.push_back({context, event, handle, frame != nullptr ? frame->id : 0u});
}

// One receive object with handle 1 that takes exactly 0x123, as a standard or an extended
// identifier.
const Can_Hwp_RxHwObject kRx[] = {{1, CAN_HWP_RXTYPE_FULL, CAN_HWP_IDTYPE_MIXED, 0x123, 0}};
// The handles are out of order and leave a gap at 11, so a lookup that relied on sorted or
// contiguous handles would fail here.
const Can_Hwp_TxHwObject kTx[] = {{12}, {10}};

Can_Hwp_Frame Frame(Can_IdType id) {
  Can_Hwp_Frame f{};
  f.id = id;
  f.length = 1;
  return f;
}

class CanVirtualTest : public ::testing::Test {
 protected:
  // Hardware 5 cancels lower-priority pending frames, hardware 6 nothing.
  static void SetUpTestSuite() {
    ASSERT_TRUE(Can_Virtual.IsControllerPresent(5));
    // The contexts 55 and 66 come back in the up-calls and show which controller made them.
    Can_Virtual.AddController(5, "five", &Record, 55);
    Can_Virtual.AddController(6, "six", &Record, 66);
    // The two configurations differ only in the first flag, so a difference in behaviour between
    // hardware 5 and 6 comes from it.
    const Can_Hwp_ChannelConfig cancelling{TRUE, FALSE, kRx, 1, kTx, 2};
    const Can_Hwp_ChannelConfig plain{FALSE, FALSE, kRx, 1, kTx, 2};
    Can_Virtual.ConfigureController(5, &cancelling);
    Can_Virtual.ConfigureController(6, &plain);
  }
  void SetUp() override {
    // The controllers are set up once for the suite and keep their state between tests. The stops
    // are followed by a pass that carries them out, and the up-calls of that pass are discarded.
    for (uint32 hw : {5u, 6u}) Can_Virtual.StopController(hw);
    Can_Virtual.ProcessControllers();
    g_upcalls.clear();
  }
  // Starts a controller and makes the pass that completes the start, then drops the up-call for
  // it, so tests count only what they cause themselves.
  static void Run(uint32 hw) {
    Can_Virtual.StartController(hw);
    Can_Virtual.ProcessControllers();
    g_upcalls.clear();
  }
};

TEST_F(CanVirtualTest, PresenceAndUnconfiguredControllers) {
  // 15 and 16 lie on either side of the upper limit of the hardware ids.
  EXPECT_TRUE(Can_Virtual.IsControllerPresent(15));
  EXPECT_FALSE(Can_Virtual.IsControllerPresent(16));
  // Hardware 9 was never configured: every operation does nothing.
  const Can_Hwp_Frame f = Frame(0x1);
  EXPECT_EQ(Can_Virtual.Write(9, 10, &f), CAN_NOT_OK);
  EXPECT_EQ(Can_Virtual.State(9), CAN_HWP_EVENT_STOPPED);
  const Can_Hwp_ChannelConfig empty{FALSE, FALSE, kRx, 0, kTx, 2};
  Can_Virtual.ConfigureController(9, &empty);  // no receive objects: stays unconfigured
  Can_Virtual.StartController(9);
  Can_Virtual.ProcessControllers();
  EXPECT_EQ(Can_Virtual.State(9), CAN_HWP_EVENT_STOPPED);
  EXPECT_TRUE(g_upcalls.empty());
  // The identifier is one that kRx accepts, so the refusal is due to the hardware id alone.
  EXPECT_FALSE(Can_Virtual.ReceiveFrameWrapper(16, 0x123, 1, f.data));
}

TEST_F(CanVirtualTest, WriteChecksHandlesAndLength) {
  Run(6);
  Can_Hwp_Frame f = Frame(0x1);
  EXPECT_EQ(Can_Virtual.Write(6, 11, &f), CAN_NOT_OK);  // inside the range, no object
  // 13 lies above the highest transmit handle, 12.
  EXPECT_EQ(Can_Virtual.Write(6, 13, &f), CAN_NOT_OK);
  // Handle 10 is valid, which leaves the length of 9 as the only reason to refuse.
  f.length = 9;
  EXPECT_EQ(Can_Virtual.Write(6, 10, &f), CAN_NOT_OK);
  // A refused write that had still left a frame pending would show up as a completion in this
  // pass.
  Can_Virtual.ProcessControllers();
  EXPECT_TRUE(g_upcalls.empty());
}

TEST_F(CanVirtualTest, LowerPriorityWriteCancelsThePendingFrameOnlyWhenConfigured) {
  for (uint32 hw : {5u, 6u}) {
    Run(hw);
    const Can_Hwp_Frame pending = Frame(0x200);
    const Can_Hwp_Frame urgent = Frame(0x100);
    ASSERT_EQ(Can_Virtual.Write(hw, 12, &pending), CAN_OK);
    // The lower identifier has the higher priority on CAN, so 0x100 outranks the pending 0x200.
    // Both controllers answer busy; the flag only decides whether 0x200 is then cancelled or sent.
    // The single up-call shows that 0x100 was not queued, so the caller has to write it again.
    EXPECT_EQ(Can_Virtual.Write(hw, 12, &urgent), CAN_BUSY);
    Can_Virtual.ProcessControllers();
    ASSERT_EQ(g_upcalls.size(), 1u) << hw;
    EXPECT_EQ(g_upcalls[0].event, hw == 5 ? CAN_HWP_EVENT_TX_CANCELLED : CAN_HWP_EVENT_TX_COMPLETED);
    EXPECT_EQ(g_upcalls[0].handle, 12u);
    EXPECT_EQ(g_upcalls[0].id, 0x200u);
    EXPECT_EQ(g_upcalls[0].context, hw == 5 ? 55u : 66u);
  }
}

TEST_F(CanVirtualTest, StoppingDropsPendingFramesWithoutCompletion) {
  Run(6);
  const Can_Hwp_Frame f = Frame(0x7);
  ASSERT_EQ(Can_Virtual.Write(6, 10, &f), CAN_OK);
  Can_Virtual.StopController(6);
  Can_Virtual.ProcessControllers();
  // The stop is the only up-call: the accepted frame is reported neither as completed nor as
  // cancelled.
  ASSERT_EQ(g_upcalls.size(), 1u);
  EXPECT_EQ(g_upcalls[0].event, CAN_HWP_EVENT_STOPPED);
  Run(6);
  Can_Virtual.ProcessControllers();
  EXPECT_TRUE(g_upcalls.empty());
}

TEST_F(CanVirtualTest, HeldTransmissionCompletesWhenReleasedAndStateRequestsAreIdempotent) {
  Run(6);
  // While transmission is held, a write is still accepted and the frame stays pending through the
  // pass.
  Can_Virtual.EnableTransmitProcessing(6, false);
  const Can_Hwp_Frame f = Frame(0x8);
  ASSERT_EQ(Can_Virtual.Write(6, 10, &f), CAN_OK);
  Can_Virtual.ProcessControllers();
  EXPECT_TRUE(g_upcalls.empty());
  Can_Virtual.EnableTransmitProcessing(6, true);
  Can_Virtual.StartController(6);  // already running: no up-call
  Can_Virtual.ProcessControllers();
  // A second start that was not ignored would add a RUNNING up-call and make this two.
  ASSERT_EQ(g_upcalls.size(), 1u);
  EXPECT_EQ(g_upcalls[0].event, CAN_HWP_EVENT_TX_COMPLETED);
}

TEST_F(CanVirtualTest, ReceptionIgnoresTheBaudrateAndMixedObjectsTakeBothKinds) {
  Run(6);
  const Can_Hwp_BaudrateConfig slow{125, 1, 1, 1, 1};
  // Changing the rate to 125 while running must not affect the frames injected below.
  Can_Virtual.SetControllerBaudrate(6, &slow);
  const uint8 data[8] = {};
  EXPECT_TRUE(Can_Virtual.ReceiveFrameWrapper(6, 0x123, 8, data));
  EXPECT_TRUE(Can_Virtual.ReceiveFrameWrapper(6, 0x123 | CAN_ID_EXTENDED_FLAG, 8, data));
  EXPECT_FALSE(Can_Virtual.ReceiveFrameWrapper(6, 0x123, 9, data));
  // No pass was made since Run, so reception makes its up-calls before ReceiveFrameWrapper
  // returns. The frame with length 9 added none.
  ASSERT_EQ(g_upcalls.size(), 2u);
  EXPECT_EQ(g_upcalls[0].event, CAN_HWP_EVENT_RX);
  EXPECT_EQ(g_upcalls[0].handle, 1u);
  // The up-call keeps the extended flag in the identifier, which is how a receiver tells the two
  // 0x123 frames apart.
  EXPECT_EQ(g_upcalls[1].id, 0x123u | CAN_ID_EXTENDED_FLAG);
}

}  // namespace
