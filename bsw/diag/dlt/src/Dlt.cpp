// The diagnostic log and trace. A log message becomes a DLT message (standard
// header, extended header, payload) appended to the ring buffer of each
// channel that takes it; at its transmit cycle a channel hands everything its
// buffer holds to the PDU router as one transport-protocol PDU, whose bytes
// the transport fetches through Dlt_CopyTxData. The read position moves past
// the sent bytes only when the transfer is confirmed; a failed transfer
// leaves them for the next cycle.
//
// The numbers of the standard header (length, session id, time stamp) are
// written most significant byte first, as every DLT reader parses them; the
// header type's "most significant byte first" bit stays clear because it
// describes the payload, which is passed on as the caller gave it.
#include <cstring>

#include "Det.h"
#include "Dlt.h"
#include "Dlt_Cfg.h"
#include "Os.h"
#include "PduR.h"
#include "vecu_ByteOrder.h"

namespace {

constexpr uint8 kStateIdle = 0u;
constexpr uint8 kStateCopying = 2u;          // transmission requested, data being copied
constexpr uint8 kStateWaitConfirmation = 3u; // all data copied

constexpr uint8 kHeaderTypeBase = 0x20u;  // version 1
constexpr uint8 kHeaderExtended = 0x01u;
constexpr uint8 kHeaderEcuId = 0x04u;
constexpr uint8 kHeaderSessionId = 0x08u;
constexpr uint8 kHeaderTimestamp = 0x10u;
constexpr uint32 kExtendedHeaderSize = 10u;
constexpr uint32 kMaxStandardHeaderSize = 16u;
constexpr Dlt_SessionIDType kDetSessionId = 15u;
constexpr uint32 kDetMessageId = 2u;

}  // namespace

// Run-time state of a buffer and of a channel.
struct Dlt_BufferType {
  const Dlt_Cfg_BufferType* cfg;
  uint32 writePosition;
  uint32 writePositionInTransaction;
  uint32 readPosition;
  uint32 readPositionInTransaction;
};

struct Dlt_ChannelType {
  Dlt_BufferType* buffer;
  const Dlt_Cfg_ChannelType* cfg;
  uint8 txState;
  uint16 transmitTimer;
  uint16 overflowTimer;
  boolean overflowMessageSend;
  PduLengthType bytesToCopy;
  PduLengthType bytesAlreadyCopied;
};

struct Dlt_ProtocolType {
  boolean useEcuId;
  boolean useSessionID;
  boolean useTimestamp;
  boolean useExtHeaderInNonVerbMode;
};

extern "C" {
// The module's RAM, readable by tools through the executable's symbols.
Dlt_ChannelType Dlt_Channels[DLT_CFG_CHANNEL_COUNT];
Dlt_BufferType Dlt_Buffers[DLT_CFG_BUFFER_COUNT];
uint8 Dlt_Header_MessageCounter;
Dlt_ProtocolType Dlt_Header_Protocol;
uint8 Dlt_Header_EcuId[4];
uint8 Dlt_Header_HeaderType;
uint8 Dlt_Header_StandardHeaderSize;
boolean Dlt_Initialised;
}

