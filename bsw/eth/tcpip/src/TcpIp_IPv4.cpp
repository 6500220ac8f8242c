// IPv4: validation and dispatch of received datagrams, next-hop resolution,
// transmit buffers and header writing. No fragmentation, no reassembly, no
// options on transmission.
#include <cstring>

#include "Det.h"
#include "EthIf.h"
#include "TcpIp_Priv.h"
#include "vecu_ByteOrder.h"

namespace {
constexpr uint8 kInstance = 170u;
constexpr uint8 kSidInit = 1u;
constexpr uint8 kSidMcastMac = 2u;
constexpr uint8 kSidProvide = 3u;
constexpr uint8 kSidTransmit = 4u;
constexpr uint8 kSidRxInd = 5u;
constexpr uint8 kSidAddrType = 7u;
constexpr uint8 kSidValidate = 9u;
constexpr uint16 kHdrLen = 20u;
constexpr uint32 kLimitedBroadcast = 0xFFFFFFFFu;
constexpr uint32 kLinkLocalBroadcast = 0xA9FEFFFFu;
constexpr Eth_FrameType kTypeIPv4 = 0x0800u;
constexpr uint16 kBootpClient = 68u;
constexpr uint16 kBootpServer = 67u;

const kvo_EthIPv4_CtrlCfg_tst* const* ctrlCfg = nullptr;
uint16 fragId = 0x1234u;

void Report(uint8 sid, uint8 err) { (void)Det_ReportError(TCPIP_PART_MODULE_ID, kInstance, sid, err); }

const kvo_EthIPv4_CtrlCfg_tst* CtrlCfg(uint8 ctrl) {
  return ctrl < TCPIP_NUM_ETHIF_CTRL ? ctrlCfg[ctrl] : nullptr;
}

bool KnownProto(uint8 p) { return p == TCPIP_IPPROTO_ICMP || p == TCPIP_IPPROTO_TCP || p == TCPIP_IPPROTO_UDP; }

uint16 Sum(const void* data, const TcpIp_PseudoHdr_tst* ph, uint16 len) {
  uint16 s = 0u;
  (void)TcpIp_OnesComplChkSum(data, ph, len, &s);
  return s;
}

// Sources no datagram may come from.
bool BadSource(uint32 s) {
  return TcpIp_IsLoopback(s) != FALSE || TcpIp_IsReserved(s) != FALSE || TcpIp_IsMulticast(s) != FALSE ||
         (TcpIp_IsLinkLocal(s) != FALSE && TcpIp_IsLinkLocalUsable(s) == FALSE);
}

// The destination MAC of a datagram from local address id to dest.
TcpIp_ReturnType Resolve(TcpIp_LocalAddrIdType id, uint8 ctrl, uint32 dest, uint8* mac) {
  const TcpIp_CurrAsgnedAddr_tst& c = *TcpIp_CurrConfig_pco->EthLocalAddrConfig_paco[id].CurrAsgnedAddr_pst;
  const uint32 own = c.CurrAsgnedIpAddr_u32;
  const uint32 mask = c.CurrAsgnedNetMask_u32;
  const TcpIp_AddressType t = kvo_EthIPv4_ChkIPv4AddrType(dest, own, mask);
  if (t == TCPIP_MULTICAST) {
    kvo_EthIPv4_GetIPMulticastDestEthAddr(dest, mac);
    return TCPIP_OK;
  }
  if (t == TCPIP_BROADCAST) {
    memset(mac, 0xFF, 6);
    return TCPIP_OK;
  }
  if ((TcpIp_IsLinkLocal(dest) != FALSE && TcpIp_IsLinkLocalUsable(dest) == FALSE) || dest == own ||
      TcpIp_IsLoopback(dest) != FALSE || TcpIp_IsReserved(dest) != FALSE) {
    return TCPIP_E_NOT_OK;
  }
  uint32 hop = dest;
  if ((dest & mask) != (own & mask) && TcpIp_IsLinkLocal(dest) == FALSE && TcpIp_IsLinkLocal(own) == FALSE) {
    hop = c.CurrAsgnedDflRtr_u32;
    if (hop == 0u) return TCPIP_E_NOT_OK;
  }
  return kvo_EthArp_GetDestEthAddr(ctrl, hop, mac);
}

// Sends a protocol-unreachable message for a datagram of an unknown
// protocol: its header and at most the first 8 bytes behind it.
void ProtocolUnreachable(TcpIp_LocalAddrIdType id, uint32 src, uint8* data, uint16 hdr, uint16 total) {
  const uint16 rest = static_cast<uint16>(total - hdr);
  const uint16 quoted = static_cast<uint16>(hdr + (rest < 8u ? rest : 8u));
  TcpIp_SockAddrInetType remote = {TCPIP_AF_INET, {src}, 0u};
  (void)kvo_EthIcmp_Transmit(id, &remote, 0u, 3u, 2u, quoted, data);
}

// UDP: length field within the datagram, checksum right unless the sender
// left it out (field 0). A length field below the header is UDP's to refuse.
bool UdpOk(const uint8* udp, uint16 len, const TcpIp_PseudoHdr_tst& ph) {
  if (len <= 8u) return false;
  const uint16 udpLen = vecu::ReadBe16(udp + 4);
  if (udpLen > len) return false;
  if (vecu::ReadBe16(udp + 6) == 0u) return true;
  TcpIp_PseudoHdr_tst p = ph;
  p.ProtoType_en = TCPIP_IPPROTO_UDP;
  return Sum(udp, &p, udpLen) == 0u;
}
}  // namespace

