// Diagnostics over IP: diagnostic messages. A request's addresses are
// checked against the connection's routing activation, its data streamed
// into the router's TP reception and acknowledged; responses from the router
// go out on the tester's connection through the channel's header.
#include <cstring>

#include "DoIP_Prv.h"
#include "Os.h"
#include "PduR.h"
#include "vecu_ByteOrder.h"

extern "C" {
// Indexed like the configured channels. Each holds the 12 bytes sent ahead of a response: 8 of
// generic header, 2 of source and 2 of target address. The state runs FREE, RESERVED, READY,
// SENDING and back to FREE.
DoIP_Type_Channel DoIP_Channel[DOIP_MAX_CHANNELS];
}

namespace doip {
namespace {

// The echo starts at offset 13, so 8 bytes exactly fill the 21-byte record buffer.
constexpr uint8 kMaxEcho = 8u;
constexpr uint8 kAddressEnd = 12u;
constexpr uint8 kCodeOffset = 12u;
constexpr uint8 kEchoOffset = 13u;
// Compared with the payload length including the 4 address bytes: 4091 passes, which is 4087 data
// bytes, while 4092 to 4095 pass CheckHeader and are refused here.
constexpr uint32 kMaxDiagPayload = 4092u;

// Diagnostic acknowledge codes.
constexpr uint8 kAckOk = 0x00u;
constexpr uint8 kInvalidSource = 0x02u;
constexpr uint8 kUnknownTarget = 0x03u;
constexpr uint8 kTooLarge = 0x04u;
constexpr uint8 kUnreachable = 0x06u;
constexpr uint8 kRouterRefused = 0x08u;

uint16 ChannelTesterSA(uint16 ch) { return Cfg().tester[Cfg().channel[ch].testerIndex].testerSA; }

// Looks through all activations configured for the tester, not just the one in use, so that an
// unknown target can be told from one the current activation does not reach.
bool TesterHasTarget(uint8 tester, uint16 ta) {
  const DoIP_Type_Cfg_Tester& t = Cfg().tester[tester];
  for (uint8 j = 0; j < t.numOfRoutingActivations; ++j) {
    // The tester owns a run of consecutive jump table rows: with start index 3 and 2 activations,
    // rows 3 and 4 are read.
    if (ActivationHasTarget(Cfg().raJT[t.routingActivationJumpTableIndex + j].routingActivationIdx, ta)) return true;
  }
  return false;
}

uint16 ChannelOf(uint8 tester, uint16 ta) {
  for (uint16 c = 0; c < Cfg().channelSize; ++c) {
    const DoIP_Type_Cfg_Channel& ch = Cfg().channel[c];
    // A channel without a reception PDU can only transmit, so it is passed over for requests.
    if (ch.testerIndex == tester && ch.targetAddr == ta && ch.pduRRxPdu != DOIP_NO_INDEX) return c;
  }
  return DOIP_NO_INDEX;
}

// 0xFF when the request may pass; the channel in *channel.
uint8 CheckAddresses(const DoIP_Type_TCPConnection& rec, uint16 sa, uint16 ta, uint16* channel) {
  // The order decides which code the tester sees. This one comes first and has an extra effect:
  // DiagAckTxConfirmation closes the connection after it was sent.
  if (!RoutingValid(rec, sa)) return kInvalidSource;
  const uint8 tester = TesterOf(sa);
  if (!TesterHasTarget(tester, ta)) return kUnknownTarget;
  if (rec.RX.payloadLength >= kMaxDiagPayload) return kTooLarge;
  const uint8 raIdx = ActivationOf(tester, rec.routingActivation.routingActivationType);
  *channel = ChannelOf(tester, ta);
  // The target is known to the tester, but either the active routing activation does not include
  // it or no channel can receive for it.
  if (!ActivationHasTarget(raIdx, ta) || *channel == DOIP_NO_INDEX) return kUnreachable;
  return 0xFFu;
}

// The acknowledge waits in the buffer; the request's remaining data bytes
// are skipped as they arrive.
void Acknowledge(DoIP_Type_TCPConnection& rec, uint8 code, uint32 skip) {
  // Byte 3 is the low byte of the payload type. DiagStart has already written the 0x80 before it,
  // so this alone selects 0x8002 or 0x8003.
  rec.buffer[3] = static_cast<uint8>(code == kAckOk ? DOIP_PT_DIAG_ACK : DOIP_PT_DIAG_NACK);
  rec.buffer[kCodeOffset] = code;
  rec.RX.state = DOIP_RX_RESPONSE_READY;
  rec.rxSkip = skip;
}

void TrySendChannel(DoIP_Type_TCPConnection& rec, uint16 ch) {
  DoIP_Type_Channel& c = DoIP_Channel[ch];
  if (c.txState != DOIP_CH_READY) return;
  // The state is tested again after the send, so a channel that left READY during TcpSend is not
  // marked as SENDING.
  if (TcpSend(rec, ch, c.txBuffer, true) && c.txState == DOIP_CH_READY) c.txState = DOIP_CH_SENDING;
}

}  // namespace

void DiagInit() {
  for (DoIP_Type_Channel& c : DoIP_Channel) c = {};
}

// Needs the header, the addresses and up to 8 data bytes in the buffer, and a payload length above
// 4. A refused request still returns BUFREQ_OK, because it is answered with a negative acknowledge
// and its remaining bytes are skipped.
BufReq_ReturnType DiagStart(DoIP_Type_TCPConnection& rec) {
  const uint16 sa = vecu::ReadBe16(rec.buffer + 8);
  const uint16 ta = vecu::ReadBe16(rec.buffer + 10);
  const uint32 dataLength = rec.RX.payloadLength - 4u;
  // The first data bytes gathered behind the addresses.
  const uint8 first = static_cast<uint8>(dataLength < kMaxEcho ? dataLength : kMaxEcho);
  uint8 data[kMaxEcho] = {};
  // Saved before the acknowledge is built, which overwrites the same buffer.
  std::memcpy(data, rec.buffer + kAddressEnd, first);
  const uint8 tester = TesterOf(sa);
  uint8 k = 0u;
  // The echo length is the tester's setting, limited to 8. An unknown source address gets no echo.
  if (tester < Cfg().testerSize) {
    const uint16 n = Cfg().tester[tester].numByteDiagAckNack;
    k = static_cast<uint8>(n < kMaxEcho ? n : kMaxEcho);
  }
  // The acknowledge replaces the received header in the buffer.
  PutHeader(rec.buffer, DOIP_PT_DIAG_ACK, 5u + k);
  // The addresses change places, because the acknowledge goes from the addressed target back to
  // the tester.
  vecu::WriteBe16(rec.buffer + 8, ta);
  vecu::WriteBe16(rec.buffer + 10, sa);
  rec.buffer[kCodeOffset] = kAckOk;
  std::memset(rec.buffer + kEchoOffset, 0, kMaxEcho);
  // A request shorter than the echo is padded with zeros. With 6 echo bytes configured and 3 data
  // bytes received, the payload is 5 + 6 = 11 bytes, the last 3 of them zero.
  std::memcpy(rec.buffer + kEchoOffset, data, first < k ? first : k);
  rec.RX.channelIndex = DOIP_NO_INDEX;
  rec.payloadCounter = 0u;
  // Bytes not yet received: a payload of 20 has 16 data bytes, 8 are already here and 8 are left
  // to skip if the request is refused.
  const uint32 rest = dataLength - first;
  uint16 channel = DOIP_NO_INDEX;
  const uint8 code = CheckAddresses(rec, sa, ta, &channel);
  if (code != 0xFFu) {
    Acknowledge(rec, code, rest);
    return BUFREQ_OK;
  }
  // Set only after the address checks. On an address refusal it stays DOIP_NO_INDEX, so
  // DiagAckTxConfirmation gives the router no indication.
  rec.RX.channelIndex = channel;
  PduInfoType info = {data, first};
  PduLengthType size = 0u;
  const BufReq_ReturnType r = PduR_DoIPStartOfReception(Cfg().channel[channel].pduRRxPdu, &info,
                                                        static_cast<PduLengthType>(dataLength), &size);
  // An accepted reception that offers no room is treated like a refusal, since the bytes already
  // here could not be delivered.
  if (r != BUFREQ_OK || size == 0u) {
    Acknowledge(rec, kRouterRefused, rest);
    return BUFREQ_OK;
  }
  rec.RX.lastKnownBufferSize = size;
  // Must come before DiagData, which may already complete a short request and move the state to
  // RESPONSE_READY.
  rec.RX.state = DOIP_RX_DIAG_DATA;
  return DiagData(rec, data, first);
}

BufReq_ReturnType DiagData(DoIP_Type_TCPConnection& rec, const uint8* data, uint32 length) {
  const uint32 dataLength = rec.RX.payloadLength - 4u;
  // The counter never exceeds dataLength, so the subtraction cannot wrap. More bytes than the
  // header announced end the request with a negative acknowledge.
  if (length > dataLength - rec.payloadCounter) {
    Acknowledge(rec, kTooLarge, 0u);
    return BUFREQ_E_NOT_OK;
  }
  const PduIdType pdu = Cfg().channel[rec.RX.channelIndex].pduRRxPdu;
  uint32 copied = 0u;
  BufReq_ReturnType r = BUFREQ_OK;
  while (copied < length) {
    const uint32 left = length - copied;
    // No chunk is larger than the router's last offer. For 8 bytes and an offer of 5, the first
    // call passes 5; if the router then offers 10, the second passes the remaining 3.
    const uint32 chunk = left < rec.RX.lastKnownBufferSize ? left : rec.RX.lastKnownBufferSize;
    if (chunk == 0u) {
      // The router offers no room for bytes that are already here.
      r = BUFREQ_E_NOT_OK;
      break;
    }
    PduInfoType info = {const_cast<uint8*>(data + copied), static_cast<PduLengthType>(chunk)};
    PduLengthType size = 0u;
    r = PduR_DoIPCopyRxData(pdu, &info, &size);
    if (r != BUFREQ_OK) break;
    copied += chunk;
    rec.RX.lastKnownBufferSize = size;
  }
  // Chunks taken before a failure count as delivered.
  rec.payloadCounter += copied;
  // The positive acknowledge is prepared only when the router has taken the last data byte; before
  // that the record waits for more data.
  if (r == BUFREQ_OK && rec.payloadCounter == dataLength) Acknowledge(rec, kAckOk, 0u);
  return r;
}

// Finishes a request according to the code still held in the buffer, then sets both state machines
// to idle for the next message.
void DiagAckTxConfirmation(DoIP_Type_TCPConnection& rec) {
  const uint8 code = rec.buffer[kCodeOffset];
  if (code == kInvalidSource) {
    CloseRecordConnection(rec);
    return;
  }
  const uint16 ch = rec.RX.channelIndex;
  // The range check also catches DOIP_NO_INDEX, which marks a request refused before a channel was
  // chosen.
  if (ch < Cfg().channelSize && Cfg().channel[ch].pduRRxPdu != DOIP_NO_INDEX) {
    // The request is processed only once its acknowledge has gone out.
    if (code == kAckOk) PduR_DoIPRxIndication(Cfg().channel[ch].pduRRxPdu, E_OK);
    if (code == kRouterRefused) PduR_DoIPRxIndication(Cfg().channel[ch].pduRRxPdu, E_NOT_OK);
  }
  rec.TX.channelIndex = DOIP_NO_INDEX;
  rec.RX.channelIndex = DOIP_NO_INDEX;
  rec.TX.state = DOIP_TX_IDLE;
  rec.RX.state = DOIP_RX_IDLE;
}

void DiagTrySend(DoIP_Type_TCPConnection& rec) {
  // Without a registered tester address there is nothing to match the channels against.
  if ((rec.routingActivation.routingActivationStatus & DOIP_RA_REGISTERED) == 0u) return;
  // The record is tested before each channel, so the loop stops if the connection ends during a
  // send.
  for (uint16 c = 0; c < Cfg().channelSize && RecordActive(rec); ++c) {
    if (ChannelTesterSA(c) == rec.routingActivation.routingActivationSA) TrySendChannel(rec, c);
  }
}

void ReleaseChannel(DoIP_Type_TCPConnection& rec, uint16 channel, Std_ReturnType result) {
  // A channel that is already free gets no second confirmation, so calling this twice is harmless
  // to the router.
  if (channel < Cfg().channelSize && DoIP_Channel[channel].txState != DOIP_CH_FREE) {
    const PduIdType tx = Cfg().channel[channel].pduRTxPdu;
    // Freed before the confirmation, so the router finds the channel available if it transmits
    // again from inside the call.
    DoIP_Channel[channel].txState = DOIP_CH_FREE;
    if (tx != DOIP_NO_INDEX) PduR_DoIPTxConfirmation(tx, result);
  }
  rec.TX.channelIndex = DOIP_NO_INDEX;
}

// Fills the requested bytes first from the channel's 12-byte header and then from the router. For
// TX, lastKnownBufferSize counts the bytes already copied, which gives the position in the message
// across several calls.
BufReq_ReturnType DiagCopyTx(DoIP_Type_TCPConnection& rec, const PduInfoType* info, RetryInfoType* retry,
                             PduLengthType* available) {
  DoIP_Type_TCPConnectionStatemachine& tx = rec.TX;
  const uint16 ch = tx.channelIndex;
  if (ch >= Cfg().channelSize) return BUFREQ_E_NOT_OK;
  const PduIdType pdu = Cfg().channel[ch].pduRTxPdu;
  const uint32 offset = tx.lastKnownBufferSize;
  const uint32 missing = offset < kAddressEnd ? kAddressEnd - offset : 0u;
  const uint32 n = info->SduLength;
  if (n == 0u) {
    // A size query while copying: the header still missing and what the
    // router has ready.
    PduInfoType query = {nullptr, 0u};
    PduLengthType routerAvailable = 0u;
    const BufReq_ReturnType r = PduR_DoIPCopyTxData(pdu, &query, retry, &routerAvailable);
    if (r == BUFREQ_OK) *available = static_cast<PduLengthType>(missing + routerAvailable);
    return r;
  }
  // At offset 0 a request for 20 bytes takes 12 from the header and 8 from the router; at offset 5
  // only 7 header bytes are missing.
  const uint32 header = n < missing ? n : missing;
  std::memcpy(info->SduDataPtr, DoIP_Channel[ch].txBuffer + offset, header);
  // The header alone filled the request, so the router is not called. What is left is the whole
  // message minus the bytes copied: payload 14 gives 22, and 17 after the first 5.
  if (n == header) {
    tx.lastKnownBufferSize += header;
    *available = static_cast<PduLengthType>(tx.payloadLength + 8u - tx.lastKnownBufferSize);
    return BUFREQ_OK;
  }
  PduInfoType rest = {info->SduDataPtr + header, static_cast<PduLengthType>(n - header)};
  const BufReq_ReturnType r = PduR_DoIPCopyTxData(pdu, &rest, retry, available);
  if (r == BUFREQ_OK) {
    // The count moves only on success. If the router is busy, neither position nor state changes,
    // and the next call copies the same header bytes again.
    tx.lastKnownBufferSize += n;
    if (*available == 0u) tx.state = DOIP_TX_COPIED;
  } else if (r == BUFREQ_E_NOT_OK) {
    // The router cannot deliver the rest, so the channel is freed with a negative confirmation and
    // the transmitter becomes idle.
    ReleaseChannel(rec, ch, E_NOT_OK);
    tx.state = DOIP_TX_IDLE;
  }
  return r;
}

}  // namespace doip

