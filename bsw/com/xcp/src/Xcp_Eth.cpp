// XCP on Ethernet through the socket adaptor: channel 0 on a TCP socket
// connection (transport layer 1), channel 1 on UDP (transport layer 2).
// Every packet carries a 4-byte header (LEN and CTR, least significant byte
// first) and several packets share one PDU in both directions. Outgoing
// packets are packed by the 2 ms main function; a TCP packet that straddles
// two PDUs is reassembled.
#include <cstring>

#include "Xcp_Prv.h"
#include "vecu_ByteOrder.h"

extern "C" {
Xcp_TransportLayerEthData_t Xcp_TransportLayerEthData[XCP_ETH_NUM_CHANNELS];
Xcp_TcpEthRxData_t Xcp_TcpEthRxData[XCP_ETH_NUM_CHANNELS];
uint16 Xcp_EthCtr_u16[XCP_ETH_NUM_CHANNELS];
Xcp_SoConInfo_t Xcp_SoConData[XCP_ETH_NUM_CHANNELS];
const TcpIp_SockAddrInetType Xcp_WildcardAddr = {TCPIP_AF_INET, {0u}, 0xFFFFu};
}

namespace {

constexpr PduLengthType kRxMax = 1404u;  // what one received PDU is read up to
constexpr PduLengthType kHeader = 4u;
// Packets are handed to the protocol layer from 4-byte aligned memory.
alignas(4) uint8 Xcp_EthAlignedRx_au8[kRxMax - kHeader];
// A UDP datagram is being read: whether the connection closes is decided
// once, after its last packet.
bool Xcp_EthUdpReading_b;
// Per channel: the TCP connection on which the session's master connected
// is still the open one (cleared by every mode change of the connection).
bool Xcp_EthMasterCon_ab[XCP_ETH_NUM_CHANNELS];
// Per channel: the release of the transport layer closes the TCP connection
// (its master went silent) instead of keeping it. Decided for the open
// connection only: its end, a new one and a CONNECT on it cancel it.
bool Xcp_EthCloseOnRelease_ab[XCP_ETH_NUM_CHANNELS];
// Per TCP channel: a connection is open (ONLINE), and the main-function
// calls it has spent without a session since it was accepted or its
// session ended.
bool Xcp_EthTcpOnline_ab[XCP_ETH_NUM_CHANNELS];
uint16 Xcp_EthNoSessionCalls_au16[XCP_ETH_NUM_CHANNELS];

bool Initialised() { return Xcp_GlobalNoInit.InitStatus_u8 == 1u; }
const Xcp_TransportLayerConfigEthChannel_t& ChannelCfg(uint8 ch) {
  return Xcp_TransportLayerConfigEth.TransportLayerEthConfig[ch];
}
bool IsTcp(uint8 ch) { return ChannelCfg(ch).ProtocolType == XCP_ETH_PROTOCOL_TCP; }
TcpIp_SockAddrType* AsSockAddr(TcpIp_SockAddrInetType* a) { return reinterpret_cast<TcpIp_SockAddrType*>(a); }

PduLengthType Xcp_EthGetPacketLength(const uint8* XcpLengthPtr) { return vecu::ReadLe16(XcpLengthPtr); }

// A packet's length with its header; a LEN near 0xFFFF must not wrap to a
// small total, so the sum saturates (and is refused as too long).
PduLengthType WithHeader(uint32 len) { return static_cast<PduLengthType>(len + kHeader > 0xFFFFu ? 0xFFFFu : len + kHeader); }

void Deliver(const uint8* data, PduLengthType length, uint8 tl) {
  const PduInfoType packet{const_cast<uint8*>(data), length};
  if ((reinterpret_cast<uintptr_t>(data) & 3u) == 0u) {
    Xcp_Receive(&packet, tl);
    return;
  }
  std::memcpy(Xcp_EthAlignedRx_au8, data, length);
  const PduInfoType aligned{Xcp_EthAlignedRx_au8, length};
  Xcp_Receive(&aligned, tl);
}

void Xcp_EthResetTxBuffer(uint8 ch) { Xcp_TransportLayerEthData[ch].Xcp_EthDataPacket.SduLength = 0u; }

void Xcp_EthCopyPacketToBuffer(const PduInfoType* XcpPacketPtr, uint8 ch) {
  Xcp_TransportLayerEthData_t& e = Xcp_TransportLayerEthData[ch];
  uint8* at = e.Xcp_DataBuffer_pu8 + e.Xcp_EthDataPacket.SduLength;
  vecu::WriteLe16(at, XcpPacketPtr->SduLength);
  vecu::WriteLe16(at + 2, Xcp_EthCtr_u16[ch]);
  std::memcpy(at + kHeader, XcpPacketPtr->SduDataPtr, XcpPacketPtr->SduLength);
  e.Xcp_EthDataPacket.SduLength = static_cast<PduLengthType>(e.Xcp_EthDataPacket.SduLength + XcpPacketPtr->SduLength + kHeader);
  ++Xcp_EthCtr_u16[ch];
}

Std_ReturnType SendPdu(uint8 ch) {
  Xcp_TransportLayerEthData_t& e = Xcp_TransportLayerEthData[ch];
  if (SoAd_IfTransmit(ChannelCfg(ch).SoAdTxPduId, &e.Xcp_EthDataPacket) != E_OK) {
    return E_NOT_OK;
  }
  Xcp_EthResetTxBuffer(ch);
  return E_OK;
}

Std_ReturnType Xcp_EthTransmitInMainfunction(const PduInfoType* XcpPacketPtr, uint8 ch) {
  Xcp_TransportLayerEthData_t& e = Xcp_TransportLayerEthData[ch];
  const uint32 limit = ChannelCfg(ch).Xcp_PduLength;
  const uint32 need = XcpPacketPtr->SduLength + kHeader;
  if (e.Xcp_EthDataPacket.SduLength + need <= limit) {
    Xcp_EthCopyPacketToBuffer(XcpPacketPtr, ch);
    return E_OK;
  }
  if (SendPdu(ch) != E_OK) {
    return E_NOT_OK;  // the packet keeps waiting
  }
  if (need > limit) {
    return E_NOT_OK;
  }
  Xcp_EthCopyPacketToBuffer(XcpPacketPtr, ch);
  return E_OK;
}

// TCP: continues the packet that the previous PDU left unfinished; returns
// the read position behind what it took.
PduLengthType ContinuePending(uint8 ch, uint8 tl, const uint8* data, PduLengthType L) {
  Xcp_TcpEthRxData_t& rx = Xcp_TcpEthRxData[ch];
  uint8* buf = reinterpret_cast<uint8*>(rx.Xcp_RxBuffer_au32);
  if (rx.Xcp_CurrentLength == 1u) {  // only the low byte of LEN came
    rx.Xcp_PacketLength = WithHeader(buf[0] + 256u * data[0]);
  }
  if (rx.Xcp_PacketLength > XCP_TCP_RX_MAX || rx.Xcp_CurrentLength >= rx.Xcp_PacketLength) {
    rx.Xcp_PacketLength = 0u;
    rx.Xcp_CurrentLength = 0u;
    Xcp_DetReport(XCP_SID_TL_RECEPTION, XCP_E_TCP_LENGTH);
    return 0u;
  }
  const PduLengthType missing = static_cast<PduLengthType>(rx.Xcp_PacketLength - rx.Xcp_CurrentLength);
  if (missing <= L) {
    std::memcpy(buf + rx.Xcp_CurrentLength, data, missing);
    const PduLengthType length = static_cast<PduLengthType>(rx.Xcp_PacketLength - kHeader);
    rx.Xcp_PacketLength = 0u;
    rx.Xcp_CurrentLength = 0u;
    if (length != 0u) {
      const PduInfoType packet{buf + kHeader, length};
      Xcp_Receive(&packet, tl);
    }
    return missing;
  }
  std::memcpy(buf + rx.Xcp_CurrentLength, data, L);
  rx.Xcp_CurrentLength = static_cast<PduLengthType>(rx.Xcp_CurrentLength + L);
  return L;
}

// Hands over the whole packets from read position R on; returns the read
// position behind the last. LEN is read only where both of its bytes lie in
// the PDU, a packet only where all of it does. LEN 0 ends the PDU.
PduLengthType Xcp_EthReadPackets(const uint8* data, PduLengthType L, PduLengthType R, uint8 tl) {
  while (R + 2u <= L) {
    const PduLengthType len = Xcp_EthGetPacketLength(data + R);
    if (len == 0u || R + kHeader + len > L) {
      break;
    }
    Deliver(data + R + kHeader, len, tl);
    R = static_cast<PduLengthType>(R + kHeader + len);
  }
  return R;
}

}  // namespace

