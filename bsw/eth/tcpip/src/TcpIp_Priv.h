// Internal to the TCP/IP stack: what its protocol parts call of each other.
#pragma once

#include "TcpIp.h"
#include "TcpIp_Types.h"

// Ethernet-interface controllers the stack follows (one per network).
#define TCPIP_NUM_ETHIF_CTRL 6u
// Local address id meaning every local address.
#define TCPIP_ALL_LOCAL_ADDR 255u
// Development errors of the protocol parts are reported under this module id.
#define TCPIP_PART_MODULE_ID 255u
// Reported when a part's own configuration pointer is still null, in contrast to
// TCPIP_E_STACK_NOTINIT, which the init functions of IPv4 and ICMP report when
// TcpIp_CurrConfig_pco is null.
#define TCPIP_E_NOTINIT 1u
#define TCPIP_E_PARAM_POINTER 2u
#define TCPIP_E_INV_ARG 3u
// IPv4 reports this only for TCP. With an MTU of 1500, 1481 bytes behind the IPv4 header make 1501
// and fail; for UDP and ICMP the call fails without a report.
#define TCPIP_E_MSGSIZE 7u
#define TCPIP_E_PROTOCOL 8u
#define TCPIP_E_ADDRINUSE 9u
#define TCPIP_E_AFNOSUPPORT 14u
#define TCPIP_E_STACK_NOTINIT 15u

// The configuration in use; null until TcpIp_Init succeeded.
extern const TcpIp_ConfigType* TcpIp_CurrConfig_pco;

void TcpIp_Report(uint8 sid, uint8 err);
// Well-known address ranges.
boolean TcpIp_IsLoopback(uint32 a);
boolean TcpIp_IsMulticast(uint32 a);
boolean TcpIp_IsReserved(uint32 a);  // 240.0.0.0 and above
boolean TcpIp_IsLinkLocal(uint32 a);  // 169.254.0.0/16
boolean TcpIp_IsLinkLocalUsable(uint32 a);  // 169.254.1.0 to 169.254.254.255

// Address management and the lookups the protocol parts use.
void TcpIp_AddrInit(void);
void TcpIp_StateMachine(void);
void TcpIp_LocalIpAddrAssignmentChg(TcpIp_LocalAddrIdType LocalAddrId_u8, TcpIp_IpAddrStateType State_en,
                                    const TcpIp_IPv4AddrParamType_tst* IPv4AddrParam_pcst,
                                    TcpIp_IpAddrAssignmentType IPAddrAssignMethod_en);
Std_ReturnType TcpIp_CheckValidityOfLocalAddrId(TcpIp_LocalAddrIdType LocalAddrId);
Std_ReturnType TcpIp_GetFramePrioFrmLocalAddrId(TcpIp_LocalAddrIdType LocalAddrId, uint8* FramePrio);
// Decides what IPv4 reception lets through: everything valid when online, only UDP to the limited
// broadcast address in start-up, nothing in other states.
TcpIp_StateType TcpIp_GetEthIfCtrlState(uint8 EthIfCtrlIdx_u8);
Std_ReturnType TcpIp_GetIPv4AddrFrmCtrlIdx(uint8 EthIfCtrlIdx_u8, uint32* SrcIPv4Addr_pu32, uint32* NetMask_pu32);
Std_ReturnType TcpIp_GetIPAddrAsgnMethFrmCrtlIdx(uint8 EthIfCtrlIdx_u8, TcpIp_IpAddrAssignmentType* Meth);
Std_ReturnType TcpIp_GetNetMaskFrmLocalAddrId(TcpIp_LocalAddrIdType LocalAddrId, uint32* NetMask);
Std_ReturnType TcpIp_GetSrcIPv4AddrFrmLocalAddrId(TcpIp_LocalAddrIdType LocalAddrId, uint32* Addr);
Std_ReturnType TcpIp_SubnetMskChkRemoteIpAddr(uint8 EthIfCtrlIdx_u8, uint32 RemoteIPv4Addr_u32,
                                              TcpIp_IPv4AddrType_ten* Type);
// Whether the address is assigned to any local address of any controller.
boolean TcpIp_IsOwnIpAddr(uint32 IPv4Addr_u32);
// For a broadcast, IPv4 passes the controller's own address instead of the destination; a
// multicast address is passed as it is. Without E_OK the datagram is dropped.
Std_ReturnType TcpIp_GetLocalAddrIdForRxFrame(uint8 EthIfCtrlIdx_u8, uint32 IPv4Addr_u32,
                                              TcpIp_LocalAddrIdType* LocalAddrId);
