// Configuration model of the I-PDU multiplexer: the record layouts of its
// constant tables and the RAM they size. The ECU's tables are in
// config/ipdum; a unit test may define its own.
#pragma once

#include "ComStack_Types.h"
#include "IpduM.h"

#define IPDUM_NO_PDU 0xFFFFu
#define IPDUM_STATIC_SELECTOR 0xFFFFu

typedef uint8 IpduM_TriggType;
#define IPDUM_STATIC_PART_TRIGGER 0u
#define IPDUM_DYNAMIC_PART_TRIGGER 1u
#define IPDUM_STATIC_OR_DYNAMIC_PART_TRIGGER 2u
#define IPDUM_NONE 3u

typedef uint8 IpduM_StateType;
#define IPDUM_TX_READY 0u
#define IPDUM_TX_REQUESTED 1u

typedef uint8 IpduM_StatusType;
#define IPDUM_UNINIT 0u
#define IPDUM_INIT 1u

#define IPDUM_STATIC_PART 0u
#define IPDUM_DYNAMIC_PART 1u

extern "C" {

// A run of bits: bit n is bit n mod 8 of byte n div 8.
typedef struct {
  uint16 SegmentPos;
  uint16 SegmentLen;
} IpduM_SubPartType;

// Index = the multiplexer's Tx PDU id, as the router passes it.
typedef struct {
  const IpduM_SubPartType* TxBaseSubPart;
  uint16 MPduId;
  uint8 NumOfSubParts;
  uint8 IPduType;
  boolean ipduMJITUpdate;
} IpduM_TxRequestType;

typedef struct {
  uint8* MPduBuffPtr;
  IpduM_TriggType TxTriggMode;
  uint32 TxConfirmTimeout;  // microseconds, 0 = no supervision
  uint16 InitialDynPduId;
  uint16 StaticPduId;  // IPDUM_NO_PDU = none
  PduIdType TargetPduId;
  PduLengthType TxMPduLen;
  boolean byteOrder;  // TRUE: a part continues in the next higher byte
} IpduM_TxMPduType;

typedef struct {
  IpduM_StateType TxState;
  uint32 TxConfirmTimer;
  PduIdType StaticPartPduId;
  PduIdType DynPartPduId;
  uint16 PrevDynPartPduId;
} IpduM_TxRamType;

typedef struct {
  uint16 RxUpPduBaseAddr;
  PduLengthType RxMPduLen;
  uint16 TotalNumOfIPdus;
  uint16 SelectorByte;
  uint8 SelectorMask;
  boolean byteOrder;
} IpduM_RxMPduType;

typedef struct {
  const IpduM_SubPartType* RxBaseSubPart;
  uint8* RxBuffPtr;
  PduLengthType RxIPduLen;
  PduIdType RxUpHandleId;
  uint8 NumOfSubParts;
  uint16 SelectorValue;  // IPDUM_STATIC_SELECTOR = the static part
} IpduM_RxUpPduType;

typedef struct {
  uint32 SwFRTimer;  // microseconds
  uint32 tiPrevTicks;
} IpduM_TimerType;

}  // extern "C"

struct IpduM_ConfigType_s {
  const IpduM_TxRequestType* TxReqTabPtr;
  const IpduM_TxMPduType* TxMPduTabPtr;
  const IpduM_RxMPduType* RxMPduTabPtr;
  const IpduM_RxUpPduType* RxUpPduTabPtr;
  const void* TxContainer_pcst;
  const void* TxContained_pcst;
  const void* RxContainer_pcst;
  const void* RxContained_pcst;
  uint16 NumTxReq;
  uint16 NumTxMPdu;
  uint16 NumRxMPdu;
};

extern "C" {
extern const IpduM_ConfigType IpduMConfig;
extern const uint8 IpduM_TxConfTable[];  // router handle of each transmit request
extern IpduM_TxRamType IpduM_TxRamData[];  // one per multiplexed transmit PDU
}
