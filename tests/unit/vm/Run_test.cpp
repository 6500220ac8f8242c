// Start-up, the end of the run, idling, cores and thread queries.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>

#include "VmHarness.h"

using namespace vmtest;

namespace {

TEST(Run, EntryReturnEndsTheRunAndStartReportsZero) {
  for (bool viaStart : {false, true}) {
    SCOPED_TRACE(viaStart ? "start" : "startCore(0)");
    VmHarness h;
    bool runningInside = false, finishedInside = true;
    const int rc = h.run(
        [&] {
          runningInside = h.m.isAppRunning();
          finishedInside = h.m.isAppFinished();
        },
        {}, viaStart);
    EXPECT_EQ(rc, viaStart ? 0 : 1);
    EXPECT_TRUE(runningInside);
    EXPECT_FALSE(finishedInside);
    EXPECT_TRUE(h.m.isAppFinished());
    EXPECT_FALSE(h.m.isAppRunning());
  }
}

TEST(Run, TerminateFromAnotherThreadEndsItAtOnceAndWakesEveryIdler) {
  VmHarness h;
  woboBoolean otherResult = 9;
  // Ten-minute waits: only the terminate can end them within the test's
  // time limit.
  const int rc = h.run([&] {
    std::thread idler([&] { otherResult = h.m.isIdle(600000); });
    std::thread terminator([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      h.m.terminate();
    });
    while (!h.m.isAppFinished()) h.m.isIdle(600000);
    terminator.join();
    idler.join();
  });
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(otherResult, 0u);
}

TEST(Run, RunLimitEndsTheRun) {
  VmHarness h;
  const auto t0 = Clock::now();
  const int rc = h.run([&] {
    while (!h.m.isAppFinished()) h.m.isIdle(1000);
  }, {"--vm-run-limit-ms=100"});
  const int64_t elapsed = msSince(t0);
  EXPECT_EQ(rc, 1);
  EXPECT_GE(elapsed, 95);
}

TEST(Run, StopSignalFinishesAndTheGraceEndsARunWhoseThreadSpins) {
  VmHarness h;
  std::atomic<bool> release{false};
  bool finishedAfterWake = false, runningAfterWake = true;
  Clock::time_point stoppedAt;
  const int rc = h.run([&] {
    std::thread stopper([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      stoppedAt = Clock::now();
      h.m.stopSignal();
    });
    h.m.isIdle(600000);
    finishedAfterWake = h.m.isAppFinished();
    runningAfterWake = h.m.isAppRunning();
    stopper.join();
    // A trap: spins without ever calling the library again.
    spinUntil([&] { return release.load(); }, 600000);
  }, {"--vm-stop-grace-ms=150"}, false, false);
  const int64_t afterStop = msSince(stoppedAt);
  release = true;
  EXPECT_EQ(rc, 1);
  EXPECT_TRUE(finishedAfterWake);
  EXPECT_FALSE(runningAfterWake);
  EXPECT_GE(afterStop, 145);
}

TEST(Run, SigtermThenTerminateEndsBeforeTheGrace) {
  VmHarness h;
  // A ten-minute grace: only the terminate can end the run within the
  // test's time limit.
  const int rc = h.run([&] {
    std::thread([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      kill(getpid(), SIGTERM);
    }).detach();
    while (!h.m.isAppFinished()) h.m.isIdle(600000);
    h.m.terminate();
  }, {"--vm-stop-grace-ms=600000"});
  EXPECT_EQ(rc, 1);
}

woboErrType acceptAction(void*, const woboAction*) { return 0; }

TEST(Run, IsIdleTimesOutYieldsAndWakesOnToolActions) {
  VmHarness h;
  const woboDevID dev = h.m.registerDevice("Dev", "", "", "Poke", &acceptAction, nullptr, nullptr);
  woboBoolean quiet = 9, yielded = 9, tool = 9, afterTool = 9;
  int64_t quietMs = -1;
  h.run([&] {
    auto t = Clock::now();
    quiet = h.m.isIdle(40);
    quietMs = msSince(t);
    yielded = h.m.isIdle(0);
    std::thread poker([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      woboAction a{};
      a.devAction = 1;
      h.m.toolAction(dev, a);
    });
    // The start of the action may end the wait before the action is
    // counted; the idle loop then waits again and sees it. Ten minutes:
    // only the action can end these waits within the test's time limit.
    tool = h.m.isIdle(600000);
    for (int i = 0; tool == 0 && i < 1000; ++i) tool = h.m.isIdle(600000);
    poker.join();
    afterTool = h.m.isIdle(0);  // seen once only
  });
  EXPECT_EQ(quiet, 0u);
  EXPECT_GE(quietMs, 35);
  EXPECT_EQ(yielded, 0u);
  EXPECT_EQ(tool, 1u);
  EXPECT_EQ(afterTool, 0u);
}

// Whether the thread is asleep in the kernel (state S in its stat line).
bool asleep(pid_t tid) {
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const auto end = line.rfind(')');
  return end != std::string::npos && end + 2 < line.size() && line[end + 2] == 'S';
}

TEST(Run, IdleWaitIgnoresVectorsItCannotDeliver) {
  // Pending and enabled but not deliverable: vector 3 at exactly the IPL and
  // vector 33, which no table can give a priority. The wait must sleep until
  // the tool action, not return at once with nothing delivered.
  for (const auto& mode : {kPoints, kAsync}) {
    SCOPED_TRACE(mode[1]);
    VmHarness h(mode);
    h.vector(3, 5);
    const woboDevID dev = h.m.registerDevice("Dev", "", "", "Poke", &acceptAction, nullptr, nullptr);
    std::atomic<pid_t> tid{0};
    std::atomic<bool> returned{false};
    std::atomic<bool> sent{false};
    bool returnedBeforeAction = true;
    woboBoolean result = 9;
    bool pending3 = false, pending33 = false;
    h.run([&] {
      h.m.setIpl(5);
      for (uint32_t v : {3u, 33u}) {
        h.m.clearIrqMask(v);
        h.m.setIrqPending(v);
      }
      std::thread poker([&] {
        EXPECT_TRUE(waitUntil([&] { return tid.load() != 0; }));
        EXPECT_TRUE(waitUntil([&] { return returned.load() || asleep(tid.load()); }, 60000));
        returnedBeforeAction = returned.load();
        sent = true;
        woboAction a{};
        a.devAction = 1;
        h.m.toolAction(dev, a);
      });
      tid = static_cast<pid_t>(gettid());
      // The start of the action may end the wait before the action is
      // counted; the idle loop then simply waits again and sees it.
      result = h.m.isIdle(600000);
      returned = true;
      while (result == 0 && sent.load()) result = h.m.isIdle(600000);
      poker.join();
      pending3 = h.m.isIrqPending(3);
      pending33 = h.m.isIrqPending(33);
    });
    EXPECT_FALSE(returnedBeforeAction) << "the vectors ended the wait";
    EXPECT_EQ(result, 1u) << "woken by the tool action, not by the vectors";
    EXPECT_EQ(h.count(3), 0);
    EXPECT_TRUE(pending3);
    EXPECT_TRUE(pending33);
  }
}

woboErrType answerState(void*, woboEvent*) { return 0; }

// A poll that starts while the application thread waits in a long idle wait
// ends that wait at once (a blocking poll such as a directed tick waits for
// the application thread); it counts as no tool action.
TEST(Run, IsIdleWakesWhenAToolPollStarts) {
  VmHarness h;
  const woboDevID dev = h.m.registerDevice("Dev", "", "Peek", "", nullptr, &answerState, nullptr);
  woboBoolean polled = 9;
  h.run([&] {
    std::thread poller([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      woboEvent e{};
      e.devEvent = 1;
      h.m.toolState(dev, e);
    });
    // Ten minutes: were the wait not ended by the poll, the test's own
    // time limit would end it first.
    polled = h.m.isIdle(600000);
    poller.join();
  });
  EXPECT_EQ(polled, 0u);
}

// Work handed to the application thread by another thread (a directed tick)
// ends its idle wait as a tool action does: the wait under way at once, or
// else the next one, and it is seen once. The result tells why a wait ended:
// 1 for this work, 0 for its timeout.
TEST(Run, EndIdleWaitEndsTheWaitUnderWayOrTheNextOne) {
  // Twenty seconds: far more than the wake takes on a loaded host, yet a
  // wait that nothing ends runs out here and answers 0, well within the
  // test's time limit.
  constexpr wobomillisecond kLongWait = 20000;
  VmHarness h;
  std::atomic<pid_t> tid{0};
  woboBoolean underWay = 9, next = 9, afterwards = 9;
  h.run([&] {
    std::thread waker([&] {
      EXPECT_TRUE(waitUntil([&] { return tid.load() != 0; }));
      // Asleep in the wait, so that the wake ends it rather than the check
      // before it (which would answer 1 as well).
      EXPECT_TRUE(waitUntil([&] { return asleep(tid.load()); }, 60000));
      h.m.endIdleWait();
    });
    tid = static_cast<pid_t>(gettid());
    underWay = h.m.isIdle(kLongWait);
    waker.join();
    // No wait under way: the next one ends at once.
    h.m.endIdleWait();
    next = h.m.isIdle(kLongWait);
    afterwards = h.m.isIdle(0);
  });
  EXPECT_EQ(underWay, 1u) << "the wait under way ran out its timeout";
  EXPECT_EQ(next, 1u) << "the next wait ran out its timeout";
  EXPECT_EQ(afterwards, 0u) << "the work is seen once";
}

TEST(Run, ThreadQueriesAndTheUserStack) {
  VmHarness h;
  EXPECT_EQ(h.m.userStackBase(), nullptr);
  EXPECT_FALSE(h.m.isAppThread());
  bool app = false, otherApp = true;
  woboUInt core = 9;
  char* base = nullptr;
  char* local = nullptr;
  void* baseFromOther = nullptr;
  woboErrType spawned = 9;
  std::atomic<bool> spawnedRan{false};
  static std::atomic<bool>* ran = nullptr;
  ran = &spawnedRan;
  h.run([&] {
    char marker = 0;
    local = &marker;
    app = h.m.isAppThread();
    core = h.m.coreId();
    base = static_cast<char*>(h.m.userStackBase());
    std::thread([&] {
      otherApp = h.m.isAppThread();
      baseFromOther = h.m.userStackBase();
    }).join();
    spawned = h.m.spawnThread([] { *ran = true; });
    waitUntil([&] { return spawnedRan.load(); });
  });
  EXPECT_TRUE(app);
  EXPECT_FALSE(otherApp);
  EXPECT_EQ(core, 0u);
  ASSERT_NE(base, nullptr);
  EXPECT_LT(base, local);
  EXPECT_GT(local - base, 7 << 20);  // an 8 MiB stack, used from the top
  EXPECT_LT(local - base, 8 << 20);
  EXPECT_EQ(baseFromOther, base);
  EXPECT_EQ(spawned, 0u);
  EXPECT_TRUE(spawnedRan.load());
  EXPECT_EQ(h.m.spawnThread(nullptr), 3u);
}

std::atomic<int> core1Handled{0};
std::atomic<woboUInt> core1SeenIn{99};
std::atomic<woboUInt> core1Entry{99};
wobovm::Machine* core1Machine = nullptr;

void core1Handler(woboAppTag, woboIntPriority) {
  core1SeenIn = core1Machine->coreId();
  core1Handled.fetch_add(1);
}

void core1Main() {
  core1Entry = core1Machine->coreId();
  core1Machine->clearIrqMask(2);  // on this core's controller
  while (!core1Machine->isAppFinished()) core1Machine->isIdle(50);
}

TEST(Run, AddedCoreRunsItsEntryAndTakesItsOwnInterrupts) {
  VmHarness h;
  core1Machine = &h.m;
  woboVectorTable t{};
  t.numVectors = WOBO_MAX_VECTORS;
  t.vectors[1] = {&core1Handler, 4, nullptr};
  ASSERT_EQ(h.m.addCore(&core1Main, &t), 1);
  const woboDevID icu1 = h.m.coreIcuId(1);
  int started = 0, unknown = 0;
  bool handled = false;
  h.run([&] {
    started = h.m.startCore(1);
    unknown = h.m.startCore(7);
    waitUntil([] { return core1Entry.load() != 99; });
    // Enabled on core 1 by its own thread; raised here.
    waitUntil([&] {
      h.icu(WOBO_ICU_ACTION_RAISE, 2, icu1);
      return core1Handled.load() > 0;
    }, 3000);
    handled = core1Handled.load() > 0;
  });
  EXPECT_EQ(started, 1);
  EXPECT_EQ(unknown, -1);
  EXPECT_EQ(core1Entry.load(), 1u);
  EXPECT_TRUE(handled);
  EXPECT_EQ(core1SeenIn.load(), 1u);
  EXPECT_EQ(h.count(2), 0);  // nothing on core 0
}

void idleEntry() {}

TEST(Run, InitialiseOnceWithAnEntry) {
  wobovm::Machine m;
  EXPECT_EQ(m.startCore(0), -1);  // nothing to run yet
  const char* argv[] = {"vecu", "--vm-no-server"};
  EXPECT_EQ(m.initialize(nullptr, 2, argv, nullptr), 3);
  EXPECT_EQ(m.initialize(&idleEntry, 2, argv, nullptr), 0);
  EXPECT_EQ(m.initialize(&idleEntry, 2, argv, nullptr), 3);
  EXPECT_FALSE(m.options().server);
}

}  // namespace
