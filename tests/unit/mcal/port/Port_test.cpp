// The port driver's services and checks, the pin model, the device "Port"
// and the pin playback, on the generated configuration.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "OwnProcess.h"
#include "PinFakes.h"
#include "PortDevice.h"
#include "Port_PinFunctions.h"
#include "Port_PinModel.h"
#include "Port_Playback.h"

namespace {

using pinfake::DetCall;

// Action and event ids of "Port".
enum : woboActionID { kMode = 1, kDirection, kRefresh, kNormal, kPlayback, kValue, kValues, kClear };
enum : woboEventID { kStatus = 1, kDet, kInUse };

// Kept as a literal instead of Port_ConfigData.PinCount, so a row lost from or added to the
// generated configuration fails the test.
constexpr Port_PinType kConfiguredPins = 122;

// Returns null when the pin does not exist or is in another mode. The downcast holds because the
// lookup succeeds only for a pin in DIO mode. A mode change binds a new function, so callers must
// look the pin up again afterwards.
Dio_PinFunction* DioFn(Port_PinType pin) {
  Port_PinFunction* fn = nullptr;
  if (Port_GetPinFunction(pin, PORT_PIN_MODE_DIO, fn) != PORT_INTERFACE_OK) return nullptr;
  return static_cast<Dio_PinFunction*>(fn);
}

// The last error as the device shows it: a leading 0, the service id plus 1, and the error code
// minus 9. Error 0x0C from service 0x00 reads {0, 1, 3}.
std::vector<uint32_t> DetEvent() {
  std::vector<uint32_t> w;
  EXPECT_EQ(pinfake::Poll("Port", kDet, w), WOBO_OK);
  return w;
}

// The second word of the answer is the correlator of the playback data in use, 0 when there is
// none. All ones stands for an answer that is not two words, so a refused poll cannot pass for an
// idle pin.
uint32_t InUse(Port_PinType pin) {
  std::vector<uint32_t> w;
  EXPECT_EQ(pinfake::Poll("Port", kInUse, w, &pin), WOBO_OK);
  return w.size() == 2 ? w[1] : 0xFFFFFFFFu;
}

// Nothing exists before Port_Init, which no process can take back: the case
// runs in a process of its own.
TEST(PortBeforeInit, ServicesReportUninitAndLookupsFindNothing) {
  if (!unittest::InOwnProcess()) return;
  pinfake::StartDevices();
  pinfake::Clear();
  EXPECT_EQ(Port_GetPin(16), nullptr);
  EXPECT_EQ(Port_GetPinConfig(16), nullptr);
  Port_PinFunction* fn = nullptr;
  EXPECT_EQ(Port_GetPinFunction(16, PORT_PIN_MODE_DIO, fn), PORT_INTERFACE_INVALID_PIN);
  // The setters return nothing, so their refusals are read from the tracer, in call order, each
  // with error 0x0F.
  Port_SetPinMode(64, 2);
  Port_SetPinDirection(83, PORT_PIN_OUT);
  Port_RefreshPortDirection();
  EXPECT_EQ(pinfake::DetCalls(), (std::vector<DetCall>{{124, 0, 0x04, 0x0F}, {124, 0, 0x01, 0x0F}, {124, 0, 0x02, 0x0F}}));
  // Playback needs the pin object, which does not exist yet either, so the tool gets a refusal.
  EXPECT_EQ(pinfake::Action("Port", kPlayback, {16}), WOBO_E_MALFORMED);
  EXPECT_EQ(pinfake::Action("Port", kValue, {16, 1, 1}), WOBO_E_MALFORMED);
  // The version needs no initialisation.
  Std_VersionInfoType v{};
  Port_GetVersionInfo(&v);
  EXPECT_EQ(v.vendorID, 0x7FFF);
  EXPECT_EQ(v.moduleID, 124);
  EXPECT_EQ(v.sw_patch_version, 38);
}

class PortTest : public ::testing::Test {
 protected:
  // Devices must be started before Port_Init raises its status events. The null pointer selects
  // the generated configuration and resets pins an earlier test changed. Clear comes last so that
  // a test sees only its own events.
  void SetUp() override {
    pinfake::StartDevices();
    Port_Init(nullptr);
    pinfake::Clear();
  }
};

TEST_F(PortTest, InitCreatesOnePinPerRowAndRaisesStatusInConfigurationOrder) {
  pinfake::Clear();
  Port_Init(&Port_ConfigData);
  const auto raised = pinfake::Raised("Port", kStatus);
  ASSERT_EQ(raised.size(), kConfiguredPins);
  // The events are compared by position, so order matters as well as content. Word 1 is the mode
  // minus one: DIO is mode 3 and shows as 2.
  for (Port_PinType i = 0; i < kConfiguredPins; ++i) {
    const Port_PinConfigType& row = Port_ConfigData.PinConfig[i];
    EXPECT_EQ(raised[i].Word(0), row.PinId);
    EXPECT_EQ(raised[i].Word(1), 2u) << row.PinId;  // DIO
    EXPECT_EQ(raised[i].Word(2), row.PinDirection) << row.PinId;
    ASSERT_NE(Port_GetPin(row.PinId), nullptr);
    // Hardware pins are numbered by row without gaps, while pin ids have gaps, so the two numbers
    // must not be mixed.
    EXPECT_EQ(Port_GetPin(row.PinId)->GetPinFunction()->HwPinId(), i);
  }
  // Ids absent from the configuration, among them 0 and the largest 32-bit value, must find
  // nothing rather than a neighbouring row.
  for (Port_PinType gap : {0u, 27u, 79u, 147u, 169u, 0xFFFFFFFFu}) EXPECT_EQ(Port_GetPin(gap), nullptr) << gap;
  EXPECT_TRUE(pinfake::DetCalls().empty());

  // Pin 16: DIO, OUTPUT, the first hardware pin's name.
  std::vector<uint32_t> w;
  std::vector<uint8_t> bytes;
  const uint32_t pin16 = 16;
  ASSERT_EQ(pinfake::Poll("Port", kStatus, w, &pin16, &bytes), WOBO_OK);
  // Three words of 12 bytes, 11 characters of name and the terminating zero make 24 bytes.
  EXPECT_EQ(bytes.size(), 12u + std::strlen("VirtualPin0") + 1u);
  // Only the first three words are numbers; the rest of w is name text.
  EXPECT_EQ(std::vector<uint32_t>(w.begin(), w.begin() + 3), (std::vector<uint32_t>{16, 2, 1}));
  EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data() + 12), "VirtualPin0");
  for (uint32_t gap : {27u, 79u, 169u}) EXPECT_EQ(pinfake::Poll("Port", kStatus, w, &gap), WOBO_E_MALFORMED);
  // A poll without its pin id is refused too.
  EXPECT_EQ(pinfake::Poll("Port", kStatus, w), WOBO_E_MALFORMED);
}

