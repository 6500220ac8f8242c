// The DHCPv4 client with this ECU's table (client 0: controller 1, local
// address 3; client 1: controller 3, local address 4) against recording
// fakes of UDP, ARP and the address management. Server replies are built
// here byte by byte.
#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <map>

#include "TcpIp_Cfg.h"
#include "TcpIp_DynFakes.h"

using namespace dyn_test;

namespace {
constexpr uint32_t Ip(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return (a << 24) | (b << 16) | (c << 8) | d; }
constexpr uint32_t kMax = 0xFFFFFFFFu;
constexpr uint32_t kServer = Ip(160, 48, 199, 1);
constexpr uint32_t kRouter = Ip(160, 48, 199, 64);
constexpr uint32_t kMask = Ip(255, 255, 255, 0);
constexpr uint32_t kLease = Ip(160, 48, 199, 150);
// 02:00:00:00 read with the first byte lowest, plus the local address id.
constexpr uint32_t kXid0 = 2u + 3u;

uint32_t Get32(const Bytes& b, size_t at) {
  return (uint32_t{b.at(at)} << 24) | (uint32_t{b.at(at + 1)} << 16) | (uint32_t{b.at(at + 2)} << 8) | b.at(at + 3);
}
Bytes U32(uint32_t v) {
  return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
          static_cast<uint8_t>(v)};
}
Bytes Opt(uint8_t code, const Bytes& v) {
  Bytes o{code, static_cast<uint8_t>(v.size())};
  o.insert(o.end(), v.begin(), v.end());
  return o;
}

// A BOOTREPLY; options are appended as given, then the end option.
Bytes Reply(uint8_t type, uint32_t xid, uint32_t yiaddr, const std::vector<Bytes>& opts, bool end = true) {
  Bytes m(240, 0);
  m[0] = 2;
  m[1] = 1;
  m[2] = 6;
  auto put32 = [&m](size_t at, uint32_t v) {
    const Bytes b = U32(v);
    std::copy(b.begin(), b.end(), m.begin() + static_cast<long>(at));
  };
  put32(4, xid);
  put32(16, yiaddr);
  put32(236, 0x63825363u);
  const Bytes t = Opt(53, {type});
  m.insert(m.end(), t.begin(), t.end());
  for (const Bytes& o : opts) m.insert(m.end(), o.begin(), o.end());
  if (end) m.push_back(255);
  return m;
}
std::vector<Bytes> LeaseOpts(uint32_t lease, const std::vector<Bytes>& more = {}) {
  std::vector<Bytes> o{Opt(54, U32(kServer)), Opt(51, U32(lease)), Opt(1, U32(kMask)), Opt(3, U32(kRouter))};
  o.insert(o.end(), more.begin(), more.end());
  return o;
}

void Deliver(Bytes m) {
  TcpIp_SockAddrInetType from = {TCPIP_AF_INET, {kServer}, 67u};
  kvo_EthDHCP_RxIndication(7u, reinterpret_cast<TcpIp_SockAddrType*>(&from), m.data(), static_cast<uint16>(m.size()),
                           TRUE);
}

// The options of a sent message by code (pad and end excluded).
std::map<uint8_t, Bytes> Options(const Bytes& m) {
  std::map<uint8_t, Bytes> out;
  size_t i = 240;
  while (i < m.size() && m[i] != 255) {
    if (m[i] == 0) {
      ++i;
      continue;
    }
    out[m[i]] = Bytes(m.begin() + static_cast<long>(i) + 2, m.begin() + static_cast<long>(i) + 2 + m[i + 1]);
    i += 2u + m[i + 1];
  }
  return out;
}
uint8_t TypeOf(const Bytes& m) { return Options(m).at(53).at(0); }

const kvo_EthDHCPClient_Table_tst& Client(unsigned i) { return kvo_EthDHCP_ClientTable_0_ast[i]; }

