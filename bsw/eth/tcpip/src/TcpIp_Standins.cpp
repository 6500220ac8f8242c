// TCP until it lands: no sockets, received segments are dropped.
#include "TcpIp_Priv.h"

// Takes the configuration and keeps none of it: these functions hold no state, so the order of
// calls does not matter and none of them calls back into a socket owner. The signatures match
// those in TcpIp_Tcp.cpp, so one program can link one of the two files, not both.
void kvo_EthTcp_Init(const kvo_EthTcp_Config_to*) {}
void kvo_EthTcp_MainFunction(void) {}
// Fails without writing the socket id, so a caller must test the result before it reads the id.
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
