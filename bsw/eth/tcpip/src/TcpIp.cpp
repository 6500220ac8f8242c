// The TCP/IP stack's socket interface: initialisation, cyclic work, the
// frame-owner entry and the socket services, which check their arguments and
// hand over to UDP or TCP by socket id.
#include "Det.h"
#include "EthIf.h"
#include "SoAd.h"
#include "TcpIp_Priv.h"
#include "TcpIp_Util.h"

// Checks each socket service call, then passes it to the protocol part that does the work. Socket
// ids share one number range: 0 to 99 are TCP indices used as they are, and 100 to 199 are UDP
// indices plus 100, so the base is added when a UDP socket is handed out and taken off again on
// later calls. TcpIp_Init must run first, because it sets the configuration pointer that the local
// address checks read. Received frames are split by type between IPv4 and ARP, and the main
// function drives the address state machine before the cyclic work of the protocol parts.
const TcpIp_ConfigType* TcpIp_CurrConfig_pco = nullptr;

namespace {
constexpr uint8 kSidInit = 0x01u;
constexpr uint8 kSidVersion = 0x02u;
constexpr uint8 kSidGetSocket = 0x03u;
constexpr uint8 kSidClose = 0x04u;
constexpr uint8 kSidBind = 0x05u;
constexpr uint8 kSidConnect = 0x06u;
constexpr uint8 kSidListen = 0x07u;
constexpr uint8 kSidReceived = 0x08u;
constexpr uint8 kSidIcmpTx = 0x0Cu;
constexpr uint8 kSidDhcpRead = 0x0Du;
constexpr uint8 kSidDhcpWrite = 0x0Eu;
constexpr uint8 kSidChangeParam = 0x0Fu;
constexpr uint8 kSidGetIpAddr = 0x10u;
constexpr uint8 kSidGetPhysAddr = 0x11u;
constexpr uint8 kSidUdpTx = 0x12u;
constexpr uint8 kSidTcpTx = 0x13u;
constexpr uint8 kSidRxInd = 0x14u;
constexpr uint8 kSidAllocBase = 0x18u;
constexpr uint8 kSidReadArp = 0x19u;
// The two bounds split the id range. UDP index 3 is socket 103 to callers, and ids from kSocketEnd
// on belong to neither protocol.
constexpr TcpIp_SocketIdType kUdpBase = 100u;
constexpr TcpIp_SocketIdType kSocketEnd = 200u;
constexpr Eth_FrameType kTypeIPv4 = 0x0800u;
constexpr Eth_FrameType kTypeArp = 0x0806u;

// Set only after every part has been initialised, and cleared at the start of TcpIp_Init, so the
// services refuse calls during a re-initialisation and after a refused one.
boolean initFlag = FALSE;

// Init check of every service: reports "not initialised" under sid.
bool Ready(uint8 sid) {
  if (initFlag == FALSE) {
    TcpIp_Report(sid, TCPIP_E_NOTINIT);
    return false;
  }
  return true;
}

// Reports a refused argument; the service then answers E_NOT_OK
// (TCPIP_E_NOT_OK has the same value).
uint8 Refuse(uint8 sid, uint8 err) {
  TcpIp_Report(sid, err);
  return E_NOT_OK;
}

// Reads the configuration without a null check, so callers must run Ready first. That is why the
// combined tests below put Ready on the left of the ||.
bool LocalAddrOk(uint8 sid, TcpIp_LocalAddrIdType id) {
  if (id < TcpIp_CurrConfig_pco->NumLocalAddrConfig_u8) return true;
  TcpIp_Report(sid, TCPIP_E_INV_ARG);
  return false;
}

// Does no range check: the id must already have passed LocalAddrOk or an equal test.
const TcpIp_LocalAddrConfig_to& Local(TcpIp_LocalAddrIdType id) {
  return TcpIp_CurrConfig_pco->EthLocalAddrConfig_paco[id];
}

// Counts the leading one bits of a mask and stops at the first zero: 0xFFFFFF00 gives 24, and 0
// gives 0. The n < 32 test also keeps the shift count below the width of the type for a mask of
// all ones.
uint8 PrefixLength(uint32 mask) {
  uint8 n = 0u;
  while (n < 32u && (mask & (0x80000000u >> n)) != 0u) ++n;
  return n;
}
}  // namespace

