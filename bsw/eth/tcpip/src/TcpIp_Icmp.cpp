// ICMP: echo replies, messages on behalf of the other parts and of the
// socket owner, and the reaction to port-unreachable messages.
#include <cstring>

#include "Dem.h"
#include "Det.h"
#include "TcpIp_Priv.h"
#include "vecu_ByteOrder.h"

namespace {
// Separates ICMP's Det reports from those of IPv4, which uses 170 under the same module id.
constexpr uint8 kInstance = 172u;
constexpr uint8 kSidInit = 1u;
constexpr uint8 kSidTransmit = 2u;
constexpr uint8 kSidRxInd = 3u;
constexpr uint8 kEchoReply = 0u;
constexpr uint8 kDestUnreach = 3u;
constexpr uint8 kEchoRequest = 8u;
// A code, not a type: port unreachable is type 3 with code 3, so both bytes are compared on
// reception.
constexpr uint8 kPortUnreach = 3u;
// Send stamps this into each echo request, and reception passes on only echo replies that carry
// it.
constexpr uint16 kOwnIdentifier = 0xCAFEu;
constexpr uint16 kIcmpHdr = 8u;

// Non-null only after an init that also found TcpIp_CurrConfig_pco set, so code behind a null
// check of cfg may use both.
const kvo_EthIcmp_Config_to* cfg = nullptr;
uint16 seqNum = 0u;  // kept across init: the last echo request's number

void Report(uint8 sid, uint8 err) { (void)Det_ReportError(TCPIP_PART_MODULE_ID, kInstance, sid, err); }

// Sends one message; rest holds bytes 4 to 7 of its header (null: zero).
Std_ReturnType Send(TcpIp_LocalAddrIdType id, uint32 remote, uint8 ttl, uint8 type, uint8 code, const uint8* rest,
                    uint16 dataLen, const uint8* data) {
  // Added in 32 bits so that the sum cannot wrap: 65528 data bytes give 65536 and are refused,
  // where 16 bits would give 0.
  const uint32 want = static_cast<uint32>(dataLen) + kIcmpHdr;
  if (want > 0xFFFFu) return E_NOT_OK;
  uint16 len = static_cast<uint16>(want);
  uint8 idx = 0u;
  uint8* buf = nullptr;
  // len goes in as the ICMP message length and may come back changed, which is why want is kept
  // for the transmit call. The id must be range-checked by now, as it indexes IcmpSubConfig_pco.
  if (kvo_EthIPv4_ProvideTxBuffer(id, remote, cfg->IcmpSubConfig_pco[id].TcpIpCtrlFramePrio_cu8, &idx, &buf, &len) !=
      BUFREQ_OK) {
    return E_NOT_OK;
  }
  buf[0] = type;
  buf[1] = code;
  // The checksum field stays zero here; kvo_EthIPv4_Transmit computes it over the finished
  // message.
  buf[2] = 0u;
  buf[3] = 0u;
  if (type == kEchoRequest) {
    ++seqNum;
    vecu::WriteBe16(buf + 4, kOwnIdentifier);
    vecu::WriteBe16(buf + 6, seqNum);
  } else if (rest != nullptr) {
    memmove(buf + 4, rest, 4);
  } else {
    memset(buf + 4, 0, 4);
  }
  // From the grant on there is no early return, because the transmit call is what gives the buffer
  // back to EthIf.
  if (dataLen != 0u) memmove(buf + kIcmpHdr, data, dataLen);
  // A ttl of 0 selects the configured one; IPv4 may still lower it to 1.
  const TcpIp_IpHeader_tst h = {TCPIP_IPPROTO_ICMP, ttl != 0u ? ttl : cfg->Ttl_u8};
  return kvo_EthIPv4_Transmit(id, remote, buf, idx, &h, static_cast<uint16>(want)) == TCPIP_OK ? E_OK : E_NOT_OK;
}

bool TransmitChecks(TcpIp_LocalAddrIdType id, const void* remote, const void* data) {
  if (cfg == nullptr) {
    Report(kSidTransmit, TCPIP_E_NOTINIT);
    return false;
  }
  if (id >= TcpIp_CurrConfig_pco->NumLocalAddrConfig_u8) {
    Report(kSidTransmit, TCPIP_E_INV_ARG);
    return false;
  }
  // A null data pointer is refused even for length 0, since an echo reply also reads the bytes in
  // front of it.
  if (remote == nullptr || data == nullptr) {
    Report(kSidTransmit, TCPIP_E_PARAM_POINTER);
    return false;
  }
  return true;
}

// A port-unreachable message: aborts the TCP connection it names. The
// quoted header is taken by its own length, and only when the message holds
// it and the two ports behind it.
void PortUnreachable(TcpIp_LocalAddrIdType id, const uint8* msg, uint16 len) {
  const uint8* q = msg + kIcmpHdr;
  // Cannot underflow: reception has already refused messages below 8 bytes.
  const uint16 quoted = static_cast<uint16>(len - kIcmpHdr);
  if (quoted < 20u) return;
  const uint16 ihl = static_cast<uint16>((q[0] & 0x0Fu) * 4u);
  // With a 20-byte quoted header at least 24 bytes are needed, with the longest one of 60 bytes
  // 64.
  if (ihl < 20u || quoted < ihl + 4u) return;
  const uint16 ev = cfg->IcmpSubConfig_pco[id].DemEventId_ConRefused_u16;
  // Reported before the protocol is looked at, so a refused UDP datagram raises the event too;
  // event id 0 means none is reported.
  if (ev != 0u) Dem_ReportErrorStatus(ev, DEM_EVENT_STATUS_FAILED);
  if (q[9] != TCPIP_IPPROTO_TCP) return;
  // The quoted datagram is one sent from here, so its source is the local end and its destination
  // the peer.
  TcpIp_SockAddrInetType local = {TCPIP_AF_INET, {vecu::ReadBe32(q + 12)}, vecu::ReadBe16(q + ihl)};
  TcpIp_SockAddrInetType peer = {TCPIP_AF_INET, {vecu::ReadBe32(q + 16)}, vecu::ReadBe16(q + ihl + 2)};
  TcpIp_SocketIdType sock = 0u;
  if (kvo_EthTcp_FindTcpSockId(&local, &peer, &sock) == E_OK && sock < 100u) (void)kvo_EthTcp_Close(sock, TRUE);
}
}  // namespace

