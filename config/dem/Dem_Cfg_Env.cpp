// This ECU's environmental data: the data elements with their read
// functions, the freeze frames' data identifiers, the extended data records,
// and which extended data and freeze frame each event captures.
#include "Dem.h"
#include "Dem_Cfg.h"
#include "TestLayer.h"

// Constant tables that lead from an event id to the bytes captured for it. An event's row picks
// one extended data set and one freeze frame; index lists expand these into records or DIDs, and
// those into data elements, whose rows give the reader and the byte count. A group's row holds
// only the end of its slice in the list, and the slice starts where the previous row's ends, so
// adding a list entry shifts every later end. Index 0 is the placeholder at each level. Two
// separate tables assign NVRAM blocks and indicators.
const Dem_EnvDataElement Dem_Cfg_EnvDataElement[DEM_CFG_ENV_DATAELEMENTS] = {
    {nullptr, nullptr, 0u, FALSE},
    {SBTLwiRte_Dem_DemReadVehicleSpeed, nullptr, 1u, FALSE},  // 1
    {SBTLwoRte_DemSignalValidate_Speed, nullptr, 2u, FALSE},  // 2
    {YWQ_DemReadIgnitionCycles, nullptr, 3u, FALSE},          // 3
    {YWQ_DemReadMilage, nullptr, 3u, FALSE},                  // 4
    {YWQ_DemReadOccurenceCounter, nullptr, 2u, FALSE},        // 5
    {YWQ_DemReadTemperaturEngine, nullptr, 3u, FALSE},        // 6
    {YWQ_DemReadTemperaturOut, nullptr, 3u, FALSE},           // 7
    {YWQ_DemReadTimeStampNanoSeconds, nullptr, 4u, FALSE},    // 8
    {YWQ_DemReadTimeStampSeconds, nullptr, 4u, FALSE},        // 9
    {YWQ_DemReadVehicleSpeed, nullptr, 1u, FALSE},            // 10
    {nullptr, Dem_ReadOccCtr, 1u, TRUE},                      // 11
    {nullptr, Dem_ReadAgingCtr, 1u, TRUE},                    // 12
};

// DIDs 1 to 8: 0x07E5 {10}, 0x13BB {4, 3}, 0x0BD7 {6, 7}, 0x2383 {5},
// 0x0670 {8}, 0x0669 {9}, 0x0457 {1}, 0x15B3 {2}.
const Dem_EnvDid Dem_Cfg_EnvDid[DEM_CFG_ENV_DIDS] = {
    {0u, 0u},       {1u, 0x07E5u}, {3u, 0x13BBu}, {5u, 0x0BD7u}, {6u, 0x2383u},
    {7u, 0x0670u}, {8u, 0x0669u}, {9u, 0x0457u}, {10u, 0x15B3u},
};
// DID 2 shows the slicing: row 1 ends at 1 and row 2 at 3, so positions 1 and 2 give elements 4
// and 3, 3 + 3 = 6 bytes. The closing 0 lies past the last end, 10, and belongs to no DID.
const uint8 Dem_Cfg_EnvDid2DataElement[DEM_CFG_ENV_DID2DATAELEMENT] = {10u, 4u, 3u, 6u, 7u, 5u, 8u, 9u, 1u, 2u, 0u};

// Freeze frames 1 to 6: {1, 2, 3}, {2}, {4, 2}, {5, 6}, {7}, {8}.
const Dem_EnvFreezeFrame Dem_Cfg_EnvFreezeFrame[DEM_CFG_ENV_FREEZEFRAMES] = {
    {0u, 0u}, {3u, 13u}, {4u, 6u}, {6u, 8u}, {8u, 8u}, {9u, 1u}, {10u, 2u},
};
// The second number in a freeze frame's row is its data size without the DID numbers: frame 1 has
// 1 + 6 + 6 = 13 bytes. It is written by hand, so it must follow a change of an element's size.
const uint8 Dem_Cfg_EnvFreezeFrame2Did[DEM_CFG_ENV_FF2DID] = {1u, 2u, 3u, 2u, 4u, 2u, 5u, 6u, 7u, 8u, 0u};

// Extended data records 1 to 7: 0x37 {10}, 0x24 {4, 3}, 0xCA {4, 3} updated,
// 0x58 {7, 6}, 0xD3 {5}, 0x03 {12} updated, 0x04 {11} updated.
const Dem_EnvExtDataRec Dem_Cfg_EnvExtDataRec[DEM_CFG_ENV_EXTDATARECS] = {
    {0x00u, 0x00u, FALSE, 0u}, {0x37u, 0x01u, FALSE, 1u}, {0x24u, 0x01u, FALSE, 3u}, {0xCAu, 0x01u, TRUE, 5u},
    {0x58u, 0x01u, FALSE, 7u}, {0xD3u, 0x01u, FALSE, 8u}, {0x03u, 0x01u, TRUE, 9u},  {0x04u, 0x01u, TRUE, 10u},
};
// Elements 4 and 3 appear twice because records 0x24 and 0xCA hold the same data and differ in the
// update flag.
const uint8 Dem_Cfg_EnvExtData2DataElement[DEM_CFG_ENV_EXTDATA2DATAELEMENT] = {10u, 4u, 3u, 4u, 3u, 7u,
                                                                                 6u,  5u, 12u, 11u, 0u};

