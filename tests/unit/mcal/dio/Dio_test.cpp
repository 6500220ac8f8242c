// The DIO driver's services and its devices over the pins of the port driver.
#include <gtest/gtest.h>

#include <map>

#include "Dio.h"
#include "DioDevice.h"
#include "OwnProcess.h"
#include "PinFakes.h"
#include "Port.h"
#include "Port_PinFunctions.h"
#include "Port_PinModel.h"

namespace {

using pinfake::DetCall;

// "Dio": actions WriteChannel, FlipChannel, InjectChannel; events DET, ChannelValue.
enum : woboActionID { kWriteChannel = 1, kFlipChannel, kInjectChannel };
enum : woboEventID { kDet = 1, kChannelValue };
// Port and group devices: actions Write, Inject; events value, _Parent.
enum : woboActionID { kWrite = 1, kInject };
enum : woboEventID { kValue = 1, kParent };

// The channel lists as this ECU's pin plan gives them, by port id.
const std::map<Dio_PortType, std::vector<Dio_ChannelType>> kPorts = {
    {1, {16, 17, 18, 19, 20, 21, 22, 24, 26, 29, 30}},
    {2, {33, 34, 35, 36, 37, 38, 39}},
    {3, {48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 63}},
    {4, {64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78}},
    {5, {80, 81, 82, 83, 84, 85, 86, 87, 88, 93, 94}},
    {6, {96, 97, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111}},
    {7, {112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127}},
    {8, {128, 129, 130, 131, 132, 133, 134, 135, 136, 137}},
    {9, {160, 161, 162, 163, 164, 165, 166, 167, 168}},
    {10, {144, 145, 146, 148, 149, 150, 151, 152}},
};
const std::map<Dio_PortType, std::string> kPortDevices = {
    {1, "QXDIO_PORT_0"}, {2, "QXDIO_PORT_1"}, {3, "QXDIO_PORT_2"}, {4, "QXDIO_PORT_3"}, {5, "QXDIO_PORT_4"},
    {6, "QXDIO_PORT_5"}, {7, "QXDIO_PORT_6"}, {8, "QXDIO_PORT_7"}, {9, "QXDIO_PORT_9"}, {10, "QXDIO_PORT_8"},
};

std::vector<uint32_t> DioDet() {
  std::vector<uint32_t> w;
  EXPECT_EQ(pinfake::Poll("Dio", kDet, w), WOBO_OK);
  return w;
}

// A value's bits over a channel list, through the channels' own reads.
uint32_t Expected(const std::vector<Dio_ChannelType>& channels) {
  uint32_t level = 0;
  for (std::size_t k = 0; k < channels.size(); ++k) {
    Port_PinFunction* fn = nullptr;
    if (Port_GetPinFunction(channels[k], PORT_PIN_MODE_DIO, fn) == PORT_INTERFACE_OK) {
      level |= static_cast<uint32_t>(static_cast<Dio_PinFunction*>(fn)->GetChannelValue()) << k;
    }
  }
  return level;
}

void Inject(Dio_ChannelType channel, int value) {
  Port_PinFunction* fn = Port_GetPinFunction(channel);
  ASSERT_NE(fn, nullptr) << channel;
  static_cast<Dio_PinFunction*>(fn)->SetTestValue(value);
}

// The port services need Dio_Init, which no process can take back: the case
// runs in a process of its own.
TEST(DioBeforeInit, PortsAreRefusedChannelsWork) {
  if (!unittest::InOwnProcess()) return;
  pinfake::StartDevices();
  Port_Init(nullptr);
  pinfake::Clear();
  EXPECT_EQ(Dio_ReadPort(1), 0u);
  EXPECT_EQ(pinfake::DetCalls(), (std::vector<DetCall>{{120, 0, 0x02, 0x14}}));
  EXPECT_EQ(DioDet(), (std::vector<uint32_t>{0, 3, 2}));
  // The port device's own poll reports nothing; its write reports to the device only.
  pinfake::Clear();
  std::vector<uint32_t> w;
  EXPECT_EQ(pinfake::Poll("QXDIO_PORT_0", kValue, w), WOBO_E_MALFORMED);
  EXPECT_TRUE(pinfake::Raised("Dio", kDet).empty());
  EXPECT_EQ(pinfake::Action("QXDIO_PORT_0", kWrite, {1}), WOBO_OK);
  EXPECT_EQ(DioDet(), (std::vector<uint32_t>{0, 4, 2}));
  EXPECT_TRUE(pinfake::DetCalls().empty());
  // Channels and groups need only the pins.
  EXPECT_EQ(Dio_ReadChannel(69), STD_HIGH);
  EXPECT_EQ(Dio_ReadChannelGroup(&Dio_GroupConfig[0]), 0u);
}

class DioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pinfake::StartDevices();
    Port_Init(nullptr);
    Dio_Init(nullptr);
    pinfake::Clear();
  }
};

