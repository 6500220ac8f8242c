// The basic device base and the standard devices: fixed texts, counters,
// compare devices, clocks, sensors and IO.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "FakeVm.h"
#include "woboDevice.h"

namespace {

// One row of the expected table: the name under which the fake VM finds a device, then the three
// texts it must have registered. The rows are filled by position, so reordering these members
// would silently swap texts.
struct Texts {
  const char* name;
  const char* info;
  const char* events;
  const char* actions;
};

// Exactly as the devices must register them.
const char kClockEvents[] =
    "Interval=%u ms{Interval in milliseconds}\nScale=%u Multiplier{Multiplies the interval},%u Divider{Divides the "
    "interval}\nRunning=%u:;0;1 State{1 when the clock is running}\n";
// The last entry ends without a newline, unlike the clock texts. The comparison covers the whole
// string, so adding one here would fail S_Up.
const char kCounterEvents[] = "Set=%u Count{Count value}\n_Parent=%u";
// Shared by the up counter's row and the down counter test below. The order of the entries also
// matches the action numbers used in the tests: Minimum is 1, Set is 3, Report is 6.
const char kCounterActions[] =
    "Minimum=%u Min{Minimum count value}\nMaximum=%u Max{Maximum count value}\nSet=%u Count{Count "
    "value}\nStart\nStop\nReport\n";
const char kActuatorTexts[] = "Value=%u Value{Actuator value}\nMaximum=%u Max{Actuator maximum value}\n";
// The argument must be a string literal, because the text is joined by placing literals side by
// side: "Type=" and "Actuator.Light" become "Type=Actuator.Light". A variable would not compile.
#define LIGHT_INFO(type)                                                                                      \
  "Type=" type                                                                                                \
  "\nVersion=5.5.8\nAction Value=Set light value (Raises Value Event)\nAction Maximum=Set light value limit " \
  "(Raises Maximum Event)\nEvent Value=Light value (Raise,Poll)\nEvent Maximum=Light value limit (Raise,Poll)\n"

// Each name must match one given to a member of Standard, since the name is the only link between
// a row and its device. A new standard device needs both a member there and a row here.
const Texts kExpected[] = {
    {"S_Clock",
     "Type=Clock\nVersion=5.5.8\nAction Interval=Set interval in ms (Raises Interval Event)\nAction Scale=Set the "
     "clock frequency scale factor (Raises Scale Event)\nAction Start=Start the clock (Raises Running Event)\nAction "
     "Stop=Stop the clock (Raises Running Event)\nEvent Interval=The clock interval in ms (Raise,Poll)\nEvent "
     "Scale=The frequency scale factor (Raise,Poll)\nEvent Running=The running state (Raise,Poll)\n",
     kClockEvents,
     "Interval=%u ms{Set tick interval in milliseconds}\nScale=%u Multiplier{Multiplies the interval},%u "
     "Divider{Divides the interval}\nStart\nStop\n"},
    {"S_Adaptive",
     "Type=Clock.Adaptive\nVersion=5.5.8\nAction Interval=Set interval in ms (Raises Interval Event)\nAction "
     "Scale=Set the clock frequency scale factor (Raises Scale Event)\nAction Start=Start the clock (Raises Running "
     "Event)\nAction Stop=Stop the clock (Raises Running Event)\nAction Adaptive=Select adaptive mode\nAction "
     "FreeRunning=Select free-running (normal) mode\nEvent Interval=The clock interval in ms (Raise,Poll)\nEvent "
     "Scale=The frequency scale factor (Raise,Poll)\nEvent Running=The running state (Raise,Poll)\n",
     kClockEvents,
     "Interval=%u ms{Set tick interval in milliseconds}\nScale=%u Multiplier{Multiplies the interval},%u "
     "Divider{Divides the interval}\nStart\nStop\nAdaptive\nFreeRunning\n"},
    {"S_Up",
     "Type=Counter.Up\nVersion=5.5.8\nAction Minimum=Set the start value for the count\nAction Maximum=Set the "
     "maximum value for the count\nAction Set=Set the count value\nAction Start=Enable counting\nAction "
     "Stop=Disable counting\nAction Report=Causes the Set event to be raised (Raises Set Event)\nEvent Set=The "
     "value of the count when Report action is raised (Raise,Poll)\n",
     kCounterEvents, kCounterActions},
    {"S_Compare",
     "Type=Compare\nVersion=5.5.8\nAction Match=Set the count value at which the match occurs (Raises Match "
     "Event)\nAction Vector=Specify the interrupt vector for the interrupt to raise on match\nEvent Match=The "
     "value at which the match occurred (Raise,Poll)\n",
     "Match=%u Match{Value of count value when match occurs}\nInterruptCount=%u InterruptCount{Number of "
     "interrupts raised}\n_Parent=%u",
     "Match=%u Match{Value of count value when match occurs}\nVector=%u Vector{Interrupt vector}\n"},
    {"S_Sensor",
     "Type=Sensor\nVersion=5.5.8\nAction Value=Set sensor value (Raises Value Event)\nAction Maximum=Set sensor "
     "value limit (Raises Maximum Event)\nEvent Value=Sensor value (Raise,Poll)\nEvent Maximum=Sensor value limit "
     "(Raise,Poll)\n",
     "Value=%u Value{Sensor value}\nMaximum=%u Max{Sensor maximum value}\n",
     "Value=%u Value{Sensor value}\nMaximum=%u Max{Sensor maximum value}\n"},
    {"S_Toggle",
     "Type=Sensor.ToggleSwitch\nVersion=5.5.8\nAction Position=Set the switch position (Raises Position "
     "Event)\nEvent Position=The switch position (Raise,Poll)\n",
     "Position=%u:;0;1 Position{Switch position}\n", "Position=%u:;0;1 Position{Switch position}\n"},
    {"S_Multiway",
     "Type=Sensor.MultiwaySwitch\nVersion=5.5.8\nAction Value=Set switch value (Raises Value Event)\nAction "
     "Maximum=Set switch value limit (Raises Maximum Event)\nEvent Value=Switch value (Raise,Poll)\nEvent "
     "Maximum=Switch value limit (Raise,Poll)\n",
     "Value=%u Value{Switch value}\nMaximum=%u Max{Switch maximum value}\n",
     "Value=%u Value{Switch value}\nMaximum=%u Max{Switch maximum value}\n"},
    {"S_Actuator",
     "Type=Actuator\nVersion=5.5.8\nAction Value=Set actuator value (Raises Value Event)\nAction Maximum=Set "
     "actuator value limit (Raises Maximum Event)\nEvent Value=Actuator value (Raise,Poll)\nEvent "
     "Maximum=Actuator value limit (Raise,Poll)\n",
     kActuatorTexts, kActuatorTexts},
    {"S_Light", LIGHT_INFO("Actuator.Light"), kActuatorTexts, kActuatorTexts},
    {"S_Dimmable", LIGHT_INFO("Actuator.DimmableLight"), kActuatorTexts, kActuatorTexts},
    {"S_MultiColor", LIGHT_INFO("Actuator.MultiColorLight"), kActuatorTexts, kActuatorTexts},
    {"S_IO",
     "Type=IO\nVersion=5.5.8\nAction Value=Set a single value (Raises Value Event)\nAction Values=Set all values "
     "(Raises Values Event)\nAction GetValue=Get a single value (Raises Value Event)\nAction GetValues=Get all "
     "values (Raises Values Event)\nEvent Value=Read a single value (Raise,Poll)\nEvent Values=Read all values "
     "(Raise,Poll)\n",
     "Value=%u Index{Index of item},%u Value{Current value}(%u Index{Index of item})\nValues=%a Values{All "
     "values}\n",
     "Value=%u Index{Index of item},%u Value{New value}\nValues=%a Values{All values}\nGetValue=%u Index{Index of "
     "item}\nGetValues\n"},
};

// One instance of each standard device.
struct Standard {
  // Members are constructed in the order of their declaration, and the later ones take references
  // to earlier ones: up needs clock, and compare needs up. Moving clock or up down would pass on
  // an object that is not yet constructed.
  woboClock clock{"S_Clock", 1};
  woboAdaptiveClock adaptive{"S_Adaptive", 1};
  woboUpCounter up{"S_Up", clock};
  woboCompare compare{"S_Compare", up, 0, 0};
  woboSensor sensor{"S_Sensor"};
  woboSensorToggleSwitch toggle{"S_Toggle"};
  woboSensorMultiwaySwitch multiway{"S_Multiway", 4};
  woboActuator actuator{"S_Actuator"};
  woboActuatorLight light{"S_Light"};
  woboActuatorDimmableLight dimmable{"S_Dimmable", 10};
  woboActuatorMultiColorLight multicolor{"S_MultiColor", 7};
  woboIO io{"S_IO", 4};
};

TEST(StandardDevices, FixedTextsByteForByte) {
  // A static local is built when the test first runs and lives until the program exits, so a
  // repeated run in the same process reuses these devices instead of constructing them again.
  static Standard s;
  for (const Texts& t : kExpected) {
    SCOPED_TRACE(t.name);
    const fakevm::Device* d = fakevm::Find(t.name);
    // Stops the test at the first name that is not found, because the lines below read through the
    // pointer.
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->info, t.info);
    EXPECT_EQ(d->events, t.events);
    EXPECT_EQ(d->actions, t.actions);
  }
}