// Extended data 1 to 3: records {5, 1, 2, 3, 4}, {3}, {6, 7}.
const Dem_EnvExtData Dem_Cfg_EnvExtData[DEM_CFG_ENV_EXTDATAS] = {{0u, 0u}, {5u, 21u}, {6u, 6u}, {8u, 2u}};
// Sizes in the extended data rows leave out the record numbers: set 1 has 2 + 1 + 6 + 6 + 6 = 21
// bytes.
const uint8 Dem_Cfg_EnvExtData2ExtDataRec[DEM_CFG_ENV_EXTDATA2EXTDATAREC] = {5u, 1u, 2u, 3u, 4u, 3u, 6u, 7u, 0u};

namespace {
// Extended data index first, freeze frame index second.
constexpr Dem_EnvDataMap kNone{0u, 0u};
// The largest pair: 21 + 13 = 34 bytes, exactly DEM_CFG_ENVMAXSIZE, so growth here needs a larger
// limit.
constexpr Dem_EnvDataMap kEd1Ff1{1u, 1u};
constexpr Dem_EnvDataMap kEd2Ff2{2u, 2u};
constexpr Dem_EnvDataMap kEd2Ff4{2u, 4u};
constexpr Dem_EnvDataMap kEd3{3u, 0u};
constexpr Dem_EnvDataMap kEd3Ff5{3u, 5u};
constexpr Dem_EnvDataMap kFf6{0u, 6u};
}  // namespace

// Indexed by event id, so the order must match kEvents. Events without a freeze frame here are
// those with ff 0 there; events 19 and 52 have a DTC yet capture nothing.
const Dem_EnvDataMap Dem_Cfg_EnvEventId2EnvData[DEM_CFG_EVENTID_ARRAYLENGTH] = {
    kNone,                                                                            // 0
    kEd2Ff2, kEd2Ff2, kEd2Ff2, kEd2Ff2, kEd2Ff2, kEd2Ff2, kEd2Ff2, kEd2Ff2, kEd2Ff2,  // 1-9
    kEd3Ff5, kEd3Ff5, kEd3,    kEd3,    kEd3,    kEd3Ff5, kEd3Ff5, kEd3Ff5, kEd3Ff5,  // 10-18
    kNone,   kEd2Ff2, kEd2Ff2, kEd2Ff2, kEd2Ff2, kEd2Ff2, kNone,   kEd2Ff2, kEd2Ff2,  // 19-27
    kNone,   kEd2Ff2, kEd2Ff2, kNone,   kEd2Ff2, kEd2Ff2, kEd2Ff2, kEd2Ff2, kNone,    // 28-36
    kNone,   kEd2Ff2, kEd2Ff2, kEd2Ff2, kEd1Ff1, kEd1Ff1, kEd1Ff1, kEd2Ff2, kEd2Ff2,  // 37-45
    kEd2Ff2, kEd1Ff1, kEd2Ff2, kEd2Ff2, kEd2Ff2, kNone,   kNone,   kEd2Ff2, kEd2Ff2,  // 46-54
    kEd2Ff2, kEd2Ff2, kNone,   kNone,   kNone,   kNone,   kNone,   kNone,   kNone,    // 55-63
    kEd2Ff2, kEd2Ff2, kEd2Ff4, kNone,   kEd2Ff2, kEd2Ff2, kNone,   kEd2Ff2, kEd2Ff2,  // 64-72
    kNone,   kNone,   kNone,   kEd2Ff2, kEd1Ff1, kEd2Ff2, kEd2Ff2, kEd2Ff2, kEd2Ff2,  // 73-81
    kEd2Ff2, kEd2Ff2, kEd2Ff2, kEd2Ff2, kFf6,    kEd1Ff1, kEd1Ff1, kEd1Ff1, kEd1Ff1,  // 82-90
    kEd1Ff1, kEd2Ff2, kEd2Ff2, kEd2Ff2,                                               // 91-94
};

// Position is the Dem's own block index. Ids are not consecutive: index 9, the disturbance memory,
// uses block 4, between generic data (3) and the event-memory locations (5 to 12).
const uint16 Dem_NvMBlockMap2NvmId[DEM_CFG_NVM_BLOCKS] = {3u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 4u, 13u, 14u};

// Indicator 1 (blinking) for events 44 to 46, 78 to 85 and 92 to 94.
#define DEM_IND1 0x08u
// Indexed by event id - 1, so event 44 is at index 43. The marked events are those with kMemWir
// flags; bit 0 stays clear, so none is under API control.
const uint8 Dem_AllEventsIndicatorParam[DEM_CFG_INDICATOR_ATTRIBUTES] = {
    0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u,                    // events 1 to 10
    0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u,                    // 11 to 20
    0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u,                    // 21 to 30
    0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u,                    // 31 to 40
    0u, 0u, 0u, DEM_IND1, DEM_IND1, DEM_IND1, 0u, 0u, 0u, 0u,  // 41 to 50
    0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u,                    // 51 to 60
    0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u,                    // 61 to 70
    0u, 0u, 0u, 0u, 0u, 0u, 0u, DEM_IND1, DEM_IND1, DEM_IND1,  // 71 to 80
    DEM_IND1, DEM_IND1, DEM_IND1, DEM_IND1, DEM_IND1, 0u, 0u, 0u, 0u, 0u,  // 81 to 90
    0u, DEM_IND1, DEM_IND1, DEM_IND1,                                      // 91 to 94
};
