// Reception deadline monitoring, counted in calls of Com_MainFunctionRx.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "ComTestEnv.h"
#include "Com_Prv.h"

using namespace comtest;

namespace {

// Runs n main functions (optionally receiving before some of them) and
// returns the 1-based calls in which the named notification was called.
std::vector<int> ExpiriesOf(const std::string& name, int n, const std::function<void(int)>& before = nullptr) {
  std::vector<int> at;
  for (int call = 1; call <= n; ++call) {
    if (before) before(call);
    const int was = CountOf(name);
    Com_MainFunctionRx();
    if (CountOf(name) > was) at.push_back(call);
  }
  return at;
}

const std::vector<uint8> kFrameA = {0x9A, 0xD4, 0x0E, 0x5A, 0x75, 0x42, 0x20, 0x30};

TEST_F(ComTest, FirstTimeoutThenEveryTimeoutPeriod) {
  // First timeout 3, timeout 2, nothing received.
  EXPECT_EQ(ExpiriesOf("TO_RxA", 9), (std::vector<int>{3, 5, 7, 9}));
  for (const Call& c : calls) EXPECT_EQ(c.lockDepth, 0) << c.name;
  // The deadline replaces the signal without update bit; the update-bit signal keeps its value.
  Receive(kRxA, kFrameA);
  EXPECT_EQ(ExpiriesOf("TO_RxA", 3), (std::vector<int>{3}));  // 2 calls after the call that saw it
  EXPECT_EQ(Read<uint8>(kSigU8), 0x55);
  EXPECT_EQ(Read<uint8>(kSigUb), 0x42);
}

TEST_F(ComTest, ReceptionRestartsTheIpduTimer) {
  // Received before calls 1 to 6, then silence: expiry 2 calls after call 6, then every 2.
  const auto at = ExpiriesOf("TO_RxA", 12, [](int call) {
    if (call <= 6) Receive(kRxA, kFrameA);
  });
  EXPECT_EQ(at, (std::vector<int>{8, 10, 12}));
}

TEST_F(ComTest, UpdateBitTimerRunsOnlyFromFramesWithTheBitSet) {
  std::vector<uint8> noUpdate = kFrameA;
  noUpdate[4] &= static_cast<uint8>(~0x04u);
  // First timeout 0: nothing before the first update.
  EXPECT_TRUE(ExpiriesOf("TO_SigUb", 6).empty());
  // Set before call 1, clear before call 3: expiry in the 4th call after call 1, then every 4.
  const auto at = ExpiriesOf("TO_SigUb", 9, [&](int call) {
    if (call == 1) Receive(kRxA, kFrameA);
    if (call == 3) Receive(kRxA, noUpdate);
  });
  EXPECT_EQ(at, (std::vector<int>{5, 9}));
  EXPECT_EQ(Read<uint8>(kSigUb), 0x33);  // replaced by its own timer
}

TEST_F(ComTest, DisablingAndEnablingMonitoringRestartsFromTheFirstTimeout) {
  Com_IpduGroupVector v;
  Com_ClearIpduGroupVector(v);
  for (Com_IpduGroupIdType g : {kG1, kG2, kG3}) Com_SetIpduGroup(v, g, TRUE);
  Com_ReceptionDMControl(v);  // Rx A's only monitoring group 0 off
  EXPECT_TRUE(ExpiriesOf("TO_RxA", 5).empty());
  Com_SetIpduGroup(v, kG0, TRUE);
  Com_ReceptionDMControl(v);
  EXPECT_EQ(ExpiriesOf("TO_RxA", 5), (std::vector<int>{3, 5}));
}

TEST_F(ComTest, DeferredIpduRestartsItsTimerWhenProcessed) {
  // First timeout 0: no deadline before the first reception; timeout 3.
  const auto at = ExpiriesOf("TO_RxDef", 10, [](int call) {
    if (call == 2) Receive(kRxDef, std::vector<uint8>(24, 1));
  });
  EXPECT_EQ(at, (std::vector<int>{5, 8}));
}

TEST_F(ComTest, GroupTimerReplacesTheGroupWithItsInitValues) {
  std::vector<uint8> frame = {0x42, 0x10, 0x00, 0x01, 0x02, 0x78, 0x56, 0xC9};
  Receive(kRxGrp, frame);
  std::array<uint8, 3> arr{};
  (void)Com_ReceiveSignalGroupArray(kGrpArray, arr.data());
  EXPECT_EQ(arr, (std::array<uint8, 3>{0x78, 0x56, 0xC9}));
  calls.clear();
  // Timeout 3: the 3rd call after the first main function that follows the reception.
  EXPECT_EQ(ExpiriesOf("TO_GrpArray", 4), (std::vector<int>{4}));
  (void)Com_ReceiveSignalGroupArray(kGrpArray, arr.data());
  // Only the group signals' bits are replaced; the update bits in byte 7 stay.
  EXPECT_EQ(arr, (std::array<uint8, 3>{0x34, 0x12, 0xC5}));
  // The I-PDU deadline (5 calls after the reception) replaces no group with an update bit.
  EXPECT_EQ(ExpiriesOf("TO_RxGrp", 2), (std::vector<int>{2}));
  (void)Com_ReceiveSignalGroup(kGrpPlain);
  uint8 gs0 = 0;
  Com_ReceiveShadowSignal(0, &gs0);
  EXPECT_EQ(gs0, 0x42);
}

TEST_F(ComTest, DeadlineOfAGatewaySourceQueuesItsIpdu) {
  Receive(kRxGw, {0x0F, 0, 0, 0, 0, 0, 0, 0});
  Com_RxIpduRam_s[kRxGw].RxFlags &= static_cast<uint8>(~0x08u);  // as if the gateway had run
  Com_RxSignalFlag[kSigGw] = 0;
  Com_MainFunctionRx();
  Com_MainFunctionRx();
  EXPECT_EQ(Com_RxSignalFlag[kSigGw] & 0x02u, 0u);
  Com_MainFunctionRx();  // timeout 2 after the call that saw the reception
  EXPECT_EQ(Read<uint8>(kSigGw), 0x44);
  EXPECT_NE(Com_RxSignalFlag[kSigGw] & 0x02u, 0u);
  EXPECT_NE(Com_RxIpduRam_s[kRxGw].RxFlags & 0x08u, 0u);
}

}  // namespace
