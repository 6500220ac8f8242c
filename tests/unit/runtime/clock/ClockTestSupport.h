// Shared set-up of the clock tests: a known clock state and idle passes on
// a pretend application thread.
#pragma once

#include <gtest/gtest.h>

#include "FakeVm.h"
#include "woboIdle.h"
#include "woboSystemClock.h"
#include "woboVM.h"

struct ClockTest : ::testing::Test {
  void SetUp() override {
    woboSystemClock.Auto();
    woboSystemClock.Resume();
    woboSystemClock.Scale(1);
    woboSystemClock.ManualFreezesOS(false);
    woboSystemClock.FavourFixedInterval(false);  // every timer call counts
    woboLowPowerIdleEnable(1);
    fakevm::SetCanWakeIdle(true);
    (void)woboSystemClock.ManualTicksCompleted();
    fakevm::SetAppThread(false);
    fakevm::SetAppFinished(false);
    fakevm::SetAppRunning(true);
    PassIdle();  // releases a frozen OS
    fakevm::ClearRecords();
  }
  void TearDown() override {
    woboSystemClock.Auto();
    woboSystemClock.Resume();
    PassIdle();
  }
  static woboBoolean PassIdle() {
    fakevm::SetAppThread(true);
    const woboBoolean r = woboRunIdleHandlers();
    fakevm::SetAppThread(false);
    return r;
  }
  static void Timer(int calls) {
    for (int i = 0; i < calls; ++i) woboSystemClockCallback();
  }
};

// Counts its ticks; optionally leaves the clock on its first tick.
struct CountingSubscriber : woboSystemClockSubscriber {
  explicit CountingSubscriber(std::vector<int>* order = nullptr, int tag = 0) : order_(order), tag_(tag) {}
  void Tick() override {
    ++ticks;
    if (order_ != nullptr) order_->push_back(tag_);
    if (leaveOnTick) woboSystemClock.Unsubscribe(this);
  }
  int ticks = 0;
  bool leaveOnTick = false;

 private:
  std::vector<int>* order_;
  int tag_;
};
