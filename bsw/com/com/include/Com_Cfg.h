// Configuration model of the signal-based communication module: the record
// layouts of the constant tables, the RAM whose size follows from them, and
// the table and buffer sizes. The tables and the RAM are defined by the ECU's
// configuration (config/com/Com_Cfg.cpp); a unit test may define its own.
//
// External handles equal the table indices. Inside the module an I-PDU is
// also named in one combined numbering: Rx I-PDU r is r, Tx I-PDU t is
// (number of Rx I-PDUs) + t.
#pragma once

#include "ComStack_Types.h"
#include "Com_Types.h"

typedef uint16 Com_BitpositionType;
typedef uint16 Com_BitsizeType;
typedef uint8 Com_IpduIdType;
typedef uint8 Com_RxIntSignalGroupIdType;
typedef uint8 Com_TxIntSignalGroupIdType;
typedef uint8 Com_RxIntGrpSignalIdType;
typedef uint8 Com_TxIntGrpSignalIdType;
typedef uint8 Com_FilterType;
typedef uint8 Com_RxGwQueueIndexType;

typedef void (*Com_NotifyFuncType)(void);
typedef boolean (*Com_RxCalloutFuncType)(PduIdType, const uint8*);
typedef boolean (*Com_TxCalloutFuncType)(PduIdType, uint8*);

// Signal type codes (low four bits of General, txGrpSigFields, rxGrpSigFields);
// odd codes are signed.
#define COM_UINT8 0u
#define COM_SINT8 1u
#define COM_UINT16 2u
#define COM_SINT16 3u
#define COM_UINT32 4u
#define COM_SINT32 5u
#define COM_BOOLEAN 6u
#define COM_UINT8_N 8u
#define COM_UINT8_DYN 10u
#define COM_FLOAT32 12u
#define COM_FLOAT64 14u

// Byte order (General bit 4, group-signal fields bit 4).
#define COM_LITTLEENDIAN 0u
#define COM_BIGENDIAN 1u

// Transmission modes (Com_TransModeInfo.Mode).
#define COM_TXMODE_DIRECT 0u
#define COM_TXMODE_MIXED 1u
#define COM_TXMODE_NONE 2u
#define COM_TXMODE_PERIODIC 3u

// Data-invalid actions (bits 0-1 of rxSignalFields / rxSignalGrpFields).
#define COM_INVACTION_NONE 0u
#define COM_INVACTION_REPLACE 1u
#define COM_INVACTION_NOTIFY 2u

// Filter algorithms of the transmit side.
#define COM_FILTER_NEW_DIFFERS_OLD 4u
#define COM_FILTER_ONE_EVERY_N 9u
#define COM_FILTER_NOT_FILTERED 10u

// Timer value of a deadline that is not running.
#define COM_TIMER_STOPPED 0xFFFFu

