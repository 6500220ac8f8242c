// The ADC services, the conversion worker and the devices. The worker runs
// on its own thread: after a master-clock tick the tests poll the group's
// "Status" until it changes, bounded by a number of polls.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Adc.h"
#include "AdcDevice.h"
#include "Adc_Worker.h"
#include "PinFakes.h"
#include "Port.h"
#include "Port_PinFunctions.h"
#include "Port_PinModel.h"
#include "VirtualDevice.h"
#include "woboSystemClock.h"

namespace {

using pinfake::DetCall;

enum : woboEventID { kAdcStatus = 1, kAdcDet };
enum : woboEventID { kGroupValue = 1, kGroupStatus, kGroupParent };
// "Port" actions used here.
enum : woboActionID { kPortMode = 1, kPortPlayback = 5, kPortValue = 6 };

const char* const kSg[2] = {"ADC_PRV_HW_SG1", "ADC_PRV_HW_SG2"};

std::vector<uint32_t> Poll(const char* device, woboEventID id) {
  std::vector<uint32_t> w;
  EXPECT_EQ(pinfake::Poll(device, id, w), WOBO_OK);
  return w;
}

uint32_t GroupStatus(Adc_GroupType g) { return Poll(kSg[g], kGroupStatus).at(0); }

// Polls the group device until its status reads `status`; false when it never did.
bool WaitForStatus(Adc_GroupType g, Adc_StatusType status) {
  for (int i = 0; i < 20000; ++i) {
    if (GroupStatus(g) == static_cast<uint32_t>(status)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// Returns once the worker has looked at the master clock n more times while
// group g stays busy; fails when the group stopped being busy first (the
// worker then has nothing left to look for). A look that began before the
// caller's last tick can be among the n, so n = 2 covers at least one
// complete look (and its conversion) after that tick.
::testing::AssertionResult LooksWhileBusy(Adc_GroupType g, uint32 n) {
  const uint32 start = Adc_WorkerClockLooks();
  while (Adc_WorkerClockLooks() - start < n) {
    if (Adc_GetGroupStatus(g) != ADC_BUSY) {
      return ::testing::AssertionFailure()
             << "group " << g << " left BUSY (status " << Adc_GetGroupStatus(g) << ") after "
             << Adc_WorkerClockLooks() - start << " of " << n << " looks at the master clock";
    }
    std::this_thread::yield();
  }
  return ::testing::AssertionSuccess();
}

// Returns once the worker has gone back to waiting for work (`waits` is its
// count of such waits before); fails when it looked at the master clock
// `looks` times more without doing so.
::testing::AssertionResult BackToWaitingWithin(uint32 waits, uint32 looks) {
  const uint32 start = Adc_WorkerClockLooks();
  while (Adc_WorkerWaitsForWork() == waits) {
    if (Adc_WorkerClockLooks() - start >= looks) {
      return ::testing::AssertionFailure()
             << "the worker looked at the master clock " << looks << " times without going back to waiting for work";
    }
    std::this_thread::yield();
  }
  return ::testing::AssertionSuccess();
}

class AdcTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    pinfake::StartDevices();
    fakevm::SetSpawnMode(fakevm::Spawn::kRun);
    woboSystemClock.Manual(0);
  }
  // The pins start from their configuration (a test may leave a pin in ADC
  // mode with playback values), set up while the worker waits for work.
  void SetUp() override {
    Adc_DeInit();
    Port_Init(nullptr);
    Adc_Init(nullptr);
    pinfake::Clear();
  }
};

TEST_F(AdcTest, InitRaisesReadyAndRefusesASecondOrForeignInit) {
  Adc_DeInit();
  EXPECT_EQ(Poll("Adc", kAdcStatus), (std::vector<uint32_t>{0}));
  pinfake::Clear();
  Adc_Init(nullptr);
  ASSERT_EQ(pinfake::Raised("Adc", kAdcStatus).size(), 1u);
  EXPECT_EQ(Poll("Adc", kAdcStatus), (std::vector<uint32_t>{1}));
  Adc_Init(nullptr);
  static const Adc_ConfigType other{};
  Adc_Init(&other);
  EXPECT_EQ(pinfake::DetCalls(), (std::vector<DetCall>{{123, 0, 0x00, 0x0D}, {123, 0, 0x00, 0x0E}}));
  EXPECT_EQ(Poll("Adc", kAdcDet), (std::vector<uint32_t>{0, 1, 5}));
}

TEST_F(AdcTest, OneShotGroupConvertsOnceAMillisecondOfMasterClock) {
  Adc_Impl_StartGroupConversion(0);
  EXPECT_EQ(pinfake::DetCalls(), (std::vector<DetCall>{{123, 0, 0x02, 0x19}}));
  EXPECT_EQ(Poll("Adc", kAdcDet), (std::vector<uint32_t>{0, 4, 9}));
  EXPECT_EQ(Adc_GetGroupStatus(0), ADC_IDLE);

  Adc_ValueGroupType buffer[8];
  std::fill(std::begin(buffer), std::end(buffer), -1);
  ASSERT_EQ(Adc_SetupResultBuffer(0, buffer), E_OK);
  Adc_Impl_StartGroupConversion(0);
  EXPECT_EQ(Adc_GetGroupStatus(0), ADC_BUSY);
  // The worker looks at the standing clock for a while: no conversion.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(Adc_GetGroupStatus(0), ADC_BUSY);
  EXPECT_EQ(buffer[0], -1);

  woboSystemClock.Tick();
  ASSERT_TRUE(WaitForStatus(0, ADC_STREAM_COMPLETED));
  Adc_ValueGroupType read[8];
  std::fill(std::begin(read), std::end(read), -1);
  EXPECT_EQ(Adc_ReadGroup(0, read), E_OK);
  EXPECT_EQ(std::vector<Adc_ValueGroupType>(std::begin(read), std::end(read)), std::vector<Adc_ValueGroupType>(8, 0));
  EXPECT_EQ(Adc_GetGroupStatus(0), ADC_IDLE);
  EXPECT_EQ(pinfake::DetCalls().size(), 1u) << "nothing but the start without a buffer";
}

// Milliseconds that pass while the worker waits for work are not owed to
// the next group: it completes at the first millisecond after its start, not
// at once, both after initialisation and after an earlier conversion.
TEST_F(AdcTest, IdleMillisecondsDoNotCompleteALaterGroup) {
  Adc_ValueGroupType buffer[8];
  Adc_ValueGroupType read[8];
  ASSERT_EQ(Adc_SetupResultBuffer(0, buffer), E_OK);
  for (const char* round : {"after initialisation", "after a conversion"}) {
    SCOPED_TRACE(round);
    std::fill(std::begin(buffer), std::end(buffer), -1);
    for (int i = 0; i < 5; ++i) woboSystemClock.Tick();
    Adc_Impl_StartGroupConversion(0);
    ASSERT_TRUE(LooksWhileBusy(0, 2)) << "completed with the clock standing";
    ASSERT_EQ(buffer[0], -1);

    // The look that sees the tick converts, and nothing is left: at most
    // one look begun before the tick comes first.
    const uint32 waits = Adc_WorkerWaitsForWork();
    woboSystemClock.Tick();
    ASSERT_TRUE(BackToWaitingWithin(waits, 3));
    ASSERT_EQ(Adc_GetGroupStatus(0), ADC_STREAM_COMPLETED);
    EXPECT_NE(buffer[0], -1) << "converted";
    ASSERT_EQ(Adc_ReadGroup(0, read), E_OK);
  }
  EXPECT_TRUE(pinfake::DetCalls().empty());
}

TEST_F(AdcTest, AdcModePinConvertsItsPlayedValue) {
  {
    VECUAutoLock lock;
    ASSERT_TRUE(Port_GetPin(16)->SetMode(PORT_PIN_MODE_ADC));
  }
  ASSERT_EQ(pinfake::Action("Port", kPortValue, {16, 1, 1234}), WOBO_OK);
  ASSERT_EQ(pinfake::Action("Port", kPortPlayback, {16}), WOBO_OK);
  Adc_ValueGroupType buffer[8] = {};
  ASSERT_EQ(Adc_SetupResultBuffer(0, buffer), E_OK);
  Adc_Impl_StartGroupConversion(0);
  woboSystemClock.Tick();
  ASSERT_TRUE(WaitForStatus(0, ADC_STREAM_COMPLETED));
  Adc_ValueGroupType* last = nullptr;
  EXPECT_EQ(Adc_GetStreamLastPointer(0, &last), 1u);
  EXPECT_EQ(last, &buffer[0]);
  EXPECT_EQ(std::vector<Adc_ValueGroupType>(std::begin(buffer), std::end(buffer)),
            (std::vector<Adc_ValueGroupType>{1234, 0, 0, 0, 0, 0, 0, 0}));
  std::vector<uint32_t> values = Poll(kSg[0], kGroupValue);
  EXPECT_EQ(values, (std::vector<uint32_t>{1234, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Adc_GetGroupStatus(0), ADC_IDLE);
  EXPECT_TRUE(pinfake::DetCalls().empty());
}

TEST_F(AdcTest, StopWaitsForTheWorkerAndRefusalsFollowTheGroupState) {
  Adc_ValueGroupType buffer[4] = {};
  ASSERT_EQ(Adc_SetupResultBuffer(1, buffer), E_OK);
  Adc_Impl_StopGroupConversion(1);
  Adc_Impl_StartGroupConversion(1);
  Adc_Impl_StartGroupConversion(1);
  EXPECT_EQ(Adc_SetupResultBuffer(1, buffer), E_NOT_OK);
  Adc_ValueGroupType read[4];
  EXPECT_EQ(Adc_ReadGroup(1, read), E_NOT_OK) << "busy: no report";
  Adc_DeInit();
  EXPECT_EQ(pinfake::DetCalls(), (std::vector<DetCall>{{123, 0, 0x03, 0x0C},
                                                       {123, 0, 0x02, 0x0B},
                                                       {123, 0, 0x0C, 0x0B},
                                                       {123, 0, 0x01, 0x0B}}));
  // The clock stands: only the worker can have set the group idle.
  Adc_Impl_StopGroupConversion(1);
  EXPECT_EQ(Adc_GetGroupStatus(1), ADC_IDLE);
  EXPECT_EQ(GroupStatus(1), 0u);
  woboSystemClock.Tick();
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(Adc_GetGroupStatus(1), ADC_IDLE) << "stopped groups are not converted";
}

TEST_F(AdcTest, EveryServiceIsRefusedAfterDeInitAndNullArgumentsAreChecked) {
  Adc_ValueGroupType buffer[8] = {};
  Adc_ValueGroupType* last = &buffer[0];
  EXPECT_EQ(Adc_GetStreamLastPointer(0, nullptr), 0u);
  EXPECT_EQ(Adc_ReadGroup(0, nullptr), E_NOT_OK);
  EXPECT_EQ(Adc_SetupResultBuffer(0, nullptr), E_NOT_OK);
  EXPECT_EQ(Adc_GetGroupStatus(2), ADC_IDLE);
  Adc_Impl_EnableGroupNotification(0);
  Adc_GetVersionInfo(nullptr);
  EXPECT_EQ(pinfake::DetCalls(), (std::vector<DetCall>{{123, 0, 0x0C, 0x14},
                                                       {123, 0, 0x09, 0x15},
                                                       {123, 0, 0x07, 0x18},
                                                       {123, 0, 0x0A, 0x14}}));
  Adc_DeInit();
  EXPECT_EQ(Poll("Adc", kAdcStatus), (std::vector<uint32_t>{0}));
  pinfake::Clear();
  Adc_DeInit();
  EXPECT_EQ(Adc_SetupResultBuffer(0, buffer), E_NOT_OK);
  Adc_Impl_StartGroupConversion(0);
  Adc_Impl_StopGroupConversion(0);
  EXPECT_EQ(Adc_ReadGroup(0, buffer), E_NOT_OK);
  Adc_Impl_EnableGroupNotification(0);
  Adc_Impl_DisableGroupNotification(0);
  EXPECT_EQ(Adc_GetGroupStatus(0), ADC_IDLE);
  EXPECT_EQ(Adc_GetStreamLastPointer(0, &last), 0u);
  EXPECT_EQ(last, nullptr);
  std::vector<DetCall> uninit;
  for (uint8_t api : {0x01, 0x0C, 0x02, 0x03, 0x04, 0x07, 0x08, 0x09, 0x0B}) uninit.push_back({123, 0, api, 0x0A});
  EXPECT_EQ(pinfake::DetCalls(), uninit);
  EXPECT_EQ(Poll("Adc", kAdcDet), (std::vector<uint32_t>{0, 10, 1}));
  EXPECT_EQ(GroupStatus(0), 0u);
  Std_VersionInfoType v{};
  Adc_GetVersionInfo(&v);
  EXPECT_EQ(v.moduleID, 123u);
  EXPECT_EQ(v.vendorID, 0x7FFFu);
  Adc_Init(nullptr);
  EXPECT_EQ(Adc_SetupResultBuffer(0, buffer), E_OK) << "usable again";
}

}  // namespace