TEST_F(DioTest, DevicesRegisterInTheirOrderUnderTheirParents) {
  const char* order[] = {"Dio",          "QXDIO_PORT_0", "DioChannelGroup", "QXDIO_PORT_1", "DioChannelGroup_0",
                         "QXDIO_PORT_2", "QXDIO_PORT_3", "QXDIO_PORT_4",    "QXDIO_PORT_5", "QXDIO_PORT_6",
                         "QXDIO_PORT_7", "QXDIO_PORT_9", "QXDIO_PORT_8"};
  for (std::size_t i = 1; i < std::size(order); ++i) {
    EXPECT_EQ(pinfake::Id(order[i]), pinfake::Id(order[0]) + i) << order[i];
  }
  std::vector<uint32_t> w;
  ASSERT_EQ(pinfake::Poll("DioChannelGroup", kParent, w), WOBO_OK);
  std::vector<uint8_t> bytes;
  ASSERT_EQ(pinfake::Poll("DioChannelGroup_0", kParent, w, nullptr, &bytes), WOBO_OK);
  ASSERT_EQ(bytes.size(), 2u);
  EXPECT_EQ(bytes[0] | bytes[1] << 8, pinfake::Id("QXDIO_PORT_1"));
  ASSERT_EQ(pinfake::Poll("QXDIO_PORT_8", kParent, w, nullptr, &bytes), WOBO_OK);
  EXPECT_EQ(bytes[0] | bytes[1] << 8, pinfake::Id("Dio"));
}

TEST_F(DioTest, ChannelWritesFlipsAndInjections) {
  // 25 is an input: the write is accepted and announced, the value stays.
  Dio_WriteChannel(25, STD_HIGH);
  auto raised = pinfake::Raised("Dio", kChannelValue);
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].Word(0), 25u);
  EXPECT_EQ(raised[0].Word(1), STD_LOW);
  EXPECT_EQ(Dio_ReadChannel(25), STD_LOW);
  EXPECT_EQ(pinfake::Action("Dio", kWriteChannel, {25, STD_HIGH}), WOBO_OK);
  EXPECT_EQ(Dio_ReadChannel(25), STD_LOW);
  EXPECT_EQ(pinfake::Action("Dio", kInjectChannel, {25, STD_HIGH}), WOBO_OK);
  EXPECT_EQ(Dio_ReadChannel(25), STD_HIGH);
  const uint32_t ch25 = 25;
  std::vector<uint32_t> w;
  ASSERT_EQ(pinfake::Poll("Dio", kChannelValue, w, &ch25), WOBO_OK);
  EXPECT_EQ(w, (std::vector<uint32_t>{25, 1}));

  EXPECT_EQ(Dio_FlipChannel(16), STD_HIGH);
  EXPECT_EQ(Dio_FlipChannel(16), STD_LOW);
  EXPECT_EQ(pinfake::Action("Dio", kFlipChannel, {16}), WOBO_OK);
  EXPECT_EQ(Dio_ReadChannel(16), STD_HIGH);
  EXPECT_EQ(pinfake::Action("Dio", kFlipChannel, {16}), WOBO_OK);
  EXPECT_EQ(Dio_ReadChannel(16), STD_LOW);
  EXPECT_TRUE(pinfake::DetCalls().empty());
}

