// The on-board test device around a stand-in for the test engine's request
// dispatcher.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ToolRequests.h"
#include "kvo_CObt_Device.h"

namespace {

using toolreq::Act;
using toolreq::Poll;

constexpr woboActionID kSetBuffer = 1, kSetStatus = 2;
constexpr woboEventID kGetBuffer = 1, kGetStatus = 2;
constexpr uint8 kPending = 0xFF, kReady = 0xAA;

// What the engine's 10 ms dispatcher does with the buffer: only a pending
// request is handled; the answer replaces it and the status becomes ready.
int g_engineRuns = 0;
void FakeEngine_10ms() {
  if (kvoCObt_I_RxTxBufferStatus_u8 != kPending) return;
  ++g_engineRuns;
  const uint8 length = kvoCObt_I_RxTxBuffer_au8[0];
  const uint8 service = kvoCObt_I_RxTxBuffer_au8[1];
  std::memset(kvoCObt_I_RxTxBuffer_au8, 0, KVOCOBT_RXTXBUFFER_SIZE);
  if (length >= 24) {
    const uint8 negative[] = {3, 0x7F, service, 0x13};
    std::memcpy(kvoCObt_I_RxTxBuffer_au8, negative, sizeof negative);
  } else {
    const uint8 positive[] = {3, static_cast<uint8>(service + 0x40), 0x01};
    std::memcpy(kvoCObt_I_RxTxBuffer_au8, positive, sizeof positive);
  }
  kvoCObt_I_RxTxBufferStatus_u8 = kReady;
}

class ObtDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dev_ = kvo_CObt_Device_0.GetID();
    std::memset(kvoCObt_I_RxTxBuffer_au8, 0, KVOCOBT_RXTXBUFFER_SIZE);
    kvoCObt_I_RxTxBufferStatus_u8 = 0;
    g_engineRuns = 0;
  }
  uint8 Status() {
    const auto a = Poll(dev_, kGetStatus, {});
    EXPECT_EQ(0, a.err);
    EXPECT_EQ(1u, a.bytes.size());
    return a.bytes.empty() ? 0 : a.bytes[0];
  }
  std::vector<uint8_t> Buffer() {
    const auto a = Poll(dev_, kGetBuffer, {});
    EXPECT_EQ(0, a.err);
    return a.bytes;
  }
  woboDevID dev_ = 0;
};

TEST_F(ObtDeviceTest, DeviceDescribesItself) {
  const fakevm::Device* d = fakevm::Find("kvo_CObt_Device_0");
  ASSERT_NE(nullptr, d);
  EXPECT_EQ(
      "Type=kvo_CObt_Device\nDescription=Used to Call OBT functions\nVersion=0.0.1\n"
      "Action Set_kvoCObt_RxTxBuffer=\nAction Set_kvoCObt_RxTxBufferStatus=\n"
      "Event Get_kvoCObt_RxTxBuffer=\nEvent Get_kvoCObt_RxTxBufferStatus=",
      d->info);
  EXPECT_EQ("Set_kvoCObt_RxTxBuffer=%a BufferValue{}\nSet_kvoCObt_RxTxBufferStatus=%u:8 Value1{}", d->actions);
  EXPECT_EQ("Get_kvoCObt_RxTxBuffer=%a TxRxBuffer{}\nGet_kvoCObt_RxTxBufferStatus=%u:8 BufferStatus{}", d->events);
}

TEST_F(ObtDeviceTest, StatusIsPendingUntilTheEngineAnswers) {
  std::vector<uint8_t> request(KVOCOBT_RXTXBUFFER_SIZE, 0);
  request[0] = 4;
  request[1] = 0x31;
  request[2] = 0x01;
  request[3] = 0x07;
  ASSERT_EQ(0, Act(dev_, kSetBuffer, request));
  EXPECT_EQ(request, Buffer());

  // Not pending yet: the engine leaves the buffer alone.
  FakeEngine_10ms();
  EXPECT_EQ(0, g_engineRuns);

  ASSERT_EQ(0, Act(dev_, kSetStatus, {kPending}));
  EXPECT_EQ(kPending, Status());
  EXPECT_EQ(kPending, Status());
  EXPECT_EQ(request, Buffer());

  FakeEngine_10ms();
  EXPECT_EQ(kReady, Status());
  const auto response = Buffer();
  ASSERT_EQ(KVOCOBT_RXTXBUFFER_SIZE, response.size());
  EXPECT_EQ(3, response[0]);
  EXPECT_EQ(0x71, response[1]);

  // A ready response stays as it is.
  FakeEngine_10ms();
  EXPECT_EQ(1, g_engineRuns);
  EXPECT_EQ(0, fakevm::GlobalSectionDepth());
}

TEST_F(ObtDeviceTest, RequestCopiesOnlyWhatTheActionCarries) {
  std::memset(kvoCObt_I_RxTxBuffer_au8, 0xEE, KVOCOBT_RXTXBUFFER_SIZE);
  // Three bytes: the other twenty keep their values.
  ASSERT_EQ(0, Act(dev_, kSetBuffer, {1, 2, 3}));
  std::vector<uint8_t> expected(KVOCOBT_RXTXBUFFER_SIZE, 0xEE);
  expected[0] = 1;
  expected[1] = 2;
  expected[2] = 3;
  EXPECT_EQ(expected, Buffer());

  // More than 23 bytes: 23 of them, and nothing beyond the buffer.
  std::vector<uint8_t> longer(40);
  for (std::size_t i = 0; i < longer.size(); ++i) longer[i] = static_cast<uint8_t>(i + 1);
  const uint8 statusBefore = kvoCObt_I_RxTxBufferStatus_u8;
  ASSERT_EQ(0, Act(dev_, kSetBuffer, longer));
  EXPECT_EQ(std::vector<uint8_t>(longer.begin(), longer.begin() + KVOCOBT_RXTXBUFFER_SIZE), Buffer());
  EXPECT_EQ(statusBefore, kvoCObt_I_RxTxBufferStatus_u8);

  // A long payload announced without its data copies nothing.
  woboAction a{};
  a.devAction = kSetBuffer;
  a.devActionLen = 23;
  a.devActionData = nullptr;
  std::memset(a.devEmbeddedData.bVal, 0x55, sizeof a.devEmbeddedData.bVal);
  ASSERT_EQ(0, woboSendAction(dev_, &a));
  EXPECT_EQ(1, kvoCObt_I_RxTxBuffer_au8[0]);

  // A status action without data leaves the status alone.
  kvoCObt_I_RxTxBufferStatus_u8 = 0x12;
  ASSERT_EQ(0, Act(dev_, kSetStatus, {}));
  EXPECT_EQ(0x12, Status());
  // The buffer poll always answers its 23 bytes.
  EXPECT_EQ(KVOCOBT_RXTXBUFFER_SIZE, Buffer().size());
}

}  // namespace