TEST_F(PortTest, InitWithAnotherConfigurationIsRefusedAndChangesNothing) {
  Port_Pin* before = Port_GetPin(64);
  // An equal copy at another address is refused, so the driver accepts a configuration by address
  // and not by content.
  const Port_ConfigType other = Port_ConfigData;
  Port_Init(&other);
  EXPECT_EQ(pinfake::DetCalls(), (std::vector<DetCall>{{124, 0, 0x00, 0x0C}}));
  EXPECT_EQ(DetEvent(), (std::vector<uint32_t>{0, 1, 3}));  // Init, PORT_E_PARAM_CONFIG
  // The same pin object shows that the refused call rebuilt nothing.
  EXPECT_EQ(Port_GetPin(64), before);
  EXPECT_TRUE(pinfake::Raised("Port", kStatus).empty());
}

// The mode rules, through the C service and through the "Mode" action (which
// reports to the device only).
TEST_F(PortTest, ModeRules) {
  // The cases run in order and twice, so the table must leave each pin as it found it: pin 64 goes
  // to CAN and back to DIO before its refusals are tried. Modes 0 and 12 are the values just
  // outside the valid range 1 to 11.
  struct Case {
    Port_PinType pin;
    Port_PinModeType mode;
    uint8_t error;  // 0: accepted
  } cases[] = {
      {64, PORT_PIN_MODE_CAN, 0},
      {64, PORT_PIN_MODE_DIO, 0},
      {73, PORT_PIN_MODE_DIO, 0},                          // same mode again
      {16, PORT_PIN_MODE_DIO, PORT_E_MODE_UNCHANGEABLE},   // not changeable, even to its own mode
      {64, 0, PORT_E_PARAM_INVALID_MODE},
      {64, 12, PORT_E_PARAM_INVALID_MODE},
      {27, PORT_PIN_MODE_DIO, PORT_E_PARAM_PIN},
      {169, PORT_PIN_MODE_DIO, PORT_E_PARAM_PIN},
      {0xFFFFFFFFu, PORT_PIN_MODE_DIO, PORT_E_PARAM_PIN},
  };
  for (bool fromAction : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "pin " << c.pin << " mode " << c.mode << " action " << fromAction);
      pinfake::Clear();
      // A pin that does not exist has no mode to compare, so the 0 is only a filler.
      const Port_PinModeType modeBefore = Port_GetPin(c.pin) ? Port_GetPin(c.pin)->CurrentMode() : 0;
      bool ok = false;
      if (fromAction) {
        // The action counts modes from 0, so mode 3 is sent as 2. Mode 0 wraps to 0xFFFFFFFF and
        // must be refused as an invalid mode all the same.
        ok = pinfake::Action("Port", kMode, {c.pin, c.mode - 1u}) == WOBO_OK;
      } else {
        Port_SetPinMode(c.pin, c.mode);
        // Port_SetPinMode returns nothing, so a silent tracer means accepted.
        ok = pinfake::DetCalls().empty();
      }
      EXPECT_EQ(ok, c.error == 0);
      const auto status = pinfake::Raised("Port", kStatus);
      if (c.error == 0) {
        // Setting the mode a pin already has still raises one status event, as the case of pin 73
        // shows.
        ASSERT_EQ(status.size(), 1u);
        EXPECT_EQ(status[0].Word(0), c.pin);
        EXPECT_EQ(status[0].Word(1), c.mode - 1u);
        EXPECT_EQ(Port_GetPin(c.pin)->CurrentMode(), c.mode);
      } else {
        EXPECT_TRUE(status.empty());
        if (Port_GetPin(c.pin) != nullptr) {
          EXPECT_EQ(Port_GetPin(c.pin)->CurrentMode(), modeBefore);
        }
        // The device's record carries service 0x04 as 5 whichever route was taken, so an action's
        // refusal looks like that of the C service.
        EXPECT_EQ(DetEvent(), (std::vector<uint32_t>{0, 5, c.error - 9u}));
        const std::vector<DetCall> expected{{124, 0, 0x04, c.error}};
        EXPECT_EQ(pinfake::DetCalls(), fromAction ? std::vector<DetCall>{} : expected);
      }
    }
  }
}