extern "C" void Xcp_SoAdIfRxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr) {
  if (!Initialised()) {
    Xcp_DetReport(XCP_SID_TL_RECEPTION, XCP_E_NOT_INITIALIZED);
    return;
  }
  if (PduInfoPtr == nullptr || (PduInfoPtr->SduDataPtr == nullptr && PduInfoPtr->SduLength != 0u)) {
    Xcp_DetReport(XCP_SID_TL_RECEPTION, XCP_E_NULL_POINTER);
    return;
  }
  if (RxPduId >= XCP_ETH_NUM_CHANNELS) {
    Xcp_DetReport(XCP_SID_TL_RECEPTION, XCP_E_INVALID_PDUID);
    return;
  }
  const uint8 ch = static_cast<uint8>(RxPduId);
  const uint8 tl = Xcp_TransportLayerConfigEth.RxPduId2TransportLayerId[ch];
  const uint8* data = PduInfoPtr->SduDataPtr;
  const PduLengthType L = PduInfoPtr->SduLength < kRxMax ? PduInfoPtr->SduLength : kRxMax;
  if (L == 0u) {
    return;
  }
  if (!IsTcp(ch)) {
    // The socket adaptor has made the sender the connection's remote. Unless
    // the datagram bound the protocol layer to UDP (an accepted CONNECT) or
    // it was bound already, the connection is closed and reopened for any
    // remote, so that a sender nobody answers for, a stray datagram or a
    // refused master does not keep the port from the next master. A packet
    // the protocol layer refuses before the datagram's CONNECT does not
    // close it: the close would come after the CONNECT had bound the
    // session and reopen the port for any sender.
    Xcp_EthUdpReading_b = true;
    (void)Xcp_EthReadPackets(data, L, 0u, tl);
    Xcp_EthUdpReading_b = false;
    if (Xcp_GlobalNoInit.Tl2PlRef_au8[tl] >= XCP_NUM_PL) {
      (void)Xcp_EthDisconnect(tl);
    }
    return;  // a packet cut by the end of a datagram is lost
  }
  Xcp_TcpEthRxData_t& rx = Xcp_TcpEthRxData[ch];
  PduLengthType R = 0u;
  if (rx.Xcp_CurrentLength != 0u) {
    R = ContinuePending(ch, tl, data, L);
  }
  R = Xcp_EthReadPackets(data, L, R, tl);
  uint8* buf = reinterpret_cast<uint8*>(rx.Xcp_RxBuffer_au32);
  if (R + 1u == L) {
    rx.Xcp_CurrentLength = 1u;
    rx.Xcp_PacketLength = data[R];
    buf[0] = data[R];
  } else if (R + 2u <= L && Xcp_EthGetPacketLength(data + R) != 0u) {
    rx.Xcp_PacketLength = WithHeader(Xcp_EthGetPacketLength(data + R));
    rx.Xcp_CurrentLength = static_cast<PduLengthType>(L - R);
    if (rx.Xcp_CurrentLength <= XCP_TCP_RX_MAX) {
      std::memcpy(buf, data + R, rx.Xcp_CurrentLength);
    }
  }
}