// A counter on a clock that the test ticks by hand.
struct CounterFixture : ::testing::Test {
  woboClock clock{"F_Clock", 1};
  woboUpCounter up{"F_Up", clock};
  // Calls Tick directly, and the tests on this fixture never call clock.Start(). With an interval
  // of 1, one tick moves a started counter by one step.
  void TickClock(int n) {
    for (int i = 0; i < n; ++i) clock.Tick();
  }
};

TEST_F(CounterFixture, UpAndDownCountersWrap) {
  up.SetMax(3);
  up.Start();
  std::string seen;
  // With minimum 0 and maximum 3, the five ticks give 1, 2, 3, then 0 on the wrap, then 1. The
  // maximum itself is a valid count, so a full cycle takes four ticks.
  for (int i = 0; i < 5; ++i) {
    TickClock(1);
    seen += std::to_string(up.Value());
  }
  EXPECT_EQ(seen, "12301");

  // Begins at its minimum, 0, so the very first tick already exercises the wrap and no earlier
  // ticks are needed to reach it.
  woboDownCounter down("F_Down", "Type=Counter.Down\n", clock);
  down.SetMax(9);
  down.Start();
  TickClock(1);
  EXPECT_EQ(down.Value(), 9u) << "down from the minimum goes to the maximum";
  EXPECT_EQ(fakevm::Find("F_Down")->actions, kCounterActions);
}

