// Types of the PDU router's configuration: route rows, function tables,
// per-module sub-configurations, the interface gateway and its FIFO.
// Included by the router, its configuration and its tests.
#pragma once

#include "PduR.h"

// Function-table entries: one member each, the function to call.
typedef struct { Std_ReturnType (*PduR_loTransmitFunc)(PduIdType, const PduInfoType*); } PduR_loTransmitFuncType;
typedef struct { Std_ReturnType (*PduR_loCancelTransmitFunc)(PduIdType); } PduR_loCancelTransmitFuncType;
typedef struct { Std_ReturnType (*PduR_loCancelRxFunc)(PduIdType); } PduR_loCancelRxFuncType;
typedef struct { void (*PduR_upIfRxIndicationFunc)(PduIdType, const PduInfoType*); } PduR_upIfRxIndicationFuncType;
typedef struct { void (*PduR_upIfTxConfirmationFunc)(PduIdType); } PduR_upIfTxConfirmationFuncType;
// The PduInfoType is not const here, unlike in the receive indication, because the callee delivers
// its data and length through it.
typedef struct { Std_ReturnType (*PduR_upIfTriggerTxFunc)(PduIdType, PduInfoType*); } PduR_upIfTriggerTxFuncType;
typedef struct {
  // The third argument is the SDU length passed on from the transport protocol. The last one is an
  // output for the buffer size.
  BufReq_ReturnType (*PduR_upTpStartOfReceptionFunc)(PduIdType, PduInfoType*, PduLengthType, PduLengthType*);
} PduR_upTpStartOfReceptionFuncType;
typedef struct {
  BufReq_ReturnType (*PduR_upTpCopyRxDataFunc)(PduIdType, PduInfoType*, PduLengthType*);
} PduR_upTpCopyRxDataFuncType;
typedef struct { void (*PduR_upTpRxIndicationFunc)(PduIdType, Std_ReturnType); } PduR_upTpRxIndicationFuncType;
typedef struct {
  BufReq_ReturnType (*PduR_upTpCopyTxDataFunc)(PduIdType, PduInfoType*, RetryInfoType*, PduLengthType*);
} PduR_upTpCopyTxDataFuncType;
typedef struct { void (*PduR_upTpTxConfirmationFunc)(PduIdType, Std_ReturnType); } PduR_upTpTxConfirmationFuncType;

// The tables carry no element counts. Their limits are the PDUR_CFG_NUM_ constants, so a table and
// its constant have to change together.
typedef struct {
  const PduR_loTransmitFuncType* loTxTablePtr;
  const PduR_loCancelRxFuncType* loCancelRxTable;
  const PduR_loCancelTransmitFuncType* loCnclTxTablePtr;
  const PduR_upIfRxIndicationFuncType* upIfRxIndTablePtr;
  const PduR_upIfTxConfirmationFuncType* upIfTxConfTablePtr;
  // This table, the start-of-reception table and the receive indication table share the limit
  // PDUR_CFG_NUM_UP_TP_RX, so all three need at least that many entries.
  const PduR_upTpCopyRxDataFuncType* upTpRxDataTablePtr;
  const PduR_upTpStartOfReceptionFuncType* upTpStartRxTablePtr;
  const PduR_upTpRxIndicationFuncType* upTpRxIndTablePtr;
  // Shares the limit PDUR_CFG_NUM_UP_TP_TX with upTpTxConfTablePtr.
  const PduR_upTpCopyTxDataFuncType* upTpTxDataTablePtr;
  const PduR_upTpTxConfirmationFuncType* upTpTxConfTablePtr;
  const PduR_upIfTriggerTxFuncType* upIfTrigTxTablePtr;
} PduR_RPTablesType;

// Route rows; every ...ID field indexes a function table.
typedef struct {
  // Handle the lower module is called with. It replaces the handle the upper layer used, which
  // only selects the row.
  PduIdType loId;
  uint8 loTransmitID;
  uint8 loCancelTransmitID;
} PduR_RT_UpToLo;
typedef struct {
  PduIdType upId;
  uint8 upRxIndicationID;
} PduR_RT_LoIfRxToUp;
typedef struct {
  PduIdType upId;
  uint8 upTxConfirmationID;
} PduR_RT_LoIfTxToUp;
typedef struct {
  PduIdType upId;
  // The extra index compared with PduR_RT_LoIfTxToUp: such an interface fetches its data at send
  // time as well as confirming it.
  uint8 upTriggerTxID;
  uint8 upTxConfirmationID;
} PduR_RT_LoTtIfTxToUp;
typedef struct {
  PduIdType upId;
  uint8 upStartOfReceptionID;
  uint8 upProvideRxBufID;
  uint8 upRxIndicationID;
} PduR_RT_LoTpRxToUp;
typedef struct {
  PduIdType upId;
  uint8 upProvideTxBufID;
  uint8 upTxConfirmationID;
} PduR_RT_LoTpTxToUp;

