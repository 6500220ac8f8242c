// Notification events, the gateway's timeout and the global time master,
// on the test configuration (StbM_TestCfg.cpp).
#include "StbMTestSupport.h"
#include "StbM_TestCfg.h"

namespace {

constexpr uint32 Ev(std::initializer_list<int> bits) {
  uint32 m = 0;
  for (int b : bits) {
    m |= 1u << b;
  }
  return m;
}

using Events = std::vector<StbM_TimeBaseNotificationType>;

class StbMNotifyTest : public StbMFixture {
 protected:
  void SetUp() override {
    StbMFixture::SetUp();
    for (auto& n : testcfg::notified) {
      n.clear();
    }
    testcfg::answer = E_OK;
    StbM_Init(nullptr);
  }
  static Events Take(int row) {
    Events out;
    out.swap(testcfg::notified[row]);
    return out;
  }
};

TEST_F(StbMNotifyTest, BusUpdatesReportTheirEventsThroughTheCallback) {
  fake::ticks = 10u;
  ASSERT_EQ(Bus(0, Stamp(0, 100, 0)), E_OK);
  // global time, timeout cleared, not synchronised to a gateway, new time
  EXPECT_EQ(Take(0), Events{Ev({0, 2, 8, 9})});

  fake::ticks = 20u;  // 2 s ahead of the local time: beyond the 1 s threshold
  ASSERT_EQ(Bus(0, Stamp(0, 102, 10000000u, 0x04)), E_OK);
  EXPECT_EQ(Take(0), Events{Ev({0, 2, 3, 7, 9})});
  fake::ticks = 30u;  // within: the future leap is cleared
  ASSERT_EQ(Bus(0, Stamp(0, 102, 20000000u)), E_OK);
  EXPECT_EQ(Take(0), Events{Ev({0, 2, 4, 8, 9})});
  fake::ticks = 40u;  // 5 s back
  ASSERT_EQ(Bus(0, Stamp(0, 97, 30000000u)), E_OK);
  EXPECT_EQ(Take(0), Events{Ev({0, 2, 5, 8, 9})});
  fake::ticks = 50u;  // 1 ns back: within, the past leap is cleared
  ASSERT_EQ(Bus(0, Stamp(0, 97, 39999999u)), E_OK);
  EXPECT_EQ(Take(0), Events{Ev({0, 2, 6, 8, 9})});

  // A query hands over what collected since (nothing here) and clears it.
  (void)Now(0);
  EXPECT_EQ(Take(0), Events{0u});
  EXPECT_EQ(StbM_NotificationEvents_au32[0], 0u);
}

TEST_F(StbMNotifyTest, TheMaskFiltersAndAGatewayTimeoutSetsTheGatewayBit) {
  fake::ticks = 10u;
  ASSERT_EQ(Bus(5, Stamp(0, 1, 0)), E_OK);
  EXPECT_EQ(Take(1), Events{Ev({9})});
  fake::ticks = 1011u;  // just beyond the 1 s timeout
  EXPECT_EQ(Now(5).timeBaseStatus, 0x0D);
  EXPECT_EQ(Take(1), Events{Ev({1})});  // event 7 is masked out
  ASSERT_EQ(Bus(5, Stamp(0, 2, 1000000u)), E_OK);
  EXPECT_EQ(Now(5).timeBaseStatus, 0x08);
}

TEST_F(StbMNotifyTest, ACallbackRefusalIsTheServiceResult) {
  testcfg::answer = E_NOT_OK;
  fake::ticks = 10u;
  EXPECT_EQ(Bus(0, Stamp(0, 3, 0)), E_NOT_OK);
  StbM_TimeStampType t{};
  StbM_UserDataType u{};
  EXPECT_EQ(StbM_GetCurrentTime(0, &t, &u), E_NOT_OK);
  EXPECT_EQ(t, Stamp(0, 3, 0, 0x08));  // the time is delivered all the same
  EXPECT_EQ(StbM_BusSetGlobalTime_b[0], FALSE);
}

TEST_F(StbMNotifyTest, AMasterSetsItsTimeLocallyAndRefusesBusUpdates) {
  fake::ticks = 10u;
  EXPECT_EQ(Bus(9, Stamp(0, 50, 0)), E_NOT_OK);
  EXPECT_EQ(StbM_GetTimeBaseUpdateCounter(9), 0u);
  EXPECT_EQ(Take(2), Events{});

  StbM_TimesourceArray_ast[2].timeBaseStatus = 0x35;  // timeout, gateway, leaps: all cleared
  const StbM_TimeStampType t = Stamp(0, 60, 5);
  const StbM_UserDataType u = {1, 4, 0, 0};
  ASSERT_EQ(StbM_SetGlobalTime(9, &t, &u), E_OK);
  EXPECT_EQ(Take(2), Events{Ev({0, 2, 4, 6, 8})});
  StbM_UserDataType got{};
  fake::ticks = 15u;
  EXPECT_EQ(Now(9, &got), Stamp(0, 60, 5000005u, 0x08));
  EXPECT_EQ(got, u);
  EXPECT_EQ(StbM_GetTimeBaseUpdateCounter(9), 1u);
  ASSERT_EQ(StbM_UpdateGlobalTime(9, &t, &u), E_OK);
  EXPECT_EQ(StbM_GetTimeBaseUpdateCounter(9), 1u);  // only setting counts
  EXPECT_EQ(Now(9, &got), Stamp(0, 60, 5, 0x08));
}

}  // namespace
