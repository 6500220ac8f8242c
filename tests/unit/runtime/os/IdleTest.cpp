// The idle loop over the real call layer: the library gets idle time only in
// the passes in which no idle subscriber had work. The library's entry points
// are recording fakes put into the loader's table.
#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>
#include <vector>

#include "Os.h"
#include "OsNeighbours.h"
#include "woboVM.h"
#include "woboVMLoader.h"

namespace {

struct Library {
  std::vector<wobomillisecond> idleTimes;  // every _IsIdle
  int finishedQueries = 0;
  int finishAtQuery = 0;                   // _IsAppFinished turns true from this query on
  int terminates = 0;
  woboIntPriority ipl = 0;
};
Library library;

// What the idle subscribers report, one value per pass.
std::deque<woboBoolean> subscriberWork;
int subscriberPasses = 0;

// An idle loop that goes on idling long after the run has finished, or
// without asking, would never end: the case fails instead of hanging.
woboBoolean FakeIsIdle(wobomillisecond ms) {
  if (library.idleTimes.size() > 1000u) {
    throw std::runtime_error("the idle loop idles on without end");
  }
  library.idleTimes.push_back(ms);
  return 0;
}
woboBoolean FakeIsAppFinished() {
  if (++library.finishedQueries > library.finishAtQuery + 100) {
    throw std::runtime_error("the idle loop goes on after the run has finished");
  }
  return library.finishedQueries >= library.finishAtQuery ? 1 : 0;
}
void FakeTerminate() { ++library.terminates; }
woboIntPriority FakeGetIPL() { return library.ipl; }
woboIntPriority FakeSetIPL(woboIntPriority level) {
  const woboIntPriority previous = library.ipl;
  library.ipl = level;
  return previous;
}

}  // namespace

extern "C" {
void startApp() {}
void startSlaveCore() {}
woboBoolean woboSystemClock_HasFrozenOS(void) { return 0; }
woboBoolean woboRunIdleHandlers(void) {
  ++subscriberPasses;
  if (subscriberWork.empty()) {
    return 0;
  }
  const woboBoolean work = subscriberWork.front();
  subscriberWork.pop_front();
  return work;
}
}

// The recording library in the loader's table, from a fresh record.
void InstallLibrary() {
  auto& entries = woboloader::entries;
  entries.DLL_IsIdle = FakeIsIdle;
  entries.DLL_IsAppFinished = FakeIsAppFinished;
  entries.DLL_Terminate = FakeTerminate;
  entries.DLL_icuOSGetIPL = FakeGetIPL;
  entries.DLL_icuOSSetIPL = FakeSetIPL;
  library = Library{};
}

TEST(OsIdleLoop, LibraryGetsFiveMillisecondsOnlyWhenNoSubscriberHadWork) {
  InstallLibrary();

  // Six passes: work, none, work, work, none, none. The loop asks whether
  // the application has finished before each pass; the seventh question ends
  // the loop.
  subscriberWork = {1, 0, 1, 1, 0, 0};
  library.finishAtQuery = 7;
  library.ipl = 6;  // left raised: the idle step drops it to task level
  EXPECT_TRUE(Os_Cbk_Idle());

  EXPECT_EQ(6, subscriberPasses);
  EXPECT_EQ((std::vector<wobomillisecond>{5, 5, 5}), library.idleTimes);
  EXPECT_EQ(0u, library.ipl);
  EXPECT_EQ(1, library.terminates);
}

TEST(OsIdleLoop, FinishedRunShutsDownInOrderBeforeItEnds) {
  InstallLibrary();
  library.finishAtQuery = 1;  // finished before the first pass
  osfakes::ResetNeighbours();
  int terminatesSeenByShutdown = -1;
  osfakes::neighbours.orderlyShutdown = [&] { terminatesSeenByShutdown = library.terminates; };

  EXPECT_TRUE(Os_Cbk_Idle());

  EXPECT_EQ(1, osfakes::neighbours.orderlyShutdownCalls);
  EXPECT_EQ(0, terminatesSeenByShutdown) << "the run ended before the shutdown";
  EXPECT_EQ(1, library.terminates);
  EXPECT_TRUE(library.idleTimes.empty());
  osfakes::ResetNeighbours();
}
