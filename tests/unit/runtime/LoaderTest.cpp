// The loader's pure steps (library path, entry-point resolution, time base)
// and the call layer over a table of fake entry points.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "Neighbours.h"
#include "woboVM.h"
#include "woboVMLoader.h"

namespace {

using woboloader::kPathBufferSize;

// ---------------------------------------------------------------- path

TEST(LibraryPath, BuildsWithinTheBufferOrRefuses) {
  // The name takes 13 characters and the terminator one more, so the longest directory that still
  // fits is kPathBufferSize - 14 characters.
  const std::string name = "/libwoboVM.so";
  const std::size_t longest_dir = kPathBufferSize - 1 - name.size();
  struct Case {
    std::string dir;
    bool fits;
  };
  // The empty directory is refused although its path would fit. The lengths sit on both sides of
  // the limit: longest_dir fills the buffer to its last byte, and one character more must fail. A
  // directory of kPathBufferSize - 1 would fit by itself but leaves no room for the name.
  const Case cases[] = {
      {"/opt/vecu", true},
      {"relative/dir", true},
      {"", false},
      {std::string(longest_dir, 'd'), true},
      {std::string(longest_dir + 1, 'd'), false},
      {std::string(kPathBufferSize - 1, 'd'), false},
      {std::string(kPathBufferSize, 'd'), false},
      {std::string(3 * kPathBufferSize, 'd'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir.size());
    // The buffer, followed by guard bytes that must stay untouched.
    std::vector<char> memory(kPathBufferSize + 64, '#');
    const bool built = woboloader::BuildLibraryPath(memory.data(), kPathBufferSize, c.dir.c_str());
    EXPECT_EQ(built, c.fits);
    if (c.fits) {
      EXPECT_EQ(std::string(memory.data()), c.dir + name);
    } else {
      // The memory starts as '#', so a terminator here proves that a refusal leaves an empty
      // string and not a cut-off path.
      EXPECT_EQ(memory[0], '\0');
    }
    for (std::size_t i = kPathBufferSize; i < memory.size(); ++i) {
      ASSERT_EQ(memory[i], '#') << "written past the buffer at " << i;
    }
  }
  char buf[kPathBufferSize];
  EXPECT_FALSE(woboloader::BuildLibraryPath(buf, sizeof(buf), nullptr));
}

// ---------------------------------------------------------------- resolution

const std::vector<std::string>& EntryNames() {
  // Expanding the entry-point table keeps the names in table order, which the lookup test compares
  // against. Each name carries its leading underscore, as in "_StartCore".
  static const std::vector<std::string> names = {
#define NAME_OF(num, name, ret, params, required) #name,
      WOBOVM_ENTRY_POINTS(NAME_OF)
#undef NAME_OF
  };
  return names;
}

struct FakeLibrary {
  // Names listed here are answered with null, as if the library did not export them.
  std::set<std::string> missing;
  std::vector<std::string> asked;
  std::map<std::string, int> symbols;  // distinct addresses per name
};

// The name is recorded before the check for a missing one, so failed lookups count in asked too.
void* FakeLookup(void* context, const char* name) {
  auto* lib = static_cast<FakeLibrary*>(context);
  lib->asked.emplace_back(name);
  if (lib->missing.count(name) != 0) {
    return nullptr;
  }
  // The first request for a name creates its int. A std::map never moves its elements on
  // insertion, so addresses given out earlier stay valid and differ from name to name.
  return &lib->symbols[name];
}

// Expands to one comparison per table entry. Pasting DLL and "_Start" gives the member DLL_Start.
// A name outside the table returns null, just as an unfilled slot does, so callers pass names from
// EntryNames().
void* SlotOf(const woboloader::EntryPoints& e, const std::string& name) {
#define SLOT_OF(num, nm, ret, params, required) \
  if (name == #nm) return reinterpret_cast<void*>(e.DLL##nm);
  WOBOVM_ENTRY_POINTS(SLOT_OF)
#undef SLOT_OF
  return nullptr;
}

TEST(EntryPoints, ResolvesAllInTableOrderAndOnlyTheEightOptionalMayBeMissing) {
  const std::set<std::string> optional = {
      "_StartCore", "_GetCoreICUID", "_EnterGlobalUninterruptibleSection",
      "_LeaveGlobalUninterruptibleSection", "_AddCore", "_GetCoreID", "_CoreCount", "_WakeIdle"};
  // Pins the size of the table: adding or removing an entry point must be matched here, in the
  // lookup count below and, for an optional one, in the set above.
  ASSERT_EQ(EntryNames().size(), 37u);

  FakeLibrary full;
  woboloader::EntryPoints all;
  EXPECT_TRUE(woboloader::ResolveEntryPoints(FakeLookup, &full, all));
  // Comparing the whole vectors checks the order and also that no name is asked for twice.
  EXPECT_EQ(full.asked, EntryNames());
  for (const std::string& name : EntryNames()) {
    // Since every name has its own address, two slots filled the wrong way round would fail here.
    EXPECT_EQ(SlotOf(all, name), &full.symbols[name]) << name;
  }

  // One run per entry, each with a fresh library that lacks just that name. Resolution may report
  // success only when the missing name is one of the optional ones.
  for (const std::string& name : EntryNames()) {
    SCOPED_TRACE(name);
    FakeLibrary lib;
    lib.missing = {name};
    woboloader::EntryPoints e;
    const bool complete = woboloader::ResolveEntryPoints(FakeLookup, &lib, e);
    EXPECT_EQ(complete, optional.count(name) == 1);
    // Every entry is still looked up, and only the missing one stays null.
    EXPECT_EQ(lib.asked.size(), 37u);
    for (const std::string& other : EntryNames()) {
      EXPECT_EQ(SlotOf(e, other) == nullptr, other == name) << other;
    }
  }
}

// ---------------------------------------------------------------- time base

// Exact reference without wide arithmetic: split the ticks into whole seconds
// and the rest, so that no product leaves 64 bits for the cases below.
std::uint32_t Reference(std::uint64_t ticks, std::uint64_t desired, std::uint64_t per_s) {
  // The whole seconds contribute an exact integer, so only the rest is rounded down. For 200 s and
  // 123456789 ns at 80 MHz: 200 * 80000000 = 16000000000, plus 9876543 from the rest, gives
  // 16009876543, which the cast reduces modulo 2^32 to 3124974655.
  const std::uint64_t seconds = ticks / per_s;
  const std::uint64_t rest = ticks % per_s;
  return static_cast<std::uint32_t>(seconds * desired + rest * desired / per_s);
}

TEST(TimeBase, ScalesExactlyLongAfterThe64BitProductOverflows) {
  constexpr std::uint64_t kNs = 1000000000ull;
  // The values on either side of one second check rounding: at a rate of 1000, kNs - 1 ticks give
  // 999 and kNs ticks give 1000.
  const std::uint64_t elapsed[] = {
      0,
      1,
      kNs - 1,
      kNs,
      120 * kNs,                 // the 64-bit product at 80 MHz has overflowed here
      200 * kNs + 123456789,
      11520 * kNs,               // 3.2 h
      86400 * kNs + 999999999,   // one day
      40ull * 86400 * kNs,       // forty days
  };
  const std::uint32_t rates[] = {80000000u, 1000u};
  for (std::uint32_t rate : rates) {
    for (std::uint64_t t : elapsed) {
      SCOPED_TRACE(testing::Message() << "rate " << rate << " ticks " << t);
      EXPECT_EQ(woboloader::ScaleTicks(t, rate, kNs), Reference(t, rate, kNs));
    }
  }
  // The 120 s case is beyond what a signed 64-bit product holds.
  EXPECT_GT(static_cast<unsigned __int128>(120 * kNs) * 80000000u,
            static_cast<unsigned __int128>(std::numeric_limits<std::int64_t>::max()));
  // Other counter rates.
  EXPECT_EQ(woboloader::ScaleTicks(10000000ull * 3600 * 5, 80000000u, 10000000ull),
            Reference(10000000ull * 3600 * 5, 80000000u, 10000000ull));
  // A counter rate of zero must yield 0 instead of a division by zero.
  EXPECT_EQ(woboloader::ScaleTicks(123, 1000u, 0), 0u);
}

TEST(TimeBase, GrowsAtTheRequestedRateAcrossTheWholeRun) {
  constexpr std::uint64_t kNs = 1000000000ull;
  constexpr std::uint64_t kMs = 1000000ull;
  // Starting points before and well after the point where a 64-bit product
  // overflows; each step of 1 ms must advance by rate / 1000 (modulo 2^32).
  const std::uint64_t starts[] = {0, 110 * kNs, 115 * kNs, 200 * kNs, 4 * 3600 * kNs,
                                  100ull * 86400 * kNs};
  // At 80 MHz a signed 64-bit product is full after about 115.29 s. Each run covers 10 s, so those
  // starting at 110 s and 115 s both cross that point.
  for (std::uint32_t rate : {80000000u, 1000u}) {
    for (std::uint64_t start : starts) {
      SCOPED_TRACE(testing::Message() << "rate " << rate << " from " << start);
      std::uint32_t previous = woboloader::ScaleTicks(start, rate, kNs);
      for (int step = 1; step <= 10000; ++step) {
        const std::uint32_t now = woboloader::ScaleTicks(start + step * kMs, rate, kNs);
        // Every start is a whole number of milliseconds and both rates are multiples of 1000, so
        // no rounding enters and the step is exactly 80000 or 1. The cast keeps the difference
        // modulo 2^32, so a wrapped count would still compare correctly.
        ASSERT_EQ(static_cast<std::uint32_t>(now - previous), rate / 1000) << "step " << step;
        previous = now;
      }
    }
  }
}

// ---------------------------------------------------------------- call layer

struct Calls {
  int start = 0;
  std::vector<woboUInt> startCore;
  int sectionEnter = 0, sectionLeave = 0;
  int globalEnter = 0, globalLeave = 0;
  int wakeIdle = 0;
  std::vector<woboIntPriority> setIPL;
  // The simulated level: FakeSetIPL replaces it and FakeGetIPL reads it. A test may preset it.
  woboIntPriority ipl = 0;
  std::vector<wobomillisecond> isIdle;
  woboBoolean finished = 0;
  woboBoolean appThread = 0;
  int terminate = 0;
  bool terminateThrows = false;
  woboAppEntry initEntry = nullptr;
  // Stays at -1 until FakeInitialize runs, so an argument count of 0 could be told from no call.
  int initArgc = -1;
  const woboTextPtr* initArgv = nullptr;
  const woboVectorTable* initTable = nullptr;
  woboAppEntry addCoreEntry = nullptr;
};
// The entry points are plain functions without a context argument, so the fakes have to record
// into a global. SetUp resets it before each test.
Calls calls;

woboInt FakeStart() {
  ++calls.start;
  return 0;
}
// The result 7 differs from the -1 and 1 of the fallback, so a test can tell which path answered.
woboInt FakeStartCore(woboUInt core) {
  calls.startCore.push_back(core);
  return 7;
}
// The result depends on the core: 42 for core 2 shows that the argument got through, where the
// fallback gives 1 for any core.
woboDevID FakeGetCoreICUID(woboUInt core) { return static_cast<woboDevID>(40 + core); }
void FakeEnter() { ++calls.sectionEnter; }
void FakeLeave() { ++calls.sectionLeave; }
void FakeGlobalEnter() { ++calls.globalEnter; }
void FakeGlobalLeave() { ++calls.globalLeave; }
// Returns the previous level, so the new one must be stored only after the old one is read.
woboIntPriority FakeSetIPL(woboIntPriority level) {
  calls.setIPL.push_back(level);
  const woboIntPriority old = calls.ipl;
  calls.ipl = level;
  return old;
}
woboIntPriority FakeGetIPL() { return calls.ipl; }
woboBoolean FakeIsIdle(wobomillisecond ms) {
  calls.isIdle.push_back(ms);
  return 0;
}
woboBoolean FakeIsAppFinished() { return calls.finished; }
woboBoolean FakeIsAppThread() { return calls.appThread; }
// Counts before it throws, so the call is still visible when the caller swallows the exception.
void FakeTerminate() {
  ++calls.terminate;
  if (calls.terminateThrows) {
    throw std::runtime_error("terminate");
  }
}
woboErrType FakeInitialize(woboAppEntry entry, int argc, const woboTextPtr* argv,
                           const woboVectorTable* table) {
  calls.initEntry = entry;
  calls.initArgc = argc;
  calls.initArgv = argv;
  calls.initTable = table;
  return 0;
}
woboInt FakeAddCore(woboAppEntry entry, const woboVectorTable*) {
  calls.addCoreEntry = entry;
  return 1;
}
// This and the core count of 2 differ from the fallback answers 0 and 1.
woboUInt FakeGetCoreID() { return 3; }
woboUInt FakeCoreCount() { return 2; }
void FakeWakeIdle() { ++calls.wakeIdle; }

// Installs a table with the required entries this test needs; optional ones
// are added per test. Restores the process's table afterwards.
class CallLayer : public testing::Test {
 protected:
  // The table in use is saved before anything is replaced. The recorded calls and the neighbour
  // fakes are global as well and would otherwise carry over from the previous test.
  void SetUp() override {
    saved_ = woboloader::entries;
    calls = Calls{};
    fakes::neighbours = fakes::Neighbours{};
    woboloader::EntryPoints e;
    e.DLL_Start = FakeStart;
    e.DLL_EnterUninterruptibleSection = FakeEnter;
    e.DLL_LeaveUninterruptibleSection = FakeLeave;
    e.DLL_icuOSSetIPL = FakeSetIPL;
    e.DLL_icuOSGetIPL = FakeGetIPL;
    e.DLL_IsIdle = FakeIsIdle;
    e.DLL_IsAppFinished = FakeIsAppFinished;
    e.DLL_IsAppThread = FakeIsAppThread;
    e.DLL_Terminate = FakeTerminate;
    e.DLL_Initialize = FakeInitialize;
    // Assigning the whole table also removes optional entries that an earlier source had put
    // there.
    woboloader::entries = e;
  }
  void TearDown() override { woboloader::entries = saved_; }

  // Adds the eight optional entries to the table in use, so it must run after SetUp, which would
  // overwrite them.
  static void AddOptionalEntries() {
    auto& e = woboloader::entries;
    e.DLL_StartCore = FakeStartCore;
    e.DLL_GetCoreICUID = FakeGetCoreICUID;
    e.DLL_EnterGlobalUninterruptibleSection = FakeGlobalEnter;
    e.DLL_LeaveGlobalUninterruptibleSection = FakeGlobalLeave;
    e.DLL_AddCore = FakeAddCore;
    e.DLL_GetCoreID = FakeGetCoreID;
    e.DLL_CoreCount = FakeCoreCount;
    e.DLL_WakeIdle = FakeWakeIdle;
  }

 private:
  woboloader::EntryPoints saved_;
};

TEST_F(CallLayer, FallbacksStandInForMissingOptionalEntries) {
  const woboVectorTable table{};
  EXPECT_EQ(woboGetCoreICUID(0), 1);
  EXPECT_EQ(woboGetCoreICUID(3), 1);
  EXPECT_EQ(woboGetCoreID(), 0u);
  EXPECT_EQ(woboCoreCount(), 1u);
  EXPECT_EQ(woboAddCore(&table), 0);

  // Without its own entry, starting a core works for core 0 only, through the plain start entry.
  // Core 1 gets -1 and must not reach that entry. Core 0 yields 1 although FakeStart returns 0, so
  // the fallback does not pass the library's result on.
  EXPECT_EQ(woboStartCore(1), -1);
  EXPECT_EQ(calls.start, 0);
  EXPECT_EQ(woboStartCore(0), 1);
  EXPECT_EQ(calls.start, 1);

  // The global section falls back to the ordinary one, and enter and leave must each be forwarded
  // once to stay balanced.
  woboEnterGlobalUninterruptibleSection();
  EXPECT_EQ(calls.sectionEnter, 1);
  EXPECT_EQ(calls.sectionLeave, 0);
  woboLeaveGlobalUninterruptibleSection();
  EXPECT_EQ(calls.sectionLeave, 1);
  EXPECT_EQ(woboCanWakeIdle(), 0u);
  // The slot for this call is empty, so it must return without calling through it.
  woboWakeIdle();
}

TEST_F(CallLayer, PresentOptionalEntriesAreCalled) {
  AddOptionalEntries();
  const woboVectorTable table{};
  EXPECT_EQ(woboGetCoreICUID(2), 42);
  EXPECT_EQ(woboGetCoreID(), 3u);
  EXPECT_EQ(woboCoreCount(), 2u);
  EXPECT_EQ(woboAddCore(&table), 1);
  EXPECT_EQ(calls.addCoreEntry, &startSlaveCore);
  EXPECT_EQ(woboStartCore(0), 7);
  EXPECT_EQ(woboStartCore(2), 7);
  // Core 0 takes the optional entry as well, so the plain start entry stays unused.
  EXPECT_EQ(calls.startCore, (std::vector<woboUInt>{0, 2}));
  EXPECT_EQ(calls.start, 0);
  woboEnterGlobalUninterruptibleSection();
  woboLeaveGlobalUninterruptibleSection();
  EXPECT_EQ(calls.globalEnter, 1);
  EXPECT_EQ(calls.globalLeave, 1);
  // The ordinary section must not be entered in addition to the global one.
  EXPECT_EQ(calls.sectionEnter, 0);
  EXPECT_EQ(woboCanWakeIdle(), 1u);
  woboWakeIdle();
  EXPECT_EQ(calls.wakeIdle, 1);
}

TEST_F(CallLayer, InitializeHandsOverTheApplicationEntryAndTheArgumentsUnchanged) {
  const char* argv[] = {"vecu", "--vm-port=0", "other", nullptr};
  const woboVectorTable table{};
  woboInitialize(3, argv, &table);
  EXPECT_EQ(calls.initEntry, &startApp);
  EXPECT_EQ(calls.initArgc, 3);
  // Compares the pointer itself, so a copied or filtered argument list would fail even with equal
  // text.
  EXPECT_EQ(calls.initArgv, argv);
  EXPECT_EQ(calls.initTable, &table);
}

TEST_F(CallLayer, TerminateSwallowsAnException) {
  calls.terminateThrows = true;
  EXPECT_NO_THROW(woboTerminate());
  // The count proves that the exception was really raised inside the call.
  EXPECT_EQ(calls.terminate, 1);
}

TEST_F(CallLayer, IdleStepDropsTheIplUnlessFrozenAndIdlesOnlyWithoutWork) {
  struct Case {
    woboBoolean frozen;
    woboIntPriority ipl;
    woboBoolean work;
    bool expectIplDropped;
    bool expectLibraryIdle;
  };
  // The level is set only when it is above 0 and the OS is not frozen: {0, 6, 0} records one
  // change to 0, {1, 6, 0} none. Waiting in the library depends on the work flag alone, so {0, 19,
  // 1} drops the level but does not idle.
  const Case cases[] = {
      {0, 0, 0, false, true},
      {0, 6, 0, true, true},
      {1, 6, 0, false, true},
      {0, 19, 1, true, false},
      {1, 0, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "frozen " << c.frozen << " ipl " << c.ipl << " work "
                                    << c.work);
    // The recorded vectors grow with each call, so every case starts from empty ones.
    calls = Calls{};
    calls.ipl = c.ipl;
    fakes::neighbours = fakes::Neighbours{};
    fakes::neighbours.frozen = c.frozen;
    fakes::neighbours.idleWork = c.work;

    woboIsIdle(5);

    EXPECT_EQ(fakes::neighbours.idleHandlerRuns, 1);
    EXPECT_EQ(calls.setIPL, c.expectIplDropped ? std::vector<woboIntPriority>{0}
                                               : std::vector<woboIntPriority>{});
    EXPECT_EQ(calls.isIdle, c.expectLibraryIdle ? std::vector<wobomillisecond>{5}
                                                : std::vector<wobomillisecond>{});
    EXPECT_EQ(calls.terminate, 0);
  }
}

TEST_F(CallLayer, YieldAndLowPowerIdleHandTimeToTheLibrary) {
  woboYield(3);
  EXPECT_EQ(calls.isIdle, (std::vector<wobomillisecond>{3}));

  // The setting lives outside the fixture's state, so this expects it enabled on entry.
  ASSERT_EQ(woboLowPowerIdleEnabled(), 1u);
  woboLowPowerIdle();
  EXPECT_EQ(calls.isIdle.back(), 4660u);
  woboLowPowerIdleEnable(0);
  EXPECT_EQ(woboLowPowerIdleEnabled(), 0u);
  woboLowPowerIdle();
  EXPECT_EQ(calls.isIdle.size(), 2u);
  // Enabling it again also leaves the setting on for tests that run later in this process.
  woboLowPowerIdleEnable(1);
  woboLowPowerIdle();
  EXPECT_EQ(calls.isIdle.size(), 3u);
  EXPECT_EQ(calls.terminate, 0);
}

// A thread other than the application's leaves the idle hook's shutdown its
// time before it ends a finished run.
TEST_F(CallLayer, FinishedApplicationIsTerminatedAfterFiveSecondsOfAnotherThreadsYield) {
  calls.finished = 1;
  calls.appThread = 0;
  // FakeIsIdle returns at once, so the time measured comes from the yield itself. This is real
  // time: the test takes at least five seconds.
  const auto before = std::chrono::steady_clock::now();
  woboYield(5);
  const auto waited = std::chrono::steady_clock::now() - before;
  EXPECT_EQ(calls.terminate, 1);
  EXPECT_GE(waited, std::chrono::milliseconds(5000));
}

// The OS idle step leaves the end of a finished run to the idle hook, which
// shuts the ECU down first.
TEST_F(CallLayer, IdleStepOfAFinishedRunReturnsWithoutEndingIt) {
  // Same state as in the yield test, finished and on another thread, so only the function called
  // makes the difference.
  calls.finished = 1;
  woboIsIdle(5);
  EXPECT_EQ(calls.terminate, 0);
}

}  // namespace