void kvo_EthIPv4_Init(const kvo_EthIPv4_Config_to* CurrConfig_pco) {
  ctrlCfg = nullptr;
  if (TcpIp_CurrConfig_pco == nullptr) {
    Report(kSidInit, TCPIP_E_STACK_NOTINIT);
    return;
  }
  if (CurrConfig_pco == nullptr || CurrConfig_pco != TcpIp_CurrConfig_pco->EthIPv4Config_pco) {
    Report(kSidInit, TCPIP_E_INV_ARG);
    return;
  }
  ctrlCfg = CurrConfig_pco->IPv4CtrlCfg_pco;
  fragId = 0x1234u;
}

TcpIp_AddressType kvo_EthIPv4_ChkIPv4AddrType(uint32 DestIpAddr_u32, uint32 SrcIpAddr_u32, uint32 NetMask_u32) {
  if (ctrlCfg == nullptr) {
    Report(kSidAddrType, TCPIP_E_NOTINIT);
    return TCPIP_NONE;
  }
  if (TcpIp_IsMulticast(DestIpAddr_u32) != FALSE) return TCPIP_MULTICAST;
  if (DestIpAddr_u32 == (SrcIpAddr_u32 | ~NetMask_u32) || DestIpAddr_u32 == kLimitedBroadcast ||
      DestIpAddr_u32 == kLinkLocalBroadcast) {
    return TCPIP_BROADCAST;
  }
  return TCPIP_UNICAST;
}

void kvo_EthIPv4_GetIPMulticastDestEthAddr(uint32 DestMultiCastIpAddr_u32, uint8* DestEthAddr_pau8) {
  if (ctrlCfg == nullptr) {
    Report(kSidMcastMac, TCPIP_E_NOTINIT);
    return;
  }
  if (DestEthAddr_pau8 == nullptr) {
    Report(kSidMcastMac, TCPIP_E_PARAM_POINTER);
    return;
  }
  DestEthAddr_pau8[0] = 0x01u;
  DestEthAddr_pau8[1] = 0x00u;
  DestEthAddr_pau8[2] = 0x5Eu;
  DestEthAddr_pau8[3] = static_cast<uint8>((DestMultiCastIpAddr_u32 >> 16) & 0x7Fu);
  DestEthAddr_pau8[4] = static_cast<uint8>(DestMultiCastIpAddr_u32 >> 8);
  DestEthAddr_pau8[5] = static_cast<uint8>(DestMultiCastIpAddr_u32);
}