TEST_F(PortTest, ModeChangeBindsAFreshFunctionAndTheSameModeKeepsIt) {
  // 73 (HIGH) written LOW keeps its function and value when set to DIO again.
  Dio_PinFunction* fn73 = DioFn(73);
  ASSERT_NE(fn73, nullptr);
  // Pin 73 is configured high, so writing 0 makes a rebuilt function visible: it would read 1
  // again.
  fn73->SetChannelValue(0);
  Port_SetPinMode(73, PORT_PIN_MODE_DIO);
  EXPECT_EQ(DioFn(73), fn73);
  EXPECT_EQ(fn73->GetChannelValue(), 0);

  // Away from DIO the DIO lookup fails; back in DIO a new function starts
  // from the configured level, out of playback.
  fn73->SetPlaybackMode(true);
  Port_SetPinMode(73, PORT_PIN_MODE_CAN);
  Port_PinFunction* fn = nullptr;
  EXPECT_EQ(Port_GetPinFunction(73, PORT_PIN_MODE_DIO, fn), PORT_INTERFACE_INVALID_MODE);
  EXPECT_EQ(fn, nullptr);
  EXPECT_NE(Port_GetPinFunction(73), nullptr);
  Port_SetPinMode(73, PORT_PIN_MODE_DIO);
  Dio_PinFunction* fresh = DioFn(73);
  ASSERT_NE(fresh, nullptr);
  // The addresses are sure to differ only because the old function is kept; after a free the
  // allocator could hand out the same one again.
  EXPECT_NE(fresh, fn73);
  EXPECT_EQ(fresh->GetChannelValue(), 1);
  EXPECT_FALSE(fresh->InPlayback());
  // The replaced function is still readable (never freed).
  EXPECT_EQ(fn73->GetRawChannelValue(), 0);

  // ADC mode binds the analogue function with the pin's name.
  Port_SetPinMode(64, PORT_PIN_MODE_ADC);
  ASSERT_EQ(Port_GetPinFunction(64, PORT_PIN_MODE_ADC, fn), PORT_INTERFACE_OK);
  auto* adc = static_cast<Adc_PinFunction*>(fn);
  EXPECT_EQ(adc->Bits(), 16u);
  EXPECT_EQ(adc->GetChannelValue(), 0);
  // The name belongs to the hardware pin: DIO and ADC functions both take it from the same table.
  EXPECT_STREQ(adc->Name(), PinNames[Port_GetPin(64)->GetPinFunction()->HwPinId()]);
  EXPECT_STREQ(adc->TestInfo(), ("VIRT_ADC_" + std::to_string(adc->HwPinId())).c_str());
}

