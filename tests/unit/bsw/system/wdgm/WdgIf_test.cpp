// The watchdog interface over the real watchdog drivers, with a recording
// error tracer: a device index reaches its instance, or is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Det.h"
#include "WdgIf.h"
#include "Wdg_6_Wdta0.h"
#include "Wdg_6_Wdta1.h"

namespace {
std::vector<std::string> dets;
}

extern "C" Std_ReturnType Det_ReportError(uint16 m, uint8 i, uint8 s, uint8 e) {
  dets.push_back(std::to_string(m) + "," + std::to_string(i) + "," + std::to_string(s) + "," + std::to_string(e));
  return E_OK;
}

class WdgIfTest : public ::testing::Test {
 protected:
  void SetUp() override { dets.clear(); }
};

TEST_F(WdgIfTest, DeviceIndexSelectsTheDriverInstance) {
  Wdg_6_Wdta0_Init(nullptr);
  // Instance 0 takes 19 ms; instance 1 accepts no timeout but 0 and is not
  // initialised, so its refusals show the call reached it.
  WdgIf_SetTriggerCondition(0u, 19u);
  EXPECT_TRUE(dets.empty());
  WdgIf_SetTriggerCondition(1u, 19u);
  WdgIf_SetTriggerCondition(1u, 0u);
  EXPECT_EQ(dets, (std::vector<std::string>{"102,0,3,17", "102,0,3,18"}));
  for (WdgIf_ModeType mode : {WDGIF_OFF_MODE, WDGIF_SLOW_MODE, WDGIF_FAST_MODE}) {
    EXPECT_EQ(WdgIf_SetMode(0u, mode), E_OK);
    EXPECT_EQ(WdgIf_SetMode(1u, mode), E_OK);
  }
}

TEST_F(WdgIfTest, UnknownDevicesAndNullPointerAreRefused) {
  EXPECT_EQ(WdgIf_SetMode(2u, WDGIF_FAST_MODE), E_NOT_OK);
  WdgIf_SetTriggerCondition(255u, 19u);
  WdgIf_GetVersionInfo(nullptr);
  EXPECT_EQ(dets, (std::vector<std::string>{"43,1,1,1", "43,1,2,1", "43,1,3,2"}));
  Std_VersionInfoType v{};
  WdgIf_GetVersionInfo(&v);
  EXPECT_EQ(v.vendorID, 0x7FFFu);
  EXPECT_EQ(v.moduleID, 43u);
  EXPECT_EQ(v.sw_major_version, 2u);
}