Std_ReturnType TcpIp_ChkComAllowed(TcpIp_LocalAddrIdType LocalAddrId);
Std_ReturnType TcpIp_GetLocalAddrIdProperties(TcpIp_LocalAddrIdType LocalAddrId,
                                              const TcpIp_LocalAddrConfig_to** Props);

// IPv4.
void kvo_EthIPv4_Init(const kvo_EthIPv4_Config_to* CurrConfig_pco);
// Bytes behind the header's total length are ignored as padding: 46 received bytes with a total
// length of 40 and a 20-byte header hand on 20. The payload is passed on as a pointer into
// RxData_pu8, not as a copy.
void kvo_EthIPv4_RxIndication(uint8 EthIfCtrlIdx_u8, boolean IsBroadcast_b, uint8* RmtPhysAddr_pu8, uint8* RxData_pu8,
                              uint16 RxDataLen_u16);
// The length is that of the payload, in and out: 100 bytes ask EthIf for 120. On BUFREQ_E_OVFL it
// returns the length EthIf reported, less the header. The 20 bytes in front of *Buffer_ppu8 hold
// the destination MAC until transmission, so the caller must not write there.
BufReq_ReturnType kvo_EthIPv4_ProvideTxBuffer(uint8 LocalAddrId_u8, uint32 DestIpAddr_u32, uint8 FramePrio_u8,
                                              uint8* BufIdx_pu8, uint8** Buffer_ppu8, uint16* ReqLengthIn_pu16);
typedef struct {
  // Only ICMP, TCP and UDP are sent; with another value the buffer is released and the call fails.
  TcpIp_ProtocolType ProtoType_en;
  // Sent as 1 if it is 0, if TTL is disabled for the controller or if either address is
  // link-local.
  uint8 Ttl_u8;
} TcpIp_IpHeader_tst;
// Needs the buffer, index and local address of a successful kvo_EthIPv4_ProvideTxBuffer, since the
// MAC is read back from in front of the payload. TotLength_u16 includes the protocol header but
// not the IPv4 header; 0 just releases the buffer. UDP and ICMP checksums are written here, a TCP
// checksum has to be in place already. A UDP sum of 0 is sent as 0xFFFF, because 0 means no
// checksum.
TcpIp_ReturnType kvo_EthIPv4_Transmit(uint8 LocalAddrId_u8, uint32 DestIpAddr_u32, uint8* Buffer_pu8, uint8 BufIdx_u8,
                                      const TcpIp_IpHeader_tst* IpHeader_pcst, uint16 TotLength_u16);
// Whatever is neither multicast nor broadcast counts as unicast, even loopback and reserved
// addresses, so callers must exclude those themselves. Before init the result is TCPIP_NONE.
TcpIp_AddressType kvo_EthIPv4_ChkIPv4AddrType(uint32 DestIpAddr_u32, uint32 SrcIpAddr_u32, uint32 NetMask_u32);
void kvo_EthIPv4_GetIPMulticastDestEthAddr(uint32 DestMultiCastIpAddr_u32, uint8* DestEthAddr_pau8);

// ARP.
void kvo_EthArp_Init(const kvo_EthArp_Config_to* Config);
void kvo_EthArp_MainFunction(void);
Std_ReturnType kvo_EthArp_RxIndication(uint8 lCtrlIdx_u8, const uint8* lRxDataPtr, uint16 lRxDataLen_u16);
// IPv4 passes the next hop, which is the default router for a destination outside the subnet, and
// uses the MAC only on TCPIP_OK.
TcpIp_ReturnType kvo_EthArp_GetDestEthAddr(uint8 lCtrlIdx_u8, uint32 lDestIpAddr_u32, uint8* lDestEthAddr_au8);
// IPv4 calls this only if the sender is in the own subnet or a link-local address is involved.
// Otherwise the frame's source MAC would be a router's and be stored for a distant host.
TcpIp_ReturnType kvo_EthArp_UpdateArpTable(uint8 lCtrlIdx_u8, const uint8* lSrcEthAddr_au8, uint32 lSrcIpAddr_u32);
Std_ReturnType kvo_EthArp_ReadArpTable(uint8 EthIfCtrlIdx_u8, const uint8* ArpTable_cpu8,
                                       const uint16* NumberEntries_cpu16);
void kvo_EthArp_CleanArpTable(uint8 EthIfCtrlIdxCurr_u8);
Std_ReturnType kvo_EthArp_GetArpTablesize(uint16* Size);
Std_ReturnType kvo_EthArp_SendArpFrame(uint8 lCtrlIdx_u8, uint16 lIndexTable_u16, uint32 lDestIPv4Addr_u32,
                                       const uint8* lDestEthAddr_au8, uint8 lTypeFrame_u8);
