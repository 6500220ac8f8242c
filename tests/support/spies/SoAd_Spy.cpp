// Recording double of the socket adaptor for tests of its callers:
// transmissions and the socket-connection services are refused, what the
// TCP/IP stack hands over is ignored and its main function does nothing.
#include "SoAd.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(SoAd_MainFunction)
VECU_STUB_IGNORE(SoAd_Init, const SoAd_ConfigType*)

// What the CAN interface and the PDU router call: answered as by an
// uninitialised module.
VECU_STUB_ANSWER(Std_ReturnType, SoAd_IfTransmit, E_NOT_OK, PduIdType, const PduInfoType*)

// What the TCP/IP stack calls: without sockets nothing arrives for them,
// and no data can be copied or connection taken.
VECU_STUB_IGNORE(SoAd_RxIndication, TcpIp_SocketIdType, const TcpIp_SockAddrType*, uint8*, uint16)
VECU_STUB_ANSWER(Std_ReturnType, SoAd_TcpAccepted, E_NOT_OK, TcpIp_SocketIdType, TcpIp_SocketIdType,
                 const TcpIp_SockAddrType*)
VECU_STUB_IGNORE(SoAd_TcpConnected, TcpIp_SocketIdType)
VECU_STUB_IGNORE(SoAd_TcpIpEvent, TcpIp_SocketIdType, TcpIp_EventType)
VECU_STUB_IGNORE(SoAd_TxConfirmation, TcpIp_SocketIdType, uint16)
VECU_STUB_ANSWER(BufReq_ReturnType, SoAd_CopyTxData, BUFREQ_E_NOT_OK, TcpIp_SocketIdType, uint8*, uint16)
VECU_STUB_IGNORE(SoAd_LocalIpAddrAssignmentChg, TcpIp_LocalAddrIdType, TcpIp_IpAddrStateType)

// Socket-connection services used by XCP on Ethernet.
VECU_STUB_ANSWER(Std_ReturnType, SoAd_GetSoConId, E_NOT_OK, PduIdType, SoAd_SoConIdType*)
VECU_STUB_ANSWER(Std_ReturnType, SoAd_SetRemoteAddr, E_NOT_OK, SoAd_SoConIdType, TcpIp_SockAddrType*)
VECU_STUB_ANSWER(Std_ReturnType, SoAd_GetRemoteAddr, E_NOT_OK, SoAd_SoConIdType, TcpIp_SockAddrType*)
VECU_STUB_ANSWER(Std_ReturnType, SoAd_OpenSoCon, E_NOT_OK, SoAd_SoConIdType)
VECU_STUB_ANSWER(Std_ReturnType, SoAd_CloseSoCon, E_NOT_OK, SoAd_SoConIdType, boolean)
