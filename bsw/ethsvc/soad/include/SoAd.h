// The socket adaptor: the services that other modules call.
#pragma once

#include "Std_Types.h"
#include "ComStack_Types.h"
#include "SoAd_Types.h"
#include "TcpIp_GeneralTypes.h"

// Declares the socket adaptor's interface in both directions: the services that upper layers call
// with PDU, connection and routing group ids, and the callbacks through which the TCP/IP stack
// reports received data, accepted connections and socket events by socket id. SoAd_Init has to
// succeed first; until then the routing, address and trigger services refuse with E_NOT_OK and
// report SOAD_E_NOTINIT. Routing services switch groups on or off per connection, while the group
// transmit services only record a request that is served later.
typedef struct SoAd_ConfigType_s SoAd_ConfigType;

#define SOAD_MODULE_ID 56u
#define SOAD_VENDOR_ID 0x7FFFu

// Development errors.
#define SOAD_E_NOTINIT 1u
#define SOAD_E_PARAM_POINTER 2u
// Reported for a routing group or connection id outside the configured tables, and also when a
// group that is not triggerable is asked to transmit.
#define SOAD_E_INV_ARG 3u
#define SOAD_E_NOBUFS 4u
#define SOAD_E_INV_PDUHEADER_ID 5u
#define SOAD_E_INV_PDUID 6u
#define SOAD_E_INV_SOCKETID 7u
// Reported when SoAd_Init finds a table missing or a configuration larger than the module's
// arrays; the module then stays uninitialised.
#define SOAD_E_INIT_FAILED 8u

typedef uint8 SoAd_ParamIdType;

extern "C" {
// Cyclic work, called from the OS task bodies.
void SoAd_MainFunction(void);
// Initialisation (null: this ECU's tables) and the services other modules call.
void SoAd_Init(const SoAd_ConfigType* ConfigPtr);
// Works before SoAd_Init as well, since it fills in constants only.
void SoAd_GetVersionInfo(Std_VersionInfoType* versioninfo);
Std_ReturnType SoAd_IfTransmit(PduIdType SoAdSrcPduId, const PduInfoType* SoAdSrcPduInfoPtr);
Std_ReturnType SoAd_TpTransmit(PduIdType SoAdSrcPduId, const PduInfoType* SoAdSrcPduInfoPtr);
Std_ReturnType SoAd_TpCancelTransmit(PduIdType PduId);
Std_ReturnType SoAd_TpCancelReceive(PduIdType PduId);
// Succeeds only when the PDU leads to exactly one connection, directly or through a group with a
// single channel.
Std_ReturnType SoAd_GetSoConId(PduIdType TxPduId, SoAd_SoConIdType* SoConIdPtr);
Std_ReturnType SoAd_OpenSoCon(SoAd_SoConIdType SoConId);
Std_ReturnType SoAd_CloseSoCon(SoAd_SoConIdType SoConId, boolean Abort);
Std_ReturnType SoAd_SetRemoteAddr(SoAd_SoConIdType SoConId, TcpIp_SockAddrType* RemoteAddrPtr);
Std_ReturnType SoAd_SetUniqueRemoteAddr(SoAd_SoConIdType SoConId, TcpIp_SockAddrType* RemoteAddrPtr,
                                        SoAd_SoConIdType* AssignedSoConIdPtr);
Std_ReturnType SoAd_GetRemoteAddr(SoAd_SoConIdType SoConId, TcpIp_SockAddrType* IpAddrPtr);
// The address comes from the TCP/IP stack and the port from the connection, so it fails while the
// connection has no local port yet.
Std_ReturnType SoAd_GetLocalAddr(SoAd_SoConIdType SoConId, TcpIp_SockAddrType* LocalAddrPtr, uint8* NetmaskPtr,
                                 TcpIp_SockAddrType* DefaultRouterPtr);
Std_ReturnType SoAd_GetPhysAddr(SoAd_SoConIdType SoConId, uint8* PhysAddrPtr);
Std_ReturnType SoAd_RequestIpAddrAssignment(SoAd_SoConIdType SoConId, TcpIp_IpAddrAssignmentType Type,
                                            const TcpIp_SockAddrType* LocalIpAddrPtr, uint8 Netmask,
                                            const TcpIp_SockAddrType* DefaultRouterPtr);
Std_ReturnType SoAd_ReleaseIpAddrAssignment(SoAd_SoConIdType SoConId);
Std_ReturnType SoAd_EnableRouting(SoAd_RoutingGroupIdType id);
Std_ReturnType SoAd_DisableRouting(SoAd_RoutingGroupIdType id);
// Changes the switch of one connection within the group and leaves the group's other connections
// as they are.
Std_ReturnType SoAd_EnableSpecificRouting(SoAd_RoutingGroupIdType id, SoAd_SoConIdType SoConId);
Std_ReturnType SoAd_DisableSpecificRouting(SoAd_RoutingGroupIdType id, SoAd_SoConIdType SoConId);
// E_OK means that at least one destination took the request, not that anything was sent.
Std_ReturnType SoAd_IfRoutingGroupTransmit(SoAd_RoutingGroupIdType id);
Std_ReturnType SoAd_IfSpecificRoutingGroupTransmit(SoAd_RoutingGroupIdType id, SoAd_SoConIdType SoConId);
Std_ReturnType SoAd_ChangeParameter(SoAd_SoConIdType SoConId, SoAd_ParamIdType ParameterId,
                                    uint8* ParameterValuePtr);
Std_ReturnType SoAd_ReadDhcpHostNameOption(SoAd_SoConIdType SoConId, uint8* length, uint8* data);
Std_ReturnType SoAd_WriteDhcpHostNameOption(SoAd_SoConIdType SoConId, uint8 length, const uint8* data);
void SoAd_EnableRoutingConsumerNotifications(void);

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
