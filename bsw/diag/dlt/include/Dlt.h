// The diagnostic log and trace: log messages of software components, in the
// DLT log format, collected per log channel in a ring buffer and sent as one
// transport-protocol PDU through the PDU router at the channel's cycle.
#pragma once

#include "Std_Types.h"
#include "ComStack_Types.h"

typedef uint32 Dlt_SessionIDType;
typedef uint8 Dlt_MessageLogLevelType;
typedef uint8 Dlt_ReturnType;

// Results of Dlt_SendLogMessage.
#define DLT_E_OK 0u              // accepted, or dropped by the log-level filters
#define DLT_E_NOT_OK 1u          // refused by the checks
#define DLT_E_MSG_TOO_LARGE 2u   // longer than every channel takes
#define DLT_E_IF_BUSY 5u         // a channel buffer had no room

// Log levels: 1 fatal to 6 verbose.
#define DLT_LOG_FATAL 1u
#define DLT_LOG_ERROR 2u
#define DLT_LOG_WARN 3u
#define DLT_LOG_INFO 4u

// Bit 0 of options: a verbose message.
#define DLT_OPTION_VERBOSE 0x01u

typedef struct {
  uint16 argCount;
  Dlt_MessageLogLevelType logLevel;
  uint8 options;
  uint8 contextId[4];
  uint8 appId[4];
} Dlt_MessageLogInfoType;

// Configuration.
typedef struct {
  uint32 bufferSize;
  uint8* bufferStart;
} Dlt_Cfg_BufferType;

typedef struct {
  uint16 transmitCycle;      // main-function calls between sends
  uint16 maxMessageLength;   // header and payload of one message, bytes
  uint8 maxNumOfRetries;
  Dlt_MessageLogLevelType threshold;
  uint8 name[4];
  PduIdType txPdu;
} Dlt_Cfg_ChannelType;

typedef struct {
  boolean useEcuId;
  boolean useSessionID;
  boolean useTimestamp;
  boolean useExtHeaderInNonVerbMode;
  uint8 ecuIdValue[4];
  void (*ecuIdCbk)(uint8* ecuId);  // fills the 4-byte ECU id, or NULL
} Dlt_Cfg_ProtocolType;

typedef struct Dlt_ConfigType_s {
  const Dlt_Cfg_BufferType* buffer;
  const Dlt_Cfg_ChannelType* channel;
  uint8 channelCount;
  uint8 channelDefault;
  Dlt_Cfg_ProtocolType protocol;
  Dlt_MessageLogLevelType defaultLogLevel;
  uint8 rxPduCount;
} Dlt_ConfigType;

#define DLT_MODULE_ID 55u
#define DLT_INSTANCE_ID 0u

#define DLT_SID_GETVERSIONINFO 2u
#define DLT_SID_SENDLOGMESSAGE 3u
#define DLT_SID_TXCONFIRMATION 64u
#define DLT_SID_TRIGGERTRANSMIT 65u
#define DLT_SID_RXINDICATION 66u
#define DLT_SID_COPYTXDATA 67u
#define DLT_SID_TPTXCONFIRMATION 72u

#define DLT_E_WRONG_PARAMETERS 1u    // invalid PDU id or zero payload length
#define DLT_E_PARAM_POINTER 2u
#define DLT_E_NOT_INITIALIZED 3u
#define DLT_E_WRONG_STATE 240u       // the channel is not in the transmit state the call needs
#define DLT_E_TOO_MUCH_DATA 241u     // more data requested than remain

#define DLT_VENDOR_ID 0x7FFFu
#define DLT_SW_MAJOR_VERSION 2u
#define DLT_SW_MINOR_VERSION 0u
#define DLT_SW_PATCH_VERSION 0u

extern "C" {
// The configuration of this ECU (config/dlt), taken when Dlt_Init gets NULL.
extern const Dlt_ConfigType Dlt_ConfigParam_cs;
// What Dlt_DetForwardErrorTrace logs under: "DET"/"STD", level 2, non-verbose.
extern const Dlt_MessageLogInfoType Dlt_DetLogInfo;

// Cyclic work, called from the OS task bodies: sends each channel's
// collected bytes at its transmit cycle.
void Dlt_MainFunction(void);
void Dlt_Init(const Dlt_ConfigType* ConfigPtr);
void Dlt_GetVersionInfo(Std_VersionInfoType* versioninfo);
// Builds the message and appends it to every channel that takes it.
Dlt_ReturnType Dlt_SendLogMessage(Dlt_SessionIDType sessionId, const Dlt_MessageLogInfoType* logInfo,
                                  const uint8* logData, uint16 logDataLength);
// Logs a development error (session 15, "DET"/"STD").
void Dlt_DetForwardErrorTrace(uint16 moduleId, uint8 instanceId, uint8 apiId, uint8 errorId);

// Called by the CAN interface and the PDU router.
void Dlt_RxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr);
Std_ReturnType Dlt_TriggerTransmit(PduIdType TxPduId, PduInfoType* PduInfoPtr);
BufReq_ReturnType Dlt_CopyTxData(PduIdType id, const PduInfoType* info, RetryInfoType* retry, PduLengthType* availableDataPtr);
void Dlt_TxConfirmation(PduIdType TxPduId, Std_ReturnType result);
void Dlt_TpTxConfirmation(PduIdType id, Std_ReturnType result);

// Project hook, called at start-up.
void DltAppl_Init(void);
}