// Every channel service refuses a channel without a pin or not in DIO mode.
TEST_F(DioTest, ChannelsOutsideDioModeAreRefused) {
  Port_SetPinMode(64, PORT_PIN_MODE_CAN);
  for (Dio_ChannelType channel : {64u, 27u, 169u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(channel);
    pinfake::Clear();
    EXPECT_EQ(Dio_ReadChannel(channel), STD_LOW);
    Dio_WriteChannel(channel, STD_HIGH);
    EXPECT_EQ(Dio_FlipChannel(channel), STD_LOW);
    const uint8_t e = DIO_E_PARAM_INVALID_CHANNEL_ID;
    EXPECT_EQ(pinfake::DetCalls(), (std::vector<DetCall>{{120, 0, 0x00, e}, {120, 0, 0x01, e}, {120, 0, 0x11, e}}));
    EXPECT_EQ(DioDet(), (std::vector<uint32_t>{0, 8, 1}));
    EXPECT_TRUE(pinfake::Raised("Dio", kChannelValue).empty());
    pinfake::Clear();
    EXPECT_EQ(pinfake::Action("Dio", kWriteChannel, {channel, 1}), WOBO_E_MALFORMED);
    EXPECT_EQ(pinfake::Action("Dio", kFlipChannel, {channel}), WOBO_E_MALFORMED);
    EXPECT_EQ(pinfake::Action("Dio", kInjectChannel, {channel, 1}), WOBO_E_MALFORMED);
    std::vector<uint32_t> w;
    EXPECT_EQ(pinfake::Poll("Dio", kChannelValue, w, &channel), WOBO_E_MALFORMED);
    EXPECT_EQ(DioDet(), (std::vector<uint32_t>{0, 1, 1}));  // the poll's read
    EXPECT_TRUE(pinfake::DetCalls().empty());
  }
  // Back in DIO mode a fresh function starts from the configured level.
  Port_SetPinMode(64, PORT_PIN_MODE_DIO);
  EXPECT_EQ(Dio_ReadChannel(64), STD_LOW);
  // Records shorter than their layout.
  EXPECT_EQ(pinfake::ActionBytes("Dio", kWriteChannel, {16, 0, 0, 0}), WOBO_E_MALFORMED);
  EXPECT_EQ(pinfake::ActionBytes("QXDIO_PORT_0", kWrite, {1, 0}), WOBO_E_MALFORMED);
}

TEST_F(DioTest, PortAndGroupReadsKeepEachChannelInItsBit) {
  // A pattern on every channel, inputs included.
  for (const auto& [id, channels] : kPorts) {
    for (std::size_t k = 0; k < channels.size(); ++k) Inject(channels[k], (channels[k] * 7 + k) % 3 == 0);
  }
  for (const auto& [id, channels] : kPorts) {
    SCOPED_TRACE(id);
    EXPECT_EQ(Dio_ReadPort(id), Expected(channels));
    std::vector<uint32_t> w;
    ASSERT_EQ(pinfake::Poll(kPortDevices.at(id), kValue, w), WOBO_OK);
    EXPECT_EQ(w, (std::vector<uint32_t>{id, Expected(channels)}));
  }
  EXPECT_EQ(Dio_ReadChannelGroup(&Dio_GroupConfig[0]), Expected({26, 29, 30}));
  EXPECT_EQ(Dio_ReadChannelGroup(&Dio_GroupConfig[1]), Expected({37, 38}));

  // Channel 16 is bit 0 of port 1; 26, 29, 30 are bits 0-2 of group 0.
  Inject(16, 1);
  Inject(26, 0);
  Inject(29, 1);
  Inject(30, 1);
  EXPECT_EQ(Dio_ReadPort(1) & 1u, 1u);
  EXPECT_EQ(Dio_ReadChannelGroup(&Dio_GroupConfig[0]), 6u);
  // A stray level on channel 16 does not reach channel 17's bit.
  Inject(17, 0);
  ASSERT_EQ(pinfake::Action("Dio", kInjectChannel, {16, 2}), WOBO_OK);
  EXPECT_EQ(Dio_ReadPort(1) & 3u, 0u);
  EXPECT_TRUE(pinfake::DetCalls().empty());
}

// What a port or group write puts in, the read gives back: bit k goes to the
// k-th channel, also around a channel that is not in DIO mode.
TEST_F(DioTest, PortWritesKeepBitPositions) {
  for (const auto& [id, channels] : kPorts) {
    const uint32_t all = (1u << channels.size()) - 1u;
    for (uint32_t value : {0u, all, 0x5555u & all, 0xAAAAu & all}) {
      ASSERT_EQ(pinfake::Action(kPortDevices.at(id), kInject, {value}), WOBO_OK);
      EXPECT_EQ(Dio_ReadPort(id), value) << id;
    }
  }
  // Port 7 is channels 112-127; 117 (bit 5) leaves DIO mode.
  Dio_WritePort(7, 0);
  Port_SetPinMode(117, PORT_PIN_MODE_CAN);
  pinfake::Clear();
  EXPECT_EQ(pinfake::Action("QXDIO_PORT_6", kWrite, {32}), WOBO_OK);
  EXPECT_EQ(Dio_ReadPort(7), 0u);
  EXPECT_EQ(Dio_ReadChannel(118), STD_LOW);
  const auto raised = pinfake::Raised("QXDIO_PORT_6", kValue);
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].Word(0), 7u);
  EXPECT_EQ(pinfake::Action("QXDIO_PORT_6", kWrite, {64}), WOBO_OK);
  EXPECT_EQ(Dio_ReadChannel(118), STD_HIGH);
  EXPECT_EQ(Dio_ReadPort(7), 64u);
  Dio_WritePort(7, 0xFFFFu);
  EXPECT_EQ(Dio_ReadPort(7), 0xFFFFu & ~(1u << 5));

  // A plain write leaves inputs alone (port 2: 35 is an input, bit 2).
  ASSERT_EQ(pinfake::Action("QXDIO_PORT_1", kInject, {0}), WOBO_OK);
  Dio_WritePort(2, 0x7F);
  EXPECT_EQ(Dio_ReadPort(2), 0x7Bu);

  pinfake::Clear();
  Dio_WritePort(11, 1);
  EXPECT_EQ(pinfake::DetCalls(), (std::vector<DetCall>{{120, 0, 0x03, 0x14}}));
}

