// The ICU and PWM pin functions.
#include <gtest/gtest.h>

#include <vector>

#include "Icu_PinFunction.h"
#include "PinFakes.h"
#include "Port.h"
#include "Port_PinModel.h"
#include "Pwm_PinFunction.h"
#include "VirtualDevice.h"

namespace {

// An ICU function whose times the test gives with each level.
class TestIcuPin : public Icu_PinFunction {
 public:
  TestIcuPin() : Icu_PinFunction(0, "test") {}
  // A level given without a time counts as time 0.
  void SetChannelValue(Icu_Hwp_ChannelValueType v) override { SetValue(v, 0); }
  void SetChannelValue(Icu_Hwp_ChannelValueType v, uint32 time) override { SetValue(v, time); }
  void Icu_UpdateTicksPerSecond(uint32) override {}
  // No tick source is needed, because every time reaches SetValue from the test itself.
  uint32 GetIcuTickCount() override { return 0; }
  void IcuPinProcessing(bool) override {}
};

struct Report {
  uint32 index;
  bool notification, wakeup;
  uint32 timeStamp;
  // Lets EXPECT_EQ compare whole vectors of reports.
  bool operator==(const Report&) const = default;
};
// Global because the callback is a plain function with no context of its own. It outlives each
// test, so a test clears it before playing the levels it wants to check.
std::vector<Report> g_reports;
// The time stamp is read during the call, since a later edge overwrites it in the channel: one
// test sees 20 and then 45 from the same pin.
void Callback(Icu_Hwp_ConfigType* channel, uint32 index, boolean notification, boolean wakeup) {
  g_reports.push_back({index, notification != FALSE, wakeup != FALSE, channel->time_stamp});
}

struct Level {
  Icu_Hwp_ChannelValueType level;
  uint32 time;
};
constexpr auto L = ICU_HWP_PIN_LOW;
constexpr auto H = ICU_HWP_PIN_HIGH;

void Configure(TestIcuPin& pin, Icu_Hwp_MeasurementModeType mode, Icu_Hwp_ActivationType activation,
               Icu_Hwp_SignalMeasurementPropertyType property = ICU_HWP_LOW_TIME, bool wakeupCapable = false) {
  Icu_Hwp_ConfigType cfg{};
  cfg.measurement_mode = mode;
  cfg.activation_type = activation;
  cfg.signal_property = property;
  // An arbitrary index that must come back in every report, which shows that the callback was
  // given the configured one.
  cfg.index = 5;
  cfg.wakeup_capable = wakeupCapable ? TRUE : FALSE;
  pin.Configure(&Callback, &cfg);
  // All three functions are enabled whatever the mode, so the measurement mode alone decides which
  // one reacts to an edge.
  pin.EdgeCount(TRUE);
  pin.EdgeDetection(TRUE);
  pin.SignalMeasurement(TRUE);
}

void Play(TestIcuPin& pin, const std::vector<Level>& levels) {
  for (const Level& l : levels) pin.SetChannelValue(l.level, l.time);
}

TEST(IcuPin, EdgeCounterCountsConfiguredEdges) {
  struct Case {
    Icu_Hwp_ActivationType activation;
    uint32 count;
  } cases[] = {{ICU_HWP_RISING_EDGE, 2}, {ICU_HWP_FALLING_EDGE, 1}, {ICU_HWP_BOTH_EDGES, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.activation);
    TestIcuPin pin;
    Configure(pin, ICU_HWP_MODE_EDGE_COUNTER, c.activation);
    g_reports.clear();
    // The pin starts low, so the first low is no edge either. That leaves rising edges at 2 and 5
    // and a falling one at 4, hence 2, 1 and 3.
    Play(pin, {{L, 1}, {H, 2}, {H, 3}, {L, 4}, {H, 5}});  // the repeated level is no edge
    EXPECT_EQ(pin.GetInternalHwpState()->edge_count, c.count);
    EXPECT_TRUE(g_reports.empty());
  }
  TestIcuPin pin;
  Configure(pin, ICU_HWP_MODE_EDGE_COUNTER, ICU_HWP_BOTH_EDGES);
  // Puts the counter at its maximum, so a single further edge brings it to 0.
  pin.SetMaxEdgeCountVal();
  Play(pin, {{H, 1}});
  EXPECT_EQ(pin.GetInternalHwpState()->edge_count, 0u) << "wraps";
  pin.EdgeCount(FALSE);
  Play(pin, {{L, 2}});
  EXPECT_EQ(pin.GetInternalHwpState()->edge_count, 0u) << "counting disabled";
}

TEST(IcuPin, TimeStampsAndEdgeDetectionNotifyTheCallback) {
  TestIcuPin pin;
  Configure(pin, ICU_HWP_MODE_TIMESTAMP, ICU_HWP_FALLING_EDGE);
  g_reports.clear();
  // Only the falls at 20 and 45 match the activation; the rises at 10 and 30 neither report nor
  // change the stamp.
  Play(pin, {{H, 10}, {L, 20}, {H, 30}, {L, 45}});
  EXPECT_EQ(g_reports, (std::vector<Report>{{5, true, false, 20}, {5, true, false, 45}}));
  EXPECT_EQ(pin.GetInternalHwpState()->time_stamp, 45u);

  TestIcuPin detect;
  Configure(detect, ICU_HWP_MODE_SIGNAL_EDGE_DETECT, ICU_HWP_RISING_EDGE);
  g_reports.clear();
  Play(detect, {{H, 1}});
  EXPECT_EQ(g_reports.size(), 1u);
  // Reading with TRUE leaves the state as it is, while reading with FALSE returns it and then
  // resets it to idle. That is why the next two reads, both with FALSE, differ.
  EXPECT_EQ(detect.GetState(TRUE), ICU_HWP_ACTIVE);
  EXPECT_EQ(detect.GetState(FALSE), ICU_HWP_ACTIVE);
  EXPECT_EQ(detect.GetState(FALSE), ICU_HWP_IDLE) << "reported once";
  Play(detect, {{L, 2}});
  EXPECT_EQ(g_reports.size(), 1u) << "falling edge not configured";

  TestIcuPin silent;  // no callback: the report goes nowhere
  silent.EdgeDetection(TRUE);
  Play(silent, {{H, 1}});
  EXPECT_EQ(silent.GetState(TRUE), ICU_HWP_ACTIVE) << "edge detection is the default mode";
}

// Signal measurements: a table of level sequences with their results; the
// callback is never called.
TEST(IcuPin, SignalMeasurements) {
  struct Case {
    const char* what;
    Icu_Hwp_ActivationType activation;
    Icu_Hwp_SignalMeasurementPropertyType property;
    std::vector<Level> levels;
    // Duty cycle rows fill active and period and leave elapsed at 0; the other properties fill
    // elapsed only. For rises at 100 and 200 with a fall at 130, active is 30 and period 100.
    uint32 elapsed, active, period;
    Icu_Hwp_InputStateType state;
    bool startHigh = false;  // the pin is high when the measurement starts
  } cases[] = {
      {"high time", ICU_HWP_RISING_EDGE, ICU_HWP_HIGH_TIME, {{H, 100}, {L, 350}}, 250, 0, 0, ICU_HWP_ACTIVE},
      {"high time, rising edge only", ICU_HWP_RISING_EDGE, ICU_HWP_HIGH_TIME, {{H, 100}}, 0, 0, 0, ICU_HWP_IDLE},
      {"low time", ICU_HWP_FALLING_EDGE, ICU_HWP_LOW_TIME, {{H, 5}, {L, 100}, {H, 160}}, 60, 0, 0, ICU_HWP_ACTIVE},
      {"active time, rising", ICU_HWP_RISING_EDGE, ICU_HWP_ACTIVE_TIME, {{H, 10}, {L, 17}}, 7, 0, 0, ICU_HWP_ACTIVE},
      {"active time, falling", ICU_HWP_FALLING_EDGE, ICU_HWP_ACTIVE_TIME, {{H, 1}, {L, 10}, {H, 40}}, 30, 0, 0,
       ICU_HWP_ACTIVE},
      {"period, rising", ICU_HWP_RISING_EDGE, ICU_HWP_PERIOD_TIME, {{H, 10}, {L, 15}, {H, 50}}, 40, 0, 0,
       ICU_HWP_ACTIVE},
      {"period needs three edges", ICU_HWP_RISING_EDGE, ICU_HWP_PERIOD_TIME, {{H, 10}, {L, 15}}, 0, 0, 0,
       ICU_HWP_IDLE},
      {"duty cycle, rising", ICU_HWP_RISING_EDGE, ICU_HWP_DUTY_CYCLE, {{H, 100}, {L, 130}, {H, 200}}, 0, 30, 100,
       ICU_HWP_ACTIVE},
      {"duty cycle, both edges", ICU_HWP_BOTH_EDGES, ICU_HWP_DUTY_CYCLE, {{H, 100}, {L, 130}, {H, 200}}, 0, 30, 100,
       ICU_HWP_ACTIVE},
      {"duty cycle, both edges from falling", ICU_HWP_BOTH_EDGES, ICU_HWP_DUTY_CYCLE,
       {{L, 100}, {H, 120}, {L, 200}}, 0, 20, 100, ICU_HWP_ACTIVE, true},
      {"wrap at 2^31", ICU_HWP_RISING_EDGE, ICU_HWP_HIGH_TIME, {{H, 0xFFFFFFF0u}, {L, 0x10}}, 0x20, 0, 0,
       ICU_HWP_ACTIVE},
      {"wrap drops the top bit", ICU_HWP_RISING_EDGE, ICU_HWP_HIGH_TIME, {{H, 0}, {L, 0x80000005u}}, 5, 0, 0,
       ICU_HWP_ACTIVE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestIcuPin pin;
    Configure(pin, ICU_HWP_MODE_SIGNAL_MEASUREMENT, c.activation, c.property);
    // Going high at time 0 is itself an edge and would begin a measurement. Setting the activation
    // again discards it, so the fall at 100 is the first edge counted: active is 120 - 100 = 20
    // and period 200 - 100 = 100.
    if (c.startHigh) {
      Play(pin, {{H, 0}});
      pin.ActivationType(c.activation);
    }
    g_reports.clear();
    Play(pin, c.levels);
    const Icu_Hwp_ConfigType& r = *pin.GetInternalHwpState();
    // Differences keep only their low 31 bits. From 0xFFFFFFF0 to 0x10 the unsigned subtraction
    // gives 0x20, which fits, while 0x80000005 - 0 loses its top bit and becomes 5.
    EXPECT_EQ(r.elapsed_time, c.elapsed);
    EXPECT_EQ(r.active_time, c.active);
    EXPECT_EQ(r.period_time, c.period);
    EXPECT_EQ(r.state, c.state);
    // Busy is the opposite of active: it stays TRUE until a result is complete, as in the rows
    // with too few edges.
    EXPECT_EQ(r.IsIcuBusy, c.state == ICU_HWP_ACTIVE ? FALSE : TRUE);
    EXPECT_TRUE(g_reports.empty());
  }
}

TEST(IcuPin, SleepMeasuresOnlyWithWakeupCapability) {
  TestIcuPin pin;
  Configure(pin, ICU_HWP_MODE_EDGE_COUNTER, ICU_HWP_BOTH_EDGES);
  pin.SetMode(ICU_HWP_MODE_SLEEP);
  g_reports.clear();
  Play(pin, {{H, 1}, {L, 2}});
  EXPECT_EQ(pin.GetInternalHwpState()->edge_count, 0u);
  EXPECT_TRUE(g_reports.empty());

  TestIcuPin waking;
  Configure(waking, ICU_HWP_MODE_EDGE_COUNTER, ICU_HWP_RISING_EDGE, ICU_HWP_LOW_TIME, true);
  waking.SetMode(ICU_HWP_MODE_SLEEP);
  Play(waking, {{H, 1}, {L, 2}});
  EXPECT_EQ(waking.GetInternalHwpState()->edge_count, 1u);
  // In sleep the report carries the wakeup flag and not the notification flag. The stamp is 0
  // although the edge came at time 1, because the edge counter mode records no time.
  EXPECT_EQ(g_reports, (std::vector<Report>{{5, false, true, 0}})) << "the rising edge wakes";

  waking.SetMode(static_cast<Icu_Hwp_ModeType>(2));
  // The pin was left low, so this is a genuine rising edge of the configured kind, and only the
  // mode keeps it from being counted.
  Play(waking, {{H, 3}});
  EXPECT_EQ(waking.GetInternalHwpState()->edge_count, 1u) << "neither normal nor sleep";
}

TEST(IcuPin, ActivationChangeStartsTheMeasurementOver) {
  TestIcuPin pin;
  Configure(pin, ICU_HWP_MODE_SIGNAL_MEASUREMENT, ICU_HWP_RISING_EDGE, ICU_HWP_PERIOD_TIME);
  Play(pin, {{H, 10}, {L, 15}});
  pin.ActivationType(ICU_HWP_RISING_EDGE);
  // Had the edge at 10 survived the change, this one would complete a period of 40. Instead it
  // opens a new measurement, which the rise at 90 closes with 90 - 50 = 40. As both periods are
  // 40, the check for 0 in between is what tells them apart.
  Play(pin, {{H, 50}});
  EXPECT_EQ(pin.GetInternalHwpState()->elapsed_time, 0u) << "no period across the change";
  Play(pin, {{L, 60}, {H, 90}});
  EXPECT_EQ(pin.GetInternalHwpState()->elapsed_time, 40u);
}

TEST(PwmPin, OutputStateWithDutyCycle) {
  VirtualPwmPin pin(nullptr, 0, "test");
  pin.SetPeriod(1000);
  pin.SetOutputState(PWM_HWP_HIGH, 500);
  const Pwm_hwInternalData* d = pin.CheckInternalData();
  EXPECT_EQ(d->dutycycle, 500u);
  EXPECT_EQ(d->output_state, PWM_HWP_HIGH);
  EXPECT_EQ(d->period, 1000u);
  // Starts at the opposite level, so reading high proves that GetOutputState wrote it.
  Pwm_Hwp_OutputStateType out = PWM_HWP_LOW;
  pin.GetOutputState(&out);
  EXPECT_EQ(out, PWM_HWP_HIGH);
}

// The port binds the functions for modes 7 and 10 through its "Mode" action.
TEST(PinModes, IcuAndPwmModesBindTheirFunctions) {
  pinfake::StartDevices();
  Port_Init(nullptr);
  enum : woboActionID { kMode = 1 };
  enum : woboEventID { kStatus = 1 };
  struct Case {
    Port_PinModeType mode;
  } cases[] = {{PORT_PIN_MODE_ICU}, {PORT_PIN_MODE_PWM}};
  for (const Case& c : cases) {
    pinfake::Clear();
    // The action takes the pin and then the mode, counted one lower than the driver's own mode
    // number. The status event reports it the same way in its second word.
    ASSERT_EQ(pinfake::Action("Port", kMode, {64, c.mode - 1u}), WOBO_OK);
    std::vector<uint32_t> w;
    const uint32_t pin = 64;
    // The Status poll takes the pin number as its input, to select which pin is reported.
    ASSERT_EQ(pinfake::Poll("Port", kStatus, w, &pin), WOBO_OK);
    EXPECT_EQ(w.at(1), c.mode - 1u);
    Port_PinFunction* fn = nullptr;
    ASSERT_EQ(Port_GetPinFunction(64, c.mode, fn), PORT_INTERFACE_OK);
    if (c.mode == PORT_PIN_MODE_ICU) {
      // The cast gives null for any other kind of function, so the check that follows proves which
      // one the port has bound.
      auto* icu = dynamic_cast<VirtualIcuPin*>(fn);
      ASSERT_NE(icu, nullptr);
      // Counting is enabled before Configure here, the reverse of the helper above, so the
      // expected count also needs Configure to leave it enabled.
      icu->EdgeCount(TRUE);
      Icu_Hwp_ConfigType cfg{};
      cfg.measurement_mode = ICU_HWP_MODE_EDGE_COUNTER;
      cfg.activation_type = ICU_HWP_BOTH_EDGES;
      icu->Configure(nullptr, &cfg);
      icu->SetChannelValue(ICU_HWP_PIN_HIGH);
      icu->SetChannelValue(ICU_HWP_PIN_LOW, 0);  // a given time is ignored by the virtual pin
      // Repeats the low level, so the two lows make one falling edge between them. With the rise
      // before, the count is 2.
      icu->SetChannelValue(ICU_HWP_PIN_LOW);
      EXPECT_EQ(icu->GetInternalHwpState()->edge_count, 2u);
    } else {
      auto* pwm = dynamic_cast<VirtualPwmPin*>(fn);
      ASSERT_NE(pwm, nullptr);
    }
  }
  EXPECT_TRUE(pinfake::DetCalls().empty());
}

}  // namespace