TEST_F(CounterFixture, BoundsCorrectToTheMinimum) {
  up.SetMin(2);
  up.SetMax(10);
  up.SetVal(8);
  // The count is 8 when the maximum drops to 5. It is not clamped to the new maximum but goes back
  // to the minimum, 2.
  up.SetMax(5);
  EXPECT_EQ(up.Value(), 2u) << "a maximum below the value resets to the minimum";
  up.SetVal(50);
  EXPECT_EQ(up.Value(), 2u);
  // Each global section entered by the setters above must have been left again, including on the
  // paths that correct the count.
  EXPECT_EQ(fakevm::GlobalSectionDepth(), 0);
}

TEST_F(CounterFixture, StoppedCounterStillTicksTheNext) {
  // This counter is never started, yet the tick has to pass through it to reach the one behind it.
  // After two ticks it still reads 0 while up reads 2.
  woboUpCounter second("F_Second", clock);  // head of the chain now
  up.Start();
  TickClock(2);
  EXPECT_EQ(second.Value(), 0u);
  EXPECT_EQ(up.Value(), 2u);
}

TEST_F(CounterFixture, CompareMatchesRaiseInterruptsMostRecentFirst) {
  woboCompare first("F_CmpA", up, 0, 2);
  woboCompare second("F_CmpB", up, 0, 5);
  woboCompare silent("F_CmpC", up, 0, 0);
  first.AssignCore(0);
  second.AssignCore(0);
  // A maximum of 0 keeps the count at 0, the value the three compares wait for, so each tick is a
  // match.
  up.SetMax(0);
  // Drops what the set-up recorded, so the exact sizes checked below cover only the three ticks.
  fakevm::ClearRecords();
  up.Start();
  TickClock(3);
  auto icu = fakevm::IcuActions();
  // Two compares with a nonzero vector times three ticks make six. The size is asserted before the
  // elements are indexed.
  ASSERT_EQ(icu.size(), 6u);
  EXPECT_EQ(icu[0].vector, 5u) << "most recently constructed first";
  EXPECT_EQ(icu[1].vector, 2u);
  EXPECT_EQ(first.InterruptCount(), 3u);
  EXPECT_EQ(second.InterruptCount(), 3u);
  EXPECT_EQ(silent.InterruptCount(), 0u) << "vector 0: no interrupt";
  EXPECT_EQ(fakevm::RaisedOf(silent.GetID()).size(), 3u) << "but the Match event";

  std::vector<uint8_t> out;
  // Event numbers follow the order of the registered event texts: 1 is Match, 2 is InterruptCount,
  // 3 is _Parent. There is no fourth, hence the missing handler at the end.
  ASSERT_EQ(fakevm::ToolPoll(first.GetID(), 3, nullptr, 0, out), WOBO_OK);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(fakevm::AsU32(out), up.GetID()) << "_Parent";
  ASSERT_EQ(fakevm::ToolPoll(first.GetID(), 2, nullptr, 0, out), WOBO_OK);
  EXPECT_EQ(fakevm::AsU32(out), 3u);
  EXPECT_EQ(fakevm::ToolPoll(first.GetID(), 4, nullptr, 0, out), WOBO_E_NO_HANDLER);
}

