// Service discovery: one Sd_MainFunction with every server in its main phase
// and every event handler holding three subscribers, the same with besides
// every client available and every consumed group subscribed (the full
// per-10 ms cost of the module), and one Sd_RxIndication of a 1446-byte
// message of FINDs and SUBSCRIBEs (the records stay busy from the first
// message on, as under a flood); all beside a plain copy of the 1446 bytes.
// The module's neighbours are do-nothing functions.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "BswM.h"
#include "ComM.h"
#include "Sd.h"
#include "SoAd.h"
#include "TcpIp.h"

namespace {
TcpIp_SockAddrInetType remote[64];
uint32 sentBytes = 0u;
// The states last reported to the mode manager.
uint8 clientUp[4];
uint8 groupUp[5];
TcpIp_SockAddrInetType* In(TcpIp_SockAddrType* a) { return reinterpret_cast<TcpIp_SockAddrInetType*>(a); }
}  // namespace

extern "C" {
Std_ReturnType Det_ReportError(uint16, uint8, uint8, uint8) { return E_OK; }
uint32 TcpIp_RandNumXor64(void) { return 0u; }
Std_ReturnType SoAd_OpenSoCon(SoAd_SoConIdType) { return E_OK; }
Std_ReturnType SoAd_CloseSoCon(SoAd_SoConIdType, boolean) { return E_OK; }
Std_ReturnType SoAd_SetRemoteAddr(SoAd_SoConIdType id, TcpIp_SockAddrType* a) {
  remote[id] = *In(a);
  return E_OK;
}
Std_ReturnType SoAd_SetUniqueRemoteAddr(SoAd_SoConIdType id, TcpIp_SockAddrType* a, SoAd_SoConIdType* out) {
  const uint8 last = (id == 6u) ? 8u : 42u;
  for (uint8 c = id; c <= last; ++c) {
    if (remote[c].addr[0] == In(a)->addr[0] && remote[c].port == In(a)->port) {
      *out = c;
      return E_OK;
    }
  }
  for (uint8 c = id; c <= last; ++c) {
    if (c == 41u || remote[c].addr[0] != 0u) continue;
    remote[c] = *In(a);
    *out = c;
    return E_OK;
  }
  return E_NOT_OK;
}
Std_ReturnType SoAd_GetRemoteAddr(SoAd_SoConIdType id, TcpIp_SockAddrType* a) {
  *In(a) = remote[id];
  return E_OK;
}
Std_ReturnType SoAd_GetLocalAddr(SoAd_SoConIdType id, TcpIp_SockAddrType* a, uint8* prefix, TcpIp_SockAddrType*) {
  *In(a) = {TCPIP_AF_INET, {(id >= 6u && id <= 9u) ? 0xA030C71Eu : 0x0A030010u}, 0u};
  *prefix = (id >= 6u && id <= 9u) ? 24u : 16u;
  return E_OK;
}
Std_ReturnType SoAd_IfTransmit(PduIdType, const PduInfoType* info) {
  sentBytes += info->SduLength;
  return E_OK;
}
Std_ReturnType SoAd_EnableRouting(SoAd_RoutingGroupIdType) { return E_OK; }
Std_ReturnType SoAd_DisableRouting(SoAd_RoutingGroupIdType) { return E_OK; }
Std_ReturnType SoAd_EnableSpecificRouting(SoAd_RoutingGroupIdType, SoAd_SoConIdType) { return E_OK; }
Std_ReturnType SoAd_DisableSpecificRouting(SoAd_RoutingGroupIdType, SoAd_SoConIdType) { return E_OK; }
Std_ReturnType SoAd_IfSpecificRoutingGroupTransmit(SoAd_RoutingGroupIdType, SoAd_SoConIdType) { return E_OK; }
Std_ReturnType SoAd_RequestIpAddrAssignment(SoAd_SoConIdType, TcpIp_IpAddrAssignmentType, const TcpIp_SockAddrType*,
                                            uint8, const TcpIp_SockAddrType*) {
  return E_OK;
}
void SoAd_EnableRoutingConsumerNotifications(void) {}
void BswM_Sd_ClientServiceCurrentState(uint16 h, Sd_ClientServiceCurrentStateType s) {
  if (h < 4u) clientUp[h] = s;
}
void BswM_Sd_ConsumedEventGroupCurrentState(uint16 h, Sd_ConsumedEventGroupCurrentStateType s) {
  if (h < 5u) groupUp[h] = s;
}
void BswM_Sd_EventHandlerCurrentState(uint16, Sd_EventHandlerCurrentStateType) {}
Std_ReturnType ComM_RequestComMode(ComM_UserHandleType, ComM_ModeType) { return E_OK; }
void ComM_CommunicationAllowed(NetworkHandleType, boolean) {}
}

