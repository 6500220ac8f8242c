// Diagnostics over IP on TCP: the two TCP records, the socket adaptor's TP
// callbacks, the reading of the stream, the transmitter, the timers and the
// alive check. Routing activation is DoIP_Ra.cpp, diagnostic messages
// DoIP_Diag.cpp.
//
// The stream is read as a stream: a message may begin anywhere in a piece
// and its header, address bytes and short payload are gathered in the
// record's buffer across pieces. The buffer size reported to the socket
// adaptor is always what the next step takes (the rest of a header, of a
// short message, the router's room, the payload still to skip), so a piece
// never runs past the point where an answer gets prepared; while an answer
// waits in the buffer the size is 0 and the adaptor leaves the rest of the
// stream unacknowledged until the answer is sent.
#include <cstring>

#include "DoIP_Prv.h"
#include "Os.h"
#include "PduR.h"
#include "SoAd.h"
#include "vecu_ByteOrder.h"

extern "C" {
DoIP_Type_TCPConnection DoIP_TCPConnection[DOIP_NUM_TCP_RECORDS];
}

namespace doip {
namespace {

// Skip count that is never decremented: the rest of the stream is swallowed until the connection
// closes.
constexpr uint32 kSkipAll = 0xFFFFFFFFu;
// Header of 8 bytes plus the 2 byte source address.
constexpr uint8 kAliveCheckResponseLength = 10u;
// Header of 8 bytes plus source and target address of 2 bytes each; the diagnostic data starts at
// this offset.
constexpr uint8 kDiagAddressEnd = 12u;
constexpr uint8 kMaxEcho = 8u;

bool Initialised(uint8 sid) {
  if (DoIP_Initialized == FALSE) {
    ReportError(sid, DOIP_E_UNINIT);
    return false;
  }
  return true;
}

// PDU ids are also connection indices, with the UDP connections first. With 3 UDP connections out
// of 5, only ids 3 and 4 pass.
bool TcpPduId(uint8 sid, PduIdType id) {
  if (id < Cfg().udpConnSize || id >= Cfg().connSize) {
    ReportError(sid, DOIP_E_INVALID_PDU_SDU_ID);
    return false;
  }
  return true;
}

// Checked by the two copy callbacks but not by the indication and confirmation callbacks, so
// transfers can still be finished after the line went inactive.
bool LineActive(uint8 sid) {
  if (DoIP_ActivationLineStatus != DOIP_ACTIVATIONLINE_ACTIVE) {
    ReportError(sid, DOIP_E_ACTIVATION_LINE);
    return false;
  }
  return true;
}

// A free record carries DOIP_NO_INDEX, so looking up that value would return a free record rather
// than null.
DoIP_Type_TCPConnection* RecordOf(uint16 connIdx) {
  for (DoIP_Type_TCPConnection& r : DoIP_TCPConnection) {
    if (r.connIdx == connIdx) return &r;
  }
  return nullptr;
}

// The channel is set to DOIP_NO_INDEX and not 0, because 0 is a valid channel index.
void ResetMachine(DoIP_Type_TCPConnectionStatemachine& m) { m = {0u, 0u, 0u, DOIP_NO_INDEX, 0u}; }

// Leaves connIdx alone; callers set it afterwards to the new connection or to DOIP_NO_INDEX.
void ClearRecord(DoIP_Type_TCPConnection& rec) {
  rec.timerInactivity = 0u;
  rec.payloadCounter = 0u;
  rec.aliveCheck = {};
  RaClear(rec);
  ResetMachine(rec.TX);
  ResetMachine(rec.RX);
  std::memset(rec.buffer, 0, sizeof rec.buffer);
  rec.rxFill = 0u;
  rec.rxSkip = 0u;
}

// Bytes the message being gathered needs in the buffer, once its header is
// there and accepted.
uint32 GatherLength(const DoIP_Type_TCPConnection& rec) {
  switch (rec.RX.payloadType) {
    case DOIP_PT_ROUTING_ACTIVATION_REQ:
      return DOIP_HEADER_LENGTH + rec.RX.payloadLength;
    case DOIP_PT_ALIVE_CHECK_RES:
      return kAliveCheckResponseLength;
    default: {
      // Diagnostic message: addresses and the first data bytes (the echo
      // and what the router sees at its start of reception).
      const uint32 data = rec.RX.payloadLength - 4u;
      return kDiagAddressEnd + (data < kMaxEcho ? data : kMaxEcho);
    }
  }
}

// What the stream can take now.
uint32 Room(const DoIP_Type_TCPConnection& rec) {
  // Skipping goes before the receive state, so a refused payload keeps draining even while its
  // NACK is waiting to be sent.
  if (rec.rxSkip != 0u) return rec.rxSkip;
  switch (rec.RX.state) {
    case DOIP_RX_IDLE:
    case DOIP_RX_RECEIVING:
      // Offers no more than the rest of the header, since the message's length is unknown until
      // all 8 bytes are there. With 5 bytes gathered this gives 3.
      if (rec.rxFill < DOIP_HEADER_LENGTH) return DOIP_HEADER_LENGTH - rec.rxFill;
      return GatherLength(rec) - rec.rxFill;
    case DOIP_RX_DIAG_DATA: {
      const uint32 left = rec.RX.payloadLength - 4u - rec.payloadCounter;
      // For reception, lastKnownBufferSize is the router's room. If it is 0 the sender has to wait
      // although data is still due.
      return left < rec.RX.lastKnownBufferSize ? left : rec.RX.lastKnownBufferSize;
    }
    default:
      // An answer is waiting or being sent from the record's buffer, so nothing may be written
      // there.
      return 0u;
  }
}

// The header in the buffer is complete.
BufReq_ReturnType OnHeader(DoIP_Type_TCPConnection& rec) {
  const uint8 code = CheckHeader(rec.buffer, Transport::kTcp);
  rec.RX.payloadType = vecu::ReadBe16(rec.buffer + 2);
  rec.RX.payloadLength = vecu::ReadBe32(rec.buffer + 4);
  if (code != kHeaderOk) {
    // The refused message's payload is skipped as it arrives; after a
    // wrong pattern or a wrong length nothing further on the stream can be
    // trusted and the connection closes once the NACK is sent.
    const bool closes = code == DOIP_NACK_INCORRECT_PATTERN || code == DOIP_NACK_INVALID_PAYLOAD_LENGTH;
    rec.rxSkip = closes ? kSkipAll : rec.RX.payloadLength;
    // The NACK is built in the same buffer that held the header, so the gathered bytes are given
    // up first.
    rec.rxFill = 0u;
    PrepareNack(rec, code);
    // OK although the message is refused: the stream goes on. Consume notices from the changed
    // receive state that there is nothing to gather.
    return BUFREQ_OK;
  }
  if (rec.RX.payloadType == DOIP_PT_ROUTING_ACTIVATION_REQ &&
      rec.routingActivation.routingActivationState != DOIP_RA_IDLE) {
    // A new request while the previous one is still being answered.
    return BUFREQ_E_NOT_OK;
  }
  return BUFREQ_OK;
}

// The message gathered in the buffer is complete.
BufReq_ReturnType OnMessage(DoIP_Type_TCPConnection& rec) {
  // Reset before the message is handled, so that the next one starts at the beginning of the
  // buffer.
  rec.rxFill = 0u;
  switch (rec.RX.payloadType) {
    case DOIP_PT_ROUTING_ACTIVATION_REQ: {
      DoIP_Type_RoutingActivation& ra = rec.routingActivation;
      // Zeroing first matters for a request without the optional OEM bytes: HandleRequest copies 4
      // bytes from offset 15 in any case and then reads zeros.
      std::memset(ra.routingActivationBuffer, 0, sizeof ra.routingActivationBuffer);
      std::memcpy(ra.routingActivationBuffer, rec.buffer, DOIP_HEADER_LENGTH + rec.RX.payloadLength);
      ra.routingActivationRequestSA = vecu::ReadBe16(rec.buffer + 8);
      // Only hands the request over; RaStep evaluates it in the next main step. Until the
      // activation is idle again, OnHeader refuses further requests on this connection.
      ra.routingActivationState = DOIP_RA_REQUEST;
      rec.RX.state = DOIP_RX_IDLE;
      return BUFREQ_OK;
    }
    case DOIP_PT_ALIVE_CHECK_RES: {
      const uint8 raState = rec.routingActivation.routingActivationState;
      if (raState != DOIP_RA_IDLE && raState != DOIP_RA_RESPONSE_SENDING) {
        // Reported only; the alive check response is still taken.
        ReportError(DOIP_SOADTPCOPYRXDATA_SID, DOIP_E_UNEXPECTED_STATE);
      }
      // Only the address is kept. AliveCheckStep compares it with the registered one in the main
      // step.
      rec.aliveCheck.aliveCheckBuffer[8] = rec.buffer[8];
      rec.aliveCheck.aliveCheckBuffer[9] = rec.buffer[9];
      rec.aliveCheck.aliveCheckState = DOIP_AC_RESPONSE;
      rec.RX.state = DOIP_RX_IDLE;
      return BUFREQ_OK;
    }
    default:
      return DiagStart(rec);
  }
}

// Takes `length` bytes, at most Room(rec).
BufReq_ReturnType Consume(DoIP_Type_TCPConnection& rec, const uint8* data, uint32 length) {
  if (rec.rxSkip != 0u) {
    // Can't go below zero, because the caller never passes more than Room, which is the skip count
    // itself here.
    if (rec.rxSkip != kSkipAll) rec.rxSkip -= length;
    return BUFREQ_OK;
  }
  switch (rec.RX.state) {
    case DOIP_RX_IDLE:
    case DOIP_RX_RECEIVING: {
      rec.RX.state = DOIP_RX_RECEIVING;
      // Tells whether this piece could have completed the header. As Room stops at byte 8, one
      // call never spans header and body, and OnHeader runs once per message.
      const uint8 before = rec.rxFill;
      std::memcpy(rec.buffer + rec.rxFill, data, length);
      rec.rxFill = static_cast<uint8>(rec.rxFill + length);
      if (before < DOIP_HEADER_LENGTH) {
        if (rec.rxFill < DOIP_HEADER_LENGTH) return BUFREQ_OK;
        const BufReq_ReturnType r = OnHeader(rec);
        // A refused header has moved the state to response ready, and GatherLength must not be
        // asked about such a message.
        if (r != BUFREQ_OK || rec.RX.state != DOIP_RX_RECEIVING) return r;
      }
      return rec.rxFill == GatherLength(rec) ? OnMessage(rec) : BUFREQ_OK;
    }
    case DOIP_RX_DIAG_DATA:
      return DiagData(rec, data, length);
    default:
      return BUFREQ_E_NOT_OK;
  }
}

// Carries one alive check from requested to prepared and handed; the transmit confirmation then
// starts the timer. Request and send can happen in the same step, and a busy transmitter leaves
// the state at prepared for the next one.
void AliveCheckStep(DoIP_Type_TCPConnection& rec) {
  DoIP_Type_AliveCheck& ac = rec.aliveCheck;
  if (ac.aliveCheckState == DOIP_AC_REQUESTED) {
    PutHeader(ac.aliveCheckBuffer, DOIP_PT_ALIVE_CHECK_REQ, 0u);
    ac.aliveCheckState = DOIP_AC_PREPARED;
  }
  if (ac.aliveCheckState == DOIP_AC_PREPARED) {
    const uint16 idx = rec.connIdx;
    if (TcpSend(rec, DOIP_NO_INDEX, ac.aliveCheckBuffer, false) && rec.connIdx == idx) {
      ac.aliveCheckState = DOIP_AC_HANDED;
    }
  } else if (ac.aliveCheckState == DOIP_AC_RESPONSE) {
    // The answer must name the address registered on this connection. Any other address closes it,
    // just as a missing answer does when the timer runs out.
    if (SaRegistered(rec, vecu::ReadBe16(ac.aliveCheckBuffer + 8))) {
      ac.aliveCheckTimer = 0u;
      ac.aliveCheckState = DOIP_AC_IDLE;
      RestartInactivity(rec);
    } else {
      CloseRecordConnection(rec);
    }
  }
}

// Both timers count main steps and 0 means stopped: a timer set to 3 closes the connection in the
// third step. The return after the first close keeps the inactivity timer from closing the same
// connection again.
void Timers(DoIP_Type_TCPConnection& rec) {
  if (rec.aliveCheck.aliveCheckTimer != 0u && --rec.aliveCheck.aliveCheckTimer == 0u) {
    CloseRecordConnection(rec);
    return;
  }
  if (rec.timerInactivity != 0u && --rec.timerInactivity == 0u) CloseRecordConnection(rec);
}

void MessageHandling(DoIP_Type_TCPConnection& rec) {
  if (rec.RX.state == DOIP_RX_RESPONSE_READY) {
    const uint16 idx = rec.connIdx;
    // Sends the NACK or acknowledgement waiting in the buffer. If the transmitter is busy, the
    // state stays ready and the step is repeated.
    if (TcpSend(rec, DOIP_NO_INDEX, rec.buffer, false) && rec.connIdx == idx) {
      rec.RX.state = DOIP_RX_RESPONSE_SENDING;
    }
  }
  // Asked again because a failed send above may have closed the connection.
  if (RecordActive(rec)) DiagTrySend(rec);
}

// Messages are not copied when handed over; the socket adaptor's copy calls read from these
// buffers, so they must stay unchanged until the confirmation. Diagnostic messages don't come
// through here but through DiagCopyTx.
const uint8* TxSource(DoIP_Type_TCPConnection& rec) {
  switch (rec.TX.payloadType) {
    case DOIP_PT_ALIVE_CHECK_REQ:
      return rec.aliveCheck.aliveCheckBuffer;
    case DOIP_PT_ROUTING_ACTIVATION_RES:
      return rec.routingActivation.routingActivationBuffer;
    case DOIP_PT_GENERIC_NACK:
    case DOIP_PT_DIAG_ACK:
    case DOIP_PT_DIAG_NACK:
      return rec.buffer;
    default:
      return nullptr;
  }
}

}  // namespace

// Overwrites whatever was gathered in the record's buffer. The response ready state then stops
// reception, apart from bytes still to be skipped, until the NACK is confirmed.
void PrepareNack(DoIP_Type_TCPConnection& rec, uint8 code) {
  PutHeader(rec.buffer, DOIP_PT_GENERIC_NACK, 1u);
  rec.buffer[DOIP_HEADER_LENGTH] = code;
  rec.RX.state = DOIP_RX_RESPONSE_READY;
}

// Has no effect before routing is active, so traffic without an activation can't prolong the time
// given by TcpOpen.
void RestartInactivity(DoIP_Type_TCPConnection& rec) {
  if (RoutingValid(rec, rec.routingActivation.routingActivationSA)) rec.timerInactivity = DOIP_INACTIVITY_TIMER;
}

void CloseRecordConnection(DoIP_Type_TCPConnection& rec) {
  if (rec.connIdx != DOIP_NO_INDEX) CloseConnection(rec.connIdx, false);
}

void RequestAliveCheck(DoIP_Type_TCPConnection& rec) {
  // A check already under way is left as it is, so asking twice neither sends a second request nor
  // restarts the timer.
  if (rec.aliveCheck.aliveCheckState == DOIP_AC_IDLE) rec.aliveCheck.aliveCheckState = DOIP_AC_REQUESTED;
}

// False means only that the transmitter is busy and the caller should try again. True also covers
// a failed transmission, which has been dealt with here: a diagnostic channel is released, any
// other message closes the connection. Callers therefore compare connIdx afterwards.
bool TcpSend(DoIP_Type_TCPConnection& rec, uint16 channel, const uint8* message, bool diagnostic) {
  // Test and reservation must be one step, or two contexts could both find the transmitter idle
  // and use it.
  Os_SuspendAllInterrupts();
  if (rec.TX.state != DOIP_TX_IDLE) {
    Os_ResumeAllInterrupts();
    return false;
  }
  rec.TX.state = DOIP_TX_RESERVED;
  Os_ResumeAllInterrupts();
  if (rec.TX.channelIndex != DOIP_NO_INDEX) ReportError(DOIP_TCPCONNECTION_SID, DOIP_E_UNEXPECTED_STATE);
  rec.TX.channelIndex = channel;
  rec.TX.payloadType = vecu::ReadBe16(message + 2);
  rec.TX.payloadLength = vecu::ReadBe32(message + 4);
  // For transmission this field counts the bytes already copied out, header included.
  rec.TX.lastKnownBufferSize = 0u;
  // Set before the call to the socket adaptor, because DoIP_SoAdTpCopyTxData accepts the first
  // copy request only in this state.
  rec.TX.state = DOIP_TX_HANDED;
  // The header's length field leaves out the header itself, hence the 8 bytes more: a 13 byte
  // routing activation payload is sent as 21.
  PduInfoType info = {const_cast<uint8*>(message), static_cast<PduLengthType>(rec.TX.payloadLength + 8u)};
  if (SoAd_TpTransmit(Cfg().conn[rec.connIdx].txPduId, &info) != E_OK) {
    rec.TX.state = DOIP_TX_IDLE;
    if (diagnostic) {
      ReleaseChannel(rec, channel, E_NOT_OK);
    } else {
      rec.TX.channelIndex = DOIP_NO_INDEX;
      CloseRecordConnection(rec);
    }
  }
  return true;
}

void TcpInit() {
  for (DoIP_Type_TCPConnection& r : DoIP_TCPConnection) {
    ClearRecord(r);
    // Needed since 0 could be taken for a connection index; only DOIP_NO_INDEX marks a record as
    // free.
    r.connIdx = DOIP_NO_INDEX;
  }
  DiagInit();
}

void TcpOpen(uint16 idx) {
  for (DoIP_Type_TCPConnection& r : DoIP_TCPConnection) {
    // Besides a free record, one whose connection is no longer active, or which already belongs to
    // this index, is taken over and cleared.
    if (r.connIdx == DOIP_NO_INDEX || !IsConnectionActive(r.connIdx) || r.connIdx == idx) {
      ClearRecord(r);
      // Started without any activation, so a tester that connects and never activates routing is
      // closed when it runs out.
      r.timerInactivity = DOIP_INACTIVITY_TIMER;
      r.connIdx = idx;
      ++DoIP_NumOfActiveTCPConnections;
      return;
    }
  }
  ReportError(DOIP_TCPCONNECTION_SID, DOIP_E_NO_RESOURCE);
}

void TcpClose(uint16 idx) {
  DoIP_Type_TCPConnection* rec = RecordOf(idx);
  if (rec != nullptr) {
    // A request still streaming ends for the router too, and responses
    // reserved for this connection's tester are given back: nothing else
    // would ever confirm them.
    if (rec->RX.state == DOIP_RX_DIAG_DATA && rec->RX.channelIndex < Cfg().channelSize) {
      const PduIdType rx = Cfg().channel[rec->RX.channelIndex].pduRRxPdu;
      if (rx != DOIP_NO_INDEX) PduR_DoIPRxIndication(rx, E_NOT_OK);
    }
    ReleaseChannel(*rec, rec->TX.channelIndex, E_NOT_OK);
    // The registered address links channels to this connection, so this has to come before
    // ClearRecord, which wipes it. Without a registration there is no address to compare.
    if ((rec->routingActivation.routingActivationStatus & DOIP_RA_REGISTERED) != 0u) {
      for (uint16 c = 0; c < Cfg().channelSize; ++c) {
        if (Cfg().tester[Cfg().channel[c].testerIndex].testerSA == rec->routingActivation.routingActivationSA &&
            (DoIP_Channel[c].txState == DOIP_CH_RESERVED || DoIP_Channel[c].txState == DOIP_CH_READY)) {
          ReleaseChannel(*rec, c, E_NOT_OK);
        }
      }
    }
    ClearRecord(*rec);
    rec->connIdx = DOIP_NO_INDEX;
  }
  // Keeps the unsigned counter from wrapping below 0 when a close comes without a counted open.
  if (DoIP_NumOfActiveTCPConnections == 0u) {
    ReportError(DOIP_TCPCONNECTION_SID, DOIP_E_INVALID_INDEX);
  } else {
    --DoIP_NumOfActiveTCPConnections;
  }
}

// Each stage runs for both records before the next begins. Expired connections go first;
// activation comes before the alive check, so a check requested on the other record is sent in the
// same step. As a record has one transmitter, the order also ranks activation responses before
// alive checks and messages. RecordActive is asked in each loop, since any stage may close a
// connection.
void TcpMainStep() {
  for (DoIP_Type_TCPConnection& r : DoIP_TCPConnection) {
    if (RecordActive(r)) Timers(r);
  }
  for (DoIP_Type_TCPConnection& r : DoIP_TCPConnection) {
    if (RecordActive(r)) RaStep(r);
  }
  for (DoIP_Type_TCPConnection& r : DoIP_TCPConnection) {
    if (RecordActive(r)) AliveCheckStep(r);
  }
  for (DoIP_Type_TCPConnection& r : DoIP_TCPConnection) {
    if (RecordActive(r)) MessageHandling(r);
  }
}

}  // namespace doip

