// The development error tracer: what is kept, what is dropped, and that the
// buffer is written under the all-interrupts lock while the hook is not.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "Det.h"
#include "Os.h"

namespace {

// The depth rises on suspend and falls on resume, so 0 means that interrupts are not locked. The
// count only rises and tells how often the lock was taken.
int g_lockDepth = 0;
int g_lockCount = 0;
// One call of the hook, with the lock depth at that moment, which shows whether the tracer still
// held the lock.
struct HookCall {
  uint16 module;
  uint8 instance, api, error;
  int lockDepth;
};
std::vector<HookCall> g_hookCalls;

}  // namespace

extern "C" {
// Takes the place of the operating system's lock for the tracer under test: nothing is suspended,
// only counted.
void Os_SuspendAllInterrupts(void) {
  ++g_lockDepth;
  ++g_lockCount;
}
void Os_ResumeAllInterrupts(void) { --g_lockDepth; }
void Det_ErrorSaver(uint16 ModuleId, uint8 InstanceId, uint8 ApiId, uint8 ErrorId) {
  g_hookCalls.push_back({ModuleId, InstanceId, ApiId, ErrorId, g_lockDepth});
}
}

namespace {

class DetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A tracer as after reset: uninitialised, buffer holding old content.
    Det_Initialized_b = FALSE;
    Det_BufferIndex_u16 = 0;
    for (auto& e : Det_ErrorEntryBuffer) {
      // The filler is not zero, so a cleared entry and an untouched one can be told apart.
      e = {0xEEEE, 0xEE, 0xEE, 0xEE};
    }
    g_hookCalls.clear();
    g_lockCount = 0;
  }
  // Checks after each test that every suspend was matched by a resume.
  void TearDown() override { EXPECT_EQ(g_lockDepth, 0); }

  // Copies an entry into a tuple so that one comparison covers all four fields.
  static auto Entry(unsigned i) {
    const auto& e = Det_ErrorEntryBuffer[i];
    return std::make_tuple(e.ModuleId, e.InstanceId, e.ApiId, e.ErrorId);
  }
};

TEST_F(DetTest, ReportsBeforeInitAreDroppedWithoutTrace) {
  // The result is E_OK although the report is dropped, so a caller can't tell from it whether the
  // report was kept.
  EXPECT_EQ(Det_ReportError(50, 0, 10, 2), E_OK);
  const Det_ConfigType config{0};
  Det_Init(&config);  // a configuration is not used: the tracer stays uninitialised
  EXPECT_EQ(Det_Initialized_b, FALSE);
  EXPECT_EQ(Det_ReportError(50, 0, 10, 2), E_OK);

  EXPECT_EQ(Det_BufferIndex_u16, 0u);
  EXPECT_EQ(Entry(0), std::make_tuple(uint16{0xEEEE}, uint8{0xEE}, uint8{0xEE}, uint8{0xEE}));
  EXPECT_TRUE(g_hookCalls.empty());
}

TEST_F(DetTest, InitClearsTheWholeBufferUnderTheLock) {
  Det_Init(nullptr);
  EXPECT_EQ(Det_Initialized_b, TRUE);
  EXPECT_EQ(Det_BufferIndex_u16, 0u);
  // One lock covers the clearing of the whole buffer, not one per entry.
  EXPECT_EQ(g_lockCount, 1);
  for (unsigned i = 0; i < DET_ERROR_BUFFER_SIZE; ++i) {
    EXPECT_EQ(Entry(i), std::make_tuple(uint16{0}, uint8{0}, uint8{0}, uint8{0})) << i;
  }
}

TEST_F(DetTest, KeepsTheFirstTenReportsInOrderAndHooksEveryOne) {
  Det_Init(nullptr);
  // Eleven reports meet ten entries. Each field gets its own series, so swapped fields would show:
  // the last report, i = 10, carries module 310 and error 0x2A.
  for (unsigned i = 0; i < 11; ++i) {
    EXPECT_EQ(Det_ReportError(static_cast<uint16>(300 + i), static_cast<uint8>(i), static_cast<uint8>(0x10 + i),
                              static_cast<uint8>(0x20 + i)),
              E_OK);
  }
  // The index is the next free entry. It stops at 10, which marks the buffer as full.
  EXPECT_EQ(Det_BufferIndex_u16, 10u);
  for (unsigned i = 0; i < DET_ERROR_BUFFER_SIZE; ++i) {
    EXPECT_EQ(Entry(i), std::make_tuple(static_cast<uint16>(300 + i), static_cast<uint8>(i),
                                        static_cast<uint8>(0x10 + i), static_cast<uint8>(0x20 + i)));
  }
  // The eleventh reached the hook only; the hook runs outside the lock.
  ASSERT_EQ(g_hookCalls.size(), 11u);
  EXPECT_EQ(g_hookCalls[10].module, 310u);
  EXPECT_EQ(g_hookCalls[10].error, 0x2Au);
  for (const auto& call : g_hookCalls) {
    EXPECT_EQ(call.lockDepth, 0);
  }
  // Every stored report took the lock once, as did the dropped one.
  EXPECT_EQ(g_lockCount, 1 + 11);
}

TEST_F(DetTest, StartRecordsFromEntryZeroAgainWithoutClearing) {
  Det_Init(nullptr);
  for (unsigned i = 0; i < 10; ++i) {
    // Fills the buffer with modules 1 to 10, so entry i holds i + 1. After the restart only entry
    // 0 changes, and entries 1 to 9 still read 2 to 10.
    Det_ReportError(static_cast<uint16>(i + 1), 1, 2, 3);
  }
  Det_Start();
  EXPECT_EQ(Det_BufferIndex_u16, 0u);
  Det_ReportError(171, 4, 5, 6);
  EXPECT_EQ(Det_BufferIndex_u16, 1u);
  EXPECT_EQ(Entry(0), std::make_tuple(uint16{171}, uint8{4}, uint8{5}, uint8{6}));
  for (unsigned i = 1; i < DET_ERROR_BUFFER_SIZE; ++i) {
    EXPECT_EQ(Entry(i), std::make_tuple(static_cast<uint16>(i + 1), uint8{1}, uint8{2}, uint8{3}));
  }
}

TEST_F(DetTest, RuntimeErrorsAndTransientFaultsAreDiscarded) {
  Det_Init(nullptr);
  EXPECT_EQ(Det_ReportRuntimeError(1, 2, 3, 4), E_OK);
  EXPECT_EQ(Det_ReportTransientFault(1, 2, 3, 4), E_OK);
  EXPECT_EQ(Det_BufferIndex_u16, 0u);
  // These two kinds of report don't reach the hook either, unlike a development error that found
  // the buffer full.
  EXPECT_TRUE(g_hookCalls.empty());
}

}  // namespace
