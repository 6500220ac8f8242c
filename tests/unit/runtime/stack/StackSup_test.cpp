// Stack supervision on the configured stack and on test stacks, and the task
// activity counters.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "Os.h"
#include "kvo_MultiStackTrace.h"
#include "kvo_OsCounters.h"

namespace {
int g_lockDepth = 0;
// Never reset, so it holds the deepest nesting since the program began.
int g_maxLockDepth = 0;
}  // namespace

extern "C" {
// Stands in for the OS lock and only counts. A resume without its suspend drives the depth
// negative, which the check after each test on the configured stack also catches.
void Os_SuspendAllInterrupts(void) {
  ++g_lockDepth;
  g_maxLockDepth = std::max(g_maxLockDepth, g_lockDepth);
}
void Os_ResumeAllInterrupts(void) { --g_lockDepth; }
CoreIdType Os_Get_CoreID(void) { return 0; }
}

namespace {

class ConfiguredStack : public ::testing::Test {
 protected:
  void SetUp() override {
    // An empty dynamic entry makes the stack uninitialised again, and the zeroed guard arrays
    // ensure that intact guards can only come from the initialisation.
    kvo_MultiStackTrace_DynStackTable[0] = {};
    std::fill(std::begin(__ghsbegin_stack1), std::end(__ghsbegin_stack1), 0u);
    std::fill(std::begin(__ghsend_stack1), std::end(__ghsend_stack1), 0u);
  }
  void TearDown() override { EXPECT_EQ(g_lockDepth, 0); }
};

TEST_F(ConfiguredStack, RefusesAnUnknownIdAndAnUninitialisedStack) {
  // Recognisable values, to show that a refused query leaves the caller's structure untouched.
  kvo_MultiStackTrace_StackMeas_t meas{0x1234, 0x56};
  EXPECT_EQ(kvo_MultiStackTrace_GetStackInfo(1, &meas), KVO_MULTISTACKTRACE_NOK_ID);
  EXPECT_EQ(kvo_MultiStackTrace_GetStackInfo(0, &meas), KVO_MULTISTACKTRACE_NOK_INIT);
  EXPECT_EQ(kvo_MultiStackTrace_ScanCoreLocalStacks(), KVO_MULTISTACKTRACE_NOK_INIT);
  EXPECT_EQ(meas.FreeSpace, 0x1234u);
  EXPECT_EQ(meas.CheckWordReached, 0x56u);
}

TEST_F(ConfiguredStack, IsMeasuredAfterOneScanStepWithIntactGuards) {
  ASSERT_EQ(kvo_MultiStackTrace_InitCoreLocalStacks(), KVO_MULTISTACKTRACE_OK);
  // The lock was taken, and never nested.
  EXPECT_EQ(g_maxLockDepth, 1);
  kvo_MultiStackTrace_StackMeas_t meas{};
  ASSERT_EQ(kvo_MultiStackTrace_GetStackInfo(0, &meas), KVO_MULTISTACKTRACE_OK);
  EXPECT_EQ(meas.FreeSpace, 0xFFFFFFFFu);  // not measured yet
  EXPECT_EQ(meas.CheckWordReached, 0u);

  // One step completes this measurement, unlike the 64-word test stack below, which needs a step
  // per word.
  ASSERT_EQ(kvo_MultiStackTrace_ScanCoreLocalStacks(), KVO_MULTISTACKTRACE_OK);
  ASSERT_EQ(kvo_MultiStackTrace_GetStackInfo(0, &meas), KVO_MULTISTACKTRACE_OK);
  EXPECT_EQ(meas.FreeSpace, 0u);
  EXPECT_EQ(meas.CheckWordReached, 0u);
  EXPECT_EQ(kvo_MultiStackTrace_ScanAllStacks(), KVO_MULTISTACKTRACE_OK);
}

// Either word of a guard overwritten sets the guard's bit.
TEST_F(ConfiguredStack, AnOverwrittenGuardWordIsReported) {
  struct Case {
    uint32* word;
    uint8 bits;
  };
  const Case cases[] = {
      {&__ghsbegin_stack1[0], 0x01},
      {&__ghsbegin_stack1[1], 0x01},
      {&__ghsend_stack1[0], 0x02},
      {&__ghsend_stack1[1], 0x02},
  };
  for (const Case& c : cases) {
    // Repeated for each case, or the damage of the one before would remain and add its bit.
    ASSERT_EQ(kvo_MultiStackTrace_InitCoreLocalStacks(), KVO_MULTISTACKTRACE_OK);
    *c.word = 0;
    kvo_MultiStackTrace_StackMeas_t meas{};
    // No scan step lies between the damage and this query, so a guard is reported without waiting
    // for a scan.
    ASSERT_EQ(kvo_MultiStackTrace_GetStackInfo(0, &meas), KVO_MULTISTACKTRACE_OK);
    EXPECT_EQ(meas.CheckWordReached, c.bits);
  }
  // Both at once; a new initialisation rewrites the guards.
  __ghsbegin_stack1[1] = 7;
  __ghsend_stack1[0] = 7;
  kvo_MultiStackTrace_StackMeas_t meas{};
  kvo_MultiStackTrace_GetStackInfo(0, &meas);
  // 0x01 for the begin guard and 0x02 for the end guard, combined.
  EXPECT_EQ(meas.CheckWordReached, 0x03u);
  kvo_MultiStackTrace_InitCoreLocalStacks();
  kvo_MultiStackTrace_GetStackInfo(0, &meas);
  EXPECT_EQ(meas.CheckWordReached, 0u);
}

// A downward-growing stack over a zero-filled area of 64 words, End at the
// bottom and Start at the top, with a guard at End.
class TestStack : public ::testing::Test {
 protected:
  std::array<uint32, 64> area{};
  // Start is the address of the topmost word itself, not one past it, so the stack spans all 64
  // words.
  kvo_MultiStackTrace_ConstStack_t stack{0, &area[63], &area[0], {&area[0]}, nullptr};
  kvo_MultiStackTrace_DynStack_t dyn{};

