// The socket adaptor: the services that other modules call.
#pragma once

#include "Std_Types.h"
#include "ComStack_Types.h"
#include "SoAd_Types.h"
#include "TcpIp_GeneralTypes.h"

typedef struct SoAd_ConfigType_s SoAd_ConfigType;

extern "C" {
// Cyclic work, called from the OS task bodies.
void SoAd_MainFunction(void);
// Initialisation and the services other modules call.
void SoAd_Init(const SoAd_ConfigType* ConfigPtr);
// Called by the CAN interface and the PDU router.
Std_ReturnType SoAd_IfTransmit(PduIdType SoAdSrcPduId, const PduInfoType* SoAdSrcPduInfoPtr);
// Socket-connection services used by XCP on Ethernet.
Std_ReturnType SoAd_GetSoConId(PduIdType TxPduId, SoAd_SoConIdType* SoConIdPtr);
Std_ReturnType SoAd_SetRemoteAddr(SoAd_SoConIdType SoConId, TcpIp_SockAddrType* RemoteAddrPtr);
Std_ReturnType SoAd_GetRemoteAddr(SoAd_SoConIdType SoConId, TcpIp_SockAddrType* IpAddrPtr);
Std_ReturnType SoAd_OpenSoCon(SoAd_SoConIdType SoConId);
Std_ReturnType SoAd_CloseSoCon(SoAd_SoConIdType SoConId, boolean Abort);

// Called by the TCP/IP stack, the only socket owner being this module.
void SoAd_RxIndication(TcpIp_SocketIdType SocketId, const TcpIp_SockAddrType* RemoteAddrPtr, uint8* BufPtr,
                       uint16 Length);
Std_ReturnType SoAd_TcpAccepted(TcpIp_SocketIdType SocketId, TcpIp_SocketIdType SocketIdConnected,
                                const TcpIp_SockAddrType* RemoteAddrPtr);
void SoAd_TcpConnected(TcpIp_SocketIdType SocketId);
void SoAd_TcpIpEvent(TcpIp_SocketIdType SocketId, TcpIp_EventType Event);
void SoAd_TxConfirmation(TcpIp_SocketIdType SocketId, uint16 Length);
BufReq_ReturnType SoAd_CopyTxData(TcpIp_SocketIdType SocketId, uint8* BufPtr, uint16 BufLength);
void SoAd_LocalIpAddrAssignmentChg(TcpIp_LocalAddrIdType IpAddrId, TcpIp_IpAddrStateType State);
}