// Checks a received IPv4 datagram and hands its payload to TCP, UDP or ICMP.
// Drops bad headers and checksums, fragments, own or impossible source
// addresses and, until the controller is online, all but limited-broadcast
// UDP; an unknown protocol sent to us unicast gets "protocol unreachable".
void kvo_EthIPv4_RxIndication(uint8 EthIfCtrlIdx_u8, boolean IsBroadcast_b, uint8* RmtPhysAddr_pu8, uint8* RxData_pu8,
                              uint16 RxDataLen_u16) {
  if (ctrlCfg == nullptr) {
    Report(kSidRxInd, TCPIP_E_NOTINIT);
    return;
  }
  if (RmtPhysAddr_pu8 == nullptr || RxData_pu8 == nullptr) {
    Report(kSidRxInd, TCPIP_E_PARAM_POINTER);
    return;
  }
  if (CtrlCfg(EthIfCtrlIdx_u8) == nullptr) return;
  uint8* const d = RxData_pu8;
  if (RxDataLen_u16 < kHdrLen) {
    Report(kSidValidate, TCPIP_E_INV_ARG);
    return;
  }
  const uint16 hdr = static_cast<uint16>((d[0] & 0x0Fu) * 4u);
  const uint16 total = vecu::ReadBe16(d + 2);
  if (total > RxDataLen_u16) {
    Report(kSidValidate, TCPIP_E_INV_ARG);
    return;
  }
  // A header shorter than its fixed part would overlap the payload.
  if ((d[0] >> 4) != 4u || hdr < kHdrLen || hdr >= total || Sum(d, nullptr, hdr) != 0u) return;
  const uint32 src = vecu::ReadBe32(d + 12);
  uint32 dst = vecu::ReadBe32(d + 16);
  // A datagram claiming one of our own addresses as its source (a "land"
  // segment, or our own frame coming back) is never genuine.
  if (BadSource(src) || TcpIp_IsOwnIpAddr(src) != FALSE) return;
  const uint8 proto = d[9];
  TcpIp_PseudoHdr_tst ph = {0u, dst, src, static_cast<uint8>(hdr), FALSE};
  TcpIp_LocalAddrIdType local = 0u;
  bool refreshArp = false;
  const TcpIp_StateType st = TcpIp_GetEthIfCtrlState(EthIfCtrlIdx_u8);
  if (st != TCPIP_STATE_ONLINE) {
    // Start-up: only the DHCP server's broadcast replies get through.
    if (st != TCPIP_STATE_STARTUP || proto != TCPIP_IPPROTO_UDP || dst != kLimitedBroadcast ||
        IsBroadcast_b == FALSE) {
      return;
    }
  } else {
    uint32 own = 0u;
    uint32 mask = 0u;
    if (TcpIp_GetIPv4AddrFrmCtrlIdx(EthIfCtrlIdx_u8, &own, &mask) != E_OK) return;
    const uint32 subnetBcast = own | ~mask;
    const bool srcInSubnet = (src & mask) == (own & mask);
    if ((srcInSubnet && src == subnetBcast) || dst == 0u) return;
    const bool bcast = dst == subnetBcast || dst == kLimitedBroadcast;
    if (bcast != (IsBroadcast_b != FALSE)) return;
    if (proto == TCPIP_IPPROTO_TCP && (bcast || TcpIp_IsMulticast(dst) != FALSE)) return;
    if (TcpIp_GetLocalAddrIdForRxFrame(EthIfCtrlIdx_u8, bcast ? own : dst, &local) != E_OK) return;
    refreshArp = srcInSubnet || TcpIp_IsLinkLocal(src) != FALSE || TcpIp_IsLinkLocal(own) != FALSE;
  }
  ph.ProtoType_en = KnownProto(proto) ? proto : 0u;
  const uint16 flags = vecu::ReadBe16(d + 6);
  if (KnownProto(proto) && (flags & 0x3FFFu) != 0u) return;  // fragments are not reassembled
  if (refreshArp) (void)kvo_EthArp_UpdateArpTable(EthIfCtrlIdx_u8, RmtPhysAddr_pu8, src);
  if (!KnownProto(proto)) {
    if (IsBroadcast_b == FALSE && TcpIp_IsMulticast(dst) == FALSE && (flags & 0x1FFFu) == 0u &&
        st == TCPIP_STATE_ONLINE) {
      ProtocolUnreachable(local, src, d, hdr, total);
    }
    return;
  }
  uint8* const payload = d + hdr;
  const uint16 len = static_cast<uint16>(total - hdr);
  if (proto == TCPIP_IPPROTO_TCP) {
    kvo_EthTcp_RxIndication(&ph, local, payload, len);
  } else if (proto == TCPIP_IPPROTO_UDP) {
    if (!UdpOk(payload, len, ph)) return;
    kvo_EthUdp_RxIndication(&ph, IsBroadcast_b != FALSE ? EthIfCtrlIdx_u8 : local, payload, len, IsBroadcast_b);
  } else {
    if (Sum(payload, nullptr, len) != 0u) return;
    kvo_EthIcmp_RxIndication(src, local, payload, len, IsBroadcast_b);
  }
}

