// The UDP part recorded, for the tests of the rest of the stack.
#include "TcpIp_fakes.h"

using namespace tcpip_test;

// Appends the UDP calls the stack makes, with selected arguments, to the shared calls list, so a
// test can check what was asked and in which order; no socket state is kept.
void kvo_EthUdp_Init(const kvo_EthUdp_Config_to*) {}
// Every request gets id 0 and leaves no entry in calls.
Std_ReturnType kvo_EthUdp_GetSocket(TcpIp_DomainType, TcpIp_SocketIdType* id) {
  *id = 0u;
  return E_OK;
}
// The port is read through p but never written back, so a 0 stays 0.
Std_ReturnType kvo_EthUdp_Bind(TcpIp_SocketIdType s, TcpIp_LocalAddrIdType a, uint16* p, uint8 prio) {
  calls.push_back(Call("UdpBind", s, a, *p, prio));
  return E_OK;
}
void kvo_EthUdp_Close(TcpIp_SocketIdType s) { calls.push_back(Call("UdpClose", s)); }
Std_ReturnType kvo_EthUdp_ChangeParameter(TcpIp_SocketIdType s, TcpIp_ParamIdType p, const uint8*) {
  calls.push_back(Call("UdpParam", s, p));
  return E_OK;
}
namespace {
uint8_t udpBuf[64];
}
BufReq_ReturnType kvo_EthUdp_ProvideTxBuffer(TcpIp_SocketIdType s, uint32, uint8* idx, uint8** buf, uint16* len) {
  // Recorded before the size check, so a refused request shows up too: 64 bytes fit, 65 are
  // refused with buf and idx untouched.
  calls.push_back(Call("UdpProvide", s, *len));
  if (*len > sizeof udpBuf) return BUFREQ_E_NOT_OK;
  *buf = udpBuf;
  *idx = 0u;
  return BUFREQ_OK;
}
TcpIp_ReturnType kvo_EthUdp_Transmit(TcpIp_SocketIdType s, const TcpIp_SockAddrType*, uint8*, uint8, uint16 len) {
  calls.push_back(Call("UdpTransmit", s, len));
  return TCPIP_OK;
}
void kvo_EthUdp_RxIndication(const TcpIp_PseudoHdr_tst* ph, TcpIp_LocalAddrId_EthIfCtrl_tun id, uint8*, uint16 len,
                             boolean bc) {
  calls.push_back(Call("UdpRx", id, len, bc, ph->ProtoType_en));
}
void kvo_EthUdp_TerminateSocUsingLocalAddr(TcpIp_LocalAddrIdType id) { calls.push_back(Call("UdpTerminate", id)); }

