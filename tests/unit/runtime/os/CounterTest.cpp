// Counters, the schedule table and time metering, on the fake machine.
#include <cstdint>
#include <map>

#include "OsFixture.h"
#include "Os_ExpiryTable.h"
#include "kvo_OsCounters.h"

using osfakes::neighbours;
using ::testing::ElementsAre;

namespace {

Os_BiggestType Handle(const void* p) {
  return static_cast<Os_BiggestType>(reinterpret_cast<std::uintptr_t>(p));
}

std::map<std::string, int> CountStarts(const std::vector<std::string>& starts) {
  std::map<std::string, int> n;
  for (const std::string& s : starts) {
    ++n[s];
  }
  return n;
}

}  // namespace

struct ActivityCounters {
  uint32 c2, c5, c10, c20, c25, c100, c1000;
  static ActivityCounters Now() {
    return {kvo_OsCounters_Cnt_2ms_u32,  kvo_OsCounters_Cnt_5ms_u32,   kvo_OsCounters_Cnt_10ms_u32,
            kvo_OsCounters_Cnt_20ms_u32, kvo_OsCounters_Cnt_25ms_u32,  kvo_OsCounters_Cnt_100ms_u32,
            kvo_OsCounters_Cnt_1000ms_u32};
  }
};

TEST_F(OsTest, EveryThousandTicksRunEachPeriodicTaskItsShare) {
  StartOsWithTable();
  const ActivityCounters before = ActivityCounters::Now();
  const std::map<std::string, int> expected = {
      {"2ms", 500}, {"5ms", 200}, {"10ms", 100}, {"Cont_BswStart_10ms", 100},
      {"Cont_SBTLwiRte_10ms", 100}, {"20ms", 50}, {"25ms", 40}, {"100ms", 10}, {"1000ms", 1}};
  // The first thousand ticks and a window that straddles the cycle's end.
  for (int i = 0; i < 1000; ++i) {
    Tick();
  }
  EXPECT_EQ(expected, CountStarts(Starts()));
  EXPECT_EQ(500u, Os_Task_2ms->dynamic->count);
  // As the tasks' activity counters show.
  const ActivityCounters after = ActivityCounters::Now();
  EXPECT_EQ(500u, after.c2 - before.c2);
  EXPECT_EQ(200u, after.c5 - before.c5);
  EXPECT_EQ(100u, after.c10 - before.c10);
  EXPECT_EQ(50u, after.c20 - before.c20);
  EXPECT_EQ(40u, after.c25 - before.c25);
  EXPECT_EQ(10u, after.c100 - before.c100);
  EXPECT_EQ(1u, after.c1000 - before.c1000);
  for (int i = 0; i < 500; ++i) {
    Tick();
  }
  Trace().clear();
  for (int i = 0; i < 1000; ++i) {
    Tick();
  }
  EXPECT_EQ(expected, CountStarts(Starts()));
  EXPECT_EQ(2500u, periodic_1msec_Counter->dynamic->value);
  EXPECT_EQ(2500u, Rte_TickCounter->dynamic->value);
  EXPECT_EQ(0u, Os_OrtiLastError);
}

// The match is held modulo 65536: an expiry point across the counter's wrap
// still fires.
TEST_F(OsTest, CounterWrapStillFiresTheNextExpiryPoint) {
  StartOs();
  Rte_TickCounter->dynamic->value = 65534;
  ASSERT_EQ(E_OK, Os_StartScheduleTableRel(Rte_ScheduleTable, 3));
  EXPECT_EQ(1u, Rte_ScheduleTable->dynamic->match);
  Tick();
  Tick();
  TickType value = 99;
  EXPECT_EQ(E_OK, Os_GetCounterValue(Rte_TickCounter, &value));
  EXPECT_EQ(0u, value);
  EXPECT_TRUE(Trace().empty());
  Tick();
  EXPECT_EQ(9u, Starts().size());
  // The next points follow on time: offset 2 at counter 3.
  EXPECT_EQ(3u, Rte_ScheduleTable->dynamic->match);

  // The last point of a cycle lies across the wrap too.
  Trace().clear();
  Rte_TickCounter->dynamic->value = 65530;
  Rte_ScheduleTable->dynamic->match = 65535;
  Rte_ScheduleTable->dynamic->config = 599u + 1100u * 1024u;  // offset 998: Os_Task_2ms
  for (int i = 0; i < 7; ++i) {
    Tick();
  }
  // 65535 (offset 998), then offset 0 of the next cycle at 1.
  EXPECT_EQ(2, CountStarts(Starts())["2ms"]);
  EXPECT_EQ(1, CountStarts(Starts())["1000ms"]);
}

