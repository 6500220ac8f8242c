/*
 * Stands in at link time for the functions the code under test calls, so a test can steer their
 * results and read back what was asked of them. A test sets fields of the shared answers, runs the
 * code, then inspects events and dets, which keep call order. Nothing here advances tick: the test
 * must count it up itself, and Reset must run between cases because all of this state is global.
 */
#include "TcpIp_DynFakes.h"

#include <cstring>

#include "Det.h"
#include "EthIf.h"

namespace dyn_test {
std::vector<Event> events;
std::vector<std::string> dets;
unsigned tick = 0u;
Answers answers;

namespace {
uint8_t udpBuf[1500];
uint32_t Dest(const TcpIp_SockAddrType* a) { return reinterpret_cast<const TcpIp_SockAddrInetType*>(a)->addr[0]; }
}  // namespace

void Reset() {
  events.clear();
  dets.clear();
  tick = 0u;
  answers = Answers{};
}

std::vector<Event> Of(const std::string& what) {
  std::vector<Event> out;
  for (const Event& e : events) {
    if (e.what == what) out.push_back(e);
  }
  return out;
}
}  // namespace dyn_test

using namespace dyn_test;

Std_ReturnType Det_ReportError(uint16 m, uint8 i, uint8 sid, uint8 err) {
  dets.push_back(std::to_string(m) + "," + std::to_string(i) + "," + std::to_string(sid) + "," + std::to_string(err));
  return E_OK;
}
void EthIf_GetPhysAddr(uint8, uint8* mac) { memcpy(mac, answers.mac, 6); }
Std_ReturnType TcpIp_GetPhysAddr(TcpIp_LocalAddrIdType, uint8* mac) {
  memcpy(mac, answers.mac, 6);
  return E_OK;
}
Std_ReturnType TcpIp_GetFramePrioFrmLocalAddrId(TcpIp_LocalAddrIdType, uint8* prio) {
  *prio = 0u;
  return E_OK;
}
uint32 TcpIp_RandNumXor64(void) { return answers.random; }

Std_ReturnType kvo_EthArp_SendArpFrame(uint8, uint16, uint32 addr, const uint8*, uint8 type) {
  // A refused send leaves no event, so the list holds just the frames that were accepted.
  if (answers.arpSend == E_OK) events.push_back({tick, type == KVO_ETHARP_FRAME_PROBE ? "probe" : "request", addr});
  return answers.arpSend;
}
Std_ReturnType kvo_EthArp_SendArpGratuitousFrame(uint8, uint32 addr) {
  if (answers.arpSend == E_OK) events.push_back({tick, "announce", addr});
  return answers.arpSend;
}
TcpIp_ReturnType kvo_EthArp_GetDestEthAddr(uint8, uint32 addr, uint8* mac) {
  // Resolution misses whatever the answers say, and the zeroed MAC keeps the caller from reading
  // an unset one.
  events.push_back({tick, "resolve", addr});
  memset(mac, 0, 6);
  return TCPIP_E_ARP_CACHE_MISS;
}
void TcpIp_LocalIpAddrAssignmentChg(TcpIp_LocalAddrIdType id, TcpIp_IpAddrStateType st,
                                    const TcpIp_IPv4AddrParamType_tst* p, TcpIp_IpAddrAssignmentType meth) {
  // The parameters are read for an unassignment too, so p must point to a valid structure in both
  // cases.
  Event e{tick, st == TCPIP_IPADDR_STATE_ASSIGNED ? "assign" : "unassign", p->AsgnedIpAddr_u32,
          p->AsgnedDftRtr_u32, p->AsgnedNetMask_u32, meth};
  e.data = {id};
  events.push_back(e);
}

Std_ReturnType kvo_EthUdp_GetSocket(TcpIp_DomainType, TcpIp_SocketIdType* id) {
  *id = 7u;
  return E_OK;
}
Std_ReturnType kvo_EthUdp_Bind(TcpIp_SocketIdType, TcpIp_LocalAddrIdType a, uint16* port, uint8) {
  // Packs both values into one number: address id 3 and port 68 give 300068. A port stays below
  // 100000, so the two cannot overlap.
  if (answers.bind == E_OK) events.push_back({tick, "bind", static_cast<uint32_t>(a * 100000u + *port)});
  return answers.bind;
}
void kvo_EthUdp_Close(TcpIp_SocketIdType s) { events.push_back({tick, "close", s}); }
BufReq_ReturnType kvo_EthUdp_ProvideTxBuffer(TcpIp_SocketIdType, uint32, uint8* idx, uint8** buf, uint16* len) {
  if (answers.udpBuffer != BUFREQ_OK) return answers.udpBuffer;
  if (*len > sizeof udpBuf) return BUFREQ_E_OVFL;
  // The filler makes bytes the caller never wrote show up as 0xEE instead of passing for zeros.
  memset(udpBuf, 0xEE, sizeof udpBuf);
  *buf = udpBuf;
  *idx = 1u;
  return BUFREQ_OK;
}
TcpIp_ReturnType kvo_EthUdp_Transmit(TcpIp_SocketIdType, const TcpIp_SockAddrType* to, uint8* buf, uint8,
                                     uint16 len) {
  // A zero-length transmit still returns the configured answer but records nothing.
  if (answers.udpTransmit == TCPIP_OK && len != 0u) {
    Event e{tick, "udp", Dest(to)};
    // Copied because every buffer request hands out the same udpBuf and overwrites it.
    e.data.assign(buf, buf + len);
    events.push_back(e);
  }
  return answers.udpTransmit;
}
