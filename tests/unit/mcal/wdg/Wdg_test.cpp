// The watchdog driver instances over a recording fake of the hardware-access
// layer and of the error tracer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Det.h"
#include "Wdg_6_Wdta0.h"
#include "Wdg_6_Wdta1.h"

namespace {
std::vector<std::string> hw;  // calls that reached the hardware-access layer
std::vector<std::string> dets;
uint32 coreIdRegister = 0u;   // what the core-id read yields
std::string Text(const char* name, int a, int b) {
  return std::string(name) + "(" + std::to_string(a) + "," + std::to_string(b) + ")";
}
}  // namespace

extern "C" {
// Both drivers must report as module 102, instance 0, so the recorded text keeps only the service
// and error ids.
Std_ReturnType Det_ReportError(uint16 m, uint8 i, uint8 s, uint8 e) {
  EXPECT_EQ(m, 102u);
  EXPECT_EQ(i, 0u);
  dets.push_back(Text("Det", s, e));
  return E_OK;
}
uint32 WDG_GETCOREID_STSR(uint32 regID, uint32 selID) {
  EXPECT_EQ(regID, 0u);
  EXPECT_EQ(selID, 2u);
  return coreIdRegister;
}
// Reads a field through cfg, so the driver has to pass a real configuration even when its own Init
// was given a null pointer.
void kvo_Wdta_Init(const kvo_Wdta_HwSettingsMode_tst* cfg, uint8 instance) {
  hw.push_back(Text("Init", instance, cfg->kvo_Wdta_reset));
}
// The fixed result 3 is unrelated to the timeout; it lets a test recognise the value once the
// driver has stored it as its trigger count.
uint32 kvo_Wdta_CalculateTimeoutCounter(uint16 timeout, uint8 instance) {
  hw.push_back(Text("Counter", instance, timeout));
  return 3u;
}
void kvo_Wdta_Trigger(uint8 instance) { hw.push_back(Text("Trigger", instance, 0)); }
void kvo_Wdta_Reset(uint8 instance) { hw.push_back(Text("Reset", instance, 0)); }
}