TEST_F(CounterFixture, CompareLeavesTheSectionAroundTheRaiseOnTheAppThread) {
  woboCompare cmp("F_CmpApp", up, 0, 2);
  up.SetMax(0);
  up.Start();
  // The flag belongs to the fake VM and not to this fixture, so it is set just around the tick and
  // cleared before the checks; otherwise later tests would run with it too.
  fakevm::SetAppThread(true);
  TickClock(1);
  fakevm::SetAppThread(false);
  EXPECT_EQ(cmp.InterruptCount(), 1u);
  EXPECT_EQ(fakevm::GlobalSectionDepth(), 0);
}

TEST_F(CounterFixture, CounterActionsAndShortPayloads) {
  const uint32_t v = 7;
  EXPECT_EQ(fakevm::ToolAction(up.GetID(), 2, &v, 4), WOBO_OK);
  EXPECT_EQ(up.Max(), 7u);
  // Set takes a 32-bit count, so a payload of two bytes is refused. The next line sends the same
  // value in full, and 7 is accepted because it equals the maximum.
  EXPECT_EQ(fakevm::ToolAction(up.GetID(), 3, &v, 2), WOBO_E_MALFORMED);
  EXPECT_EQ(fakevm::ToolAction(up.GetID(), 3, &v, 4), WOBO_OK);
  EXPECT_EQ(up.Value(), 7u);
  EXPECT_EQ(fakevm::ToolAction(up.GetID(), 7, nullptr, 0), WOBO_E_NO_HANDLER);
  // Cleared right before Report, so that the single event expected below can only come from that
  // action.
  fakevm::ClearRecords();
  EXPECT_EQ(fakevm::ToolAction(up.GetID(), 6, nullptr, 0), WOBO_OK);
  auto raised = fakevm::RaisedOf(up.GetID());
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].u32(), 7u);
  std::vector<uint8_t> out;
  ASSERT_EQ(fakevm::ToolPoll(up.GetID(), 2, nullptr, 0, out), WOBO_OK);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(fakevm::AsU32(out), clock.GetID());
}

TEST(StandardClocks, ReloadFromIntervalAndScale) {
  struct Case {
    unsigned interval, mul, div, expectedReload;
  };
  // The reload is interval * mul / div in whole numbers, but at least 1. So 10 * 3 / 2 gives 15, 4
  // * 1 / 3 is cut to 1, and 1 * 1 / 2 would be 0 and is raised to 1.
  const Case cases[] = {{1, 1, 2, 1}, {10, 3, 2, 15}, {1, 1, 1, 1}, {4, 1, 3, 1}};
  for (const Case& c : cases) {
    woboClock clock("C_Reload", c.interval);
    woboUpCounter up("C_ReloadUp", clock);
    up.Start();
    clock.SetScale(c.mul, c.div);
    clock.ResetClock();
    EXPECT_EQ(clock.Reload(), c.expectedReload);
    // Three full reload periods must give exactly three counts: for a reload of 15 that is 45
    // ticks.
    for (unsigned i = 0; i < 3 * c.expectedReload; ++i) clock.Tick();
    EXPECT_EQ(up.Value(), 3u) << c.interval << "*" << c.mul << "/" << c.div;
    // The clock is a local that ends with this iteration, so it is taken off the system clock
    // while it still exists.
    woboSystemClock.Unsubscribe(&clock);
  }
}

