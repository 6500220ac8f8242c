// The CAN transport protocol's configuration types.
#pragma once

#include "ComStack_Types.h"
#include "Std_Types.h"

typedef uint8 CanTp_SduIdType;
typedef uint8 CanTp_ChannelIdType;
typedef uint16 CanTp_TickType;

// Picks the SDU pair of a frame from its address byte (unused here).
typedef void (*CanTp_GetSduPairType)(CanTp_SduIdType* TxSduId, CanTp_SduIdType* RxSduId, uint8 Address);

// Bits of an SDU row's BitFields.
#define CANTP_CANFD 0x01u
#define CANTP_FUNCTIONAL 0x04u
#define CANTP_PADDING 0x08u
#define CANTP_NO_CANCEL 0x10u

// One received CAN interface PDU: the SDU its SF, FF and CF frames belong to
// and the transmit SDU whose flow control it carries (an id at or above the
// SDU count: none).
typedef struct {
  CanTp_SduIdType RxSduId;
  CanTp_SduIdType TxSduId;
  CanTp_GetSduPairType GetSduPair;
} CanTp_RxPduType;

typedef struct {
  uint8 BitFields;
  uint8 Address;
  uint8 AddressFormatId;
  uint8 TimeOutId;
  uint8 ParamId;
  CanTp_ChannelIdType ChannelId;
  uint8 TxConfirmationId;  // confirmation slot of the flow control
  PduIdType TxPduId;       // CAN interface PDU that carries the flow control
  PduIdType PduRPduHandleId;
} CanTp_RxSduType;

typedef struct {
  uint8 TX_DL;
  uint8 BitFields;
  uint8 Address;
  uint8 AddressFormatId;
  uint8 TimeOutId;
  CanTp_ChannelIdType ChannelId;
  uint8 TxConfirmationId;
  PduIdType TxPduId;
  PduIdType PduRPduHandleId;
} CanTp_TxSduType;

// Timeouts in main-function ticks.
typedef struct {
  CanTp_TickType AsArTicks;
  CanTp_TickType BsBrTicks;
  CanTp_TickType CsCrTicks;
} CanTp_TimeOutStructType;

// Param[0]: STmin byte sent in flow controls, Param[1]: block size.
typedef struct {
  uint8 Param[2];
  uint16 FcWaitMax;
} CanTp_ParamStructType;

struct CanTp_ConfigType_s {
  uint8 NumberOfChannels;
  uint8 NumberOfRxPdus;
  uint8 NumberOfTxPdus;
  uint8 NumberOfRxSdus;
  uint8 NumberOfTxSdus;
  const CanTp_RxPduType* RxPdu;
  const CanTp_TxSduType* TxSdu;
  const CanTp_RxSduType* RxSdu;
  const CanTp_TimeOutStructType* TimeOut;
  const CanTp_ParamStructType* Param;
};
typedef struct CanTp_ConfigType_s CanTp_ConfigType;