TEST_F(DioTest, GroupWritesAndRefusals) {
  ASSERT_EQ(pinfake::Action("DioChannelGroup", kWrite, {5}), WOBO_OK);
  EXPECT_EQ(Dio_ReadChannel(26), STD_HIGH);
  EXPECT_EQ(Dio_ReadChannel(29), STD_LOW);
  EXPECT_EQ(Dio_ReadChannel(30), STD_HIGH);
  auto raised = pinfake::Raised("DioChannelGroup", kValue);
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].Word(0), 5u);
  Dio_WriteChannelGroup(&Dio_GroupConfig[1], 2);
  EXPECT_EQ(Dio_ReadChannelGroup(&Dio_GroupConfig[1]), 2u);
  EXPECT_EQ(pinfake::Raised("DioChannelGroup_0", kValue).size(), 1u);

  pinfake::Clear();
  EXPECT_EQ(Dio_ReadChannelGroup(nullptr), 0u);
  Dio_WriteChannelGroup(nullptr, 1);
  // A group record longer than 32 channels is refused, not read past its end.
  Dio_ChannelGroupType tooLong{33, 0, {}};
  EXPECT_EQ(Dio_ReadChannelGroup(&tooLong), 0u);
  const uint8_t e = DIO_E_PARAM_INVALID_GROUP;
  EXPECT_EQ(pinfake::DetCalls(), (std::vector<DetCall>{{120, 0, 0x04, e}, {120, 0, 0x05, e}, {120, 0, 0x04, e}}));
  EXPECT_EQ(DioDet(), (std::vector<uint32_t>{0, 5, 3}));
  // A group without a device raises nothing.
  Dio_ChannelGroupType extra{1, 7, {26}};
  Dio_WriteChannelGroup(&extra, 0);
  EXPECT_EQ(Dio_ReadChannel(26), STD_LOW);
  EXPECT_TRUE(pinfake::Raised("DioChannelGroup", kValue).empty());
}

