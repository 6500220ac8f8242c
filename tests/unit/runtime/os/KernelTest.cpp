// Activation, dispatch, interrupt entry, resource, locks and start of the
// kernel, on the fake machine.
#include <cstdint>

#include "OsFixture.h"

using osfakes::neighbours;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Strings = std::vector<std::string>;

namespace {

void Body(const std::string& task, std::function<void()> body) {
  neighbours.body[task] = std::move(body);
}

void Activate(TaskType task) { ASSERT_EQ(E_OK, Os_ActivateTask(task)); }

Os_BiggestType Handle(const void* p) {
  return static_cast<Os_BiggestType>(reinterpret_cast<std::uintptr_t>(p));
}

}  // namespace

TEST_F(OsTest, StartRunsTheHookThenTheInitTaskAndLeavesTaskLevel) {
  osfakes::ResetNeighbours();
  fakevm::Reset();
  Os_CurrentAppMode = 0;
  // The interrupts' run counts as before any start (the start clears those
  // that an earlier test's ticks left).
  for (const Os_ISRType& isr : Os_const_isrs) *isr.dynamic = Os_ISRDynType{};
  // Before the start-up hook the vectors are off: a tick runs nothing.
  Tick();
  EXPECT_EQ(0u, Os_const_isrs[0].dynamic->count);
  fakevm::vm.pending[2] = false;

  Body("Init", [] {
    // The hook ran first: the ECU's second phase, the tick counter, the vectors.
    EXPECT_EQ(1, neighbours.startupTwoCalls);
    EXPECT_THAT(neighbours.countersStarted, ElementsAre(0u));
    EXPECT_EQ(31u, fakevm::vm.actions.size());
    EXPECT_EQ(Os_Task_Init, Os_RunningTask);
  });
  EXPECT_TRUE(Os_StartOS(OSDEFAULTAPPMODE));
  EXPECT_THAT(Trace(), ElementsAre("+Init", "-Init"));
  EXPECT_EQ(0u, fakevm::vm.ipl);
  EXPECT_EQ(nullptr, Os_RunningTask);
  EXPECT_EQ(1u, Os_Task_Init->dynamic->count);
  EXPECT_EQ(0u, Os_ReadyTasks);

  // From now on each raise of vector 2 runs the tick ISR once.
  Tick();
  Tick();
  EXPECT_EQ(2u, Os_const_isrs[0].dynamic->count);
  EXPECT_EQ(2u, periodic_1msec_Counter->dynamic->value);
  EXPECT_EQ(2, neighbours.isrStarts);
  EXPECT_EQ(2, neighbours.isrEnds);

  // A second start is refused.
  EXPECT_FALSE(Os_StartOS(OSDEFAULTAPPMODE));
  (void)woboOSSetIPL(0);
}

TEST_F(OsTest, StartWithoutApplicationModeRunsNothing) {
  osfakes::ResetNeighbours();
  fakevm::Reset();
  Os_CurrentAppMode = 0;
  EXPECT_FALSE(Os_StartOS(0));
  EXPECT_TRUE(Trace().empty());
  EXPECT_EQ(0, neighbours.startupTwoCalls);
}

// The first expiry point activates nine tasks at once from the tick ISR:
// they run by priority when the ISR returns, and the three members of the
// lowest FIFO group in the order of their activation.
TEST_F(OsTest, FirstTickRunsTasksByPriorityAndTheGroupInActivationOrder) {
  StartOsWithTable();
  Tick();
  EXPECT_THAT(Starts(), ElementsAre("2ms", "5ms", "10ms", "20ms", "25ms", "100ms",
                                    "Cont_BswStart_10ms", "Cont_SBTLwiRte_10ms", "1000ms"));
  // Each ran to completion before the next started.
  EXPECT_EQ(Strings({"+2ms", "-2ms"}), Strings(Trace().begin(), Trace().begin() + 2));

  // Offset 1 has no expiry point, offset 2 activates the 2 ms task alone,
  // offset 5 the 5 ms task alone.
  Trace().clear();
  Tick();
  EXPECT_TRUE(Trace().empty());
  Tick();
  EXPECT_THAT(Starts(), ElementsAre("2ms"));
  Trace().clear();
  Tick();
  Tick();
  Tick();
  EXPECT_THAT(Starts(), ElementsAre("2ms", "5ms"));
}

