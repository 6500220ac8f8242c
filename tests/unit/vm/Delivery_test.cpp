// Interrupt delivery at delivery points (deterministic mode).
#include <gtest/gtest.h>

#include "VmHarness.h"

using namespace vmtest;

namespace {

constexpr int kHoldMs = 50;  // how long a held gate is watched for a wrong delivery

struct Gate {
  const char* name;
  std::function<void(VmHarness&)> close;
  std::function<void(VmHarness&)> open;
  bool openDelivers;  // opening is itself a delivery point
};

volatile woboBoolean deferFlag = 0;

TEST(Delivery, EachGateHoldsARaiseUntilItOpens) {
  const std::vector<Gate> gates = {
      {"IPL at the priority", [](VmHarness& h) { h.m.setIpl(5); },
       [](VmHarness& h) { h.m.setIpl(0); }, true},
      {"IPL above the priority", [](VmHarness& h) { h.m.setIpl(12); },
       [](VmHarness& h) { h.m.setIpl(0); }, true},
      {"vector masked", [](VmHarness& h) { h.m.setIrqMask(3); },
       [](VmHarness& h) { h.m.clearIrqMask(3); }, true},
      {"defer variable set",
       [](VmHarness& h) {
         deferFlag = 1;
         h.m.setDeferVar(&deferFlag);
       },
       [](VmHarness&) { deferFlag = 0; }, false},
      {"core section", [](VmHarness& h) { h.m.enterSection(); },
       [](VmHarness& h) { h.m.leaveSection(); }, true},
      {"inner core section left",
       [](VmHarness& h) {
         h.m.enterSection();
         h.m.enterSection();
         h.m.leaveSection();
       },
       [](VmHarness& h) { h.m.leaveSection(); }, true},
      {"global section", [](VmHarness& h) { h.m.enterGlobalSection(); },
       [](VmHarness& h) { h.m.leaveGlobalSection(); }, true},
      {"inner global section left",
       [](VmHarness& h) {
         h.m.enterGlobalSection();
         h.m.enterGlobalSection();
         h.m.leaveGlobalSection();
       },
       [](VmHarness& h) { h.m.leaveGlobalSection(); }, true},
  };

  for (const Gate& gate : gates) {
    SCOPED_TRACE(gate.name);
    VmHarness h;
    h.vector(3, 5);
    int beforeOpen = -1, afterOpen = -1, afterIdle = -1;
    woboIntPriority iplAfter = 99;
    const int rc = h.run([&] {
      h.m.clearIrqMask(3);
      gate.close(h);
      // Raised twice from another thread while held: one delivery.
      std::thread([&] {
        h.raise(3);
        h.raise(3);
      }).join();
      h.m.isIdle(0);
      beforeOpen = h.count(3);
      gate.open(h);
      afterOpen = h.count(3);
      h.m.isIdle(0);
      afterIdle = h.count(3);
      iplAfter = h.m.getIpl();
    });
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(beforeOpen, 0);
    EXPECT_EQ(afterOpen, gate.openDelivers ? 1 : 0);
    EXPECT_EQ(afterIdle, 1);
    EXPECT_EQ(iplAfter, 0u);
    ASSERT_EQ(h.log().size(), 2u);
    EXPECT_EQ(h.log()[0].level, 0u);
    EXPECT_EQ(h.log()[0].ipl, 5u);
  }
  deferFlag = 0;
}

TEST(Delivery, HandlerGetsTheSavedLevelAndTheIplIsRestored) {
  VmHarness h;
  h.vector(4, 6);
  h.during[4] = [&h] { h.m.setIpl(20); };
  // Vector 7 has a priority but no handler: delivery only clears it.
  h.table().vectors[6].priority = 9;
  woboIntPriority iplAfter = 0;
  bool pending7 = true;
  int atEntry = -1;
  // Raised and enabled before the run: nothing is delivered until it runs.
  h.enable(4);
  h.raise(4);
  h.run([&] {
    atEntry = h.count(4);
    h.m.setIpl(2);
    h.m.isIdle(0);
    iplAfter = h.m.getIpl();
    h.m.clearIrqMask(7);
    h.m.setIrqPending(7);
    pending7 = h.m.isIrqPending(7);
  });
  EXPECT_EQ(atEntry, 0);
  EXPECT_EQ(h.count(4), 1);
  ASSERT_EQ(h.log().size(), 2u);
  EXPECT_EQ(h.log()[0].level, 2u);  // the IPL in force when it was taken
  EXPECT_EQ(h.log()[0].ipl, 6u);    // the vector's priority while it runs
  EXPECT_EQ(iplAfter, 2u);          // restored whatever the handler left
  EXPECT_FALSE(pending7);
}

TEST(Delivery, HighestPriorityFirstThenLowestVector) {
  VmHarness h;
  const woboIntPriority prio[] = {0, 3, 7, 7, 1, 9};
  for (uint32_t v = 1; v <= 5; ++v) h.vector(v, prio[v]);
  h.run([&] {
    h.m.setIpl(15);
    for (uint32_t v = 1; v <= 5; ++v) {
      h.m.clearIrqMask(v);
      h.m.setIrqPending(v);
    }
    h.m.setIpl(0);
  });
  EXPECT_EQ(h.order(), (std::vector<uint32_t>{5, 105, 2, 102, 3, 103, 1, 101, 4, 104}));
  for (const auto& e : h.log()) EXPECT_EQ(e.level, 0u);
}

TEST(Delivery, HigherPriorityRaisedInAHandlerNests) {
  VmHarness h;
  h.vector(1, 3);
  h.vector(2, 7);
  h.vector(4, 1);
  h.vector(5, 3);
  h.during[1] = [&h] {
    h.m.setIrqPending(4);  // lower: after the handler
    h.m.setIrqPending(5);  // same priority: after the handler
    h.m.setIrqPending(2);  // higher: at once, nested
  };
  h.run([&] {
    for (uint32_t v : {1u, 2u, 4u, 5u}) h.m.clearIrqMask(v);
    h.m.setIrqPending(1);
  });
  EXPECT_EQ(h.order(), (std::vector<uint32_t>{1, 2, 102, 101, 5, 105, 4, 104}));
  const auto log = h.log();
  EXPECT_EQ(log[1].level, 3u);  // taken at the level of vector 1
  EXPECT_EQ(log[1].ipl, 7u);
  EXPECT_EQ(log[3].ipl, 3u);  // vector 1's level restored after the nested one
  EXPECT_EQ(log[4].level, 0u);
}

TEST(Delivery, IcuActionsFromTheApplicationThreadAreDeliveryPoints) {
  VmHarness h;
  h.vector(8, 4);
  int afterRaise = -1, afterClear = -1;
  h.run([&] {
    h.enable(8);
    h.raise(8);
    afterRaise = h.count(8);
    h.m.setIpl(10);
    h.raise(8);
    h.icu(WOBO_ICU_ACTION_CLEAR, 8);
    h.m.setIpl(0);
    afterClear = h.count(8);
  });
  EXPECT_EQ(afterRaise, 1);
  EXPECT_EQ(afterClear, 1);  // a cleared vector is not delivered
}

// Another thread holds the core's section at a delivery point of the
// application thread's own making: the point waits until that thread has
// left, and the handler has run when the call returns, in either delivery
// mode (before, the thread ran on and got the interrupt later by preemption,
// at a place that depended on the host's scheduling).
TEST(Delivery, PointsWaitForOtherThreadsToLeaveTheCoreOrGlobalSection) {
  struct Point {
    const char* name;
    std::function<void(VmHarness&)> before;  // makes the vector wait for the point alone
    std::function<void(VmHarness&)> point;
    bool underGlobal = true;  // can run while another thread holds the global section
  };
  const std::vector<Point> points = {
      {"raise", [](VmHarness& h) { h.m.clearIrqMask(3); }, [](VmHarness& h) { h.m.setIrqPending(3); }},
      {"enable", [](VmHarness& h) { h.m.setIrqPending(3); }, [](VmHarness& h) { h.m.clearIrqMask(3); }},
      {"IPL lowered",
       [](VmHarness& h) {
         h.m.clearIrqMask(3);
         h.m.setIpl(9);
         h.m.setIrqPending(3);
       },
       [](VmHarness& h) { h.m.setIpl(0); }},
      {"own global section left",
       [](VmHarness& h) {
         h.m.clearIrqMask(3);
         h.m.enterGlobalSection();
         h.m.setIrqPending(3);
       },
       [](VmHarness& h) { h.m.leaveGlobalSection(); },
       false},
      {"idle",
       [](VmHarness& h) {
         h.m.clearIrqMask(3);
         std::thread([&h] { h.raise(3); }).join();
       },
       [](VmHarness& h) { h.m.isIdle(0); }},
  };
  for (const bool global : {false, true}) {
  for (const auto& mode : {kPoints, kAsync}) {
    for (const Point& p : points) {
      if (global && !p.underGlobal) continue;
      SCOPED_TRACE(std::string(p.name) + (mode == kAsync ? ", async" : ", points") +
                   (global ? ", global section" : ", core section"));
      VmHarness h(mode);
      h.vector(3, 5);
      int whileHeld = -1, afterPoint = -1;
      h.run([&] {
        std::atomic<int> step{0};
        std::thread holder([&] {
          global ? h.m.enterGlobalSection() : h.m.enterSection();
          step = 1;
          waitUntil([&] { return step.load() == 2; });
          // Room for a wrong delivery or for the point to return early.
          std::this_thread::sleep_for(std::chrono::milliseconds(kHoldMs));
          whileHeld = h.count(3);
          global ? h.m.leaveGlobalSection() : h.m.leaveSection();
        });
        spinUntil([&] { return step.load() == 1; });
        p.before(h);  // after the holder entered: nothing runs yet
        step = 2;
        p.point(h);
        afterPoint = h.count(3);
        holder.join();
      });
      EXPECT_EQ(whileHeld, 0);
      EXPECT_EQ(afterPoint, 1);
    }
  }
  }
}

// The application thread's own section and other threads' sections are
// counted apart: a stray leave elsewhere does not open the thread's section.
TEST(Delivery, AnotherThreadsLeaveDoesNotOpenTheApplicationThreadsSection) {
  for (const auto& mode : {kPoints, kAsync}) {
    SCOPED_TRACE(mode == kAsync ? "async" : "points");
    VmHarness h(mode);
    h.vector(3, 5);
    int inSection = -1, afterLeave = -1;
    h.run([&] {
      h.m.clearIrqMask(3);
      h.m.enterSection();
      std::thread([&] {
        h.raise(3);
        h.m.leaveSection();  // never entered by this thread
      }).join();
      spinUntil([] { return false; }, kHoldMs);
      h.m.isIdle(0);
      inSection = h.count(3);
      h.m.leaveSection();
      afterLeave = h.count(3);
    });
    EXPECT_EQ(inSection, 0);
    EXPECT_EQ(afterLeave, 1);
  }
}

// The global section is one recursive lock across threads: nested entries by
// the holder, exclusion of all others (a plain counter stays exact), and a
// leave by a thread that does not hold it changes nothing.
TEST(GlobalSection, ExcludesOtherThreadsNestsAndIgnoresAForeignLeave) {
  wobovm::Machine m;
  constexpr int kThreads = 4;
  constexpr int kRounds = 20000;
  long counter = 0;  // guarded by the section only
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        m.enterGlobalSection();
        m.enterGlobalSection();
        const long seen = counter;
        m.leaveGlobalSection();  // still held: the outer level
        counter = seen + 1;
        m.leaveGlobalSection();
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, long{kThreads} * kRounds);

  m.enterGlobalSection();
  std::atomic<bool> entered{false};
  std::thread other([&] {
    m.leaveGlobalSection();  // not the holder: ignored
    m.enterGlobalSection();
    entered = true;
    m.leaveGlobalSection();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(kHoldMs));
  EXPECT_FALSE(entered.load()) << "another thread got in while the section was held";
  m.leaveGlobalSection();
  other.join();
  EXPECT_TRUE(entered.load());
}

}  // namespace