namespace {

void put16(std::vector<uint8_t>& p, uint16_t v) { p.insert(p.end(), {uint8_t(v >> 8), uint8_t(v)}); }
void put32(std::vector<uint8_t>& p, uint32_t v) {
  put16(p, uint16_t(v >> 16));
  put16(p, uint16_t(v));
}

// A message of n entries (FINDs and SUBSCRIBEs in turn) and one endpoint option.
std::vector<uint8_t> Message(uint16_t session, size_t n, uint16_t srv, uint16_t eg, uint32_t endpoint, bool finds) {
  std::vector<uint8_t> p = {0, 0, uint8_t(session >> 8), uint8_t(session), 1, 1, 2, 0, 0xC0, 0, 0, 0};
  put32(p, uint32_t(n * 16));
  for (size_t i = 0; i < n; ++i) {
    const bool find = finds && (i % 2 == 0);
    p.insert(p.end(), {uint8_t(find ? 0x00 : 0x06), 0, 0, uint8_t(find ? 0x00 : 0x10)});
    put16(p, srv);
    put16(p, find ? 0xFFFF : 0);
    put32(p, 0x01FFFFFFu);
    if (find) {
      put32(p, 0xFFFFFFFFu);
    } else {
      put16(p, 0);
      put16(p, eg);
    }
  }
  put32(p, 12);
  p.insert(p.end(), {0, 9, 4, 0});
  put32(p, endpoint);
  p.insert(p.end(), {0, 17, 0x9C, 0x41});
  return p;
}

void Receive(const std::vector<uint8_t>& p, uint32_t from) {
  remote[15] = {TCPIP_AF_INET, {from}, 30490u};
  PduInfoType info = {const_cast<uint8*>(p.data()), PduLengthType(p.size())};
  Sd_RxIndication(1, &info);
}

void Start() {
  std::memset(remote, 0, sizeof(remote));
  remote[41] = {TCPIP_AF_INET, {0xEF000001u}, 40000u};
  Sd_Init(&Sd_ConfigSet);
  Sd_MainFunction();
  Sd_LocalIpAddrAssignmentChg(14, TCPIP_IPADDR_STATE_ASSIGNED);
  for (int i = 0; i < 30; ++i) Sd_MainFunction();
}

// Three subscribers with infinite TTLs on each of the six event handlers.
void FillHandlers() {
  struct Group {
    uint16_t srv, eg;
    uint32_t net;
  };
  const Group groups[] = {{12345, 11, 0xA030C700u}, {12345, 12, 0xA030C700u}, {12345, 13, 0xA030C700u},
                          {25666, 1, 0x0A030000u},  {25650, 5555, 0x0A030000u}, {25628, 1, 0x0A030000u}};
  uint16_t session = 1;
  for (const Group& g : groups) {
    for (uint32_t k = 0; k < 3; ++k) {
      Receive(Message(session++, 1, g.srv, g.eg, g.net + 50 + k, false), g.net + 50 + k);
      Sd_MainFunction();
    }
  }
}

// One service or event-group entry (OFFER 0x01, ACK 0x07) with an optional endpoint option.
std::vector<uint8_t> Single(uint16_t session, uint8_t type, uint16_t srv, uint16_t eg, uint32_t endpoint,
                            uint16_t port) {
  std::vector<uint8_t> p = {0, 0, uint8_t(session >> 8), uint8_t(session), 1, 1, 2, 0, 0xC0, 0, 0, 0};
  put32(p, 16);
  p.insert(p.end(), {type, 0, 0, uint8_t(endpoint != 0u ? 0x10 : 0x00)});
  put16(p, srv);
  put16(p, 0);
  put32(p, 0x01FFFFFFu);  // major 1, infinite TTL
  if (type == 0x01) {
    put32(p, 0);
  } else {
    put16(p, 0);
    put16(p, eg);
  }
  put32(p, endpoint != 0u ? 12 : 0);
  if (endpoint != 0u) {
    p.insert(p.end(), {0, 9, 4, 0});
    put32(p, endpoint);
    p.insert(p.end(), {0, 17, uint8_t(port >> 8), uint8_t(port)});
  }
  return p;
}

// Every client OFFERed by a server of its subnet, every consumed group's
// SUBSCRIBE acknowledged; all with infinite TTLs.
bool BringClientsUp() {
  struct Client {
    uint16_t srv;
    uint32_t server;
    std::vector<uint16_t> groups;
  };
  const Client clients[] = {{33333, 0xA030C732u, {31, 32, 33}},
                            {25665, 0x0A030033u, {1}},
                            {25648, 0x0A030034u, {}},
                            {25624, 0x0A030035u, {1}}};
  for (SoAd_SoConIdType c : {9, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43})
    Sd_SoConModeChg(c, SOAD_SOCON_ONLINE);
  uint16_t session = 100;
  for (const Client& c : clients) Receive(Single(session++, 0x01, c.srv, 0, c.server, 30000), c.server);
  // Available; the groups' SUBSCRIBEs leave after their response delay (one step for client 0's).
  Sd_MainFunction();
  Sd_MainFunction();
  for (const Client& c : clients)
    for (uint16_t eg : c.groups) Receive(Single(session++, 0x07, c.srv, eg, 0u, 0), c.server);
  Sd_MainFunction();
  for (uint8 s : clientUp)
    if (s != SD_CLIENT_SERVICE_AVAILABLE) return false;
  for (uint8 s : groupUp)
    if (s != SD_CONSUMED_EVENTGROUP_AVAILABLE) return false;
  return true;
}

void BM_PlainCopy1446(benchmark::State& st) {
  std::vector<uint8_t> src(1446, 0x5A), dst(1446);
  for (auto _ : st) {
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainCopy1446);

void BM_SdMainFunctionAllServersMainHandlersFull(benchmark::State& st) {
  Start();
  FillHandlers();
  for (auto _ : st) Sd_MainFunction();
  benchmark::DoNotOptimize(sentBytes);
}
BENCHMARK(BM_SdMainFunctionAllServersMainHandlersFull);

void BM_SdMainFunctionServersFullClientsAvailableGroupsSubscribed(benchmark::State& st) {
  Start();
  FillHandlers();
  if (!BringClientsUp()) st.SkipWithError("clients or groups not up");
  for (auto _ : st) Sd_MainFunction();
  benchmark::DoNotOptimize(sentBytes);
}
BENCHMARK(BM_SdMainFunctionServersFullClientsAvailableGroupsSubscribed);

void BM_SdRxIndication1446FindsAndSubscribes(benchmark::State& st) {
  Start();
  const std::vector<uint8_t> msg = Message(1, 88, 25666, 1, 0x0A030032u, true);
  if (msg.size() != 1440u) st.SkipWithError("message size");
  for (auto _ : st) Receive(msg, 0x0A030032u);
}
BENCHMARK(BM_SdRxIndication1446FindsAndSubscribes);

}  // namespace

BENCHMARK_MAIN();