TEST_F(OsTest, ElapsedCounterValueAcrossTheWrap) {
  StartOs();
  struct Case {
    CounterType counter;
    TickType old, now, elapsed;
  };
  const Case cases[] = {
      {Rte_TickCounter, 65530, 5, 11},
      {Rte_TickCounter, 3, 3, 0},
      {Rte_TickCounter, 100, 65535, 65435},
      {periodic_1msec_Counter, 0xFFFFFFF0u, 0x10u, 0x20u},
      {periodic_1msec_Counter, 7, 1007, 1000},
  };
  for (const Case& c : cases) {
    c.counter->dynamic->value = c.now;
    TickType value = c.old;
    TickType elapsed = 0;
    EXPECT_EQ(E_OK, Os_GetElapsedCounterValue(c.counter, &value, &elapsed));
    EXPECT_EQ(c.now, value);
    EXPECT_EQ(c.elapsed, elapsed) << c.old << " -> " << c.now;
  }
}

TEST_F(OsTest, TableStartAndStopRefuseTheWrongState) {
  StartOsWithTable();
  const TickType match = Rte_ScheduleTable->dynamic->match;
  EXPECT_EQ(E_OS_STATE, Os_StartScheduleTableRel(Rte_ScheduleTable, 7));
  EXPECT_EQ(OSServiceId_StartScheduleTableRel, Os_ErrorInformation.service_id);
  EXPECT_EQ(Handle(Rte_ScheduleTable), Os_ErrorInformation.service_param1);
  EXPECT_EQ(7u, Os_ErrorInformation.service_param2);
  EXPECT_EQ(match, Rte_ScheduleTable->dynamic->match);
  EXPECT_EQ(SCHEDULETABLE_RUNNING, Rte_ScheduleTable->dynamic->state);

  EXPECT_EQ(E_OK, Os_StopScheduleTable(Rte_ScheduleTable));
  Tick();
  EXPECT_TRUE(Trace().empty());
  EXPECT_EQ(E_OS_NOFUNC, Os_StopScheduleTable(Rte_ScheduleTable));
  EXPECT_EQ(OSServiceId_StopScheduleTable, Os_ErrorInformation.service_id);
  EXPECT_EQ(E_OS_NOFUNC, Os_OrtiLastError);

  // A new start begins again at the first expiry point.
  for (int i = 0; i < 3; ++i) {
    Tick();
  }
  EXPECT_EQ(E_OK, Os_StartScheduleTableRel(Rte_ScheduleTable, 2));
  Tick();
  EXPECT_TRUE(Trace().empty());
  Tick();
  EXPECT_EQ(9u, Starts().size());
}

// An offset several times the counter's range wraps as often as it needs to
// (the start's single subtraction would leave a match the counter never
// reaches, and the table would run without ever firing).
TEST_F(OsTest, OffsetBeyondTheCounterRangeWraps) {
  StartOs();
  Rte_TickCounter->dynamic->value = 100;
  ASSERT_EQ(E_OK, Os_StartScheduleTableRel(Rte_ScheduleTable, 3u * 65536u + 2u));
  EXPECT_EQ(102u, Rte_ScheduleTable->dynamic->match);
  Tick();
  EXPECT_TRUE(Trace().empty());
  Tick();
  EXPECT_EQ(9u, Starts().size());
  EXPECT_EQ(E_OK, Os_StopScheduleTable(Rte_ScheduleTable));

  TickType match = 0;
  periodic_1msec_Counter->dynamic->value = 0xFFFFFFFEu;
  Os_CounterRelativeStart(periodic_1msec_Counter, 5, &match);
  EXPECT_EQ(3u, match);
  Rte_TickCounter->dynamic->value = 65535;
  Os_CounterRelativeStart(Rte_TickCounter, 65536, &match);
  EXPECT_EQ(65535u, match);
}

// An expiry point whose task is still pending reports the limit and goes on
// with its other actions; the table stays on time.
TEST_F(OsTest, ExpiryActionAtTheLimitIsReportedAndSkipped) {
  StartOsWithTable();
  // Three ticks while the highest periodic-free task runs: offset 0 readies
  // nine tasks, none of which can run yet; at offset 2 the 2 ms task is
  // still pending.
  neighbours.body["MSE"] = [] {
    Tick();
    Tick();
    Tick();
    EXPECT_EQ(OSServiceId_ActivateTask, Os_ErrorInformation.service_id);
    EXPECT_EQ(Handle(Os_Task_2ms), Os_ErrorInformation.service_param1);
    EXPECT_EQ(E_OS_LIMIT, Os_OrtiLastError);
  };
  ASSERT_EQ(E_OK, Os_ActivateTask(Os_Task_MSE));
  EXPECT_EQ(10u, Starts().size());
  EXPECT_EQ(1u, Os_Task_2ms->dynamic->count);
  EXPECT_EQ(3u, Rte_TickCounter->dynamic->value);
  EXPECT_EQ(5u, Rte_ScheduleTable->dynamic->match);  // offset 4 comes at counter 5
}

