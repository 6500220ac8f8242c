/*
 * Fakes the TCP/IP stack below SoAd and the DoIP, Sd and Xcp layers above it, so a test can drive
 * SoAd and inspect what it calls. Fakes append to one shared, ordered call log and answer from
 * file-level settings that a test scripts through the soadfake functions. Some fakes call back
 * into SoAd before they return: transmits without a data pointer pull their bytes, and closes can
 * report socket events. State outlives a test case, so Reset has to run before each scenario that
 * expects defaults.
 */
#include "SoAdFakes.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "DoIP.h"
#include "Sd.h"
#include "SoAd.h"
#include "TcpIp.h"
#include "Xcp.h"

namespace soadfake {
namespace {

std::vector<Call> g_calls;
// Refusals left per function name: positive counts down, zero accepts, negative refuses until
// changed.
std::map<std::string, int> g_refuse;
uint16_t g_chunk = 0;
// TCP ids count up from 0 and UDP ids from 100. TcpIp_Close tells the protocols apart by that
// boundary alone, so a scenario must open fewer than 100 TCP sockets between resets.
uint16_t g_nextTcp = 0, g_nextUdp = 100;
std::vector<uint16_t> g_offers;
size_t g_offer = 0;
BufReq_ReturnType g_sor = BUFREQ_OK;
std::vector<uint8_t> g_tx;
size_t g_txPos = 0;
// Bytes from all DoIP_SoAdTpCopyRxData calls joined together, so a test can check a reassembled
// stream regardless of how it was split.
std::vector<uint8_t> g_rx;
uint16_t g_trigger = 0;
bool g_tcpEvents = false;
// TCP sockets that were put into listen state and not yet closed with events on; they decide which
// event a close reports.
std::vector<TcpIp_SocketIdType> g_listening;

// The returned reference is valid only until the next Rec, because push_back may reallocate the
// log. Callers that re-enter SoAd before filling in data must keep an index instead.
Call& Rec(const char* fn, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0) {
  g_calls.push_back({fn, a, b, c, {}});
  return g_calls.back();
}

// Asking uses up one refusal, so a fake should ask once per call. After Refuse("TcpIp_Bind", 2),
// two binds fail, the count reaches 0 and the third succeeds.
bool Refused(const char* fn) {
  auto it = g_refuse.find(fn);
  if (it == g_refuse.end() || it->second == 0) return false;
  if (it->second > 0) --it->second;
  return true;
}

// Once the scripted offers run out, the answer is 0, meaning no buffer space.
uint16_t NextOffer() { return g_offer < g_offers.size() ? g_offers[g_offer++] : 0u; }

// Pulls len bytes through SoAd_CopyTxData into the call's data.
bool Pull(TcpIp_SocketIdType s, uint32_t len, Call& call) {
  std::vector<uint8_t> buf(len);
  uint32_t pos = 0;
  while (pos < len) {
    // A chunk of 0 asks for everything at once. With len 10 and chunk 4 the requests are 4, 4 and
    // 2 bytes.
    const uint32_t n = g_chunk == 0 ? len - pos : std::min<uint32_t>(g_chunk, len - pos);
    // On failure call.data stays empty, so a partly pulled payload never reaches the log.
    if (SoAd_CopyTxData(s, buf.data() + pos, static_cast<uint16>(n)) != BUFREQ_OK) return false;
    pos += n;
  }
  call.data = std::move(buf);
  return true;
}

}  // namespace

void Reset() {
  g_calls.clear();
  g_tcpEvents = false;
  g_listening.clear();
  g_refuse.clear();
  g_chunk = 0;
  g_nextTcp = 0;
  g_nextUdp = 100;
  g_offers.clear();
  g_offer = 0;
  g_sor = BUFREQ_OK;
  g_tx.clear();
  g_txPos = 0;
  g_rx.clear();
  g_trigger = 0;
}
const std::vector<Call>& Calls() { return g_calls; }
std::vector<Call> Of(const std::string& fn) {
  std::vector<Call> out;
  for (const auto& c : g_calls) {
    // These are copies, so they stay usable while further calls are logged, unlike references into
    // Calls().
    if (c.fn == fn) out.push_back(c);
  }
  return out;
}
std::vector<std::string> Names() {
  std::vector<std::string> out;
  // Only the first argument is shown, for example "TcpIp_Close(100)", which keeps expected call
  // sequences short.
  for (const auto& c : g_calls) out.push_back(c.fn + "(" + std::to_string(c.a) + ")");
  return out;
}
void Refuse(const std::string& fn, int n) { g_refuse[fn] = n; }
void TcpEventsInClose(bool on) { g_tcpEvents = on; }
void SetCopyChunk(uint16_t n) { g_chunk = n; }
void SetRxBufferOffers(std::vector<uint16_t> offers) {
  g_offers = std::move(offers);
  // Rewinds so that the new list is served from its first entry.
  g_offer = 0;
}
void SetStartOfReception(BufReq_ReturnType r) { g_sor = r; }
void SetTxData(std::vector<uint8_t> data) {
  g_tx = std::move(data);
  g_txPos = 0;
}
std::vector<uint8_t> RxCopied() { return g_rx; }
void SetTriggerLength(uint16_t n) { g_trigger = n; }
Std_ReturnType TriggerTransmit(PduIdType id, PduInfoType* info) {
  Rec("TriggerTransmit", id, info->SduLength);
  // Writes only what the staging buffer holds; reports what it has.
  const uint16_t room = static_cast<uint16_t>(1612u - 8u);
  // The fill is capped at 1604 bytes, while the reported length is not. With g_trigger at 2000,
  // 1604 bytes are written and 2000 is reported, which lets a test present an oversized PDU.
  std::memset(info->SduDataPtr, 0x5A, std::min(g_trigger, room));
  info->SduLength = g_trigger;
  return E_OK;
}

}  // namespace soadfake

