/*
 * Stands in for the modules the service discovery calls, so a test can see what it asked for and
 * steer the answers. A fake typically writes its call as text to one shared list, then checks
 * whether a refusal is pending, and only then changes the remote addresses or stores a message.
 * The tables are file-level and outlive a test, so Reset has to run before the next one.
 */
#include "SdFakes.h"

#include <deque>

#include "BswM.h"
#include "ComM.h"
#include "Det.h"
#include "SoAd.h"
#include "TcpIp.h"

namespace sdfake {
namespace {
std::vector<std::string> calls;
std::vector<Sent> sent;
// Refusals still to come per short name; a positive count runs down, a negative one never does,
// and 0 acts like no entry.
std::map<std::string, int> refusals;
std::map<uint8_t, TcpIp_SockAddrInetType> remotes;
std::deque<uint32_t> randoms;

// Each call uses up one refusal: after Refuse("Open", 2) two opens fail and the third succeeds.
// The key is the short name passed here, such as "SetUnique", not the full function name.
bool Refused(const std::string& fn) {
  auto it = refusals.find(fn);
  if (it == refusals.end() || it->second == 0) return false;
  if (it->second > 0) --it->second;
  return true;
}
void Rec(const std::string& s) { calls.push_back(s); }
// Reads the generic address as an IPv4 one without checking its domain, so callers must pass that
// type.
const TcpIp_SockAddrInetType* In(const TcpIp_SockAddrType* a) {
  return reinterpret_cast<const TcpIp_SockAddrInetType*>(a);
}
}  // namespace

std::string Addr(uint32_t a, uint16_t port) {
  return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 0xFF) + "." + std::to_string((a >> 8) & 0xFF) +
         "." + std::to_string(a & 0xFF) + ":" + std::to_string(port);
}

void Reset() {
  calls.clear();
  sent.clear();
  refusals.clear();
  remotes.clear();
  randoms.clear();
  // The multicast event connection's remote address, as the socket adaptor's tables give it.
  remotes[41] = {TCPIP_AF_INET, {0xEF000001u}, 40000u};
}
const std::vector<std::string>& Calls() { return calls; }
// Matches only at the start of the text. "EnableRouting" also finds
// "EnableRoutingConsumerNotifications()"; adding the "(" keeps them apart.
std::vector<std::string> CallsOf(const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& c : calls)
    if (c.rfind(prefix, 0) == 0) out.push_back(c);
  return out;
}
void ClearCalls() { calls.clear(); }
std::vector<Sent>& Transmitted() { return sent; }
// Replaces a count still pending instead of adding to it; 0 cancels it.
void Refuse(const std::string& fn, int n) { refusals[fn] = n; }
void SetRemote(uint8_t conn, uint32_t addr, uint16_t port) { remotes[conn] = {TCPIP_AF_INET, {addr}, port}; }
TcpIp_SockAddrInetType Remote(uint8_t conn) {
  auto it = remotes.find(conn);
  return it == remotes.end() ? TcpIp_SockAddrInetType{TCPIP_AF_INET, {0u}, 0u} : it->second;
}
void SetRandom(std::vector<uint32_t> v) { randoms.assign(v.begin(), v.end()); }

}  // namespace sdfake

using namespace sdfake;

