// The watchdog manager against recording fakes of the watchdog interface,
// the OS counter, the RTE mode ports, the mode manager and the error tracer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BswM.h"
#include "Det.h"
#include "Os.h"
#include "Rte_ClientServer.h"
#include "Rte_Mode.h"
#include "WdgIf.h"
#include "WdgM.h"
#include "WdgM_Cfg.h"

namespace {
std::vector<std::string> calls;  // watchdog interface, ports, mode manager
std::vector<std::string> dets;
// The tests move this value by hand, so elapsed times are exact and no test waits for real time.
TickType now = 1000u;          // the fake 1 ms counter
bool counterFails = false;
Std_ReturnType deviceModeResult = E_OK;

// Fakes and expectations both build their text here, so a whole sequence of calls can be compared
// as one vector, order included. Calls with a single argument pass 0 for b: a global mode of 3 is
// recorded as "Global(3,0)".
std::string Call(const char* name, int a, int b) {
  return std::string(name) + "(" + std::to_string(a) + "," + std::to_string(b) + ")";
}
// The 13 is the module id that the Det_ReportError fake puts after "Det", so only errors reported
// under that id can match. DetText(0x03, 0x12) gives "Det13(3,18)", service first and error
// second, in decimal.
std::string DetText(int s, int e) { return Call("Det13", s, e); }
}  // namespace

extern "C" {
const Os_CounterType Os_const_counters[2] = {};

Std_ReturnType Det_ReportError(uint16 m, uint8 i, uint8 s, uint8 e) {
  dets.push_back(Call(("Det" + std::to_string(m)).c_str(), s, e));
  // The instance id is checked here because the recorded text leaves it out.
  EXPECT_EQ(i, 0u);
  return E_OK;
}
Std_ReturnType WdgIf_SetMode(uint8 device, WdgIf_ModeType mode) {
  calls.push_back(Call("SetMode", device, mode));
  return deviceModeResult;
}
void WdgIf_SetTriggerCondition(uint8 device, uint16 timeout) { calls.push_back(Call("Trigger", device, timeout)); }
// The caller passes its earlier counter value and gets back the ticks since then, while that value
// is overwritten with the current one. With value 1000 and now 1003, elapsed becomes 3 and value
// 1003. The subtraction has to come before the overwrite, or elapsed would always be 0. On the
// simulated failure both outputs stay untouched.
StatusType Os_GetElapsedCounterValue(CounterType counter, TickType* value, TickType* elapsed) {
  EXPECT_EQ(counter, periodic_1msec_Counter);
  if (counterFails) {
    return E_OS_NOFUNC;
  }
  *elapsed = now - *value;
  *value = now;
  return E_OK;
}
Std_ReturnType Rte_Switch_WdgM_globalMode_currentMode(uint8 mode) {
  calls.push_back(Call("Global", mode, 0));
  return E_OK;
}
// The entity's port is reached through the RTE's instance record only: a
// call by the service's own name shows up as "LocalByName".
Std_ReturnType Rte_Switch_WdgM_mode_WdgMSupervisedEntity_Bsw_currentMode(uint8 mode) {
  calls.push_back(Call("LocalByName", mode, 0));
  return E_OK;
}
Std_ReturnType LocalThroughInstance(uint8 mode) {
  calls.push_back(Call("Local", mode, 0));
  return E_OK;
}
Std_ReturnType LocalAck(void) { return 134u; }
// The record is filled by position, the acknowledge function first and the switch function second.
// Local mode changes made through it are recorded as "Local", which the expectations rely on.
const Rte_CDS_WdgM Rte_Inst_WdgM = {{LocalAck, LocalThroughInstance}};
// No test expects this entry, so a partition reset request would break the tests that compare the
// complete call list.
void BswM_WdgM_RequestPartitionReset(Os_ApplicationType app) { calls.push_back(Call("PartitionReset", app, 0)); }
}

