// The three transceivers of this ECU: FlexRay (0), CAN (1, configured but
// driven by its own simulated driver) and LIN (2), on DIO channels 144-152.
#include "kvo_Trcv_Cfg.h"

namespace {
// DIO table rows.
constexpr uint8 kP149 = 0, kP150 = 1, kP152 = 2, kP151 = 3, kP144 = 4, kP146 = 5, kP145 = 6, kP148 = 7;
}  // namespace

extern "C" {
// One row per transceiver, in index order. The fifth value is 0, 4 and 8, four apart, which
// matches the first of each transceiver's four mode ranges in kvo_Trcv_SetModeStructChainPos_au8,
// so a reordered row must keep its own values.
const kvo_Trcv_ConfigData_tst kvo_Trcv_ConfigData[KVO_TRCV_NUM_TRCV] = {
    {0u, 2u, 1u, KVO_TRCV_TRCVMODE_STANDBY, 0u, 2u, 80u, kP149, kP152, kP151, {0u, 0u}, {0u, 0u}, {0u, 0u}},
    {1u, 2u, 0u, KVO_TRCV_TRCVMODE_NORMAL, 4u, 2u, 50u, kP144, kP145, kP144, {4u, 0u}, {2u, 0u}, {0u, 0u}},
    {2u, 2u, 0u, KVO_TRCV_TRCVMODE_NORMAL, 8u, 2u, 20u, kP148, kP148, kP148, {8u, 0u}, {4u, 0u}, {0u, 0u}},
};

// The row order has to follow the kP constants, which are not sorted by channel: channel 152 is
// row 2 and 151 is row 3. Moving a row redirects every table that names its pin by a kP constant.
// The last row, channel 109, has no constant.
const kvo_Trcv_Dio_tst kvo_Trcv_DioArray_ast[KVO_TRCV_NUM_DIO] = {
    {149u, 0u}, {150u, 0u}, {152u, 0u}, {151u, 0u}, {144u, 0u}, {146u, 0u}, {145u, 0u}, {148u, 0u}, {109u, 0u},
};

// Thirteen bounds delimit twelve ranges of the chain, four modes for each of three transceivers,
// and a range ends where the next begins. CAN NORMAL is range 4: entries 9 up to but not including
// 14, five rows. Adding a chain row means raising every later bound, the closing 24 included.
const uint8 kvo_Trcv_SetModeStructChainPos_au8[KVO_TRCV_NUM_CHAINPOS] = {0u,  2u,  5u,  7u,  9u,  14u, 16u,
                                                                          18u, 20u, 21u, 22u, 23u, 24u};

// The order inside a range matters: CAN NORMAL lists both pins with 0 before it lists them with 1.
const kvo_Trcv_SetModeStructChain_tst kvo_Trcv_SetModeStructChain[KVO_TRCV_NUM_CHAIN] = {
    // FlexRay NORMAL
    {kvo_Trcv_ChangeModeFunction3, kP150, 1u, 0u},
    {nullptr, kP149, 1u, 0u},
    // FlexRay RECEIVEONLY
    {kvo_Trcv_ChangeModeFunction3, kP149, 0u, 0u},
    {nullptr, kP150, 1u, 0u},
    {nullptr, kP150, 1u, 0u},
    // FlexRay STANDBY
    {kvo_Trcv_ChangeModeFunction3, kP149, 0u, 60u},
    {nullptr, kP150, 0u, 0u},
    // FlexRay SLEEP
    {nullptr, kP149, 1u, 0u},
    {nullptr, kP150, 0u, 50u},
    // CAN NORMAL
    {nullptr, kP144, 0u, 0u},
    {nullptr, kP146, 0u, 0u},
    {kvo_Trcv_ChangeModeFunction1, kP146, 1u, 0u},
    {kvo_Trcv_ChangeModeFunction4, kP144, 1u, 8u},
    {kvo_Trcv_ChangeModeFunction2, kP144, 1u, 0u},
    // CAN RECEIVEONLY
    {nullptr, kP144, 0u, 0u},
    {nullptr, kP146, 1u, 0u},
    // CAN STANDBY
    {nullptr, kP144, 0u, 0u},
    {nullptr, kP146, 0u, 0u},
    // CAN SLEEP
    {nullptr, kP146, 0u, 0u},
    {nullptr, kP144, 1u, 50u},
    // LIN NORMAL, RECEIVEONLY, STANDBY, SLEEP
    {nullptr, kP148, 1u, 0u},
    {nullptr, kP148, 0u, 0u},
    {nullptr, kP148, 0u, 0u},
    {nullptr, kP148, 0u, 0u},
};

// Two entries per transceiver. LIN has a single mode pin, so kP148 fills both places.
const uint8 kvo_Trcv_GetModePinChain_au8[KVO_TRCV_NUM_MODEPINS] = {kP150, kP149, kP146, kP144, kP148, kP148};

// Four modes per transceiver, one for each combination of its two mode pins. With the first listed
// pin as bit 0, this agrees with the chains: FlexRay RECEIVEONLY leaves kP150 at 1 and kP149 at 0,
// giving index 1 and mode 1. LIN's doubled pin can only give index 0 or 3, hence 3 and 0 there.
const kvo_Trcv_TrcvModeType_ten kvo_Trcv_GetModeArray[KVO_TRCV_NUM_GETMODE] = {2u, 1u, 3u, 0u, 2u, 1u,
                                                                               3u, 0u, 3u, 3u, 3u, 0u};

const kvo_Trcv_ErrorBitStruct_tst kvo_Trcv_ErrorBitStruct[KVO_TRCV_NUM_ERRORBITSTRUCT] = {
    {28u, 0u, KVO_TRCV_TRCVMODE_SLEEP, 1u, 0u, 5u, 7u, 20u, 500u},
};

const uint8 kvo_Trcv_GetErrorBitPos_au8[KVO_TRCV_NUM_ERRORBITPOS] = {
    0u, 0u, 0u, 11u, 0u, 17u, 0u, 18u, 0u, 21u, 0u, 16u, 0u, 14u, 0u, 9u,
    0u, 9u, 0u, 10u, 0u, 7u,  0u, 7u,  0u, 7u,  0u, 22u, 0u, 12u,
};

const uint8 kvo_Trcv_ModuleId[KVO_TRCV_NUM_TRCV] = {71u, 70u, 64u};
const uint8 kvo_Trcv_Index[4] = {0u, 1u, 2u, 3u};
}