namespace {

const Dlt_ConfigType* Dlt_Config = nullptr;
uint8 Dlt_ChannelCount = 0u;

void Report(uint8 service, uint8 error) { (void)Det_ReportError(DLT_MODULE_ID, DLT_INSTANCE_ID, service, error); }

bool Initialised(uint8 service) {
  if (Dlt_Initialised == FALSE) {
    Report(service, DLT_E_NOT_INITIALIZED);
    return false;
  }
  return true;
}

// ---- Ring buffer: one byte always stays free, so equal positions mean empty.

uint32 FreeSize(const Dlt_BufferType& b) {
  const uint32 size = b.cfg->bufferSize;
  if (b.readPosition == b.writePosition) {
    return size - 1u;
  }
  return ((b.readPosition + size - b.writePosition) % size) - 1u;
}

uint32 FullSize(const Dlt_BufferType& b) { return b.cfg->bufferSize - FreeSize(b) - 1u; }

// Copies len bytes in at the write position (the caller has checked the room).
void WriteBytes(Dlt_BufferType& b, const uint8* data, uint32 len) {
  const uint32 size = b.cfg->bufferSize;
  const uint32 first = (len < size - b.writePosition) ? len : size - b.writePosition;
  std::memcpy(b.cfg->bufferStart + b.writePosition, data, first);
  std::memcpy(b.cfg->bufferStart, data + first, len - first);
  b.writePosition = (b.writePosition + len) % size;
}

// Copies len bytes out from the transaction's read position.
void ReadBytes(Dlt_BufferType& b, uint8* out, uint32 len) {
  const uint32 size = b.cfg->bufferSize;
  const uint32 first = (len < size - b.readPositionInTransaction) ? len : size - b.readPositionInTransaction;
  std::memcpy(out, b.cfg->bufferStart + b.readPositionInTransaction, first);
  std::memcpy(out + first, b.cfg->bufferStart, len - first);
  b.readPositionInTransaction = (b.readPositionInTransaction + len) % size;
}

// Appends header and payload as one message, or nothing when they do not
// fit. Called under the lock.
bool Append(Dlt_ChannelType& ch, const uint8* header, uint32 headerLen, const uint8* payload, uint32 payloadLen) {
  Dlt_BufferType& b = *ch.buffer;
  if (FreeSize(b) < headerLen + payloadLen) {
    return false;
  }
  WriteBytes(b, header, headerLen);
  WriteBytes(b, payload, payloadLen);
  return true;
}

// The channel whose transmit PDU is id, or null.
Dlt_ChannelType* ChannelOfTxPdu(PduIdType id) {
  for (uint8 i = 0u; i < Dlt_ChannelCount; ++i) {
    if (Dlt_Channels[i].cfg->txPdu == id) {
      return &Dlt_Channels[i];
    }
  }
  return nullptr;
}

// Hands every byte the buffer holds to the router; only an idle channel with
// something to send does.
void Dlt_Channel_SendMessage(Dlt_ChannelType& ch) {
  Os_SuspendAllInterrupts();
  if (ch.txState != kStateIdle) {
    Os_ResumeAllInterrupts();
    return;
  }
  Dlt_BufferType& b = *ch.buffer;
  const uint32 bytes = FullSize(b);
  if (bytes == 0u) {
    Os_ResumeAllInterrupts();
    return;
  }
  b.readPositionInTransaction = b.readPosition;
  ch.bytesToCopy = static_cast<PduLengthType>(bytes);
  ch.bytesAlreadyCopied = 0u;
  // The transport may start copying inside the request.
  ch.txState = kStateCopying;
  Os_ResumeAllInterrupts();
  const PduInfoType info{nullptr, static_cast<PduLengthType>(bytes)};
  if (PduR_DltTransmit(ch.cfg->txPdu, &info) != E_OK) {
    Os_SuspendAllInterrupts();
    if (ch.txState == kStateCopying && ch.bytesAlreadyCopied == 0u) {
      ch.txState = kStateIdle;
    }
    Os_ResumeAllInterrupts();
  }
}

// The end of a transfer: a positive result moves the read position past the
// sent bytes; a negative one keeps them for the next cycle. A negative
// result while the channel still copies (the transport gave up, e.g. without
// flow control) ends it the same way.
void Confirm(uint8 service, PduIdType id, Std_ReturnType result) {
  if (!Initialised(service)) {
    return;
  }
  Dlt_ChannelType* ch = ChannelOfTxPdu(id);
  if (ch == nullptr) {
    Report(service, DLT_E_WRONG_PARAMETERS);
    return;
  }
  Os_SuspendAllInterrupts();
  const bool done = ch->txState == kStateWaitConfirmation;
  const bool aborted = ch->txState == kStateCopying && result != E_OK;
  if (done || aborted) {
    if (done && result == E_OK) {
      ch->buffer->readPosition = ch->buffer->readPositionInTransaction;
    }
    ch->txState = kStateIdle;
  }
  Os_ResumeAllInterrupts();
  if (!done && !aborted) {
    Report(service, DLT_E_WRONG_STATE);
  }
}

}  // namespace

