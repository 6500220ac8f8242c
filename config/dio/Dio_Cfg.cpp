// The DIO driver's generated configuration of this ECU: 10 ports and 2
// channel groups.
#include "Dio.h"

namespace {

// Each row gives a number, its count of channels and the channel ids themselves. The count is
// typed by hand, so it changes with the list: row 1 has 11 ids with gaps at 23, 25, 27 and 28. Ids
// do not follow from the first value, since row 9 starts at 160 and row 10 at 144.
constexpr Dio_Port_ConfigType Dio_PortConfig[] = {
    {1u, 11u, {16u, 17u, 18u, 19u, 20u, 21u, 22u, 24u, 26u, 29u, 30u}},
    {2u, 7u, {33u, 34u, 35u, 36u, 37u, 38u, 39u}},
    {3u, 12u, {48u, 49u, 50u, 51u, 52u, 53u, 54u, 55u, 56u, 57u, 58u, 63u}},
    {4u, 15u, {64u, 65u, 66u, 67u, 68u, 69u, 70u, 71u, 72u, 73u, 74u, 75u, 76u, 77u, 78u}},
    {5u, 11u, {80u, 81u, 82u, 83u, 84u, 85u, 86u, 87u, 88u, 93u, 94u}},
    {6u, 14u, {96u, 97u, 100u, 101u, 102u, 103u, 104u, 105u, 106u, 107u, 108u, 109u, 110u, 111u}},
    {7u, 16u, {112u, 113u, 114u, 115u, 116u, 117u, 118u, 119u, 120u, 121u, 122u, 123u, 124u, 125u, 126u, 127u}},
    {8u, 10u, {128u, 129u, 130u, 131u, 132u, 133u, 134u, 135u, 136u, 137u}},
    {9u, 9u, {160u, 161u, 162u, 163u, 164u, 165u, 166u, 167u, 168u}},
    {10u, 8u, {144u, 145u, 146u, 148u, 149u, 150u, 151u, 152u}},
};

}  // namespace

// The row count comes from the array's size, so it follows when a port is added.
const Dio_ConfigType Dio_ConfigData = {static_cast<uint32>(sizeof Dio_PortConfig / sizeof Dio_PortConfig[0]),
                                       Dio_PortConfig};

// Count, group index, then members: group 0 joins three channels of row 1.
const Dio_ChannelGroupType Dio_GroupConfig[DIO_GROUP_COUNT] = {
    {3u, 0u, {26u, 29u, 30u}},
    {2u, 1u, {37u, 38u}},
};