// A group of the full 32 channels: its last channel is bit 31, both ways.
TEST_F(DioTest, GroupOfThirtyTwoChannelsCarriesBit31) {
  Dio_ChannelGroupType full{32, 7, {}};  // index 7: no device
  std::vector<Dio_ChannelType> channels;
  for (Dio_PortType port : {4u, 6u, 8u}) {
    for (Dio_ChannelType c : kPorts.at(port)) channels.push_back(c);
  }
  channels.resize(32);
  std::copy(channels.begin(), channels.end(), full.channelID);
  for (Dio_ChannelType c : channels) Inject(c, 0);
  Inject(channels[31], 1);
  EXPECT_EQ(Dio_ReadChannelGroup(&full), 0x80000000u);

  // Written through the injection path, which reaches inputs as well.
  Inject(channels[31], 0);
  ASSERT_TRUE(Dio_WriteChannelGroup_helper(&full, 0x80000001u, TRUE, FALSE));
  EXPECT_EQ(Expected(channels), 0x80000001u);
  EXPECT_EQ(Dio_ReadChannel(channels[31]), STD_HIGH);
  EXPECT_EQ(Dio_ReadChannel(channels[30]), STD_LOW);
  EXPECT_EQ(Dio_ReadChannelGroup(&full), 0x80000001u);
  EXPECT_TRUE(pinfake::DetCalls().empty());
}

TEST_F(DioTest, InitAndVersionChecks) {
  const Dio_ConfigType other = Dio_ConfigData;
  Dio_Init(&other);
  Dio_GetVersionInfo(nullptr);
  EXPECT_EQ(pinfake::DetCalls(), (std::vector<DetCall>{{120, 0, 0x10, 0x10}, {120, 0, 0x12, 0x20}}));
  EXPECT_EQ(DioDet(), (std::vector<uint32_t>{0, 9, 4}));
  EXPECT_EQ(Dio_PortIndex(10), 9);
  Std_VersionInfoType v{};
  Dio_GetVersionInfo(&v);
  EXPECT_EQ(v.moduleID, 120);
  EXPECT_EQ(v.vendorID, 0x7FFF);
  EXPECT_EQ(v.sw_major_version, 1);
  EXPECT_EQ(v.sw_patch_version, 38);
}

TEST_F(DioTest, PlaybackValueIsReadWhileWritesChangeThePinsOwnValue) {
  Port_PinFunction* fn = Port_GetPinFunction(20);
  fn->SetPlaybackValue(3);
  fn->SetPlaybackMode(true);
  EXPECT_EQ(Dio_ReadChannel(20), STD_HIGH);
  Dio_WriteChannel(20, STD_LOW);
  EXPECT_EQ(Dio_ReadChannel(20), STD_HIGH);
  fn->SetPlaybackValue(2);
  EXPECT_EQ(Dio_ReadChannel(20), STD_LOW);
  Dio_WriteChannel(20, STD_HIGH);
  fn->SetPlaybackMode(false);
  EXPECT_EQ(Dio_ReadChannel(20), STD_HIGH);
}

}  // namespace