  // Steps the scan until ScanResult leaves UINTPTR_MAX, the value it holds while there is no
  // result. The bound of 100 is above the 64 words, so a scan that never finishes can't hang the
  // test.
  kvo_MultiStackTrace_StackMeas_t ScanUntilMeasured() {
    kvo_MultiStackTrace_StackMeas_t meas{};
    for (int step = 0; step < 100; ++step) {
      EXPECT_EQ(kvo_MultiStackTrace_Prv_ScanStack(&stack, &dyn), KVO_MULTISTACKTRACE_OK);
      if (dyn.ScanResult != reinterpret_cast<uint32*>(UINTPTR_MAX)) {
        break;
      }
    }
    EXPECT_EQ(kvo_MultiStackTrace_Prv_GetStackInfo(&stack, &dyn, &meas), KVO_MULTISTACKTRACE_OK);
    return meas;
  }
};

TEST_F(TestStack, FindsTheHighWaterMarkOneWordPerStep) {
  ASSERT_EQ(kvo_MultiStackTrace_Prv_InitStack(&stack, &dyn), KVO_MULTISTACKTRACE_OK);
  for (size_t i = 54; i < 64; ++i) {
    // Written after the initialisation; the values are non-zero, so they differ from the untouched
    // words.
    area[i] = 0xC0DE0000u + static_cast<uint32>(i);  // the top ten words were used
  }
  // 54 steps: the guard words and the untouched words are passed over.
  for (int step = 0; step < 54; ++step) {
    kvo_MultiStackTrace_Prv_ScanStack(&stack, &dyn);
    ASSERT_EQ(dyn.ScanResult, reinterpret_cast<uint32*>(UINTPTR_MAX)) << step;
  }
  // The next step meets area[54], the lowest used word, and ends the scan.
  const kvo_MultiStackTrace_StackMeas_t meas = ScanUntilMeasured();
  // Words 0 to 53 are free, guard included: 54 * 4 = 216 bytes.
  EXPECT_EQ(meas.FreeSpace, 54u * sizeof(uint32));
  EXPECT_EQ(meas.CheckWordReached, 0u);
  EXPECT_EQ(dyn.CurrentAddress, &area[0]);  // the next scan starts over
}

TEST_F(TestStack, AnUntouchedStackIsFreeUpToItsStart) {
  ASSERT_EQ(kvo_MultiStackTrace_Prv_InitStack(&stack, &dyn), KVO_MULTISTACKTRACE_OK);
  // No used word is met, so the scan ends at Start with the whole area free: 64 * 4 = 256 bytes.
  EXPECT_EQ(ScanUntilMeasured().FreeSpace, 64u * sizeof(uint32));
}

TEST_F(TestStack, SkippedWordsDoNotCountAsUsed) {
  // Must stay free of captures to convert to the plain function pointer the stack holds.
  stack.SkipAddressScan_Cbk = [](const uint32* address) -> boolean { return (*address == 0xBADu) ? TRUE : FALSE; };
  ASSERT_EQ(kvo_MultiStackTrace_Prv_InitStack(&stack, &dyn), KVO_MULTISTACKTRACE_OK);
  area[10] = 0xBAD;
  area[20] = 1;
  // Without the callback the scan would stop at area[10] and give 40 bytes; it passes that word
  // and stops at area[20], giving 80.
  EXPECT_EQ(ScanUntilMeasured().FreeSpace, 20u * sizeof(uint32));
}

TEST_F(TestStack, AGuardAtTheStartIsRefusedAndChangesNothing) {
  // Slot 0 still holds a valid guard. That area[0] stays 0 shows the whole table is checked before
  // any guard is written.
  stack.LimitTable[3] = stack.Start;
  EXPECT_EQ(kvo_MultiStackTrace_Prv_InitStack(&stack, &dyn), KVO_MULTISTACKTRACE_NOK_LIMIT);
  EXPECT_EQ(dyn.IniFlag, 0u);
  EXPECT_EQ(area[0], 0u);
  // The refused initialisation left IniFlag at 0, so scanning is refused as well.
  EXPECT_EQ(kvo_MultiStackTrace_Prv_ScanStack(&stack, &dyn), KVO_MULTISTACKTRACE_NOK_INIT);
}

TEST(OsCounters, EachCountsItsOwnTaskAndWraps) {
  struct Counter {
    void (*count)(void);
    uint32* value;
  };
  const Counter counters[] = {
      {kvo_OsCounters_2ms, &kvo_OsCounters_Cnt_2ms_u32},     {kvo_OsCounters_5ms, &kvo_OsCounters_Cnt_5ms_u32},
      {kvo_OsCounters_10ms, &kvo_OsCounters_Cnt_10ms_u32},   {kvo_OsCounters_20ms, &kvo_OsCounters_Cnt_20ms_u32},
      {kvo_OsCounters_25ms, &kvo_OsCounters_Cnt_25ms_u32},   {kvo_OsCounters_100ms, &kvo_OsCounters_Cnt_100ms_u32},
      {kvo_OsCounters_1000ms, &kvo_OsCounters_Cnt_1000ms_u32},
  };
  // All counters are set two below the wrap before each round. Two calls take the counter under
  // test through 0xFFFFFFFF to 0, and any other that moved would no longer read 0xFFFFFFFE.
  for (size_t i = 0; i < std::size(counters); ++i) {
    for (const Counter& c : counters) {
      *c.value = 0xFFFFFFFEu;
    }
    counters[i].count();
    counters[i].count();
    for (size_t j = 0; j < std::size(counters); ++j) {
      EXPECT_EQ(*counters[j].value, j == i ? 0u : 0xFFFFFFFEu) << i << " " << j;
    }
  }
}

}  // namespace
