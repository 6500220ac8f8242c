// Recording fakes around the service discovery: the socket adaptor (local
// and remote addresses per connection, a connection group that hands out
// connections for new remote addresses, transmissions with the remote
// address they went to), the mode manager's state reports, ComM, the
// random source and the error tracer.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ComStack_Types.h"
#include "TcpIp_GeneralTypes.h"

namespace sdfake {

struct Sent {
  TcpIp_SockAddrInetType to;
  std::vector<uint8_t> pdu;
};

void Reset();
// "Fn(args)" of every recorded call in order.
const std::vector<std::string>& Calls();
std::vector<std::string> CallsOf(const std::string& prefix);
void ClearCalls();
std::vector<Sent>& Transmitted();
// The named socket-adaptor service refuses its next n calls (-1: all).
void Refuse(const std::string& fn, int n = 1);
// The remote address a connection reports (the sender of a received message).
void SetRemote(uint8_t conn, uint32_t addr, uint16_t port);
TcpIp_SockAddrInetType Remote(uint8_t conn);
// The next values TcpIp_RandNumXor64 returns (then 0).
void SetRandom(std::vector<uint32_t> v);
std::string Addr(uint32_t a, uint16_t port);

}  // namespace sdfake
