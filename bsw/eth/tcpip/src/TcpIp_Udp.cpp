// UDP: the socket table, binding with dynamic ports, the 8-byte header on
// transmission, and delivery of received datagrams to the socket owner (or
// to the DHCP client), with port unreachable for unicast datagrams nobody
// takes. The table index is the socket interface's id minus 100.
#include "Det.h"
#include "SoAd.h"
#include "TcpIp_Priv.h"
#include "vecu_ByteOrder.h"

namespace {
constexpr uint8 kInstance = 173u;
constexpr uint8 kSidInit = 1u;
constexpr uint8 kSidProvide = 2u;
constexpr uint8 kSidTransmit = 3u;
constexpr uint8 kSidRxInd = 4u;
constexpr uint8 kSidGetSocket = 5u;
constexpr uint8 kSidBind = 6u;
constexpr uint8 kSidChangeParam = 7u;
constexpr uint8 kSidTerminate = 8u;
constexpr uint8 kSidClose = 9u;
constexpr uint8 kErrAddrNotAvail = 10u;

constexpr uint16 kNumSockets = 100u;
// Added only on calls into SoAd, so slot 5 is reported there as socket 105. The functions here and
// the DHCP client work with the bare slot number.
constexpr TcpIp_SocketIdType kIdBase = 100u;
constexpr uint16 kHdrLen = 8u;
// The largest payload whose length still fits the header's 16-bit field.
constexpr uint16 kMaxPayload = 0xFFFFu - kHdrLen;
constexpr uint16 kPortAnyFirst = 49152u;
constexpr uint16 kPortAnyEnd = 65535u;  // never handed out
constexpr uint16 kDhcpServer = 67u;
constexpr uint16 kDhcpClient = 68u;
constexpr uint8 kNoPrio = 255u;
constexpr uint8 kMaxPrio = 7u;
constexpr uint8 kIcmpDestUnreach = 3u;
constexpr uint8 kIcmpPortUnreach = 3u;

const kvo_EthUdp_Config_to* cfg = nullptr;
// A slot goes from CLOSED to OPEN in kvo_EthUdp_GetSocket, to BOUND in kvo_EthUdp_Bind and back to
// CLOSED in kvo_EthUdp_Close. Only BOUND slots send, receive or count as holding a port.
kvo_EthUdp_DynSockTblType_tst socks[kNumSockets];
// Number of slots that are not CLOSED; it has to move together with SockState_en in
// kvo_EthUdp_GetSocket and kvo_EthUdp_Close.
uint16 usedCnt = 0u;
uint16 portAny = kPortAnyFirst;

void Report(uint8 sid, uint8 err) { (void)Det_ReportError(TCPIP_PART_MODULE_ID, kInstance, sid, err); }

bool Ready(uint8 sid) {
  if (cfg != nullptr) return true;
  Report(sid, TCPIP_E_NOTINIT);
  return false;
}

// Resets the slot only. The count and the event to the socket owner are left to kvo_EthUdp_Close,
// because kvo_EthUdp_Init also runs this over the whole table.
void Free(kvo_EthUdp_DynSockTblType_tst& s) {
  s.DomainType_u32 = 0u;
  s.SockState_en = KVO_ETHUDP_SOCK_CLOSED;
  s.LocalPort_u16 = 0u;
  s.LocalAddrId_u8 = TCPIP_ALL_LOCAL_ADDR;
  s.SockFramePrio_u8 = kNoPrio;
}

// The next dynamic port; 65535 is skipped.
uint16 NextPortAny() {
  const uint16 p = portAny;
  ++portAny;
  // The wrap happens on the increment, so portAny never holds 65535: after 65534 is returned, the
  // next call gives 49152.
  if (portAny == kPortAnyEnd) portAny = kPortAnyFirst;
  return p;
}

// Whether another socket holds port on local address id, where the address
// is unicast (group and broadcast addresses are shared).
bool InUse(TcpIp_SocketIdType self, TcpIp_LocalAddrIdType id, uint16 port, bool unicast) {
  // Several sockets may thus bind the same group or broadcast port; kvo_EthUdp_RxIndication then
  // hands the datagram to each of them.
  if (!unicast) return false;
  for (uint16 i = 0u; i < kNumSockets; ++i) {
    const kvo_EthUdp_DynSockTblType_tst& s = socks[i];
    if (i != self && s.SockState_en == KVO_ETHUDP_SOCK_BOUND && s.LocalAddrId_u8 == id && s.LocalPort_u16 == port) {
      return true;
    }
  }
  return false;
}
}  // namespace