namespace {

class WdgTest : public ::testing::Test {
 protected:
  // The driver state is global and outlives a test, so each one starts from uninitialised drivers,
  // core id 0 and empty records.
  void SetUp() override {
    Wdg_6_Wdta0_Status_en = WDG_6_WDTA0_UNINIT;
    Wdg_6_Wdta1_Status_en = WDG_6_WDTA1_UNINIT;
    Wdg_6_Wdta0_TriggerCtr_u32 = 0u;
    coreIdRegister = 0u;
    hw.clear();
    dets.clear();
  }
};

TEST_F(WdgTest, InstanceZeroValidatesItsTimeoutAndTouchesNoHardwareOnTheVirtualCore) {
  Wdg_6_Wdta0_SetTriggerCondition(19u);
  EXPECT_EQ(dets, std::vector<std::string>{Text("Det", 3, 0x12)});  // before Init
  dets.clear();
  Wdg_6_Wdta0_Init(nullptr);
  EXPECT_EQ(Wdg_6_Wdta0_Status_en, WDG_6_WDTA0_IDLE);
  EXPECT_EQ(Wdg_6_Wdta0_UsedConfig_pst, &Wdg_6_Wdta0_Cfg_WdgSettingsConfig_0_cst);
  // 2000 is the largest timeout accepted and 2001 the first refused. Zero is accepted too, but
  // computes no counter. With the core id at 0, an accepted timeout gets no further than the
  // counter calculation.
  struct Case {
    uint16 timeout;
    std::vector<std::string> dets;
    std::vector<std::string> hw;
  } cases[] = {
      {2001u, {Text("Det", 3, 0x11)}, {}},
      {0xFFFFu, {Text("Det", 3, 0x11)}, {}},
      {0u, {}, {}},
      {2000u, {}, {Text("Counter", 0, 2000)}},
      {19u, {}, {Text("Counter", 0, 19)}},
  };
  for (const Case& c : cases) {
    dets.clear();
    hw.clear();
    Wdg_6_Wdta0_SetTriggerCondition(c.timeout);
    EXPECT_EQ(dets, c.dets) << c.timeout;
    EXPECT_EQ(hw, c.hw) << c.timeout;
    EXPECT_EQ(Wdg_6_Wdta0_Status_en, WDG_6_WDTA0_IDLE) << c.timeout;
  }
  // Left by the last case, 19, whose counter calculation returned the fake's 3.
  EXPECT_EQ(Wdg_6_Wdta0_TriggerCtr_u32, 3u);
}

TEST_F(WdgTest, HardwareStepsRunOnlyOnTheCoreThatOwnsTheTimer) {
  struct Case {
    uint32 coreId;  // upper half of the core-id register
    bool owns;
  } cases[] = {{0u, false}, {2u, false}, {1u, true}};
  for (const Case& c : cases) {
    SetUp();
    // Must follow SetUp(), which puts the register back to 0. Core 1 becomes 0x10000.
    coreIdRegister = c.coreId << 16;
    Wdg_6_Wdta0_Init(nullptr);
    Wdg_6_Wdta0_SetTriggerCondition(5u);
    Wdg_6_Wdta0_SetTriggerCondition(0u);
    // The counter is computed on every core tried here, while Init, Trigger and Reset are reached
    // on core 1 alone. There the timeout of 5 gives Counter then Trigger, and the timeout of 0
    // gives Reset.
    const std::vector<std::string> expected =
        c.owns ? std::vector<std::string>{Text("Init", 0, 0), Text("Counter", 0, 5), Text("Trigger", 0, 0),
                                          Text("Reset", 0, 0)}
               : std::vector<std::string>{Text("Counter", 0, 5)};
    EXPECT_EQ(hw, expected) << c.coreId;
  }
}

TEST_F(WdgTest, InstanceOneRefusesEveryTimeoutButZeroAndIsNeverInitialised) {
  // The range check comes before the state check: 1 is reported as 0x11 although the driver is
  // uninitialised, and only 0 gets far enough to be reported as 0x12.
  Wdg_6_Wdta1_SetTriggerCondition(1u);
  Wdg_6_Wdta1_SetTriggerCondition(0u);
  EXPECT_EQ(dets, (std::vector<std::string>{Text("Det", 3, 0x11), Text("Det", 3, 0x12)}));
  EXPECT_EQ(Wdg_6_Wdta1_Status_en, WDG_6_WDTA1_UNINIT);
  Wdg_6_Wdta1_Init(nullptr);
  dets.clear();
  Wdg_6_Wdta1_SetTriggerCondition(0u);
  EXPECT_TRUE(dets.empty());
  // The record is not cleared during this test, so this also covers Init and the two refused
  // calls.
  EXPECT_TRUE(hw.empty());
}

TEST_F(WdgTest, SetModeAcceptsEveryModeAndVersionNeedsAPointer) {
  for (WdgIf_ModeType mode = 0u; mode < 4u; ++mode) {
    EXPECT_EQ(Wdg_6_Wdta0_SetMode(mode), E_OK);
    EXPECT_EQ(Wdg_6_Wdta1_SetMode(mode), E_OK);
  }
  Wdg_6_Wdta0_GetVersionInfo(nullptr);
  Wdg_6_Wdta1_GetVersionInfo(nullptr);
  // The list holds everything reported since the test began, so the SetMode calls must have
  // reported nothing, even without Init.
  EXPECT_EQ(dets, (std::vector<std::string>{Text("Det", 4, 0x13), Text("Det", 4, 0x13)}));
  Std_VersionInfoType v{};
  Wdg_6_Wdta1_GetVersionInfo(&v);
  EXPECT_EQ(v.vendorID, 0x7FFFu);
  EXPECT_EQ(v.moduleID, 102u);
  EXPECT_EQ(v.sw_major_version, 1u);
  EXPECT_EQ(v.sw_minor_version, 0u);
}

TEST_F(WdgTest, TriggerRoutineSpendsTheRemainingTriggers) {
  Wdg_6_Wdta0_TriggerCtr_u32 = 2u;
  // Two calls use up the count of 2; the third finds 0 and must neither trigger nor wrap the
  // unsigned counter. Init has not run and the core id is 0, so the routine depends on neither.
  for (int i = 0; i < 3; ++i) Wdg_6_Wdta0_trigger();
  EXPECT_EQ(hw, (std::vector<std::string>{Text("Trigger", 0, 0), Text("Trigger", 0, 0)}));
  EXPECT_EQ(Wdg_6_Wdta0_TriggerCtr_u32, 0u);
}

}  // namespace
