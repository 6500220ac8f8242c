// Recording fakes around the socket adaptor: the TCP/IP socket services
// (which pull data through SoAd_CopyTxData as the stack does and raise the
// UDP closed event inside TcpIp_Close), and DoIP, service discovery and XCP
// as upper layers. The router is real; its own neighbours are the shared
// recording fakes (comfake).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ComStack_Types.h"

namespace soadfake {

struct Call {
  std::string fn;
  uint32_t a = 0, b = 0, c = 0;  // socket or handle, then the call's scalars
  std::vector<uint8_t> data;
};

void Reset();
const std::vector<Call>& Calls();
std::vector<Call> Of(const std::string& fn);
// "fn(a)" of every call in order, for short expectations.
std::vector<std::string> Names();

// The named TCP/IP service refuses its next n calls (-1: all).
void Refuse(const std::string& fn, int n = 1);
// TcpIp_Close reports a TCP socket's end from inside the call as the TCP
// module does: a listening socket CLOSED, an aborted connection RESET (a
// connection closed gracefully ends later, by the test's event).
void TcpEventsInClose(bool on);
// TCP/IP pulls data in chunks of this many bytes (0: all at once).
void SetCopyChunk(uint16_t n);
// DoIP's TP upper layer: the free buffer it reports, first to the query and
// then after each copy (0 once the list ends).
void SetRxBufferOffers(std::vector<uint16_t> offers);
void SetStartOfReception(BufReq_ReturnType r);
// The response DoIP's TP transmission copies.
void SetTxData(std::vector<uint8_t> data);
std::vector<uint8_t> RxCopied();
// A trigger-transmit upper layer writing n bytes of 0x5A and reporting n.
Std_ReturnType TriggerTransmit(PduIdType id, PduInfoType* info);
void SetTriggerLength(uint16_t n);

}  // namespace soadfake