TEST(StandardClocks, StartStopScaleEvents) {
  woboClock clock("C_Events", 1);
  fakevm::ClearRecords();
  clock.Start();
  EXPECT_TRUE(clock.IsRunning());
  EXPECT_TRUE(clock.IsSubscribed());
  clock.Start();  // already running: no second event
  clock.SetScale(0, 5);  // ignored, still reported
  clock.Stop();
  EXPECT_FALSE(clock.IsSubscribed());
  auto raised = fakevm::RaisedOf(clock.GetID());
  // The three are Running with 1, Scale, and Running with 0. The Scale payload holds two
  // little-endian 32-bit words, still 1 and 1, which shows that the zero multiplier was not
  // stored.
  ASSERT_EQ(raised.size(), 3u);
  EXPECT_EQ(raised[0].event, 3u);
  EXPECT_EQ(raised[0].u32(), 1u);
  EXPECT_EQ(raised[1].event, 2u);
  EXPECT_EQ(raised[1].payload, (std::vector<uint8_t>{1, 0, 0, 0, 1, 0, 0, 0}));
  EXPECT_EQ(raised[2].u32(), 0u);

  woboAdaptiveClock adaptive("C_Adaptive", 2);
  woboUpCounter up("C_AdaptiveUp", adaptive);
  up.Start();
  EXPECT_EQ(adaptive.InjectTick(), 0) << "free-running: nothing injected";
  EXPECT_EQ(fakevm::ToolAction(adaptive.GetID(), 5, nullptr, 0), WOBO_OK);
  // The answer is 1 although the clock is stopped, so the return value does not tell whether a
  // count was made.
  EXPECT_EQ(adaptive.InjectTick(), 1) << "not running";
  adaptive.Start();
  adaptive.Tick();  // adaptive: master ticks do not count
  EXPECT_EQ(adaptive.InjectTick(), 1);
  EXPECT_EQ(adaptive.InjectTick(), 1);
  // The interval is 2, so the two ticks injected after the start add up to one count.
  EXPECT_EQ(up.Value(), 1u);
  adaptive.Stop();
}

TEST(StandardValues, SensorLimitAndActuatorPersistence) {
  woboSensorMultiwaySwitch sw("V_Switch", 3);
  fakevm::ClearRecords();
  sw.SetVal(3);
  EXPECT_EQ(sw.Value(), 3u) << "equal to the limit is accepted";
  sw.SetVal(4);
  EXPECT_EQ(sw.Value(), 3u);
  EXPECT_EQ(fakevm::RaisedOf(sw.GetID()).size(), 1u) << "above the limit: no event";
  // The value 3 no longer fits under the new limit and falls to 0, not to 2. The change raises two
  // more events, which makes three with the one from SetVal(3).
  sw.SetMax(2);
  EXPECT_EQ(sw.Value(), 0u);
  EXPECT_EQ(fakevm::RaisedOf(sw.GetID()).size(), 3u);

  woboActuatorDimmableLight light("V_Light", 10);
  light.SetVal(6);
  // Needed for the save below to hand out data: with the flag clear, a save answers OK but leaves
  // the length and pointer as they were, as the next test shows for a sensor.
  light.PersistThroughReset(1);
  woboDataLen len = 0;
  woboByte* data = nullptr;
  ASSERT_EQ(fakevm::Control(light.GetID(), WOBO_CONTROL_SAVE, &len, &data), WOBO_OK);
  ASSERT_EQ(len, 8u);
  uint32_t words[2];
  std::memcpy(words, data, 8);
  EXPECT_EQ(words[0], 10u) << "actuator: maximum first";
  EXPECT_EQ(words[1], 6u);
}

