// Recording fakes of what link-local addressing and the DHCP client call:
// ARP, UDP, the address management, the Ethernet interface's MAC and Det.
// Every call is recorded with the tick (main-function call) it came in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TcpIp_Priv.h"

namespace dyn_test {
using Bytes = std::vector<uint8_t>;

struct Event {
  unsigned tick;
  std::string what;  // "probe", "announce", "resolve", "assign", "unassign", "close", "bind", "udp"
  uint32_t addr;  // probed/announced/resolved address, assigned address, or UDP destination
  uint32_t router = 0u, mask = 0u;
  uint8_t method = 0u;
  Bytes data;  // a DHCP message as written to the UDP buffer
};
extern std::vector<Event> events;
extern std::vector<std::string> dets;  // "module,instance,sid,err"
extern unsigned tick;

struct Answers {
  uint8_t mac[6] = {0x02, 0x00, 0x00, 0x00, 0x2A, 0x10};
  Std_ReturnType arpSend = E_OK;  // probes and gratuitous frames
  Std_ReturnType bind = E_OK;
  BufReq_ReturnType udpBuffer = BUFREQ_OK;
  TcpIp_ReturnType udpTransmit = TCPIP_OK;
  uint32_t random = 0x5EED1234u;
};
extern Answers answers;

void Reset();
std::vector<Event> Of(const std::string& what);  // the recorded events of one kind
}  // namespace dyn_test