void TcpIp_Report(uint8 sid, uint8 err) { (void)Det_ReportError(TCPIP_MODULE_ID, 0u, sid, err); }

boolean TcpIp_IsLoopback(uint32 a) { return (a >> 24) == 127u ? TRUE : FALSE; }
boolean TcpIp_IsMulticast(uint32 a) { return (a >> 28) == 0xEu ? TRUE : FALSE; }
boolean TcpIp_IsReserved(uint32 a) { return a >= 0xF0000000u ? TRUE : FALSE; }
boolean TcpIp_IsLinkLocal(uint32 a) { return (a >> 16) == 0xA9FEu ? TRUE : FALSE; }
boolean TcpIp_IsLinkLocalUsable(uint32 a) {
  return (a >= 0xA9FE0100u && a <= 0xA9FEFEFFu) ? TRUE : FALSE;
}

extern "C" void TcpIp_Init(const TcpIp_ConfigType* ConfigPtr) {
  // A refused second call leaves the stack uninitialised.
  initFlag = FALSE;
  TcpIp_CurrConfig_pco = nullptr;
  // Null takes the compiled-in configuration, as for the other modules that
  // the start-up lists initialise.
  if (ConfigPtr == nullptr) ConfigPtr = &TcpIp_ConfigSet;
  if (ConfigPtr != &TcpIp_ConfigSet) {
    TcpIp_Report(kSidInit, TCPIP_E_INV_ARG);
    return;
  }
  // Must be set before the calls below, since TcpIp_AddrInit walks the local address table through
  // this pointer.
  TcpIp_CurrConfig_pco = ConfigPtr;
  TcpIp_AddrInit();
  kvo_EthIPv4_Init(ConfigPtr->EthIPv4Config_pco);
  kvo_EthArp_Init(ConfigPtr->EthArpConfig_pco);
  kvo_EthUdp_Init(ConfigPtr->EthUdpConfig_pco);
  kvo_EthTcp_Init(ConfigPtr->EthTcpConfig_pco);
  kvo_EthAutoIp_Init(ConfigPtr->EthAutoIpConfig_pco);
  kvo_EthDHCP_Init(ConfigPtr->EthDHCPConfig_pco);
  kvo_EthIcmp_Init(ConfigPtr->EthIcmpConfig_pco);
  initFlag = TRUE;
  TcpIp_UtilReset();
}

// The state machine runs first, so an address method that it starts gets its own cyclic call
// within the same cycle. Before initialisation the call returns without a report.
extern "C" void TcpIp_MainFunction(void) {
  if (initFlag == FALSE) return;
  TcpIp_StateMachine();
  kvo_EthTcp_MainFunction();
  kvo_EthArp_MainFunction();
  kvo_EthAutoIp_MainFunction();
  kvo_EthDHCP_MainFunction();
}

// Needs no initialisation, because it reads constants only.
extern "C" void TcpIp_GetVersionInfo(Std_VersionInfoType* versioninfo) {
  if (versioninfo == nullptr) {
    TcpIp_Report(kSidVersion, TCPIP_E_PARAM_POINTER);
    return;
  }
  versioninfo->vendorID = TCPIP_VENDOR_ID;
  versioninfo->moduleID = TCPIP_MODULE_ID;
  versioninfo->sw_major_version = 2u;
  versioninfo->sw_minor_version = 0u;
  versioninfo->sw_patch_version = 1u;
}