extern "C" void Xcp_SoAdIfTxConfirmation(PduIdType TxPduId) {
  if (!Initialised()) {
    Xcp_DetReport(XCP_SID_TL_CONFIRMATION, XCP_E_NOT_INITIALIZED);
  } else if (TxPduId >= XCP_ETH_NUM_CHANNELS) {
    Xcp_DetReport(XCP_SID_TL_CONFIRMATION, XCP_E_INVALID_PDUID);
  }
  // The protocol layer had its confirmation when the packet was packed.
}

extern "C" Std_ReturnType Xcp_EthTransmit(const PduInfoType* XcpPacketPtr, uint8 XcpTransportLayerId,
                                          Xcp_PduIdType XcpTxPduId) {
  (void)XcpTxPduId;
  const uint8 ch = static_cast<uint8>(XcpTransportLayerId - 1u);
  uint8 err = 0u;
  if (!Initialised()) {
    err = XCP_E_NOT_INITIALIZED;
  } else if (XcpPacketPtr == nullptr || XcpPacketPtr->SduDataPtr == nullptr) {
    err = XCP_E_NULL_POINTER;
  } else if (ch >= XCP_ETH_NUM_CHANNELS) {
    err = XCP_E_INVALID_TLID;
  } else if (XcpPacketPtr->SduLength == 0u) {
    err = XCP_E_ZERO_LENGTH;
  } else if (XcpPacketPtr->SduLength > sizeof(Xcp_TransportLayerEthData[0].TxPacketCopy_au8)) {
    err = XCP_E_TOO_LONG;
  } else if (Xcp_TransportLayerEthData[ch].TxPacketPtr.SduLength != 0u) {
    err = XCP_E_TX_BUSY;
  }
  if (err != 0u) {
    Xcp_DetReport(XCP_SID_TRANSMIT, err);
    return E_NOT_OK;
  }
  // The packet is packed later; its bytes are kept here, since the protocol
  // layer may reuse its buffer before then.
  Xcp_TransportLayerEthData_t& e = Xcp_TransportLayerEthData[ch];
  std::memcpy(e.TxPacketCopy_au8, XcpPacketPtr->SduDataPtr, XcpPacketPtr->SduLength);
  e.TxPacketPtr.SduDataPtr = e.TxPacketCopy_au8;
  e.TxPacketPtr.SduLength = XcpPacketPtr->SduLength;
  return E_OK;
}