struct PreemptionCase {
  const char* name;
  TaskType first;                    // activated from task level
  std::function<void()> firstBody;   // what its body does
  Strings expected;
};

TEST_F(OsTest, PreemptionByPriorityAndFifoOrderInsideAGroup) {
  const PreemptionCase cases[] = {
      {"higher task preempts at once", Os_Task_20ms, [] { Activate(Os_Task_2ms); },
       {"+20ms", "+2ms", "-2ms", "-20ms"}},
      {"lower task waits", Os_Task_20ms, [] { Activate(Os_Task_100ms); },
       {"+20ms", "-20ms", "+100ms", "-100ms"}},
      {"same group does not preempt", Os_Task_5ms, [] { Activate(Cont_SBTLwiRte_MSE); },
       {"+5ms", "-5ms", "+Cont_SBTLwiRte_MSE", "-Cont_SBTLwiRte_MSE"}},
      {"group member of lower bit waits its turn", Cont_SBTLwiRte_MSE,
       [] { Activate(Os_Task_5ms); },
       {"+Cont_SBTLwiRte_MSE", "-Cont_SBTLwiRte_MSE", "+5ms", "-5ms"}},
      {"group runs in activation order", Os_Task_2ms,
       [] {
         Activate(Os_Task_5ms);
         Activate(Cont_SBTLwiRte_MSE);
       },
       {"+2ms", "-2ms", "+5ms", "-5ms", "+Cont_SBTLwiRte_MSE", "-Cont_SBTLwiRte_MSE"}},
      {"group runs in activation order, reversed", Os_Task_2ms,
       [] {
         Activate(Cont_SBTLwiRte_MSE);
         Activate(Os_Task_5ms);
         Activate(Cont_SBTLwiRte_MSE);
       },
       {"+2ms", "-2ms", "+Cont_SBTLwiRte_MSE", "-Cont_SBTLwiRte_MSE", "+5ms", "-5ms",
        "+Cont_SBTLwiRte_MSE", "-Cont_SBTLwiRte_MSE"}},
      {"no dispatch under a lock; the task runs at the next dispatch", Os_Task_20ms,
       [] {
         Os_SuspendOSInterrupts();
         Activate(Os_Task_2ms);
         Os_ResumeOSInterrupts();
         EXPECT_EQ(std::string("+20ms"), Trace().back());
       },
       {"+20ms", "-20ms", "+2ms", "-2ms"}},
      {"a released resource dispatches", Os_Task_20ms,
       [] {
         ASSERT_EQ(E_OK, Os_GetResource(RTE_RESOURCE));
         Activate(Os_Task_2ms);
         ASSERT_EQ(E_OK, Os_ReleaseResource(RTE_RESOURCE));
       },
       {"+20ms", "+2ms", "-2ms", "-20ms"}},
  };
  for (const PreemptionCase& c : cases) {
    SCOPED_TRACE(c.name);
    StartOs();
    Body(osfakes::NameOf(c.first), c.firstBody);
    Activate(c.first);
    EXPECT_THAT(Trace(), ElementsAreArray(c.expected));
    EXPECT_EQ(0u, Os_ReadyTasks);
    EXPECT_EQ(0u, Os_RunningTPMask);
    EXPECT_EQ(0u, fakevm::vm.ipl);
  }
}

// An activation from an ISR never dispatches inside the ISR; the task runs
// when the outermost interrupt returns to task level, also when a nested ISR
// came in between.
TEST_F(OsTest, TasksReadiedInAnIsrRunWhenTheOutermostInterruptReturns) {
  StartOs();
  neighbours.timerStimulation = [] {
    Activate(Os_Task_2ms);
    fakevm::Raise(1);  // MCAN0I0, priority 4, nests in the tick ISR
    EXPECT_EQ(1u, Os_const_isrs[1].dynamic->count);
    EXPECT_TRUE(Trace().empty());
    EXPECT_EQ(oxu_oss_osinterrupt, Os_GetISRID());
  };
  fakevm::vm.enabled[1] = true;
  Tick();
  EXPECT_THAT(Trace(), ElementsAre("+2ms", "-2ms"));
  EXPECT_EQ(nullptr, Os_GetISRID());
}