BufReq_ReturnType kvo_EthIPv4_ProvideTxBuffer(uint8 LocalAddrId_u8, uint32 DestIpAddr_u32, uint8 FramePrio_u8,
                                              uint8* BufIdx_pu8, uint8** Buffer_ppu8, uint16* ReqLengthIn_pu16) {
  if (ctrlCfg == nullptr) {
    Report(kSidProvide, TCPIP_E_NOTINIT);
    return BUFREQ_E_NOT_OK;
  }
  if (LocalAddrId_u8 >= TcpIp_CurrConfig_pco->NumLocalAddrConfig_u8) {
    Report(kSidProvide, TCPIP_E_INV_ARG);
    return BUFREQ_E_NOT_OK;
  }
  const TcpIp_LocalAddrConfig_to& l = TcpIp_CurrConfig_pco->EthLocalAddrConfig_paco[LocalAddrId_u8];
  const kvo_EthIPv4_CtrlCfg_tst* cc = CtrlCfg(l.EthIfCtrlRef_u8);
  if (cc == nullptr) {
    Report(kSidProvide, TCPIP_E_INV_ARG);
    return BUFREQ_E_NOT_OK;
  }
  if (BufIdx_pu8 == nullptr || Buffer_ppu8 == nullptr || ReqLengthIn_pu16 == nullptr) {
    Report(kSidProvide, TCPIP_E_PARAM_POINTER);
    return BUFREQ_E_NOT_OK;
  }
  if (l.IpAddressType_en != TCPIP_UNICAST || TcpIp_ChkComAllowed(LocalAddrId_u8) != E_OK) return BUFREQ_E_NOT_OK;
  uint8 mac[6];
  if (Resolve(LocalAddrId_u8, l.EthIfCtrlRef_u8, DestIpAddr_u32, mac) != TCPIP_OK) return BUFREQ_E_NOT_OK;
  const uint32 want = static_cast<uint32>(*ReqLengthIn_pu16) + kHdrLen;
  if (want > cc->EthIfCtrlMtu_cu16) return BUFREQ_E_NOT_OK;
  uint8* buf = nullptr;
  uint16 len = static_cast<uint16>(want);
  const BufReq_ReturnType r = EthIf_ProvideTxBuffer(l.EthIfCtrlRef_u8, kTypeIPv4, FramePrio_u8, BufIdx_pu8, &buf, &len);
  if (r == BUFREQ_OK) {
    // The header is written at transmission; until then it holds the MAC.
    memcpy(buf, mac, sizeof mac);
    *Buffer_ppu8 = buf + kHdrLen;
    *ReqLengthIn_pu16 = static_cast<uint16>(len - kHdrLen);
  } else if (r == BUFREQ_E_OVFL) {
    *ReqLengthIn_pu16 = len > kHdrLen ? static_cast<uint16>(len - kHdrLen) : 0u;
  }
  return r;
}