namespace {

// Expected numbers throughout the tests come from this set. Mode 0 has no triggers and no
// deadlines. Mode 1 triggers two devices with 19, expects 10 alive reports per 10 cycles with a
// margin of 2 either way, and has three deadlines. A change to the set moves these expectations
// too.
const WdgM_ConfigType& kSet = WdgM_Config_VPOSTBS_Variant_Master_Complexity1;

// A changeable copy of the configuration set, for the configuration check
// and variants of it.
struct ConfigCopy {
  WdgM_PrvModeType modes[2];
  WdgM_AliveSupervisionType alive[1];
  WdgM_DeadlineSupervisionType deadline[4];
  WdgM_LocalStatusParamsType params[1];
  WdgM_TriggerType trigger[2];
  WdgM_ConfigType cfg;

  // Only mode 1 is redirected to the arrays in this object; mode 0 keeps pointing at the tables of
  // kSet. Because the pointers lead into the object itself, a plain copy of a ConfigCopy would
  // still use the arrays of its source, and the object must outlive the manager's use of cfg.
  ConfigCopy() : modes{kSet.PtrToMode[0], kSet.PtrToMode[1]}, cfg(kSet) {
    const WdgM_PrvModeType& m1 = kSet.PtrToMode[1];
    alive[0] = m1.PtrToAliveSupervision[0];
    for (int i = 0; i < 3; ++i) deadline[i] = m1.PtrToDeadlineSupervision[i];
    // The fourth entry repeats a valid one, so the case that raises the count to four breaks the
    // count alone and any read of the extra entry stays inside the array.
    deadline[3] = deadline[0];
    params[0] = m1.PtrToLocalStatusParams[0];
    trigger[0] = m1.PtrToTrigger[0];
    trigger[1] = m1.PtrToTrigger[1];
    modes[1].PtrToAliveSupervision = alive;
    modes[1].PtrToDeadlineSupervision = deadline;
    modes[1].PtrToLocalStatusParams = params;
    modes[1].PtrToTrigger = trigger;
    cfg.PtrToMode = modes;
  }
};

class WdgMTest : public ::testing::Test {
 protected:
  // The manager keeps its state in globals that outlive a test, so they are put back by hand.
  // Tests that loop over a table also call this before each case, since the framework runs it only
  // once per test.
  void SetUp() override {
    // The state at load.
    WdgM_GlobalStatus = WDGM_GLOBAL_STATUS_DEACTIVATED;
    WdgM_Prv_SetMode_GlobalStatus = WDGM_GLOBAL_STATUS_DEACTIVATED;
    // A deactivation in an earlier test would otherwise leave this flag used up, and the next
    // reset would set no trigger conditions.
    WdgM_Prv_FirstDeactivation_b = TRUE;
    WdgM_Mode = 0u;
    WdgM_ConfigSetPtr = nullptr;
    WdgM_Qx_FirstExpiredEntity_Cnt_u8 = 0u;
    WdgM_SupervisedEntityDyn[0] = {};
    calls.clear();
    dets.clear();
    now = 1000u;
    counterFails = false;
    deviceModeResult = E_OK;
  }