extern "C" {

typedef struct {
  uint16 TimePeriodFact;
  uint16 TimeOffsetFact;
  uint16 RepetitionPeriodFact;
  uint8 NumOfRepetitions;
  uint8 Mode;
  boolean MixedPhaseShift;
} Com_TransModeInfo;

typedef struct {
  uint32 MetaDataLength;
  uint8 MetaDataDefaultValue[4];
} Com_MetaDataInfo;

typedef struct {
  uint8* BuffPtr;
  const Com_TransModeInfo* Com_TMConstPtr;
  Com_TxCalloutFuncType CallOut;
  Com_NotifyFuncType Notification_Cbk;
  Com_NotifyFuncType TimeOutNotification_Cbk;
  const Com_MetaDataInfo* MetaDataPtr;
  PduLengthType Size;
  uint16 Timeout_Fact;
  uint16 Min_Delay_Time_Fact;
  uint16 No_Of_Sig_Ref;
  uint16 No_Of_SigGrp_Ref;
  PduIdType PdurId;
  uint16 TxSigId_Index;
  uint8 FirstTxSigGrp_Index;
  uint16 txIPduFields;
  uint8 PaddingByte;
} Com_Prv_xTxIpduInfoCfg_tst;

typedef struct {
  Com_NotifyFuncType TimeOutNotification_Cbk;
  uint16 First_Timeout;
  uint16 Timeout;
  uint16 SigId;  // Rx signal id, or Rx signal-group id for group entries
} Com_SignalTimeoutInfo;

typedef struct {
  const Com_SignalTimeoutInfo* TimeoutInfo_Ref;
  uint16* TimeoutTicks_p;
  uint8 numWithUpdateBit;
} Com_UpdatebitTimeoutInfo;

typedef struct {
  uint8* BuffPtr;
  const Com_UpdatebitTimeoutInfo* SignalTimeout_Ref;
  const Com_UpdatebitTimeoutInfo* SignalGrpTimeout_Ref;
  Com_RxCalloutFuncType CallOut;
  Com_NotifyFuncType TimeOutNotification_Cbk;
  Com_NotifyFuncType RxNotification_Cbk;
  PduLengthType Size;
  uint16 FirstTimeout_Factor;
  uint16 Timeout_Fact;
  uint16 No_Of_Sig_Ref;
  uint16 No_Of_SigGrp_Ref;
  uint16 RxSigId_Index;
  uint8 FirstRxSigGrp_Index;
  uint16 numOfGwSrcSignals;
  uint16 numOfGwSrcSignalGrps;
  uint8 rxIPduFields;
} Com_Prv_xRxIpduInfoCfg_tst;

typedef struct {
  uint32 DataInvalid_Val;
  uint32 Init_Val;
  uint16 Update_Bit_Pos;
  Com_BitpositionType Bit_Pos;
  Com_BitsizeType BitSize;
  uint8 Filter_Index;
  uint8 OldValue_Index;
  uint8 IpduRef;
  uint8 General;
  uint8 txSignalFields;
} Com_Prv_xTxSigCfg_tst;

typedef struct {
  Com_NotifyFuncType Notification_Cbk;
  Com_NotifyFuncType Sig_DataInvalid_Indication_Cbk;
  uint32 DataInvalid_Val;
  uint32 Init_Val;
  uint16 Update_Bit_Pos;
  Com_BitpositionType Bit_Pos;
  uint16 SigBuff_Index;
  Com_BitsizeType BitSize;
  uint8 IpduRef;
  uint8 General;
  uint8 rxSignalFields;
} Com_Prv_xRxSigCfg_tst;

typedef struct {
  uint16 Update_Bit_Pos;
  uint8 IpduRef;
  uint8 FirstGrpSig_Index;
  uint8 No_Of_GrpSig;
  uint8 SigGrpArray_Index;
  uint8 txSignalGrpFields;
} Com_Prv_xTxSigGrpCfg_tst;

typedef struct {
  PduLengthType FirstByteNo;
  PduLengthType Length;
} Com_Prv_xTxSigGrpArrayCfg_tst;

typedef struct {
  Com_NotifyFuncType Notification_Cbk;
  Com_NotifyFuncType DataInvalid_Indication_Cbk;
  uint16 Update_Bit_Pos;
  uint8 IpduRef;
  uint8 FirstGrpSig_Index;
  uint8 No_Of_GrpSig;
  uint16 numOfGwSrcGrpSignals;
  PduLengthType lastByte_u8;
  uint8 SigGrpArray_Index;
  uint8 rxSignalGrpFields;
} Com_Prv_xRxSigGrpCfg_tst;

typedef struct {
  PduLengthType FirstByteNo;
  uint8 RxSigGrpBuf_Index;
} Com_Prv_xRxSigGrpArrayCfg_tst;

typedef struct {
  uint32 DataInvalid_Val;
  uint32 Init_Val;
  Com_BitpositionType Bit_Pos;
  uint8 TxGrpSigBuff_Index;
  uint8 SigGrpRef;
  Com_BitsizeType BitSize;
  uint8 Filter_Index;
  uint8 Filter_Algo;
  uint8 OldValue_Index;
  uint8 txGrpSigFields;
} Com_Prv_xTxGrpSigCfg_tst;

typedef struct {
  uint32 DataInvalid_Val;
  uint32 Init_Val;
  Com_BitpositionType Bit_Pos;
  uint8 RxGrpSigBuff_Index;
  uint8 SigGrpRef;
  Com_BitsizeType BitSize;
  uint8 rxGrpSigFields;
} Com_Prv_xRxGrpSigCfg_tst;

typedef struct {
  uint16 FirstIpdu_Index;
  uint16 NoOfPdus;
} Com_Prv_xIpduGrpInfoCfg_tst;

typedef struct {
  uint32 Period;
  uint32 Offset;
  uint8 Occurrence;
} Com_OneEveryNType;

// Filter parameters of the transmit side, indexed by Filter_Index.
typedef struct {
  uint32 Mask;
  uint32 X_Val;
} Com_MaskXType;

typedef struct {
  uint32 Min;
  uint32 Max;
} Com_POSMinMaxType;

// Signal gateway: one route row per source signal (group signal) pointing
// at destCount consecutive destination ids. A destination id equal to the
// number of Tx signals (Tx group signals) means no destination.
typedef struct {
  uint16 indexGwMapSigDestIdArray;
  uint8 destCount;
} Com_Prv_xGwMapSigCfg_tst;

typedef struct {
  Com_SignalIdType GwMap_DestId;
} Com_Prv_xGwMapSigIdCfg_tst;

typedef struct {
  uint8 indexGwMapGrpSigDestIdArray;
  uint8 destCount;
} Com_Prv_xGwMapGrpSigCfg_tst;

typedef struct {
  Com_SignalIdType GwMap_DestGrpSigId;
} Com_Prv_xGwMapGrpSigIdCfg_tst;

// Number of rows of the two route tables (the source signals and source
// group signals of the gateway).
typedef struct {
  uint16 numGwSrcSig;
  uint16 numGwSrcGrpSig;
} Com_Prv_xGwCfgSizes_tst;

// Sizes of the tables and of the buffers the configuration defines.
typedef struct {
  uint16 numTxIpdu;
  uint16 numRxIpdu;
  uint16 numTxSig;
  uint16 numRxSig;
  uint16 numTxSigGrp;
  uint16 numRxSigGrp;
  uint16 numTxGrpSig;
  uint16 numRxGrpSig;
  uint16 numIpduGrp;
  uint16 numIpduGrpRef;
  uint16 numGwSrcIpdu;     // entries of Com_NumOfGwSignalsUpdated_au16
  uint16 sizeSigU8;        // Com_SigType_u8
  uint16 sizeSigU16;
  uint16 sizeSigU32;
  uint16 sizeSigF64;
  uint16 sizeSigDyn;
  uint16 sizeRxGrpSigU8;   // Com_RxGrpSigType_u8 and Com_SecondRxGrpSigType_u8
  uint16 sizeRxGrpSigU16;
  uint16 sizeRxGrpSigU32;
  uint16 sizeRxSigGrpArrayBuf;
  uint16 sizeTxGrpSigU8;
  uint16 sizeTxGrpSigU16;
  uint16 sizeTxGrpSigU32;
  uint16 sizeFOldVal;
  uint16 sizeOneEveryN;
  uint16 sizeOldValTrigOnChng;
  uint16 sizeDeferredBuffer;
} Com_Prv_CfgSizes_tst;

// RAM per Tx I-PDU.
typedef struct {
  const Com_TransModeInfo* CurrentTxModePtr;
  uint16 Com_MinDelayTick;
  uint16 Com_Tick_Tx;
  uint16 Com_TMSTrueCounter_u8;
  uint16 Com_n_Tick_Tx;
  PduLengthType Com_DynLength;
  uint16 Com_TickTxTimeout;
  uint16 Com_TxFlags;
  uint8 Com_n;
  uint8 Com_TransMode;
} Com_TxIpduRamData;

// RAM per Rx I-PDU.
typedef struct {
  PduLengthType RxIPduLength;
  uint16 RxTicks_u16;
  uint8 RxFlags;
} Com_RxIpduRamData;

// --- Constant tables (defined by the configuration) ------------------------
extern const Com_Prv_CfgSizes_tst Com_Prv_xCfgSizes;
extern const Com_Prv_xTxIpduInfoCfg_tst Com_Prv_xTxIpduCfg_acst[];
extern const Com_Prv_xRxIpduInfoCfg_tst Com_Prv_xRxIpduCfg_acst[];
extern const Com_Prv_xTxSigCfg_tst Com_Prv_xTxSigCfg_acst[];
extern const Com_Prv_xRxSigCfg_tst Com_Prv_xRxSigCfg_acst[];
extern const Com_Prv_xTxSigGrpCfg_tst Com_Prv_xTxSigGrpCfg_acst[];
extern const Com_Prv_xRxSigGrpCfg_tst Com_Prv_xRxSigGrpCfg_acst[];
extern const Com_Prv_xTxGrpSigCfg_tst Com_Prv_xTxGrpSigCfg_acst[];
extern const Com_Prv_xRxGrpSigCfg_tst Com_Prv_xRxGrpSigCfg_acst[];
extern const Com_Prv_xTxSigGrpArrayCfg_tst Com_Prv_xTxSigGrpArrayCfg_acst[];
extern const Com_Prv_xRxSigGrpArrayCfg_tst Com_Prv_xRxSigGrpArrayCfg_acst[];
extern const Com_Prv_xIpduGrpInfoCfg_tst Com_Prv_xIpduGrpCfg_acst[];
extern const Com_IpduIdType Com_Prv_xIPduGrp_IpduRefCfg_au8[];
extern const float64 Com_FloatValArray[];
extern const Com_OneEveryNType Com_OneEveryN_Const[];
extern const Com_TransModeInfo Com_NONE_TransModeInfo;
extern const Com_MaskXType Com_MaskX[];
extern const uint32 Com_Mask[];
extern const Com_POSMinMaxType Com_POSMinMax[];
extern const Com_Prv_xGwCfgSizes_tst Com_Prv_xGwCfgSizes;
extern const Com_Prv_xGwMapSigCfg_tst Com_Prv_xGwMapSigCfg_acst[];
extern const Com_Prv_xGwMapSigIdCfg_tst Com_Prv_xGwMapSigIdCfg_acst[];
extern const Com_Prv_xGwMapGrpSigCfg_tst Com_Prv_xGwMapGrpSigCfg_acst[];
extern const Com_Prv_xGwMapGrpSigIdCfg_tst Com_Prv_xGwMapGrpSigIdCfg_acst[];

// --- RAM whose size follows from the configuration (defined there too) -----
extern Com_TxIpduRamData Com_TxIpduRam_s[];
extern Com_RxIpduRamData Com_RxIpduRam_s[];
extern PduInfoType Com_PduInfo_s[];
extern uint8 Com_RxSignalFlag[];
extern uint8 Com_RxSignalGrpFlag[];
extern uint8 Com_TxSignalFlag[];
extern uint8 Com_TxGrpSignalFlag[];
extern uint8 Com_TxSignalGrpFlag[];
extern uint8 Com_IpduCounter_s[];
extern uint8 Com_IpduCounter_DM[];
extern uint8 Com_SigType_u8[];
extern uint16 Com_SigType_u16[];
extern uint32 Com_SigType_u32[];
extern float64 Com_SigType_f64[];
extern uint8 Com_SigType_dyn[];
extern uint8 Com_RxGrpSigType_u8[];
extern uint16 Com_RxGrpSigType_u16[];
extern uint32 Com_RxGrpSigType_u32[];
extern uint8 Com_SecondRxGrpSigType_u8[];
extern uint16 Com_SecondRxGrpSigType_u16[];
extern uint32 Com_SecondRxGrpSigType_u32[];
extern uint8 Com_RxSigGrpArrayBuf_u8[];
extern uint8 Com_TxGrpSigType_u8[];
extern uint16 Com_TxGrpSigType_u16[];
extern uint32 Com_TxGrpSigType_u32[];
extern uint32 Com_F_OldVal[];
extern Com_OneEveryNType Com_OneEveryN[];
extern uint32 Com_OldValTrigOnChng[];
extern uint16 Com_NumOfGwSignalsUpdated_au16[];
extern uint8 Com_DeferredBuffer[];
}

