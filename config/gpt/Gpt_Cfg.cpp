// The GPT channels of this ECU.
#include "Gpt.h"

namespace {
constexpr Gpt_ChannelConfigType kChannels[GPT_CHANNEL_COUNT] = {
    {1u, nullptr, FALSE, 0u, 1.0, FALSE},
    {2u, nullptr, FALSE, 0u, 1.0, FALSE},
    {3u, nullptr, FALSE, 0u, 1.0, FALSE},
    {0u, nullptr, FALSE, 0u, 1.0, FALSE},
};
}  // namespace

const Gpt_ConfigType Gpt_ConfigData = {GPT_CHANNEL_COUNT, kChannels};
