// Shared fixture of the service discovery's tests: a fresh module on this
// ECU's tables, messages written and read as a peer sees them.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "SdFakes.h"
#include "Sd_Prv.h"

extern "C" {
// The module's own tables, declared here so that tests can reach them directly; type and size must
// match the definitions.
extern Sd_InitReqRespTmr_tst Sd_InitReqRespTmr_ast[SD_NUM_DELAY_CELLS];
extern Sd_SockPar_tst Sd_SockPar_ast[SD_NUM_SOCK_SLOTS];
extern Sd_SesIdRebootDet_tst Sd_SesIdRebootDet_ast[SD_NUM_SES_SLOTS];
extern boolean Sd_Masterflag_b;
}

namespace sdtest {

// Parts are not masked, so each must be 0 to 255: Ip(10, 3, 0, 50) is 0x0A030032.
constexpr uint32_t Ip(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return (a << 24) | (b << 16) | (c << 8) | d; }
constexpr uint32_t kMcast = Ip(239, 0, 0, 1);
constexpr uint32_t kPeer = Ip(10, 3, 0, 50);
constexpr uint16_t kSdPort = 30490;

// One entry in host form. idx1 and n1 name a first run of options, idx2 and n2 a second; n1 and n2
// share one byte, so each must stay below 16.
struct Entry {
  uint8_t type = 0, idx1 = 0, idx2 = 0, n1 = 0, n2 = 0;
  uint16_t srv = 0, inst = 0;
  uint8_t major = 0;
  // Only the low 24 bits are sent.
  uint32_t ttl = 0;
  uint32_t minor = 0;  // service entries
  uint16_t counter = 0, eg = 0;  // event-group entries
};
struct Option {
  uint8_t type = 0x04;
  uint32_t addr = 0;
  uint8_t l4 = 0x11;
  uint16_t port = 0;
};
struct Msg {
  uint16_t session = 0;
  uint8_t flags = 0;
  std::vector<Entry> entries;
  std::vector<Option> options;
};

inline bool IsServiceEntry(uint8_t t) { return t == 0x00 || t == 0x01; }

// Lays out a message from the request id onwards: 12 header bytes, entries length, entries,
// options length, options. An empty message is therefore 20 bytes. The extra parameters allow
// headers that differ from what Parse expects.
inline std::vector<uint8_t> Build(const Msg& m, uint8_t proto = 1, uint8_t iface = 1, uint8_t type = 2,
                                  uint8_t rc = 0) {
  std::vector<uint8_t> p = {0, 0, uint8_t(m.session >> 8), uint8_t(m.session), proto, iface, type, rc,
                            m.flags, 0, 0, 0};
  // Appends the value with its highest byte first.
  auto u32 = [&](uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) p.push_back(uint8_t(v >> s));
  };
  // Both length fields count bytes, not elements: two entries give 32.
  u32(uint32_t(m.entries.size() * 16));
  for (const Entry& e : m.entries) {
    // n1 goes into the upper half of its byte, so n1 = 1 and n2 = 0 give 0x10.
    p.insert(p.end(), {e.type, e.idx1, e.idx2, uint8_t((e.n1 << 4) | e.n2), uint8_t(e.srv >> 8), uint8_t(e.srv),
                       uint8_t(e.inst >> 8), uint8_t(e.inst), e.major, uint8_t(e.ttl >> 16), uint8_t(e.ttl >> 8),
                       uint8_t(e.ttl)});
    if (IsServiceEntry(e.type)) {
      u32(e.minor);
    } else {
      p.insert(p.end(), {uint8_t(e.counter >> 8), uint8_t(e.counter), uint8_t(e.eg >> 8), uint8_t(e.eg)});
    }
  }
  u32(uint32_t(m.options.size() * 12));
  for (const Option& o : m.options) {
    // The 9 counts what follows the type byte: 1 reserved, 4 address, 1 reserved, 1 protocol and 2
    // port. With the length field and the type that makes 12 bytes per option.
    p.insert(p.end(), {0, 9, o.type, 0});
    u32(o.addr);
    p.insert(p.end(), {0, o.l4, uint8_t(o.port >> 8), uint8_t(o.port)});
  }
  return p;
}