// An array of at least one element: the configuration may have none of a kind.
#define COM_CFG_DIM(n) (((n) > 0) ? (n) : 1)

// Defines the RAM above for a configuration whose sizes are the given
// constant expressions (one configuration source uses it once).
#define COM_CFG_DEFINE_RAM(S)                                                   \
  extern "C" {                                                                  \
  Com_TxIpduRamData Com_TxIpduRam_s[COM_CFG_DIM((S).numTxIpdu)];                \
  Com_RxIpduRamData Com_RxIpduRam_s[COM_CFG_DIM((S).numRxIpdu)];                \
  PduInfoType Com_PduInfo_s[COM_CFG_DIM((S).numTxIpdu)];                        \
  uint8 Com_RxSignalFlag[COM_CFG_DIM((S).numRxSig)];                            \
  uint8 Com_RxSignalGrpFlag[COM_CFG_DIM((S).numRxSigGrp)];                      \
  uint8 Com_TxSignalFlag[COM_CFG_DIM((S).numTxSig)];                            \
  uint8 Com_TxGrpSignalFlag[COM_CFG_DIM((S).numTxGrpSig)];                      \
  uint8 Com_TxSignalGrpFlag[COM_CFG_DIM((S).numTxSigGrp)];                      \
  uint8 Com_IpduCounter_s[COM_CFG_DIM((S).numRxIpdu + (S).numTxIpdu)];          \
  uint8 Com_IpduCounter_DM[COM_CFG_DIM((S).numRxIpdu)];                         \
  uint8 Com_SigType_u8[COM_CFG_DIM((S).sizeSigU8)];                             \
  uint16 Com_SigType_u16[COM_CFG_DIM((S).sizeSigU16)];                          \
  uint32 Com_SigType_u32[COM_CFG_DIM((S).sizeSigU32)];                          \
  float64 Com_SigType_f64[COM_CFG_DIM((S).sizeSigF64)];                         \
  uint8 Com_SigType_dyn[COM_CFG_DIM((S).sizeSigDyn)];                           \
  uint8 Com_RxGrpSigType_u8[COM_CFG_DIM((S).sizeRxGrpSigU8)];                   \
  uint16 Com_RxGrpSigType_u16[COM_CFG_DIM((S).sizeRxGrpSigU16)];                \
  uint32 Com_RxGrpSigType_u32[COM_CFG_DIM((S).sizeRxGrpSigU32)];                \
  uint8 Com_SecondRxGrpSigType_u8[COM_CFG_DIM((S).sizeRxGrpSigU8)];             \
  uint16 Com_SecondRxGrpSigType_u16[COM_CFG_DIM((S).sizeRxGrpSigU16)];          \
  uint32 Com_SecondRxGrpSigType_u32[COM_CFG_DIM((S).sizeRxGrpSigU32)];          \
  uint8 Com_RxSigGrpArrayBuf_u8[COM_CFG_DIM((S).sizeRxSigGrpArrayBuf)];         \
  uint8 Com_TxGrpSigType_u8[COM_CFG_DIM((S).sizeTxGrpSigU8)];                   \
  uint16 Com_TxGrpSigType_u16[COM_CFG_DIM((S).sizeTxGrpSigU16)];                \
  uint32 Com_TxGrpSigType_u32[COM_CFG_DIM((S).sizeTxGrpSigU32)];                \
  uint32 Com_F_OldVal[COM_CFG_DIM((S).sizeFOldVal)];                            \
  Com_OneEveryNType Com_OneEveryN[COM_CFG_DIM((S).sizeOneEveryN)];              \
  uint32 Com_OldValTrigOnChng[COM_CFG_DIM((S).sizeOldValTrigOnChng)];           \
  uint16 Com_NumOfGwSignalsUpdated_au16[COM_CFG_DIM((S).numGwSrcIpdu)];         \
  uint8 Com_DeferredBuffer[COM_CFG_DIM((S).sizeDeferredBuffer)];                \
  }