TEST(OsExpiryTable, TablesFollowTheirRule) {
  // Read back: every expiry point activates exactly the tasks whose period
  // divides its offset, in the configured order.
  const std::pair<unsigned, unsigned> periods[] = {{0, 10}, {1, 10}, {2, 1000}, {3, 100}, {6, 10},
                                                   {5, 20}, {4, 25}, {9, 2},    {8, 5}};
  std::size_t action = 0;
  unsigned offset = 0;
  for (std::size_t point = 0; point < Os_const_expiry_intervals.size(); ++point) {
    for (const auto& [index, period] : periods) {
      if (offset % period == 0) {
        ASSERT_EQ(index + 1u, (Os_const_expiry_actions[action] >> 1) & 0x0Fu) << offset;
        ++action;
      }
    }
    const bool last = point + 1 == Os_const_expiry_intervals.size();
    EXPECT_EQ(last ? 0u : 1u, Os_const_expiry_actions[action - 1] & 1u) << offset;
    offset += Os_const_expiry_intervals[point];
  }
  EXPECT_EQ(1000u, offset);
  EXPECT_EQ(0u, Os_const_expiry_actions[action]);
  EXPECT_EQ(1101u, action);
}

TEST_F(OsTest, MetersChargeEachObjectItsOwnTime) {
  fakevm::vm.now = 1000;
  StartOs();
  auto& vm = fakevm::vm;
  EXPECT_EQ(E_OK, Os_ResetIdleElapsedTime(0xFF));
  vm.now += 500;
  EXPECT_EQ(500u, Os_GetIdleElapsedTime(0xFF));
  EXPECT_EQ(500u, Os_GetIdleElapsedTime(0x1FF));  // only the low 8 bits select
  EXPECT_EQ(0u, Os_GetIdleElapsedTime(0));

  Os_StopwatchTickType idleInside = 0;
  neighbours.body["20ms"] = [&] {
    vm.now += 100;
    EXPECT_EQ(100u, Os_GetElapsedTime());
    ASSERT_EQ(E_OK, Os_ActivateTask(Os_Task_2ms));
    vm.now += 200;
    idleInside = Os_GetIdleElapsedTime(0xFF);
  };
  neighbours.body["2ms"] = [&] { vm.now += 40; };
  const Os_StopwatchTickType activatedAt = vm.now;
  ASSERT_EQ(E_OK, Os_ActivateTask(Os_Task_20ms));
  // Preempted time is not the 20 ms task's; task time is not idle time.
  EXPECT_EQ(300u, Os_GetTaskElapsedTime(Os_Task_20ms));
  EXPECT_EQ(300u, Os_Task_20ms->dynamic->meter.max);
  EXPECT_EQ(40u, Os_GetTaskElapsedTime(Os_Task_2ms));
  EXPECT_EQ(500u, idleInside);
  EXPECT_EQ(500u, Os_GetIdleElapsedTime(0xFF));
  Os_StopwatchTickType when = 0;
  EXPECT_EQ(E_OK, Os_GetTaskActivationTime(Os_Task_20ms, &when));
  EXPECT_EQ(activatedAt, when);

  // An ISR's time is its own, not idle time either.
  neighbours.timerStimulation = [&] { vm.now += 30; };
  Tick();
  EXPECT_EQ(30u, Os_GetISRElapsedTime(oxu_oss_osinterrupt));
  EXPECT_EQ(500u, Os_GetIdleElapsedTime(0xFF));
  vm.now += 5;
  EXPECT_EQ(505u, Os_GetIdleElapsedTime(0xFF));

  EXPECT_EQ(0u, Os_GetTaskElapsedTime(nullptr));
  EXPECT_EQ(0u, Os_GetISRElapsedTime(reinterpret_cast<ISRType>(Os_Task_2ms)));
  EXPECT_EQ(E_OK, Os_ResetTaskElapsedTime(Os_Task_20ms));
  EXPECT_EQ(0u, Os_GetTaskElapsedTime(Os_Task_20ms));
  EXPECT_EQ(E_OK, Os_ResetISRElapsedTime(oxu_oss_osinterrupt));
  EXPECT_EQ(0u, Os_GetISRElapsedTime(oxu_oss_osinterrupt));
}
