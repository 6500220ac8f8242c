// Link-local addressing with this ECU's table (local address 3, controller 1,
// the DoIP timing, 30 calls of initial wait) against recording fakes of ARP
// and the address management.
#include <gtest/gtest.h>

#include <cstring>

#include "TcpIp_Cfg.h"
#include "TcpIp_DynFakes.h"

using namespace dyn_test;

namespace {
constexpr uint32_t Ip(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return (a << 24) | (b << 16) | (c << 8) | d; }
constexpr uint8_t kCtrl = 1u;
constexpr TcpIp_LocalAddrIdType kLocal = 3u;

class AutoIp : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset();
    kvo_EthAutoIp_Init(TcpIp_ConfigSet.EthAutoIpConfig_pco);
  }
  void Tick(unsigned n = 1u) {
    for (unsigned i = 0; i < n; ++i) {
      ++tick;
      kvo_EthAutoIp_MainFunction();
    }
  }
  // Ticks until the next event of a kind; its tick, or 0 after a limit.
  unsigned TickUntil(const std::string& what, unsigned limit = 20000u) {
    const size_t before = Of(what).size();
    for (unsigned i = 0; i < limit; ++i) {
      Tick();
      if (Of(what).size() > before) return tick;
    }
    return 0u;
  }
  void Assigned() {
    ASSERT_EQ(kvo_EthAutoIp_Start(kLocal), E_OK);
    ASSERT_NE(TickUntil("assign"), 0u);
  }
  static std::pair<uint32_t, TcpIp_IpAddrStateType> Addr() {
    uint32_t a = 0u;
    TcpIp_IpAddrStateType s = 0u;
    EXPECT_EQ(kvo_EthAutoIp_GetIpAddress(kCtrl, &a, &s), E_OK);
    return {a, s};
  }
};

