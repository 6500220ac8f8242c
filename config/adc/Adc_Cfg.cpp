// The ADC groups of this ECU.
#include "Adc.h"

namespace {

// Each use defines one constant whose name suffix and first field come from the same number:
// ADC_CHANNEL(16) gives kCh16 starting with 16u.
#define ADC_CHANNEL(pin) constexpr Adc_ChannelConfigType kCh##pin = {pin##u, ADC_RANGE_ALWAYS, 0, 0};
ADC_CHANNEL(16)
ADC_CHANNEL(17)
ADC_CHANNEL(18)
ADC_CHANNEL(19)
ADC_CHANNEL(20)
ADC_CHANNEL(21)
ADC_CHANNEL(22)
ADC_CHANNEL(23)
ADC_CHANNEL(48)
ADC_CHANNEL(49)
ADC_CHANNEL(50)
ADC_CHANNEL(51)
#undef ADC_CHANNEL

constexpr const Adc_ChannelConfigType* kGroup0Channels[] = {&kCh16, &kCh17, &kCh18, &kCh19,
                                                            &kCh20, &kCh21, &kCh22, &kCh23};
constexpr const Adc_ChannelConfigType* kGroup1Channels[] = {&kCh48, &kCh49, &kCh50, &kCh51};

// The 8u matches the eight entries of kGroup0Channels. The array is stored as a pointer and loses
// its length, so change both together.
constexpr Adc_GroupConfigType kUnit0Groups[] = {
    {0u, 0u, nullptr, kGroup0Channels, 8u, 0u, 1u, ADC_ACCESS_MODE_SINGLE, ADC_CONV_MODE_ONESHOT,
     ADC_STREAM_BUFFER_LINEAR}};
constexpr Adc_GroupConfigType kUnit1Groups[] = {
    {1u, 1u, nullptr, kGroup1Channels, 4u, 0u, 1u, ADC_ACCESS_MODE_SINGLE, ADC_CONV_MODE_ONESHOT,
     ADC_STREAM_BUFFER_LINEAR}};
// Each 1u likewise matches the single entry in that unit's group array.
constexpr Adc_HwUnitConfigType kUnits[] = {{kUnit0Groups, 1u}, {kUnit1Groups, 1u}};

}  // namespace

const Adc_ConfigType Adc_ConfigData = {kUnits, 2u, 1u};