// Frames of a type other than IPv4 or ARP are dropped without a report. The ARP result is ignored
// because there is no caller to return it to.
extern "C" void TcpIp_RxIndication(uint8 CtrlIdx, Eth_FrameType FrameType, boolean IsBroadcast, uint8* PhysAddrPtr,
                                   uint8* DataPtr, uint16 LenByte) {
  if (!Ready(kSidRxInd)) return;
  if (PhysAddrPtr == nullptr || DataPtr == nullptr) {
    TcpIp_Report(kSidRxInd, TCPIP_E_PARAM_POINTER);
    return;
  }
  if (FrameType == kTypeIPv4) {
    kvo_EthIPv4_RxIndication(CtrlIdx, IsBroadcast, PhysAddrPtr, DataPtr, LenByte);
  } else if (FrameType == kTypeArp) {
    (void)kvo_EthArp_RxIndication(CtrlIdx, DataPtr, LenByte);
  }
}

extern "C" Std_ReturnType TcpIp_GetSocket(TcpIp_DomainType Domain, TcpIp_ProtocolType Protocol,
                                          TcpIp_SocketIdType* SocketIdPtr) {
  if (!Ready(kSidGetSocket)) return E_NOT_OK;
  if (Protocol == TCPIP_IPPROTO_TCP) return kvo_EthTcp_GetSocket(Domain, SocketIdPtr);
  if (Protocol != TCPIP_IPPROTO_UDP) {
    TcpIp_Report(kSidGetSocket, TCPIP_E_PROTOCOL);
    return E_NOT_OK;
  }
  const Std_ReturnType r = kvo_EthUdp_GetSocket(Domain, SocketIdPtr);
  // Shifted only on success. A failed call leaves the output as the UDP part left it.
  if (r == E_OK) *SocketIdPtr = static_cast<TcpIp_SocketIdType>(*SocketIdPtr + kUdpBase);
  return r;
}

// The frame priority configured for the local address is handed to the socket with the binding,
// which is why the address id has to be checked before the protocol is chosen.
extern "C" Std_ReturnType TcpIp_Bind(TcpIp_SocketIdType SocketId, TcpIp_LocalAddrIdType LocalAddrId, uint16* PortPtr) {
  if (!Ready(kSidBind)) return E_NOT_OK;
  if (SocketId >= kSocketEnd) return Refuse(kSidBind, TCPIP_E_INV_ARG);
  if (!LocalAddrOk(kSidBind, LocalAddrId)) return E_NOT_OK;
  const uint8 prio = Local(LocalAddrId).TcpIpCtrlFramePrio_u8;
  if (SocketId < kUdpBase) return kvo_EthTcp_Bind(SocketId, LocalAddrId, PortPtr, prio);
  return kvo_EthUdp_Bind(static_cast<TcpIp_SocketIdType>(SocketId - kUdpBase), LocalAddrId, PortPtr, prio);
}

// Abort matters for TCP only. A UDP close ignores it and returns E_OK for every id from 100 to
// 199.
extern "C" Std_ReturnType TcpIp_Close(TcpIp_SocketIdType SocketId, boolean Abort) {
  if (!Ready(kSidClose)) return E_NOT_OK;
  if (SocketId >= kSocketEnd) return Refuse(kSidClose, TCPIP_E_INV_ARG);
  if (SocketId < kUdpBase) return kvo_EthTcp_Close(SocketId, Abort);
  kvo_EthUdp_Close(static_cast<TcpIp_SocketIdType>(SocketId - kUdpBase));
  return E_OK;
}

// This and the next three TCP services pass the socket id on without a shift, since a TCP id is
// the index itself. Apart from the initialisation check, the result is whatever the TCP part
// answers.
extern "C" Std_ReturnType TcpIp_TcpConnect(TcpIp_SocketIdType SocketId, const TcpIp_SockAddrType* RemoteAddrPtr) {
  return Ready(kSidConnect) ? kvo_EthTcp_Connect(SocketId, RemoteAddrPtr) : E_NOT_OK;
}