void kvo_EthIcmp_Init(const kvo_EthIcmp_Config_to* IcmpConfig_pco) {
  // Cleared first, so a failed init leaves the module uninitialised and later calls are refused.
  cfg = nullptr;
  if (TcpIp_CurrConfig_pco == nullptr) {
    Report(kSidInit, TCPIP_E_STACK_NOTINIT);
    return;
  }
  if (IcmpConfig_pco == nullptr || IcmpConfig_pco != TcpIp_CurrConfig_pco->EthIcmpConfig_pco) {
    Report(kSidInit, TCPIP_E_INV_ARG);
    return;
  }
  cfg = IcmpConfig_pco;
}

Std_ReturnType kvo_EthIcmp_Transmit(TcpIp_LocalAddrIdType LocalAddrId_u8, TcpIp_SockAddrInetType* RemoteAddr_pst,
                                    uint8 Ttl_u8, uint8 Type_u8, uint8 Code_u8, uint16 DataLength_u16,
                                    uint8* TxData_pu8) {
  if (!TransmitChecks(LocalAddrId_u8, RemoteAddr_pst, TxData_pu8)) return E_NOT_OK;
  // An echo reply repeats the identifier and sequence number in front of
  // the request's data that it is given.
  const uint8* rest = Type_u8 == kEchoReply ? TxData_pu8 - 4 : nullptr;
  return Send(LocalAddrId_u8, RemoteAddr_pst->addr[0], Ttl_u8, Type_u8, Code_u8, rest, DataLength_u16, TxData_pu8);
}

Std_ReturnType TcpIp_IcmpSendForOwner(TcpIp_LocalAddrIdType LocalAddrId_u8, TcpIp_SockAddrInetType* RemoteAddr_pst,
                                      uint8 Ttl_u8, uint8 Type_u8, uint8 Code_u8, uint16 DataLength_u16,
                                      uint8* TxData_pu8) {
  if (!TransmitChecks(LocalAddrId_u8, RemoteAddr_pst, TxData_pu8)) return E_NOT_OK;
  // The null rest matters only for types other than echo request; a request still gets the own
  // identifier and the next sequence number.
  return Send(LocalAddrId_u8, RemoteAddr_pst->addr[0], Ttl_u8, Type_u8, Code_u8, nullptr, DataLength_u16, TxData_pu8);
}

void kvo_EthIcmp_RxIndication(uint32 RmtIPAddr_u32, uint8 LocalAddrId_u8, uint8* RxData_pu8, uint16 RxDataLen_u16,
                              boolean IsBroadcast_b) {
  if (cfg == nullptr) {
    Report(kSidRxInd, TCPIP_E_NOTINIT);
    return;
  }
  if (LocalAddrId_u8 >= TcpIp_CurrConfig_pco->NumLocalAddrConfig_u8) {
    Report(kSidRxInd, TCPIP_E_INV_ARG);
    return;
  }
  if (RxData_pu8 == nullptr) {
    Report(kSidRxInd, TCPIP_E_PARAM_POINTER);
    return;
  }
  if (RxDataLen_u16 < kIcmpHdr) {
    Report(kSidRxInd, TCPIP_E_INV_ARG);
    return;
  }
  const uint8 type = RxData_pu8[0];
  const uint8 code = RxData_pu8[1];
  const uint16 dataLen = static_cast<uint16>(RxDataLen_u16 - kIcmpHdr);
  if (type == kEchoRequest) {
    // Broadcast requests are answered only if this address's setting is exactly 1.
    if (IsBroadcast_b != FALSE && cfg->IcmpSubConfig_pco[LocalAddrId_u8].EchoBroadcastEn_cu8 != 1u) return;
    (void)Send(LocalAddrId_u8, RmtIPAddr_u32, 0u, kEchoReply, 0u, RxData_pu8 + 4, dataLen, RxData_pu8 + kIcmpHdr);
  } else if (type == kDestUnreach && code == kPortUnreach) {
    PortUnreachable(LocalAddrId_u8, RxData_pu8, RxDataLen_u16);
  } else if (type == kEchoReply && vecu::ReadBe16(RxData_pu8 + 4) == kOwnIdentifier &&
             cfg->IcmpRxIndication_pfct != nullptr) {
    // ICMP has no ports, so the port is 0. The callback gets the data behind the 8-byte header,
    // and dataLen is 0 for a bare header.
    TcpIp_SockAddrInetType remote = {TCPIP_AF_INET, {RmtIPAddr_u32}, 0u};
    (void)cfg->IcmpRxIndication_pfct(LocalAddrId_u8, &remote, 0u, type, code, dataLen, RxData_pu8 + kIcmpHdr);
  }
}