using namespace soadfake;

extern "C" {

// ---- TCP/IP -------------------------------------------------------------------
Std_ReturnType TcpIp_GetSocket(TcpIp_DomainType Domain, TcpIp_ProtocolType Protocol, TcpIp_SocketIdType* SocketIdPtr) {
  if (Refused("TcpIp_GetSocket")) {
    // A refused request uses up no id and leaves SocketIdPtr unwritten; 0xFFFF in the log marks
    // that no socket was handed out.
    Rec("TcpIp_GetSocket", 0xFFFF, Domain, Protocol);
    return E_NOT_OK;
  }
  *SocketIdPtr = Protocol == TCPIP_IPPROTO_TCP ? g_nextTcp++ : g_nextUdp++;
  Rec("TcpIp_GetSocket", *SocketIdPtr, Domain, Protocol);
  return E_OK;
}
Std_ReturnType TcpIp_ChangeParameter(TcpIp_SocketIdType SocketId, TcpIp_ParamIdType ParameterId,
                                     const uint8* ParameterValue) {
  Call& c = Rec("TcpIp_ChangeParameter", SocketId, ParameterId);
  // The receive window is read as a two-byte value and every other parameter as one byte, so a
  // wider parameter needs its own case here.
  c.data.assign(ParameterValue, ParameterValue + (ParameterId == TCPIP_PARAMID_TCP_RXWND_MAX ? 2 : 1));
  return E_OK;
}
Std_ReturnType TcpIp_Bind(TcpIp_SocketIdType SocketId, TcpIp_LocalAddrIdType LocalAddrId, uint16* PortPtr) {
  // Logged before the port is replaced below, so the entry shows the port requested, including 0.
  Rec("TcpIp_Bind", SocketId, LocalAddrId, *PortPtr);
  if (Refused("TcpIp_Bind")) return E_NOT_OK;
  // Port 0 asks the stack to choose; the fake always picks the first port of the dynamic range.
  if (*PortPtr == 0u) *PortPtr = 49152u;
  return E_OK;
}
Std_ReturnType TcpIp_TcpListen(TcpIp_SocketIdType SocketId, uint16 MaxChannels) {
  Rec("TcpIp_TcpListen", SocketId, MaxChannels);
  if (Refused("TcpIp_TcpListen")) return E_NOT_OK;
  g_listening.push_back(SocketId);
  return E_OK;
}
Std_ReturnType TcpIp_TcpConnect(TcpIp_SocketIdType SocketId, const TcpIp_SockAddrType* RemoteAddrPtr) {
  const auto* in = reinterpret_cast<const TcpIp_SockAddrInetType*>(RemoteAddrPtr);
  Rec("TcpIp_TcpConnect", SocketId, in->addr[0], in->port);
  return Refused("TcpIp_TcpConnect") ? E_NOT_OK : E_OK;
}
Std_ReturnType TcpIp_Close(TcpIp_SocketIdType SocketId, boolean Abort) {
  Rec("TcpIp_Close", SocketId, Abort);
  // A refused close is logged but raises no event, and a listening socket stays listed.
  if (Refused("TcpIp_Close")) return E_NOT_OK;
  // The UDP module reports the closed socket from inside the call.
  if (SocketId >= 100u) SoAd_TcpIpEvent(SocketId, TCPIP_UDP_CLOSED);
  // TCP events are opt-in: a listening socket reports closed, any other reports a reset if
  // aborted, and a graceful close of a connection reports nothing.
  if (SocketId < 100u && g_tcpEvents) {
    auto l = std::find(g_listening.begin(), g_listening.end(), SocketId);
    if (l != g_listening.end()) {
      // Removed before the event, since SoAd may re-enter these fakes from the callback and change
      // the list, which would invalidate the iterator.
      g_listening.erase(l);
      SoAd_TcpIpEvent(SocketId, TCPIP_TCP_CLOSED);
    } else if (Abort) {
      SoAd_TcpIpEvent(SocketId, TCPIP_TCP_RESET);
    }
  }
  return E_OK;
}
Std_ReturnType TcpIp_TcpReceived(TcpIp_SocketIdType SocketId, uint16 Length) {
  Rec("TcpIp_TcpReceived", SocketId, Length);
  return E_OK;
}
Std_ReturnType TcpIp_TcpTransmit(TcpIp_SocketIdType SocketId, const uint8* DataPtr, uint32 AvailableLength,
                                 boolean ForceRetrieve) {
  Call& c = Rec("TcpIp_TcpTransmit", SocketId, AvailableLength, ForceRetrieve);
  if (Refused("TcpIp_TcpTransmit")) return E_NOT_OK;
  // With a data pointer the payload is copied directly and SoAd is not called back.
  if (DataPtr != nullptr) {
    c.data.assign(DataPtr, DataPtr + AvailableLength);
    return E_OK;
  }
  // Pulling re-enters SoAd, which may log more calls and move the entries, so the entry is found
  // again by index and c is not used past this point.
  const size_t at = g_calls.size() - 1;
  Call pulled;
  const bool ok = Pull(SocketId, AvailableLength, pulled);
  g_calls[at].data = pulled.data;
  return ok ? E_OK : E_NOT_OK;
}
TcpIp_ReturnType TcpIp_UdpTransmit(TcpIp_SocketIdType SocketId, const uint8* DataPtr,
                                   const TcpIp_SockAddrType* RemoteAddrPtr, uint16 TotalLength) {
  const auto* in = reinterpret_cast<const TcpIp_SockAddrInetType*>(RemoteAddrPtr);
  Rec("TcpIp_UdpTransmit", SocketId, in->addr[0], in->port);
  if (Refused("TcpIp_UdpTransmit")) return TCPIP_E_NOT_OK;
  // Index rather than reference, for the same reason as in TcpIp_TcpTransmit.
  const size_t at = g_calls.size() - 1;
  if (DataPtr != nullptr) {
    g_calls[at].data.assign(DataPtr, DataPtr + TotalLength);
    return TCPIP_OK;
  }
  Call pulled;
  const bool ok = Pull(SocketId, TotalLength, pulled);
  g_calls[at].data = pulled.data;
  return ok ? TCPIP_OK : TCPIP_E_NOT_OK;
}
void TcpIp_WriteU16(uint8* Data_pu8, const uint16 Data_u16) {
  // Network byte order, high byte first: 0x1234 is stored as 0x12, 0x34. Nothing is logged, as
  // this is a plain helper.
  Data_pu8[0] = static_cast<uint8>(Data_u16 >> 8);
  Data_pu8[1] = static_cast<uint8>(Data_u16);
}
Std_ReturnType TcpIp_GetIpAddr(TcpIp_LocalAddrIdType LocalAddrId, TcpIp_SockAddrType* IpAddrPtr, uint8* NetmaskPtr,
                               TcpIp_SockAddrType*) {
  Rec("TcpIp_GetIpAddr", LocalAddrId);
  auto* in = reinterpret_cast<TcpIp_SockAddrInetType*>(IpAddrPtr);
  in->domain = TCPIP_AF_INET;
  in->addr[0] = 0xA030C71Eu;  // 160.48.199.30
  in->port = 0u;
  if (NetmaskPtr != nullptr) *NetmaskPtr = 16u;
  return E_OK;
}
Std_ReturnType TcpIp_GetPhysAddr(TcpIp_LocalAddrIdType LocalAddrId, uint8*) {
  Rec("TcpIp_GetPhysAddr", LocalAddrId);
  return E_OK;
}
Std_ReturnType TcpIp_RequestIpAddrAssignment(TcpIp_LocalAddrIdType LocalAddrId, TcpIp_IpAddrAssignmentType Type,
                                             const TcpIp_SockAddrType*, uint8, const TcpIp_SockAddrType*) {
  Rec("TcpIp_RequestIpAddrAssignment", LocalAddrId, Type);
  return E_OK;
}
Std_ReturnType TcpIp_ReleaseIpAddrAssignment(const TcpIp_LocalAddrIdType LocalAddrId) {
  Rec("TcpIp_ReleaseIpAddrAssignment", LocalAddrId);
  return E_OK;
}

// ---- Upper layers ---------------------------------------------------------------
static void RecPdu(const char* fn, PduIdType id, const PduInfoType* info) {
  Call& c = Rec(fn, id, info->SduLength);
  // A PDU without a data pointer is still logged with its length, but with empty data.
  if (info->SduDataPtr != nullptr) c.data.assign(info->SduDataPtr, info->SduDataPtr + info->SduLength);
}
void DoIP_SoAdIfRxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr) {
  RecPdu("DoIP_SoAdIfRxIndication", RxPduId, PduInfoPtr);
}
void DoIP_SoAdIfTxConfirmation(PduIdType TxPduId) { Rec("DoIP_SoAdIfTxConfirmation", TxPduId); }
void DoIP_SoAdTpTxConfirmation(PduIdType TxPduId, Std_ReturnType Result) {
  Rec("DoIP_SoAdTpTxConfirmation", TxPduId, Result);
}
void DoIP_SoAdTpRxIndication(PduIdType RxPduId, Std_ReturnType Result) {
  Rec("DoIP_SoAdTpRxIndication", RxPduId, Result);
}
BufReq_ReturnType DoIP_SoAdTpStartOfReception(PduIdType RxPduId, const PduInfoType*, PduLengthType TpSduLength,
                                              PduLengthType* BufferSizePtr) {
  // The first-frame info is ignored and the buffer size is reported as 0 whatever result is
  // scripted; offers are served only by DoIP_SoAdTpCopyRxData.
  Rec("DoIP_SoAdTpStartOfReception", RxPduId, TpSduLength);
  *BufferSizePtr = 0u;
  return g_sor;
}
BufReq_ReturnType DoIP_SoAdTpCopyRxData(PduIdType RxPduId, const PduInfoType* PduInfoPtr,
                                        PduLengthType* BufferSizePtr) {
  // A zero-length call only queries buffer space, so it is neither logged nor added to g_rx, yet
  // it still consumes one scripted offer below.
  if (PduInfoPtr->SduLength != 0u) {
    RecPdu("DoIP_SoAdTpCopyRxData", RxPduId, PduInfoPtr);
    g_rx.insert(g_rx.end(), PduInfoPtr->SduDataPtr, PduInfoPtr->SduDataPtr + PduInfoPtr->SduLength);
  }
  *BufferSizePtr = NextOffer();
  return BUFREQ_OK;
}
BufReq_ReturnType DoIP_SoAdTpCopyTxData(PduIdType TxPduId, const PduInfoType* PduInfoPtr, RetryInfoType*,
                                        PduLengthType* AvailableDataPtr) {
  if (PduInfoPtr->SduLength != 0u) {
    Rec("DoIP_SoAdTpCopyTxData", TxPduId, PduInfoPtr->SduLength);
    // Asking for more than remains fails without copying or advancing: with 10 bytes set and 8
    // already read, a request for 4 is refused. The attempt is still logged.
    if (g_txPos + PduInfoPtr->SduLength > g_tx.size()) return BUFREQ_E_NOT_OK;
    std::memcpy(PduInfoPtr->SduDataPtr, g_tx.data() + g_txPos, PduInfoPtr->SduLength);
    g_txPos += PduInfoPtr->SduLength;
  }
  *AvailableDataPtr = static_cast<PduLengthType>(g_tx.size() - g_txPos);
  return BUFREQ_OK;
}
void DoIP_SoConModeChg(SoAd_SoConIdType SoConId, SoAd_SoConModeType Mode) { Rec("DoIP_SoConModeChg", SoConId, Mode); }
void DoIP_LocalIpAddrAssignmentChg(SoAd_SoConIdType SoConId, TcpIp_IpAddrStateType State) {
  Rec("DoIP_LocalIpAddrAssignmentChg", SoConId, State);
}
void Sd_RxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr) {
  RecPdu("Sd_RxIndication", RxPduId, PduInfoPtr);
}
void Sd_SoConModeChg(SoAd_SoConIdType SoConId, SoAd_SoConModeType Mode) { Rec("Sd_SoConModeChg", SoConId, Mode); }
void Sd_LocalIpAddrAssignmentChg(SoAd_SoConIdType SoConId, TcpIp_IpAddrStateType State) {
  Rec("Sd_LocalIpAddrAssignmentChg", SoConId, State);
}
void Xcp_SoAdIfRxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr) {
  RecPdu("Xcp_SoAdIfRxIndication", RxPduId, PduInfoPtr);
}
void Xcp_SoAdIfTxConfirmation(PduIdType TxPduId) { Rec("Xcp_SoAdIfTxConfirmation", TxPduId); }
void Xcp_SoConModeChg(SoAd_SoConIdType SoConId, SoAd_SoConModeType Mode) { Rec("Xcp_SoConModeChg", SoConId, Mode); }

}  // extern "C"
