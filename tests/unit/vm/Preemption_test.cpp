// Asynchronous delivery: raises from other threads preempt the application
// thread wherever it runs, except inside the library or a closed gate.
#include <gtest/gtest.h>
#include <pthread.h>

#include "VmHarness.h"

using namespace vmtest;

namespace {

constexpr int kHold = 50;  // ms a closed gate is watched for a wrong delivery

TEST(Preemption, BusyLoopRunsTheHandlerOncePerRaiseOnTheApplicationThread) {
  VmHarness h(kAsync);
  h.vector(3, 5);
  constexpr int kRaises = 20;
  pthread_t app{};
  std::atomic<int> onApp{0};
  h.during[3] = [&] {
    if (pthread_equal(pthread_self(), app)) onApp.fetch_add(1);
  };
  bool allDelivered = false;
  std::atomic<bool> raiserOk{true};
  h.run([&] {
    app = pthread_self();
    h.m.clearIrqMask(3);
    std::thread raiser([&] {
      for (int i = 1; i <= kRaises; ++i) {
        h.raise(3);
        if (!waitUntil([&] { return h.count(3) >= i; })) raiserOk = false;
      }
    });
    // No library call in this loop: only preemption can deliver.
    allDelivered = spinUntil([&] { return h.count(3) >= kRaises; });
    raiser.join();
  });
  EXPECT_TRUE(allDelivered);
  EXPECT_TRUE(raiserOk);
  EXPECT_EQ(h.count(3), kRaises);
  EXPECT_EQ(onApp.load(), kRaises);
  for (const auto& e : h.log()) {
    if (e.vector == 3) {
      EXPECT_EQ(e.level, 0u);
      EXPECT_EQ(e.ipl, 5u);
    }
  }
}

TEST(Preemption, ClosedGatesHoldTheSignalAndOpeningDelivers) {
  VmHarness h(kAsync);
  h.vector(3, 5);
  int underIpl = -1, afterIpl = -1, underSection = -1, afterSection = -1;
  int underOtherGlobal = -1;
  bool deliveredAfterOtherLeft = false;
  h.run([&] {
    h.m.clearIrqMask(3);

    // IPL at the priority, lowered by the application thread.
    h.m.setIpl(5);
    std::thread([&] { h.raise(3); }).join();
    spinUntil([] { return false; }, kHold);
    underIpl = h.count(3);
    h.m.setIpl(0);
    afterIpl = h.count(3);

    // The core's section.
    h.m.enterSection();
    std::thread([&] { h.raise(3); }).join();
    spinUntil([] { return false; }, kHold);
    underSection = h.count(3);
    h.m.leaveSection();
    afterSection = h.count(3);

    // The global section held by another thread: leaving it there sends
    // the signal to this busy thread.
    std::atomic<int> step{0};
    std::thread holder([&] {
      h.m.enterGlobalSection();
      step = 1;
      waitUntil([&] { return step.load() == 2; });
      h.m.leaveGlobalSection();
    });
    spinUntil([&] { return step.load() == 1; });
    std::thread([&] { h.raise(3); }).join();
    spinUntil([] { return false; }, kHold);
    underOtherGlobal = h.count(3);
    step = 2;
    deliveredAfterOtherLeft = spinUntil([&] { return h.count(3) == 3; });
    holder.join();
  });
  EXPECT_EQ(underIpl, 0);
  EXPECT_EQ(afterIpl, 1);
  EXPECT_EQ(underSection, 1);
  EXPECT_EQ(afterSection, 2);
  EXPECT_EQ(underOtherGlobal, 2);
  EXPECT_TRUE(deliveredAfterOtherLeft);
}

TEST(Preemption, HigherPriorityPreemptsARunningHandler) {
  VmHarness h(kAsync);
  h.vector(1, 3);
  h.vector(2, 7);
  h.vector(4, 2);
  bool nested = false;
  h.during[1] = [&] { nested = spinUntil([&] { return h.count(2) == 1; }); };
  h.run([&] {
    h.m.clearIrqMask(1);
    h.m.clearIrqMask(2);
    h.m.clearIrqMask(4);
    std::thread raiser([&] {
      h.raise(1);
      waitUntil([&] { return h.count(1) == 1; });
      h.raise(4);  // lower than the running handler: waits for it
      h.raise(2);
    });
    spinUntil([&] { return h.count(4) == 1; });
    raiser.join();
  });
  EXPECT_TRUE(nested);
  EXPECT_EQ(h.order(), (std::vector<uint32_t>{1, 2, 102, 101, 4, 104}));
  EXPECT_EQ(h.log()[1].level, 3u);
  EXPECT_EQ(h.log()[1].ipl, 7u);
}

struct Handshake {
  VmHarness* h = nullptr;
  std::atomic<bool> raised{false};
  int countAtEndOfCallback = -1;
};

woboErrType spinningAction(void* tag, const woboAction* action) {
  auto* hs = static_cast<Handshake*>(tag);
  if (action->devAction == 0) return 0;  // control
  // Inside the library: a raise from another thread must wait.
  std::thread([hs] {
    hs->h->raise(3);
    hs->raised = true;
  }).detach();
  waitUntil([hs] { return hs->raised.load(); });
  spinUntil([] { return false; }, kHold);
  hs->countAtEndOfCallback = hs->h->count(3);
  return 0;
}

TEST(Preemption, SignalInsideTheLibraryIsDeliveredOnTheWayOut) {
  VmHarness h(kAsync);
  h.vector(3, 5);
  Handshake hs;
  hs.h = &h;
  const woboDevID dev = h.m.registerDevice("Spinner", "", "", "Go", &spinningAction, nullptr, &hs);
  int rightAfter = -1;
  h.run([&] {
    h.m.clearIrqMask(3);
    woboAction a{};
    a.devAction = 1;
    h.m.sendAction(dev, &a);
    rightAfter = h.count(3);
  });
  EXPECT_EQ(hs.countAtEndOfCallback, 0);
  EXPECT_EQ(rightAfter, 1);
}

TEST(Preemption, IsIdleWakesOnARaiseFromAnotherThread) {
  for (const auto& mode : {kPoints, kAsync}) {
    SCOPED_TRACE(mode[1]);
    VmHarness h(mode);
    h.vector(3, 5);
    woboBoolean result = 0;
    h.run([&] {
      h.m.clearIrqMask(3);
      std::thread raiser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        h.raise(3);
      });
      // Ten minutes: only the raise can end the wait within the test's
      // time limit.
      result = h.m.isIdle(600000);
      raiser.join();
    });
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(h.count(3), 1);
  }
}

}  // namespace