Std_ReturnType kvo_EthArp_SendArpGratuitousFrame(uint8 lCtrlIdx_u8, uint32 lSrcIPv4Addr_u32);
#define KVO_ETHARP_FRAME_REQUEST 0u
#define KVO_ETHARP_FRAME_REPLY 1u
#define KVO_ETHARP_FRAME_PROBE 2u

// ICMP.
void kvo_EthIcmp_Init(const kvo_EthIcmp_Config_to* IcmpConfig_pco);
// For an echo reply the four bytes in front of TxData_pu8 are read, so it must point behind the
// header of the request. Ttl_u8 0 selects the configured value.
Std_ReturnType kvo_EthIcmp_Transmit(TcpIp_LocalAddrIdType LocalAddrId_u8, TcpIp_SockAddrInetType* RemoteAddr_pst,
                                    uint8 Ttl_u8, uint8 Type_u8, uint8 Code_u8, uint16 DataLength_u16,
                                    uint8* TxData_pu8);
// The same for the socket owner's messages: bytes 4 to 7 of an echo reply
// are zero, nothing in front of the owner's data is read.
Std_ReturnType TcpIp_IcmpSendForOwner(TcpIp_LocalAddrIdType LocalAddrId_u8, TcpIp_SockAddrInetType* RemoteAddr_pst,
                                      uint8 Ttl_u8, uint8 Type_u8, uint8 Code_u8, uint16 DataLength_u16,
                                      uint8* TxData_pu8);
// RxData_pu8 starts at the ICMP header, and IPv4 has already verified the checksum over the whole
// message.
void kvo_EthIcmp_RxIndication(uint32 RmtIPAddr_u32, uint8 LocalAddrId_u8, uint8* RxData_pu8, uint16 RxDataLen_u16,
                              boolean IsBroadcast_b);

// UDP (socket ids of the socket interface minus 100).
void kvo_EthUdp_Init(const kvo_EthUdp_Config_to* Config);
Std_ReturnType kvo_EthUdp_GetSocket(TcpIp_DomainType Domain, TcpIp_SocketIdType* SocketIdPtr);
Std_ReturnType kvo_EthUdp_Bind(TcpIp_SocketIdType SocketId, TcpIp_LocalAddrIdType LocalAddrId, uint16* PortPtr,
                               uint8 FramePrio);
void kvo_EthUdp_Close(TcpIp_SocketIdType SocketId);
Std_ReturnType kvo_EthUdp_ChangeParameter(TcpIp_SocketIdType SocketId, TcpIp_ParamIdType ParameterId,
                                          const uint8* ParameterValue);
// The buffer of a datagram of *GrantLength payload bytes; *Buffer_ppu8 is
// the payload area, behind room for the header.
BufReq_ReturnType kvo_EthUdp_ProvideTxBuffer(TcpIp_SocketIdType SocketId, uint32 DestIPv4Addr_u32, uint8* BufIdx_pu8,
                                             uint8** Buffer_ppu8, uint16* GrantLength_pu16);
TcpIp_ReturnType kvo_EthUdp_Transmit(TcpIp_SocketIdType SocketId, const TcpIp_SockAddrType* RemoteAddrPtr,
                                     uint8* Buffer, uint8 BufIdx, uint16 Length);
// The second argument depends on IsBroadcast_b: IPv4 passes the controller index for a broadcast
// and the local address id otherwise. Length and checksum are checked before, but a UDP length
// field below 8 can still arrive here.
void kvo_EthUdp_RxIndication(const TcpIp_PseudoHdr_tst* PseudoHdr_pcst,
                             TcpIp_LocalAddrId_EthIfCtrl_tun LocalAddrId_CtrlIdx_un, uint8* RxData_pu8,
                             uint16 RxDataLen_u16, boolean IsBroadcast_b);
void kvo_EthUdp_TerminateSocUsingLocalAddr(TcpIp_LocalAddrIdType LocalAddrId);

// TCP (TcpIp_Tcp.cpp; socket ids of the socket interface as they are).

void kvo_EthTcp_Init(const kvo_EthTcp_Config_to* Config);
void kvo_EthTcp_MainFunction(void);
Std_ReturnType kvo_EthTcp_GetSocket(TcpIp_DomainType Domain, TcpIp_SocketIdType* SocketIdPtr);
Std_ReturnType kvo_EthTcp_Bind(TcpIp_SocketIdType SocketId, TcpIp_LocalAddrIdType LocalAddrId, uint16* PortPtr,
                               uint8 FramePrio);