extern "C" Std_ReturnType TcpIp_TcpListen(TcpIp_SocketIdType SocketId, uint16 MaxChannels) {
  return Ready(kSidListen) ? kvo_EthTcp_Listen(SocketId, MaxChannels) : E_NOT_OK;
}

extern "C" Std_ReturnType TcpIp_TcpReceived(TcpIp_SocketIdType SocketId, uint16 Length) {
  return Ready(kSidReceived) ? kvo_EthTcp_Received(SocketId, Length) : E_NOT_OK;
}

extern "C" Std_ReturnType TcpIp_TcpTransmit(TcpIp_SocketIdType SocketId, const uint8* DataPtr, uint32 AvailableLength,
                                            boolean ForceRetrieve) {
  return Ready(kSidTcpTx) ? kvo_EthTcp_Transmit(SocketId, DataPtr, AvailableLength, ForceRetrieve) : E_NOT_OK;
}

// Sends one datagram in three steps: get a buffer from the UDP part, fill it, and hand it back for
// sending. The data comes from DataPtr, or from SoAd when DataPtr is null. The domain is checked
// before the port and address are read, because only then may the generic address be viewed as an
// IPv4 one.
extern "C" TcpIp_ReturnType TcpIp_UdpTransmit(TcpIp_SocketIdType SocketId, const uint8* DataPtr,
                                              const TcpIp_SockAddrType* RemoteAddrPtr, uint16 TotalLength) {
  if (!Ready(kSidUdpTx)) return TCPIP_E_NOT_OK;
  if (SocketId < kUdpBase || SocketId >= kSocketEnd) return Refuse(kSidUdpTx, TCPIP_E_INV_ARG);
  if (RemoteAddrPtr == nullptr) return Refuse(kSidUdpTx, TCPIP_E_PARAM_POINTER);
  if (RemoteAddrPtr->domain != TCPIP_AF_INET) return Refuse(kSidUdpTx, TCPIP_E_AFNOSUPPORT);
  if (reinterpret_cast<const TcpIp_SockAddrInetType*>(RemoteAddrPtr)->port == 0u) {
    return Refuse(kSidUdpTx, TCPIP_E_INV_ARG);
  }
  // An empty datagram is refused, without a report. Length 0 is used further down to mark a failed
  // copy.
  if (TotalLength == 0u) return TCPIP_E_NOT_OK;
  const TcpIp_SocketIdType udp = static_cast<TcpIp_SocketIdType>(SocketId - kUdpBase);
  uint8* buf = nullptr;
  uint8 idx = 0u;
  // Goes in as the wanted length and comes back as the length of the buffer provided.
  uint16 len = TotalLength;
  const uint32 dest = reinterpret_cast<const TcpIp_SockAddrInetType*>(RemoteAddrPtr)->addr[0];
  if (kvo_EthUdp_ProvideTxBuffer(udp, dest, &idx, &buf, &len) != BUFREQ_OK) return TCPIP_E_NOT_OK;
  // The buffer may be larger than asked for: the datagram is what was asked.
  if (len > TotalLength) len = TotalLength;
  // SoAd gets the caller's SocketId with the base still in it, while the UDP part is given the
  // index in udp.
  const BufReq_ReturnType copied =
      DataPtr != nullptr ? TcpIp_MemCopy(DataPtr, buf, len) : SoAd_CopyTxData(SocketId, buf, len);
  // A buffer is held by now, so the transmit call is made even after a failed copy, with length 0.
  // The return below then answers TCPIP_E_NOT_OK whatever that call returned.
  if (copied != BUFREQ_OK) len = 0u;
  const TcpIp_ReturnType r = kvo_EthUdp_Transmit(udp, RemoteAddrPtr, buf, idx, len);
  return len == 0u ? TCPIP_E_NOT_OK : r;
}