// Writes the IPv4 header (and the UDP or ICMP checksum) in front of the
// payload in the granted buffer and hands the frame to EthIf. An oversize or
// malformed datagram is not built; its buffer still goes to EthIf with length
// 0 to be released, and the call fails unless the length was 0 to begin with.
TcpIp_ReturnType kvo_EthIPv4_Transmit(uint8 LocalAddrId_u8, uint32 DestIpAddr_u32, uint8* Buffer_pu8, uint8 BufIdx_u8,
                                      const TcpIp_IpHeader_tst* IpHeader_pcst, uint16 TotLength_u16) {
  if (ctrlCfg == nullptr) {
    Report(kSidTransmit, TCPIP_E_NOTINIT);
    return TCPIP_E_NOT_OK;
  }
  if (LocalAddrId_u8 >= TcpIp_CurrConfig_pco->NumLocalAddrConfig_u8) {
    Report(kSidTransmit, TCPIP_E_INV_ARG);
    return TCPIP_E_NOT_OK;
  }
  const TcpIp_LocalAddrConfig_to& l = TcpIp_CurrConfig_pco->EthLocalAddrConfig_paco[LocalAddrId_u8];
  const kvo_EthIPv4_CtrlCfg_tst* cc = CtrlCfg(l.EthIfCtrlRef_u8);
  if (cc == nullptr || l.IpAddressType_en != TCPIP_UNICAST) {
    Report(kSidTransmit, TCPIP_E_INV_ARG);
    return TCPIP_E_NOT_OK;
  }
  if (Buffer_pu8 == nullptr || IpHeader_pcst == nullptr) {
    Report(kSidTransmit, TCPIP_E_PARAM_POINTER);
    return TCPIP_E_NOT_OK;
  }
  uint8* const hdr = Buffer_pu8 - kHdrLen;
  uint8 mac[6];
  memcpy(mac, hdr, sizeof mac);
  const uint8 proto = IpHeader_pcst->ProtoType_en;
  bool ok = true;
  // No datagram beyond the MTU: the buffer granted was never larger.
  if (static_cast<uint32>(TotLength_u16) + kHdrLen > cc->EthIfCtrlMtu_cu16) {
    if (proto == TCPIP_IPPROTO_TCP) Report(kSidTransmit, TCPIP_E_MSGSIZE);
    ok = false;
  }
  if (proto == TCPIP_IPPROTO_UDP && DestIpAddr_u32 == kLimitedBroadcast && TotLength_u16 >= 1u &&
      TotLength_u16 < 8u) {
    Report(kSidTransmit, TCPIP_E_INV_ARG);
    ok = false;
  }
  ++fragId;
  const TcpIp_CurrAsgnedAddr_tst& c = *l.CurrAsgnedAddr_pst;
  uint32 src = c.CurrAsgnedIpAddr_u32;
  if (ok && proto == TCPIP_IPPROTO_UDP && DestIpAddr_u32 == kLimitedBroadcast && TotLength_u16 >= 4u &&
      vecu::ReadBe16(Buffer_pu8) == kBootpClient && vecu::ReadBe16(Buffer_pu8 + 2) == kBootpServer &&
      c.CurrAsgnedAddrMeth_en != TCPIP_IPADDR_ASSIGNMENT_DHCP) {
    src = 0u;
  }
  uint8 ttl = IpHeader_pcst->Ttl_u8;
  if (cc->TtlEnabled_cb == FALSE || TcpIp_IsLinkLocal(src) != FALSE || TcpIp_IsLinkLocal(DestIpAddr_u32) != FALSE ||
      ttl == 0u) {
    ttl = 1u;
  }
  if (TotLength_u16 == 0u || !KnownProto(proto)) ok = false;
  if (ok && proto == TCPIP_IPPROTO_UDP) {
    const TcpIp_PseudoHdr_tst ph = {TCPIP_IPPROTO_UDP, src, DestIpAddr_u32, 0u, FALSE};
    vecu::WriteBe16(Buffer_pu8 + 6, 0u);
    uint16 s = Sum(Buffer_pu8, &ph, TotLength_u16);
    vecu::WriteBe16(Buffer_pu8 + 6, s == 0u ? 0xFFFFu : s);
  } else if (ok && proto == TCPIP_IPPROTO_ICMP) {
    vecu::WriteBe16(Buffer_pu8 + 2, 0u);
    vecu::WriteBe16(Buffer_pu8 + 2, Sum(Buffer_pu8, nullptr, TotLength_u16));
  }
  uint16 frameLen = 0u;
  if (ok) {
    frameLen = static_cast<uint16>(TotLength_u16 + kHdrLen);
    hdr[0] = 0x45u;
    hdr[1] = 0u;
    vecu::WriteBe16(hdr + 2, frameLen);
    vecu::WriteBe16(hdr + 4, fragId);
    vecu::WriteBe16(hdr + 6, 0u);
    hdr[8] = ttl;
    hdr[9] = proto;
    vecu::WriteBe16(hdr + 10, 0u);
    vecu::WriteBe32(hdr + 12, src);
    vecu::WriteBe32(hdr + 16, DestIpAddr_u32);
    vecu::WriteBe16(hdr + 10, Sum(hdr, nullptr, kHdrLen));
  }
  const Std_ReturnType r = EthIf_Transmit(l.EthIfCtrlRef_u8, BufIdx_u8, kTypeIPv4, FALSE, frameLen, mac);
  return (r == E_OK && (ok || TotLength_u16 == 0u)) ? TCPIP_OK : TCPIP_E_NOT_OK;
}
