// Recording fakes of the TCP/IP stack's neighbours (Ethernet interface,
// state manager, socket adaptor, Det, Dem) and of its parts that these tests
// leave out (UDP, TCP, link-local, DHCP), with frame builders for the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TcpIp_Priv.h"

namespace tcpip_test {
using Bytes = std::vector<uint8_t>;
using Calls = std::vector<std::string>;

// Calls of the neighbours in order, e.g. "SoAd(3,1)", "EthSM(1,1)".
extern Calls calls;
Calls Take();
template <typename... T>
std::string Call(const char* name, T... args) {
  std::string s = name;
  s += "(";
  const char* sep = "";
  ((s += sep, s += std::to_string(static_cast<unsigned long>(args)), sep = ","), ...);
  return s + ")";
}

struct Frame {
  uint8_t ctrl;
  uint16_t type;
  uint8_t dst[6];
  Bytes data;
};
// Frames given to EthIf_Transmit with a length; Take clears them.
extern std::vector<Frame> sent;
std::vector<Frame> TakeSent();
// Det reports "Det(module,instance,sid,err)" are kept apart from the calls.
extern Calls dets;
Calls TakeDets();
// Questions ARP put to link-local addressing and DHCP, "AutoIpGet(ctrl)"
// and "DhcpGet(ctrl)", also kept apart.
extern Calls asked;
Calls TakeAsked();

// What the fakes answer.
struct Answers {
  Std_ReturnType filter = E_OK;  // EthIf_UpdatePhysAddrFilter
  Std_ReturnType autoIpStart = E_OK;
  Std_ReturnType dhcpStart = E_OK;
  // Address and state that link-local and DHCP report to ARP (E_NOT_OK
  // when state is 0).
  uint32_t autoIpAddr = 0u, dhcpAddr = 0u;
  uint8_t autoIpState = 0u, dhcpState = 0u;
  TcpIp_SocketIdType tcpSocket = 0xFFFFu;  // found by FindTcpSockId; none
  uint16_t ethOverflow = 0u;  // not 0: EthIf_ProvideTxBuffer grants only this
};
extern Answers answers;
// The frame priority of the last buffer request to the Ethernet interface.
extern uint8_t lastFramePrio;
// What reached SoAd_RxIndication (also recorded as "SoAdRx(socket,port,length)").
struct Delivery {
  TcpIp_SocketIdType socket;
  uint32_t addr;
  uint16_t port;
  Bytes data;
};
extern std::vector<Delivery> delivered;
void Reset();  // clears the records and the answers

extern const uint8_t kEcuMac[6];
extern const uint8_t kPeerMac[6];
constexpr uint32_t Ip(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return (a << 24) | (b << 16) | (c << 8) | d; }

// Internet checksum written independently of the stack's.
uint16_t Checksum(const uint8_t* d, size_t n, uint32_t start = 0u);
uint16_t Get16(const Bytes& b, size_t at);
uint32_t Get32(const Bytes& b, size_t at);
void Put16(Bytes& b, size_t at, uint16_t v);

// An IPv4 datagram with a correct header checksum; ihl in 32-bit words.
Bytes Ipv4(uint32_t src, uint32_t dst, uint8_t proto, const Bytes& payload, uint8_t ihl = 5u, uint16_t flags = 0u);
void FixHeaderChecksum(Bytes& d);
// An ICMP message with a correct checksum.
Bytes Icmp(uint8_t type, uint8_t code, uint16_t id, uint16_t seq, const Bytes& data);
// A 28-byte ARP packet.
Bytes Arp(uint16_t op, const uint8_t* sha, uint32_t spa, const uint8_t* tha, uint32_t tpa);

// Hands a frame to the stack as the Ethernet interface does.
void Receive(uint8_t ctrl, uint16_t type, Bytes frame, bool broadcast = false, const uint8_t* src = kPeerMac);
// Runs the stack's main function n times.
void Tick(unsigned n = 1u);
}  // namespace tcpip_test
