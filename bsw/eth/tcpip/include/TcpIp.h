// The TCP/IP stack: the services that other modules call.
#pragma once

#include "Eth_GeneralTypes.h"
#include "Std_Types.h"
#include "TcpIp_GeneralTypes.h"

typedef struct TcpIp_ConfigType_s TcpIp_ConfigType;

#define TCPIP_MODULE_ID 170u
#define TCPIP_VENDOR_ID 0x7FFFu

// A received datagram as IPv4 describes it to the transport layers; also the
// pseudo header of the transport checksums (protocol and both addresses).
typedef struct {
  TcpIp_ProtocolType ProtoType_en;
  uint32 LocalIPv4Addr_u32;
  uint32 RemoteIPv4Addr_u32;
  uint8 IPv4HdrLen_u8;
  boolean IsRxFragmented_b;
} TcpIp_PseudoHdr_tst;

extern "C" {
// Cyclic work, called from the OS task bodies.
void TcpIp_MainFunction(void);
// Initialisation and the services other modules call.
void TcpIp_Init(const TcpIp_ConfigType* ConfigPtr);
// Frame owner of IPv4 and ARP frames on an Ethernet-interface controller.
void TcpIp_RxIndication(uint8 CtrlIdx, Eth_FrameType FrameType, boolean IsBroadcast, uint8* PhysAddrPtr,
                        uint8* DataPtr, uint16 LenByte);
// The state manager's request for a controller's state; the stack tells it
// the state reached with EthSM_TcpIpModeIndication.
Std_ReturnType TcpIp_RequestComMode(uint8 CtrlIdx, TcpIp_StateType State);
void TcpIp_GetVersionInfo(Std_VersionInfoType* versioninfo);

// Address assignment.
Std_ReturnType TcpIp_RequestIpAddrAssignment(TcpIp_LocalAddrIdType LocalAddrId, TcpIp_IpAddrAssignmentType Type,
                                             const TcpIp_SockAddrType* LocalIpAddrPtr, uint8 Netmask,
                                             const TcpIp_SockAddrType* DefaultRouterPtr);
Std_ReturnType TcpIp_ReleaseIpAddrAssignment(const TcpIp_LocalAddrIdType LocalAddrId);
Std_ReturnType TcpIp_GetIpAddr(TcpIp_LocalAddrIdType LocalAddrId, TcpIp_SockAddrType* IpAddrPtr, uint8* NetmaskPtr,
                               TcpIp_SockAddrType* DefaultRouterPtr);
Std_ReturnType TcpIp_GetPhysAddr(TcpIp_LocalAddrIdType LocalAddrId, uint8* PhysAddrPtr);
Std_ReturnType TcpIp_ReadArpTable(TcpIp_LocalAddrIdType LocalAddrId_u8, const uint8* ArpTable_cpu8,
                                  const uint16* NumberEntries_cpu16);
Std_ReturnType TcpIp_AllocBaseIpAddr(TcpIp_LocalAddrIdType LocalAddrId_u8,
                                     TcpIp_IpAddrAssignmentType IpAddrAsgnMethType_en,
                                     const TcpIp_SockAddrType* LocalIpAddr_pst);
Std_ReturnType TcpIp_DhcpReadOption(TcpIp_LocalAddrIdType LocalIpAddrId, uint8 Option, uint8* DataLength,
                                    uint8* DataPtr);
Std_ReturnType TcpIp_DhcpWriteOption(TcpIp_LocalAddrIdType LocalIpAddrId, uint8 Option, uint8 DataLength,
                                     const uint8* DataPtr);
Std_ReturnType TcpIp_IcmpTransmit(TcpIp_LocalAddrIdType LocalIpAddrId, TcpIp_SockAddrType* RemoteAddrPtr, uint8 Ttl,
                                  uint8 Type, uint8 Code, uint16 DataLength, uint8* DataPtr);

// Sockets (ids 0 to 99 TCP, 100 to 199 UDP).
Std_ReturnType TcpIp_GetSocket(TcpIp_DomainType Domain, TcpIp_ProtocolType Protocol, TcpIp_SocketIdType* SocketIdPtr);
Std_ReturnType TcpIp_Bind(TcpIp_SocketIdType SocketId, TcpIp_LocalAddrIdType LocalAddrId, uint16* PortPtr);
Std_ReturnType TcpIp_Close(TcpIp_SocketIdType SocketId, boolean Abort);
Std_ReturnType TcpIp_TcpConnect(TcpIp_SocketIdType SocketId, const TcpIp_SockAddrType* RemoteAddrPtr);
Std_ReturnType TcpIp_TcpListen(TcpIp_SocketIdType SocketId, uint16 MaxChannels);
Std_ReturnType TcpIp_TcpReceived(TcpIp_SocketIdType SocketId, uint16 Length);
Std_ReturnType TcpIp_TcpTransmit(TcpIp_SocketIdType SocketId, const uint8* DataPtr, uint32 AvailableLength,
                                 boolean ForceRetrieve);
TcpIp_ReturnType TcpIp_UdpTransmit(TcpIp_SocketIdType SocketId, const uint8* DataPtr,
                                   const TcpIp_SockAddrType* RemoteAddrPtr, uint16 TotalLength);
Std_ReturnType TcpIp_ChangeParameter(TcpIp_SocketIdType SocketId, TcpIp_ParamIdType ParameterId,
                                     const uint8* ParameterValue);

// This ECU's configuration (config/tcpip).
extern const TcpIp_ConfigType TcpIp_ConfigSet;

// Internet checksum over Length_u16 bytes, with the IPv4 pseudo header when
// PseudoHdr_pcst is given; the result is to be written big-endian.
Std_ReturnType TcpIp_OnesComplChkSum(const void* Data_pcv, const TcpIp_PseudoHdr_tst* PseudoHdr_pcst,
                                     uint16 Length_u16, uint16* OutputChkSum_pu16);
// The stack's pseudo-random source; restarts from the same seeds at init.
uint32 TcpIp_RandNumXor64(void);
BufReq_ReturnType TcpIp_MemCopy(const uint8* SrcDataPtr_pu8, uint8* DestDataPtr_pu8, uint16 DataLength_u16);
// Big-endian field access.
void TcpIp_ReadU16(const uint8* Data_pu8, uint16* Data_pu16);
void TcpIp_ReadU32(const uint8* Data_pu8, uint32* Data_pu32);
void TcpIp_WriteU16(uint8* Data_pu8, const uint16 Data_u16);
void TcpIp_WriteU32(uint8* Data_pu8, const uint32 Data_u32);
uint32 TcpIp_HostToNet_U32(const uint32 Data_u32);
}
