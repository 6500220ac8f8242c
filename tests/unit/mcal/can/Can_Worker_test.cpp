// The driver with the virtual controllers' worker thread running, as in the
// process: transitions complete while the service waits, written frames are
// confirmed by the worker concurrently with further writes.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "CanFakes.h"
#include "CanTestUtil.h"
#include "Can_Implementation.h"
#include "woboSystemClock.h"

using namespace cantest;

namespace {
// Polls until pred holds or 10 s have passed.
template <class P>
bool WaitFor(P pred) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}
}  // namespace

TEST(CanWithWorker, EveryWrittenFrameIsConfirmedOnce) {
  canfake::StartDevices();
  canfake::SetSpawnMode(1);
  const unsigned spawned = canfake::SpawnCount();
  Can_Init(nullptr);
  ASSERT_EQ(canfake::SpawnCount(), spawned + 1u);
  ASSERT_EQ(Can_SetControllerMode(0, CAN_T_START), CAN_OK);
  ASSERT_EQ(Can_SetControllerMode(1, CAN_T_START), CAN_OK);
  canfake::Clear();

  // Five transmit objects in turn; a frame is written on an object once the
  // previous frame there has been confirmed (as the CAN interface does), while
  // the worker completes the others.
  constexpr unsigned kFrames = 2000;
  const Can_HwHandleType handles[] = {50, 51, 53, 52, 59};
  static std::vector<unsigned> confirmations;
  confirmations.assign(kFrames, 0);
  canfake::SetTxConfirmationHook([](PduIdType id) {
    if (id < confirmations.size()) ++confirmations[id];
  });
  for (unsigned i = 0; i < kFrames; ++i) {
    if (i >= 5) {
      ASSERT_TRUE(WaitFor([&] {
        Can_MainFunction_Write();
        return confirmations[i - 5] != 0;
      })) << i;
    }
    uint8_t data[8] = {static_cast<uint8_t>(i)};
    const Can_PduType pdu{data, 0x100u + i % 0x100u, static_cast<PduIdType>(i), 1};
    ASSERT_EQ(Can_Write(handles[i % 5], &pdu), CAN_OK) << i;
  }
  ASSERT_TRUE(WaitFor([&] {
    Can_MainFunction_Write();
    for (unsigned i = kFrames - 5; i < kFrames; ++i) {
      if (confirmations[i] == 0) return false;
    }
    return true;
  }));
  for (unsigned i = 0; i < kFrames; ++i) EXPECT_EQ(confirmations[i], 1u) << i;
  EXPECT_EQ(canfake::RaisedOf(canfake::IdOf(kControllerDevices[0]), kEvTx).size(), kFrames / 5 * 3);
  EXPECT_EQ(canfake::RaisedOf(canfake::IdOf(kControllerDevices[1]), kEvTx).size(), kFrames / 5 * 2);
  EXPECT_TRUE(canfake::Calls("Det").empty());

  // Under the directed clock, switched to while the worker may still be in
  // a pass: each frame has gone when its write returns, so the same object
  // takes the next frame at once and one write pass confirms each frame.
  (void)woboSystemClock.Manual(0);
  confirmations.assign(kFrames, 0);
  for (unsigned i = 0; i < kFrames; ++i) {
    uint8_t data[8] = {static_cast<uint8_t>(i)};
    const Can_PduType pdu{data, 0x100u + i % 0x100u, static_cast<PduIdType>(i), 1};
    ASSERT_EQ(Can_Write(handles[i % 2], &pdu), CAN_OK) << i;
    Can_MainFunction_Write();
    ASSERT_EQ(confirmations[i], 1u) << i;
  }
  woboSystemClock.Auto();
}
