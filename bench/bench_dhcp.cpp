// The DHCP client through a whole 120-s lease on the directed clock: DISCOVER,
// OFFER, REQUEST, ACK (T1 60 s, T2 105 s), probe and announcement, BOUND,
// renewal at T1 unanswered, rebinding at T2 unanswered, expiry at 120 s; the
// same number of main-function calls with the client not started beside it.
// Counter "sim_s_per_s": simulated seconds (10 ms per call) per real second.
// The client's neighbours are the unit tests' recording fakes.
#include <benchmark/benchmark.h>

#include <cstring>

#include "TcpIp_Cfg.h"
#include "TcpIp_DynFakes.h"

namespace {
constexpr uint32_t kServer = 0xA030C701u;  // 160.48.199.1
constexpr uint32_t kLease = 0xA030C796u;   // 160.48.199.150
constexpr uint32_t kXid = 5u;              // client 0 with MAC 02:00:00:00:2a:10

dyn_test::Bytes Reply(uint8_t type) {
  const uint8_t opts[] = {53, 1, type, 54, 4, 160, 48, 199, 1, 51, 4, 0, 0, 0, 120, 58, 4, 0, 0, 0, 60,
                          59, 4, 0, 0, 0, 105, 1, 4, 255, 255, 255, 0, 3, 4, 160, 48, 199, 64, 255};
  dyn_test::Bytes m(240 + sizeof opts, 0);
  std::memcpy(m.data() + 240, opts, sizeof opts);
  m[0] = 2;
  m[1] = 1;
  m[2] = 6;
  m[7] = kXid;
  m[16] = kLease >> 24;
  m[17] = (kLease >> 16) & 0xFF;
  m[18] = (kLease >> 8) & 0xFF;
  m[19] = kLease & 0xFF;
  m[236] = 0x63;
  m[237] = 0x82;
  m[238] = 0x53;
  m[239] = 0x63;
  return m;
}

void Deliver(dyn_test::Bytes m) {
  TcpIp_SockAddrInetType from = {TCPIP_AF_INET, {kServer}, 67u};
  kvo_EthDHCP_RxIndication(7u, reinterpret_cast<TcpIp_SockAddrType*>(&from), m.data(),
                           static_cast<uint16>(m.size()), TRUE);
}

// One lease cycle; the number of main-function calls it took.
unsigned LeaseCycle() {
  dyn_test::Reset();
  kvo_EthDHCP_Init(TcpIp_ConfigSet.EthDHCPConfig_pco);
  (void)kvo_EthDHCP_Start(3u);
  unsigned calls = 0;
  auto tick = [&calls] {
    ++calls;
    kvo_EthDHCP_MainFunction();
  };
  tick();  // socket
  tick();  // DISCOVER
  Deliver(Reply(2));
  tick();  // REQUEST
  Deliver(Reply(5));
  while (kvo_EthDHCP_ClientTable_0_ast[0].procState_ten != KVO_ETHDHCP_CLNTBOUND) tick();
  bool lost = false;
  while (!lost) {
    tick();
    lost = kvo_EthDHCP_ClientTable_0_ast[0].procState_ten == KVO_ETHDHCP_CLNTINIT;
  }
  dyn_test::events.clear();
  return calls;
}

void BM_LeaseCycle(benchmark::State& state) {
  unsigned calls = 0;
  for (auto _ : state) calls += LeaseCycle();
  state.counters["sim_s_per_s"] = benchmark::Counter(calls / 100.0, benchmark::Counter::kIsRate);
}

void BM_NotStarted(benchmark::State& state) {
  const unsigned n = LeaseCycle();
  unsigned calls = 0;
  for (auto _ : state) {
    dyn_test::Reset();
    kvo_EthDHCP_Init(TcpIp_ConfigSet.EthDHCPConfig_pco);
    for (unsigned i = 0; i < n; ++i) kvo_EthDHCP_MainFunction();
    calls += n;
  }
  state.counters["sim_s_per_s"] = benchmark::Counter(calls / 100.0, benchmark::Counter::kIsRate);
}
}  // namespace

BENCHMARK(BM_LeaseCycle);
BENCHMARK(BM_NotStarted);
BENCHMARK_MAIN();