extern "C" void Xcp_EthMainFunctionTx(void) {
  if (!Initialised()) {
    return;
  }
  for (uint8 ch = 0u; ch < XCP_ETH_NUM_CHANNELS; ++ch) {
    Xcp_TransportLayerEthData_t& e = Xcp_TransportLayerEthData[ch];
    // Each confirmation may hand over the next waiting packet at once.
    while (e.TxPacketPtr.SduLength != 0u && Xcp_EthTransmitInMainfunction(&e.TxPacketPtr, ch) == E_OK) {
      e.TxPacketPtr.SduLength = 0u;
      Xcp_TxConfirmation(static_cast<uint8>(ch + 1u));
    }
    if (e.Xcp_EthDataPacket.SduLength != 0u) {
      (void)SendPdu(ch);
    }
  }
}

extern "C" void Xcp_EthInit(uint8 XcpTransportLayerId, uint8 XcpInitStatus) {
  const uint8 ch = static_cast<uint8>(XcpTransportLayerId - 1u);
  if (ch >= XCP_ETH_NUM_CHANNELS) {
    return;
  }
  Xcp_TransportLayerEthData_t& e = Xcp_TransportLayerEthData[ch];
  e.Xcp_EthDataPacket.SduDataPtr = e.Xcp_DataBuffer_pu8;
  e.Xcp_EthDataPacket.SduLength = 0u;
  e.TxPacketPtr.SduLength = 0u;
  Xcp_EthMasterCon_ab[ch] = false;
  Xcp_EthCloseOnRelease_ab[ch] = false;
  Xcp_EthTcpOnline_ab[ch] = false;
  Xcp_EthNoSessionCalls_au16[ch] = 0u;
  Xcp_SoConInfo_t& so = Xcp_SoConData[ch];
  (void)SoAd_GetSoConId(ChannelCfg(ch).SoAdTxPduId, &so.SoConId);
  if (XcpInitStatus == 0u) {
    so.RemoteIpAddr = Xcp_WildcardAddr;
  }
  if (SoAd_SetRemoteAddr(so.SoConId, AsSockAddr(&so.RemoteIpAddr)) == E_OK) {
    (void)SoAd_OpenSoCon(so.SoConId);
  }
}

extern "C" void Xcp_EthConnect(uint8 XcpTransportLayerId) {
  const uint8 ch = static_cast<uint8>(XcpTransportLayerId - 1u);
  if (ch < XCP_ETH_NUM_CHANNELS) {
    (void)SoAd_GetRemoteAddr(Xcp_SoConData[ch].SoConId, AsSockAddr(&Xcp_SoConData[ch].RemoteIpAddr));
    Xcp_EthMasterCon_ab[ch] = true;
    Xcp_EthCloseOnRelease_ab[ch] = false;  // the master is back on its connection
  }
}

void Xcp_EthCloseOnRelease(uint8 XcpTransportLayerId) {
  const uint8 ch = static_cast<uint8>(XcpTransportLayerId - 1u);
  if (ch < XCP_ETH_NUM_CHANNELS && IsTcp(ch) && Xcp_EthMasterCon_ab[ch]) {
    Xcp_EthCloseOnRelease_ab[ch] = true;
  }
}

