// TCP, link-local addressing and the DHCP client until they land: no
// sockets, no addresses, received segments and datagrams are dropped, and
// every start and stop succeeds.
#include "TcpIp_Priv.h"

void kvo_EthTcp_Init(const kvo_EthTcp_Config_to*) {}
void kvo_EthTcp_MainFunction(void) {}
Std_ReturnType kvo_EthTcp_GetSocket(TcpIp_DomainType, TcpIp_SocketIdType*) { return E_NOT_OK; }
Std_ReturnType kvo_EthTcp_Bind(TcpIp_SocketIdType, TcpIp_LocalAddrIdType, uint16*, uint8) { return E_NOT_OK; }
Std_ReturnType kvo_EthTcp_Close(TcpIp_SocketIdType, boolean) { return E_NOT_OK; }
Std_ReturnType kvo_EthTcp_Connect(TcpIp_SocketIdType, const TcpIp_SockAddrType*) { return E_NOT_OK; }
Std_ReturnType kvo_EthTcp_Listen(TcpIp_SocketIdType, uint16) { return E_NOT_OK; }
Std_ReturnType kvo_EthTcp_Received(TcpIp_SocketIdType, uint16) { return E_NOT_OK; }
Std_ReturnType kvo_EthTcp_Transmit(TcpIp_SocketIdType, const uint8*, uint32, boolean) { return E_NOT_OK; }
Std_ReturnType kvo_EthTcp_ChangeParameter(TcpIp_SocketIdType, TcpIp_ParamIdType, const uint8*) { return E_NOT_OK; }
void kvo_EthTcp_RxIndication(const TcpIp_PseudoHdr_tst*, TcpIp_LocalAddrIdType, uint8*, uint16) {}
void kvo_EthTcp_AbortByLocalAddrId(TcpIp_LocalAddrIdType) {}
Std_ReturnType kvo_EthTcp_FindTcpSockId(const TcpIp_SockAddrInetType*, const TcpIp_SockAddrInetType*,
                                        TcpIp_SocketIdType*) {
  return E_NOT_OK;
}

void kvo_EthAutoIp_Init(const kvo_EthAutoIp_Config_to*) {}
void kvo_EthAutoIp_MainFunction(void) {}
Std_ReturnType kvo_EthAutoIp_Start(TcpIp_LocalAddrIdType) { return E_OK; }
Std_ReturnType kvo_EthAutoIp_Stop(TcpIp_LocalAddrIdType) { return E_OK; }
Std_ReturnType kvo_EthAutoIp_IpConflictDetected(uint8) { return E_OK; }
Std_ReturnType kvo_EthAutoIp_GetIpAddress(uint8, uint32*, TcpIp_IpAddrStateType*) { return E_NOT_OK; }
Std_ReturnType kvo_EthAutoIp_AllocBaseIpAddr(TcpIp_LocalAddrIdType, uint32) { return E_NOT_OK; }

void kvo_EthDHCP_Init(const kvo_EthDHCP_Config_to*) {}
void kvo_EthDHCP_MainFunction(void) {}
Std_ReturnType kvo_EthDHCP_Start(TcpIp_LocalAddrIdType) { return E_OK; }
Std_ReturnType kvo_EthDHCP_Stop(TcpIp_LocalAddrIdType) { return E_OK; }
Std_ReturnType kvo_EthDHCP_IpConflictDetected(uint8) { return E_OK; }
Std_ReturnType kvo_EthDHCP_GetIpAddress(uint8, uint32*, TcpIp_IpAddrStateType*) { return E_NOT_OK; }
void kvo_EthDHCP_RxIndication(TcpIp_SocketIdType, const TcpIp_SockAddrType*, uint8*, uint16, boolean) {}
Std_ReturnType kvo_EthDHCP_ReadOption(TcpIp_LocalAddrIdType, uint8, uint8*, uint8*) { return E_NOT_OK; }
Std_ReturnType kvo_EthDHCP_WriteOption(TcpIp_LocalAddrIdType, uint8, uint8, const uint8*) { return E_NOT_OK; }
