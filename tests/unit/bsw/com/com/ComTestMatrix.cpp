// A small communication matrix for the module's unit tests: both byte orders,
// every receive type code, update bits with and without timers, deferred and
// immediate I-PDUs, data-invalid handling, a gateway source, signal groups
// with and without array access, overlapping I-PDU groups, and two Tx I-PDUs
// for the initialisation.
#include "ComTestEnv.h"
#include "ComTestFakes.h"

using namespace comtest;

namespace {

#define COMTEST_CALLBACK(name) \
  void name() { calls.push_back({#name, lockDepth}); }
COMTEST_CALLBACK(N_SigU8)
COMTEST_CALLBACK(N_SigUb)
COMTEST_CALLBACK(N_SigReplace)
COMTEST_CALLBACK(N_SigNotify)
COMTEST_CALLBACK(Inv_SigNotify)
COMTEST_CALLBACK(N_SigU32)
COMTEST_CALLBACK(N_SigArr6)
COMTEST_CALLBACK(N_SigDyn)
COMTEST_CALLBACK(N_SigGw)
COMTEST_CALLBACK(N_SigNoGroup)
COMTEST_CALLBACK(N_GrpPlain)
COMTEST_CALLBACK(Inv_GrpPlain)
COMTEST_CALLBACK(N_GrpArray)
COMTEST_CALLBACK(RN_RxA)
COMTEST_CALLBACK(TO_RxA)
COMTEST_CALLBACK(TO_RxDef)
COMTEST_CALLBACK(TO_RxGrp)
COMTEST_CALLBACK(TO_SigUb)
COMTEST_CALLBACK(TO_GrpArray)
#undef COMTEST_CALLBACK

boolean CO_RxA(PduIdType id, const uint8* data) {
  calls.push_back({"CO_RxA", lockDepth});
  calloutSeen.assign(data, data + Com_RxIpduRam_s[id].RxIPduLength);
  return calloutResult;
}

constexpr Com_Prv_CfgSizes_tst kSizes = {
    /*numTxIpdu*/ 2, /*numRxIpdu*/ 6, /*numTxSig*/ 4, /*numRxSig*/ 18, /*numTxSigGrp*/ 1, /*numRxSigGrp*/ 2,
    /*numTxGrpSig*/ 3, /*numRxGrpSig*/ 5, /*numIpduGrp*/ 4, /*numIpduGrpRef*/ 8, /*numGwSrcIpdu*/ 6,
    /*sizeSigU8*/ 15, /*sizeSigU16*/ 3, /*sizeSigU32*/ 3, /*sizeSigF64*/ 1, /*sizeSigDyn*/ 6,
    /*sizeRxGrpSigU8*/ 3, /*sizeRxGrpSigU16*/ 1, /*sizeRxGrpSigU32*/ 1, /*sizeRxSigGrpArrayBuf*/ 3,
    /*sizeTxGrpSigU8*/ 3, /*sizeTxGrpSigU16*/ 1, /*sizeTxGrpSigU32*/ 1,
    /*sizeFOldVal*/ 1, /*sizeOneEveryN*/ 1, /*sizeOldValTrigOnChng*/ 1, /*sizeDeferredBuffer*/ 24};

uint8 Com_LocalBuf_RxDef_Rx[24];
uint8 Com_IpduBuf_TxA_Tx[8];
uint8 Com_IpduBuf_TxGrp_Tx[8];

const Com_SignalTimeoutInfo RxA_SigTimeoutInfo[] = {{TO_SigUb, 0, 4, kSigUb}};
uint16 RxA_SigTimeoutTicks[1];
const Com_UpdatebitTimeoutInfo RxA_SigTimeouts = {RxA_SigTimeoutInfo, RxA_SigTimeoutTicks, 1};

const Com_SignalTimeoutInfo RxGrp_GrpTimeoutInfo[] = {{TO_GrpArray, 0, 3, kGrpArray}};
uint16 RxGrp_GrpTimeoutTicks[1];
const Com_UpdatebitTimeoutInfo RxGrp_GrpTimeouts = {RxGrp_GrpTimeoutInfo, RxGrp_GrpTimeoutTicks, 1};

const Com_TransModeInfo TxA_Modes[] = {{10, 3, 0, 0, COM_TXMODE_MIXED, FALSE}};
const Com_TransModeInfo TxGrp_Modes[] = {{5, 2, 0, 0, COM_TXMODE_PERIODIC, TRUE},
                                         {0, 0, 0, 2, COM_TXMODE_DIRECT, FALSE}};

}  // namespace

extern "C" {

const Com_Prv_CfgSizes_tst Com_Prv_xCfgSizes = kSizes;

const Com_Prv_xRxIpduInfoCfg_tst Com_Prv_xRxIpduCfg_acst[] = {
    // BuffPtr, SignalTimeout_Ref, SignalGrpTimeout_Ref, CallOut, TimeOut, RxNotification, Size,
    // FirstTimeout, Timeout, No_Of_Sig, No_Of_SigGrp, RxSigId_Index, FirstRxSigGrp_Index, gw sigs, gw groups, fields
    {nullptr, &RxA_SigTimeouts, nullptr, CO_RxA, TO_RxA, RN_RxA, 8, 3, 2, 7, 0, 0, 0, 0, 0, 0x02},
    {Com_LocalBuf_RxDef_Rx, nullptr, nullptr, nullptr, TO_RxDef, nullptr, 24, 0, 3, 5, 0, 7, 0, 0, 0, 0x03},
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 12, 0, 0, 2, 0, 12, 0, 0, 0, 0x02},
    {nullptr, nullptr, &RxGrp_GrpTimeouts, nullptr, TO_RxGrp, nullptr, 8, 0, 5, 0, 2, 14, 0, 0, 0, 0x02},
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 8, 2, 2, 3, 0, 14, 2, 1, 0, 0x06},
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 8, 0, 0, 1, 0, 17, 2, 0, 0, 0x02},
};

const Com_Prv_xRxSigCfg_tst Com_Prv_xRxSigCfg_acst[] = {
    // Notification, Invalid, DataInvalid_Val, Init_Val, Update_Bit_Pos, Bit_Pos, SigBuff_Index, BitSize,
    // IpduRef, General, rxSignalFields
    {N_SigU8, nullptr, 0, 0x55, 0, 0, 0, 8, kRxA, 0x00, 0x40},
    {nullptr, nullptr, 0, 0, 0, 8, 0, 12, kRxA, 0x03, 0x00},
    {nullptr, nullptr, 0, 0, 0, 36, 1, 12, kRxA, 0x12, 0x00},
    {N_SigUb, nullptr, 0, 0x33, 34, 40, 1, 8, kRxA, 0x20, 0x40},
    {nullptr, nullptr, 0, 0, 0, 32, 2, 1, kRxA, 0x06, 0x00},
    {N_SigReplace, nullptr, 0xFF, 0x11, 0, 48, 3, 8, kRxA, 0x00, 0x01},
    {N_SigNotify, Inv_SigNotify, 0xFE, 0, 0, 56, 4, 8, kRxA, 0x00, 0x02},
    {N_SigU32, nullptr, 0, 0xCAFEBABE, 0, 0, 0, 32, kRxDef, 0x04, 0x00},
    {nullptr, nullptr, 0, 0, 0, 44, 2, 12, kRxDef, 0x13, 0x00},
    {nullptr, nullptr, 0, 0, 0, 48, 1, 32, kRxDef, 0x0C, 0x00},
    {nullptr, nullptr, 0, 0, 0, 80, 0, 64, kRxDef, 0x0E, 0x00},
    {N_SigArr6, nullptr, 0, 0xA1B2C3D4, 0, 144, 5, 6, kRxDef, 0x08, 0x00},
    {N_SigDyn, nullptr, 0, 0, 0, 16, 0, 6, kRxDyn, 0x0A, 0x00},
    {nullptr, nullptr, 0, 0, 0, 0, 11, 8, kRxDyn, 0x00, 0x00},
    {N_SigGw, nullptr, 0, 0x44, 0, 0, 12, 8, kRxGw, 0x00, 0xC0},
    {nullptr, nullptr, 0, 0, 0, 8, 13, 5, kRxGw, 0x01, 0x00},
    {nullptr, nullptr, 0, 0, 0, 56, 2, 32, kRxGw, 0x15, 0x00},
    {N_SigNoGroup, nullptr, 0, 0, 0, 0, 14, 8, kRxNoGroup, 0x00, 0x00},
};

const Com_Prv_xRxSigGrpCfg_tst Com_Prv_xRxSigGrpCfg_acst[] = {
    // Notification, Invalid, Update_Bit_Pos, IpduRef, FirstGrpSig, No_Of_GrpSig, gw group signals,
    // lastByte, SigGrpArray_Index, rxSignalGrpFields
    {N_GrpPlain, Inv_GrpPlain, 63, kRxGrp, 0, 3, 0, 5, 0, 0x12},
    {N_GrpArray, nullptr, 62, kRxGrp, 3, 2, 0, 8, 0, 0x34},
};

const Com_Prv_xRxGrpSigCfg_tst Com_Prv_xRxGrpSigCfg_acst[] = {
    // DataInvalid_Val, Init_Val, Bit_Pos, RxGrpSigBuff_Index, SigGrpRef, BitSize, rxGrpSigFields
    {0xFF, 0x10, 0, 0, kGrpPlain, 8, 0x20},
    {0, 0x123, 20, 0, kGrpPlain, 12, 0x13},
    {0, 0xBEEF, 24, 1, kGrpPlain, 2, 0x08},
    {0, 0x1234, 40, 0, kGrpArray, 16, 0x02},
    {0, 0x5, 56, 0, kGrpArray, 4, 0x00},
};

const Com_Prv_xRxSigGrpArrayCfg_tst Com_Prv_xRxSigGrpArrayCfg_acst[] = {{5, 0}};

const Com_Prv_xTxIpduInfoCfg_tst Com_Prv_xTxIpduCfg_acst[] = {
    // BuffPtr, modes, CallOut, Notification, TimeOut, MetaData, Size, Timeout, MinDelay, No_Of_Sig,
    // No_Of_SigGrp, PdurId, TxSigId_Index, FirstTxSigGrp_Index, txIPduFields, PaddingByte
    {Com_IpduBuf_TxA_Tx, TxA_Modes, nullptr, nullptr, nullptr, nullptr, 8, 0, 0, 4, 0, 0, 0, 0, 0x12, 0xFF},
    {Com_IpduBuf_TxGrp_Tx, TxGrp_Modes, nullptr, nullptr, nullptr, nullptr, 8, 20, 0, 0, 1, 1, 4, 0, 0x38, 0x00},
};

const Com_Prv_xTxSigCfg_tst Com_Prv_xTxSigCfg_acst[] = {
    // DataInvalid_Val, Init_Val, Update_Bit_Pos, Bit_Pos, BitSize, Filter_Index, OldValue_Index, IpduRef,
    // General, txSignalFields
    {0, 0xABC, 0, 4, 12, 0, 0, kTxA, 0x02, 0x28},
    {0, 0x123, 0, 44, 12, 0, 0, kTxA, 0x12, 0x28},
    {0, 0x5A, 56, 48, 8, 0, 0, kTxA, 0x20, 0x28},
    {0, 1, 0, 57, 1, 0, 0, kTxA, 0x06, 0x12},
};

const Com_Prv_xTxSigGrpCfg_tst Com_Prv_xTxSigGrpCfg_acst[] = {{63, kTxGrp, 0, 3, 0, 0x22}};

const Com_Prv_xTxGrpSigCfg_tst Com_Prv_xTxGrpSigCfg_acst[] = {
    // DataInvalid_Val, Init_Val, Bit_Pos, TxGrpSigBuff_Index, SigGrpRef, BitSize, Filter_Index, Filter_Algo,
    // OldValue_Index, txGrpSigFields
    {0, 0x12, 0, 0, 0, 8, 0, 9, 0, 0x00},
    {0, 0x3456, 16, 0, 0, 16, 0, 10, 0, 0x12},
    {0, 0x00C0FFEE, 32, 1, 0, 2, 0, 10, 0, 0x08},
};

const Com_Prv_xTxSigGrpArrayCfg_tst Com_Prv_xTxSigGrpArrayCfg_acst[] = {{0, 0}};

// Groups: 0 = Rx A, Rx Def; 1 = Rx Def, Tx A; 2 = Rx Dyn, Grp, Gw; 3 = Tx Grp.
// Rx NoGroup belongs to none. Tx t is 6 + t in the combined numbering.
const Com_IpduIdType Com_Prv_xIPduGrp_IpduRefCfg_au8[] = {0, 1, 1, 6, 2, 3, 4, 7};
const Com_Prv_xIpduGrpInfoCfg_tst Com_Prv_xIpduGrpCfg_acst[] = {{0, 2}, {2, 2}, {4, 3}, {7, 1}};

const float64 Com_FloatValArray[] = {-12345678.0};
const Com_OneEveryNType Com_OneEveryN_Const[] = {{10, 6, 0}};
const Com_TransModeInfo Com_NONE_TransModeInfo = {0, 0, 0, 0, COM_TXMODE_NONE, FALSE};
const Com_MaskXType Com_MaskX[] = {{6, 6}};
const uint32 Com_Mask[] = {2};
const Com_POSMinMaxType Com_POSMinMax[] = {{10, 5000}};
const Com_Prv_xGwCfgSizes_tst Com_Prv_xGwCfgSizes = {0, 0};
const Com_Prv_xGwMapSigCfg_tst Com_Prv_xGwMapSigCfg_acst[1] = {};
const Com_Prv_xGwMapSigIdCfg_tst Com_Prv_xGwMapSigIdCfg_acst[1] = {};
const Com_Prv_xGwMapGrpSigCfg_tst Com_Prv_xGwMapGrpSigCfg_acst[1] = {};
const Com_Prv_xGwMapGrpSigIdCfg_tst Com_Prv_xGwMapGrpSigIdCfg_acst[1] = {};

}  // extern "C"

COM_CFG_DEFINE_RAM(kSizes)
