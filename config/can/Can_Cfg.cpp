// Configuration of the CAN driver: three controllers on virtual hardware 0
// to 2, all processing by polling, no wake-up support, no transmit
// cancellation and no receive callout. The hardware object handles are one
// numbering: 0 to 49 receive objects, 50 to 95 transmit objects.
#include "Can.h"
#include "CanDevice_Cfg.h"

#include <iterator>

namespace {

// Describes the three controllers to the driver in layers: the object lists feed a channel record,
// each controller row points to its channel record, and Can_ConfigData joins those rows with two
// maps from object handle to controller. Can_DeviceControllers stands beside this and hands the
// controller devices writable frame storage sized from the same receive lists. Maps, lists and
// literal counts repeat the same facts, so moving an object to another controller means changing
// its map entry, its list row and the counts of both channels together.
constexpr uint16 N = 0xFFFFu;  // not an object of any controller

const uint16 RxObjectIdToControllerIndex[50] = {
    2, 2, 2,                                                     // 0-2
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 3-21
    1, 1, 1, 1, 1, 1, 1, 1,                                      // 22-29
    0, 0, 0, 0, 0, 0,                                            // 30-35
    1,                                                           // 36
    0, 0, 0, 0,                                                  // 37-40
    1, 1, 1, 1, 1,                                               // 41-45
    0,                                                           // 46
    2, 2,                                                        // 47-48
    0,                                                           // 49
};

// Transmit handles start at 50, so the first 50 entries only pad the table and a handle can index
// it without an offset: entry 50 gives controller 0, entry 52 controller 1, entry 64 controller 2.
const uint16 TxObjectIdToControllerIndex[96] = {
    N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N,  // 0-24
    N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N,  // 25-49
    0, 0,                                                                       // 50-51
    1,                                                                          // 52
    0, 0, 0, 0, 0, 0,                                                           // 53-58
    1, 1, 1, 1, 1,                                                              // 59-63
    2, 2, 2, 2,                                                                 // 64-67
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                                   // 68-81
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,                                      // 82-94
    0,                                                                          // 95
};

constexpr Can_Hwp_CanRxType FULL = CAN_HWP_RXTYPE_FULL;
constexpr Can_Hwp_CanRxType BASIC = CAN_HWP_RXTYPE_BASIC;
constexpr Can_Hwp_CanIdType STD = CAN_HWP_IDTYPE_STANDARD;
constexpr Can_Hwp_CanIdType EXT = CAN_HWP_IDTYPE_EXTENDED;

// With set mask bits as the ones compared, handle 38 (0x480, mask 0x700) admits 0x400 to 0x4FF,
// which takes in the identifiers 0x435 to 0x4A6 that the CAN interface lists behind it.
const Can_Hwp_RxHwObject Can0_RxObjects[31] = {
    {3, FULL, STD, 0xFA, 0x7FF},           {4, FULL, STD, 0xFB, 0x7FF},
    {5, FULL, STD, 0xFC, 0x7FF},           {6, FULL, STD, 0xFD, 0x7FF},
    {7, FULL, STD, 0x1CC, 0x7FF},          {8, FULL, STD, 0x1CD, 0x7FF},
    {9, FULL, STD, 0x1CE, 0x7FF},          {10, FULL, EXT, 0x100001CF, 0x1FFFFFFF},
    {11, FULL, STD, 0x29E, 0x7FF},         {12, FULL, STD, 0x2A1, 0x7FF},
    {13, FULL, STD, 0x2BC, 0x7FF},         {14, FULL, STD, 0x2BD, 0x7FF},
    {15, FULL, STD, 0x7B, 0x7FF},          {16, FULL, STD, 0x7C, 0x7FF},
    {17, FULL, STD, 0x125, 0x7FF},         {18, FULL, STD, 0x126, 0x7FF},
    {19, FULL, STD, 0x68, 0x7FF},          {20, FULL, STD, 0x128, 0x7FF},
    {21, FULL, EXT, 0x1A4, 0x1FFFFFFF},    {30, FULL, STD, 0x518, 0x7FF},
    {31, FULL, STD, 0x50D, 0x7FF},         {32, FULL, STD, 0x740, 0x7FF},
    {33, FULL, STD, 0x741, 0x7FF},         {34, FULL, STD, 0x742, 0x7FF},
    {35, FULL, STD, 0x743, 0x7FF},         {37, FULL, STD, 0x780, 0x7FF},
    {38, BASIC, STD, 0x480, 0x700},        {39, FULL, STD, 0x630, 0},
    {40, FULL, STD, 0x7E1, 0},             {46, BASIC, STD, 0x581, 0x700},
    {49, FULL, STD, 0x333, 0x7FF},
};

const Can_Hwp_RxHwObject Can1_RxObjects[14] = {
    {22, FULL, STD, 0x29F, 0x7FF},  {23, FULL, STD, 0x2A0, 0x7FF},  {24, FULL, STD, 0x2A1, 0x7FF},
    {25, FULL, STD, 0x2AB, 0x7FF},  {26, FULL, STD, 0x2A8, 0x7FF},  {27, FULL, STD, 0x2A9, 0x7FF},
    {28, FULL, STD, 0x2BE, 0x7FF},  {29, FULL, STD, 0x2BF, 0x7FF},  {36, FULL, STD, 0x667, 0},
    {41, FULL, STD, 0x7E2, 0},      {42, BASIC, STD, 0x480, 0x700}, {43, FULL, STD, 0x41B, 0x7FF},
    {44, FULL, STD, 0x41D, 0x7FF},  {45, FULL, STD, 0x41F, 0x7FF},
};

// The mask of handle 0 leaves the low 16 bits open, so one object can take the whole range
// 0xEC0000 to 0xECFFFF that the CAN interface gives it.
const Can_Hwp_RxHwObject Can2_RxObjects[5] = {
    {0, BASIC, EXT, 0xEC0001, 0xEC0000}, {1, FULL, EXT, 0xEA0001, 0}, {2, FULL, EXT, 0xE80001, 0},
    {47, FULL, EXT, 0x10C7, 0},          {48, FULL, EXT, 0x10C8, 0},
};

const Can_Hwp_TxHwObject Can0_TxObjects[23] = {
    {50}, {51}, {53}, {54}, {55}, {56}, {57}, {58}, {68}, {69}, {70}, {71},
    {72}, {73}, {74}, {75}, {76}, {77}, {78}, {79}, {80}, {81}, {95},
};

// Handles need not be consecutive, as 52 shows, but each one listed here must map to 1 in
// TxObjectIdToControllerIndex.
const Can_Hwp_TxHwObject Can1_TxObjects[19] = {
    {52}, {59}, {60}, {61}, {62}, {63}, {82}, {83}, {84}, {85},
    {86}, {87}, {88}, {89}, {90}, {91}, {92}, {93}, {94},
};

const Can_Hwp_TxHwObject Can2_TxObjects[4] = {{64}, {65}, {66}, {67}};

// Checks receive lists only; a list that outgrows the device limit stops the build.
static_assert(std::size(Can0_RxObjects) <= CAN_DEVICE_MAX_RX_OBJECTS &&
              std::size(Can1_RxObjects) <= CAN_DEVICE_MAX_RX_OBJECTS &&
              std::size(Can2_RxObjects) <= CAN_DEVICE_MAX_RX_OBJECTS);

// The frames that wait for each receive object, in the controller devices.
Can_WaitingFrame Can0_Waiting[std::size(Can0_RxObjects) * CAN_DEVICE_WAITING_PER_OBJECT];
// Sized from the receive list, so a row added there enlarges this storage without an edit here.
Can_WaitingFrame Can1_Waiting[std::size(Can1_RxObjects) * CAN_DEVICE_WAITING_PER_OBJECT];
Can_WaitingFrame Can2_Waiting[std::size(Can2_RxObjects) * CAN_DEVICE_WAITING_PER_OBJECT];

// Can_Controllers takes these rows by position. The counts are literals: one too high would let a
// reader run past its list, one too low hides the last rows.
const Can_Hwp_ChannelConfig Can_HwpConfig[3] = {
    {FALSE, FALSE, Can0_RxObjects, 31, Can0_TxObjects, 23},
    {FALSE, FALSE, Can1_RxObjects, 14, Can1_TxObjects, 19},
    {FALSE, FALSE, Can2_RxObjects, 5, Can2_TxObjects, 4},
};

// kbit/s, BaudrateConfigId, PropSeg, Seg1, Seg2, SyncJumpWidth.
const Can_ControllerBaudrateConfigType Can0_Baudrates[2] = {{500, 0, 8, 7, 4, 2}, {1000, 1, 8, 7, 4, 3}};
const Can_ControllerBaudrateConfigType Can1_Baudrates[2] = {{500, 0, 8, 7, 4, 2}, {1000, 1, 8, 7, 4, 3}};
// Counting CAN's one-quantum synchronisation segment, a bit here lasts 1 + 7 + 4 + 4 = 16 quanta
// and is sampled after 12, at 75 percent. Controllers 0 and 1 use 1 + 8 + 7 + 4 = 20 quanta,
// sampled after 16, at 80 percent.
const Can_ControllerBaudrateConfigType Can2_Baudrates[1] = {{500, 0, 7, 4, 4, 2}};

// The 2, 2 and 1 ahead of the rate lists are their lengths and must change with them. Each
// fallback hardware number repeats the controller's own.
const Can_ControllerConfigType Can_Controllers[3] = {
    // id, wake-up, bus-off/rx/tx/wake-up processing, EcuM source, default rate,
    // rates, hardware / provider / fallback hardware / fallback provider
    {0, FALSE, CAN_POLLING, CAN_POLLING, CAN_POLLING, CAN_POLLING, 0, 0, 2, Can0_Baudrates, 0, 0, 0, 0,
     &Can_HwpConfig[0]},
    {1, FALSE, CAN_POLLING, CAN_POLLING, CAN_POLLING, CAN_POLLING, 0, 0, 2, Can1_Baudrates, 1, 0, 1, 0,
     &Can_HwpConfig[1]},
    {2, FALSE, CAN_POLLING, CAN_POLLING, CAN_POLLING, CAN_POLLING, 0, 0, 1, Can2_Baudrates, 2, 0, 2, 0,
     &Can_HwpConfig[2]},
};

}  // namespace

extern "C" {
// The 96 counts map entries from handle 0, not transmit objects, of which there are 46.
const Can_ConfigType Can_ConfigData = {
    Can_Controllers, 3, RxObjectIdToControllerIndex, 50, TxObjectIdToControllerIndex, 96, nullptr,
};
}

const Can_DeviceControllerConfig Can_DeviceControllers[] = {
    {"CanController_0", 0, 0, std::size(Can0_RxObjects), Can0_Waiting},
    {"CanController_1", 1, 1, std::size(Can1_RxObjects), Can1_Waiting},
    {"CanController_J1939_Can0", 2, 2, std::size(Can2_RxObjects), Can2_Waiting},
};
// Must equal the number of rows above; nothing derives it from the array.
const uint8 Can_DeviceControllerCount = 3;
