// The recording doubles that bring the OS up in tests of the task bodies: the
// ECU state manager's starts the OS and stays in its idle loop, start-up
// phase two runs once and only after the first phase, the RTE's queues its
// initial modes and starts the schedule table, and the timer stimulation
// advances the RTE tick counter on every tick.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "Det.h"
#include "EcuM.h"
#include "FakeOs.h"
#include "OwnProcess.h"
#include "Rte_BswM.h"
#include "Rte_ComM.h"
#include "Rte_Internal.h"
#include "Rte_Main.h"
#include "kvo_MultiStackTrace.h"
#include "vecu_Stub.h"
#include "woboVM.h"

using ::testing::ElementsAre;

namespace {
boolean g_startResult = FALSE;
int g_idleTrueCalls = 0;
struct Report {
  uint16 module;
  uint8 instance, api, error;
  bool operator==(const Report&) const = default;
};
std::vector<Report> g_reports;
struct YieldForever : std::runtime_error {
  YieldForever() : std::runtime_error("woboYield") {}
};
}  // namespace

extern "C" {
void Det_Init(const Det_ConfigType* ConfigPtr) {
  VecuStubSpy_Record(__func__);
  EXPECT_EQ(ConfigPtr, nullptr);
}
Std_ReturnType Det_ReportError(uint16 ModuleId, uint8 InstanceId, uint8 ApiId, uint8 ErrorId) {
  VecuStubSpy_Record(__func__);
  g_reports.push_back({ModuleId, InstanceId, ApiId, ErrorId});
  return E_OK;
}
kvo_MultiStackTrace_Return_t kvo_MultiStackTrace_InitCoreLocalStacks(void) {
  VecuStubSpy_Record(__func__);
  return KVO_MULTISTACKTRACE_OK;
}
boolean Os_StartOS(AppModeType mode) {
  VecuStubSpy_Record(__func__);
  EXPECT_EQ(mode, OSDEFAULTAPPMODE);
  // The OS start runs the start-up hook, and with it phase two.
  EcuM_StartupTwo();
  return g_startResult;
}
boolean Os_Cbk_Idle(void) {
  VecuStubSpy_Record(__func__);
  return (g_idleTrueCalls-- > 0) ? TRUE : FALSE;
}
void woboYield(wobomillisecond msecs) {
  VecuStubSpy_Record(__func__);
  EXPECT_EQ(msecs, 0u);
  throw YieldForever();  // leaves the endless yield of the test
}
}

namespace {

class StartupStubs : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_os::Reset();
    g_reports.clear();
  }
  void TearDown() override { fake_os::Reset(); }
};

// The state manager's phases are one-way: the case runs in a process of its
// own.
TEST_F(StartupStubs, PhaseTwoOnlyAfterThePhaseOneAndOnlyOnce) {
  if (!unittest::InOwnProcess()) return;
  EcuM_StartupTwo();
  EXPECT_THAT(g_reports, ElementsAre(Report{ECUM_MODULE_ID, 0, ECUM_SID_STARTUPTWO, ECUM_E_UNINIT}));
  EXPECT_THAT(RecordedCalls(), ElementsAre("EcuM_StartupTwo", "Det_ReportError"));

  VecuStubSpy_Clear();
  g_startResult = FALSE;  // the OS does not start: the start-up returns
  EcuM_Init();
  EXPECT_THAT(RecordedCalls(),
              ElementsAre("EcuM_Init", "Det_Init", "kvo_Runtime_PreOSInit", "kvo_MultiStackTrace_InitCoreLocalStacks",
                          "Os_StartOS", "EcuM_StartupTwo", "SchM_Init", "BswM_Init"));

  VecuStubSpy_Clear();
  EcuM_StartupTwo();
  EXPECT_THAT(RecordedCalls(), ElementsAre("EcuM_StartupTwo"));
  EXPECT_EQ(g_reports.size(), 1u);
}

TEST_F(StartupStubs, AfterTheOsStartTheApplicationStaysInTheIdleLoop) {
  g_startResult = TRUE;
  g_idleTrueCalls = 2;
  EXPECT_THROW(EcuM_Init(), YieldForever);
  const auto calls = RecordedCalls();
  ASSERT_GE(calls.size(), 4u);
  EXPECT_THAT(std::vector<std::string>(calls.end() - 4, calls.end()),
              ElementsAre("Os_Cbk_Idle", "Os_Cbk_Idle", "Os_Cbk_Idle", "woboYield"));
}