TEST_F(PortTest, DirectionRules) {
  // Direction 2 on the changeable pin 83 gets the same error as a fixed pin. A fixed pin is
  // refused even the direction it already has. Pin 83 goes out and back in, so the refusal after
  // it is checked against an input.
  struct Case {
    Port_PinType pin;
    Port_PinDirectionType direction;
    uint8_t error;
  } cases[] = {
      {83, PORT_PIN_OUT, 0},
      {83, PORT_PIN_IN, 0},
      {83, 2, PORT_E_DIRECTION_UNCHANGEABLE},
      {86, PORT_PIN_IN, PORT_E_DIRECTION_UNCHANGEABLE},  // already an input, still not changeable
      {16, PORT_PIN_IN, PORT_E_DIRECTION_UNCHANGEABLE},
      {27, PORT_PIN_IN, PORT_E_PARAM_PIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pin " << c.pin << " direction " << c.direction);
    pinfake::Clear();
    const Port_PinDirectionType before = Port_GetPin(c.pin) ? Port_GetPin(c.pin)->CurrentDirection() : 0;
    Port_SetPinDirection(c.pin, c.direction);
    if (c.error == 0) {
      EXPECT_TRUE(pinfake::DetCalls().empty());
      EXPECT_EQ(Port_GetPin(c.pin)->CurrentDirection(), c.direction);
      EXPECT_EQ(pinfake::Raised("Port", kStatus).size(), 1u);
    } else {
      EXPECT_EQ(pinfake::DetCalls(), (std::vector<DetCall>{{124, 0, 0x01, c.error}}));
      EXPECT_EQ(DetEvent(), (std::vector<uint32_t>{0, 2, c.error - 9u}));
      if (Port_GetPin(c.pin) != nullptr) {
        EXPECT_EQ(Port_GetPin(c.pin)->CurrentDirection(), before);
      }
      EXPECT_TRUE(pinfake::Raised("Port", kStatus).empty());
    }
  }
  // The action: direction 2 refused without the tracer.
  pinfake::Clear();
  EXPECT_EQ(pinfake::Action("Port", kDirection, {83, 2}), WOBO_E_MALFORMED);
  EXPECT_TRUE(pinfake::DetCalls().empty());
  EXPECT_EQ(pinfake::Action("Port", kDirection, {83, 1}), WOBO_OK);
  EXPECT_EQ(Port_GetPin(83)->CurrentDirection(), PORT_PIN_OUT);
  // Records shorter than their layout are refused.
  EXPECT_EQ(pinfake::ActionBytes("Port", kDirection, {83, 0, 0, 0}), WOBO_E_MALFORMED);
}

TEST_F(PortTest, RefreshRestoresTheFixedDirectionsOnly) {
  // SetDirection on the pin object skips the changeable check of Port_SetPinDirection, which makes
  // it possible to disturb a fixed pin here.
  Port_GetPin(16)->SetDirection(PORT_PIN_IN);   // fixed OUT
  Port_GetPin(25)->SetDirection(PORT_PIN_OUT);  // fixed IN
  Port_SetPinDirection(83, PORT_PIN_OUT);       // changeable
  pinfake::Clear();
  EXPECT_EQ(pinfake::Action("Port", kRefresh, {}), WOBO_OK);
  EXPECT_EQ(Port_GetPin(16)->CurrentDirection(), PORT_PIN_OUT);
  EXPECT_EQ(Port_GetPin(25)->CurrentDirection(), PORT_PIN_IN);
  EXPECT_EQ(Port_GetPin(83)->CurrentDirection(), PORT_PIN_OUT);
  // The raised pins are compared with the fixed rows in configuration order, so a missing, extra
  // or reordered refresh fails.
  std::vector<uint32_t> refreshed;
  for (const auto& r : pinfake::Raised("Port", kStatus)) refreshed.push_back(r.Word(0));
  std::vector<uint32_t> expected;
  for (Port_PinType i = 0; i < Port_ConfigData.PinCount; ++i) {
    if (Port_ConfigData.PinConfig[i].PinDirectionChangeable == FALSE) expected.push_back(Port_ConfigData.PinConfig[i].PinId);
  }
  // 85 of the 122 rows are fixed, which leaves 37 that a refresh must neither touch nor announce.
  EXPECT_EQ(expected.size(), 85u);
  EXPECT_EQ(refreshed, expected);
  EXPECT_TRUE(pinfake::DetCalls().empty());
}

TEST_F(PortTest, VersionInfoNeedsAPointer) {
  Port_GetVersionInfo(nullptr);
  EXPECT_EQ(pinfake::DetCalls(), (std::vector<DetCall>{{124, 0, 0x03, 0x10}}));
  // Service 0x03 shows as 4 and the null pointer error 0x10 as 7.
  EXPECT_EQ(DetEvent(), (std::vector<uint32_t>{0, 4, 7}));
}

TEST(PortPinModel, ProvidersAndVirtualPins) {
  VirtualHWPinProvider provider;
  // 2047 is the last hardware pin the provider can create and 2048 the first it refuses.
  Port_Pin* last = provider.CreatePin(2047, PORT_PIN_MODE_DIO, PORT_PIN_OUT, PORT_PIN_LEVEL_HIGH);
  ASSERT_NE(last, nullptr);
  EXPECT_STREQ(last->GetPinFunction()->Name(), "VirtualPin2047");
  EXPECT_STREQ(last->GetPinFunction()->TestInfo(), "VIRT_DIO_2047 Level=1");
  EXPECT_EQ(last->CurrentDirection(), PORT_PIN_OUT);
  // The caller owns a pin it gets from a provider and deletes it after the last look at its
  // function.
  delete last;
  EXPECT_EQ(provider.CreatePin(2048, PORT_PIN_MODE_DIO, PORT_PIN_OUT, PORT_PIN_LEVEL_LOW), nullptr);
  for (Port_PinModeType invalid : {0u, 12u}) {
    EXPECT_EQ(provider.CreatePin(5, invalid, PORT_PIN_OUT, PORT_PIN_LEVEL_LOW), nullptr);
  }
  EXPECT_STREQ(PinNames[0], "VirtualPin0");
  EXPECT_STREQ(PinNames[999], "VirtualPin999");
  EXPECT_STREQ(PinNames[2048], "?");

  EXPECT_EQ(Port_GetPinProvider(0), Port_GetPinProvider(0));
  EXPECT_EQ(Port_GetPinProvider(1), nullptr);
  // Without a primary provider the fallback is not tried.
  EXPECT_EQ(Port_ProviderCreatePin(1, 3, 0, 3, PORT_PIN_MODE_DIO, PORT_PIN_OUT, PORT_PIN_LEVEL_LOW), nullptr);
  // Provider 0 comes first and succeeds, so the absent provider 1 named as fallback does no harm.
  Port_Pin* pin = Port_ProviderCreatePin(0, 3, 1, 3, PORT_PIN_MODE_DIO, PORT_PIN_IN, PORT_PIN_LEVEL_LOW);
  ASSERT_NE(pin, nullptr);
  // An input ignores the channel write; the injection path writes it.
  auto* dio = static_cast<Dio_PinFunction*>(pin->GetPinFunction());
  dio->SetChannelValue(1);
  EXPECT_EQ(dio->GetChannelValue(), 0);
  dio->SetTestValue(1);
  EXPECT_EQ(dio->GetChannelValue(), 1);
  delete pin;
}

// ---- Playback -----------------------------------------------------------------------

std::vector<uint8_t> SequencePayload(uint32_t pin, uint32_t correlator, uint32_t interval,
                                     const std::vector<uint32_t>& values) {
  // The payload is pin, correlator and interval in 12 bytes, then one word per value. Three values
  // give 24 bytes; no values give 12, which the device refuses.
  std::vector<uint32_t> words{pin, correlator, interval};
  words.insert(words.end(), values.begin(), values.end());
  std::vector<uint8_t> bytes(words.size() * 4u);
  std::memcpy(bytes.data(), words.data(), bytes.size());
  return bytes;
}

TEST_F(PortTest, SingleValuesReplaceEachOtherAtOnce) {
  Dio_PinFunction* fn = DioFn(20);
  // The words are pin, correlator and value.
  ASSERT_EQ(pinfake::Action("Port", kValue, {20, 7, 1}), WOBO_OK);
  // Set at once, even before "Playback", and announced with its correlator.
  EXPECT_EQ(fn->PlaybackValue(), 1u);
  auto inUse = pinfake::Raised("Port", kInUse);
  ASSERT_EQ(inUse.size(), 1u);
  EXPECT_EQ(inUse[0].Word(0), 20u);
  EXPECT_EQ(inUse[0].Word(1), 7u);
  // Outside playback the pin still reads its own value, although the playback value is already
  // set.
  EXPECT_EQ(fn->GetChannelValue(), 0);
  ASSERT_EQ(pinfake::Action("Port", kPlayback, {20}), WOBO_OK);
  EXPECT_EQ(fn->GetChannelValue(), 1);
  // A write during playback does not show in what the pin reads.
  fn->SetChannelValue(0);
  EXPECT_EQ(fn->GetChannelValue(), 1);

  pinfake::Clear();
  ASSERT_EQ(pinfake::Action("Port", kValue, {20, 8, 2}), WOBO_OK);
  // PlaybackValue keeps the whole 2, while a DIO pin reads bit 0 of it, which is 0.
  EXPECT_EQ(fn->PlaybackValue(), 2u);
  EXPECT_EQ(fn->GetChannelValue(), 0);  // bit 0
  inUse = pinfake::Raised("Port", kInUse);
  ASSERT_EQ(inUse.size(), 1u);
  EXPECT_EQ(inUse[0].Word(1), 8u);
  EXPECT_EQ(InUse(20), 8u);
  // A single value stays whatever the ticks.
  for (int i = 0; i < 5; ++i) Port_Ticker.Tick();
  EXPECT_EQ(fn->PlaybackValue(), 2u);
}

TEST_F(PortTest, SequenceHoldsEachValueForItsIntervalRepeatsAndGivesWayAtItsEnd) {
  Dio_PinFunction* fn = DioFn(20);
  ASSERT_EQ(pinfake::Action("Port", kPlayback, {20}), WOBO_OK);
  ASSERT_EQ(pinfake::ActionBytes("Port", kValues, SequencePayload(20, 5, 3, {10, 20, 30})), WOBO_OK);
  // The first value counts before any tick, so 11 ticks give 12 entries. With interval 3, tick 3
  // brings 20, tick 6 brings 30 and tick 9 wraps to 10.
  std::vector<uint32_t> seen{fn->PlaybackValue()};
  for (int i = 0; i < 11; ++i) {
    Port_Ticker.Tick();
    seen.push_back(fn->PlaybackValue());
  }
  EXPECT_EQ(seen, (std::vector<uint32_t>{10, 10, 10, 20, 20, 20, 30, 30, 30, 10, 10, 10}));
  EXPECT_EQ(InUse(20), 5u);

  // Now at 10 with two ticks spent: the queued value waits for the end of 30.
  pinfake::Clear();
  ASSERT_EQ(pinfake::Action("Port", kValue, {20, 9, 77}), WOBO_OK);
  // No event yet: behind a running sequence a value is announced when it takes over, not when it
  // arrives.
  EXPECT_TRUE(pinfake::Raised("Port", kInUse).empty());
  seen = {fn->PlaybackValue()};
  // Seven ticks: the first ends 10, the fourth ends 20 and the seventh ends 30, where 77 takes
  // over instead of a repeat.
  for (int i = 0; i < 7; ++i) {
    Port_Ticker.Tick();
    seen.push_back(fn->PlaybackValue());
  }
  EXPECT_EQ(seen, (std::vector<uint32_t>{10, 20, 20, 20, 30, 30, 30, 77}));
  const auto inUse = pinfake::Raised("Port", kInUse);
  ASSERT_EQ(inUse.size(), 1u);
  EXPECT_EQ(inUse[0].Word(1), 9u);
  EXPECT_EQ(InUse(20), 9u);
}

TEST_F(PortTest, SequenceOnANormalPinWaitsAndContinuesInPlayback) {
  Dio_PinFunction* fn = DioFn(21);
  ASSERT_EQ(pinfake::ActionBytes("Port", kValues, SequencePayload(21, 1, 1, {1, 0, 1, 1})), WOBO_OK);
  // Ticks on a pin outside playback do not advance the sequence. Were they counted, the first
  // would already have brought the 0.
  Port_Ticker.Tick();
  Port_Ticker.Tick();
  EXPECT_EQ(fn->PlaybackValue(), 1u);  // still the first value
  ASSERT_EQ(pinfake::Action("Port", kPlayback, {21}), WOBO_OK);
  Port_Ticker.Tick();
  EXPECT_EQ(fn->GetChannelValue(), 0);
  ASSERT_EQ(pinfake::Action("Port", kNormal, {21}), WOBO_OK);
  // Leaving playback freezes the position at the second value, 0. Were this tick counted, the
  // third value, 1, would show here.
  Port_Ticker.Tick();
  EXPECT_EQ(fn->PlaybackValue(), 0u);
  ASSERT_EQ(pinfake::Action("Port", kPlayback, {21}), WOBO_OK);
  Port_Ticker.Tick();
  EXPECT_EQ(fn->PlaybackValue(), 1u);
}

TEST_F(PortTest, RefusedPlaybackQueuesNothing) {
  // A header without values, an interval of 0 and an unconfigured pin, each wrong in one respect
  // only.
  const std::vector<uint8_t> twelve = SequencePayload(20, 3, 1, {});
  const std::vector<uint8_t> zeroInterval = SequencePayload(20, 3, 0, {1});
  const std::vector<uint8_t> unknownPin = SequencePayload(27, 3, 1, {1});
  for (const auto& payload : {twelve, zeroInterval, unknownPin}) {
    EXPECT_EQ(pinfake::ActionBytes("Port", kValues, payload), WOBO_E_MALFORMED);
  }
  EXPECT_EQ(pinfake::ActionBytes("Port", kValues, {}), WOBO_E_MALFORMED);
  EXPECT_EQ(pinfake::Action("Port", kValue, {20, 3}), WOBO_E_MALFORMED);  // short record
  EXPECT_EQ(pinfake::Action("Port", kValue, {27, 3, 1}), WOBO_E_MALFORMED);
  EXPECT_EQ(pinfake::Action("Port", kClear, {27}), WOBO_E_MALFORMED);
  EXPECT_EQ(pinfake::Action("Port", kNormal, {169}), WOBO_E_MALFORMED);
  // The refusals must leave no trace: no record, no correlator and no event.
  EXPECT_FALSE(Port_HasPlaybackData());
  EXPECT_EQ(InUse(20), 0u);
  EXPECT_TRUE(pinfake::Raised("Port", kInUse).empty());

  // 17 bytes: one value, the trailing byte ignored.
  std::vector<uint8_t> seventeen = SequencePayload(20, 4, 2, {1});
  seventeen.push_back(0xEE);
  ASSERT_EQ(pinfake::ActionBytes("Port", kValues, seventeen), WOBO_OK);
  ASSERT_EQ(pinfake::Action("Port", kPlayback, {20}), WOBO_OK);
  // With interval 2, four ticks pass the end of the sequence twice, so a single value repeats
  // itself.
  for (int i = 0; i < 4; ++i) {
    Port_Ticker.Tick();
    EXPECT_EQ(DioFn(20)->PlaybackValue(), 1u);
  }
  EXPECT_EQ(InUse(20), 4u);
}

TEST_F(PortTest, ClearKeepsPlaybackModeAndNormalReturnsTheWrittenValue) {
  Dio_PinFunction* fn = DioFn(20);
  // The written 1 differs from the played 0, which shows below which of the two is read.
  fn->SetChannelValue(1);
  ASSERT_EQ(pinfake::Action("Port", kValue, {20, 7, 0}), WOBO_OK);
  ASSERT_EQ(pinfake::Action("Port", kPlayback, {20}), WOBO_OK);
  EXPECT_EQ(fn->GetChannelValue(), 0);
  // The played value is 1 before the clear, so the 0 read afterwards proves that the playback
  // value was reset and that the written 1 is still hidden.
  ASSERT_EQ(pinfake::Action("Port", kValue, {20, 7, 1}), WOBO_OK);
  ASSERT_EQ(pinfake::Action("Port", kClear, {20}), WOBO_OK);
  EXPECT_TRUE(fn->InPlayback());
  EXPECT_EQ(fn->GetChannelValue(), 0);
  EXPECT_EQ(InUse(20), 0u);
  EXPECT_FALSE(Port_HasPlaybackData());
  ASSERT_EQ(pinfake::Action("Port", kNormal, {20}), WOBO_OK);
  EXPECT_EQ(fn->GetChannelValue(), 1);
}

TEST_F(PortTest, RecordSurvivesAModeChangeAndInitDropsIt) {
  ASSERT_EQ(pinfake::ActionBytes("Port", kValues, SequencePayload(64, 2, 1, {5, 6})), WOBO_OK);
  // The record belongs to the pin and not to its function. The new ADC function starts out of
  // playback with value 0 and takes the sequence up at the first tick after playback is switched
  // on.
  Port_SetPinMode(64, PORT_PIN_MODE_ADC);
  Port_PinFunction* adc = Port_GetPinFunction(64);
  EXPECT_FALSE(adc->InPlayback());
  EXPECT_EQ(adc->PlaybackValue(), 0u);
  ASSERT_EQ(pinfake::Action("Port", kPlayback, {64}), WOBO_OK);
  Port_Ticker.Tick();
  // Interval 1 moves from 5 to 6 in one tick. A DIO function would return bit 0 of the 6, which is
  // 0.
  EXPECT_EQ(static_cast<Adc_PinFunction*>(adc)->GetChannelValue(), 6);  // the full value
  EXPECT_EQ(InUse(64), 2u);

  Port_Init(nullptr);
  EXPECT_FALSE(Port_HasPlaybackData());
  EXPECT_EQ(InUse(64), 0u);
  // Init also puts the pin back from ADC into its configured DIO mode.
  EXPECT_EQ(Port_GetPin(64)->CurrentMode(), PORT_PIN_MODE_DIO);
}

// The ticker runs on the master-clock thread while tools and the ECU add,
// clear and read playback data.
TEST_F(PortTest, TickerAndToolsExcludeEachOther) {
  ASSERT_EQ(pinfake::Action("Port", kPlayback, {20}), WOBO_OK);
  std::atomic<bool> stop{false};
  // Ticks without a pause, so that ticks can fall between and during the calls of the loop below.
  std::thread ticker([&] {
    while (!stop.load()) Port_Ticker.Tick();
  });
  for (uint32_t i = 0; i < 300; ++i) {
    ASSERT_EQ(pinfake::ActionBytes("Port", kValues, SequencePayload(20, i, 1, {1, 2, 3})), WOBO_OK);
    (void)InUse(20);
    // Clears at i = 0, 7, 14 and so on, 43 times in all, so the ticker meets records that vanish
    // as well as records that arrive.
    if (i % 7 == 0) {
      ASSERT_EQ(pinfake::Action("Port", kClear, {20}), WOBO_OK);
    }
  }
  stop.store(true);
  ticker.join();
  // The ticker has ended by now, so nothing can change the data between the drop and the check.
  Port_Helper_DropPlaybackData();
  EXPECT_FALSE(Port_HasPlaybackData());
}

}  // namespace
