// The GPT services and devices, on a directed master clock.
#include <gtest/gtest.h>

#include "Gpt.h"
#include "GptDevice.h"
#include "OwnProcess.h"
#include "PinFakes.h"
#include "woboSystemClock.h"

namespace {

using pinfake::DetCall;

// "Gpt": action Mode; events Mode, DET.
enum : woboEventID { kGptMode = 1, kGptDet };
// Channel devices: actions Start, Stop, Notification, Wakeup, Value, Target;
// events Status, Notification, Wakeup, Value, Target, _Parent.
enum : woboActionID { kStart = 1, kStop, kNotification, kWakeup, kValueAction, kTargetAction };
enum : woboEventID { kStatus = 1, kNotifyEvent, kWakeupEvent, kValue, kTarget, kParent };

// The name's suffix is one below the channel id: GptChannelConfiguration_0 is channel 1, and
// GptChannelConfiguration_1, used further down, is channel 2.
const char* const kCh1 = "GptChannelConfiguration_0";  // channel id 1

// A failed poll is a non-fatal failure, so the caller still gets whatever words were delivered,
// possibly none. Take care when indexing the result.
std::vector<uint32_t> Poll(const char* device, woboEventID id) {
  std::vector<uint32_t> w;
  EXPECT_EQ(pinfake::Poll(device, id, w), WOBO_OK);
  return w;
}

// One clock tick stands for a millisecond here. A channel's timer advances once per 1000 of them,
// so Ticks(4000) moves a running channel by 4.
void Ticks(unsigned n) {
  for (unsigned i = 0; i < n; ++i) woboSystemClock.Tick();
}

class GptTest : public ::testing::Test {
 protected:
  // Runs once for the whole suite. With the clock on manual, time moves only through Ticks, so
  // expiry points are exact and do not depend on how fast the test runs.
  static void SetUpTestSuite() {
    pinfake::StartDevices();
    woboSystemClock.Manual(0);
  }
  void SetUp() override { pinfake::Clear(); }
  // The channels are stopped first because Gpt_DeInit refuses with error 0x0B while one is
  // running. Development errors recorded here do not reach the next test, since SetUp clears the
  // records. Refusals also calls this directly to get back to an uninitialised driver.
  void TearDown() override {
    for (Gpt_ChannelType c = 0; c < 4; ++c) Gpt_StopTimer(c);
    Gpt_DeInit();
  }
};

// Before the first Gpt_Init the channels have no timer (Gpt_DeInit stops
// their timers but keeps them): the case runs in a process of its own.
TEST_F(GptTest, BeforeInitEverythingIsRefusedAndActionsDoNothing) {
  // Where this is false the case returns at once and passes without checking anything; the steps
  // below run only in the separate process.
  if (!unittest::InOwnProcess()) return;
  pinfake::Clear();
  Gpt_StartTimer(1, 5);
  EXPECT_EQ(pinfake::DetCalls(), (std::vector<DetCall>{{100, 0, 0x05, 0x0A}}));
  // The event carries the service id plus one, then the device's own number for the error: service
  // 0x05 becomes 6, and error 0x0A becomes 1.
  EXPECT_EQ(Poll("Gpt", kGptDet), (std::vector<uint32_t>{0, 6, 1}));
  EXPECT_EQ(Poll("Gpt", kGptMode), (std::vector<uint32_t>{0}));
  // Without a timer both actions still answer WOBO_OK, so the proof that nothing happened is the
  // value of 0, the all-zero status and the absence of a value event.
  EXPECT_EQ(pinfake::Action(kCh1, kValueAction, {7}), WOBO_OK);
  EXPECT_EQ(pinfake::Action(kCh1, kTargetAction, {7}), WOBO_OK);
  EXPECT_EQ(Poll(kCh1, kValue), (std::vector<uint32_t>{0}));
  EXPECT_EQ(Poll(kCh1, kStatus), (std::vector<uint32_t>{0, 0, 0, 0}));
  EXPECT_TRUE(pinfake::Raised(kCh1, kValue).empty());
}

TEST_F(GptTest, ContinuousChannelExpiresEveryTargetPlusOneTimerTicks) {
  Gpt_Init(nullptr);
  EXPECT_EQ(Poll("Gpt", kGptMode), (std::vector<uint32_t>{1}));
  Gpt_StartTimer(1, 3);
  EXPECT_EQ(Poll(kCh1, kStatus), (std::vector<uint32_t>{2, 3, 0, 0}));
  std::vector<uint32_t> elapsed{Gpt_GetTimeElapsed(1)};
  std::vector<unsigned> targetsAt;
  // With target 3 the timer counts 0, 1, 2, 3 and returns to 0 on the fourth step, so a round
  // lasts 4000 ticks: the target is reached at 3000, then at 7000 and 11000. Comparing the event
  // count around every single tick gives the exact millisecond.
  for (unsigned ms = 1; ms <= 11000; ++ms) {
    const std::size_t before = pinfake::Raised(kCh1, kTarget).size();
    Ticks(1);
    if (pinfake::Raised(kCh1, kTarget).size() != before) targetsAt.push_back(ms);
    if (ms % 1000 == 0 && ms <= 5000) elapsed.push_back(Gpt_GetTimeElapsed(1));
  }
  EXPECT_EQ(targetsAt, (std::vector<unsigned>{3000, 7000, 11000}));
  EXPECT_EQ(elapsed, (std::vector<uint32_t>{0, 1, 2, 3, 0, 1}));
  EXPECT_EQ(Gpt_GetTimeRemaining(1), 0u) << "at the target";
  EXPECT_TRUE(pinfake::DetCalls().empty());
}

TEST_F(GptTest, RemainingTimeBeforeStartAndAfterStop) {
  Gpt_Init(nullptr);
  EXPECT_EQ(Gpt_GetTimeRemaining(2), 0u) << "never started";
  // Four timer steps pass before the stop, and the 3000 ticks after it must add nothing: elapsed
  // stays 4 and remaining is 10 - 4 = 6.
  Gpt_StartTimer(2, 10);
  Ticks(4000);
  Gpt_StopTimer(2);
  Ticks(3000);
  EXPECT_EQ(Gpt_GetTimeElapsed(2), 4u);
  EXPECT_EQ(Gpt_GetTimeRemaining(2), 6u);
  EXPECT_EQ(Poll("GptChannelConfiguration_1", kStatus)[0], 3u) << "stopped";
  EXPECT_TRUE(pinfake::DetCalls().empty());
}

TEST_F(GptTest, ValueAndTargetActionsOnARunningChannel) {
  Gpt_Init(nullptr);
  Gpt_StartTimer(1, 5);
  Ticks(2000);
  EXPECT_EQ(pinfake::Action(kCh1, kValueAction, {4}), WOBO_OK);
  EXPECT_EQ(Poll(kCh1, kValue), (std::vector<uint32_t>{4}));
  EXPECT_EQ(pinfake::Action(kCh1, kValueAction, {6}), WOBO_OK);
  EXPECT_EQ(Poll(kCh1, kValue), (std::vector<uint32_t>{0})) << "above the target";
  // No Clear has run since the test began, so two events means one for each Value action,
  // including the one that fell back to 0, and none from the 2000 ticks.
  ASSERT_EQ(pinfake::Raised(kCh1, kValue).size(), 2u);
  EXPECT_EQ(pinfake::Action(kCh1, kValueAction, {3}), WOBO_OK);
  EXPECT_EQ(pinfake::Action(kCh1, kTargetAction, {8}), WOBO_OK);
  EXPECT_EQ(Poll(kCh1, kValue), (std::vector<uint32_t>{3})) << "the value is kept";
  EXPECT_EQ(Poll(kCh1, kStatus), (std::vector<uint32_t>{2, 8, 0, 0}));
  pinfake::Clear();
  // The value was left at 3, so five more steps reach exactly the new target of 8.
  Ticks(5000);
  EXPECT_EQ(pinfake::Raised(kCh1, kTarget).size(), 1u) << "expires at the new target";
  EXPECT_EQ(pinfake::Action(kCh1, kTargetAction, {2}), WOBO_OK);
  EXPECT_EQ(Poll(kCh1, kValue), (std::vector<uint32_t>{0})) << "above the new target";
}

// Each refusal through the C services (tracer and device) and through the
// channel or driver actions (device only, answer 3).
TEST_F(GptTest, Refusals) {
  struct Case {
    const char* what;
    bool init;
    std::function<void()> call;
    uint8_t api, error;
    // The device's number for the error, which differs from the code the tracer sees: 0x0A is 1,
    // 0x0B is 2, 0x0D is 3, 0x14 is 4, 0x15 is 5, 0x16 is 6 and 0x1F is 7.
    uint32_t errorValue;
    std::function<woboErrType()> action;  // empty: no action path
  };
  const std::vector<Case> cases = {
      {"start before init", false, [] { Gpt_StartTimer(1, 5); }, 0x05, 0x0A, 1,
       [] { return pinfake::Action(kCh1, kStart, {5}); }},
      {"set mode before init", false, [] { (void)Gpt_Impl_SetMode(GPT_MODE_SLEEP, FALSE); }, 0x09, 0x0A, 1,
       [] { return pinfake::ActionBytes("Gpt", 1, {1, 0, 0, 0}); }},
      {"start with 0", true, [] { Gpt_StartTimer(1, 0); }, 0x05, 0x15, 5,
       [] { return pinfake::Action(kCh1, kStart, {0}); }},
      {"start while running", true,
       [] {
         Gpt_StartTimer(1, 5);
         Gpt_StartTimer(1, 5);
       },
       0x05, 0x0B, 2, [] { return pinfake::Action(kCh1, kStart, {5}); }},
      {"notification", true, [] { (void)Gpt_Impl_EnableNotification(1, FALSE); }, 0x07, 0x14, 4,
       [] { return pinfake::Action(kCh1, kNotification, {1}); }},
      {"notification off", true, [] { (void)Gpt_Impl_DisableNotification(1, FALSE); }, 0x08, 0x14, 4,
       [] { return pinfake::Action(kCh1, kNotification, {0}); }},
      {"wakeup", true, [] { (void)Gpt_Impl_EnableWakeup(2, FALSE); }, 0x0B, 0x14, 4,
       [] { return pinfake::Action("GptChannelConfiguration_1", kWakeup, {1}); }},
      {"wakeup off", true, [] { (void)Gpt_Impl_DisableWakeup(2, FALSE); }, 0x0A, 0x14, 4,
       [] { return pinfake::Action("GptChannelConfiguration_1", kWakeup, {0}); }},
      {"unknown channel", true, [] { (void)Gpt_GetTimeElapsed(9); }, 0x03, 0x14, 4, nullptr},
      {"mode 2", true, [] { (void)Gpt_Impl_SetMode(2, FALSE); }, 0x09, 0x1F, 7, nullptr},
      {"second init", true, [] { Gpt_Init(nullptr); }, 0x01, 0x0D, 3, nullptr},
      {"foreign configuration", false,
       [] {
         static const Gpt_ConfigType other{};
         Gpt_Init(&other);
       },
       0x01, 0x16, 6, nullptr},
      {"de-init while running", true,
       [] {
         Gpt_StartTimer(3, 2);
         Gpt_DeInit();
       },
       0x02, 0x0B, 2, nullptr},
      {"de-init twice", false, [] { Gpt_DeInit(); }, 0x02, 0x0A, 1, nullptr},
      {"version without record", false, [] { Gpt_GetVersionInfo(nullptr); }, 0x00, 0x16, 6, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case must start from an uninitialised driver, whatever the previous one left running.
    // Clear comes after this and Gpt_Init, because the set-up may record errors itself, such as a
    // de-init without init, and the check expects exactly one entry.
    TearDown();
    if (c.init) Gpt_Init(nullptr);
    pinfake::Clear();
    c.call();
    EXPECT_EQ(pinfake::DetCalls(), (std::vector<DetCall>{{100, 0, c.api, c.error}}));
    EXPECT_EQ(Poll("Gpt", kGptDet), (std::vector<uint32_t>{0, c.api + 1u, c.errorValue}));
    if (!c.action) continue;
    TearDown();
    if (c.init) Gpt_Init(nullptr);
    // The action sends a single Start, so the channel must already be running. The C path needs no
    // such step because its lambda starts the channel twice.
    if (std::string(c.what) == "start while running") Gpt_StartTimer(1, 5);
    pinfake::Clear();
    EXPECT_EQ(c.action(), 3);
    EXPECT_TRUE(pinfake::DetCalls().empty());
    EXPECT_EQ(Poll("Gpt", kGptDet), (std::vector<uint32_t>{0, c.api + 1u, c.errorValue}));
  }
  std::vector<uint32_t> w;
  std::vector<uint8_t> parent;
  ASSERT_EQ(pinfake::Poll(kCh1, kParent, w, nullptr, &parent), WOBO_OK);
  const woboDevID gpt = pinfake::Id("Gpt");
  // The parent is reported as the driver's device id in two bytes, low byte first.
  EXPECT_EQ(parent, (std::vector<uint8_t>{static_cast<uint8_t>(gpt), static_cast<uint8_t>(gpt >> 8)}));
}

// A Start whose payload holds no whole target is refused as malformed
// before the driver is asked: no development error is recorded (the "DET"
// event keeps the earlier one) and the channel does not start.
TEST_F(GptTest, AStartWithoutAWholeTargetIsMalformedAndNoDriverRefusal) {
  Gpt_Init(nullptr);
  (void)Gpt_Impl_EnableNotification(1, FALSE);  // an earlier entry: notification, channel
  const std::vector<uint32_t> earlier{0, 0x07 + 1u, 4};
  ASSERT_EQ(Poll("Gpt", kGptDet), earlier);
  // A target takes four bytes, so both the empty payload and the one of three bytes fall short.
  for (const std::vector<uint8_t>& payload : {std::vector<uint8_t>{}, std::vector<uint8_t>{5, 0, 0}}) {
    SCOPED_TRACE(payload.size());
    pinfake::Clear();
    EXPECT_EQ(pinfake::ActionBytes(kCh1, kStart, payload), WOBO_E_MALFORMED);
    EXPECT_TRUE(pinfake::DetCalls().empty());
    EXPECT_EQ(Poll("Gpt", kGptDet), earlier);
    EXPECT_EQ(Poll(kCh1, kStatus), (std::vector<uint32_t>{1, 0, 0, 0})) << "initialised, not running";
  }
}

TEST_F(GptTest, SleepStopsChannelsWithoutWakeupAndVersionNeedsNoInit) {
  Std_VersionInfoType v{};
  Gpt_GetVersionInfo(&v);
  EXPECT_EQ(v.moduleID, 100u);
  EXPECT_EQ(v.vendorID, 0x7FFFu);
  EXPECT_EQ(v.sw_patch_version, 38u);
  Gpt_Init(nullptr);
  Gpt_StartTimer(1, 3);
  // The payload is mode 1 as four bytes, low byte first. The Mode event reports it one higher, as
  // 2, since 0 there means not initialised and 1 normal mode.
  EXPECT_EQ(pinfake::ActionBytes("Gpt", 1, {1, 0, 0, 0}), WOBO_OK);
  EXPECT_EQ(Poll("Gpt", kGptMode), (std::vector<uint32_t>{2}));
  EXPECT_EQ(Poll(kCh1, kStatus)[0], 3u) << "stopped by the sleep";
  // Long enough for target 3 to be reached had the channel kept running.
  Ticks(3000);
  EXPECT_TRUE(pinfake::Raised(kCh1, kTarget).empty());
  EXPECT_TRUE(pinfake::DetCalls().empty());
}

}  // namespace