// Sub-configurations: each row count bounds the handles of its table.
typedef struct {
  const PduR_RT_UpToLo* UpToLo;
  const void* UpToLoMc;
  // Valid handles run from 0 to this value minus one, so 0 refuses them all.
  PduIdType UpToLo_NrEntries;
} PduR_UpConfig;
typedef struct {
  const PduR_RT_UpToLo* CddToLo;
  const void* CddToLoMc;
  PduIdType CddToLo_NrEntries;
} PduR_CddConfig;
typedef struct {
  const PduR_RT_LoIfRxToUp* LoIfRxToUp;
  const PduR_RT_LoIfTxToUp* LoIfTxToUp;
  PduIdType LoIfRxToUp_NrEntries;
  PduIdType LoIfTxToUp_NrEntries;
} PduR_LoIfDConfig;
typedef struct {
  const PduR_RT_LoIfRxToUp* LoIfRxToUp;
  // The element type differs from the one in PduR_LoIfDConfig, which is why the router has one
  // confirmation helper for each.
  const PduR_RT_LoTtIfTxToUp* LoIfTxToUp;
  PduIdType LoIfRxToUp_NrEntries;
  PduIdType LoIfTxToUp_NrEntries;
} PduR_LoIfTTConfig;
typedef struct {
  const PduR_RT_LoTpRxToUp* LoTpRxToUp;
  const PduR_RT_LoTpTxToUp* LoTpTxToUp;
  PduIdType LoTpRxToUp_NrEntries;
  PduIdType LoTpTxToUp_NrEntries;
} PduR_LoTpConfig;

// Interface gateway destination.
typedef struct {
  PduLengthType length;  // not evaluated
  PduIdType loId;
  uint8 transmitID;
} PduR_GT_IfTx;

// FIFO of a buffered gateway destination. Each element keeps its own length.
typedef struct {
  // Oldest stored element. It stays here while the interface sends it and moves on only at the
  // confirmation.
  uint8* readPtr;
  uint8* writePtr;
  PduLengthType actLen;  // length of the most recently stored PDU
  // Number of stored elements, including the one being sent, so it ranges from 0 to nrElts.
  uint8 used;
  // Nonzero from the transmit request until its confirmation finds nothing more to send. Zero
  // implies that used is zero too.
  uint8 txConfPending;
} PduR_FIFO_If_dynamic;
typedef struct {
  // Start of eltSize * nrElts bytes, used as a ring. With eltSize 8 and nrElts 3, elements start
  // at offsets 0, 8 and 16.
  uint8* begin;
  PduR_FIFO_If_dynamic* dyn;
  // Capacity of one element in bytes. Longer PDUs are cut to it when stored.
  PduLengthType eltSize;
  uint8 nrElts;
  PduLengthType* eltLen;  // nrElts lengths, one per element
} PduR_FIFO_fixed;

// Single buffer of a buffered gateway destination.
typedef struct {
  PduInfoType* gwBuf;
  uint8* begin;
  // Length that initialisation writes into gwBuf.
  PduLengthType confLen;
} PduR_Buf_If_dynamic;

typedef struct {
  // Untyped, so isFifoType must match the object it points to. The casts rely on that flag alone.
  const void* buffer;  // PduR_FIFO_fixed or PduR_Buf_If_dynamic by isFifoType
  PduIdType loId;
  uint8 transmitID;
  boolean isFifoType;
} PduR_GT_If;

struct PduR_PBConfigType_s {
  const PduR_CddConfig* cddConf;
  const PduR_LoTpConfig* LoTpConf;
  const PduR_LoIfDConfig* LoIfDConf;
  const PduR_LoIfTTConfig* LoIfTTConf;
  const PduR_UpConfig* UpIfConf;
  const PduR_UpConfig* UpTpConf;
  const void* gwToLoMc;
  const void* loIfTxToUpMc;
  const void* loTpTxToUpMc;
  const void* loTpTxToUpMs;
  const void* gwTp;
  const void* PduR_UpTpToLoTpRxCfg;
  // Bounded by PDUR_CFG_NUM_GW_IF_TX, whereas gwIf is bounded by totalNoOfGwIfRps. The same
  // gateway number can therefore be valid for one array and not for the other.
  const PduR_GT_IfTx* gwIfTx;
  const PduR_GT_If* gwIf;
  const PduR_RPTablesType* PduR_RPTablesPtr;
  uint16 configId;
  uint16 totalNoOfGwTpRps;
  uint16 totalNoOfGwIfRps;
  uint16 loTpTxToUp_NrEntries;
};

extern "C" {
extern PduR_StateType PduR_State;
// Null until PduR_Init has run, so code outside the gateway functions tests PduR_State before
// using it.
extern const PduR_PBConfigType* PduR_Base;

// Router-internal entries of the function tables.
Std_ReturnType PduR_invId_UpCancelTransmit(PduIdType id);
void PduR_GF_If_RxIndication_Func(PduIdType gwayId, const PduInfoType* data);
// For the gateway functions the handle is an index into gwIf or gwIfTx, not a bus or upper-layer
// handle.
Std_ReturnType PduR_GF_TTIf_FIFO_Transmit_Func(PduIdType gwayId, const PduInfoType* info);
Std_ReturnType PduR_GF_TTIf_FIFO_TriggerTransmit_Func(PduIdType gwayId, PduInfoType* dataPtr);
void PduR_GF_TTIf_FIFO_TxConfirmation_Func(PduIdType gwayId);
void PduR_GF_DDIf_NoBuf_TxConfirmation_Func(PduIdType gwayId);
Std_ReturnType PduR_NF_TriggerTransmit_Func(PduIdType id, PduInfoType* dataPtr);
}