// Reverses Build for messages the module sent. It uses EXPECT because gtest's ASSERT macros need a
// function returning void.
inline Msg Parse(const std::vector<uint8_t>& p) {
  auto u16 = [&](size_t i) { return uint16_t((p[i] << 8) | p[i + 1]); };
  auto u32 = [&](size_t i) {
    return (uint32_t(p[i]) << 24) | (uint32_t(p[i + 1]) << 16) | (uint32_t(p[i + 2]) << 8) | p[i + 3];
  };
  Msg m;
  EXPECT_GE(p.size(), 20u);
  m.session = u16(2);
  m.flags = p[8];
  // Protocol 1, interface 1, type 2 and return code 0, the defaults of Build.
  EXPECT_EQ(u32(4), 0x01010200u);
  const uint32_t el = u32(12);
  for (uint32_t o = 16; o < 16 + el; o += 16) {
    Entry e;
    e.type = p[o];
    e.idx1 = p[o + 1];
    e.idx2 = p[o + 2];
    e.n1 = p[o + 3] >> 4;
    e.n2 = p[o + 3] & 15;
    e.srv = u16(o + 4);
    e.inst = u16(o + 6);
    e.major = p[o + 8];
    // The word also holds the major version in its top byte: 0x01000003 is major 1 with ttl 3.
    e.ttl = u32(o + 8) & 0xFFFFFF;
    if (IsServiceEntry(e.type)) {
      e.minor = u32(o + 12);
    } else {
      e.counter = u16(o + 12);
      e.eg = u16(o + 14);
    }
    m.entries.push_back(e);
  }
  const uint32_t ol = u32(16 + el);
  // 20 is the 16 bytes before the entries plus the options length field. One entry and one option
  // give 20 + 16 + 12 = 48.
  EXPECT_EQ(20 + el + ol, p.size());
  for (uint32_t o = 20 + el; o + 12 <= 20 + el + ol; o += 12) {
    EXPECT_EQ(u16(o), 9u);
    m.options.push_back({p[o + 2], u32(o + 4), p[o + 9], u16(o + 10)});
  }
  return m;
}

class SdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes first because the module calls the fakes during the start below.
    sdfake::Reset();
    for (auto& c : Sd_InitReqRespTmr_ast) c = {};
    Sd_InitStatus_en = SD_STATE_UNINIT;
    Sd_Init(&Sd_ConfigSet);
    // The ECU runs main functions before any address is assigned: the
    // services' requests are processed then.
    Sd_MainFunction();
    sdfake::ClearCalls();
  }
  // Connection 14 is also the one whose remote address the transmit fake stores as destination.
  void Assign() { Sd_LocalIpAddrAssignmentChg(14, TCPIP_IPADDR_STATE_ASSIGNED); }
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) Sd_MainFunction();
  }
  // Runs until every server is in its main phase, then forgets what was sent.
  void ToMainPhase() {
    Assign();
    Step(30);
    // Only the records are dropped; remote addresses, pending refusals and unused random values
    // stay.
    sdfake::Transmitted().clear();
    sdfake::ClearCalls();
  }
  void Rx(const Msg& m, uint32_t from = kPeer, bool unicast = true, uint16_t port = kSdPort) {
    const std::vector<uint8_t> p = Build(m);
    RxRaw(p, from, unicast, port);
  }
  void RxRaw(const std::vector<uint8_t>& p, uint32_t from = kPeer, bool unicast = true, uint16_t port = kSdPort) {
    // The sender must be in place before the indication, as the message itself does not carry it.
    // Unicast uses connection 15 and PDU 1, multicast connection 16 and PDU 0.
    sdfake::SetRemote(unicast ? 15 : 16, from, port);
    PduInfoType info = {const_cast<uint8*>(p.data()), PduLengthType(p.size())};
    Sd_RxIndication(unicast ? 1 : 0, &info);
  }
  // The messages sent in the next main function.
  std::vector<sdfake::Sent> StepSent() {
    // Cleared first so that the result holds this one step only; it is a copy and survives later
    // steps.
    sdfake::Transmitted().clear();
    Step();
    return sdfake::Transmitted();
  }
};

// Instance 0xFFFF and minor version 0xFFFFFFFF are the protocol's wildcards for any instance and
// any minor version.
inline Entry Find(uint16_t srv, uint8_t major = 1, uint32_t ttl = 3, uint32_t minor = 0xFFFFFFFF) {
  Entry e;
  e.type = 0x00;
  e.srv = srv;
  e.inst = 0xFFFF;
  e.major = major;
  e.ttl = ttl;
  e.minor = minor;
  return e;
}
// Refers to exactly one option, at index opt, so the message must carry at least opt + 1 options.
// A ttl of 0 turns the entry into a stop of the subscription.
inline Entry Subscribe(uint16_t srv, uint16_t eg, uint32_t ttl = 3, uint16_t counter = 0, uint8_t opt = 0) {
  Entry e;
  e.type = 0x06;
  e.srv = srv;
  e.inst = 0;
  e.major = 1;
  e.ttl = ttl;
  e.counter = counter;
  e.eg = eg;
  e.idx1 = opt;
  e.n1 = 1;
  return e;
}
// The entry keeps option index 0, which is the single endpoint option added here.
inline Msg SubscribeMsg(uint16_t srv, uint16_t eg, uint32_t endpoint, uint16_t port, uint16_t session = 1,
                        uint32_t ttl = 3, uint16_t counter = 0) {
  Msg m;
  m.session = session;
  m.flags = 0xC0;
  m.entries = {Subscribe(srv, eg, ttl, counter)};
  m.options = {{0x04, endpoint, 0x11, port}};
  return m;
}

}  // namespace sdtest