extern "C" {

// Recorded before the refusal is checked, so failed attempts show up in the list too.
Std_ReturnType SoAd_OpenSoCon(SoAd_SoConIdType id) {
  Rec("Open(" + std::to_string(id) + ")");
  return Refused("Open") ? E_NOT_OK : E_OK;
}
Std_ReturnType SoAd_CloseSoCon(SoAd_SoConIdType id, boolean abort) {
  Rec("Close(" + std::to_string(id) + "," + std::to_string(abort) + ")");
  return Refused("Close") ? E_NOT_OK : E_OK;
}
Std_ReturnType SoAd_SetRemoteAddr(SoAd_SoConIdType id, TcpIp_SockAddrType* a) {
  Rec("SetRemote(" + std::to_string(id) + "," + Addr(In(a)->addr[0], In(a)->port) + ")");
  // A refusal leaves the old remote address in place.
  if (Refused("SetRemote")) return E_NOT_OK;
  remotes[id] = *In(a);
  return E_OK;
}
// Connections 6 to 8 form one group, 31 to 42 another: a new remote address
// gets the first connection of its group without one (41 carries the
// multicast events and is skipped).
Std_ReturnType SoAd_SetUniqueRemoteAddr(SoAd_SoConIdType id, TcpIp_SockAddrType* a, SoAd_SoConIdType* assigned) {
  Rec("SetUnique(" + std::to_string(id) + "," + Addr(In(a)->addr[0], In(a)->port) + ")");
  if (Refused("SetUnique")) return E_NOT_OK;
  // An id outside both groups forms a group of its own.
  uint8_t first = id, last = id;
  if (id >= 6 && id <= 8) first = 6, last = 8;
  if (id >= 31 && id <= 42) first = 31, last = 42;
  // An address already held gets its connection back, so asking twice takes no second one. This
  // search must cover the whole group before a free connection is handed out.
  for (uint8_t c = first; c <= last; ++c) {
    const auto r = Remote(c);
    if (r.addr[0] == In(a)->addr[0] && r.port == In(a)->port) {
      *assigned = c;
      return E_OK;
    }
  }
  for (uint8_t c = first; c <= last; ++c) {
    // Only the address decides whether a connection is free, not the port. After Reset, three
    // different peers on id 6 get 6, 7 and 8, and a fourth is turned down.
    if (c == 41 || Remote(c).addr[0] != 0u) continue;
    remotes[c] = *In(a);
    *assigned = c;
    return E_OK;
  }
  return E_NOT_OK;
}
// Queries for addresses are not recorded. A connection without a remote address still returns
// E_OK, with zeros.
Std_ReturnType SoAd_GetRemoteAddr(SoAd_SoConIdType id, TcpIp_SockAddrType* a) {
  if (Refused("GetRemote")) return E_NOT_OK;
  *reinterpret_cast<TcpIp_SockAddrInetType*>(a) = Remote(id);
  return E_OK;
}
// 160.48.199.30/24 on the connections of service 12345 and client 33333,
// 10.3.0.16/16 on every other.
Std_ReturnType SoAd_GetLocalAddr(SoAd_SoConIdType id, TcpIp_SockAddrType* a, uint8* prefix, TcpIp_SockAddrType*) {
  if (Refused("GetLocal")) return E_NOT_OK;
  auto* in = reinterpret_cast<TcpIp_SockAddrInetType*>(a);
  in->domain = TCPIP_AF_INET;
  in->port = 0u;
  // Connection 9 shares this local address although it is outside the group of 6 to 8.
  if (id >= 6 && id <= 9) {
    in->addr[0] = 0xA030C71Eu;
    *prefix = 24u;
  } else {
    in->addr[0] = 0x0A030010u;
    *prefix = 16u;
  }
  return E_OK;
}
Std_ReturnType SoAd_IfTransmit(PduIdType id, const PduInfoType* info) {
  Rec("Transmit(" + std::to_string(id) + ")");
  if (Refused("Transmit")) return E_NOT_OK;
  // The destination is whatever connection 14 has as remote address at this moment, regardless of
  // the PDU id. Address and bytes are copied, so later changes do not alter the stored message.
  sent.push_back({Remote(14), std::vector<uint8_t>(info->SduDataPtr, info->SduDataPtr + info->SduLength)});
  return E_OK;
}
// The routing fakes from here to the group transmit only record: they keep no routing state, and
// Refuse has no effect on them.
Std_ReturnType SoAd_EnableRouting(SoAd_RoutingGroupIdType g) {
  Rec("EnableRouting(" + std::to_string(g) + ")");
  return E_OK;
}
Std_ReturnType SoAd_DisableRouting(SoAd_RoutingGroupIdType g) {
  Rec("DisableRouting(" + std::to_string(g) + ")");
  return E_OK;
}
Std_ReturnType SoAd_EnableSpecificRouting(SoAd_RoutingGroupIdType g, SoAd_SoConIdType c) {
  Rec("EnableSpecific(" + std::to_string(g) + "," + std::to_string(c) + ")");
  return E_OK;
}
Std_ReturnType SoAd_DisableSpecificRouting(SoAd_RoutingGroupIdType g, SoAd_SoConIdType c) {
  Rec("DisableSpecific(" + std::to_string(g) + "," + std::to_string(c) + ")");
  return E_OK;
}
// Adds nothing to Transmitted(); the call list is its only trace.
Std_ReturnType SoAd_IfSpecificRoutingGroupTransmit(SoAd_RoutingGroupIdType g, SoAd_SoConIdType c) {
  Rec("GroupTransmit(" + std::to_string(g) + "," + std::to_string(c) + ")");
  return E_OK;
}
Std_ReturnType SoAd_RequestIpAddrAssignment(SoAd_SoConIdType c, TcpIp_IpAddrAssignmentType t,
                                            const TcpIp_SockAddrType* local, uint8 prefix,
                                            const TcpIp_SockAddrType* router) {
  // A missing router is legal and shows as "none", while the local address is read
  // unconditionally. The requested address is not applied, so SoAd_GetLocalAddr keeps its fixed
  // answers.
  const std::string r = router == nullptr ? "none" : Addr(In(router)->addr[0], In(router)->port);
  Rec("RequestIpAddr(" + std::to_string(c) + "," + std::to_string(t) + "," + Addr(In(local)->addr[0], In(local)->port) +
      "," + std::to_string(prefix) + "," + r + ")");
  return Refused("RequestIpAddr") ? E_NOT_OK : E_OK;
}
void SoAd_EnableRoutingConsumerNotifications(void) { Rec("EnableRoutingConsumerNotifications()"); }

// States are written as their numeric values, here and in the two reports below.
void BswM_Sd_ClientServiceCurrentState(uint16 h, Sd_ClientServiceCurrentStateType s) {
  Rec("BswM_Client(" + std::to_string(h) + "," + std::to_string(s) + ")");
}
void BswM_Sd_ConsumedEventGroupCurrentState(uint16 h, Sd_ConsumedEventGroupCurrentStateType s) {
  Rec("BswM_Group(" + std::to_string(h) + "," + std::to_string(s) + ")");
}
void BswM_Sd_EventHandlerCurrentState(uint16 h, Sd_EventHandlerCurrentStateType s) {
  Rec("BswM_Handler(" + std::to_string(h) + "," + std::to_string(s) + ")");
}
Std_ReturnType ComM_RequestComMode(ComM_UserHandleType u, ComM_ModeType m) {
  Rec("ComM_Request(" + std::to_string(u) + "," + std::to_string(m) + ")");
  return E_OK;
}
void ComM_CommunicationAllowed(NetworkHandleType ch, boolean a) {
  Rec("ComM_Allowed(" + std::to_string(ch) + "," + std::to_string(a) + ")");
}
uint32 TcpIp_RandNumXor64(void) {
  Rec("Random()");
  // Checked first because front() on an empty deque is undefined.
  if (randoms.empty()) return 0u;
  const uint32 v = randoms.front();
  randoms.pop_front();
  return v;
}
// All four ids appear in decimal, and the call returns, so the code that reported the error
// carries on.
Std_ReturnType Det_ReportError(uint16 m, uint8 i, uint8 api, uint8 err) {
  Rec("Det(" + std::to_string(m) + "," + std::to_string(i) + "," + std::to_string(api) + "," + std::to_string(err) +
      ")");
  return E_OK;
}

}  // extern "C"
