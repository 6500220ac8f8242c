// The tick counter and its compare device: vector 2 once per system tick
// once the counter runs.
#include "ClockTestSupport.h"
#include "woboClock.h"
#include "woboDevice.h"
#include "woboTickCounter.h"

namespace {

// Counts the recorded raise actions for vector 2 since the last fakevm::ClearRecords. Enable,
// disable and clear actions sit in the same record and are skipped, so the result is the number of
// OS ticks requested.
unsigned Vector2Raises() {
  unsigned n = 0;
  for (const auto& a : fakevm::IcuActions()) {
    if (a.action == WOBO_ICU_ACTION_RAISE && a.vector == 2) ++n;
  }
  return n;
}

TEST_F(ClockTest, TickCounterRaisesTheOsTickOnceItRuns) {
  ASSERT_NE(fakevm::Find("SystemTick"), nullptr);
  ASSERT_NE(fakevm::Find("COUNTER_0"), nullptr);
  ASSERT_NE(fakevm::Find("COMPARE_COUNTER_0"), nullptr);
  // Ids stand in for registration order here: system tick, then counter, then compare. The asserts
  // above come first because an id comparison means nothing for a missing device.
  EXPECT_LT(fakevm::IdOf("SystemTick"), fakevm::IdOf("COUNTER_0"));
  EXPECT_LT(fakevm::IdOf("COUNTER_0"), fakevm::IdOf("COMPARE_COUNTER_0"));
  EXPECT_EQ(fakevm::IdOf("SystemClock"), 2u) << "the clock-control device registers first";

  VECU_SystemClock_Init();
  VECU_SystemClock_Start();
  EXPECT_TRUE(VECU_TickClock().IsRunning());
  // Both start at 9, so the zeros checked below prove that the call wrote both limits.
  woboUInt min = 9, max = 9;
  EXPECT_EQ(VECU_Counter_GetMinMax(COUNTER_0_ID, &min, &max), E_OK);
  EXPECT_EQ(min, 0u);
  EXPECT_EQ(max, 0u);
  fakevm::ClearRecords();

  // ClearRecords empties the fake's records, not the compare device's own count, so later checks
  // are relative to this baseline.
  const uint32_t before = VECU_TickCompare().InterruptCount();
  Timer(3);
  EXPECT_EQ(Vector2Raises(), 0u) << "counter not started yet";
  EXPECT_EQ(VECU_TickCompare().InterruptCount(), before);

  // The refused id must leave counter 0 alone; the start that follows is the one that takes
  // effect.
  EXPECT_EQ(VECU_Counter_Start(1), E_NOT_OK);
  EXPECT_EQ(VECU_Counter_Start(COUNTER_0_ID), E_OK);
  EXPECT_TRUE(VECU_Counter_IsRunning(COUNTER_0_ID));
  // With minimum and maximum both 0 the counter has one value only, so each of the five ticks is
  // expected to match and raise.
  Timer(5);
  EXPECT_EQ(Vector2Raises(), 5u);
  EXPECT_EQ(VECU_TickCompare().InterruptCount(), before + 5);

  // The records are not cleared in between, so a total still at 5 means that the paused ticks
  // added nothing.
  woboSystemClock.Pause();
  Timer(5);
  EXPECT_EQ(Vector2Raises(), 5u) << "paused: no OS tick";
  woboSystemClock.Resume();

  // The compare device answers its parent and count over polls.
  std::vector<uint8_t> out;
  ASSERT_EQ(fakevm::ToolPoll(fakevm::IdOf("COMPARE_COUNTER_0"), 3, nullptr, 0, out), WOBO_OK);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(fakevm::AsU32(out), fakevm::IdOf("COUNTER_0"));
}

TEST_F(ClockTest, TickCounterInterfaceRefusesOtherIds) {
  VECU_SystemClock_Init();  // maximum 0
  EXPECT_EQ(VECU_GetNrCounters(), 1u);
  // The value 5 marks the outputs as untouched: a refused call must not write a limit.
  woboUInt min = 5, max = 5;
  EXPECT_EQ(VECU_Counter_GetMinMax(1, &min, &max), E_NOT_OK);
  EXPECT_EQ(min, 5u);
  EXPECT_EQ(VECU_Counter_SetMax(1, 3), E_NOT_OK);
  EXPECT_EQ(VECU_Counter_SetMin(1, 3), E_NOT_OK);
  EXPECT_EQ(VECU_Counter_Stop(1), E_NOT_OK);
  EXPECT_EQ(VECU_Counter_SetValue(1, 0), E_NOT_OK);
  // These calls return the value itself and have no room for a status, so a wrong id is expected
  // to halt instead.
  EXPECT_THROW(VECU_Counter_GetValue(1), fakevm::Halted);
  EXPECT_THROW(VECU_Counter_IsRunning(1), fakevm::Halted);
  EXPECT_THROW(VECU_Counter_Compare_GetMatch(1), fakevm::Halted);
  EXPECT_THROW(VECU_CounterCompare_IsPendingInterrupt(1), fakevm::Halted);
  // With the maximum at 0, Max() + 1 is 1, the smallest value out of range; 0 is the only match
  // value accepted below.
  EXPECT_THROW(VECU_Counter_Compare_SetMatch(0, VECU_TickCounter().Max() + 1), fakevm::Halted);
  EXPECT_THROW(VECU_Counter_SetValue(0, VECU_TickCounter().Max() + 1), fakevm::Halted);
  EXPECT_EQ(VECU_Counter_Compare_SetMatch(0, 0), E_OK);
  EXPECT_EQ(VECU_Counter_Compare_GetMatch(0), 0u);

  fakevm::ClearRecords();
  EXPECT_EQ(VECU_CounterCompare_EnableInterrupt(0), E_OK);
  EXPECT_TRUE(VECU_CounterCompare_IsServiceEnabled(0));
  EXPECT_EQ(VECU_CounterCompare_DisableInterrupt(0), E_OK);
  EXPECT_FALSE(VECU_CounterCompare_IsServiceEnabled(0));
  EXPECT_EQ(VECU_Counter_Compare_ClearPendingFlag(0), E_OK);
  const auto icu = fakevm::IcuActions();
  ASSERT_EQ(icu.size(), 3u);
  EXPECT_EQ(icu[0].action, WOBO_ICU_ACTION_ENABLE);
  EXPECT_EQ(icu[1].action, WOBO_ICU_ACTION_DISABLE);
  EXPECT_EQ(icu[2].action, WOBO_ICU_ACTION_CLEAR);
  EXPECT_EQ(icu[2].vector, 2u);
}

// The compare's interrupt pends while vector 2's bit is set in the
// controller's mask, whatever other vectors pend beside it.
TEST_F(ClockTest, CompareInterruptPendsOnItsOwnVectorsBit) {
  const struct {
    std::vector<uint32_t> raised;
    bool pending;
  } cases[] = {
      {{}, false}, {{1}, false}, {{3, 4}, false}, {{2}, true}, {{1, 2}, true}, {{2, 3, 8}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.raised));
    fakevm::ClearRecords();
    // Each raise is recorded first, and the query must then pick out vector 2: {1, 2} is pending,
    // {3, 4} is not.
    for (const uint32_t v : c.raised) fakevm::RecordIcuAction(WOBO_ICU_ACTION_RAISE, v);
    EXPECT_EQ(VECU_CounterCompare_IsPendingInterrupt(COMPARE_COUNTER_0_ID), c.pending ? TRUE : FALSE);
  }
  // Leaves no raised vector pending for the test that runs next.
  fakevm::ClearRecords();
}

}  // namespace
