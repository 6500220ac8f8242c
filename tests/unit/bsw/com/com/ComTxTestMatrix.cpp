// The transmit-side test matrix (ids in ComTxTestMatrix.h). Unused rows of
// the Tx signal table keep the gateway destination at the ECU's ids.
#include "ComTestFakes.h"
#include "ComTxTestMatrix.h"

using namespace comtest;
using namespace comtx;

namespace {

#define COMTEST_CALLBACK(name) \
  void name() { calls.push_back({#name, lockDepth}); }
COMTEST_CALLBACK(N_Direct)
COMTEST_CALLBACK(N_Rep)
COMTEST_CALLBACK(TO_Rep)
COMTEST_CALLBACK(N_Mixed)
COMTEST_CALLBACK(N_Gw)
#undef COMTEST_CALLBACK

boolean CO_Tx(PduIdType id, uint8* data) {
  calls.push_back({"CO_Tx", lockDepth});
  calloutSeen.assign(data, data + Com_Prv_xTxIpduCfg_acst[id].Size);
  return calloutResult;
}

boolean CO_Trig(PduIdType id, uint8* data) {
  calls.push_back({"CO_Trig", lockDepth});
  calloutSeen.assign(data, data + Com_Prv_xTxIpduCfg_acst[id].Size);
  return FALSE;  // ignored by trigger transmit
}

constexpr Com_Prv_CfgSizes_tst kSizes = {
    /*numTxIpdu*/ comtx::kNumTx, /*numRxIpdu*/ 1, /*numTxSig*/ kNumTxSig, /*numRxSig*/ 2, /*numTxSigGrp*/ 2,
    /*numRxSigGrp*/ 1, /*numTxGrpSig*/ 3, /*numRxGrpSig*/ 1, /*numIpduGrp*/ 2, /*numIpduGrpRef*/ 14,
    /*numGwSrcIpdu*/ 1, /*sizeSigU8*/ 1, /*sizeSigU16*/ 1, /*sizeSigU32*/ 1, /*sizeSigF64*/ 1, /*sizeSigDyn*/ 1,
    /*sizeRxGrpSigU8*/ 1, /*sizeRxGrpSigU16*/ 1, /*sizeRxGrpSigU32*/ 1, /*sizeRxSigGrpArrayBuf*/ 1,
    /*sizeTxGrpSigU8*/ 2, /*sizeTxGrpSigU16*/ 1, /*sizeTxGrpSigU32*/ 1,
    /*sizeFOldVal*/ 2, /*sizeOneEveryN*/ 2, /*sizeOldValTrigOnChng*/ 4, /*sizeDeferredBuffer*/ 8};

uint8 Buf[comtx::kNumTx][8];

const Com_TransModeInfo M_Direct[] = {{0, 0, 0, 0, COM_TXMODE_DIRECT, FALSE}};
const Com_TransModeInfo M_Rep[] = {{0, 0, 6, 3, COM_TXMODE_DIRECT, FALSE}};
const Com_TransModeInfo M_Periodic[] = {{2, 1, 0, 0, COM_TXMODE_PERIODIC, FALSE}};
const Com_TransModeInfo M_Mixed[] = {{10, 3, 2, 2, COM_TXMODE_MIXED, FALSE}};
const Com_TransModeInfo M_Filtered[] = {{4, 1, 0, 0, COM_TXMODE_PERIODIC, FALSE}};
const Com_TransModeInfo M_Filtered2[] = {{0, 0, 0, 0, COM_TXMODE_DIRECT, FALSE},
                                         {5, 1, 0, 0, COM_TXMODE_PERIODIC, FALSE}};
const Com_TransModeInfo M_Trig[] = {{100, 100, 0, 0, COM_TXMODE_PERIODIC, FALSE}};
const Com_MetaDataInfo Meta = {4, {0x0F, 0x21, 0x36, 0x18}};

}  // namespace

#define ROW {}
#define ROWS4 ROW, ROW, ROW, ROW
#define ROWS16 ROWS4, ROWS4, ROWS4, ROWS4
#define ROWS64 ROWS16, ROWS16, ROWS16, ROWS16

extern "C" {

const Com_Prv_CfgSizes_tst Com_Prv_xCfgSizes = kSizes;

const Com_Prv_xTxIpduInfoCfg_tst Com_Prv_xTxIpduCfg_acst[] = {
    // BuffPtr, modes, CallOut, Notification, TimeOut, MetaData, Size, Timeout, MinDelay, No_Of_Sig,
    // No_Of_SigGrp, PdurId, TxSigId_Index, FirstTxSigGrp_Index, txIPduFields, PaddingByte
    {Buf[kDirect], M_Direct, nullptr, N_Direct, nullptr, nullptr, 8, 0, 0, 3, 0, PdurOf(kDirect), 0, 0, 0x0000, 0},
    {Buf[kDirectRep], M_Rep, nullptr, N_Rep, TO_Rep, nullptr, 8, 20, 0, 1, 0, PdurOf(kDirectRep), 3, 0, 0x0000, 0},
    {Buf[kPeriodic], M_Periodic, nullptr, nullptr, nullptr, nullptr, 8, 0, 0, 1, 0, PdurOf(kPeriodic), 4, 0, 0, 0},
    {Buf[kMixed], M_Mixed, nullptr, N_Mixed, nullptr, nullptr, 8, 0, 0, 2, 0, PdurOf(kMixed), 5, 0, 0x0001, 0},
    {Buf[kMinDelay], M_Direct, nullptr, nullptr, nullptr, nullptr, 8, 0, 5, 1, 0, PdurOf(kMinDelay), 7, 0, 0, 0},
    {Buf[kFiltered], M_Filtered, nullptr, nullptr, nullptr, nullptr, 8, 0, 0, 2, 0, PdurOf(kFiltered), 8, 0, 0x0042,
     0},
    {Buf[kFiltered2], M_Filtered2, nullptr, nullptr, nullptr, nullptr, 8, 0, 0, 1, 0, PdurOf(kFiltered2), 10, 0,
     0x0040, 0},
    {Buf[kMeta], M_Direct, nullptr, nullptr, nullptr, &Meta, 4, 0, 0, 1, 0, PdurOf(kMeta), 11, 0, 0x1000, 0},
    {Buf[kDyn], M_Direct, nullptr, nullptr, nullptr, nullptr, 2, 0, 0, 2, 0, PdurOf(kDyn), 12, 0, 0x0080, 0},
    {Buf[kTrig], M_Trig, CO_Trig, nullptr, nullptr, nullptr, 8, 0, 0, 1, 0, PdurOf(kTrig), 14, 0, 0x0220, 0xFF},
    {Buf[kCallout], M_Direct, CO_Tx, nullptr, nullptr, nullptr, 8, 0, 0, 1, 0, PdurOf(kCallout), 15, 0, 0x0010, 0},
    {Buf[kGroup], M_Direct, nullptr, nullptr, nullptr, nullptr, 8, 0, 0, 1, 1, PdurOf(kGroup), 16, 0, 0, 0},
    {Buf[kGwDest], M_Direct, nullptr, N_Gw, nullptr, nullptr, 8, 0, 0, 2, 1, PdurOf(kGwDest), 224, 1, 0x0100, 0},
};

const Com_Prv_xTxSigCfg_tst Com_Prv_xTxSigCfg_acst[] = {
    // DataInvalid_Val, Init_Val, Update_Bit_Pos, Bit_Pos, BitSize, Filter_Index, OldValue_Index, IpduRef,
    // General, txSignalFields (transfer property | filter << 2 | invalid 0x40 | deadline 0x80)
    {0, 0, 0, 0, 8, 0, 0, kDirect, 0x00, 0x29},
    {0, 0, 0, 16, 16, 0, 0, kDirect, 0x02, 0x2A},
    {0, 0, 0, 32, 8, 0, 0, kDirect, 0x00, 0x28},
    {0, 0, 0, 0, 8, 0, 0, kDirectRep, 0x00, 0xA9},
    {0, 0, 0, 0, 8, 0, 0, kPeriodic, 0x00, 0x29},
    {0, 0, 0, 0, 8, 0, 0, kMixed, 0x00, 0x29},
    {0, 0, 0, 8, 8, 0, 0, kMixed, 0x00, 0x28},
    {0, 0, 0, 0, 8, 0, 0, kMinDelay, 0x00, 0x29},
    {0, 0, 0, 0, 16, 0, 0, kFiltered, 0x02, 0x15},
    {0, 0, 0, 16, 8, 0, 0, kFiltered, 0x00, 0x09},
    {0, 6, 0, 0, 8, 0, 0, kFiltered2, 0x00, 0x09},
    {0, 0, 0, 0, 8, 0, 0, kMeta, 0x00, 0x28},
    {0, 0, 0, 16, 6, 0, 0, kDyn, 0x0A, 0x29},
    {0, 0, 0, 0, 8, 0, 0, kDyn, 0x00, 0x28},
    {0, 0x11, 15, 0, 8, 0, 0, kTrig, 0x20, 0x28},
    {0, 0, 15, 0, 8, 0, 0, kCallout, 0x20, 0x29},
    {0xEE, 0, 0, 40, 8, 0, 0, kGroup, 0x00, 0x69},
    // rows 17 to 223 are not used
    ROW, ROW, ROW, ROWS4, ROWS4, ROWS4, ROWS16, ROWS16, ROWS16, ROWS16, ROWS64, ROWS64,
    {0, 0, 0, 0, 8, 0, 0, kGwDest, 0x00, 0x29},
    {0, 0, 0, 8, 16, 0, 1, kGwDest, 0x02, 0x2A},
};
static_assert(sizeof(Com_Prv_xTxSigCfg_acst) / sizeof(Com_Prv_xTxSigCfg_acst[0]) == kNumTxSig);

const Com_Prv_xTxSigGrpCfg_tst Com_Prv_xTxSigGrpCfg_acst[] = {
    // Update_Bit_Pos, IpduRef, FirstGrpSig_Index, No_Of_GrpSig, SigGrpArray_Index, txSignalGrpFields
    {0, kGroup, 0, 2, 0, 0x02},
    {0, kGwDest, 2, 1, 0, 0x01},
};

const Com_Prv_xTxGrpSigCfg_tst Com_Prv_xTxGrpSigCfg_acst[] = {
    // DataInvalid_Val, Init_Val, Bit_Pos, TxGrpSigBuff_Index, SigGrpRef, BitSize, Filter_Index, Filter_Algo,
    // OldValue_Index, txGrpSigFields
    {0xEE, 0, 0, 0, kGrp, 8, 0, 10, 2, 0x60},
    {0, 0, 8, 0, kGrp, 16, 0, 10, 0, 0x02},
    {0, 0, 24, 1, kGrpGw, 8, 0, 10, 0, 0x00},
};

const Com_Prv_xTxSigGrpArrayCfg_tst Com_Prv_xTxSigGrpArrayCfg_acst[] = {{0, 0}};

const Com_Prv_xRxIpduInfoCfg_tst Com_Prv_xRxIpduCfg_acst[] = {
    // BuffPtr, SignalTimeout_Ref, SignalGrpTimeout_Ref, CallOut, TimeOut, RxNotification, Size,
    // FirstTimeout, Timeout, No_Of_Sig, No_Of_SigGrp, RxSigId_Index, FirstRxSigGrp_Index, gw sigs, gw groups, fields
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 8, 0, 0, 2, 1, 0, 0, 2, 1, 0x06},
};

const Com_Prv_xRxSigCfg_tst Com_Prv_xRxSigCfg_acst[] = {
    // Notification, Invalid, DataInvalid_Val, Init_Val, Update_Bit_Pos, Bit_Pos, SigBuff_Index, BitSize,
    // IpduRef, General, rxSignalFields
    {nullptr, nullptr, 0, 0, 0, 0, 0, 8, kRxGwSrc, 0x00, 0x80},
    {nullptr, nullptr, 0, 0, 0, 8, 0, 16, kRxGwSrc, 0x02, 0x80},
};

const Com_Prv_xRxSigGrpCfg_tst Com_Prv_xRxSigGrpCfg_acst[] = {
    // Notification, Invalid, Update_Bit_Pos, IpduRef, FirstGrpSig, No_Of_GrpSig, gw group signals,
    // lastByte, SigGrpArray_Index, rxSignalGrpFields
    {nullptr, nullptr, 0, kRxGwSrc, 0, 1, 1, 4, 0, 0x08},
};

const Com_Prv_xRxGrpSigCfg_tst Com_Prv_xRxGrpSigCfg_acst[] = {
    // DataInvalid_Val, Init_Val, Bit_Pos, RxGrpSigBuff_Index, SigGrpRef, BitSize, rxGrpSigFields
    {0, 0, 24, 0, 0, 8, 0x00},
};

const Com_Prv_xRxSigGrpArrayCfg_tst Com_Prv_xRxSigGrpArrayCfg_acst[] = {{0, 0}};

// Group 0: the Rx I-PDU and every Tx I-PDU but kTrig; group 1: kTrig.
// Tx t is 1 + t in the combined numbering.
const Com_IpduIdType Com_Prv_xIPduGrp_IpduRefCfg_au8[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 10};
const Com_Prv_xIpduGrpInfoCfg_tst Com_Prv_xIpduGrpCfg_acst[] = {{0, 13}, {13, 1}};

const float64 Com_FloatValArray[] = {-12345678.0};
const Com_TransModeInfo Com_NONE_TransModeInfo = {0, 0, 0, 0, COM_TXMODE_NONE, FALSE};

// The filter tables of the ECU.
const Com_MaskXType Com_MaskX[] = {{6, 6}, {4, 2}, {7, 5}, {10, 8}};
const uint32 Com_Mask[] = {2, 1};
const Com_POSMinMaxType Com_POSMinMax[] = {{10, 5000}, {2000, 8000}};
const Com_OneEveryNType Com_OneEveryN_Const[] = {{10, 6, 0}, {3, 2, 0}};

// Gateway routes: Rx signal 0 -> Tx signal 224, 1 -> 225; Rx group signal
// 0 -> Tx group signal 2. The last entry of each id list means no destination.
const Com_Prv_xGwCfgSizes_tst Com_Prv_xGwCfgSizes = {2, 1};
const Com_Prv_xGwMapSigCfg_tst Com_Prv_xGwMapSigCfg_acst[] = {{0, 1}, {1, 1}};
const Com_Prv_xGwMapSigIdCfg_tst Com_Prv_xGwMapSigIdCfg_acst[] = {{kSGw}, {kSGwToc}, {kNumTxSig}};
const Com_Prv_xGwMapGrpSigCfg_tst Com_Prv_xGwMapGrpSigCfg_acst[] = {{0, 1}};
const Com_Prv_xGwMapGrpSigIdCfg_tst Com_Prv_xGwMapGrpSigIdCfg_acst[] = {{kGsGw}, {3}};

}  // extern "C"

COM_CFG_DEFINE_RAM(kSizes)
