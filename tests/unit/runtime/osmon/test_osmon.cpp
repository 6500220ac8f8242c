/*
 * Polls the OS monitor and its core device through the state callback and compares the answers
 * with what the kernel did. The tests drive the kernel with real OS calls and the fixture's start
 * and tick helpers; hooks in osfakes let them poll from inside a task body or the tick ISR.
 * Answers come back embedded in the event, as 32-bit words or single bytes, and the fixture class
 * unpacks them. Tests of run-time state start the OS first, while the descriptive texts are read
 * from the device registry without a start.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DeviceRegistry.h"
#include "OsFixture.h"
#include "OsMonitor.h"
#include "woboIdle.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// The length is in bytes, so 12 bytes give three words. The copy goes through memcpy because the
// embedded bytes are not read as words in place.
std::vector<uint32_t> Words(const woboEvent& e) {
  std::vector<uint32_t> out(e.devEventLen / 4);
  std::memcpy(out.data(), e.devEmbeddedData.bVal, out.size() * 4);
  return out;
}

class OsMonitorTest : public OsTest {
 protected:
  // EnableOsMonitor runs on every access, so it has to return the same monitor each time for the
  // polls of one test to belong together.
  static OsMonitor& Monitor() { return *EnableOsMonitor(); }
  static OsCore& Core() { return Monitor().Core(); }

  // A tool's poll: the answer as it would travel (embedded, no data pointer).
  static woboEvent Poll(VirtualDevice& device, woboEventID id) {
    woboEvent e{};
    e.devID = device.GetID();
    e.devEvent = id;
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value.
    EXPECT_EQ(WOBO_OK, VirtualDeviceStateCallback(&device, &e));
    EXPECT_EQ(nullptr, e.devEventData);
    return e;
  }
  static std::vector<uint32_t> PollWords(VirtualDevice& device, woboEventID id) { return Words(Poll(device, id)); }
  static uint32_t PollByte(VirtualDevice& device, woboEventID id) {
    const woboEvent e = Poll(device, id);
    EXPECT_EQ(1u, e.devEventLen);
    return e.devEmbeddedData.bVal[0];
  }
  // Answers {state, start count}. The state follows the order in the event text: 0 suspended, 1
  // ready, 2 running, 3 waiting.
  static std::vector<uint32_t> Task(unsigned index) {
    return PollWords(Monitor(), static_cast<woboEventID>(OsMonitor::kEventFirstTask + index));
  }
};

TEST_F(OsMonitorTest, DescribesTheConfiguredObjects) {
  const registry::Registered* monitor = registry::Find(Monitor().GetID());
  ASSERT_NE(nullptr, monitor);
  EXPECT_EQ("OsMonitor", monitor->name);
  EXPECT_THAT(monitor->info, StartsWith("Type=OSMonitor\nDescription=Monitor internal OS state.\nVersion=5.5.8\n"
                                        "AR_Version=4.2.2\nAR_Status=Standard\nAR_Scalability=SC1\nCat1ISRs="));
  EXPECT_THAT(monitor->info, HasSubstr("\nAlarms=\nScheduleTables=Rte_ScheduleTable\nResources=RTE_RESOURCE\n"
                                       "Spinlocks=\nEvent AppMode=The current AppMode (Poll)\n"));
  EXPECT_THAT(monitor->events,
              HasSubstr("\nTask_Os_Task_10ms=Suspended|Ready|Running|Waiting State{Task state},%u Count{Number of "
                        "times it has started}\n"));
  EXPECT_THAT(monitor->events, HasSubstr("\nTable_Rte_ScheduleTable=Stopped|Next|Waiting|Running|Synchronous "
                                         "State{Running state},%u Next{Ticks to next expiry. 0 if disabled},"
                                         "None|Rte_TickCounter|periodic_1msec_Counter Counter{Counter driving the "
                                         "ScheduleTable}"));
  // The last line has no newline after it, hence the + 1: 23 newlines make 24 events.
  EXPECT_EQ(24, std::count(monitor->events.begin(), monitor->events.end(), '\n') + 1);

  const registry::Registered* core = registry::Find(Core().GetID());
  ASSERT_NE(nullptr, core);
  EXPECT_EQ("OsCore0", core->name);
  EXPECT_THAT(core->info, StartsWith("Type=OSMonitorCore\nDescription=Monitor internal OS Core state.\n"
                                     "Version=5.5.8\nPhysicalCore=0\nAction IdleCount=Change the count of calls "
                                     "to woboIsIdle()\nEvent _Parent=ID of the OS this device (Poll)\n"));
  EXPECT_EQ("IdleCount=%u Count{New value}", core->actions);

  const woboEvent parent = Poll(Core(), OsCore::kEventParent);
  EXPECT_EQ(2u, parent.devEventLen);
  // The ID travels as two bytes, low byte first: 0x0102 would arrive as 0x02, 0x01.
  EXPECT_EQ(Monitor().GetID(), parent.devEmbeddedData.bVal[0] | (parent.devEmbeddedData.bVal[1] << 8));
}

TEST_F(OsMonitorTest, AfterStartUpTheInitTaskRanOnceAndTheTableRuns) {
  StartOs();
  EXPECT_EQ(1u, PollByte(Monitor(), OsMonitor::kEventAppMode));
  EXPECT_THAT(Task(11), ElementsAre(0u, 1u));  // Os_Task_Init
  // The words are {state, ticks to next expiry, driving counter}. The last is an index into
  // None|Rte_TickCounter|periodic_1msec_Counter, so it is 1 even while the table is stopped.
  EXPECT_THAT(PollWords(Monitor(), OsMonitor::kEventScheduleTable), ElementsAre(0u, 0u, 1u));
  EXPECT_THAT(PollWords(Monitor(), OsMonitor::kEventRteTickCounter), ElementsAre(0u, 0u, 0u));

  StartOsWithTable();
  // State 3 is Running, and the first expiry is one tick ahead.
  EXPECT_THAT(PollWords(Monitor(), OsMonitor::kEventScheduleTable), ElementsAre(3u, 1u, 1u));
  for (int i = 0; i < 7; ++i) Tick();
  const uint32_t value = Rte_TickCounter->dynamic->value;
  // The mask keeps the distance right across the 16-bit wrap: a match of 0x0003 at value 0xFFFE is
  // 5 ticks away.
  const uint32_t next = (Rte_ScheduleTable->dynamic->match - value) & 0xFFFFu;
  EXPECT_GE(next, 1u);
  EXPECT_THAT(PollWords(Monitor(), OsMonitor::kEventScheduleTable), ElementsAre(3u, next, 1u));
  EXPECT_THAT(PollWords(Monitor(), OsMonitor::kEventRteTickCounter), ElementsAre(1u, value, next));
  EXPECT_THAT(PollWords(Monitor(), OsMonitor::kEventPeriodicCounter),
              ElementsAre(0u, periodic_1msec_Counter->dynamic->value, 0u));
  // The first word of an ISR's answer is its start count, one for each of the seven ticks.
  EXPECT_EQ(7u, PollWords(Monitor(), OsMonitor::kEventFirstIsr)[0]);  // the OS tick ISR
  EXPECT_EQ(0u, PollWords(Monitor(), OsMonitor::kEventFirstIsr + 1)[0]);
}

// A stopped table keeps the match point it had; neither its own event nor
// its counter's reads an expiry from it.
TEST_F(OsMonitorTest, AStoppedTableHasNoNextExpiry) {
  StartOsWithTable();
  for (int i = 0; i < 5; ++i) Tick();
  ASSERT_EQ(E_OK, Os_StopScheduleTable(Rte_ScheduleTable));
  for (int i = 0; i < 3; ++i) Tick();
  const uint32_t value = Rte_TickCounter->dynamic->value;
  // If the old match point happened to equal the counter, the zeros expected below would prove
  // nothing.
  ASSERT_NE(0u, (Rte_ScheduleTable->dynamic->match - value) & 0xFFFFu);  // the stale point is no expiry now
  EXPECT_THAT(PollWords(Monitor(), OsMonitor::kEventScheduleTable), ElementsAre(0u, 0u, 1u));
  EXPECT_THAT(PollWords(Monitor(), OsMonitor::kEventRteTickCounter), ElementsAre(0u, value, 0u));
}

TEST_F(OsMonitorTest, ShowsRunningAndPreemptedTasksAndTheRunningIsr) {
  StartOs();
  // Filled inside the hooks, while the state in question exists, and compared after the hooks have
  // returned.
  std::vector<uint32_t> inTask, preempted, runningTask, isrInIsr;
  osfakes::neighbours.body["10ms"] = [&] {
    ASSERT_EQ(E_OK, Os_ActivateTask(Os_Task_100ms));  // lower priority: stays ready
    inTask = Task(6);
    preempted = Task(3);
    runningTask = PollWords(Core(), OsCore::kEventRunningTask);
  };
  // Only stored here; it first runs in the Tick further down.
  osfakes::neighbours.timerStimulation = [&] { isrInIsr = PollWords(Core(), OsCore::kEventRunningISR); };
  // The 10 ms task, and then the 100 ms task it activated, have both finished when this call
  // returns.
  ASSERT_EQ(E_OK, Os_ActivateTask(Os_Task_10ms));
  // A start is counted when the task begins, so the running task already shows 1 while the ready
  // one still shows 0.
  EXPECT_THAT(inTask, ElementsAre(2u, 1u));
  EXPECT_THAT(preempted, ElementsAre(1u, 0u));
  // Running IDs are the index plus one, since 0 means none: task index 6 reads 7, and the first
  // ISR reads 1.
  EXPECT_THAT(runningTask, ElementsAre(7u));
  EXPECT_THAT(Task(3), ElementsAre(0u, 1u));  // ran once the 10 ms task ended
  EXPECT_THAT(PollWords(Core(), OsCore::kEventRunningTask), ElementsAre(0u));

  Tick();
  EXPECT_THAT(isrInIsr, ElementsAre(1u));
  EXPECT_THAT(PollWords(Core(), OsCore::kEventRunningISR), ElementsAre(0u));
  EXPECT_EQ(0u, PollByte(Core(), OsCore::kEventCurrentApplication));
}

TEST_F(OsMonitorTest, LastErrorShowsAnActivationOverTheLimit) {
  StartOs();
  EXPECT_EQ(0u, PollByte(Core(), OsCore::kEventLastError));
  // The task activates itself while it is still running, which exceeds its activation limit. The
  // result is dropped because the error is read through the core's event, after the task has
  // ended.
  osfakes::neighbours.body["10ms"] = [] { (void)Os_ActivateTask(Os_Task_10ms); };
  ASSERT_EQ(E_OK, Os_ActivateTask(Os_Task_10ms));
  EXPECT_EQ(E_OS_LIMIT, PollByte(Core(), OsCore::kEventLastError));
}

TEST_F(OsMonitorTest, TheIdleCountCountsIdlePassesAndCanBeSet) {
  StartOs();
  const auto setCount = [](uint32_t value) {
    woboAction a{};
    a.devAction = OsCore::kActionIdleCount;
    a.devActionLen = 4;
    a.devEmbeddedData.uVal = value;
    return VirtualDeviceActionCallback(&Core(), &a);
  };
  // A known start value makes the count independent of earlier idle passes.
  ASSERT_EQ(WOBO_OK, setCount(0));
  EXPECT_THAT(PollWords(Core(), OsCore::kEventIdleCount), ElementsAre(0u));
  (void)woboRunIdleHandlers();
  EXPECT_THAT(PollWords(Core(), OsCore::kEventIdleCount), ElementsAre(1u));
  ASSERT_EQ(WOBO_OK, setCount(1000));
  (void)woboRunIdleHandlers();
  (void)woboRunIdleHandlers();
  // Each pass adds one to the value that was set: 1000 + 2.
  EXPECT_THAT(PollWords(Core(), OsCore::kEventIdleCount), ElementsAre(1002u));
  woboEvent unknown{};
  // No event of the core device has this ID, so the poll must be refused instead of answered.
  unknown.devEvent = 7;
  EXPECT_EQ(WOBO_E_NO_HANDLER, VirtualDeviceStateCallback(&Core(), &unknown));
}

}  // namespace