using namespace doip;

extern "C" {

BufReq_ReturnType DoIP_SoAdTpStartOfReception(PduIdType RxPduId, const PduInfoType* PduInfoPtr,
                                              PduLengthType TpSduLength, PduLengthType* BufferSizePtr) {
  (void)PduInfoPtr;
  constexpr uint8 sid = DOIP_SOADTPSTARTOFRECEPTION_SID;
  if (!Initialised(sid)) return BUFREQ_E_NOT_OK;
  if (BufferSizePtr == nullptr) {
    ReportError(sid, DOIP_E_PARAM_POINTER);
    return BUFREQ_E_NOT_OK;
  }
  // The socket adaptor opens the stream with length 0: the stream's length
  // is unknown.
  if (TpSduLength != 0u) {
    ReportError(sid, DOIP_E_INVALID_PARAMETER);
    return BUFREQ_E_NOT_OK;
  }
  if (!TcpPduId(sid, RxPduId)) return BUFREQ_E_NOT_OK;
  DoIP_Type_TCPConnection* rec = RecordOf(RxPduId);
  if (rec == nullptr) return BUFREQ_E_NOT_OK;
  Os_SuspendAllInterrupts();
  // A new stream is refused while a message is partly received or an answer is still waiting.
  const bool idle = rec->RX.state == DOIP_RX_IDLE;
  Os_ResumeAllInterrupts();
  if (!idle) return BUFREQ_E_NOT_OK;
  *BufferSizePtr = DOIP_RX_BUFFER_SIZE;
  return BUFREQ_OK;
}

BufReq_ReturnType DoIP_SoAdTpCopyRxData(PduIdType RxPduId, const PduInfoType* PduInfoPtr,
                                        PduLengthType* BufferSizePtr) {
  constexpr uint8 sid = DOIP_SOADTPCOPYRXDATA_SID;
  if (!Initialised(sid)) return BUFREQ_E_NOT_OK;
  // Length 0 with a null data pointer is allowed: it copies nothing and just asks for the current
  // room.
  if (PduInfoPtr == nullptr || BufferSizePtr == nullptr ||
      (PduInfoPtr->SduLength != 0u && PduInfoPtr->SduDataPtr == nullptr)) {
    ReportError(sid, DOIP_E_PARAM_POINTER);
    return BUFREQ_E_NOT_OK;
  }
  if (!TcpPduId(sid, RxPduId) || !LineActive(sid)) return BUFREQ_E_NOT_OK;
  DoIP_Type_TCPConnection* rec = RecordOf(RxPduId);
  if (rec == nullptr) return BUFREQ_E_NOT_OK;
  const uint8* data = PduInfoPtr->SduDataPtr;
  uint32 left = PduInfoPtr->SduLength;
  BufReq_ReturnType r = BUFREQ_OK;
  // Cuts the piece at the points where Room changes. A 23 byte piece holding a 15 byte routing
  // activation request and the next header is taken as 8, 7 and 8 bytes.
  while (left != 0u && r == BUFREQ_OK) {
    const uint32 room = Room(*rec);
    if (room == 0u) {
      // More than was offered: an answer waits and cannot take it.
      r = BUFREQ_E_NOT_OK;
      break;
    }
    const uint32 take = left < room ? left : room;
    r = Consume(*rec, data, take);
    data += take;
    left -= take;
  }
  if (r == BUFREQ_OK) {
    // Asked again after consuming, as the state may have changed. The value is capped at
    // DOIP_RX_BUFFER_SIZE, which matters for long skips such as kSkipAll.
    const uint32 room = Room(*rec);
    *BufferSizePtr = static_cast<PduLengthType>(room < DOIP_RX_BUFFER_SIZE ? room : DOIP_RX_BUFFER_SIZE);
  }
  return r;
}

void DoIP_SoAdTpRxIndication(PduIdType RxPduId, Std_ReturnType Result) {
  constexpr uint8 sid = DOIP_SOADTPRXINDICATION_SID;
  if (!Initialised(sid)) return;
  if (Result != E_OK && Result != E_NOT_OK) {
    ReportError(sid, DOIP_E_INVALID_PARAMETER);
    return;
  }
  if (!TcpPduId(sid, RxPduId)) return;
  DoIP_Type_TCPConnection* rec = RecordOf(RxPduId);
  // Only a diagnostic message being streamed has a receiver to inform; in the other states there
  // is nothing to end.
  if (rec == nullptr || rec->RX.state != DOIP_RX_DIAG_DATA) return;
  // Also filters out DOIP_NO_INDEX, so the channel table is not read without a channel.
  if (rec->RX.channelIndex < Cfg().channelSize) {
    const PduIdType rx = Cfg().channel[rec->RX.channelIndex].pduRRxPdu;
    if (rx != DOIP_NO_INDEX) PduR_DoIPRxIndication(rx, Result);
  }
  rec->RX.state = DOIP_RX_IDLE;
  rec->RX.channelIndex = DOIP_NO_INDEX;
}

BufReq_ReturnType DoIP_SoAdTpCopyTxData(PduIdType TxPduId, const PduInfoType* PduInfoPtr, RetryInfoType* Retry,
                                        PduLengthType* AvailableDataPtr) {
  constexpr uint8 sid = DOIP_SOADTPCOPYTXDATA_SID;
  if (!Initialised(sid)) return BUFREQ_E_NOT_OK;
  if (PduInfoPtr == nullptr || AvailableDataPtr == nullptr ||
      (PduInfoPtr->SduLength != 0u && PduInfoPtr->SduDataPtr == nullptr)) {
    ReportError(sid, DOIP_E_PARAM_POINTER);
    return BUFREQ_E_NOT_OK;
  }
  // Data can't be sent again from an earlier position; the copy position only moves forward.
  if (Retry != nullptr) {
    ReportError(sid, DOIP_E_INVALID_PARAMETER);
    return BUFREQ_E_NOT_OK;
  }
  if (!TcpPduId(sid, TxPduId) || !LineActive(sid)) return BUFREQ_E_NOT_OK;
  DoIP_Type_TCPConnection* rec = RecordOf(TxPduId);
  if (rec == nullptr) return BUFREQ_E_NOT_OK;
  DoIP_Type_TCPConnectionStatemachine& tx = rec->TX;
  const uint32 total = tx.payloadLength + 8u;
  if (tx.state == DOIP_TX_HANDED) {
    // The first call after the hand-over must have length 0. It copies nothing, reports the full
    // length and opens the copying phase.
    if (PduInfoPtr->SduLength != 0u) {
      ReportError(sid, DOIP_E_INVALID_INDEX);
      return BUFREQ_E_NOT_OK;
    }
    *AvailableDataPtr = static_cast<PduLengthType>(total);
    tx.state = DOIP_TX_COPYING;
    return BUFREQ_OK;
  }
  if (tx.state != DOIP_TX_COPYING) return BUFREQ_E_NOT_OK;
  if (tx.payloadType == DOIP_PT_DIAGNOSTIC_MESSAGE) return DiagCopyTx(*rec, PduInfoPtr, Retry, AvailableDataPtr);
  const uint8* src = TxSource(*rec);
  if (src == nullptr) {
    ReportError(sid, DOIP_E_INVALID_INDEX);
    return BUFREQ_E_NOT_OK;
  }
  const uint32 n = PduInfoPtr->SduLength;
  // Refuses a request past the end of the message as a whole instead of copying a part. Of 21
  // bytes, copies of 16 and 5 fit, while a second 16 is refused with the position unchanged.
  if (tx.lastKnownBufferSize + n > total) return BUFREQ_E_NOT_OK;
  // The data pointer may be null when the length is 0, so memcpy is left out then.
  if (n != 0u) std::memcpy(PduInfoPtr->SduDataPtr, src + tx.lastKnownBufferSize, n);
  tx.lastKnownBufferSize += n;
  if (tx.lastKnownBufferSize == total) tx.state = DOIP_TX_COPIED;
  *AvailableDataPtr = static_cast<PduLengthType>(total - tx.lastKnownBufferSize);
  return BUFREQ_OK;
}

void DoIP_SoAdTpTxConfirmation(PduIdType TxPduId, Std_ReturnType Result) {
  constexpr uint8 sid = DOIP_SOADTPTXCONFIRMATION_SID;
  if (!Initialised(sid)) return;
  if (Result != E_OK && Result != E_NOT_OK) {
    ReportError(sid, DOIP_E_INVALID_PARAMETER);
    return;
  }
  if (!TcpPduId(sid, TxPduId)) return;
  DoIP_Type_TCPConnection* rec = RecordOf(TxPduId);
  if (rec == nullptr) return;
  // Reported only: the clean-up below still runs, otherwise the transmitter would stay occupied.
  if (rec->TX.state != DOIP_TX_COPIED) ReportError(sid, DOIP_E_UNEXPECTED_STATE);
  RestartInactivity(*rec);
  switch (rec->TX.payloadType) {
    case DOIP_PT_GENERIC_NACK: {
      const uint8 code = rec->buffer[DOIP_HEADER_LENGTH];
      // The code is read back from the buffer, which reception leaves untouched while the NACK is
      // out. After these two codes the stream can't be followed any more, so the connection
      // closes.
      if (code == DOIP_NACK_INCORRECT_PATTERN || code == DOIP_NACK_INVALID_PAYLOAD_LENGTH) {
        CloseRecordConnection(*rec);
      } else {
        // Reopens the stream. If part of the refused payload is still to be skipped, Room offers
        // that before a new header.
        rec->RX.state = DOIP_RX_IDLE;
        rec->TX.state = DOIP_TX_IDLE;
        rec->TX.channelIndex = DOIP_NO_INDEX;
      }
      break;
    }
    case DOIP_PT_ROUTING_ACTIVATION_RES:
      RaTxConfirmation(*rec);
      break;
    case DOIP_PT_ALIVE_CHECK_REQ:
      // Time for the answer runs from the confirmed sending, not from the request, so waiting for
      // a busy transmitter doesn't shorten it.
      rec->aliveCheck.aliveCheckTimer = DOIP_ALIVE_CHECK_TIMER;
      rec->aliveCheck.aliveCheckState = DOIP_AC_WAITING;
      rec->TX.state = DOIP_TX_IDLE;
      rec->TX.channelIndex = DOIP_NO_INDEX;
      break;
    case DOIP_PT_DIAGNOSTIC_MESSAGE:
      // Passes the result on with the release of the channel, so this must come while channelIndex
      // still names it.
      ReleaseChannel(*rec, rec->TX.channelIndex, Result);
      rec->TX.state = DOIP_TX_IDLE;
      break;
    case DOIP_PT_DIAG_ACK:
    case DOIP_PT_DIAG_NACK:
      DiagAckTxConfirmation(*rec);
      break;
    default:
      ReportError(sid, DOIP_E_INVALID_INDEX);
      break;
  }
}

}  // extern "C"