// The first candidate comes from the MAC address (or a base address), the
// next one after each conflict; results outside 169.254.1.0 to
// 169.254.254.255 wrap into it.
TEST_F(AutoIp, CandidatesFromMacOrBase) {
  struct Case {
    uint8_t mac4, mac5;
    uint32_t base;
    uint32_t first, second;
  };
  const Case cases[] = {
      {0x2A, 0x10, 0u, Ip(169, 254, 17, 42), Ip(169, 254, 17, 43)},
      {0x07, 0xFE, 0u, Ip(169, 254, 1, 7), Ip(169, 254, 1, 8)},  // 169.254.255.7 lowered
      {0x05, 0xFF, 0u, Ip(169, 254, 254, 5), Ip(169, 254, 254, 6)},  // 169.254.0.5 raised
      {0x2A, 0x10, Ip(169, 254, 200, 1), Ip(169, 254, 200, 1), Ip(169, 254, 200, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.first);
    SetUp();
    answers.mac[4] = c.mac4;
    answers.mac[5] = c.mac5;
    if (c.base != 0u) {
      EXPECT_EQ(kvo_EthAutoIp_AllocBaseIpAddr(kLocal, c.base), E_OK);
    }
    ASSERT_EQ(kvo_EthAutoIp_Start(kLocal), E_OK);
    Tick(31);
    EXPECT_EQ(Addr(), std::make_pair(c.first, TcpIp_IpAddrStateType{TCPIP_IPADDR_STATE_UNASSIGNED}));
    EXPECT_EQ(kvo_EthAutoIp_IpConflictDetected(kCtrl), E_OK);
    Tick();
    EXPECT_EQ(Addr().first, c.second);
  }
}

// DoIP timing for 02:00:00:00:2a:10: 31 calls in INIT, R mod 100 = 98 calls
// of wait, one probe, 100 calls of announce wait, one announcement that
// reports the address with netmask 255.255.0.0; then nothing more is sent.
TEST_F(AutoIp, ProbeAndAnnounceOnTheDoIpTimeline) {
  ASSERT_EQ(kvo_EthAutoIp_Start(kLocal), E_OK);
  Tick(1000);
  const auto probes = Of("probe");
  const auto announces = Of("announce");
  const auto assigns = Of("assign");
  ASSERT_EQ(probes.size(), 1u);
  ASSERT_EQ(announces.size(), 1u);
  ASSERT_EQ(assigns.size(), 1u);
  EXPECT_EQ(probes[0].tick, 31u + 98u + 1u);
  EXPECT_EQ(announces[0].tick, 31u + 98u + 1u + 100u + 1u);
  EXPECT_EQ(probes[0].addr, Ip(169, 254, 17, 42));
  EXPECT_EQ(announces[0].addr, Ip(169, 254, 17, 42));
  EXPECT_EQ(assigns[0].tick, announces[0].tick);
  EXPECT_EQ(assigns[0].addr, Ip(169, 254, 17, 42));
  EXPECT_EQ(assigns[0].mask, 0xFFFF0000u);
  EXPECT_EQ(assigns[0].router, 0u);
  EXPECT_EQ(assigns[0].method, TCPIP_IPADDR_ASSIGNMENT_LINKLOCAL_DOIP);
  EXPECT_EQ(assigns[0].data, Bytes{kLocal});
  EXPECT_EQ(Addr().second, TCPIP_IPADDR_STATE_ASSIGNED);
  EXPECT_TRUE(dets.empty());
}

// A probe or announcement that could not be sent goes out at the next call.
TEST_F(AutoIp, FailedSendRetriedNextCall) {
  ASSERT_EQ(kvo_EthAutoIp_Start(kLocal), E_OK);
  answers.arpSend = E_NOT_OK;
  Tick(31u + 98u + 5u);
  answers.arpSend = E_OK;
  Tick();
  ASSERT_EQ(Of("probe").size(), 1u);
  EXPECT_EQ(Of("probe")[0].tick, tick);
}

// A conflict while probing makes the next candidate at once and probes it
// after the random wait; after more than 10 conflicts the wait is 60 s.
TEST_F(AutoIp, ConflictsWhileProbingAndTheSlowDownAfterEleven) {
  ASSERT_EQ(kvo_EthAutoIp_Start(kLocal), E_OK);
  Tick(31);
  for (unsigned n = 1; n <= 11; ++n) {
    ASSERT_EQ(kvo_EthAutoIp_IpConflictDetected(kCtrl), E_OK);
    Tick();  // the next candidate
    EXPECT_EQ(Addr().first, Ip(169, 254, 17, 42 + n));
    if (n == 1u) {
      const unsigned at = tick;
      EXPECT_EQ(TickUntil("probe"), at + 98u + 1u);
      EXPECT_EQ(Of("probe").back().addr, Ip(169, 254, 17, 43));
    }
  }
  const unsigned candidate = tick;
  EXPECT_EQ(TickUntil("probe", 7000u), candidate + 6000u + 1u);
  EXPECT_TRUE(Of("assign").empty());
}

// An assigned address is defended once; a second conflict within 10 s loses
// it and starts the next candidate, one after 11 s is defended again.
TEST_F(AutoIp, DefenceWindow) {
  struct Case {
    unsigned gap;
    bool lost;
  };
  for (const Case c : {Case{500u, true}, Case{1100u, false}}) {
    SCOPED_TRACE(c.gap);
    SetUp();
    Assigned();
    Tick(10);
    ASSERT_EQ(kvo_EthAutoIp_IpConflictDetected(kCtrl), E_OK);
    EXPECT_EQ(Of("announce").size(), 2u);  // the announcement and one defence
    EXPECT_TRUE(Of("unassign").empty());
    Tick(c.gap);
    ASSERT_EQ(kvo_EthAutoIp_IpConflictDetected(kCtrl), E_OK);
    if (c.lost) {
      ASSERT_EQ(Of("unassign").size(), 1u);
      EXPECT_EQ(Of("unassign")[0].addr, Ip(169, 254, 17, 42));
      EXPECT_EQ(Of("announce").size(), 2u);
      Tick();
      EXPECT_EQ(Addr(), std::make_pair(Ip(169, 254, 17, 43), TcpIp_IpAddrStateType{TCPIP_IPADDR_STATE_UNASSIGNED}));
    } else {
      EXPECT_TRUE(Of("unassign").empty());
      EXPECT_EQ(Of("announce").size(), 3u);
      EXPECT_EQ(Addr().second, TCPIP_IPADDR_STATE_ASSIGNED);
    }
  }
}

// A stop before the announcement reports nothing, after it UNASSIGNED; the
// base address is taken once per run and again after a stop.
TEST_F(AutoIp, StopAndBaseAddress) {
  ASSERT_EQ(kvo_EthAutoIp_Start(kLocal), E_OK);
  Tick(50);
  ASSERT_EQ(kvo_EthAutoIp_Stop(kLocal), E_OK);
  Tick();
  EXPECT_TRUE(Of("unassign").empty());
  EXPECT_EQ(Addr(), std::make_pair(0u, TcpIp_IpAddrStateType{TCPIP_IPADDR_STATE_INIT}));

  EXPECT_EQ(kvo_EthAutoIp_AllocBaseIpAddr(kLocal, Ip(169, 254, 9, 9)), E_OK);
  EXPECT_EQ(kvo_EthAutoIp_AllocBaseIpAddr(kLocal, Ip(169, 254, 9, 10)), E_NOT_OK);
  Assigned();
  EXPECT_EQ(Of("assign")[0].addr, Ip(169, 254, 9, 9));
  ASSERT_EQ(kvo_EthAutoIp_Stop(kLocal), E_OK);
  Tick();
  ASSERT_EQ(Of("unassign").size(), 1u);
  EXPECT_EQ(Of("unassign")[0].addr, Ip(169, 254, 9, 9));
  EXPECT_EQ(kvo_EthAutoIp_AllocBaseIpAddr(kLocal, Ip(169, 254, 9, 10)), E_OK);
}

// Unknown local address or controller: error 3; before init: error 1.
TEST_F(AutoIp, Errors) {
  uint32_t a = 0u;
  TcpIp_IpAddrStateType s = 0u;
  EXPECT_EQ(kvo_EthAutoIp_Start(4u), E_NOT_OK);
  EXPECT_EQ(kvo_EthAutoIp_IpConflictDetected(2u), E_NOT_OK);
  EXPECT_EQ(kvo_EthAutoIp_GetIpAddress(kCtrl, nullptr, &s), E_NOT_OK);
  EXPECT_EQ(dets, (std::vector<std::string>{"255,176,2,3", "255,176,4,3", "255,176,5,2"}));
  (void)a;
}
}  // namespace