void kvo_EthUdp_Init(const kvo_EthUdp_Config_to* Config) {
  // Cleared first so that a refused re-initialisation leaves the module uninitialised: Ready then
  // turns calls away instead of letting them work with the old configuration.
  cfg = nullptr;
  if (TcpIp_CurrConfig_pco == nullptr) {
    Report(kSidInit, TCPIP_E_STACK_NOTINIT);
    return;
  }
  // Only the very table that the current stack configuration points to is accepted, so
  // TcpIp_CurrConfig_pco has to be set before this call.
  if (Config == nullptr || Config != TcpIp_CurrConfig_pco->EthUdpConfig_pco) {
    Report(kSidInit, TCPIP_E_INV_ARG);
    return;
  }
  for (kvo_EthUdp_DynSockTblType_tst& s : socks) Free(s);
  portAny = kPortAnyFirst;
  usedCnt = 0u;
  cfg = Config;
}

Std_ReturnType kvo_EthUdp_GetSocket(TcpIp_DomainType Domain, TcpIp_SocketIdType* SocketIdPtr) {
  if (!Ready(kSidGetSocket)) return E_NOT_OK;
  if (Domain != TCPIP_AF_INET) {
    Report(kSidGetSocket, TCPIP_E_AFNOSUPPORT);
    return E_NOT_OK;
  }
  if (SocketIdPtr == nullptr) {
    Report(kSidGetSocket, TCPIP_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  if (usedCnt >= kNumSockets) return E_NOT_OK;
  for (uint16 i = 0u; i < kNumSockets; ++i) {
    if (socks[i].SockState_en == KVO_ETHUDP_SOCK_CLOSED) {
      socks[i].DomainType_u32 = Domain;
      socks[i].SockState_en = KVO_ETHUDP_SOCK_OPEN;
      ++usedCnt;
      *SocketIdPtr = i;
      return E_OK;
    }
  }
  return E_NOT_OK;
}

// Makes all its checks before writing to the slot, so a refused bind leaves the socket as it was.
// With *PortPtr 0 a dynamic port is picked and written back for the caller.
Std_ReturnType kvo_EthUdp_Bind(TcpIp_SocketIdType SocketId, TcpIp_LocalAddrIdType LocalAddrId, uint16* PortPtr,
                               uint8 FramePrio) {
  if (!Ready(kSidBind)) return E_NOT_OK;
  if (SocketId >= kNumSockets) {
    Report(kSidBind, TCPIP_E_INV_ARG);
    return E_NOT_OK;
  }
  if (PortPtr == nullptr) {
    Report(kSidBind, TCPIP_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  kvo_EthUdp_DynSockTblType_tst& s = socks[SocketId];
  if (LocalAddrId >= TcpIp_CurrConfig_pco->NumLocalAddrConfig_u8 ||
      s.DomainType_u32 != TcpIp_CurrConfig_pco->EthLocalAddrConfig_paco[LocalAddrId].IpDomainType_u32) {
    Report(kSidBind, TCPIP_E_INV_ARG);
    return E_NOT_OK;
  }
  const TcpIp_LocalAddrConfig_to& l = TcpIp_CurrConfig_pco->EthLocalAddrConfig_paco[LocalAddrId];
  const bool assigned = TcpIp_CheckValidityOfLocalAddrId(LocalAddrId) == E_OK;
  const bool dhcpClient = *PortPtr == kDhcpClient;
  // This only reports. The refusal comes from the controller state check further down, and an
  // identical repeat on a bound socket still returns E_OK.
  if (!assigned && !dhcpClient) Report(kSidBind, kErrAddrNotAvail);

  if (s.SockState_en == KVO_ETHUDP_SOCK_BOUND) {
    // A bound socket cannot be moved: repeating the same address, port and priority succeeds,
    // anything else needs kvo_EthUdp_Close and a new kvo_EthUdp_GetSocket first.
    if (s.LocalAddrId_u8 == LocalAddrId && s.LocalPort_u16 == *PortPtr && s.SockFramePrio_u8 == FramePrio) {
      return E_OK;
    }
    Report(kSidBind, TCPIP_E_INV_ARG);
    return E_NOT_OK;
  }
  if (s.SockState_en != KVO_ETHUDP_SOCK_OPEN) return E_NOT_OK;
  // The DHCP client binds its port while its controller starts up, before
  // it has an address.
  const TcpIp_StateType st = TcpIp_GetEthIfCtrlState(l.EthIfCtrlRef_u8);
  if (!((assigned && st == TCPIP_STATE_ONLINE) || (dhcpClient && st == TCPIP_STATE_STARTUP))) return E_NOT_OK;

  const bool unicast = l.IpAddressType_en == TCPIP_UNICAST;
  uint16 port = *PortPtr;
  if (port == 0u) {
    // The scan ends: at most 16383 dynamic ports, and at most 99 other sockets.
    port = NextPortAny();
    while (InUse(SocketId, LocalAddrId, port, unicast)) port = NextPortAny();
  } else if (InUse(SocketId, LocalAddrId, port, unicast)) {
    Report(kSidBind, TCPIP_E_ADDRINUSE);
    return E_NOT_OK;
  }
  s.LocalAddrId_u8 = LocalAddrId;
  s.LocalPort_u16 = port;
  s.SockState_en = KVO_ETHUDP_SOCK_BOUND;
  // A priority set before the bind wins over the address's.
  if (s.SockFramePrio_u8 == kNoPrio) s.SockFramePrio_u8 = FramePrio;
  *PortPtr = port;
  return E_OK;
}

void kvo_EthUdp_Close(TcpIp_SocketIdType SocketId) {
  if (!Ready(kSidClose)) return;
  if (SocketId >= kNumSockets) {
    Report(kSidClose, TCPIP_E_INV_ARG);
    return;
  }
  kvo_EthUdp_DynSockTblType_tst& s = socks[SocketId];
  // Closing a slot that is already free must neither lower usedCnt again nor raise a second event.
  if (s.SockState_en != KVO_ETHUDP_SOCK_CLOSED) {
    --usedCnt;
    // The DHCP client's socket closes without telling the socket owner.
    if (s.LocalPort_u16 != kDhcpClient) {
      // Sent before Free, so during the event the slot is not yet CLOSED and kvo_EthUdp_GetSocket
      // cannot hand it out.
      SoAd_TcpIpEvent(static_cast<TcpIp_SocketIdType>(SocketId + kIdBase), TCPIP_UDP_CLOSED);
    }
  }
  Free(s);
}

void kvo_EthUdp_TerminateSocUsingLocalAddr(TcpIp_LocalAddrIdType LocalAddrId) {
  if (!Ready(kSidTerminate)) return;
  for (uint16 i = 0u; i < kNumSockets; ++i) {
    const kvo_EthUdp_DynSockTblType_tst& s = socks[i];
    // An OPEN socket still carries TCPIP_ALL_LOCAL_ADDR from Free, so a single address id does not
    // reach it; only the request for all addresses does. A socket on port 68 stays bound in both
    // cases. Free slots that match pass through kvo_EthUdp_Close without effect.
    if ((LocalAddrId == TCPIP_ALL_LOCAL_ADDR || s.LocalAddrId_u8 == LocalAddrId) && s.LocalPort_u16 != kDhcpClient) {
      kvo_EthUdp_Close(i);
    }
  }
}

Std_ReturnType kvo_EthUdp_ChangeParameter(TcpIp_SocketIdType SocketId, TcpIp_ParamIdType ParameterId,
                                          const uint8* ParameterValue) {
  if (!Ready(kSidChangeParam)) return E_NOT_OK;
  // The socket interface checks both before the call; no read outside the
  // table all the same.
  if (SocketId >= kNumSockets) return E_NOT_OK;
  if (ParameterValue == nullptr) {
    Report(kSidChangeParam, TCPIP_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  kvo_EthUdp_DynSockTblType_tst& s = socks[SocketId];
  if (ParameterId != TCPIP_PARAMID_FRAMEPRIO || s.SockState_en == KVO_ETHUDP_SOCK_CLOSED) return E_NOT_OK;
  if (*ParameterValue > kMaxPrio) {
    Report(kSidChangeParam, TCPIP_E_INV_ARG);
    return E_NOT_OK;
  }
  // Also allowed on a bound socket, where the next kvo_EthUdp_ProvideTxBuffer already passes the
  // new priority to IPv4.
  s.SockFramePrio_u8 = *ParameterValue;
  return E_OK;
}

// Asks IPv4 for room for payload plus header and returns a pointer just behind the header. A
// request for 100 bytes goes down as 108, and a grant of 108 comes back as 100.
BufReq_ReturnType kvo_EthUdp_ProvideTxBuffer(TcpIp_SocketIdType SocketId, uint32 DestIPv4Addr_u32, uint8* BufIdx_pu8,
                                             uint8** Buffer_ppu8, uint16* GrantLength_pu16) {
  if (!Ready(kSidProvide)) return BUFREQ_E_NOT_OK;
  if (DestIPv4Addr_u32 == 0u || SocketId >= kNumSockets) {
    Report(kSidProvide, TCPIP_E_INV_ARG);
    return BUFREQ_E_NOT_OK;
  }
  if (GrantLength_pu16 == nullptr || BufIdx_pu8 == nullptr || Buffer_ppu8 == nullptr) {
    Report(kSidProvide, TCPIP_E_PARAM_POINTER);
    return BUFREQ_E_NOT_OK;
  }
  // With the header the length would wrap: a tiny buffer would be granted
  // for a payload far larger.
  if (*GrantLength_pu16 > kMaxPayload) return BUFREQ_E_NOT_OK;
  const kvo_EthUdp_DynSockTblType_tst& s = socks[SocketId];
  if (s.SockState_en != KVO_ETHUDP_SOCK_BOUND || s.DomainType_u32 != TCPIP_AF_INET) return BUFREQ_E_NOT_OK;
  *GrantLength_pu16 = static_cast<uint16>(*GrantLength_pu16 + kHdrLen);
  const BufReq_ReturnType r = kvo_EthIPv4_ProvideTxBuffer(s.LocalAddrId_u8, DestIPv4Addr_u32, s.SockFramePrio_u8,
                                                          BufIdx_pu8, Buffer_ppu8, GrantLength_pu16);
  // The caller counts payload only, so the header is taken off again on success and on overflow.
  // After an overflow, a length of 8 or less becomes 0 instead of wrapping.
  if (r == BUFREQ_OK) {
    *Buffer_ppu8 += kHdrLen;
    *GrantLength_pu16 = static_cast<uint16>(*GrantLength_pu16 - kHdrLen);
  } else if (r == BUFREQ_E_OVFL) {
    *GrantLength_pu16 = *GrantLength_pu16 > kHdrLen ? static_cast<uint16>(*GrantLength_pu16 - kHdrLen) : 0u;
  }
  return r;
}

// Buffer has to be the payload pointer from kvo_EthUdp_ProvideTxBuffer, since the header is
// written into the 8 bytes before it.
TcpIp_ReturnType kvo_EthUdp_Transmit(TcpIp_SocketIdType SocketId, const TcpIp_SockAddrType* RemoteAddrPtr,
                                     uint8* Buffer, uint8 BufIdx, uint16 Length) {
  if (!Ready(kSidTransmit)) return TCPIP_E_NOT_OK;
  if (RemoteAddrPtr == nullptr) {
    Report(kSidTransmit, TCPIP_E_PARAM_POINTER);
    return TCPIP_E_NOT_OK;
  }
  if (SocketId >= kNumSockets) {
    Report(kSidTransmit, TCPIP_E_INV_ARG);
    return TCPIP_E_NOT_OK;
  }
  if (Buffer == nullptr) {
    Report(kSidTransmit, TCPIP_E_PARAM_POINTER);
    return TCPIP_E_NOT_OK;
  }
  const kvo_EthUdp_DynSockTblType_tst& s = socks[SocketId];
  const auto* remote = reinterpret_cast<const TcpIp_SockAddrInetType*>(RemoteAddrPtr);
  // The cast above fits IPv4 addresses only. The domain is therefore compared before addr[0] is
  // read, and kvo_EthUdp_GetSocket opens sockets for TCPIP_AF_INET alone.
  if (s.SockState_en != KVO_ETHUDP_SOCK_BOUND || RemoteAddrPtr->domain != s.DomainType_u32 || remote->addr[0] == 0u) {
    Report(kSidTransmit, TCPIP_E_INV_ARG);
    return TCPIP_E_NOT_OK;
  }
  const TcpIp_IpHeader_tst ip = {TCPIP_IPPROTO_UDP, cfg->Ttl_u8};
  uint16 total = 0u;
  TcpIp_ReturnType failed = TCPIP_OK;
  if (Length > kMaxPayload) {
    // No buffer was granted for it: the buffer is only given back.
    Report(kSidTransmit, TCPIP_E_INV_ARG);
    failed = TCPIP_E_NOT_OK;
  } else if (Length != 0u) {
    // UDP's length field counts its own header: a 20-byte payload gives 28, both in the header and
    // in the call to IPv4.
    total = static_cast<uint16>(Length + kHdrLen);
    uint8* const h = Buffer - kHdrLen;
    vecu::WriteBe16(h, s.LocalPort_u16);
    vecu::WriteBe16(h + 2, remote->port);
    vecu::WriteBe16(h + 4, total);
    vecu::WriteBe16(h + 6, 0u);  // IPv4 fills in the checksum
  }
  // IPv4's buffer begins at the header (length 0 only gives it back).
  const TcpIp_ReturnType r =
      kvo_EthIPv4_Transmit(s.LocalAddrId_u8, remote->addr[0], Buffer - kHdrLen, BufIdx, &ip, total);
  return failed != TCPIP_OK ? failed : r;
}

// LocalAddrId_CtrlIdx_un changes meaning with IsBroadcast_b: a controller index for a broadcast,
// otherwise a local address id. Hence the range check for the latter only, and the two ways of
// matching sockets in the loop.
void kvo_EthUdp_RxIndication(const TcpIp_PseudoHdr_tst* PseudoHdr_pcst,
                             TcpIp_LocalAddrId_EthIfCtrl_tun LocalAddrId_CtrlIdx_un, uint8* RxData_pu8,
                             uint16 RxDataLen_u16, boolean IsBroadcast_b) {
  if (!Ready(kSidRxInd)) return;
  const bool bcast = IsBroadcast_b != FALSE;
  if (!bcast && LocalAddrId_CtrlIdx_un >= TcpIp_CurrConfig_pco->NumLocalAddrConfig_u8) {
    Report(kSidRxInd, TCPIP_E_INV_ARG);
    return;
  }
  if (RxData_pu8 == nullptr || PseudoHdr_pcst == nullptr) {
    Report(kSidRxInd, TCPIP_E_PARAM_POINTER);
    return;
  }
  if (RxDataLen_u16 < kHdrLen) {
    Report(kSidRxInd, TCPIP_E_INV_ARG);
    return;
  }
  const uint16 srcPort = vecu::ReadBe16(RxData_pu8);
  const uint16 dstPort = vecu::ReadBe16(RxData_pu8 + 2);
  // What the header claims is checked against what arrived; bytes behind
  // its length are not part of the datagram.
  const uint16 udpLen = vecu::ReadBe16(RxData_pu8 + 4);
  // With 60 bytes arrived, a length field of 40 leaves a payload of 32, while 61 or 7 is refused.
  if (udpLen > RxDataLen_u16 || udpLen < kHdrLen) {
    Report(kSidRxInd, TCPIP_E_INV_ARG);
    return;
  }
  // Stays false for broadcast and group addresses: the loop then serves every matching socket, and
  // no ICMP error is sent when there is none.
  bool unicast = false;
  if (!bcast) {
    const TcpIp_LocalAddrConfig_to* l = nullptr;
    if (TcpIp_GetLocalAddrIdProperties(LocalAddrId_CtrlIdx_un, &l) != E_OK) return;
    unicast = l->IpAddressType_en == TCPIP_UNICAST;
  }
  TcpIp_SockAddrInetType remote = {TCPIP_AF_INET, {PseudoHdr_pcst->RemoteIPv4Addr_u32}, srcPort};
  const auto* remoteGen = reinterpret_cast<const TcpIp_SockAddrType*>(&remote);
  uint8* const payload = RxData_pu8 + kHdrLen;
  const uint16 payloadLen = static_cast<uint16>(udpLen - kHdrLen);
  bool taken = false;
  for (uint16 i = 0u; i < kNumSockets; ++i) {
    const kvo_EthUdp_DynSockTblType_tst& s = socks[i];
    if (s.SockState_en != KVO_ETHUDP_SOCK_BOUND || s.LocalPort_u16 != dstPort) continue;
    const bool match = bcast ? kvo_EthUdp_LocalAddressToCtrlMap_au8[s.LocalAddrId_u8] == LocalAddrId_CtrlIdx_un
                             : s.LocalAddrId_u8 == LocalAddrId_CtrlIdx_un;
    if (!match) continue;
    taken = true;
    // Both ports must fit: a datagram to port 68 from a source port other than 67 goes to SoAd.
    if (dstPort == kDhcpClient && srcPort == kDhcpServer) {
      kvo_EthDHCP_RxIndication(i, remoteGen, payload, payloadLen, IsBroadcast_b);
    } else {
      SoAd_RxIndication(static_cast<TcpIp_SocketIdType>(i + kIdBase), remoteGen, payload, payloadLen);
    }
    // InUse lets only one socket hold a given port on a unicast address, so no further match can
    // follow.
    if (unicast) break;
  }
  if (taken || !unicast) return;
  // Port unreachable, quoting the received IPv4 header and the UDP header
  // (8 bytes, all of which arrived).
  const uint16 hdrLen = PseudoHdr_pcst->IPv4HdrLen_u8;
  remote.port = 0u;
  (void)kvo_EthIcmp_Transmit(LocalAddrId_CtrlIdx_un, &remote, 0u, kIcmpDestUnreach, kIcmpPortUnreach,
                             static_cast<uint16>(hdrLen + kHdrLen), RxData_pu8 - hdrLen);
}
