// The master clock: modes, scale, strategies, subscribers and rate services.
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "ClockTestSupport.h"
#include "Os.h"
#include "woboVM.h"

namespace {

TEST_F(ClockTest, ScaleThreeTicksOnEveryThirdTimerCall) {
  CountingSubscriber s;
  woboSystemClock.Subscribe(&s);
  woboSystemClock.Scale(3);
  Timer(9);
  EXPECT_EQ(s.ticks, 3);
  woboSystemClock.Scale(0);
  EXPECT_EQ(woboSystemClock.Scale(), 1u) << "0 is taken as 1";
  woboSystemClock.Unsubscribe(&s);
}

TEST_F(ClockTest, FixedIntervalDropsCallsLessThanHalfAMillisecondApart) {
  woboSystemClock.FavourFixedInterval(true);
  EXPECT_TRUE(woboSystemClock.IsFavourFixedInterval());
  uint64_t t = fakevm::TimeMs() + 10;
  fakevm::SetTimeMs(t);
  Timer(1);
  const uint32_t ms = woboSystemClock.MillisecondsCount();
  Timer(3);  // same instant: dropped
  EXPECT_EQ(woboSystemClock.MillisecondsCount(), ms);
  for (int i = 0; i < 4; ++i) {
    fakevm::SetTimeMs(++t);
    Timer(1);
  }
  EXPECT_EQ(woboSystemClock.MillisecondsCount(), ms + 4);
}

// The timer thread's passes, at times the test chooses (nanoseconds on an
// arbitrary base). Each tick raises the OS tick interrupt, which stays
// pending until the test, standing for the application thread, takes it.
struct TickRaiser : woboSystemClockSubscriber {
  void Tick() override {
    ++ticks;
    if (woboOSIsIrqPending(kVector) != 0) ++coalesced;
    woboAction raise{};
    raise.devAction = WOBO_ICU_ACTION_RAISE;
    raise.devEmbeddedData.uVal = kVector;
    (void)woboSendAction(1, &raise);
  }
  static constexpr uint32_t kVector = 2;
  int ticks = 0;
  int coalesced = 0;  // raised again before the previous one was taken
};

constexpr int64_t kMs = 1000000;
constexpr int64_t kBase = 1000000 * kMs;


struct TimerPassTest : ClockTest {
  void SetUp() override {
    ClockTest::SetUp();
    (void)woboSystemClockTimerPass(kBase);  // the strategy's timer starts: first call at kBase + 1 ms
    fakevm::TakeInterrupts();
    woboSystemClock.Subscribe(&raiser);
  }
  void TearDown() override {
    woboSystemClock.Unsubscribe(&raiser);
    ClockTest::TearDown();
  }
  TickRaiser raiser;
};

TEST_F(TimerPassTest, RealTimeCountsEveryElapsedMillisecondOnceCaughtUp) {
  // Passes late by these amounts after the previous one; the application
  // thread takes the interrupt after every pass, as a busy host lets it.
  const uint32_t ms = woboSystemClock.MillisecondsCount();
  int64_t now = kBase;
  for (int64_t late : {1 * kMs, 1 * kMs + 300000, 7 * kMs, int64_t{250000}, 40 * kMs, 3 * kMs}) {
    now += late;
    // One tick per pass, as its interrupt is pending until taken; the
    // passes that follow at once catch the others up.
    int64_t next = 0;
    for (int pass = 0; pass < 100; ++pass) {
      next = woboSystemClockTimerPass(now);
      fakevm::TakeInterrupts();
    }
    const int64_t elapsedMs = (now - kBase) / kMs;
    EXPECT_EQ(raiser.ticks, elapsedMs) << "at " << now - kBase << " ns";
    EXPECT_EQ(next, kBase + (elapsedMs + 1) * kMs) << "the next deadline stays on the grid";
  }
  EXPECT_EQ(woboSystemClock.MillisecondsCount() - ms, static_cast<uint32_t>(raiser.ticks));
  EXPECT_EQ(raiser.coalesced, 0);
}

TEST_F(TimerPassTest, RealTimeHoldsATickBackUntilThePreviousInterruptWasTaken) {
  EXPECT_EQ(woboSystemClockTimerPass(kBase + 1 * kMs), kBase + 2 * kMs);
  EXPECT_EQ(raiser.ticks, 1);
  // Five deadlines passed, the first tick's interrupt not yet taken: a short
  // wait, no tick.
  const int64_t now = kBase + 6 * kMs;
  const int64_t retry = woboSystemClockTimerPass(now);
  EXPECT_GT(retry, now);
  EXPECT_LT(retry, kBase + 7 * kMs);
  EXPECT_EQ(raiser.ticks, 1);
  fakevm::TakeInterrupts();
  (void)woboSystemClockTimerPass(retry);
  EXPECT_EQ(raiser.ticks, 2);
  EXPECT_EQ(raiser.coalesced, 0);
}

TEST_F(TimerPassTest, RealTimeStopsWaitingForAVectorThatARunningApplicationThreadLeaves) {
  // The application thread (here the test's own thread, which the idle
  // passes noted) runs on but does not take the interrupt (a halt): once it
  // has had 100 ms of processor time the timer gives up waiting, then ticks
  // on and catches up.
  int64_t now = kBase + 1 * kMs;
  (void)woboSystemClockTimerPass(now);
  ASSERT_EQ(raiser.ticks, 1);
  int64_t next = woboSystemClockTimerPass(now);
  while (raiser.ticks == 1 && next < kBase + 100000 * kMs) {
    now = next;
    next = woboSystemClockTimerPass(now);
  }
  ASSERT_GT(raiser.ticks, 1);
  EXPECT_EQ(raiser.ticks, (now - kBase) / kMs) << "caught up at once";
  const int64_t later = now + 300 * kMs;
  (void)woboSystemClockTimerPass(later);
  EXPECT_EQ(raiser.ticks, (later - kBase) / kMs) << "the ignored vector holds nothing back";
}

TEST_F(TimerPassTest, RealTimeStopsWaitingWhenTheIdleLoopLeavesTheVectorPending) {
  // The application thread comes through its idle loop (a delivery point)
  // and the vector is still pending: it is masked or below the IPL, and
  // waiting would only stop time.
  int64_t now = kBase + 1 * kMs;
  (void)woboSystemClockTimerPass(now);
  ASSERT_EQ(raiser.ticks, 1);
  now = kBase + 3 * kMs;
  PassIdle();
  EXPECT_GT(woboSystemClockTimerPass(now), now);
  EXPECT_EQ(raiser.ticks, 1) << "one idle pass may have begun before the raise";
  PassIdle();
  (void)woboSystemClockTimerPass(now);
  EXPECT_EQ(raiser.ticks, 3) << "the second pass ends the wait; caught up";
}

TEST_F(TimerPassTest, StrategiesOnALatePass) {
  // FixedInterval: one call, the next 1 ms from now (late calls dropped).
  woboSystemClock.FavourFixedInterval(true);
  fakevm::SetTimeMs(fakevm::TimeMs() + 10);  // the call is not within 0.5 ms of the last
  EXPECT_EQ(woboSystemClockTimerPass(kBase), kBase + 1 * kMs);
  const int ticks = raiser.ticks;
  fakevm::SetTimeMs(fakevm::TimeMs() + 10);
  EXPECT_EQ(woboSystemClockTimerPass(kBase + 10 * kMs), kBase + 11 * kMs);
  EXPECT_EQ(raiser.ticks, ticks + 1);
  // RealTime after a stop longer than a second: starts over from now.
  woboSystemClock.FavourFixedInterval(false);
  (void)woboSystemClockTimerPass(kBase);
  fakevm::TakeInterrupts();
  const int before = raiser.ticks;
  EXPECT_EQ(woboSystemClockTimerPass(kBase + 5000 * kMs), kBase + 5001 * kMs);
  EXPECT_EQ(raiser.ticks, before + 1);
}

TEST_F(ClockTest, PauseStopsTicksButNotMilliseconds) {
  CountingSubscriber s;
  woboSystemClock.Subscribe(&s);
  const uint32_t ticks = woboSystemClock.TickCount();
  const uint32_t ms = woboSystemClock.MillisecondsCount();
  woboSystemClock.Pause();
  Timer(5);
  EXPECT_EQ(woboSystemClock.TickCount(), ticks);
  EXPECT_EQ(s.ticks, 0);
  EXPECT_EQ(woboSystemClock.MillisecondsCount(), ms + 5);
  woboSystemClock.Resume();
  Timer(2);
  EXPECT_EQ(woboSystemClock.TickCount(), ticks + 2);
  fakevm::SetAppRunning(false);
  Timer(2);
  EXPECT_EQ(s.ticks, 2) << "no automatic tick before the run";
  woboSystemClock.Unsubscribe(&s);
}

TEST_F(ClockTest, DirectedTicksOnePerIdlePass) {
  CountingSubscriber s;
  woboSystemClock.Subscribe(&s);
  woboSystemClock.Manual(5);
  EXPECT_TRUE(woboSystemClock.IsManual());
  Timer(10);
  EXPECT_EQ(s.ticks, 0) << "the timer does not tick in directed mode";
  for (int i = 0; i < 5; ++i) EXPECT_EQ(PassIdle(), 1u);
  EXPECT_EQ(s.ticks, 5);
  EXPECT_EQ(woboSystemClock.ManualTicksRemaining(), 0u);
  EXPECT_EQ(PassIdle(), 1u);
  EXPECT_EQ(s.ticks, 5);
  EXPECT_GT(fakevm::LowPowerIdleCalls(), 0u);

  const uint32_t request = woboSystemClock.Manual(0);
  EXPECT_FALSE(woboSystemClock.ManualTicksCompleted()) << "not before the idle loop has settled it";
  EXPECT_FALSE(woboSystemClock.ManualRequestSettled(request));
  PassIdle();  // the clock-control device takes the completion in the same pass
  EXPECT_TRUE(woboSystemClock.ManualRequestSettled(request));
  woboSystemClock.Tick();
  EXPECT_EQ(s.ticks, 6) << "Tick in directed mode ticks at once";
  woboSystemClock.Unsubscribe(&s);
}

// Without the low-power wait a directed clock reports work only while it
// takes a request, so that the idle step waits in the library between
// requests, and every request wakes that wait, also one made as soon as the
// previous one was settled. With the low-power wait, or with a library that
// no request can wake, every directed pass reports work.
TEST_F(ClockTest, DirectedClockLetsTheIdleStepWaitBetweenRequestsWithoutTheLowPowerWait) {
  CountingSubscriber s;
  woboSystemClock.Subscribe(&s);
  woboLowPowerIdleEnable(0);
  unsigned wakes = fakevm::IdleWakes();
  const unsigned lowPower = fakevm::LowPowerIdleCalls();
  const uint32_t first = woboSystemClock.Manual(2);
  EXPECT_EQ(fakevm::IdleWakes(), ++wakes) << "a request ends the idle wait";
  EXPECT_EQ(PassIdle(), 1u);
  EXPECT_EQ(PassIdle(), 1u) << "the last tick, and the request settled";
  EXPECT_EQ(s.ticks, 2);
  EXPECT_TRUE(woboSystemClock.ManualRequestSettled(first));
  EXPECT_EQ(PassIdle(), 0u) << "nothing owed: the idle step waits";
  EXPECT_EQ(PassIdle(), 0u);
  const uint32_t empty = woboSystemClock.Manual(0);
  EXPECT_EQ(fakevm::IdleWakes(), ++wakes);
  EXPECT_EQ(PassIdle(), 1u) << "a request of no ticks is settled";
  EXPECT_TRUE(woboSystemClock.ManualRequestSettled(empty));
  EXPECT_EQ(PassIdle(), 0u);
  // Back to back, as a tool that asks for one request after another: the
  // loop waits once the request is settled, and the next request wakes it.
  const uint32_t next = woboSystemClock.Manual(1);
  EXPECT_EQ(fakevm::IdleWakes(), ++wakes);
  EXPECT_EQ(PassIdle(), 1u) << "its tick, and the request settled";
  EXPECT_TRUE(woboSystemClock.ManualRequestSettled(next));
  EXPECT_EQ(PassIdle(), 0u) << "nothing owed right after a request either";
  EXPECT_EQ(s.ticks, 3);
  EXPECT_EQ(fakevm::LowPowerIdleCalls(), lowPower);

  fakevm::SetCanWakeIdle(false);
  EXPECT_EQ(PassIdle(), 1u) << "no request could end the wait";
  fakevm::SetCanWakeIdle(true);
  woboLowPowerIdleEnable(1);
  woboSystemClock.Manual(0);
  EXPECT_EQ(fakevm::IdleWakes(), wakes) << "the low-power wait ends only at a tool's request";
  EXPECT_EQ(PassIdle(), 1u);
  EXPECT_EQ(PassIdle(), 1u);
  EXPECT_GT(fakevm::LowPowerIdleCalls(), lowPower);
  woboSystemClock.Unsubscribe(&s);
}

TEST_F(ClockTest, DirectedRequestSettlesInThePassOfItsLastTick) {
  CountingSubscriber s;
  woboSystemClock.Subscribe(&s);
  const uint32_t first = woboSystemClock.Manual(2);
  EXPECT_FALSE(woboSystemClock.ManualRequestSettled(first));
  PassIdle();
  EXPECT_FALSE(woboSystemClock.ManualRequestSettled(first)) << "one tick left";
  PassIdle();
  EXPECT_EQ(s.ticks, 2);
  EXPECT_TRUE(woboSystemClock.ManualRequestSettled(first));
  EXPECT_EQ(fakevm::GlobalSectionDepth(), 0);

  const uint32_t second = woboSystemClock.Manual(1);
  EXPECT_EQ(second, first + 1);
  EXPECT_TRUE(woboSystemClock.ManualRequestSettled(first)) << "an earlier request stays settled";
  EXPECT_FALSE(woboSystemClock.ManualRequestSettled(second));
  PassIdle();
  EXPECT_TRUE(woboSystemClock.ManualRequestSettled(second));
  woboSystemClock.Unsubscribe(&s);
}

// The settling pass is a delivery point that waits for another holder of the
// global section: an interrupt that such a holder kept from being delivered
// at the raise runs before the request counts as settled.
TEST_F(ClockTest, SettlingWaitsForAnotherHolderOfTheGlobalSection) {
  fakevm::SetGlobalSectionLock(true);
  const uint32_t request = woboSystemClock.Manual(1);
  woboEnterGlobalUninterruptibleSection();
  std::thread idle([] { PassIdle(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(woboSystemClock.ManualRequestSettled(request)) << "not while the section is held";
  woboLeaveGlobalUninterruptibleSection();
  idle.join();
  EXPECT_TRUE(woboSystemClock.ManualRequestSettled(request));
  fakevm::SetGlobalSectionLock(false);
}

// A request's first tick waits in the same way: an interrupt that a tool
// action raised before the request, and that another holder of the global
// section kept back, runs before the request's ticks do.
TEST_F(ClockTest, FirstTickOfARequestWaitsForAnotherHolderOfTheGlobalSection) {
  CountingSubscriber s;
  woboSystemClock.Subscribe(&s);
  fakevm::SetGlobalSectionLock(true);
  (void)woboSystemClock.Manual(2);
  woboEnterGlobalUninterruptibleSection();
  std::thread idle([] { PassIdle(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(s.ticks, 0) << "no tick while the section is held";
  woboLeaveGlobalUninterruptibleSection();
  idle.join();
  EXPECT_EQ(s.ticks, 1);
  PassIdle();
  EXPECT_EQ(s.ticks, 2);
  fakevm::SetGlobalSectionLock(false);
  woboSystemClock.Unsubscribe(&s);
}

// An automatic tick that passed its mode check before the switch to directed
// mode ends before the directed request starts, so it never lands inside it.
TEST_F(ClockTest, SwitchToDirectedWaitsForAnAutomaticTickUnderWay) {
  struct Blocking : woboSystemClockSubscriber {
    void Tick() override {
      entered = true;
      while (!release) std::this_thread::yield();
    }
    std::atomic<bool> entered{false};
    std::atomic<bool> release{false};
  } blocking;
  woboSystemClock.Subscribe(&blocking);
  std::thread timer([] { woboSystemClockCallback(); });
  while (!blocking.entered) std::this_thread::yield();
  std::atomic<bool> switched{false};
  std::thread tool([&] {
    (void)woboSystemClock.Manual(1);
    switched = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(switched) << "the automatic tick is still under way";
  blocking.release = true;
  timer.join();
  tool.join();
  EXPECT_TRUE(switched);
  woboSystemClock.Unsubscribe(&blocking);
}

// A thread that waits for directed requests (the blocking "EventedDirectTick"
// poll) blocks on the clock's progress word: the settling of a request and
// a switch away from directed ticks wake it. A missing wake leaves the word
// unchanged when the (long) wait times out.
TEST_F(ClockTest, WaitersForProgressWakeWhenARequestSettles) {
  struct Case {
    const char* what;
    void (*act)();
  };
  const Case cases[] = {
      {"the request settles", [] { (void)PassIdle(); }},
      {"the clock goes automatic", [] { woboSystemClock.Auto(); }},
      {"the clock goes idle-ticked", [] { woboSystemClock.IdleTick(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t request = woboSystemClock.Manual(2);
    (void)PassIdle();  // the first tick; the request settles with the second
    ASSERT_FALSE(woboSystemClock.ManualRequestSettled(request));
    const uint32_t seen = woboSystemClock.ProgressCount();
    std::atomic<bool> woken{false};
    std::thread waiter([&] {
      woboSystemClock.WaitForProgress(seen, 120000);
      woken = woboSystemClock.ProgressCount() != seen;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // let it block
    c.act();
    waiter.join();
    EXPECT_TRUE(woken);
    woboSystemClock.Auto();
  }
}

TEST_F(ClockTest, FreezeAfterDirectedRequestAndReleaseOnModeChange) {
  woboSystemClock.ManualFreezesOS(true);
  woboSystemClock.Manual(0);
  PassIdle();
  EXPECT_TRUE(woboSystemClock.HasFrozenOS());
  EXPECT_EQ(fakevm::Ipl(), 19u);
  PassIdle();
  EXPECT_TRUE(woboSystemClock.HasFrozenOS()) << "stays frozen until a mode change";
  woboSystemClock.Auto();
  PassIdle();
  EXPECT_FALSE(woboSystemClock.HasFrozenOS());
  EXPECT_EQ(fakevm::Ipl(), 0u);
}

TEST_F(ClockTest, IdleTickedTicksEveryPass) {
  CountingSubscriber s;
  woboSystemClock.Subscribe(&s);
  woboSystemClock.IdleTick();
  EXPECT_TRUE(woboSystemClock.IsIdleTicked());
  EXPECT_FALSE(woboSystemClock.IsAuto());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(PassIdle(), 1u);
  EXPECT_EQ(s.ticks, 3);
  woboSystemClock.Unsubscribe(&s);
}

TEST_F(ClockTest, IdleHandlersRunOnlyOnTheAppThreadOutsideTasks) {
  woboSystemClock.IdleTick();
  EXPECT_EQ(woboRunIdleHandlers(), 0u) << "not the application thread";
  static const int record = 0;
  Os_RunningTask = reinterpret_cast<TaskType>(&record);
  EXPECT_EQ(PassIdle(), 0u) << "a task is running";
  Os_RunningTask = nullptr;
  fakevm::SetAppFinished(true);
  EXPECT_EQ(PassIdle(), 0u);
  fakevm::SetAppFinished(false);
  EXPECT_EQ(PassIdle(), 1u);
}

TEST_F(ClockTest, SubscriberLeavingDuringTheWalkDoesNotStopTheOthers) {
  std::vector<int> order;
  CountingSubscriber a(&order, 1), b(&order, 2), c(&order, 3);
  woboSystemClock.Subscribe(&c);
  woboSystemClock.Subscribe(&b);
  woboSystemClock.Subscribe(&a);  // head
  a.leaveOnTick = true;
  b.leaveOnTick = true;
  Timer(1);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  Timer(1);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 3}));
  woboSystemClock.Unsubscribe(&c);
}

TEST_F(ClockTest, SubscribingTwiceListsOnceAtTheHead) {
  std::vector<int> order;
  CountingSubscriber a(&order, 1), b(&order, 2);
  const unsigned before = woboSystemClock.SubscriberCount();
  woboSystemClock.Subscribe(&a);
  woboSystemClock.Subscribe(&b);
  woboSystemClock.Subscribe(&a);
  EXPECT_EQ(woboSystemClock.SubscriberCount(), before + 2);
  Timer(1);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  {
    CountingSubscriber gone;
    woboSystemClock.Subscribe(&gone);
  }  // the destructor unsubscribes
  EXPECT_EQ(woboSystemClock.SubscriberCount(), before + 2);
  woboSystemClock.Unsubscribe(&a);
  woboSystemClock.Unsubscribe(&b);
  EXPECT_GE(fakevm::SpawnCount(), 2u) << "timer thread and protector started";
}

TEST_F(ClockTest, CustomTickSourceDerivesItsRate) {
  woboCustomTickSource mhz(1000000);
  woboCustomTickSource slow(250);
  woboSystemClock.Manual(0);
  for (int i = 0; i < 4; ++i) woboSystemClock.Tick();
  const uint64_t n = mhz.TickCount();
  EXPECT_GE(n, 4000u);
  EXPECT_LT(n, 5000u) << "interpolation stays below the next system tick";
  EXPECT_EQ(slow.TickCount(), 1u);
  woboSystemClock.Pause();
  EXPECT_EQ(mhz.TickCount(), 4000u) << "paused: no interpolation";
  woboSystemClock.Resume();
}

TEST_F(ClockTest, ThreadWaitInDirectedModeAtItsRate) {
  woboSystemClock.Manual(0);
  woboThreadWait wait(100);
  std::vector<int> results;
  for (int i = 0; i < 20; ++i) {
    woboSystemClock.Tick();
    results.push_back(wait.WaitForTicks(1));
  }
  int ones = 0;
  for (int r : results) ones += r;
  EXPECT_EQ(ones, 2);
  EXPECT_EQ(results[9], 1);
  EXPECT_EQ(results[19], 1);

  woboThreadWait fast(2000);  // two own ticks per system tick
  woboSystemClock.Tick();
  EXPECT_EQ(fast.WaitForTicks(1), 1);
  EXPECT_EQ(fast.WaitForTicks(1), 1);
  EXPECT_EQ(fast.WaitForTicks(1), 0);
}

TEST_F(ClockTest, ThreadWaitInAutomaticModeFollowsWallTime) {
  woboThreadWait wait(1000);
  const uint64_t start = woboSystemClockNowNs();
  EXPECT_EQ(wait.WaitForTicks(20), 1);
  EXPECT_EQ(wait.WaitForTicks(20), 1);
  const uint64_t elapsedMs = (woboSystemClockNowNs() - start) / 1000000u;
  EXPECT_GE(elapsedMs, 39u);
}

}  // namespace