class Dhcp : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset();
    kvo_EthDHCP_Init(TcpIp_ConfigSet.EthDHCPConfig_pco);
  }
  void Tick(unsigned n = 1u) {
    for (unsigned i = 0; i < n; ++i) {
      ++tick;
      kvo_EthDHCP_MainFunction();
    }
  }
  unsigned TickUntil(const std::string& what, unsigned limit = 20000u) {
    const size_t before = Of(what).size();
    for (unsigned i = 0; i < limit; ++i) {
      Tick();
      if (Of(what).size() > before) return tick;
    }
    return 0u;
  }
  // Started, socket bound, the first DISCOVER sent (at the current tick).
  void Discovering() {
    ASSERT_EQ(kvo_EthDHCP_Start(3u), E_OK);
    Tick();
    ASSERT_EQ(Of("bind").size(), 1u);
    ASSERT_NE(TickUntil("udp"), 0u);
  }
  Bytes LastSent() { return Of("udp").back().data; }
  // Through OFFER, REQUEST, ACK, probe and announcement to BOUND.
  void Bound(uint32_t lease = 120u, const std::vector<Bytes>& more = {Opt(58, U32(60)), Opt(59, U32(105))}) {
    Discovering();
    Deliver(Reply(2, kXid0, kLease, LeaseOpts(lease, more)));
    Tick();
    ASSERT_EQ(TypeOf(LastSent()), 3u);
    requested = tick;
    Deliver(Reply(5, kXid0, kLease, LeaseOpts(lease, more)));
    ASSERT_NE(TickUntil("assign"), 0u);
    Tick();
    ASSERT_EQ(Client(0).procState_ten, KVO_ETHDHCP_CLNTBOUND);
  }
  unsigned requested = 0u;  // the tick of the REQUEST that Bound's ACK answered
};

