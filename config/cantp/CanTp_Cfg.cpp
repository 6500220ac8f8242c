// The CAN transport protocol's tables of this ECU.
#include "CanTp_Cfg.h"

namespace {
constexpr CanTp_SduIdType kNoTxSdu = 6u;
constexpr uint8 kFunctional = CANTP_FUNCTIONAL;
constexpr uint8 kPadding = CANTP_PADDING;
constexpr uint8 kNoCancel = CANTP_NO_CANCEL;
}  // namespace

extern "C" {
// Index: the CAN interface's target id of the received PDU.
const CanTp_RxPduType CanTp_RxPdu[CANTP_NUM_RX_PDUS] = {
    {0u, 0u, nullptr},        // 0x740
    {1u, kNoTxSdu, nullptr},  // 0x741
    {2u, kNoTxSdu, nullptr},  // 0x742
    {3u, 1u, nullptr},        // 0x743
    {4u, 2u, nullptr},        // 0x780
    {5u, 3u, nullptr},        // 0x4A6
};

// bits, address, address format, timeouts, parameters, channel,
// flow-control confirmation slot, flow-control CAN interface PDU, router handle
const CanTp_RxSduType CanTp_RxSdu[CANTP_NUM_RX_SDUS] = {
    {0u, 0u, 0u, 2u, 0u, 0u, 0u, 4u, 1u},                        // diagnostic manager 0
    {kFunctional, 0u, 0u, 2u, 0u, 0u, 0u, 0u, 0u},               // diagnostic manager 5
    {0u, 0u, 0u, 2u, 0u, 0u, 0u, 4u, 2u},                        // diagnostic manager 1
    {kFunctional | kPadding, 0u, 0u, 2u, 1u, 1u, 0u, 0u, 3u},    // diagnostic manager 6
    {0u, 0u, 0u, 3u, 2u, 2u, 2u, 6u, 4u},                        // log and trace 0
    {0u, 0u, 0u, 4u, 0u, 3u, 3u, 26u, 5u},                       // large-data communication 0
};

// TX_DL, bits, address, address format, timeouts, channel, confirmation slot,
// CAN interface PDU, router handle
const CanTp_TxSduType CanTp_TxSdu[CANTP_NUM_TX_SDUS] = {
    {8u, 0u, 0u, 0u, 0u, 0u, 0u, 4u, 1u},          // 0x760, diagnostic manager 0
    {8u, kPadding, 0u, 0u, 0u, 1u, 1u, 5u, 0u},    // 0x7E8, diagnostic manager 1
    {8u, kNoCancel, 0u, 0u, 0u, 2u, 2u, 6u, 2u},   // 0x781, log and trace 0
    {8u, kNoCancel, 0u, 0u, 1u, 3u, 3u, 26u, 3u},  // 0x4A1, large-data communication 18
};

// N_As/N_Ar, N_Bs/N_Br, N_Cs/N_Cr in 2 ms ticks.
const CanTp_TimeOutStructType CanTp_TimeOut[5] = {
    {25u, 500u, 400u},   // 50 ms, 1 s, 800 ms
    {25u, 2500u, 400u},  // 50 ms, 5 s, 800 ms
    {25u, 10u, 400u},    // 50 ms, 20 ms, 800 ms
    {25u, 50u, 400u},    // 50 ms, 100 ms, 800 ms
    {25u, 10u, 1000u},   // 50 ms, 20 ms, 2 s
};

// STmin sent, block size, FC WAIT limit.
const CanTp_ParamStructType CanTp_Param[3] = {
    {{0u, 0u}, 3u},
    {{0u, 0u}, 10u},
    {{0u, 1u}, 3u},
};

const CanTp_ConfigType CanTp_Config = {
    CANTP_NUM_CHANNELS, CANTP_NUM_RX_PDUS, CANTP_NUM_TX_PDUS, CANTP_NUM_RX_SDUS, CANTP_NUM_TX_SDUS,
    CanTp_RxPdu,        CanTp_TxSdu,       CanTp_RxSdu,       CanTp_TimeOut,     CanTp_Param,
};
}
