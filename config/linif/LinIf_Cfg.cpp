// This ECU's LIN interface and LIN transport protocol configuration: one
// channel (network handle 9) with 17 frame-table rows and 11 schedule
// tables, served by the LIN driver; diagnostic transport to NAD 0x7D.
#include "Lin.h"
#include "LinIf.h"
#include "LinSM.h"
#include "PduR.h"

namespace {

// Frame-table rows, schedule frame indexes 2 to 18.
#define TX(pid, len, cs, dest, sporadic) \
  {nullptr, cs, dest, 0u, pid, len, LINIF_FRAME_UNCONDITIONAL, sporadic, 0u, 0u, 1u, 1u}
// The PID is entered with its parity bits already set, so identifier 0x22 is written as 0xE2.
// Receive rows put their PDU id in the fourth column, transmit rows in the third.
#define RX(pid, len, cs, id) {nullptr, cs, 0u, id, pid, len, LINIF_FRAME_UNCONDITIONAL, 0u, 1u, 1u, 0u, 0u}

// Holds a schedule frame index, not an array position: 4 is kFrames[2], the 0x85 row with the
// sporadic mark.
const uint8 kSporadicList[1] = {4u};

// A row's schedule frame index is its position plus 2, so 17 means kFrames[15]. Inserting a row
// shifts the later indexes used by the schedule tables and the sporadic list.
const LinIf_FrameCfg_t kFrames[17] = {
    TX(0x42u, 8u, LIN_ENHANCED_CS, 2u, 0u),  // 2
    RX(0xE2u, 8u, LIN_ENHANCED_CS, 8u),      // 3
    TX(0x85u, 8u, LIN_ENHANCED_CS, 3u, 1u),  // 4
    {kSporadicList, LIN_ENHANCED_CS, 0u, 0u, 0x85u, 1u, LINIF_FRAME_SPORADIC, 0u, 0u, 0u, 1u, 1u},  // 5
    TX(0x80u, 8u, LIN_ENHANCED_CS, 4u, 0u),  // 6
    RX(0xA3u, 8u, LIN_ENHANCED_CS, 9u),      // 7
    TX(0x3Cu, 8u, LIN_CLASSIC_CS, 1u, 0u),   // 8
    RX(0x7Du, 8u, LIN_CLASSIC_CS, 1u),       // 9
    TX(0x03u, 4u, LIN_ENHANCED_CS, 5u, 0u),  // 10
    RX(0x47u, 8u, LIN_ENHANCED_CS, 2u),      // 11
    RX(0x11u, 5u, LIN_ENHANCED_CS, 7u),      // 12
    RX(0xCFu, 7u, LIN_ENHANCED_CS, 6u),      // 13
    RX(0x0Du, 8u, LIN_ENHANCED_CS, 5u),      // 14
    RX(0x8Bu, 8u, LIN_ENHANCED_CS, 4u),      // 15
    RX(0x49u, 8u, LIN_ENHANCED_CS, 3u),      // 16
    TX(0x3Cu, 8u, LIN_CLASSIC_CS, 0u, 0u),   // 17
    RX(0x7Du, 8u, LIN_CLASSIC_CS, 0u),       // 18
};
#undef TX
#undef RX

// The second number is the schedule frame index, so {2u, 3u} selects the 0xE2 receive row.
const LinIf_SchEntry_t kTab1[2] = {{2u, 2u}, {2u, 3u}};
const LinIf_SchEntry_t kTab2[1] = {{2u, 4u}};
const LinIf_SchEntry_t kTab3[2] = {{20u, 6u}, {20u, 7u}};
const LinIf_SchEntry_t kTab4[1] = {{2u, 8u}};
const LinIf_SchEntry_t kTab5[1] = {{2u, 9u}};
// Names a symbolic slot instead of a row of kFrames, as kTab7 does.
const LinIf_SchEntry_t kTab6[1] = {{2u, LINIF_MRF_SLOT}};
const LinIf_SchEntry_t kTab7[1] = {{2u, LINIF_SRF_SLOT}};
const LinIf_SchEntry_t kTab8[7] = {{4u, 11u}, {3u, 16u}, {3u, 15u}, {3u, 14u}, {3u, 13u}, {3u, 12u}, {4u, 10u}};
// Sends the same 0x3C header as kTab4, but through row 17 and therefore for PDU 0 instead of PDU
// 1.
const LinIf_SchEntry_t kTab9[1] = {{2u, 17u}};
const LinIf_SchEntry_t kTab10[1] = {{2u, 18u}};

// The position is the schedule number, and the second column must equal the length of the entry
// array. Schedule 0 is empty: null with length 0.
const LinIf_SchTab_t kTables[11] = {
    {nullptr, 0u, 0u, 1u}, {kTab1, 2u, 0u, 1u}, {kTab2, 1u, 1u, 1u}, {kTab3, 2u, 0u, 1u},
    {kTab4, 1u, 1u, 1u},   {kTab5, 1u, 1u, 1u}, {kTab6, 1u, 1u, 1u}, {kTab7, 1u, 1u, 1u},
    {kTab8, 7u, 0u, 1u},   {kTab9, 1u, 0u, 1u}, {kTab10, 1u, 0u, 1u},
};

const LinIf_ChnlCfg_Pb_t kChannels[1] = {
    {kFrames, kTables, 11u, 0u, 1u, 0u, 0u, 9u, 2u, 2u},
};

const uint8 kSporadicInfo[2] = {0xFFu, 0xFFu};
// First frame index of the channel, then one past its last: 19 - 2 = 17 rows.
const uint8 kFrameStart[2] = {2u, 19u};
uint8 LinIf_SporadicFlag_au8[3] = {};

// Slot 0 is empty and slot 1 is the router in this and the next two arrays.
const LinIf_TxConfCbk_t kTxConf[2] = {nullptr, PduR_LinIfTxConfirmation};
const LinIf_TrigTxCbk_t kTrigTx[2] = {nullptr, PduR_LinIfTriggerTransmit};
const LinIf_RxIndCbk_t kRxInd[2] = {nullptr, PduR_LinIfRxIndication};

const LinIf_CallBackFuncType_t kUserCallbacks[1] = {
    {LinSM_GotoSleepConfirmation, LinSM_WakeUpConfirmation, LinSM_ScheduleRequestConfirmation},
};

// Network handle to local channel: only handle 9 is a LIN channel.
const uint8 kMapping[10] = {0xFFu, 0xFFu, 0xFFu, 0xFFu, 0xFFu, 0xFFu, 0xFFu, 0xFFu, 0xFFu, 0u};

// The counts are written by hand and must follow the arrays, such as 10u for kMapping.
const LinIf_InternalConfigType kInternal = {
    kChannels, kSporadicInfo, 2u,       kFrameStart, LinIf_SporadicFlag_au8, kTxConf, kTrigTx, kRxInd, 2u,
    kUserCallbacks, kMapping, 10u, 8u /* transmit PDU ids 0 to 7 */, 1u /* TP */, 0u};

const Std_VersionInfoType kVersion = {0x7FFFu, LINIF_MODULE_ID, 3u, 0u, 0u};

// 0x7D is the node address here, not the equal PID of the slave response frame.
const LinTp_RxNSdu_t kTpRx[1] = {{0u, 0x7Du, 0u}};
const LinTp_TxNSdu_t kTpTx[1] = {{0u, 0u, 0x7Du, 0u, 1u}};
const LinTp_ChannelConfig_t kTpChannels[1] = {{20u, 200u, 0u, 1u, 0u, 9u}};
const LinTp_InternalConfigType kTpInternal = {kTpRx, kTpTx, 1u, 1u, kTpChannels, 1u};

}  // namespace

extern "C" {

// Without extern, a const object in C++ would have internal linkage unless declared extern
// earlier.
extern const LinIf_ChnlCfg_Common_t LinIf_ChnlCfg_Common_acs[1] = {
    {0xFFFFu, 0xFFFFu, 0u, 0u, 0u, 0u},
};
extern const uint8 LinIf_NoOfChannels_u8 = 1u;

extern const LinIf_LinDrvFuns_t LinIf_LinDrvFunc_acs[1] = {
    {Lin_SendFrame, Lin_GoToSleep, Lin_GoToSleepInternal, Lin_Wakeup, Lin_CheckWakeup, Lin_GetStatus},
};
extern const uint8 LinIf_NoOfDrvs_u8 = 1u;

const LinIf_ConfigType LinIf_Config = {&kInternal, &kVersion};
const LinTp_ConfigType LinTp_Config_VPOSTBS_Variant_Master_Complexity1 = {&kTpInternal};

}  // extern "C"