// ICMP passes TRUE for Abort when the peer answers with port unreachable.
Std_ReturnType kvo_EthTcp_Close(TcpIp_SocketIdType SocketId, boolean Abort);
Std_ReturnType kvo_EthTcp_Connect(TcpIp_SocketIdType SocketId, const TcpIp_SockAddrType* RemoteAddrPtr);
Std_ReturnType kvo_EthTcp_Listen(TcpIp_SocketIdType SocketId, uint16 MaxChannels);
Std_ReturnType kvo_EthTcp_Received(TcpIp_SocketIdType SocketId, uint16 Length);
Std_ReturnType kvo_EthTcp_Transmit(TcpIp_SocketIdType SocketId, const uint8* DataPtr, uint32 AvailableLength,
                                   boolean ForceRetrieve);
Std_ReturnType kvo_EthTcp_ChangeParameter(TcpIp_SocketIdType SocketId, TcpIp_ParamIdType ParameterId,
                                          const uint8* ParameterValue);
// IPv4 does not verify the TCP checksum and hands on segments of even one byte; the pseudo header
// carries the addresses the checksum needs. Broadcast and multicast segments are dropped before.
void kvo_EthTcp_RxIndication(const TcpIp_PseudoHdr_tst* PseudoHdr_cpst, TcpIp_LocalAddrIdType LocalAddrId_u8,
                             uint8* RxData_pu8, uint16 LenByte_u16);
void kvo_EthTcp_AbortByLocalAddrId(TcpIp_LocalAddrIdType LocalAddrId);
// ICMP fills both addresses from a quoted header and uses the socket id only on E_OK.
Std_ReturnType kvo_EthTcp_FindTcpSockId(const TcpIp_SockAddrInetType* LocalAddr_cpst,
                                        const TcpIp_SockAddrInetType* RemoteAddr_cpst,
                                        TcpIp_SocketIdType* SocketIdPtr_puo);

// Link-local addressing (TcpIp_AutoIp.cpp).
void kvo_EthAutoIp_Init(const kvo_EthAutoIp_Config_to* Config);
void kvo_EthAutoIp_MainFunction(void);
// With a link-local address at either end, IPv4 resolves the destination directly instead of
// through the default router.
Std_ReturnType kvo_EthAutoIp_Start(TcpIp_LocalAddrIdType LocalAddrId);
Std_ReturnType kvo_EthAutoIp_Stop(TcpIp_LocalAddrIdType LocalAddrId);
Std_ReturnType kvo_EthAutoIp_IpConflictDetected(uint8 lCtrlIdx_u8);
Std_ReturnType kvo_EthAutoIp_GetIpAddress(uint8 lCtrlIdx_u8, uint32* lLocalIpAddress_pu32,
                                          TcpIp_IpAddrStateType* lCurrentIpState_pen);
Std_ReturnType kvo_EthAutoIp_AllocBaseIpAddr(TcpIp_LocalAddrIdType LocalAddrId, uint32 BaseAddr);

// DHCP client (TcpIp_Dhcp.cpp).
void kvo_EthDHCP_Init(const kvo_EthDHCP_Config_to* Config);
void kvo_EthDHCP_MainFunction(void);
// While the address was not assigned by DHCP, IPv4 sends limited broadcasts from port 68 to 67
// with source 0.0.0.0.
Std_ReturnType kvo_EthDHCP_Start(TcpIp_LocalAddrIdType LocalAddrId);
Std_ReturnType kvo_EthDHCP_Stop(TcpIp_LocalAddrIdType LocalAddrId);
Std_ReturnType kvo_EthDHCP_IpConflictDetected(uint8 lCtrlIdx_u8);
Std_ReturnType kvo_EthDHCP_GetIpAddress(uint8 lCtrlIdx_u8, uint32* lLocalIpAddress_pu32,
                                        TcpIp_IpAddrStateType* lCurrentIpState_pen);
Std_ReturnType kvo_EthDHCP_ReadOption(TcpIp_LocalAddrIdType LocalAddrId, uint8 Option, uint8* DataLength,
                                      uint8* DataPtr);
Std_ReturnType kvo_EthDHCP_WriteOption(TcpIp_LocalAddrIdType LocalAddrId, uint8 Option, uint8 DataLength,
                                       const uint8* DataPtr);
// A datagram from port 67 to the client's port 68, from UDP reception.
void kvo_EthDHCP_RxIndication(TcpIp_SocketIdType SocketId, const TcpIp_SockAddrType* RemoteAddrPtr, uint8* DataPtr,
                              uint16 Length, boolean IsBroadcast);