extern "C" Std_ReturnType Xcp_EthDisconnect(uint8 XcpTransportLayerId) {
  const uint8 ch = static_cast<uint8>(XcpTransportLayerId - 1u);
  if (ch >= XCP_ETH_NUM_CHANNELS || Xcp_TransportLayerEthData[ch].TxPacketPtr.SduLength != 0u) {
    return E_NOT_OK;
  }
  if (IsTcp(ch)) {
    // After DISCONNECT the master keeps its connection; one that went
    // silent loses it (reset at once), so that the server, which holds one
    // connection, takes the next master's. The mode change to OFFLINE
    // reopens it.
    Xcp_SoConData[ch].RemoteIpAddr = Xcp_WildcardAddr;
    if (Xcp_EthCloseOnRelease_ab[ch]) {
      Xcp_EthCloseOnRelease_ab[ch] = false;
      Xcp_EthMasterCon_ab[ch] = false;
      Xcp_EthTcpOnline_ab[ch] = false;
      (void)SoAd_CloseSoCon(Xcp_SoConData[ch].SoConId, TRUE);
    }
    return E_OK;
  }
  if (Xcp_EthUdpReading_b) {
    return E_OK;  // decided after the datagram's last packet
  }
  return SoAd_CloseSoCon(Xcp_SoConData[ch].SoConId, TRUE);
}

extern "C" void Xcp_SoConModeChg(SoAd_SoConIdType SoConId, SoAd_SoConModeType Mode) {
  for (uint8 ch = 0u; ch < XCP_ETH_NUM_CHANNELS; ++ch) {
    Xcp_SoConInfo_t& so = Xcp_SoConData[ch];
    if (so.SoConId != SoConId) {
      continue;
    }
    if (IsTcp(ch)) {
      // The connection ended or another was accepted: a packet cut short
      // belongs to the old one and is never completed by the new one's
      // bytes, what waits to be sent is not sent on the new one, a close
      // decided for the old one is void, and a session carried by it ends
      // as on DISCONNECT (the next connection is served after its CONNECT).
      Xcp_TcpEthRxData[ch].Xcp_PacketLength = 0u;
      Xcp_TcpEthRxData[ch].Xcp_CurrentLength = 0u;
      Xcp_EthMasterCon_ab[ch] = false;
      Xcp_EthCloseOnRelease_ab[ch] = false;
      Xcp_TransportLayerEthData[ch].TxPacketPtr.SduLength = 0u;
      Xcp_EthResetTxBuffer(ch);
      Xcp_EndSessionOfTl(Xcp_TransportLayerConfigEth.RxPduId2TransportLayerId[ch]);
      Xcp_EthTcpOnline_ab[ch] = Mode == SOAD_SOCON_ONLINE;
      Xcp_EthNoSessionCalls_au16[ch] = 0u;
    }
    // OFFLINE follows only the slave's own close (a peer's close makes the
    // socket adaptor reconnect by itself): opened again for any remote.
    if (Mode != SOAD_SOCON_OFFLINE) {
      continue;
    }
    Xcp_EthResetTxBuffer(ch);
    so.RemoteIpAddr = Xcp_WildcardAddr;
    if (SoAd_SetRemoteAddr(so.SoConId, AsSockAddr(&so.RemoteIpAddr)) == E_OK) {
      (void)SoAd_OpenSoCon(so.SoConId);
    }
  }
}

// The TCP server holds one connection: one without a session (no CONNECT
// yet, or after the session ended) is closed after the silence time-out,
// counted from its accept or its session's end whatever it sends, so that
// an idle or vanished client does not keep other masters out.
void Xcp_EthMainFunctionNoSession(void) {
  for (uint8 ch = 0u; ch < XCP_ETH_NUM_CHANNELS; ++ch) {
    if (!IsTcp(ch) || !Xcp_EthTcpOnline_ab[ch]) {
      continue;
    }
    const uint8 tl = Xcp_TransportLayerConfigEth.RxPduId2TransportLayerId[ch];
    if (Xcp_GlobalNoInit.Tl2PlRef_au8[tl] < XCP_NUM_PL) {
      Xcp_EthNoSessionCalls_au16[ch] = 0u;
      continue;
    }
    if (Xcp_EthNoSessionCalls_au16[ch] < XCP_SILENT_CALLS) {
      ++Xcp_EthNoSessionCalls_au16[ch];
    }
    if (Xcp_EthNoSessionCalls_au16[ch] >= XCP_SILENT_CALLS &&
        SoAd_CloseSoCon(Xcp_SoConData[ch].SoConId, TRUE) == E_OK) {
      Xcp_EthTcpOnline_ab[ch] = false;  // the OFFLINE mode change reopens it
    }
  }
}

extern "C" void Xcp_EthTransportLayerCmd(const PduInfoType*, PduInfoType*, uint8) {}
extern "C" Xcp_PduIdType Xcp_EthGetTxPduId(uint8, uint16, uint8) { return 0xFFu; }
