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
}