  WdgM_GlobalStatusType Global() {
    // The preset 0xEE is not an expected status, so a getter that returns E_OK without writing its
    // output makes the caller's comparison fail.
    WdgM_GlobalStatusType s = 0xEEu;
    EXPECT_EQ(WdgM_GetGlobalStatus(&s), E_OK);
    return s;
  }
  WdgM_LocalStatusType Local() {
    WdgM_LocalStatusType s = 0xEEu;
    EXPECT_EQ(WdgM_GetLocalStatus(0u, &s), E_OK);
    return s;
  }
  // One supervision cycle: 10 ms of the counter, then the main function.
  void Cycle() {
    now += 10u;
    WdgM_MainFunction();
  }
  // Init with the set, one main function, then mode 1 with its first main
  // function, which arms alive supervision.
  void StartMode1(const WdgM_ConfigType& cfg = kSet) {
    // The first cycle runs in the initial mode, so the entity leaves the deactivated state there
    // and takes that mode's tolerance of 2 failed periods. It keeps this after the change to mode
    // 1, whereas a start directly in mode 1 gives 1. The alive and expiry tests depend on this
    // order.
    WdgM_Init(&cfg);
    Cycle();
    // A failed ASSERT leaves only this helper, not the calling test, which then runs on in the
    // wrong mode.
    ASSERT_EQ(WdgM_SetMode(1u, 10u), E_OK);
    Cycle();
    calls.clear();
  }
  // One alive reference period (100 ticks, 10 cycles) with n reports of
  // checkpoint 0 spread evenly over it, so that its 19-tick deadline holds
  // for any n from 6 on.
  void Period(int n) {
    int next = 0;
    for (int tick = 0; tick < 100; ++tick) {
      ++now;
      // Report number next falls on tick next * 100 / n in integer division. For n = 7 that is 0,
      // 14, 28, 42, 57, 71 and 85, and the following period starts 15 ticks later, within the 19
      // allowed. With n = 5 the gaps would be 20 and the deadline would expire. For n = 0 the
      // first test fails before the division is reached.
      for (; (next < n) && (next * 100 / n == tick); ++next) {
        EXPECT_EQ(WdgM_CheckpointReached(0u, 0u), E_OK);
      }
      // The main function runs on ticks 9, 19 and so on up to 99, which makes ten cycles. It comes
      // after the report of the same tick, so that report still counts in this cycle.
      if (tick % 10 == 9) {
        WdgM_MainFunction();
      }
    }
  }
};

TEST_F(WdgMTest, WithoutConfigurationTheManagerStaysDeactivatedAndReportsEveryCycle) {
  WdgM_Init(nullptr);
  WdgM_MainFunction();
  WdgM_MainFunction();
  EXPECT_EQ(dets, (std::vector<std::string>{DetText(0x00, 0x14), DetText(0x08, 0x10), DetText(0x08, 0x10)}));
  EXPECT_TRUE(calls.empty());
  // The cycle counter advances even though both calls were refused for lack of a configuration.
  EXPECT_EQ(WdgM_MainFunction_Cnt_u32, 2u);

  // Every service that needs an initialised manager refuses with 0x10.
  dets.clear();
  WdgM_GlobalStatusType g;
  WdgM_ModeType m;
  WdgM_LocalStatusType l;
  EXPECT_EQ(WdgM_GetGlobalStatus(&g), E_NOT_OK);
  EXPECT_EQ(WdgM_GetMode(&m), E_NOT_OK);
  EXPECT_EQ(WdgM_GetLocalStatus(0u, &l), E_NOT_OK);
  EXPECT_EQ(WdgM_CheckpointReached(0u, 0u), E_NOT_OK);
  EXPECT_EQ(WdgM_SetMode(1u, 10u), E_NOT_OK);
  WdgM_PerformReset();
  WdgM_DeInit();
  EXPECT_EQ(dets, (std::vector<std::string>{DetText(0x0D, 0x10), DetText(0x0B, 0x10), DetText(0x0C, 0x10),
                                            DetText(0x0E, 0x10), DetText(0x03, 0x10), DetText(0x0F, 0x10),
                                            DetText(0x01, 0x10)}));
  // The manager's own caller id is no way around a missing configuration.
  dets.clear();
  EXPECT_EQ(WdgM_SetMode(1u, 13u), E_NOT_OK);
  EXPECT_EQ(dets, std::vector<std::string>{DetText(0x03, 0x10)});
  EXPECT_TRUE(calls.empty());
}

TEST_F(WdgMTest, ConfigurationCheckRefusesEachBrokenRule) {
  struct Case {
    const char* rule;
    void (*breakIt)(ConfigCopy&);
  } cases[] = {
      {"no mode", [](ConfigCopy& c) { c.cfg.NoOfMode = 0u; }},
      {"initial mode beyond", [](ConfigCopy& c) { c.cfg.InitialMode = 2u; }},
      {"supervision cycle", [](ConfigCopy& c) { c.modes[1].SupervisionCycle = 20u; }},
      {"four deadlines", [](ConfigCopy& c) { c.modes[1].NoOfDeadlineSupervision = 4u; }},
      {"reference cycle 0", [](ConfigCopy& c) { c.alive[0].SupervisionReferenceCycle = 0u; }},
      {"alive checkpoint 3", [](ConfigCopy& c) { c.alive[0].AliveSupervisionCheckpointId = 3u; }},
      {"expected below margin", [](ConfigCopy& c) { c.alive[0].ExpectedAliveIndications = 1u; }},
      {"alive entity 1", [](ConfigCopy& c) { c.alive[0].SupervisedEntityId = 1u; }},
      {"deadline min = max", [](ConfigCopy& c) { c.deadline[2].DeadlineMin = 3u; }},
      {"deadline start 3", [](ConfigCopy& c) { c.deadline[1].StartCheckpointId = 3u; }},
      {"deadline stop 3", [](ConfigCopy& c) { c.deadline[1].StopCheckpointId = 3u; }},
      {"deadline entity 1", [](ConfigCopy& c) { c.deadline[0].SupervisedEntityId = 1u; }},
      {"trigger value 0", [](ConfigCopy& c) { c.trigger[1].TriggerConditionValue = 0u; }},
  };
  {
    // The unchanged copy has to pass first; otherwise a refusal below could come from the copying
    // and not from the broken rule.
    ConfigCopy intact;
    WdgM_Init(&intact.cfg);
    EXPECT_TRUE(dets.empty());
    EXPECT_EQ(WdgM_GlobalStatus, WDGM_GLOBAL_STATUS_OK);
  }
  for (const Case& c : cases) {
    SetUp();
    // Each case starts from a fresh copy, so exactly one rule is broken at a time. An example is
    // the third deadline, whose maximum is 3: a minimum of 3 leaves no room between them and is
    // refused.
    ConfigCopy broken;
    c.breakIt(broken);
    WdgM_Init(&broken.cfg);
    EXPECT_EQ(dets, std::vector<std::string>{DetText(0x00, 0x11)}) << c.rule;
    EXPECT_EQ(WdgM_GlobalStatus, WDGM_GLOBAL_STATUS_DEACTIVATED) << c.rule;
    EXPECT_TRUE(calls.empty()) << c.rule;
  }
  // An initial mode that would switch a watchdog off is refused apart.
  SetUp();
  ConfigCopy off;
  off.cfg.InitialMode = 1u;
  // Everything else in the set stays valid, so this refusal carries its own error 0x15 and not the
  // 0x11 of the general check.
  off.trigger[0].WdgMode = WDGIF_OFF_MODE;
  WdgM_Init(&off.cfg);
  EXPECT_EQ(dets, std::vector<std::string>{DetText(0x00, 0x15)});
}

TEST_F(WdgMTest, InitialModeRunsWithoutTriggersAndModeOneTriggersBothDevices) {
  WdgM_Init(&kSet);
  // Init announces the deactivated entity, and the first main function then announces it as OK.
  // The global port stays silent in both steps.
  EXPECT_EQ(calls, std::vector<std::string>{Call("Local", 4, 0)});
  calls.clear();
  Cycle();
  EXPECT_EQ(Global(), WDGM_GLOBAL_STATUS_OK);
  EXPECT_EQ(Local(), WDGM_LOCAL_STATUS_OK);
  EXPECT_EQ(calls, std::vector<std::string>{Call("Local", 0, 0)});  // no trigger in mode 0
  EXPECT_EQ(WdgM_SupervisedEntityDyn[0].FailedAliveSupervisionRefCycleTol, 2u);

  calls.clear();
  EXPECT_EQ(WdgM_SetMode(1u, 10u), E_OK);
  // Both trigger conditions are set before either device mode is switched, and the comparison
  // fixes that order.
  EXPECT_EQ(calls, (std::vector<std::string>{Call("Trigger", 0, 19), Call("Trigger", 1, 19),
                                             Call("SetMode", 0, 2), Call("SetMode", 1, 2)}));
  // The entity was not deactivated: it keeps the tolerance of mode 0.
  EXPECT_EQ(WdgM_SupervisedEntityDyn[0].FailedAliveSupervisionRefCycleTol, 2u);
  WdgM_ModeType mode = 0u;
  EXPECT_EQ(WdgM_GetMode(&mode), E_OK);
  EXPECT_EQ(mode, 1u);
  calls.clear();
  Cycle();
  EXPECT_EQ(calls, (std::vector<std::string>{Call("Trigger", 0, 19), Call("Trigger", 1, 19)}));
  EXPECT_TRUE(dets.empty());
}

// From 8 to 12 reports a period is good; 7 and 13 are bad. A bad period adds one to a failure
// count and a good one takes one off, and the entity expires once the count passes 2. Reports of
// 7, 13, 10, 7, 7 count 1, 2, 1, 2, 3, so only the last period expires it. After 7, 7, 10, 10 the
// count is 1, 2, 1, 0 and the entity is OK again.
TEST_F(WdgMTest, AliveCountsAroundTheMarginsAndTheFailedCycleTolerance) {
  struct Case {
    std::vector<int> reports;  // per period
    std::vector<WdgM_LocalStatusType> local;
    WdgM_GlobalStatusType global;
  } cases[] = {
      {{10, 8, 12}, {0, 0, 0}, WDGM_GLOBAL_STATUS_OK},
      {{7}, {1}, WDGM_GLOBAL_STATUS_FAILED},
      {{13}, {1}, WDGM_GLOBAL_STATUS_FAILED},
      {{7, 10}, {1, 0}, WDGM_GLOBAL_STATUS_OK},
      {{7, 7, 10, 10}, {1, 1, 1, 0}, WDGM_GLOBAL_STATUS_OK},
      {{7, 7, 7}, {1, 1, 2}, WDGM_GLOBAL_STATUS_STOPPED},
      {{7, 13, 10, 7, 7}, {1, 1, 1, 1, 2}, WDGM_GLOBAL_STATUS_STOPPED},
  };
  for (const Case& c : cases) {
    SetUp();
    StartMode1();
    for (size_t p = 0; p < c.reports.size(); ++p) {
      Period(c.reports[p]);
      EXPECT_EQ(Local(), c.local[p]) << "period " << p << " of case starting " << c.reports[0];
    }
    EXPECT_EQ(Global(), c.global) << c.reports.size();
    EXPECT_TRUE(dets.empty());
  }
}

TEST_F(WdgMTest, ThirdBadPeriodStopsSupervisionAndTriggersBecomeZero) {
  StartMode1();
  Period(7);
  Period(7);
  EXPECT_EQ(Global(), WDGM_GLOBAL_STATUS_FAILED);
  Period(7);
  EXPECT_EQ(Global(), WDGM_GLOBAL_STATUS_STOPPED);
  // The ports saw FAILED once for the entity and the global status, then
  // EXPIRED and STOPPED.
  std::vector<std::string> announced;
  // The triggers of every cycle are filtered out by a prefix test. "LocalByName" also starts with
  // "Local", so a call that bypasses the instance record would show up here as an extra entry.
  for (const std::string& c : calls) {
    if (c.rfind("Global", 0) == 0 || c.rfind("Local", 0) == 0) announced.push_back(c);
  }
  EXPECT_EQ(announced, (std::vector<std::string>{Call("Local", 1, 0), Call("Global", 1, 0), Call("Local", 2, 0),
                                                 Call("Global", 3, 0)}));
  // The trigger condition is already 0 in the same cycle that finds the expiry, not one cycle
  // later.
  EXPECT_EQ(calls.back(), Call("Trigger", 1, 0));
  calls.clear();
  Cycle();
  Cycle();
  EXPECT_EQ(calls, (std::vector<std::string>{Call("Trigger", 0, 0), Call("Trigger", 1, 0), Call("Trigger", 0, 0),
                                             Call("Trigger", 1, 0)}));
  WdgM_SupervisedEntityIdType seid = 0xEEu;
  EXPECT_EQ(WdgM_GetFirstExpiredSEID(&seid), E_OK);
  EXPECT_EQ(seid, 0u);
  EXPECT_EQ(WdgM_Qx_FirstExpiredEntityInfo_st.FirstExpiredLocation_t, 1u);
  // A valid mode change after the expiry is refused and changes nothing.
  EXPECT_EQ(WdgM_SetMode(0u, 10u), E_NOT_OK);
  Cycle();
  EXPECT_EQ(Global(), WDGM_GLOBAL_STATUS_STOPPED);
  EXPECT_TRUE(dets.empty());
}

TEST_F(WdgMTest, ToleranceIsTakenWhenTheEntityLeavesDeactivated) {
  ConfigCopy direct;
  // Without a stay in mode 0 the entity takes the tolerance of mode 1, which is 1. The first bad
  // period is tolerated and the second expires it, one earlier than after StartMode1.
  direct.cfg.InitialMode = 1u;
  WdgM_Init(&direct.cfg);
  Cycle();
  EXPECT_EQ(WdgM_SupervisedEntityDyn[0].FailedAliveSupervisionRefCycleTol, 1u);
  Period(7);
  EXPECT_EQ(Local(), WDGM_LOCAL_STATUS_FAILED);
  Period(7);
  EXPECT_EQ(Local(), WDGM_LOCAL_STATUS_EXPIRED);
}

TEST_F(WdgMTest, DeadlinesJudgeTheTicksBetweenReports) {
  struct Case {
    WdgM_CheckpointIdType checkpoint;
    TickType min;  // 0: as configured
    TickType gap;
    bool expires;
  } cases[] = {
      {1u, 0u, 3u, false}, {1u, 0u, 4u, true}, {0u, 0u, 19u, false}, {0u, 0u, 20u, true},
      {1u, 2u, 1u, true},  {1u, 2u, 2u, false},
  };
  for (const Case& c : cases) {
    SetUp();
    ConfigCopy copy;
    // Entry 2 is the deadline of checkpoint 1, so rows for checkpoint 0 are not affected. Both
    // limits belong to the allowed range: with a maximum of 3 a gap of 3 passes and 4 expires, and
    // with a minimum of 2 a gap of 1 expires and 2 passes.
    copy.deadline[2].DeadlineMin = c.min;
    StartMode1(copy.cfg);
    ASSERT_EQ(WdgM_CheckpointReached(0u, c.checkpoint), E_OK);
    now += c.gap;
    ASSERT_EQ(WdgM_CheckpointReached(0u, c.checkpoint), E_OK);
    // The counter stands still between the second report and this call, so the restarted deadline
    // has run for 0 ticks and any expiry comes from the report itself. Location 3 below records
    // this.
    WdgM_MainFunction();
    EXPECT_EQ(Local(), c.expires ? WDGM_LOCAL_STATUS_EXPIRED : WDGM_LOCAL_STATUS_OK)
        << c.checkpoint << " gap " << c.gap << " min " << c.min;
    if (c.expires) {
      EXPECT_EQ(Global(), WDGM_GLOBAL_STATUS_STOPPED);
      EXPECT_EQ(WdgM_Qx_FirstExpiredEntityInfo_st.FirstExpiredLocation_t, 3u);
      // The recorded checkpoint id is one higher than the reported one: 2 for checkpoint 1 and 1
      // for checkpoint 0.
      EXPECT_EQ(WdgM_Qx_FirstExpiredEntityInfo_st.FirstExpiredCheckpointId_t, c.checkpoint == 1u ? 2u : 1u);
      EXPECT_EQ(WdgM_Qx_FirstExpiredEntityInfo_st.FirstElapsedCounterValue, c.gap);
    }
  }
}

TEST_F(WdgMTest, MainFunctionExpiresADeadlineThatWasNeverStopped) {
  StartMode1();
  ASSERT_EQ(WdgM_CheckpointReached(0u, 1u), E_OK);
  now += 3u;
  WdgM_MainFunction();
  EXPECT_EQ(Local(), WDGM_LOCAL_STATUS_OK);
  now += 1u;
  WdgM_MainFunction();
  EXPECT_EQ(Local(), WDGM_LOCAL_STATUS_EXPIRED);
  EXPECT_EQ(WdgM_Qx_FirstExpiredEntityInfo_st.FirstExpiredLocation_t, 2u);
  // The 4 ticks count from the checkpoint, not from the main function one tick earlier. The cyclic
  // check must therefore leave the stored start value unchanged, although the counter service
  // overwrites the value it is given.
  EXPECT_EQ(WdgM_Qx_FirstExpiredEntityInfo_st.FirstElapsedCounterValue, 4u);
  WdgM_SupervisedEntityIdType seid = 0xEEu;
  EXPECT_EQ(WdgM_GetFirstExpiredSEID(&seid), E_OK);
  EXPECT_EQ(seid, 0u);
}

TEST_F(WdgMTest, ACounterValueOfZeroIsStoredAsOne) {
  StartMode1();
  now = 0u;
  ASSERT_EQ(WdgM_CheckpointReached(0u, 1u), E_OK);
  // A stored 0 means that the deadline is not running, so a start at counter value 0 is kept as 1.
  // The next gap then measures 3 - 1 = 2 ticks.
  EXPECT_EQ(WdgM_RunningCounterValue[2], 1u);
  now = 3u;  // 2 ticks after the stored 1
  ASSERT_EQ(WdgM_CheckpointReached(0u, 1u), E_OK);
  EXPECT_EQ(WdgM_RunningCounterValue[2], 3u);
  WdgM_MainFunction();
  EXPECT_EQ(Local(), WDGM_LOCAL_STATUS_OK);
}

TEST_F(WdgMTest, CounterFailureStopsTheSupervisionAndIsReportedOnce) {
  StartMode1();
  ASSERT_EQ(WdgM_CheckpointReached(0u, 1u), E_OK);
  counterFails = true;
  EXPECT_EQ(WdgM_CheckpointReached(0u, 1u), E_NOT_OK);
  EXPECT_EQ(dets, std::vector<std::string>{DetText(0x0E, 0x80)});
  // The failed read clears the start value, so the deadline no longer runs and later main
  // functions have nothing to judge.
  EXPECT_EQ(WdgM_RunningCounterValue[2], 0u);
}

TEST_F(WdgMTest, ServiceChecksRefuseBeforeAnyTableIsIndexed) {
  StartMode1();
  struct Case {
    const char* what;
    // Lambdas without captures convert to plain function pointers, which is why a case that needs
    // an output variable declares its own.
    Std_ReturnType (*call)();
    std::vector<std::string> expected;
  } cases[] = {
      {"checkpoint entity 1", [] { return WdgM_CheckpointReached(1u, 0u); }, {DetText(0x0E, 0x13)}},
      {"checkpoint 3", [] { return WdgM_CheckpointReached(0u, 3u); }, {DetText(0x0E, 0x16)}},
      {"checkpoint 0xFFFF", [] { return WdgM_CheckpointReached(0u, 0xFFFFu); }, {DetText(0x0E, 0x16)}},
      {"local status entity 1",
       [] {
         WdgM_LocalStatusType s;
         return WdgM_GetLocalStatus(1u, &s);
       },
       {DetText(0x0C, 0x13)}},
      {"local status null", [] { return WdgM_GetLocalStatus(0u, nullptr); }, {DetText(0x0C, 0x14)}},
      {"global status null", [] { return WdgM_GetGlobalStatus(nullptr); }, {DetText(0x0D, 0x14)}},
      {"mode null", [] { return WdgM_GetMode(nullptr); }, {DetText(0x0B, 0x14)}},
      {"first expired null", [] { return WdgM_GetFirstExpiredSEID(nullptr); }, {DetText(0x10, 0x14)}},
      {"caller 20", [] { return WdgM_SetMode(1u, 20u); }, {}},
      {"mode 2", [] { return WdgM_SetMode(2u, 255u); }, {DetText(0x03, 0x12)}},
      {"mode 200 by the manager's id", [] { return WdgM_SetMode(200u, 13u); }, {DetText(0x03, 0x12)}},
  };
  for (const Case& c : cases) {
    dets.clear();
    calls.clear();
    EXPECT_EQ(c.call(), E_NOT_OK) << c.what;
    EXPECT_EQ(dets, c.expected) << c.what;
    // A refused request must not reach the watchdogs or the ports either.
    EXPECT_TRUE(calls.empty()) << c.what;
  }
  // None of the refusals disturbed supervision.
  Cycle();
  EXPECT_EQ(Global(), WDGM_GLOBAL_STATUS_OK);
  WdgM_SupervisedEntityIdType seid = 0xEEu;
  EXPECT_EQ(WdgM_GetFirstExpiredSEID(&seid), E_NOT_OK);
  // The output is overwritten with 0 even when no entity has expired, so only the return value
  // tells this apart from entity 0.
  EXPECT_EQ(seid, 0u);

  dets.clear();
  Std_VersionInfoType v{};
  WdgM_GetVersionInfo(&v);
  EXPECT_EQ(v.vendorID, 0x7FFFu);
  EXPECT_EQ(v.moduleID, 13u);
  // The three version parts are folded into one number: 2, 0 and 0 give 200.
  EXPECT_EQ(v.sw_major_version * 100 + v.sw_minor_version * 10 + v.sw_patch_version, 200);
  WdgM_GetVersionInfo(nullptr);
  EXPECT_EQ(dets, std::vector<std::string>{DetText(0x02, 0x14)});
}

TEST_F(WdgMTest, AModeWithoutParametersDeactivatesTheEntity) {
  ConfigCopy copy;
  copy.modes[1].NoOfLocalStatusParams = 0u;
  StartMode1(copy.cfg);
  EXPECT_EQ(Local(), WDGM_LOCAL_STATUS_DEACTIVATED);
  EXPECT_EQ(WdgM_CheckpointReached(0u, 0u), E_NOT_OK);
  // The list holds the same error twice although the test reports only one checkpoint.
  EXPECT_EQ(dets, (std::vector<std::string>{DetText(0x0E, 0x19), DetText(0x0E, 0x19)}));
  // Back in mode 0 the entity is supervised again with that mode's tolerance.
  ASSERT_EQ(WdgM_SetMode(0u, 10u), E_OK);
  Cycle();
  EXPECT_EQ(Local(), WDGM_LOCAL_STATUS_OK);
  EXPECT_EQ(WdgM_SupervisedEntityDyn[0].FailedAliveSupervisionRefCycleTol, 2u);
}

TEST_F(WdgMTest, ARefusedDeviceModeStopsSupervisionAtTheNextCycle) {
  WdgM_Init(&kSet);
  Cycle();
  deviceModeResult = E_NOT_OK;
  calls.clear();
  EXPECT_EQ(WdgM_SetMode(1u, 10u), E_NOT_OK);
  // The first refusal ends the device list.
  EXPECT_EQ(calls, (std::vector<std::string>{Call("Trigger", 0, 19), Call("Trigger", 1, 19), Call("SetMode", 0, 2)}));
  // The refusal shows in the return value at once, but the global status changes only when the
  // next main function runs.
  EXPECT_EQ(Global(), WDGM_GLOBAL_STATUS_OK);
  Cycle();
  EXPECT_EQ(Global(), WDGM_GLOBAL_STATUS_STOPPED);
}

TEST_F(WdgMTest, RunningDeadlinesSurviveOnlyAModeThatHasThem) {
  StartMode1();
  ASSERT_EQ(WdgM_CheckpointReached(0u, 2u), E_OK);
  const TickType started = WdgM_RunningCounterValue[0];
  // A start value of 0 would mean that nothing is running, and the comparisons after the mode
  // changes would then prove nothing.
  ASSERT_NE(started, 0u);
  ASSERT_EQ(WdgM_SetMode(1u, 10u), E_OK);
  EXPECT_EQ(WdgM_RunningCounterValue[0], started);
  ASSERT_EQ(WdgM_SetMode(0u, 10u), E_OK);
  EXPECT_EQ(WdgM_RunningCounterValue[0], 0u);
  // Mode 0 has no deadline: reports of any checkpoint start nothing.
  ASSERT_EQ(WdgM_CheckpointReached(0u, 2u), E_OK);
  EXPECT_EQ(WdgM_RunningCounterValue[0], 0u);
}

TEST_F(WdgMTest, ResetAndDeInitDeactivate) {
  StartMode1();
  WdgM_PerformReset();
  EXPECT_EQ(calls, (std::vector<std::string>{Call("Trigger", 0, 0), Call("Trigger", 1, 0)}));
  EXPECT_EQ(WdgM_GlobalStatus, WDGM_GLOBAL_STATUS_DEACTIVATED);
  // Only the first deactivation sets the conditions.
  StartMode1();
  // SetUp is not called in between, and a new Init does not renew the first deactivation, so this
  // reset leaves the trigger conditions alone.
  WdgM_PerformReset();
  EXPECT_TRUE(calls.empty());
  // DeInit leaves only an OK manager.
  StartMode1();
  Period(7);
  WdgM_DeInit();
  EXPECT_EQ(WdgM_GlobalStatus, WDGM_GLOBAL_STATUS_FAILED);
  // One good period takes the single failure back and the manager is OK again, so the second
  // DeInit takes effect.
  Period(10);
  WdgM_DeInit();
  EXPECT_EQ(WdgM_GlobalStatus, WDGM_GLOBAL_STATUS_DEACTIVATED);
}

}  // namespace