TEST_F(OsTest, ActivationAtTheLimitReachesTheErrorHookWithTheServiceId) {
  StartOs();
  Body("2ms", [] {
    Activate(Os_Task_5ms);
    const Os_psetType ready = Os_ReadyTasks;
    EXPECT_EQ(E_OS_LIMIT, Os_ActivateTask(Os_Task_5ms));
    EXPECT_EQ(ready, Os_ReadyTasks);
    EXPECT_EQ(OSServiceId_ActivateTask, Os_ErrorInformation.service_id);
    EXPECT_EQ(Handle(Os_Task_5ms), Os_ErrorInformation.service_param1);
    EXPECT_EQ(E_OS_LIMIT, Os_OrtiLastError);
    EXPECT_FALSE(Os_InErrorHook);
    // The mode-switch container takes five.
    for (int i = 0; i < 5; ++i) {
      Activate(Cont_SBTLwiRte_MSE);
    }
    EXPECT_EQ(E_OS_LIMIT, Os_ActivateTask(Cont_SBTLwiRte_MSE));
    EXPECT_EQ(Handle(Cont_SBTLwiRte_MSE), Os_ErrorInformation.service_param1);
    EXPECT_EQ(2u, Os_OrtiApiID);  // exit id of the activation
  });
  Activate(Os_Task_2ms);
  EXPECT_THAT(Starts(), ElementsAre("2ms", "5ms", "Cont_SBTLwiRte_MSE", "Cont_SBTLwiRte_MSE",
                                    "Cont_SBTLwiRte_MSE", "Cont_SBTLwiRte_MSE",
                                    "Cont_SBTLwiRte_MSE"));
}

