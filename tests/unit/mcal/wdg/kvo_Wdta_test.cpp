// The watchdogs' hardware-access layer: its bookkeeping and the timeout
// counter, which never divides by a clock that was not recorded.
#include <gtest/gtest.h>

#include "kvo_Wdta.h"

TEST(KvoWdtaTest, TimeoutCounterFromTheRecordedClockAndSelector) {
  struct Case {
    uint32 clock;
    uint8 selector;
    uint16 timeout;
    uint32 counter;
  } cases[] = {
      {8000u, 4u, 19u, 26u}, {250u, 4u, 19u, 1u},   {8000u, 4u, 2000u, 2667u},
      {8000u, 4u, 0u, 1u},   {0u, 4u, 19u, 0u},     // no clock recorded
      {8000u, 0u, 19u, 0u},  // overflow interval shorter than one clock step
  };
  for (const Case& c : cases) {
    kvo_Wdta_ClockFreqStat_au8[1] = c.clock;
    kvo_Wdta_ExponentSelectorStat_au8[1] = c.selector;
    EXPECT_EQ(kvo_Wdta_CalculateTimeoutCounter(c.timeout, 1u), c.counter)
        << c.clock << " " << int(c.selector) << " " << c.timeout;
  }
  EXPECT_EQ(kvo_Wdta_CalculateTimeoutCounter(19u, 2u), 0u);
}

TEST(KvoWdtaTest, InitRecordsTheInstanceAndClearsBothOnFirstUse) {
  kvo_Wdta_ClockFreqStat_au8[0] = 1u;
  kvo_Wdta_ClockFreqStat_au8[1] = 1u;
  kvo_Wdta_AlreadyInitializedStat_b = FALSE;
  const kvo_Wdta_HwSettingsMode_tst settings = {4u, 1u};
  kvo_Wdta_Init(&settings, 1u);
  EXPECT_EQ(kvo_Wdta_AlreadyInitializedStat_b, TRUE);
  EXPECT_EQ(kvo_Wdta_ClockFreqStat_au8[0], 0u);
  // The clock-selection register reads 0 here: the slow clock.
  EXPECT_EQ(kvo_Wdta_ClockFreqStat_au8[1], KVO_WDTA_CLOCK_SLOW);
  EXPECT_EQ(kvo_Wdta_ExponentSelectorStat_au8[1], 4u);
  // Later calls leave the other instance alone; triggers and resets touch
  // no address of the target.
  kvo_Wdta_Init(&settings, 0u);
  kvo_Wdta_Trigger(0u);
  kvo_Wdta_Reset(1u);
  kvo_Wdta_Trigger(7u);
  EXPECT_EQ(kvo_Wdta_ClockFreqStat_au8[1], KVO_WDTA_CLOCK_SLOW);
  EXPECT_EQ(kvo_Wdta_ClockFreqStat_au8[0], KVO_WDTA_CLOCK_SLOW);
  EXPECT_EQ(kvo_Wdta_CalculateTimeoutCounter(19u, 0u), 1u);
  EXPECT_EQ(WDG_GETCOREID_STSR(0u, 2u) >> 16, 0u);
}