// Layout of the DISCOVER: 251 bytes of content padded to 300; with a
// 128-byte host name 381 bytes, unpadded. The INFORM that sets the name
// carries its own transaction id; its ACK makes the name known.
TEST_F(Dhcp, DiscoverLayoutAndHostName) {
  Discovering();
  Bytes m = LastSent();
  EXPECT_EQ(Of("udp").back().addr, kMax);
  ASSERT_EQ(m.size(), 300u);
  const Bytes head = {1, 1, 6, 0, 0, 0, 0, 5, 0, 0, 0x80, 0};
  EXPECT_EQ(Bytes(m.begin(), m.begin() + 12), head);
  EXPECT_EQ(Get32(m, 12), 0u);  // ciaddr
  EXPECT_EQ(Bytes(m.begin() + 28, m.begin() + 44), (Bytes{2, 0, 0, 0, 0x2A, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Get32(m, 236), 0x63825363u);
  EXPECT_EQ(Bytes(m.begin() + 240, m.begin() + 251), (Bytes{53, 1, 1, 55, 5, 1, 3, 58, 59, 12, 255}));
  EXPECT_EQ(Bytes(m.begin() + 251, m.end()), Bytes(49, 0));

  const Bytes name(128, 'e');
  ASSERT_EQ(kvo_EthDHCP_WriteOption(3u, 12, 128, name.data()), E_OK);
  const Bytes inform = LastSent();
  EXPECT_EQ(Get32(inform, 4), answers.random);
  EXPECT_EQ(inform[10], 0x80);
  EXPECT_EQ(Options(inform).at(55), Bytes{12});
  EXPECT_EQ(Options(inform).at(12), name);
  EXPECT_EQ(inform.size(), 240u + 3u + 3u + 130u + 1u);

  uint8_t got[128];
  uint8_t len = 0;
  EXPECT_EQ(kvo_EthDHCP_ReadOption(3u, 12, &len, got), E_NOT_OK);
  Deliver(Reply(5, answers.random, 0u, {}));
  ASSERT_EQ(kvo_EthDHCP_ReadOption(3u, 12, &len, got), E_OK);
  EXPECT_EQ(Bytes(got, got + len), name);

  ASSERT_NE(TickUntil("udp"), 0u);  // the DISCOVER repeated
  m = LastSent();
  EXPECT_EQ(TypeOf(m), 1u);
  EXPECT_EQ(m.size(), 381u);
  EXPECT_EQ(Options(m).at(12), name);
  EXPECT_EQ(kvo_EthDHCP_WriteOption(3u, 12, 129, name.data()), E_NOT_OK);
  EXPECT_EQ(kvo_EthDHCP_WriteOption(3u, 50, 4, name.data()), E_NOT_OK);
}

// Without a server the DISCOVER repeats at 0, 403, 1206, 2809, 6012, 12415
// and every 6403 ticks after; a REQUEST after an OFFER at tick 0 at 1, 404,
// 1207, 2810 and 6013, and the client starts over at 12415.
TEST_F(Dhcp, Retransmissions) {
  Discovering();
  const unsigned t0 = tick;
  Tick(19000);
  std::vector<unsigned> at;
  for (const Event& e : Of("udp")) at.push_back(e.tick - t0);
  EXPECT_EQ(at, (std::vector<unsigned>{0, 403, 1206, 2809, 6012, 12415, 18818}));

  SetUp();
  Discovering();
  const unsigned t1 = tick;
  Deliver(Reply(2, kXid0, kLease, LeaseOpts(3600)));
  Tick(12416);
  at.clear();
  for (const Event& e : Of("udp")) at.push_back(e.tick - t1);
  EXPECT_EQ(at, (std::vector<unsigned>{0, 1, 404, 1207, 2810, 6013, 12416}));
  const auto sent = Of("udp");
  for (size_t i = 1; i < 6; ++i) {
    EXPECT_EQ(TypeOf(sent[i].data), 3u);
    EXPECT_EQ(Options(sent[i].data).at(50), U32(kLease));
    EXPECT_EQ(Options(sent[i].data).at(54), U32(kServer));
    EXPECT_EQ(sent[i].data[10], 0x80);
  }
  EXPECT_EQ(TypeOf(sent[6].data), 1u);  // started over after 12415
  EXPECT_EQ(Client(0).clientIpAddress_u32, 0u);
}

// Replies used only after the checks: length, htype, hlen, cookie, op, a
// client's xid, a message type; an OFFER only with server id and lease.
TEST_F(Dhcp, OfferAcceptance) {
  struct Case {
    const char* what;
    Bytes msg;
    bool taken;
  };
  auto edit = [](size_t at, uint8_t v) {
    Bytes m = Reply(2, kXid0, kLease, LeaseOpts(3600));
    m[at] = v;
    return m;
  };
  Bytes shortMsg = Reply(2, kXid0, kLease, {});
  shortMsg.resize(239);
  const Case cases[] = {
      {"good", Reply(2, kXid0, kLease, LeaseOpts(3600)), true},
      {"no lease", Reply(2, kXid0, kLease, {Opt(54, U32(kServer))}), false},
      {"no server id", Reply(2, kXid0, kLease, {Opt(51, U32(3600))}), false},
      {"lease of length 2", Reply(2, kXid0, kLease, {Opt(54, U32(kServer)), Opt(51, {0, 60})}), false},
      {"other xid", Reply(2, kXid0 + 1, kLease, LeaseOpts(3600)), false},
      {"op 1", edit(0, 1), false},
      {"htype 6", edit(1, 6), false},
      {"hlen 4", edit(2, 4), false},
      {"cookie", edit(239, 0x64), false},
      {"no message type", edit(241, 2), false},  // 53 of length 2
      {"239 bytes", shortMsg, false},
      {"ACK instead", Reply(5, kXid0, kLease, LeaseOpts(3600)), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Discovering();
    Deliver(c.msg);
    Tick();
    EXPECT_EQ(Of("udp").size(), c.taken ? 2u : 1u);
    EXPECT_EQ(Client(0).procState_ten, c.taken ? KVO_ETHDHCP_CLNTREQUESTING : KVO_ETHDHCP_CLNTSELECTING);
  }
  EXPECT_TRUE(dets.empty());
}

// An OFFER or ACK of an address the client could not send from, or with a
// mask that leaves no host, is ignored: the client goes on as if it had not
// come (SELECTING, REQUESTING or RENEWING, its address unchanged).
TEST_F(Dhcp, OffersOfUnusableAddressesOrMasksAreIgnored) {
  struct Case {
    const char* what;
    uint32_t addr;
    uint32_t mask;
    bool taken;
  };
  const Case cases[] = {
      {"a host of the subnet", kLease, kMask, true},
      {"a host of a /30", Ip(160, 48, 199, 149), Ip(255, 255, 255, 252), true},
      {"255.255.255.255", 0xFFFFFFFFu, kMask, false},
      {"0.0.0.0", 0u, kMask, false},
      {"127.0.0.1", Ip(127, 0, 0, 1), kMask, false},
      {"224.0.0.1", Ip(224, 0, 0, 1), kMask, false},
      {"240.0.0.1", Ip(240, 0, 0, 1), kMask, false},
      {"the subnet's broadcast", Ip(160, 48, 199, 255), kMask, false},
      {"the subnet's own address", Ip(160, 48, 199, 0), kMask, false},
      {"mask /0", kLease, 0u, false},
      {"mask /31", kLease, Ip(255, 255, 255, 254), false},
      {"mask /32", kLease, 0xFFFFFFFFu, false},
      {"mask with a gap", kLease, Ip(255, 0, 255, 0), false},
  };
  auto opts = [](uint32_t mask) {
    return std::vector<Bytes>{Opt(54, U32(kServer)), Opt(51, U32(120)), Opt(1, U32(mask)), Opt(3, U32(kRouter))};
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Discovering();
    Deliver(Reply(2, kXid0, c.addr, opts(c.mask)));
    Tick();
    EXPECT_EQ(Client(0).procState_ten, c.taken ? KVO_ETHDHCP_CLNTREQUESTING : KVO_ETHDHCP_CLNTSELECTING);
    // The same in an ACK to a good offer's REQUEST, and to a renewal.
    SetUp();
    Discovering();
    Deliver(Reply(2, kXid0, kLease, LeaseOpts(120)));
    Tick();
    ASSERT_EQ(Client(0).procState_ten, KVO_ETHDHCP_CLNTREQUESTING);
    Deliver(Reply(5, kXid0, c.addr, opts(c.mask)));
    EXPECT_EQ(Client(0).serverRespType_ten == KVO_ETHDHCP_SRVRACK, c.taken);
    SetUp();
    Bound();
    Tick(6001);
    ASSERT_EQ(Client(0).procState_ten, KVO_ETHDHCP_CLNTRENEWING);
    Deliver(Reply(5, kXid0, c.addr, opts(c.mask)));
    EXPECT_EQ(Client(0).clientIpAddress_u32, c.taken ? c.addr : kLease);
    EXPECT_TRUE(Of("unassign").empty());
  }
  // Without a mask option only the address itself is checked.
  SetUp();
  Discovering();
  Deliver(Reply(2, kXid0, kLease, {Opt(54, U32(kServer)), Opt(51, U32(120))}));
  Tick();
  EXPECT_EQ(Client(0).procState_ten, KVO_ETHDHCP_CLNTREQUESTING);
  EXPECT_TRUE(dets.empty());
}

// Countdowns in ticks: from T1/T2 when given with length 4, else half and
// 87/100 of the lease; products saturate. The parse never reads beyond the
// datagram: an option running past the end ends it.
TEST_F(Dhcp, CountdownsAndBoundedParse) {
  struct Case {
    const char* what;
    std::vector<Bytes> opts;
    bool end;
    uint32_t renew, rebind, lease;
  };
  const Case cases[] = {
      {"3600 s", LeaseOpts(3600), true, 180000u, 313200u, 360000u},
      {"infinite", LeaseOpts(kMax), true, kMax, kMax, kMax},
      {"T1 T2", LeaseOpts(120, {Opt(58, U32(60)), Opt(59, U32(105))}), true, 6000u, 10500u, 12000u},
      {"T1 of length 2", LeaseOpts(3600, {Opt(58, {0, 60}), Opt(59, U32(105))}), true, 180000u, 10500u, 360000u},
      // 59 claims 4 bytes, only 2 follow and no end option: not taken.
      {"T2 past the end", LeaseOpts(3600, {Bytes{59, 4, 0, 1}}), false, 180000u, 313200u, 360000u},
      {"length byte missing", LeaseOpts(3600, {Bytes{58}}), false, 180000u, 313200u, 360000u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Discovering();
    Deliver(Reply(2, kXid0, kLease, c.opts, c.end));
    Tick();
    Deliver(Reply(5, kXid0, kLease, c.opts, c.end));
    const kvo_EthDHCPClient_Table_tst& k = Client(0);
    EXPECT_EQ(k.clientRenewTickTime_u32, c.renew);
    EXPECT_EQ(k.clientRebindTickTime_u32, c.rebind);
    EXPECT_EQ(k.clientLeaseTickTime_u32, c.lease);
    EXPECT_EQ(k.optionSubnetMaskId_u32, kMask);
    EXPECT_EQ(k.optionRouter_u32, kRouter);
  }
}

// A lease of 3600 s counts from the REQUEST that obtained it, probing
// included: RENEWING 180000, REBINDING 313200 ticks after it, the address
// lost at 360000. Probe and announcement 101 ticks apart; the address
// handed over with router and netmask.
TEST_F(Dhcp, LeaseTimeline) {
  Bound(3600, {});
  const auto probe = Of("probe");
  const auto announce = Of("announce");
  const auto assign = Of("assign");
  ASSERT_EQ(probe.size(), 1u);
  ASSERT_EQ(announce.size(), 1u);
  EXPECT_EQ(announce[0].tick - probe[0].tick, 102u);
  EXPECT_EQ(probe[0].addr, kLease);
  ASSERT_EQ(assign.size(), 1u);
  EXPECT_EQ(assign[0].addr, kLease);
  EXPECT_EQ(assign[0].router, kRouter);
  EXPECT_EQ(assign[0].mask, kMask);
  EXPECT_EQ(assign[0].method, TCPIP_IPADDR_ASSIGNMENT_DHCP);
  const unsigned start = requested;
  EXPECT_EQ(Client(0).clientLeaseTickTime_u32, 360000u - (tick - start));

  Tick(180000u - (tick - start) - 1u);
  EXPECT_EQ(Client(0).procState_ten, KVO_ETHDHCP_CLNTBOUND);
  Tick();
  EXPECT_EQ(Client(0).procState_ten, KVO_ETHDHCP_CLNTRENEWING);
  EXPECT_EQ(tick - start, 180000u);
  Tick(313200u - 180000u);
  EXPECT_EQ(Client(0).procState_ten, KVO_ETHDHCP_CLNTREBINDING);
  Tick(360000u - 313200u - 1u);
  EXPECT_TRUE(Of("unassign").empty());
  Tick();
  ASSERT_EQ(Of("unassign").size(), 1u);
  EXPECT_EQ(Of("unassign")[0].tick - start, 360000u);
  EXPECT_EQ(Of("close").size(), 1u);
  EXPECT_EQ(Client(0).procState_ten, KVO_ETHDHCP_CLNTINIT);

  // Renewal unicast to the server with ciaddr and flags 0, one per minute;
  // rebinding broadcast with ciaddr and the broadcast flag.
  std::vector<std::pair<unsigned, uint32_t>> requests;
  for (const Event& e : Of("udp")) {
    if (e.tick > start) {
      EXPECT_EQ(TypeOf(e.data), 3u);
      EXPECT_EQ(Get32(e.data, 12), kLease);
      EXPECT_EQ(Options(e.data).count(50), 0u);
      EXPECT_EQ(e.data[10], e.addr == kMax ? 0x80 : 0);
      requests.emplace_back(e.tick - start, e.addr);
    }
  }
  ASSERT_GE(requests.size(), 2u);
  EXPECT_EQ(requests[0], std::make_pair(180001u, kServer));
  EXPECT_EQ(requests[1], std::make_pair(186002u, kServer));
  const auto rebind = std::find_if(requests.begin(), requests.end(), [](auto& r) { return r.second == kMax; });
  ASSERT_NE(rebind, requests.end());
  EXPECT_EQ(rebind->first, 313201u);
}

// Every renewal's lease counts from its own REQUEST, with T1 and T2 from
// the ACK: a server answering late shortens the countdowns by its delay and
// the old lease's remaining time is not added. With a 120 s lease (T1 60 s,
// T2 105 s) renewals leave 60 s apart, well inside each lease; when the
// server stops answering, the address goes 120 s after the last answered
// REQUEST, at the end of the server's lease. The same for a renewal
// answered while rebinding, and for T1 and T2 taken from the lease.
TEST_F(Dhcp, EachLeaseCountsFromItsRequest) {
  struct Case {
    const char* what;
    std::vector<Bytes> more;
    uint32_t t1, t2;
  };
  const Case cases[] = {
      {"T1 and T2 given", {Opt(58, U32(60)), Opt(59, U32(105))}, 6000u, 10500u},
      {"T1 and T2 from the lease", {}, 6000u, 10440u},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SetUp();
    Bound(120, k.more);
    unsigned last = requested;
    for (unsigned delay : {0u, 30u, 250u}) {
      SCOPED_TRACE(delay);
      const unsigned req = TickUntil("udp");
      ASSERT_NE(req, 0u);
      EXPECT_EQ(TypeOf(LastSent()), 3u);
      EXPECT_EQ(Of("udp").back().addr, kServer);
      EXPECT_EQ(req - last, k.t1 + 1u);  // RENEWING at T1, the REQUEST in the next call
      Tick(delay);
      Deliver(Reply(5, kXid0, kLease, LeaseOpts(120, k.more)));
      EXPECT_EQ(Client(0).clientRenewTickTime_u32, k.t1 - delay);
      EXPECT_EQ(Client(0).clientRebindTickTime_u32, k.t2 - delay);
      EXPECT_EQ(Client(0).clientLeaseTickTime_u32, 12000u - delay);
      Tick();
      EXPECT_EQ(Client(0).procState_ten, KVO_ETHDHCP_CLNTBOUND);
      last = req;
    }
    // Rebinding, answered: the broadcast REQUEST's lease counts from it.
    ASSERT_NE(TickUntil("udp"), 0u);
    Tick(k.t2 - k.t1 - 1u);
    ASSERT_EQ(Client(0).procState_ten, KVO_ETHDHCP_CLNTREBINDING);
    const unsigned rebind = TickUntil("udp");
    ASSERT_EQ(Of("udp").back().addr, kMax);
    Tick(40u);
    Deliver(Reply(5, kXid0, kLease, LeaseOpts(120, k.more)));
    EXPECT_EQ(Client(0).clientLeaseTickTime_u32, 12000u - 40u);
    // No more answers: renewing, rebinding, and the end 120 s after the
    // broadcast REQUEST.
    ASSERT_NE(TickUntil("unassign", 13000u), 0u);
    EXPECT_EQ(Of("unassign").back().tick - rebind, 12000u);
    EXPECT_EQ(Of("assign").size(), 1u);
    EXPECT_EQ(Client(0).procState_ten, KVO_ETHDHCP_CLNTINIT);
  }
}

// A lease whose T1 or T2 lie at or beyond its end is still given up at its
// end, in whichever state the client is.
TEST_F(Dhcp, TheLeaseEndsAtItsEndWhateverT1AndT2Say) {
  struct Case {
    const char* what;
    std::vector<Bytes> more;
    uint8_t state;  // when the lease ends
  };
  const Case cases[] = {
      {"T1 beyond the lease", {Opt(58, U32(200)), Opt(59, U32(300))}, KVO_ETHDHCP_CLNTBOUND},
      {"T2 beyond the lease", {Opt(58, U32(60)), Opt(59, U32(300))}, KVO_ETHDHCP_CLNTRENEWING},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SetUp();
    Bound(120, k.more);
    Tick(12000u - (tick - requested) - 1u);
    EXPECT_EQ(Client(0).procState_ten, k.state);
    EXPECT_TRUE(Of("unassign").empty());
    Tick();
    ASSERT_EQ(Of("unassign").size(), 1u);
    EXPECT_EQ(Of("unassign")[0].tick - requested, 12000u);
    EXPECT_EQ(Client(0).procState_ten, KVO_ETHDHCP_CLNTINIT);
  }
}

// An ACK while renewing for another address probes and assigns it without
// unassigning the old one; a NAK loses the lease.
TEST_F(Dhcp, RenewalAnswers) {
  Bound();
  Tick(6001);
  Deliver(Reply(5, kXid0, kLease + 1, LeaseOpts(120)));
  EXPECT_EQ(Client(0).procState_ten, KVO_ETHDHCP_CLNTPROBING);
  ASSERT_NE(TickUntil("assign"), 0u);
  EXPECT_EQ(Of("assign").back().addr, kLease + 1);
  EXPECT_TRUE(Of("unassign").empty());
  Tick();
  EXPECT_EQ(Client(0).procState_ten, KVO_ETHDHCP_CLNTBOUND);
  EXPECT_EQ(Of("resolve").back().addr, kServer);

  SetUp();
  Bound();
  Tick(6001);
  Deliver(Reply(6, kXid0, 0u, {Opt(54, U32(kServer))}));
  Tick();
  ASSERT_EQ(Of("unassign").size(), 1u);
  EXPECT_EQ(Client(0).procState_ten, KVO_ETHDHCP_CLNTINIT);
  EXPECT_EQ(Of("close").size(), 1u);
}

// ARP conflicts: while probing the offered address the client declines it
// and starts over; an assigned address is defended once, a second conflict
// within 10 s declines it, one after 11 s is defended again.
TEST_F(Dhcp, ConflictsAndDecline) {
  Discovering();
  Deliver(Reply(2, kXid0, kLease, LeaseOpts(120)));
  Tick();
  Deliver(Reply(5, kXid0, kLease, LeaseOpts(120)));
  ASSERT_NE(TickUntil("probe"), 0u);
  ASSERT_EQ(kvo_EthDHCP_IpConflictDetected(1u), E_OK);
  Tick();
  const Bytes decline = LastSent();
  EXPECT_EQ(TypeOf(decline), 4u);
  EXPECT_EQ(Of("udp").back().addr, kMax);
  EXPECT_EQ(Get32(decline, 12), 0u);
  EXPECT_EQ(decline[10], 0u);
  EXPECT_EQ(Options(decline).at(50), U32(kLease));
  EXPECT_EQ(Options(decline).at(54), U32(kServer));
  EXPECT_TRUE(Of("assign").empty());
  EXPECT_TRUE(Of("unassign").empty());
  EXPECT_EQ(Of("close").size(), 1u);
  Tick();  // a new socket
  ASSERT_NE(TickUntil("udp", 1u), 0u);
  EXPECT_EQ(TypeOf(LastSent()), 1u);

  for (unsigned gap : {500u, 1100u}) {
    SCOPED_TRACE(gap);
    SetUp();
    Bound();
    ASSERT_EQ(kvo_EthDHCP_IpConflictDetected(1u), E_OK);
    EXPECT_EQ(Of("announce").size(), 2u);
    Tick(gap);
    ASSERT_EQ(kvo_EthDHCP_IpConflictDetected(1u), E_OK);
    Tick();
    if (gap < 1000u) {
      EXPECT_EQ(TypeOf(LastSent()), 4u);
      ASSERT_EQ(Of("unassign").size(), 1u);
      EXPECT_EQ(Client(0).procState_ten, KVO_ETHDHCP_CLNTINIT);
    } else {
      EXPECT_EQ(Of("announce").size(), 3u);
      EXPECT_TRUE(Of("unassign").empty());
      EXPECT_EQ(Client(0).procState_ten, KVO_ETHDHCP_CLNTBOUND);
    }
  }
}

// Stop while bound: one RELEASE to the server with ciaddr, the address
// unassigned, the socket closed, the client OFF; a second stop keeps the
// release. Without a UDP buffer ten attempts are made, then it stops.
TEST_F(Dhcp, StopReleases) {
  Bound();
  ASSERT_EQ(kvo_EthDHCP_Stop(3u), E_OK);
  ASSERT_EQ(kvo_EthDHCP_Stop(3u), E_OK);
  Tick(3);
  const auto sent = Of("udp");
  EXPECT_EQ(TypeOf(sent.back().data), 7u);
  EXPECT_EQ(sent.back().addr, kServer);
  EXPECT_EQ(Get32(sent.back().data, 12), kLease);
  EXPECT_EQ(Options(sent.back().data).at(54), U32(kServer));
  EXPECT_EQ(Of("unassign").size(), 1u);
  EXPECT_EQ(Of("close").size(), 1u);
  EXPECT_EQ(Client(0).procState_ten, KVO_ETHDHCP_CLNTOFF);
  Tick(10);
  EXPECT_EQ(Of("udp").size(), sent.size());

  SetUp();
  Bound();
  const size_t before = Of("udp").size();
  answers.udpBuffer = BUFREQ_E_NOT_OK;
  ASSERT_EQ(kvo_EthDHCP_Stop(3u), E_OK);
  Tick(9);
  EXPECT_EQ(Client(0).procState_ten, KVO_ETHDHCP_CLNTRELEASE);
  Tick();
  EXPECT_EQ(Client(0).procState_ten, KVO_ETHDHCP_CLNTSTOP);
  Tick();
  EXPECT_EQ(Client(0).procState_ten, KVO_ETHDHCP_CLNTOFF);
  EXPECT_EQ(Of("udp").size(), before);
}

// Client 1 (local address 4, controller 3) has its own transaction id and
// record; nothing is sent before a socket is bound; errors.
TEST_F(Dhcp, SecondClientAndErrors) {
  ASSERT_EQ(kvo_EthDHCP_Start(4u), E_OK);
  const uint8_t name[3] = {'e', 'c', 'u'};
  EXPECT_EQ(kvo_EthDHCP_WriteOption(4u, 12, 3, name), E_OK);
  EXPECT_TRUE(Of("udp").empty());  // no socket yet
  answers.bind = E_NOT_OK;
  Tick();
  EXPECT_EQ(Of("close").size(), 1u);  // the socket taken is given back
  answers.bind = E_OK;
  Tick(2);
  ASSERT_EQ(Of("udp").size(), 1u);
  EXPECT_EQ(Get32(LastSent(), 4), kXid0 + 1u);
  EXPECT_EQ(Of("bind")[0].addr, 4u * 100000u + 68u);
  Deliver(Reply(2, kXid0 + 1u, kLease, LeaseOpts(120)));
  EXPECT_EQ(Client(1).serverRespType_ten, KVO_ETHDHCP_SRVROFFER);
  EXPECT_EQ(Client(0).procState_ten, KVO_ETHDHCP_CLNTOFF);
  uint32_t a = 0u;
  TcpIp_IpAddrStateType s = 0u;
  EXPECT_EQ(kvo_EthDHCP_GetIpAddress(3u, &a, &s), E_OK);
  EXPECT_EQ(a, kLease);

  EXPECT_EQ(kvo_EthDHCP_Start(5u), E_NOT_OK);
  EXPECT_EQ(kvo_EthDHCP_GetIpAddress(2u, &a, &s), E_NOT_OK);
  uint8_t len = 0;
  uint8_t buf[4];
  EXPECT_EQ(kvo_EthDHCP_ReadOption(4u, 51, &len, buf), E_OK);
  EXPECT_EQ(Bytes(buf, buf + 4), U32(120u));  // from the OFFER
  EXPECT_EQ(kvo_EthDHCP_ReadOption(4u, 50, &len, buf), E_NOT_OK);
  EXPECT_EQ(dets, (std::vector<std::string>{"255,175,3,3", "255,175,5,3"}));
}
}  // namespace