TEST_F(StartupStubs, RteStartQueuesTheInitialModesAndStartsTheTableOneTickAhead) {
  EXPECT_EQ(Rte_Start(), RTE_E_OK);
  EXPECT_EQ(Rte_Initialized, TRUE);
  EXPECT_THAT(fake_os::scheduleTableOffsets, ElementsAre(1u));
  EXPECT_THAT(fake_os::activated, ElementsAre(Cont_SBTLwiRte_MSE, Os_Task_MSE));
  // Queued ports whose initial mode has an on-entry runnable are pending ...
  EXPECT_EQ(Rte_ModeCurrent_11, RTE_TRANSITION_BswMComMode);
  EXPECT_EQ(Rte_ModeNext_11, 1u);
  EXPECT_EQ(Rte_ModeCurrent_65, RTE_TRANSITION_IPduActivation);
  EXPECT_EQ(Rte_ModeNext_65, 1u);
  EXPECT_EQ(Rte_ModeCurrent_62, RTE_TRANSITION_DoIPActivationLine);
  EXPECT_EQ(Rte_ModeNext_62, 0u);
  // ... the others start committed.
  EXPECT_EQ(Rte_ModeCurrent_10, 1u);
  EXPECT_EQ(Rte_ModeNext_10, RTE_TRANSITION_BswMComMode);
  EXPECT_EQ(Rte_ModeCurrent_64, 1u);
  EXPECT_EQ(Rte_ModeNext_64, RTE_TRANSITION_IPduActivation);

  // A table that is already running is not started again.
  fake_os::startScheduleTableResult = E_OS_STATE;
  EXPECT_EQ(Rte_Start(), RTE_E_LIMIT);
}

// The mode manager's switch ports of the RTE's double queue one switch for
// the mode-switch task, also from a port still in transition; while one is
// pending a further request is refused and changes nothing. The
// communication users' switches store nothing and answer OK.
TEST_F(StartupStubs, RteStandInQueuesOneModeManagerSwitchPerPort) {
  struct Port {
    uint8* current;
    uint8* next;
    Std_ReturnType (*request)(uint8);
    const char* name;
  };
#define PORT(n, mode) \
  {&Rte_ModeCurrent_##n, &Rte_ModeNext_##n, Rte_Switch_BswM_PP_BswMSwitchPort_SBTLwiRte_Can_0_##mode##_currentMode, \
   "Rte_Switch_BswM_PP_BswMSwitchPort_SBTLwiRte_Can_0_" #mode "_currentMode"}
  const Port ports[] = {PORT(10, COMM_FULL_COMMUNICATION), PORT(11, COMM_NO_COMMUNICATION),
                        PORT(12, COMM_PNC_FULL_COMMUNICATION), PORT(13, COMM_PNC_NO_COMMUNICATION)};
#undef PORT
  for (const Port& p : ports) {
    const uint8 savedCurrent = *p.current;
    const uint8 savedNext = *p.next;
    for (const uint8 start : {uint8{1u}, uint8{RTE_TRANSITION_BswMComMode}}) {
      fake_os::Reset();
      VecuStubSpy_Clear();
      *p.current = start;
      *p.next = RTE_TRANSITION_BswMComMode;
      EXPECT_EQ(p.request(0u), RTE_E_OK) << p.name << " from " << int{start};
      EXPECT_EQ(*p.current, RTE_TRANSITION_BswMComMode) << p.name;
      EXPECT_EQ(*p.next, 0u) << p.name;
      EXPECT_EQ(p.request(1u), RTE_E_LIMIT) << p.name;
      EXPECT_EQ(*p.current, RTE_TRANSITION_BswMComMode) << p.name;
      EXPECT_EQ(*p.next, 0u) << p.name;
      EXPECT_THAT(fake_os::activated, ElementsAre(Cont_SBTLwiRte_MSE)) << p.name;
      EXPECT_THAT(RecordedCalls(), ElementsAre(p.name, "Os_ActivateTask", p.name));
    }
    *p.current = savedCurrent;
    *p.next = savedNext;
  }

  fake_os::Reset();
  VecuStubSpy_Clear();
  EXPECT_EQ(Rte_Switch_ComM_UM_ComMUser_CAN_0_User_0_currentMode(2u), RTE_E_OK);
  EXPECT_EQ(Rte_Switch_ComM_UM_ComMUser_ZURU_Eth_0_VLAN_User_0_currentMode(0u), RTE_E_OK);
  EXPECT_THAT(RecordedCalls(), ElementsAre("Rte_Switch_ComM_UM_ComMUser_CAN_0_User_0_currentMode",
                                           "Rte_Switch_ComM_UM_ComMUser_ZURU_Eth_0_VLAN_User_0_currentMode"));
  EXPECT_TRUE(fake_os::activated.empty());
}

TEST_F(StartupStubs, EveryTimerStimulationAdvancesTheRteTickCounter) {
  for (int i = 0; i < 3; ++i) {
    Rte_TimerStimulation();
  }
  EXPECT_THAT(fake_os::incrementedCounters, ElementsAre(Rte_TickCounter, Rte_TickCounter, Rte_TickCounter));
}

}  // namespace
