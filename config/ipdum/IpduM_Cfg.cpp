// The I-PDU multiplexer's tables for this ECU: one multiplexed transmit PDU
// (CAN id 0x491 through router handle 0) built from Com I-PDUs 75 (static
// part) and 76 or 77 (dynamic parts), and two multiplexed receive PDUs
// (CAN id 0x46E, and CAN ids 0x580-0x5FF) split by bit 0 of byte 0.
#include "IpduM_Cfg.h"

namespace {

// Transmit parts: the static part, and the two segments every dynamic part
// has.
const IpduM_SubPartType kTxStatic[] = {{0u, 8u}};
const IpduM_SubPartType kTxDynamic[] = {{8u, 16u}, {24u, 32u}};

// Receive parts.
const IpduM_SubPartType kRxStaticByte[] = {{0u, 8u}};
const IpduM_SubPartType kRxStaticBit[] = {{0u, 1u}};
const IpduM_SubPartType kRxDynamic[] = {{8u, 16u}, {24u, 32u}};

uint8 IpduM_TxBuffer0[8];
uint8 IpduM_RxBuffer[6][8];

const IpduM_TxRequestType kTxRequests[] = {
    // TxBaseSubPart, MPduId, NumOfSubParts, IPduType, ipduMJITUpdate
    {kTxStatic, 0u, 1u, IPDUM_STATIC_PART, FALSE},
    {kTxDynamic, 0u, 2u, IPDUM_DYNAMIC_PART, FALSE},
    {kTxDynamic, 0u, 2u, IPDUM_DYNAMIC_PART, FALSE},
};

const IpduM_TxMPduType kTxMPdus[] = {
    // MPduBuffPtr, TxTriggMode, TxConfirmTimeout, InitialDynPduId, StaticPduId, TargetPduId, TxMPduLen, byteOrder
    {IpduM_TxBuffer0, IPDUM_DYNAMIC_PART_TRIGGER, 0u, 1u, 0u, 0u, 8u, TRUE},
};

const IpduM_RxMPduType kRxMPdus[] = {
    // RxUpPduBaseAddr, RxMPduLen, TotalNumOfIPdus, SelectorByte, SelectorMask, byteOrder
    {0u, 8u, 3u, 0u, 0x01u, TRUE},
    {3u, 8u, 3u, 0u, 0x01u, TRUE},
};

const IpduM_RxUpPduType kRxUpPdus[] = {
    // RxBaseSubPart, RxBuffPtr, RxIPduLen, RxUpHandleId, NumOfSubParts, SelectorValue
    {kRxStaticByte, IpduM_RxBuffer[0], 8u, 3u, 1u, IPDUM_STATIC_SELECTOR},
    {kRxDynamic, IpduM_RxBuffer[1], 8u, 4u, 2u, 0u},
    {kRxDynamic, IpduM_RxBuffer[2], 8u, 5u, 2u, 1u},
    {kRxStaticBit, IpduM_RxBuffer[3], 8u, 0u, 1u, IPDUM_STATIC_SELECTOR},
    {kRxDynamic, IpduM_RxBuffer[4], 8u, 1u, 2u, 0u},
    {kRxDynamic, IpduM_RxBuffer[5], 8u, 2u, 2u, 0u},
};

}  // namespace

extern "C" {

const IpduM_ConfigType IpduMConfig = {kTxRequests, kTxMPdus, kRxMPdus, kRxUpPdus, nullptr, nullptr, nullptr, nullptr,
                                      3u, 1u, 2u};
const uint8 IpduM_TxConfTable[] = {0u, 1u, 2u};
IpduM_TxRamType IpduM_TxRamData[1];

}  // extern "C"