extern "C" {

void Dlt_Init(const Dlt_ConfigType* ConfigPtr) {
  const Dlt_ConfigType* cfg = (ConfigPtr != nullptr) ? ConfigPtr : &Dlt_ConfigParam_cs;
  Dlt_Initialised = FALSE;
  Dlt_Config = cfg;
  // Each channel takes the buffer of its own position; the pool has no more.
  Dlt_ChannelCount = (cfg->channelCount < DLT_CFG_CHANNEL_COUNT) ? cfg->channelCount : DLT_CFG_CHANNEL_COUNT;
  if (Dlt_ChannelCount > DLT_CFG_BUFFER_COUNT) {
    Dlt_ChannelCount = DLT_CFG_BUFFER_COUNT;
  }
  for (uint8 i = 0u; i < Dlt_ChannelCount; ++i) {
    Dlt_BufferType& b = Dlt_Buffers[i];
    b = Dlt_BufferType{&cfg->buffer[i], 0u, 0u, 0u, 0u};
    Dlt_ChannelType& ch = Dlt_Channels[i];
    ch = Dlt_ChannelType{&b, &cfg->channel[i], kStateIdle, cfg->channel[i].transmitCycle, 0u, FALSE, 0u, 0u};
  }
  Dlt_Header_MessageCounter = 0u;
  Dlt_Header_Protocol = {cfg->protocol.useEcuId, cfg->protocol.useSessionID, cfg->protocol.useTimestamp,
                         cfg->protocol.useExtHeaderInNonVerbMode};
  if (cfg->protocol.ecuIdCbk != nullptr) {
    cfg->protocol.ecuIdCbk(Dlt_Header_EcuId);
  } else {
    std::memcpy(Dlt_Header_EcuId, cfg->protocol.ecuIdValue, sizeof(Dlt_Header_EcuId));
  }
  Dlt_Header_HeaderType = kHeaderTypeBase;
  Dlt_Header_StandardHeaderSize = 4u;
  if (Dlt_Header_Protocol.useEcuId != FALSE) {
    Dlt_Header_HeaderType |= kHeaderEcuId;
    Dlt_Header_StandardHeaderSize += 4u;
  }
  if (Dlt_Header_Protocol.useSessionID != FALSE) {
    Dlt_Header_HeaderType |= kHeaderSessionId;
    Dlt_Header_StandardHeaderSize += 4u;
  }
  if (Dlt_Header_Protocol.useTimestamp != FALSE) {
    Dlt_Header_HeaderType |= kHeaderTimestamp;
    Dlt_Header_StandardHeaderSize += 4u;
  }
  Dlt_Initialised = TRUE;
}

void Dlt_GetVersionInfo(Std_VersionInfoType* versioninfo) {
  if (versioninfo == nullptr) {
    Report(DLT_SID_GETVERSIONINFO, DLT_E_PARAM_POINTER);
    return;
  }
  versioninfo->vendorID = DLT_VENDOR_ID;
  versioninfo->moduleID = DLT_MODULE_ID;
  versioninfo->sw_major_version = DLT_SW_MAJOR_VERSION;
  versioninfo->sw_minor_version = DLT_SW_MINOR_VERSION;
  versioninfo->sw_patch_version = DLT_SW_PATCH_VERSION;
}

// Sends one log message on the default channel: dropped (DLT_E_OK) above the
// default log level or the channel's threshold, refused when longer than the
// channel allows; otherwise the header (standard, plus extended when verbose
// or configured) and the payload go into the channel's buffer.
Dlt_ReturnType Dlt_SendLogMessage(Dlt_SessionIDType sessionId, const Dlt_MessageLogInfoType* logInfo,
                                  const uint8* logData, uint16 logDataLength) {
  if (!Initialised(DLT_SID_SENDLOGMESSAGE)) {
    return DLT_E_NOT_OK;
  }
  if (logInfo == nullptr || logData == nullptr) {
    Report(DLT_SID_SENDLOGMESSAGE, DLT_E_PARAM_POINTER);
    return DLT_E_NOT_OK;
  }
  if (logDataLength == 0u) {
    Report(DLT_SID_SENDLOGMESSAGE, DLT_E_WRONG_PARAMETERS);
    return DLT_E_NOT_OK;
  }
  // Every (application, context) pair has the default level.
  const Dlt_MessageLogLevelType level = logInfo->logLevel;
  if (level > Dlt_Config->defaultLogLevel) {
    return DLT_E_OK;
  }
  const bool verbose = (logInfo->options & DLT_OPTION_VERBOSE) != 0u;
  const bool extended = verbose || Dlt_Header_Protocol.useExtHeaderInNonVerbMode != FALSE;
  const uint32 headerLen = Dlt_Header_StandardHeaderSize + (extended ? kExtendedHeaderSize : 0u);
  // Header and payload in 32 bits: no sum of a 16-bit length wraps.
  const uint32 messageLen = headerLen + static_cast<uint32>(logDataLength);

  // Every pair logs to the default channel.
  if (Dlt_Config->channelDefault >= Dlt_ChannelCount) {
    return DLT_E_MSG_TOO_LARGE;
  }
  Dlt_ChannelType& ch = Dlt_Channels[Dlt_Config->channelDefault];
  if (ch.cfg->maxMessageLength < messageLen) {
    return DLT_E_MSG_TOO_LARGE;
  }
  if (ch.cfg->threshold < level) {
    return DLT_E_OK;
  }

  uint8 header[kMaxStandardHeaderSize + kExtendedHeaderSize];
  Os_SuspendAllInterrupts();
  ++Dlt_Header_MessageCounter;
  uint32 n = 0u;
  header[n++] = static_cast<uint8>(Dlt_Header_HeaderType | (extended ? kHeaderExtended : 0u));
  header[n++] = Dlt_Header_MessageCounter;
  vecu::WriteBe16(&header[n], static_cast<uint16>(messageLen));  // at most maxMessageLength
  n += 2u;
  if (Dlt_Header_Protocol.useEcuId != FALSE) {
    std::memcpy(&header[n], Dlt_Header_EcuId, 4u);
    n += 4u;
  }
  if (Dlt_Header_Protocol.useSessionID != FALSE) {
    vecu::WriteBe32(&header[n], sessionId);
    n += 4u;
  }
  if (Dlt_Header_Protocol.useTimestamp != FALSE) {
    vecu::WriteBe32(&header[n], 0u);
    n += 4u;
  }
  if (extended) {
    header[n++] = static_cast<uint8>((verbose ? 1u : 0u) + level * 16u);
    header[n++] = verbose ? static_cast<uint8>(logInfo->argCount) : 0u;
    std::memcpy(&header[n], logInfo->appId, 4u);
    std::memcpy(&header[n + 4u], logInfo->contextId, 4u);
    n += 8u;
  }
  const bool appended = Append(ch, header, n, logData, logDataLength);
  Os_ResumeAllInterrupts();
  return appended ? DLT_E_OK : DLT_E_IF_BUSY;
}

void Dlt_DetForwardErrorTrace(uint16 moduleId, uint8 instanceId, uint8 apiId, uint8 errorId) {
  uint8 payload[9];
  const uint32 messageId = kDetMessageId;
  std::memcpy(&payload[0], &messageId, 4u);
  std::memcpy(&payload[4], &moduleId, 2u);
  payload[6] = instanceId;
  payload[7] = apiId;
  payload[8] = errorId;
  (void)Dlt_SendLogMessage(kDetSessionId, &Dlt_DetLogInfo, payload, sizeof(payload));
}

void Dlt_MainFunction(void) {
  if (Dlt_Initialised == FALSE) {
    return;
  }
  for (uint8 i = 0u; i < Dlt_ChannelCount; ++i) {
    Dlt_ChannelType& ch = Dlt_Channels[i];
    if (ch.transmitTimer > 0u) {
      --ch.transmitTimer;
    }
    if (ch.transmitTimer == 0u) {
      Dlt_Channel_SendMessage(ch);
      ch.transmitTimer = ch.cfg->transmitCycle;
    }
  }
}

BufReq_ReturnType Dlt_CopyTxData(PduIdType id, const PduInfoType* info, RetryInfoType* retry,
                                 PduLengthType* availableDataPtr) {
  if (!Initialised(DLT_SID_COPYTXDATA)) {
    return BUFREQ_E_NOT_OK;
  }
  Dlt_ChannelType* ch = ChannelOfTxPdu(id);
  if (ch == nullptr) {
    Report(DLT_SID_COPYTXDATA, DLT_E_WRONG_PARAMETERS);
    return BUFREQ_E_NOT_OK;
  }
  if (info == nullptr || availableDataPtr == nullptr || retry != nullptr ||
      (info->SduLength > 0u && info->SduDataPtr == nullptr)) {
    Report(DLT_SID_COPYTXDATA, DLT_E_PARAM_POINTER);
    return BUFREQ_E_NOT_OK;
  }
  Os_SuspendAllInterrupts();
  if (ch->txState != kStateCopying) {
    Os_ResumeAllInterrupts();
    Report(DLT_SID_COPYTXDATA, DLT_E_WRONG_STATE);
    return BUFREQ_E_NOT_OK;
  }
  const PduLengthType remaining = static_cast<PduLengthType>(ch->bytesToCopy - ch->bytesAlreadyCopied);
  if (info->SduLength > remaining) {
    Os_ResumeAllInterrupts();
    Report(DLT_SID_COPYTXDATA, DLT_E_TOO_MUCH_DATA);
    return BUFREQ_E_NOT_OK;
  }
  if (info->SduLength > 0u) {
    ReadBytes(*ch->buffer, info->SduDataPtr, info->SduLength);
  }
  ch->bytesAlreadyCopied = static_cast<PduLengthType>(ch->bytesAlreadyCopied + info->SduLength);
  *availableDataPtr = static_cast<PduLengthType>(remaining - info->SduLength);
  if (*availableDataPtr == 0u) {
    ch->txState = kStateWaitConfirmation;
  }
  Os_ResumeAllInterrupts();
  return BUFREQ_OK;
}

void Dlt_TxConfirmation(PduIdType TxPduId, Std_ReturnType result) {
  Confirm(DLT_SID_TXCONFIRMATION, TxPduId, result);
}

void Dlt_TpTxConfirmation(PduIdType id, Std_ReturnType result) { Confirm(DLT_SID_TPTXCONFIRMATION, id, result); }

void Dlt_RxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr) {
  (void)RxPduId;  // every receive PDU is accepted; nothing is received
  if (!Initialised(DLT_SID_RXINDICATION)) {
    return;
  }
  if (PduInfoPtr == nullptr) {
    Report(DLT_SID_RXINDICATION, DLT_E_PARAM_POINTER);
  }
}

Std_ReturnType Dlt_TriggerTransmit(PduIdType TxPduId, PduInfoType* PduInfoPtr) {
  if (!Initialised(DLT_SID_TRIGGERTRANSMIT)) {
    return E_NOT_OK;
  }
  if (ChannelOfTxPdu(TxPduId) == nullptr) {
    Report(DLT_SID_TRIGGERTRANSMIT, DLT_E_WRONG_PARAMETERS);
    return E_NOT_OK;
  }
  if (PduInfoPtr == nullptr) {
    Report(DLT_SID_TRIGGERTRANSMIT, DLT_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  return E_OK;  // messages leave through the transport protocol only
}

}  // extern "C"