TEST(StandardValues, ControlRecordSaveAndRestore) {
  woboSensor sensor("V_Restore");
  uint8_t bytes[24] = {};
  woboAction a{};
  a.devActionLen = 12;  // the 32-bit layout: too short for this platform's record
  a.devActionData = bytes;
  EXPECT_EQ(actionCallback(&sensor, &a), WOBO_E_MALFORMED);
  a.devActionLen = 24;
  a.devActionData = nullptr;
  EXPECT_EQ(actionCallback(&sensor, &a), WOBO_E_MALFORMED);

  // The value 99 and the null pointer are markers: finding both unchanged proves that the save
  // wrote nothing, which its OK result alone would not show.
  woboDataLen len = 99;
  woboByte* data = nullptr;
  ASSERT_EQ(fakevm::Control(sensor.GetID(), WOBO_CONTROL_SAVE, &len, &data), WOBO_OK);
  EXPECT_EQ(len, 99u) << "persist-through-reset clear: untouched";
  EXPECT_EQ(data, nullptr);

  // The reverse of the actuator's order, so a saved record cannot be exchanged between the two
  // kinds: read as an actuator's, this one would mean maximum 5 and value 9.
  uint32_t record[2] = {5, 9};  // sensor: value first
  woboByte* saved = reinterpret_cast<woboByte*>(record);
  woboDataLen zero = 0;
  ASSERT_EQ(fakevm::Control(sensor.GetID(), WOBO_CONTROL_RESTORE, &zero, &saved), WOBO_OK);
  EXPECT_FALSE(sensor.DataHasPersisted()) << "an empty record is not restored";
  EXPECT_EQ(sensor.Value(), 0u);
  woboDataLen eight = 8;
  ASSERT_EQ(fakevm::Control(sensor.GetID(), WOBO_CONTROL_RESTORE, &eight, &saved), WOBO_OK);
  EXPECT_TRUE(sensor.DataHasPersisted());
  EXPECT_EQ(sensor.Value(), 5u);
  EXPECT_EQ(sensor.Max(), 9u);
}

TEST(StandardValues, IOValuesAndOutOfRangeIndex) {
  woboIO io("V_IO", 4);
  std::vector<uint8_t> out;
  EXPECT_EQ(fakevm::ToolPoll(io.GetID(), 1, nullptr, 0, out), WOBO_E_NO_HANDLER) << "before start";
  // Polling has no handler until the start, and the stop at the end takes the values away again,
  // so all value checks have to stand between the two.
  ASSERT_EQ(fakevm::Control(io.GetID(), WOBO_CONTROL_START), WOBO_OK);
  // The payload of a single-value action is an index followed by the new value: item 1 becomes 99.
  const uint32_t set[2] = {1, 99};
  EXPECT_EQ(fakevm::ToolAction(io.GetID(), 1, set, 8), WOBO_OK);
  EXPECT_EQ(io.GetValue(1), 99u);
  // Valid indexes are 0 to 3. A poll beyond them still answers OK, repeating the index with a
  // fixed marker as the value, so the caller has to look at the value and not at the result code.
  const uint32_t index = 7;
  ASSERT_EQ(fakevm::ToolPoll(io.GetID(), 1, &index, 4, out), WOBO_OK);
  ASSERT_EQ(out.size(), 8u);
  uint32_t words[2];
  std::memcpy(words, out.data(), 8);
  EXPECT_EQ(words[0], 7u);
  EXPECT_EQ(words[1], 0x0BADF00Du);
  const uint32_t all[5] = {1, 2, 3, 4, 5};
  // Twenty bytes are five values for an IO of four. The action answers OK but stores none of them,
  // not even the first four: item 0 stays 0 instead of becoming 1.
  EXPECT_EQ(fakevm::ToolAction(io.GetID(), 2, all, 20), WOBO_OK);
  EXPECT_EQ(io.GetValue(0), 0u) << "more values than the IO holds: ignored";
  EXPECT_EQ(fakevm::ToolAction(io.GetID(), 2, all, 16), WOBO_OK);
  EXPECT_EQ(io.GetValue(3), 4u);
  ASSERT_EQ(fakevm::ToolPoll(io.GetID(), 2, nullptr, 0, out), WOBO_OK);
  EXPECT_EQ(out.size(), 16u);
  ASSERT_EQ(fakevm::Control(io.GetID(), WOBO_CONTROL_STOP), WOBO_OK);
  EXPECT_EQ(io.GetValues(), nullptr);
}

}  // namespace