using namespace doip;

extern "C" {

Std_ReturnType DoIP_TpTransmit(PduIdType DoIPPduRTxId, const PduInfoType* DoIPPduRTxInfoPtr) {
  constexpr uint8 sid = DOIP_TPTRANSMIT_SID;
  if (DoIP_Initialized == FALSE) {
    ReportError(sid, DOIP_E_UNINIT);
    return E_NOT_OK;
  }
  if (DoIPPduRTxInfoPtr == nullptr) {
    ReportError(sid, DOIP_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  if (DoIPPduRTxInfoPtr->SduLength == 0u) {
    ReportError(sid, DOIP_E_INVALID_PARAMETER);
    return E_NOT_OK;
  }
  if (DoIPPduRTxId >= Cfg().channelSize) {
    ReportError(sid, DOIP_E_INVALID_PDU_SDU_ID);
    return E_NOT_OK;
  }
  if (DoIP_ActivationLineStatus != DOIP_ACTIVATIONLINE_ACTIVE) {
    ReportError(sid, DOIP_E_ACTIVATION_LINE);
    return E_NOT_OK;
  }
  const uint16 ch = DoIPPduRTxId;
  const DoIP_Type_Cfg_Channel& cfg = Cfg().channel[ch];
  const uint16 sa = ChannelTesterSA(ch);
  DoIP_Type_TCPConnection* rec = nullptr;
  for (DoIP_Type_TCPConnection& r : DoIP_TCPConnection) {
    // A response needs what a request needs: an active connection, a valid routing activation for
    // this tester, and an activation that includes the channel's target.
    if (RecordActive(r) && RoutingValid(r, sa) &&
        ActivationHasTarget(ActivationOf(cfg.testerIndex, r.routingActivation.routingActivationType),
                            cfg.targetAddr)) {
      rec = &r;
      break;
    }
  }
  if (rec == nullptr) return E_NOT_OK;
  DoIP_Type_Channel& c = DoIP_Channel[ch];
  // Test and reservation happen with interrupts off, so two callers cannot both take the channel.
  Os_SuspendAllInterrupts();
  if (c.txState != DOIP_CH_FREE) {
    Os_ResumeAllInterrupts();
    return E_NOT_OK;
  }
  // RESERVED keeps TrySendChannel away while the header is being written, because it acts only on
  // READY.
  c.txState = DOIP_CH_RESERVED;
  Os_ResumeAllInterrupts();
  PutHeader(c.txBuffer, DOIP_PT_DIAGNOSTIC_MESSAGE, static_cast<uint32>(DoIPPduRTxInfoPtr->SduLength) + 4u);
  // In a response the configured target is the sender and the tester the receiver, the reverse of
  // the request.
  vecu::WriteBe16(c.txBuffer + 8, cfg.targetAddr);
  vecu::WriteBe16(c.txBuffer + 10, sa);
  c.txState = DOIP_CH_READY;
  // If the transmitter is busy, the channel stays READY for DiagTrySend. E_OK therefore means
  // accepted, not sent; the result comes with PduR_DoIPTxConfirmation.
  TrySendChannel(*rec, ch);
  return E_OK;
}

// Cancelling is not supported; the interface services are not used.
Std_ReturnType DoIP_TpCancelTransmit(PduIdType DoIPPduRTxId) {
  if (DoIP_Initialized == FALSE) {
    ReportError(DOIP_TPCANCELTRANSMIT_SID, DOIP_E_UNINIT);
  } else if (DoIPPduRTxId >= Cfg().channelSize) {
    ReportError(DOIP_TPCANCELTRANSMIT_SID, DOIP_E_INVALID_PDU_SDU_ID);
  } else {
    // Even a valid channel is refused with an error report, and a running transmission is left
    // untouched.
    ReportError(DOIP_TPCANCELTRANSMIT_SID, DOIP_E_NO_RESOURCE);
  }
  return E_NOT_OK;
}

Std_ReturnType DoIP_TpCancelReceive(PduIdType DoIPPduRRxId) {
  if (DoIP_Initialized == FALSE) {
    ReportError(DOIP_TPCANCELRECEIVE_SID, DOIP_E_UNINIT);
  } else if (DoIPPduRRxId >= Cfg().channelSize) {
    ReportError(DOIP_TPCANCELRECEIVE_SID, DOIP_E_INVALID_PDU_SDU_ID);
  } else {
    // Valid identifiers end here as well, and the reception in progress goes on.
    ReportError(DOIP_TPCANCELRECEIVE_SID, DOIP_E_NO_RESOURCE);
  }
  return E_NOT_OK;
}

// The pointer is checked before the identifier, so a call with both wrong reports
// DOIP_E_PARAM_POINTER. Nothing is sent in any case.
Std_ReturnType DoIP_IfTransmit(PduIdType id, const PduInfoType* info) {
  if (DoIP_Initialized == FALSE) {
    ReportError(DOIP_IFTRANSMIT_SID, DOIP_E_UNINIT);
  } else if (info == nullptr) {
    ReportError(DOIP_IFTRANSMIT_SID, DOIP_E_PARAM_POINTER);
  } else if (id >= Cfg().channelSize) {
    ReportError(DOIP_IFTRANSMIT_SID, DOIP_E_INVALID_PDU_SDU_ID);
  } else {
    ReportError(DOIP_IFTRANSMIT_SID, DOIP_E_NO_RESOURCE);
  }
  return E_NOT_OK;
}

Std_ReturnType DoIP_IfCancelTransmit(PduIdType id) {
  if (DoIP_Initialized == FALSE) {
    ReportError(DOIP_IFCANCELTRANSMIT_SID, DOIP_E_UNINIT);
  } else if (id >= Cfg().channelSize) {
    ReportError(DOIP_IFCANCELTRANSMIT_SID, DOIP_E_INVALID_PDU_SDU_ID);
  } else {
    ReportError(DOIP_IFCANCELTRANSMIT_SID, DOIP_E_NO_RESOURCE);
  }
  return E_NOT_OK;
}

}  // extern "C"