extern "C" Std_ReturnType TcpIp_ChangeParameter(TcpIp_SocketIdType SocketId, TcpIp_ParamIdType ParameterId,
                                                const uint8* ParameterValue) {
  if (!Ready(kSidChangeParam)) return E_NOT_OK;
  if (ParameterValue == nullptr) return Refuse(kSidChangeParam, TCPIP_E_PARAM_POINTER);
  if (SocketId >= kSocketEnd) return Refuse(kSidChangeParam, TCPIP_E_INV_ARG);
  if (SocketId < kUdpBase) return kvo_EthTcp_ChangeParameter(SocketId, ParameterId, ParameterValue);
  return kvo_EthUdp_ChangeParameter(static_cast<TcpIp_SocketIdType>(SocketId - kUdpBase), ParameterId,
                                    ParameterValue);
}

// Succeeds for an address that is not assigned yet: its cleared record gives address 0, router 0
// and prefix length 0. Callers that need a usable address must look at the value, not just at the
// result.
extern "C" Std_ReturnType TcpIp_GetIpAddr(TcpIp_LocalAddrIdType LocalAddrId, TcpIp_SockAddrType* IpAddrPtr,
                                          uint8* NetmaskPtr, TcpIp_SockAddrType* DefaultRouterPtr) {
  if (!Ready(kSidGetIpAddr) || !LocalAddrOk(kSidGetIpAddr, LocalAddrId)) return E_NOT_OK;
  if (IpAddrPtr == nullptr || NetmaskPtr == nullptr || DefaultRouterPtr == nullptr) {
    TcpIp_Report(kSidGetIpAddr, TCPIP_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  const TcpIp_LocalAddrConfig_to& l = Local(LocalAddrId);
  if (l.IpDomainType_u32 != TCPIP_AF_INET) return E_NOT_OK;
  const TcpIp_CurrAsgnedAddr_tst& c = *l.CurrAsgnedAddr_pst;
  auto* ip = reinterpret_cast<TcpIp_SockAddrInetType*>(IpAddrPtr);
  auto* rt = reinterpret_cast<TcpIp_SockAddrInetType*>(DefaultRouterPtr);
  ip->domain = TCPIP_AF_INET;
  ip->addr[0] = c.CurrAsgnedIpAddr_u32;
  rt->domain = TCPIP_AF_INET;
  rt->addr[0] = c.CurrAsgnedDflRtr_u32;
  *NetmaskPtr = PrefixLength(c.CurrAsgnedNetMask_u32);
  return E_OK;
}

extern "C" Std_ReturnType TcpIp_GetPhysAddr(TcpIp_LocalAddrIdType LocalAddrId, uint8* PhysAddrPtr) {
  if (!Ready(kSidGetPhysAddr) || !LocalAddrOk(kSidGetPhysAddr, LocalAddrId)) return E_NOT_OK;
  if (PhysAddrPtr == nullptr) return Refuse(kSidGetPhysAddr, TCPIP_E_PARAM_POINTER);
  EthIf_GetPhysAddr(Local(LocalAddrId).EthIfCtrlRef_u8, PhysAddrPtr);
  return E_OK;
}

extern "C" Std_ReturnType TcpIp_ReadArpTable(TcpIp_LocalAddrIdType LocalAddrId_u8, const uint8* ArpTable_cpu8,
                                             const uint16* NumberEntries_cpu16) {
  if (!Ready(kSidReadArp) || !LocalAddrOk(kSidReadArp, LocalAddrId_u8)) return E_NOT_OK;
  if (ArpTable_cpu8 == nullptr || NumberEntries_cpu16 == nullptr) {
    return Refuse(kSidReadArp, TCPIP_E_PARAM_POINTER);
  }
  // The count is also an input: it must be nonzero on entry.
  if (*NumberEntries_cpu16 == 0u) return Refuse(kSidReadArp, TCPIP_E_INV_ARG);
  return kvo_EthArp_ReadArpTable(Local(LocalAddrId_u8).EthIfCtrlRef_u8, ArpTable_cpu8, NumberEntries_cpu16);
}

extern "C" Std_ReturnType TcpIp_DhcpReadOption(TcpIp_LocalAddrIdType LocalIpAddrId, uint8 Option, uint8* DataLength,
                                               uint8* DataPtr) {
  if (!Ready(kSidDhcpRead) || !LocalAddrOk(kSidDhcpRead, LocalIpAddrId)) return E_NOT_OK;
  if (DataLength == nullptr || DataPtr == nullptr) return Refuse(kSidDhcpRead, TCPIP_E_PARAM_POINTER);
  return kvo_EthDHCP_ReadOption(LocalIpAddrId, Option, DataLength, DataPtr);
}

extern "C" Std_ReturnType TcpIp_DhcpWriteOption(TcpIp_LocalAddrIdType LocalIpAddrId, uint8 Option, uint8 DataLength,
                                                const uint8* DataPtr) {
  if (!Ready(kSidDhcpWrite) || !LocalAddrOk(kSidDhcpWrite, LocalIpAddrId)) return E_NOT_OK;
  if (DataPtr == nullptr) return Refuse(kSidDhcpWrite, TCPIP_E_PARAM_POINTER);
  return kvo_EthDHCP_WriteOption(LocalIpAddrId, Option, DataLength, DataPtr);
}

extern "C" Std_ReturnType TcpIp_IcmpTransmit(TcpIp_LocalAddrIdType LocalIpAddrId, TcpIp_SockAddrType* RemoteAddrPtr,
                                             uint8 Ttl, uint8 Type, uint8 Code, uint16 DataLength, uint8* DataPtr) {
  if (!Ready(kSidIcmpTx)) return E_NOT_OK;
  if (RemoteAddrPtr == nullptr) return Refuse(kSidIcmpTx, TCPIP_E_PARAM_POINTER);
  // The ICMP part checks the local address id itself.
  if (RemoteAddrPtr->domain != TCPIP_AF_INET ||
      (LocalIpAddrId < TcpIp_CurrConfig_pco->NumLocalAddrConfig_u8 &&
       Local(LocalIpAddrId).IpDomainType_u32 != TCPIP_AF_INET)) {
    // The id is compared with the table size before Local uses it, so an id out of range never
    // indexes the table here and goes on to the ICMP part.
    return E_NOT_OK;
  }
  return TcpIp_IcmpSendForOwner(LocalIpAddrId, reinterpret_cast<TcpIp_SockAddrInetType*>(RemoteAddrPtr), Ttl, Type,
                              Code, DataLength, DataPtr);
}

extern "C" Std_ReturnType TcpIp_AllocBaseIpAddr(TcpIp_LocalAddrIdType LocalAddrId_u8,
                                                TcpIp_IpAddrAssignmentType IpAddrAsgnMethType_en,
                                                const TcpIp_SockAddrType* LocalIpAddr_pst) {
  if (!Ready(kSidAllocBase) || !LocalAddrOk(kSidAllocBase, LocalAddrId_u8)) return E_NOT_OK;
  if (LocalIpAddr_pst == nullptr) return Refuse(kSidAllocBase, TCPIP_E_PARAM_POINTER);
  if (IpAddrAsgnMethType_en != TCPIP_IPADDR_ASSIGNMENT_LINKLOCAL &&
      IpAddrAsgnMethType_en != TCPIP_IPADDR_ASSIGNMENT_LINKLOCAL_DOIP) {
    return E_NOT_OK;
  }
  if (Local(LocalAddrId_u8).IpDomainType_u32 != LocalIpAddr_pst->domain) return E_NOT_OK;
  const uint32 a = reinterpret_cast<const TcpIp_SockAddrInetType*>(LocalIpAddr_pst)->addr[0];
  if (TcpIp_IsLinkLocalUsable(a) == FALSE) return E_NOT_OK;
  return kvo_EthAutoIp_AllocBaseIpAddr(LocalAddrId_u8, a);
}
