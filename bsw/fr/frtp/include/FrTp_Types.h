// The FlexRay transport protocol's configuration and run-time types.
#pragma once

#include "ComStack_Types.h"
#include "Std_Types.h"

#define FRTP_VENDOR_ID 0x7FFFu
#define FRTP_MODULE_ID 36u

// Module state.
typedef uint8 FrTp_MainStateType;
#define FRTP_ON 0u
#define FRTP_OFF 1u

// What a channel does.
typedef uint8 FrTp_StateType;
#define FRTP_IDLE 0u
#define FRTP_RECEPTION 1u
#define FRTP_TRANSMISSION 2u

// A channel's step within its reception or transmission.
typedef uint8 FrTp_IntrnlStateType;
#define FRTP_TXRX_IDLE 0u
#define FRTP_RX_REQUESTRECEIVED 1u
#define FRTP_RX_WAITFORFRIFRETRY 2u
#define FRTP_RX_WAITFORBUFRETRY 3u
#define FRTP_RX_FRIFRETRY 4u
#define FRTP_RX_WAITFORTXCONFIRM 5u
#define FRTP_RX_RECEIVECF 6u
#define FRTP_RX_WAITFORRETRY 7u
#define FRTP_RX_SENDFC 8u
#define FRTP_RX_TXPDURETRY 9u
#define FRTP_RX_TRANSMITFRAME 10u
#define FRTP_TX_TRANSMITREQUEST 11u
#define FRTP_TX_WAITFORSC 12u
#define FRTP_TX_WAITTORETRY 13u
#define FRTP_TX_WAITFORBUFRETRY 14u
#define FRTP_TX_WAITFORFRIFRETRY 15u
#define FRTP_TX_WAITFORFC 16u
#define FRTP_TX_WAITFORACK 17u
#define FRTP_TX_WAITFORTXCONFIRM 18u
#define FRTP_TX_GETBUFFER 19u
#define FRTP_TX_SENDCF 20u
#define FRTP_TX_FRIFRETRY 21u
#define FRTP_TX_SENDLF 22u

typedef uint8 FrTp_PduErrorType;
#define FRTP_NO_ERROR 0u
#define FRTP_SN_ERROR 1u
#define FRTP_RETRY_TX 2u
#define FRTP_RETRY_ERROR 3u
#define FRTP_RETRY_ABORT 4u

// A transmit N-PDU's state.
#define FRTP_TX_NPDU_IDLE 0u
#define FRTP_TX_NPDU_WAITFORTXCONF 1u

// FrameType of a receiving channel.
#define FRTP_FT_UNSEGMENTED 1u
#define FRTP_FT_SEGMENTED 2u
// The flow-control values go on the wire: RxTransmitFrame sends 0x80 plus the value as byte 4, so
// CTS becomes 0x83 and WT 0x85. Renumbering them would change the protocol.
#define FRTP_FT_CTS 3u
#define FRTP_FT_WT 5u
#define FRTP_FT_ABT 6u
#define FRTP_FT_OVFLW 7u

// Outside the countdown: a timer at this value is never decremented, whereas 0 means expired and
// is left for the state to act on.
#define FRTP_TIMER_STOPPED 0xFFFFu

// Times count main-function calls. The Max values load counters that run down to zero, apart from
// MaxTransmit, which is the longest message in bytes.
typedef struct {
  uint16 MaxTransmit;
  uint16 BfS;
  uint16 BfsTx;
  uint16 TimeoutAr;
  uint16 TimeoutAs;
  uint16 TimeoutBr;
  uint16 TimeoutBs;
  uint16 TimeoutCr;
  uint16 TimeoutCs;
  uint16 BufRetryTime;
  uint8 BC;
  uint8 MaxAr;
  uint8 MaxAs;
  uint8 MaxBufReq;
  uint8 MaxFrIfRetry;
  uint8 FrIfRetryTime;
} FrTp_ConnCtrlRefConfType;

typedef struct {
  const FrTp_ConnCtrlRefConfType* ConnCtrlRefPtr;
  uint16 La;
  uint16 Ra;
  // Both ends of the range are included, so a connection with one N-PDU has equal values here.
  uint8 FirstTxNPduId;
  uint8 LastTxNPduId;
  PduIdType TxNSduId;
  PduIdType RxNSduId;
  uint8 MaxPduPyLd;
  boolean MultRcvr;
  boolean RxNSduPresent;
  boolean UUDTConnection;
} FrTp_ConnConfType;

typedef struct {
  uint8 ConnConfIdx;
} FrTp_TxNSduConfType;

typedef struct {
  uint16 La;
  uint16 Ra;
  uint8 ConnConfIdx;
} FrTp_RxPduPoolConfType;

typedef struct {
  const FrTp_RxPduPoolConfType* RxNPduPoolConfPtr;
  uint8 NoOfConn;
} FrTp_RxNPduConfType;

// Length is the buffer's capacity; the bytes a frame really fills are kept in
// FrTp_TxNPduRamDataType.
typedef struct {
  PduIdType PduId;
  uint8* BufPtr;
  PduLengthType Length;
} FrTp_TxNPduConfType;

// BC and BfS start as copies of the configuration, so that FrTp_ChangeParameter can alter them at
// run time.
typedef struct {
  uint8 Channel;
  uint8 BC;
  uint16 BfS;
} FrTp_ConnRamDataType;

typedef struct {
  uint8 State;
  uint8 Channel;
  PduLengthType Length;
} FrTp_TxNPduRamDataType;

typedef struct {
  uint8 RxBuffer[8];
  // Keeps the payload of a start frame that interrupts a message until MainRx moves it to
  // RxBuffer.
  uint8 NewRxBuffer[8];
  PduInfoType PduInfo;
  PduLengthType ApplBufLen;
  PduLengthType TxPduFilledLength;
  uint8 ActConnIdx;
  // ReqTrnLen is the whole message, RemTrnLen what is not yet delivered or confirmed, CurTrnLen
  // what is held or in flight: 300, 292 and 58 while a 58-byte consecutive frame awaits
  // confirmation.
  PduLengthType ReqTrnLen;
  PduLengthType RemTrnLen;
  PduLengthType CurTrnLen;
  uint16 SC;
  uint8 TxNPduNum;
  PduLengthType BfS;
  PduLengthType NewTrnLen;
  uint16 ctTimeout;
  FrTp_StateType MainState;
  FrTp_IntrnlStateType IntState;
  FrTp_PduErrorType Error;
  boolean UnExpPdu;
  boolean ApplBufAvail_b;
  boolean TxPduRetryTimeSet;
  uint8 CurSeqNum;
  uint8 NoOfTxConf;
  uint8 FrameType;
  uint8 MNPC;
  uint8 ctBufRetry;
  uint8 ctAsArRetry;
  uint8 ctFrIfRetry;
  PduLengthType NewCurTrnLen;
  boolean TxCancel;
  boolean CopyInd;
} FrTp_ChanRamDataType;