// The locks nest in any order: each keeps its own count and the IPL found
// by its outermost suspend.
TEST_F(OsTest, LocksNestToTheirLevels) {
  enum Op { SA, RA, SO, RO, GR, RR, DA };
  struct Case {
    const char* name;
    woboIntPriority start;
    std::vector<std::pair<Op, woboIntPriority>> steps;  // operation, IPL after it
  };
  const Case cases[] = {
      {"all, nested twice", 0, {{SA, 19}, {SA, 19}, {RA, 19}, {RA, 0}}},
      {"os lock never lowers", 19, {{SO, 19}, {RO, 19}}},
      {"os lock from an ISR", 2, {{SO, 6}, {SO, 6}, {RO, 6}, {RO, 2}}},
      {"os inside all", 0, {{SA, 19}, {SO, 19}, {RO, 19}, {RA, 0}}},
      {"all inside os", 0, {{SO, 6}, {SA, 19}, {RA, 6}, {RO, 0}}},
      {"resume without suspend", 4, {{RA, 4}, {RO, 4}}},
      {"resource masks everything", 0, {{GR, 19}, {RR, 0}}},
      {"resource from an ISR", 4, {{GR, 19}, {RR, 4}}},
      {"disable all", 2, {{DA, 19}, {RA, 19}, {RO, 19}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartOs();
    Os_DisableAllCount = 0;
    (void)woboOSSetIPL(c.start);
    for (const auto& [op, ipl] : c.steps) {
      switch (op) {
        case SA: Os_SuspendAllInterrupts(); break;
        case RA: Os_ResumeAllInterrupts(); break;
        case SO: Os_SuspendOSInterrupts(); break;
        case RO: Os_ResumeOSInterrupts(); break;
        case GR: EXPECT_EQ(E_OK, Os_GetResource(RTE_RESOURCE)); break;
        case RR: EXPECT_EQ(E_OK, Os_ReleaseResource(RTE_RESOURCE)); break;
        case DA: Os_DisableAllInterrupts(); break;
      }
      EXPECT_EQ(ipl, fakevm::vm.ipl);
    }
  }
  Os_DisableAllCount = 0;
  Os_SuspendOSCount = 0;
  (void)woboOSSetIPL(0);
}

TEST_F(OsTest, AnInterruptHeldOffByALockRunsWhenTheLockIsReleased) {
  StartOs();
  Os_SuspendOSInterrupts();
  Tick();
  EXPECT_EQ(0u, periodic_1msec_Counter->dynamic->value);
  Os_ResumeOSInterrupts();
  EXPECT_EQ(1u, periodic_1msec_Counter->dynamic->value);
}

// An ISR that comes just before the raise of the outermost suspend and uses
// the same lock leaves the lock's saved IPL alone.
TEST_F(OsTest, AnIsrUsingTheOsLockJustBeforeTheRaiseKeepsTheSavedLevel) {
  StartOs();
  neighbours.timerStimulation = [] {
    Os_SuspendOSInterrupts();
    Os_ResumeOSInterrupts();
  };
  fakevm::vm.beforeNextSetIpl = [] { Tick(); };
  Os_SuspendOSInterrupts();
  EXPECT_EQ(1u, periodic_1msec_Counter->dynamic->value);
  EXPECT_EQ(6u, fakevm::vm.ipl);
  Os_ResumeOSInterrupts();
  EXPECT_EQ(0u, fakevm::vm.ipl);
}

TEST_F(OsTest, ResourceRecordsItsHolder) {
  StartOs();
  Body("20ms", [] {
    ASSERT_EQ(E_OK, Os_GetResource(RTE_RESOURCE));
    EXPECT_EQ(static_cast<const void*>(Os_Task_20ms), RTE_RESOURCE->dynamic->locker);
    ASSERT_EQ(E_OK, Os_ReleaseResource(RTE_RESOURCE));
    EXPECT_EQ(nullptr, RTE_RESOURCE->dynamic->locker);
  });
  Activate(Os_Task_20ms);
}

TEST_F(OsTest, IdQueriesNameTheRunningObject) {
  StartOs();
  TaskType running = Os_Task_Init;
  EXPECT_EQ(E_OK, Os_GetTaskID(&running));
  EXPECT_EQ(nullptr, running);
  Body("10ms", [] {
    TaskType self = nullptr;
    EXPECT_EQ(E_OK, Os_GetTaskID(&self));
    EXPECT_EQ(Os_Task_10ms, self);
    EXPECT_EQ(nullptr, Os_GetISRID());
  });
  Activate(Os_Task_10ms);
}

TEST(OsHandles, OnlyRecordAddressesAreValid) {
  for (const Os_TaskType& t : Os_const_tasks0) {
    EXPECT_TRUE(Os_IsTaskValid(&t));
  }
  for (const Os_ISRType& i : Os_const_isrs) {
    EXPECT_TRUE(Os_IsISRValid(&i));
  }
  const char* insideTask = reinterpret_cast<const char*>(&Os_const_tasks0[3]) + 4;
  const char* insideIsr = reinterpret_cast<const char*>(&Os_const_isrs[3]) + 8;
  EXPECT_FALSE(Os_IsTaskValid(nullptr));
  EXPECT_FALSE(Os_IsTaskValid(reinterpret_cast<TaskType>(insideTask)));
  EXPECT_FALSE(Os_IsTaskValid(reinterpret_cast<TaskType>(&Os_const_isrs[0])));
  EXPECT_FALSE(Os_IsISRValid(nullptr));
  EXPECT_FALSE(Os_IsISRValid(reinterpret_cast<ISRType>(insideIsr)));
}

TEST(OsHandles, HighestSetBit) {
  const std::pair<Os_tpmaskType, uint32> cases[] = {
      {0x1u, 0}, {0x3u, 1}, {0x200u, 9}, {0x3FFu, 9}, {0x800u, 11}, {0x80000000u, 31}};
  for (const auto& [mask, bit] : cases) {
    EXPECT_EQ(bit, Os_fsb(mask)) << mask;
  }
}
