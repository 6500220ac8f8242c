// The MCU driver: every start is a power-on reset, initialised or not.
#include <gtest/gtest.h>

#include "Mcu.h"

TEST(McuTest, ResetReasonIsPowerOnBeforeAndAfterInit) {
  EXPECT_EQ(Mcu_GetResetReason(), MCU_POWER_ON_RESET);
  Mcu_Init(nullptr);
  EXPECT_EQ(Mcu_GetResetReason(), 1u);
}
