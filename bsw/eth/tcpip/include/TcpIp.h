// The TCP/IP stack: the services that other modules call.
#pragma once

#include "Eth_GeneralTypes.h"
#include "Std_Types.h"
#include "TcpIp_GeneralTypes.h"

typedef struct TcpIp_ConfigType_s TcpIp_ConfigType;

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
