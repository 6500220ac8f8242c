// TCP against a fake IPv4 (records every segment sent, checks nothing of
// it), fake address look-ups and random source, and a recording socket
// owner that confirms what it is handed. Peer segments are built here with
// an independent checksum; what TCP sends is parsed and its checksum checked.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "Det.h"
#include "SoAd.h"
#include "TcpIp_Cfg.h"
#include "TcpIp_Priv.h"

namespace {
using Bytes = std::vector<uint8_t>;
constexpr uint32_t Ip(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return (a << 24) | (b << 16) | (c << 8) | d; }
const uint32_t kEcu = Ip(160, 48, 199, 30);
const uint32_t kPeer = Ip(160, 48, 199, 16);
constexpr uint8_t FIN = 0x01, SYN = 0x02, RST = 0x04, PSH = 0x08, ACK = 0x10;

std::vector<std::string> events;  // socket owner and Det, in order
std::vector<std::string> dets;
std::vector<Bytes> delivered;
std::deque<uint32_t> rands;
uint32_t randDefault = 1000u;
bool noBuffer = false;
uint16_t bufferLimit = 0u;  // not 0: IPv4 grants at most this many bytes
Std_ReturnType acceptAnswer = E_OK;
int confirmLimit = -1;  // bytes the owner confirms of each delivery; -1 all
uint8_t copyFill = 0x5A;

struct Sent {
  uint32_t src;
  uint32_t dst;
  uint8_t ttl;
  Bytes seg;
};
std::vector<Sent> wire;
uint8_t txBuf[2][1600];
uint8_t nextBuf = 0u;

std::string Ev(const char* n, unsigned a, unsigned b = 0xFFFFFFFFu) {
  std::string s = std::string(n) + "(" + std::to_string(a);
  if (b != 0xFFFFFFFFu) s += "," + std::to_string(b);
  return s + ")";
}

uint16_t Sum(const uint8_t* d, size_t n, uint32_t src, uint32_t dst) {
  uint64_t s = (src >> 16) + (src & 0xFFFF) + (dst >> 16) + (dst & 0xFFFF) + 6u + n;
  for (size_t i = 0; i < n; ++i) s += (i % 2 == 0) ? static_cast<uint64_t>(d[i]) << 8 : d[i];
  while (s >> 16) s = (s & 0xFFFF) + (s >> 16);
  return static_cast<uint16_t>(~s & 0xFFFF);
}
void P16(Bytes& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v >> 8);
  b[at + 1] = static_cast<uint8_t>(v);
}
void P32(Bytes& b, size_t at, uint32_t v) {
  P16(b, at, static_cast<uint16_t>(v >> 16));
  P16(b, at + 2, static_cast<uint16_t>(v));
}
uint16_t G16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b.at(at) << 8 | b.at(at + 1)); }
uint32_t G32(const Bytes& b, size_t at) { return static_cast<uint32_t>(G16(b, at)) << 16 | G16(b, at + 2); }

// A segment as parsed from the wire.
struct Seg {
  uint16_t sport, dport;
  uint32_t seq, ack;
  uint8_t flags;
  uint16_t wnd;
  int mss;  // -1 without the option
  Bytes data;
};
Seg Parse(const Sent& s) {
  const Bytes& b = s.seg;
  EXPECT_GE(b.size(), 20u);
  EXPECT_EQ(Sum(b.data(), b.size(), s.src, s.dst), 0u) << "bad checksum";
  EXPECT_EQ(s.ttl, 5u);
  Seg g{G16(b, 0), G16(b, 2), G32(b, 4), G32(b, 8), b[13], G16(b, 14), -1, {}};
  const size_t hl = (b[12] >> 4) * 4u;
  if (hl == 24u && b[20] == 2 && b[21] == 4) g.mss = G16(b, 22);
  g.data.assign(b.begin() + static_cast<long>(hl), b.end());
  return g;
}
std::vector<Seg> Out() {
  std::vector<Seg> out;
  for (const Sent& s : wire) out.push_back(Parse(s));
  wire.clear();
  return out;
}
std::vector<std::string> Events() {
  std::vector<std::string> e;
  e.swap(events);
  return e;
}
}  // namespace

extern "C" {
Std_ReturnType Det_ReportError(uint16 m, uint8 i, uint8 sid, uint8 err) {
  dets.push_back("Det(" + std::to_string(m) + "," + std::to_string(i) + "," + std::to_string(sid) + "," +
                 std::to_string(err) + ")");
  return E_OK;
}
void SoAd_RxIndication(TcpIp_SocketIdType s, const TcpIp_SockAddrType* r, uint8* buf, uint16 len) {
  const auto* a = reinterpret_cast<const TcpIp_SockAddrInetType*>(r);
  EXPECT_EQ(a->addr[0], kPeer);
  events.push_back(Ev("Rx", s, len));
  delivered.emplace_back(buf, buf + len);
  const uint16 n = confirmLimit < 0 || confirmLimit > len ? len : static_cast<uint16>(confirmLimit);
  if (n > 0u) {
    EXPECT_EQ(kvo_EthTcp_Received(s, n), E_OK);
  }
}
Std_ReturnType SoAd_TcpAccepted(TcpIp_SocketIdType l, TcpIp_SocketIdType c, const TcpIp_SockAddrType*) {
  events.push_back(Ev("Accepted", l, c));
  return acceptAnswer;
}
void SoAd_TcpConnected(TcpIp_SocketIdType s) { events.push_back(Ev("Connected", s)); }
void SoAd_TcpIpEvent(TcpIp_SocketIdType s, TcpIp_EventType e) { events.push_back(Ev("Event", s, e)); }
void SoAd_TxConfirmation(TcpIp_SocketIdType s, uint16 n) { events.push_back(Ev("TxConf", s, n)); }
BufReq_ReturnType SoAd_CopyTxData(TcpIp_SocketIdType s, uint8* buf, uint16 n) {
  events.push_back(Ev("Copy", s, n));
  memset(buf, copyFill, n);
  return BUFREQ_OK;
}
Std_ReturnType TcpIp_OnesComplChkSum(const void* d, const TcpIp_PseudoHdr_tst* ph, uint16 n, uint16* out) {
  *out = Sum(static_cast<const uint8_t*>(d), n, ph->LocalIPv4Addr_u32, ph->RemoteIPv4Addr_u32);
  return E_OK;
}
uint32 TcpIp_RandNumXor64(void) {
  if (rands.empty()) return randDefault;
  const uint32_t r = rands.front();
  rands.pop_front();
  return r;
}
}

const TcpIp_ConfigType* TcpIp_CurrConfig_pco = &TcpIp_ConfigSet;

Std_ReturnType TcpIp_CheckValidityOfLocalAddrId(TcpIp_LocalAddrIdType id) { return id < 9u ? E_OK : E_NOT_OK; }
Std_ReturnType TcpIp_GetSrcIPv4AddrFrmLocalAddrId(TcpIp_LocalAddrIdType id, uint32* a) {
  static const uint32_t addrs[9] = {kEcu,          Ip(160, 48, 199, 25), Ip(239, 192, 255, 251),
                                    kEcu,          Ip(169, 254, 16, 10), Ip(239, 0, 0, 1),
                                    Ip(224, 0, 0, 2), Ip(10, 3, 0, 16), Ip(10, 2, 0, 16)};
  if (id >= 9u) return E_NOT_OK;
  *a = addrs[id];
  return E_OK;
}
Std_ReturnType TcpIp_GetNetMaskFrmLocalAddrId(TcpIp_LocalAddrIdType, uint32* m) {
  *m = 0xFFFFFF80u;
  return E_OK;
}
Std_ReturnType TcpIp_GetFramePrioFrmLocalAddrId(TcpIp_LocalAddrIdType, uint8* p) {
  *p = 0u;
  return E_OK;
}
TcpIp_AddressType kvo_EthIPv4_ChkIPv4AddrType(uint32 d, uint32 s, uint32 m) {
  if ((d >> 28) == 0xEu) return TCPIP_MULTICAST;
  if (d == (s | ~m) || d == 0xFFFFFFFFu) return TCPIP_BROADCAST;
  return TCPIP_UNICAST;
}
BufReq_ReturnType kvo_EthIPv4_ProvideTxBuffer(uint8, uint32, uint8, uint8* idx, uint8** buf, uint16* len) {
  if (noBuffer) return BUFREQ_E_BUSY;
  if (bufferLimit != 0u && *len > bufferLimit) {
    *len = bufferLimit;
    return BUFREQ_E_OVFL;
  }
  *idx = nextBuf;
  *buf = txBuf[nextBuf];
  memset(txBuf[nextBuf], 0xA5, sizeof txBuf[0]);
  nextBuf = static_cast<uint8_t>(nextBuf ^ 1u);
  return BUFREQ_OK;
}
TcpIp_ReturnType kvo_EthIPv4_Transmit(uint8 local, uint32 dst, uint8* buf, uint8, const TcpIp_IpHeader_tst* ip,
                                      uint16 n) {
  EXPECT_EQ(ip->ProtoType_en, TCPIP_IPPROTO_TCP);
  uint32 src = 0u;
  EXPECT_EQ(TcpIp_GetSrcIPv4AddrFrmLocalAddrId(local, &src), E_OK);
  if (n > 0u) wire.push_back(Sent{src, dst, ip->Ttl_u8, Bytes(buf, buf + n)});
  return TCPIP_OK;
}

namespace {
class Tcp : public ::testing::Test {
 protected:
  void SetUp() override {
    events.clear();
    dets.clear();
    delivered.clear();
    wire.clear();
    rands.clear();
    randDefault = 1000u;
    noBuffer = false;
    bufferLimit = 0u;
    acceptAnswer = E_OK;
    confirmLimit = -1;
    kvo_EthTcp_Init(TcpIp_ConfigSet.EthTcpConfig_pco);
  }
  // A socket's entry; an id outside the table fails the case and reads a
  // scratch entry instead of memory past the table.
  static kvo_EthTcp_DynSockTblType_tst& S(TcpIp_SocketIdType i) {
    if (i < KVO_ETHTCP_NUM_SOCKETS) return kvo_EthTcp_DynSockTbl_ast[i];
    ADD_FAILURE() << "socket id " << i << " outside the table";
    static kvo_EthTcp_DynSockTblType_tst scratch;
    scratch = kvo_EthTcp_DynSockTblType_tst{};
    return scratch;
  }
  static void Tick(unsigned n = 1u) {
    for (unsigned i = 0; i < n; ++i) kvo_EthTcp_MainFunction();
  }
  // The set-up helpers below report a step that fails and then answer
  // kNoSocket: a case that needs the socket checks the id with ASSERT_NE
  // before it uses it.
  static constexpr TcpIp_SocketIdType kNoSocket = 0xFFFF;
  static bool Done(Std_ReturnType result, const char* step) {
    EXPECT_EQ(result, E_OK) << step;
    return result == E_OK;
  }
  static TcpIp_SocketIdType Bound(uint16_t port, TcpIp_LocalAddrIdType local = 0u, uint8 framePrio = 0u) {
    TcpIp_SocketIdType id = kNoSocket;
    if (!Done(kvo_EthTcp_GetSocket(TCPIP_AF_INET, &id), "GetSocket")) return kNoSocket;
    uint16 p = port;
    if (!Done(kvo_EthTcp_Bind(id, local, &p, framePrio), "Bind")) return kNoSocket;
    return id;
  }
  static TcpIp_SocketIdType Listener(uint16_t port, uint16_t channels = 1u, TcpIp_LocalAddrIdType local = 0u) {
    const TcpIp_SocketIdType id = Bound(port, local);
    if (id == kNoSocket || !Done(kvo_EthTcp_Listen(id, channels), "Listen")) return kNoSocket;
    return id;
  }
  // A peer segment to local address 0 (or local), checksum right unless told.
  static Bytes Build(uint16_t sport, uint16_t dport, uint32_t seq, uint32_t ack, uint8_t flags, uint16_t wnd,
                     const Bytes& data = {}, Bytes opts = {}, uint32_t dst = kEcu) {
    while (opts.size() % 4 != 0) opts.push_back(0);  // end of the option list
    Bytes b(20 + opts.size(), 0);
    P16(b, 0, sport);
    P16(b, 2, dport);
    P32(b, 4, seq);
    P32(b, 8, ack);
    b[12] = static_cast<uint8_t>(((20 + opts.size()) / 4) << 4);
    b[13] = flags;
    P16(b, 14, wnd);
    std::copy(opts.begin(), opts.end(), b.begin() + 20);
    b.insert(b.end(), data.begin(), data.end());
    P16(b, 16, Sum(b.data(), b.size(), kPeer, dst));
    return b;
  }
  static void Deliver(Bytes b, TcpIp_LocalAddrIdType local = 0u) {
    uint32 own = 0u;
    (void)TcpIp_GetSrcIPv4AddrFrmLocalAddrId(local, &own);
    const TcpIp_PseudoHdr_tst ph = {TCPIP_IPPROTO_TCP, own, kPeer, 20u, FALSE};
    kvo_EthTcp_RxIndication(&ph, local, b.data(), static_cast<uint16>(b.size()));
  }
  static void Peer(uint16_t sport, uint16_t dport, uint32_t seq, uint32_t ack, uint8_t flags, uint16_t wnd = 64000,
                   const Bytes& data = {}, const Bytes& opts = {}) {
    Deliver(Build(sport, dport, seq, ack, flags, wnd, data, opts));
  }

  // A passive connection on port 6858 from peer port 40000 with IRS irs;
  // returns the child. Its ISS is iss.
  TcpIp_SocketIdType Accepted(uint32_t irs, uint32_t iss, uint16_t peerMss = 1460, uint16_t peerWnd = 64000) {
    listener = Listener(6858);
    if (listener == kNoSocket) return kNoSocket;
    rands.push_back(iss);
    Peer(40000, 6858, irs, 0, SYN, peerWnd, {}, {2, 4, static_cast<uint8_t>(peerMss >> 8),
                                                 static_cast<uint8_t>(peerMss)});
    Tick();
    const std::vector<Seg> sa = Out();
    EXPECT_EQ(sa.size(), 1u);
    Peer(40000, 6858, irs + 1, iss + 1, ACK, peerWnd);
    const std::vector<std::string> e = Events();
    EXPECT_EQ(e.size(), 1u);
    TcpIp_SocketIdType child = kNoSocket;
    for (TcpIp_SocketIdType i = 0; i < KVO_ETHTCP_NUM_SOCKETS; ++i) {
      if (i != listener && S(i).State_en == KVO_ETHTCP_CONN_ESTABLISHED_E) child = i;
    }
    EXPECT_NE(child, kNoSocket) << "no connection was established";
    return child;
  }
  TcpIp_SocketIdType listener = 0xFFFF;
};

Bytes Pattern(size_t n, uint8_t start = 0) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(start + i);
  return b;
}

// ---- handshakes ----

TEST_F(Tcp, PassiveOpenAnswersWithOwnMssAndWindowAndHandsUpDataWhenAcknowledgedOnlyOnceTaken) {
  const TcpIp_SocketIdType l = Listener(6858);
  ASSERT_NE(l, kNoSocket);
  rands.push_back(0x11111111u);
  // NOP, NOP, MSS 1200.
  Peer(40000, 6858, 5000, 0, SYN, 29200, {}, {1, 1, 2, 4, 0x04, 0xB0});
  EXPECT_TRUE(Out().empty()) << "segments leave only from the main function";
  Tick();
  std::vector<Seg> out = Out();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].flags, SYN | ACK);
  EXPECT_EQ(out[0].seq, 0x11111111u);
  EXPECT_EQ(out[0].ack, 5001u);
  EXPECT_EQ(out[0].mss, 1410);
  EXPECT_EQ(out[0].wnd, 1450u);
  EXPECT_EQ(out[0].sport, 6858u);
  EXPECT_EQ(out[0].dport, 40000u);
  EXPECT_TRUE(Events().empty()) << "the owner does not see a connection before it is complete";

  Peer(40000, 6858, 5001, 0x11111112u, ACK, 29200);
  const std::vector<std::string> e = Events();
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0], Ev("Accepted", l, 1));
  EXPECT_EQ(S(1).State_en, KVO_ETHTCP_CONN_ESTABLISHED_E);
  EXPECT_EQ(S(1).RcvdMss_u16, 1200u);

  // The owner confirms 10 of 30 bytes: only those are acknowledged.
  confirmLimit = 10;
  Peer(40000, 6858, 5001, 0x11111112u, ACK | PSH, 29200, Pattern(30));
  Tick();
  out = Out();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].flags, ACK);
  EXPECT_EQ(out[0].ack, 5011u);
  // The peer resends from there: the 20 new bytes arrive, the old ones not again.
  confirmLimit = -1;
  Peer(40000, 6858, 5001, 0x11111112u, ACK | PSH, 29200, Pattern(30));
  ASSERT_EQ(delivered.size(), 2u);
  const Bytes all = Pattern(30);
  EXPECT_EQ(delivered[1], Bytes(all.begin() + 10, all.end()));
  Tick();
  EXPECT_EQ(Out().at(0).ack, 5031u);
}

TEST_F(Tcp, SynToLocalAddressOfTheSecondControllerGroupAnnouncesMss1460) {
  ASSERT_NE(Listener(7000, 1u, 7u), kNoSocket);
  Deliver(Build(40000, 7000, 1, 0, SYN, 1000, {}, {}, Ip(10, 3, 0, 16)), 7u);
  Tick();
  const std::vector<Seg> out = Out();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].mss, 1460);
}

TEST_F(Tcp, ListenerChannelsAreCountedAndGivenBackSilentlyByAChildResetBeforeAcceptance) {
  const TcpIp_SocketIdType l = Listener(6858, 1u);
  ASSERT_NE(l, kNoSocket);
  rands.push_back(700u);
  Peer(40000, 6858, 100, 0, SYN);
  Tick();
  Out();
  EXPECT_EQ(S(l).RemainChannels_u16, 0u);
  // The client resets while in SYN_RCVD: no event, the channel is back.
  Peer(40000, 6858, 101, 0, RST);
  EXPECT_TRUE(Events().empty());
  EXPECT_EQ(S(l).RemainChannels_u16, 1u);
  Peer(40001, 6858, 1900, 0, SYN);
  Tick();
  const std::vector<Seg> out = Out();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].flags, SYN | ACK);
}

// A half-open connection (one that a forged SYN from an address that never
// answers leaves behind) gives way to the next SYN; a channel that holds an
// accepted connection does not.
TEST_F(Tcp, ANewSynTakesTheChannelOfTheOldestHalfOpenChildButNotOfAnAcceptedOne) {
  const TcpIp_SocketIdType l = Listener(6858, 2u);
  ASSERT_NE(l, kNoSocket);
  rands.assign({700u, 800u, 900u});
  Peer(40000, 6858, 100, 0, SYN);  // never answers
  Tick();
  Peer(40001, 6858, 200, 0, SYN);  // never answers either
  Tick();
  EXPECT_EQ(Out().size(), 2u);
  EXPECT_EQ(S(l).RemainChannels_u16, 0u);
  Peer(40002, 6858, 300, 0, SYN);
  Tick();
  std::vector<Seg> out = Out();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].flags, SYN | ACK) << "not refused";
  EXPECT_EQ(out[0].dport, 40002u);
  EXPECT_TRUE(Events().empty()) << "the owner never knew the one released";
  Peer(40002, 6858, 301, 901, ACK);
  ASSERT_EQ(Events().size(), 1u);
  // The first client's late answer finds no connection; the second's still does.
  Peer(40000, 6858, 101, 701, ACK);
  Tick();
  out = Out();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].flags, RST);
  EXPECT_EQ(out[0].dport, 40000u);
  Peer(40001, 6858, 201, 801, ACK);
  ASSERT_EQ(Events().size(), 1u);
  // Both channels now hold accepted connections: a new client is refused.
  Peer(40003, 6858, 400, 0, SYN);
  Tick();
  out = Out();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].flags, RST | ACK);
  EXPECT_EQ(out[0].ack, 401u);
  EXPECT_TRUE(Events().empty());
}

TEST_F(Tcp, AChildWhoseSynAckCannotLeaveGivesItsChannelBackAfterTheSynAckTimeout) {
  const TcpIp_SocketIdType l = Listener(6858, 1u);
  ASSERT_NE(l, kNoSocket);
  noBuffer = true;
  Peer(40000, 6858, 100, 0, SYN);
  Tick(99);
  EXPECT_EQ(S(l).RemainChannels_u16, 0u);
  EXPECT_EQ(S(1).State_en, KVO_ETHTCP_CONN_LISTEN_E);
  Tick();
  EXPECT_EQ(S(1).SockState_en, KVO_ETHTCP_SOCK_CLOSED_E);
  EXPECT_EQ(S(l).RemainChannels_u16, 1u);
  EXPECT_TRUE(Events().empty());
  noBuffer = false;
  EXPECT_TRUE(Out().empty());
  Peer(40001, 6858, 200, 0, SYN);
  Tick();
  const std::vector<Seg> out = Out();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].flags, SYN | ACK);
}

TEST_F(Tcp, RefusedAcceptSendsRstAckAndTheChildVanishesWithoutEvent) {
  const TcpIp_SocketIdType l = Listener(6858, 1u);
  ASSERT_NE(l, kNoSocket);
  acceptAnswer = E_NOT_OK;
  rands.push_back(50u);
  Peer(40000, 6858, 100, 0, SYN);
  Tick();
  Out();
  Peer(40000, 6858, 101, 51, ACK);
  EXPECT_EQ(Events(), std::vector<std::string>{Ev("Accepted", l, 1)});
  Tick();
  const std::vector<Seg> out = Out();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].flags, RST | ACK);
  EXPECT_TRUE(Events().empty());
  EXPECT_EQ(S(1).SockState_en, KVO_ETHTCP_SOCK_CLOSED_E);
  EXPECT_EQ(S(l).RemainChannels_u16, 1u);
}

TEST_F(Tcp, UnansweredSynIsRepeatedWithDoublingTimeoutThenResetAtTick6300) {
  const TcpIp_SocketIdType id = Bound(6857);
  ASSERT_NE(id, kNoSocket);
  rands.push_back(0x4000u);
  TcpIp_SockAddrInetType r = {TCPIP_AF_INET, {kPeer}, 6857};
  ASSERT_EQ(kvo_EthTcp_Connect(id, reinterpret_cast<TcpIp_SockAddrType*>(&r)), E_OK);
  std::vector<unsigned> synTicks;
  unsigned rstTick = 0;
  for (unsigned t = 0; t <= 6400; ++t) {
    Tick();
    for (const Seg& g : Out()) {
      if (g.flags == SYN) {
        synTicks.push_back(t);
        EXPECT_EQ(g.seq, 0x4000u);
        EXPECT_EQ(g.mss, 1410);
      } else {
        EXPECT_EQ(g.flags, RST);
        EXPECT_EQ(g.seq, 0x4001u);
        EXPECT_EQ(g.ack, 0u);
        rstTick = t;
      }
    }
    if (t < 6300) {
      EXPECT_TRUE(events.empty()) << t;
    }
  }
  EXPECT_EQ(synTicks, (std::vector<unsigned>{0, 100, 300, 700, 1500, 3100}));
  EXPECT_EQ(rstTick, 6300u);
  EXPECT_EQ(Events(), std::vector<std::string>{Ev("Event", id, TCPIP_TCP_RESET)});
  EXPECT_EQ(S(id).SockState_en, KVO_ETHTCP_SOCK_CLOSED_E);
}

TEST_F(Tcp, ActiveOpenEstablishesOrEndsOnTheResetOfAClosedPort) {
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused);
    SetUp();
    const TcpIp_SocketIdType id = Bound(6857);
    ASSERT_NE(id, kNoSocket);
    rands.push_back(0x100u);
    TcpIp_SockAddrInetType r = {TCPIP_AF_INET, {kPeer}, 6857};
    ASSERT_EQ(kvo_EthTcp_Connect(id, reinterpret_cast<TcpIp_SockAddrType*>(&r)), E_OK);
    Tick();
    ASSERT_EQ(Out().size(), 1u);
    if (refused) {
      Peer(6857, S(id).LocalPort_u16, 0, 0x101u, RST | ACK);
      EXPECT_EQ(Events(), std::vector<std::string>{Ev("Event", id, TCPIP_TCP_RESET)});
      EXPECT_EQ(S(id).SockState_en, KVO_ETHTCP_SOCK_CLOSED_E);
      continue;
    }
    Peer(6857, 6857, 9000, 0x101u, SYN | ACK, 5000, {}, {2, 4, 0x02, 0x18});
    EXPECT_TRUE(Events().empty()) << "connected only once the ACK has gone out";
    Tick();
    const std::vector<Seg> out = Out();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].flags, ACK);
    EXPECT_EQ(out[0].seq, 0x101u);
    EXPECT_EQ(out[0].ack, 9001u);
    EXPECT_EQ(Events(), std::vector<std::string>{Ev("Connected", id)});
    EXPECT_EQ(S(id).State_en, KVO_ETHTCP_CONN_ESTABLISHED_E);
    EXPECT_EQ(S(id).RcvdMss_u16, 536u);
    EXPECT_EQ(S(id).RcvdWndSize_u16, 5000u);
  }
}

// ---- sequence space across the 2^32 wrap ----

// Each row runs far from the wrap, with ISS and IRS so close below 2^32
// that the numbers wrap during the exchange, and with them just past it
// (so that old numbers lie before the wrap); the outcome must not differ.
struct WrapCase {
  const char* name;
  int64_t ackFromUna;  // the peer's acknowledgment, relative to SND.UNA (100 bytes in flight)
  int64_t seqFromNxt;  // its sequence number, relative to RCV.NXT
  size_t len;  // payload bytes
  bool delivered;
  bool ackReply;  // answered with a plain ACK (not acknowledging new data)
  unsigned confirmed;  // bytes reported acknowledged to the owner
};
const WrapCase kWrap[] = {
    {"new ack", 60, 0, 10, true, false, 60},
    {"old ack is a duplicate", -5, 0, 10, true, false, 0},
    {"ack of unsent data", 150, 0, 10, false, true, 0},
    {"data after a gap", 0, 100, 10, false, true, 0},
    {"data beyond the window", 0, 1450, 10, false, true, 0},
    {"10 old and 20 new bytes", 0, -10, 30, true, false, 0},
    {"all old", 0, -40, 30, false, true, 0},
};

TEST_F(Tcp, SequenceAndAcknowledgmentTestsBehaveAcrossTheWrapAsWithout) {
  for (const WrapCase& c : kWrap) {
    const struct {
      uint32_t iss, irs;
    } starts[] = {{0x1000u, 0x2000u}, {0xFFFFFFC0u, 0xFFFFFFF0u}, {1u, 3u}};
    for (const auto& st : starts) {
      SCOPED_TRACE(std::string(c.name) + " ISS " + std::to_string(st.iss));
      SetUp();
      const uint32_t iss = st.iss;
      const uint32_t irs = st.irs;
      const TcpIp_SocketIdType id = Accepted(irs, iss);
      ASSERT_NE(id, kNoSocket);
      const uint32_t una = iss + 1u;
      const uint32_t nxt = irs + 1u;
      const Bytes out = Pattern(100);
      ASSERT_EQ(kvo_EthTcp_Transmit(id, out.data(), 100, FALSE), E_OK);
      Tick();
      ASSERT_EQ(Out().size(), 1u);
      delivered.clear();
      Events();
      Peer(40000, 6858, static_cast<uint32_t>(nxt + c.seqFromNxt), static_cast<uint32_t>(una + c.ackFromUna), ACK,
           64000, Pattern(c.len, 7));
      EXPECT_EQ(!delivered.empty(), c.delivered);
      if (c.delivered && c.seqFromNxt < 0) {
        EXPECT_EQ(delivered[0].size(), c.len + static_cast<size_t>(c.seqFromNxt));
      }
      unsigned confirmed = 0;
      for (const std::string& e : Events()) {
        if (e.rfind("TxConf", 0) == 0) confirmed = static_cast<unsigned>(std::stoul(e.substr(e.find(',') + 1)));
      }
      EXPECT_EQ(confirmed, c.confirmed);
      EXPECT_EQ(S(id).State_en, KVO_ETHTCP_CONN_ESTABLISHED_E);
      Tick();
      const std::vector<Seg> reply = Out();
      bool plainAck = false;
      for (const Seg& g : reply) plainAck = plainAck || (g.flags == ACK && g.data.empty() && g.ack == nxt);
      EXPECT_EQ(plainAck, c.ackReply);
    }
  }
}

TEST_F(Tcp, SynAckToIss0xFFFFFFFFIsAnAnswerNotASimultaneousOpen) {
  const TcpIp_SocketIdType id = Bound(6857);
  ASSERT_NE(id, kNoSocket);
  rands.push_back(0xFFFFFFFFu);
  TcpIp_SockAddrInetType r = {TCPIP_AF_INET, {kPeer}, 6857};
  ASSERT_EQ(kvo_EthTcp_Connect(id, reinterpret_cast<TcpIp_SockAddrType*>(&r)), E_OK);
  Tick();
  Out();
  Peer(6857, 6857, 77, 0u, SYN | ACK);
  Tick();
  const std::vector<Seg> out = Out();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].flags, ACK);
  EXPECT_EQ(out[0].seq, 0u);
  EXPECT_EQ(Events(), std::vector<std::string>{Ev("Connected", id)});
}

// ---- transmission ----

TEST_F(Tcp, TransmitUsesTheWholeLengthAndTheRingHolds1450Bytes) {
  const TcpIp_SocketIdType id = Accepted(1, 1000);
  ASSERT_NE(id, kNoSocket);
  const Bytes big(70000, 1);
  EXPECT_EQ(kvo_EthTcp_Transmit(id, big.data(), 65536u, FALSE), E_NOT_OK) << "65536 is not 0";
  EXPECT_EQ(kvo_EthTcp_Transmit(id, nullptr, 1451u, TRUE), E_NOT_OK);
  EXPECT_EQ(Events(), std::vector<std::string>{});
  // An unforced pull takes what fits, however long the offer.
  EXPECT_EQ(kvo_EthTcp_Transmit(id, nullptr, 65536u + 10u, FALSE), E_OK);
  EXPECT_EQ(Events(), std::vector<std::string>{Ev("Copy", id, 1450)});
  EXPECT_EQ(kvo_EthTcp_Transmit(id, big.data(), 1u, FALSE), E_NOT_OK);
  EXPECT_EQ(kvo_EthTcp_Transmit(id, nullptr, 1u, FALSE), E_NOT_OK);
  EXPECT_EQ(Events(), std::vector<std::string>{Ev("Copy", id, 0)});
}

TEST_F(Tcp, DataLeavesInSegmentsOfTheSmallerMssWithPshOnTheLast) {
  struct {
    uint16_t peerMss;
    std::vector<size_t> sizes;
  } const rows[] = {{1460, {1410, 40}}, {536, {536, 536, 378}}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.peerMss);
    SetUp();
    const TcpIp_SocketIdType id = Accepted(1, 1000, row.peerMss);
    ASSERT_NE(id, kNoSocket);
    const Bytes data = Pattern(1450);
    ASSERT_EQ(kvo_EthTcp_Transmit(id, data.data(), 1450, FALSE), E_OK);
    Tick();
    const std::vector<Seg> out = Out();
    ASSERT_EQ(out.size(), row.sizes.size());
    Bytes joined;
    uint32_t seq = 1001;
    for (size_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ(out[i].data.size(), row.sizes[i]);
      EXPECT_EQ(out[i].seq, seq);
      EXPECT_EQ(out[i].flags, i + 1 == out.size() ? (ACK | PSH) : ACK);
      seq += static_cast<uint32_t>(out[i].data.size());
      joined.insert(joined.end(), out[i].data.begin(), out[i].data.end());
    }
    EXPECT_EQ(joined, data);
  }
}

TEST_F(Tcp, PartialAcknowledgmentResendsTheRestAtTheNextTickAndDoublesTheRto) {
  const TcpIp_SocketIdType id = Accepted(1, 1000);
  ASSERT_NE(id, kNoSocket);
  const Bytes data = Pattern(1450);
  ASSERT_EQ(kvo_EthTcp_Transmit(id, data.data(), 1450, FALSE), E_OK);
  Tick();
  ASSERT_EQ(Out().size(), 2u);
  Events();
  Peer(40000, 6858, 2, 1001 + 1410, ACK);
  EXPECT_EQ(Events(), std::vector<std::string>{Ev("TxConf", id, 1410)});
  Tick();
  const std::vector<Seg> out = Out();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].seq, 1001u + 1410u);
  EXPECT_EQ(out[0].data, Bytes(data.begin() + 1410, data.end()));
  EXPECT_EQ(S(id).Rto_u32, 200u);
  Peer(40000, 6858, 2, 1001 + 1450, ACK);
  EXPECT_EQ(Events(), std::vector<std::string>{Ev("TxConf", id, 40)});
  Tick(500);
  EXPECT_TRUE(Out().empty()) << "nothing is left to resend";
}

TEST_F(Tcp, LostDataIsResentAfterTheRtoAndAfterThreeDuplicateAcknowledgments) {
  const TcpIp_SocketIdType id = Accepted(1, 1000);
  ASSERT_NE(id, kNoSocket);
  const Bytes data = Pattern(100);
  ASSERT_EQ(kvo_EthTcp_Transmit(id, data.data(), 100, FALSE), E_OK);
  Tick();
  ASSERT_EQ(Out().size(), 1u);
  Tick(99);
  EXPECT_TRUE(Out().empty());
  Tick();
  std::vector<Seg> out = Out();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].seq, 1001u);
  EXPECT_EQ(out[0].data, data);
  // Three duplicates: resent at the next tick, long before the doubled RTO.
  for (int n = 0; n < 3; ++n) Peer(40000, 6858, 2, 1001, ACK);
  Tick();
  out = Out();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].seq, 1001u);
  Events();
  Peer(40000, 6858, 2, 1101, ACK);
  EXPECT_EQ(Events(), std::vector<std::string>{Ev("TxConf", id, 100)});
}

TEST_F(Tcp, RetransmissionLimitEndsTheConnectionWithRstAck) {
  const TcpIp_SocketIdType id = Accepted(1, 1000);
  ASSERT_NE(id, kNoSocket);
  const Bytes data = Pattern(10);
  ASSERT_EQ(kvo_EthTcp_Transmit(id, data.data(), 10, FALSE), E_OK);
  Tick();
  ASSERT_EQ(Out().size(), 1u);
  std::vector<unsigned> at;
  for (unsigned t = 1; t <= 1600 && S(id).SockState_en != KVO_ETHTCP_SOCK_CLOSED_E; ++t) {
    Tick();
    for (const Seg& g : Out()) at.push_back(g.flags & RST ? 100000 + t : t);
  }
  EXPECT_EQ(at, (std::vector<unsigned>{100, 300, 700, 100000 + 1500}));
  EXPECT_EQ(Events(), std::vector<std::string>{Ev("Event", id, TCPIP_TCP_RESET)});
}

// An idle connection is probed after 720000 ticks, then every 3000; the
// fifth unanswered probe is followed 3000 ticks later by RST+ACK and the
// socket's release, which gives the listener's channel back.
TEST_F(Tcp, KeepAliveProbesFiveTimesThenResetsAtTick735000) {
  const TcpIp_SocketIdType id = Accepted(1, 1000);
  ASSERT_NE(id, kNoSocket);
  Events();
  std::vector<unsigned> probes;
  unsigned rstTick = 0;
  for (unsigned t = 1; t <= 736000 && S(id).SockState_en != KVO_ETHTCP_SOCK_CLOSED_E; ++t) {
    Tick();
    if (wire.empty()) continue;
    for (const Seg& g : Out()) {
      if (g.flags == ACK) {
        probes.push_back(t);
        EXPECT_EQ(g.seq, 1000u) << "SND.NXT - 1";
        EXPECT_TRUE(g.data.empty());
      } else {
        EXPECT_EQ(g.flags, RST | ACK);
        rstTick = t;
      }
    }
  }
  EXPECT_EQ(probes, (std::vector<unsigned>{720000, 723000, 726000, 729000, 732000}));
  EXPECT_EQ(rstTick, 735000u);
  EXPECT_EQ(Events(), std::vector<std::string>{Ev("Event", id, TCPIP_TCP_RESET)});
  EXPECT_EQ(S(listener).RemainChannels_u16, 1u);
}

// A connection at the limit of a timer ends whether or not its reset can
// leave: without an IPv4 buffer (a peer whose address no longer resolves)
// the reset would otherwise stay pending, the socket ESTABLISHED and the
// listener's channel taken, for good.
TEST_F(Tcp, AConnectionAtATimerLimitEndsAlsoWhenItsResetCannotLeave) {
  enum Kind { kKeepAlive, kRetransmission, kFinWait2, kSynSent };
  struct {
    const char* name;
    Kind kind;
    unsigned ticks;  // after the last segment that left
  } const rows[] = {
      {"keep-alive", kKeepAlive, 735000},
      {"retransmission", kRetransmission, 1500},
      {"FIN_WAIT_2", kFinWait2, 300},
      {"SYN_SENT", kSynSent, 6300},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    SetUp();
    TcpIp_SocketIdType id = 0xFFFF;
    if (r.kind == kSynSent) {
      id = Bound(6857);
      ASSERT_NE(id, kNoSocket);
      TcpIp_SockAddrInetType remote = {TCPIP_AF_INET, {kPeer}, 6857};
      ASSERT_EQ(kvo_EthTcp_Connect(id, reinterpret_cast<TcpIp_SockAddrType*>(&remote)), E_OK);
      Tick();
    } else {
      id = Accepted(1, 1000);
      ASSERT_NE(id, kNoSocket);
      if (r.kind == kRetransmission) {
        const Bytes data = Pattern(10);
        ASSERT_EQ(kvo_EthTcp_Transmit(id, data.data(), 10, FALSE), E_OK);
        Tick();
      } else if (r.kind == kFinWait2) {
        ASSERT_EQ(kvo_EthTcp_Close(id, FALSE), E_OK);
        Tick();
        Peer(40000, 6858, 2, 1002, ACK);
        ASSERT_EQ(S(id).State_en, KVO_ETHTCP_CONN_FIN_WAIT_2_E);
      }
    }
    ASSERT_EQ(Out().size(), r.kind == kKeepAlive ? 0u : 1u);
    Events();
    noBuffer = true;
    Tick(r.ticks - 1);
    EXPECT_NE(S(id).SockState_en, KVO_ETHTCP_SOCK_CLOSED_E);
    EXPECT_TRUE(Events().empty());
    Tick();
    EXPECT_EQ(S(id).SockState_en, KVO_ETHTCP_SOCK_CLOSED_E);
    EXPECT_EQ(Events(), std::vector<std::string>{Ev("Event", id, TCPIP_TCP_RESET)});
    if (r.kind != kSynSent) {
      EXPECT_EQ(S(listener).RemainChannels_u16, 1u);
    }
    EXPECT_TRUE(Out().empty());
    // The port takes the next connection.
    noBuffer = false;
    if (r.kind != kSynSent) {
      Peer(40001, 6858, 500, 0, SYN);
      Tick();
      const std::vector<Seg> out = Out();
      EXPECT_EQ(out.size(), 1u);
      EXPECT_EQ(out.empty() ? 0 : out[0].flags, SYN | ACK);
    }
  }
}

TEST_F(Tcp, ZeroWindowHoldsDataBackAndProbesOneByte) {
  const TcpIp_SocketIdType id = Accepted(1, 1000, 1460, 0);
  ASSERT_NE(id, kNoSocket);
  const Bytes data = Pattern(50);
  ASSERT_EQ(kvo_EthTcp_Transmit(id, data.data(), 50, FALSE), E_OK);
  Tick(99);
  EXPECT_TRUE(Out().empty());
  Tick();
  std::vector<Seg> out = Out();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].data, Bytes{0});
  EXPECT_EQ(out[0].seq, 1001u);
  // The window opens: the rest follows with the next main function but one
  // (the first one prepares it).
  Peer(40000, 6858, 2, 1002, ACK, 1000);
  Tick(2);
  out = Out();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].seq, 1002u);
  EXPECT_EQ(out[0].data, Bytes(data.begin() + 1, data.end()));
}

// ---- reception ----

TEST_F(Tcp, ReceiveWindowChangesAnnounceThemselvesAndWindowZeroKeepsBytesOut) {
  const TcpIp_SocketIdType id = Accepted(1, 1000);
  ASSERT_NE(id, kNoSocket);
  const uint8 zero[2] = {0, 0};
  const uint8 tooBig[2] = {0x05, 0xAB};  // 1451
  EXPECT_EQ(kvo_EthTcp_ChangeParameter(id, TCPIP_PARAMID_TCP_RXWND_MAX, tooBig), E_NOT_OK);
  EXPECT_EQ(dets, std::vector<std::string>{"Det(255,174,4,3)"});
  EXPECT_EQ(kvo_EthTcp_ChangeParameter(id, TCPIP_PARAMID_TCP_RXWND_MAX, zero), E_OK);
  Tick();
  std::vector<Seg> out = Out();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].wnd, 0u);
  Peer(40000, 6858, 2, 1001, ACK, 64000, {0x42});
  EXPECT_TRUE(delivered.empty());
  Tick();
  out = Out();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].ack, 2u);
}

TEST_F(Tcp, SegmentLongerThanTheWindowIsCutAndItsFinDropped) {
  const TcpIp_SocketIdType id = Accepted(1, 1000);
  ASSERT_NE(id, kNoSocket);
  Peer(40000, 6858, 2, 1001, ACK | FIN, 64000, Pattern(1460));
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].size(), 1450u);
  EXPECT_EQ(S(id).State_en, KVO_ETHTCP_CONN_ESTABLISHED_E);
  Tick();
  EXPECT_EQ(Out().at(0).ack, 2u + 1450u);
}

TEST_F(Tcp, RstWithDataDeliversTheDataThenResets) {
  const TcpIp_SocketIdType id = Accepted(1, 1000);
  ASSERT_NE(id, kNoSocket);
  Events();
  Peer(40000, 6858, 2, 1001, RST | ACK, 64000, Pattern(10));
  EXPECT_EQ(Events(), (std::vector<std::string>{Ev("Rx", id, 10), Ev("Event", id, TCPIP_TCP_RESET)}));
  Tick();
  EXPECT_TRUE(Out().empty()) << "no reply to a reset";
}

// ---- closing ----

TEST_F(Tcp, PeerClosesFirst) {
  const TcpIp_SocketIdType id = Accepted(1, 1000);
  ASSERT_NE(id, kNoSocket);
  Events();
  // A FIN behind data the owner has not confirmed stays unacknowledged.
  confirmLimit = 0;
  Peer(40000, 6858, 2, 1001, ACK | FIN, 64000, Pattern(5));
  Tick();
  EXPECT_EQ(S(id).State_en, KVO_ETHTCP_CONN_ESTABLISHED_E);
  Out();
  Events();
  confirmLimit = -1;
  Peer(40000, 6858, 2, 1001, ACK | FIN, 64000, Pattern(5));
  EXPECT_EQ(Events(), std::vector<std::string>{Ev("Rx", id, 5)});
  Tick();
  std::vector<Seg> out = Out();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].ack, 8u);
  EXPECT_EQ(Events(), std::vector<std::string>{Ev("Event", id, TCPIP_TCP_FIN_RECEIVED)});
  EXPECT_EQ(S(id).State_en, KVO_ETHTCP_CONN_CLOSE_WAIT_E);
  ASSERT_EQ(kvo_EthTcp_Close(id, FALSE), E_OK);
  Tick();
  out = Out();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].flags, FIN | ACK);
  EXPECT_EQ(out[0].seq, 1001u);
  Peer(40000, 6858, 8, 1002, ACK);
  EXPECT_EQ(Events(), std::vector<std::string>{Ev("Event", id, TCPIP_TCP_CLOSED)});
  EXPECT_EQ(S(id).SockState_en, KVO_ETHTCP_SOCK_CLOSED_E);
}

// The owner of a connection of a listener hears of its end when TIME_WAIT
// begins (the listener has its channel back then); TIME_WAIT ends silently.
TEST_F(Tcp, LocalCloseEndsInFinWait2TimeoutOrTimeWait) {
  struct {
    const char* name;
    bool peerFin;
    bool crossing;  // the peer's FIN before it acknowledged ours
    unsigned ticks;
    std::vector<uint8_t> last;
    std::vector<TcpIp_EventType> atEnd;
  } const rows[] = {
      {"peer never closes", false, false, 300, {RST | ACK}, {TCPIP_TCP_RESET}},
      {"peer closes", true, false, 24000, {}, {}},
      {"simultaneous close", true, true, 24000, {}, {}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    SetUp();
    const TcpIp_SocketIdType id = Accepted(1, 1000);
    ASSERT_NE(id, kNoSocket);
    // Unacknowledged data holds the FIN back.
    const Bytes data = Pattern(100);
    ASSERT_EQ(kvo_EthTcp_Transmit(id, data.data(), 100, FALSE), E_OK);
    ASSERT_EQ(kvo_EthTcp_Close(id, FALSE), E_OK);
    Tick();
    ASSERT_EQ(Out().size(), 1u);
    Peer(40000, 6858, 2, 1101, ACK);
    Tick(2);
    std::vector<Seg> out = Out();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].flags, FIN | ACK);
    EXPECT_EQ(out[0].seq, 1101u);
    Events();
    if (r.crossing) {
      Peer(40000, 6858, 2, 1101, ACK | FIN);
      Tick();
      EXPECT_EQ(S(id).State_en, KVO_ETHTCP_CONN_CLOSING_E);
      Out();
      Peer(40000, 6858, 3, 1102, ACK);
    } else {
      Peer(40000, 6858, 2, 1102, ACK);
      EXPECT_EQ(S(id).State_en, KVO_ETHTCP_CONN_FIN_WAIT_2_E);
      if (r.peerFin) {
        Peer(40000, 6858, 2, 1102, ACK | FIN);
        Tick();
        Out();
      }
    }
    if (r.peerFin) {
      EXPECT_EQ(S(id).State_en, KVO_ETHTCP_CONN_TIME_WAIT_E);
      EXPECT_EQ(Events(), std::vector<std::string>{Ev("Event", id, TCPIP_TCP_CLOSED)});
      EXPECT_EQ(S(listener).RemainChannels_u16, 1u);
      // A reset in TIME_WAIT changes nothing.
      Peer(40000, 6858, 3, 1102, RST);
    }
    Tick(r.ticks - 1);
    EXPECT_TRUE(Out().empty());
    EXPECT_TRUE(Events().empty());
    EXPECT_NE(S(id).SockState_en, KVO_ETHTCP_SOCK_CLOSED_E);
    Tick();
    std::vector<uint8_t> flags;
    for (const Seg& g : Out()) flags.push_back(g.flags);
    EXPECT_EQ(flags, r.last);
    std::vector<std::string> atEnd;
    for (TcpIp_EventType e : r.atEnd) atEnd.push_back(Ev("Event", id, e));
    EXPECT_EQ(Events(), atEnd);
    EXPECT_EQ(S(id).SockState_en, KVO_ETHTCP_SOCK_CLOSED_E);
  }
}

// Connections of a listener that the ECU closed first, waiting out TIME_WAIT
// side by side. Each gives the listener its channel back when TIME_WAIT
// begins, so a one-channel listener takes client after client; each still
// answers for its own four-tuple (a repeated FIN is acknowledged again, not
// reset) until its 2 MSL are over. Held, the channel refused every client
// for 240 s.
class TimeWaitTcp : public Tcp {
 protected:
  struct Conn {
    TcpIp_SocketIdType id;
    uint16_t port;
    uint32_t irs, iss;
  };
  // A client from port on the listener; the ECU closes first and the peer
  // closes on the ECU's FIN. Returns with the ECU's side in TIME_WAIT.
  Conn ClosedByTheEcuFirst(uint16_t port, uint32_t irs, uint32_t iss) {
    Conn c{kNoSocket, port, irs, iss};
    rands.push_back(iss);
    Peer(port, 6858, irs, 0, SYN);
    Tick();
    const std::vector<Seg> sa = Out();
    EXPECT_EQ(sa.size(), 1u);
    if (sa.size() != 1u || sa[0].flags != (SYN | ACK)) {
      ADD_FAILURE() << "client " << port << " not answered SYN+ACK";
      return c;
    }
    Peer(port, 6858, irs + 1, iss + 1, ACK);
    const std::vector<std::string> e = Events();
    if (e.size() != 1u || e[0].rfind("Accepted", 0) != 0) {
      ADD_FAILURE() << "client " << port << " not accepted";
      return c;
    }
    for (TcpIp_SocketIdType i = 0; i < KVO_ETHTCP_NUM_SOCKETS; ++i) {
      if (S(i).RemotePort_u16 == port && S(i).State_en == KVO_ETHTCP_CONN_ESTABLISHED_E) c.id = i;
    }
    if (c.id == kNoSocket || kvo_EthTcp_Close(c.id, FALSE) != E_OK) {
      ADD_FAILURE() << "client " << port << " not closed";
      return c;
    }
    Tick();
    const std::vector<Seg> fin = Out();
    EXPECT_EQ(fin.size(), 1u);
    Peer(port, 6858, irs + 1, iss + 2, ACK | FIN);
    Tick();
    Out();
    EXPECT_EQ(S(c.id).State_en, KVO_ETHTCP_CONN_TIME_WAIT_E);
    EXPECT_EQ(Events(), std::vector<std::string>{Ev("Event", c.id, TCPIP_TCP_CLOSED)});
    return c;
  }
  // The peer's FIN of c again: its TIME_WAIT acknowledges it; without an
  // entry for it the ECU resets.
  static uint8_t AnswerToRepeatedFin(const Conn& c) {
    Peer(c.port, 6858, c.irs + 1, c.iss + 2, ACK | FIN);
    Tick();
    const std::vector<Seg> out = Out();
    EXPECT_EQ(out.size(), 1u);
    return out.empty() ? 0u : out[0].flags;
  }
};

TEST_F(TimeWaitTcp, ListenerChannelsAreFreeWhileItsConnectionsWaitOutTimeWait) {
  listener = Listener(6858, 1u);
  ASSERT_NE(listener, kNoSocket);
  std::vector<Conn> waiting;
  for (uint16_t n = 0; n < 4; ++n) {
    SCOPED_TRACE(n);
    waiting.push_back(ClosedByTheEcuFirst(static_cast<uint16_t>(41000 + n), 100u * (n + 1), 5000u * (n + 1)));
    ASSERT_NE(waiting.back().id, kNoSocket);
    EXPECT_EQ(S(listener).RemainChannels_u16, 1u);
  }
  Tick(100);
  for (const Conn& c : waiting) EXPECT_EQ(AnswerToRepeatedFin(c), ACK) << c.port;
  // A fifth client is served beside the four.
  ASSERT_NE(ClosedByTheEcuFirst(41004, 900u, 9000u).id, kNoSocket);
  EXPECT_TRUE(Events().empty());
  // A new SYN on the last one's four-tuple opens it again: a new connection
  // of the listener, its owner told only of that.
  const Conn again = waiting.back();
  waiting.pop_back();
  rands.push_back(0x40000000u);
  Peer(again.port, 6858, again.irs + 100000u, 0, SYN);
  Tick();
  const std::vector<Seg> sa = Out();
  ASSERT_EQ(sa.size(), 1u);
  EXPECT_EQ(sa[0].flags, SYN | ACK);
  Peer(again.port, 6858, again.irs + 100001u, sa[0].seq + 1, ACK);
  EXPECT_EQ(Events(), std::vector<std::string>{Ev("Accepted", listener, again.id)});
  EXPECT_EQ(S(again.id).State_en, KVO_ETHTCP_CONN_ESTABLISHED_E);
  EXPECT_EQ(S(listener).RemainChannels_u16, 0u);
  // The others end silently after their 2 MSL; then their four-tuples find
  // no connection.
  Tick(24000);
  EXPECT_TRUE(Events().empty());
  for (const Conn& c : waiting) {
    EXPECT_EQ(S(c.id).SockState_en, KVO_ETHTCP_SOCK_CLOSED_E) << c.port;
    EXPECT_EQ(AnswerToRepeatedFin(c), RST) << c.port;
  }
}

// The owner closes a listener with its last connection once that connection
// is in TIME_WAIT, and opens a new one: its port is free for the bind, the
// waiting connection keeps its four-tuple.
TEST_F(TimeWaitTcp, AListenerClosedBesideTimeWaitBindsItsPortAgain) {
  listener = Listener(6858, 1u);
  ASSERT_NE(listener, kNoSocket);
  const Conn c = ClosedByTheEcuFirst(41000, 100u, 5000u);
  ASSERT_NE(c.id, kNoSocket);
  ASSERT_EQ(kvo_EthTcp_Close(listener, FALSE), E_OK);
  EXPECT_EQ(Events(), std::vector<std::string>{Ev("Event", listener, TCPIP_TCP_CLOSED)});
  listener = Listener(6858, 1u);
  ASSERT_NE(listener, kNoSocket);
  EXPECT_TRUE(dets.empty());
  ASSERT_NE(ClosedByTheEcuFirst(41001, 200u, 6000u).id, kNoSocket);
  EXPECT_EQ(AnswerToRepeatedFin(c), ACK);
}

// A table left full takes the entry of the oldest connection waiting out
// TIME_WAIT, silently, for a socket asked for or a listener's new client;
// the younger ones keep their four-tuples.
TEST_F(TimeWaitTcp, AFullTableTakesTheOldestTimeWaitEntry) {
  listener = Listener(6858, 1u);
  ASSERT_NE(listener, kNoSocket);
  std::vector<Conn> waiting;
  for (uint16_t n = 0; n < 3; ++n) {
    waiting.push_back(ClosedByTheEcuFirst(static_cast<uint16_t>(41000 + n), 100u * (n + 1), 5000u * (n + 1)));
    ASSERT_NE(waiting.back().id, kNoSocket);
  }
  TcpIp_SocketIdType id = kNoSocket;
  while (kvo_EthTcp_SockConnCntr_u16 < KVO_ETHTCP_NUM_SOCKETS) {
    ASSERT_EQ(kvo_EthTcp_GetSocket(TCPIP_AF_INET, &id), E_OK);
  }
  ASSERT_EQ(kvo_EthTcp_GetSocket(TCPIP_AF_INET, &id), E_OK);
  EXPECT_EQ(id, waiting[0].id);
  EXPECT_EQ(S(id).SockState_en, KVO_ETHTCP_SOCK_ALLOCATED_E);
  EXPECT_EQ(kvo_EthTcp_SockConnCntr_u16, KVO_ETHTCP_NUM_SOCKETS);
  // A reset reply takes no TIME_WAIT entry: the segment of the released
  // four-tuple goes unanswered, the younger ones are still acknowledged.
  Peer(waiting[0].port, 6858, waiting[0].irs + 1, waiting[0].iss + 2, ACK | FIN);
  Tick();
  EXPECT_TRUE(Out().empty());
  EXPECT_EQ(AnswerToRepeatedFin(waiting[2]), ACK);
  // A client of the listener takes the next oldest.
  rands.push_back(7000u);
  Peer(42000, 6858, 1, 0, SYN);
  Tick();
  const std::vector<Seg> sa = Out();
  ASSERT_EQ(sa.size(), 1u);
  EXPECT_EQ(sa[0].flags, SYN | ACK);
  EXPECT_EQ(S(waiting[1].id).RemotePort_u16, 42000u);
  EXPECT_EQ(AnswerToRepeatedFin(waiting[2]), ACK);
  EXPECT_TRUE(Events().empty());
  // With none left, the table is full.
  EXPECT_EQ(kvo_EthTcp_GetSocket(TCPIP_AF_INET, &id), E_OK);
  EXPECT_EQ(id, waiting[2].id);
  EXPECT_EQ(kvo_EthTcp_GetSocket(TCPIP_AF_INET, &id), E_NOT_OK);
}

// Also while a graceful close is under way: the reset leaves at once and
// the connection is gone, no TIME_WAIT.
TEST_F(Tcp, AbortiveCloseSendsRstAckAtOnce) {
  struct {
    const char* name;
    int closing;  // 0 established, 1 FIN sent, 2 FIN acknowledged, 3 the peer's FIN taken too
    uint32_t seq, ack;
  } const rows[] = {
      {"established", 0, 1001, 2}, {"FIN_WAIT_1", 1, 1002, 2}, {"FIN_WAIT_2", 2, 1002, 2}, {"peer's FIN", 3, 1002, 3}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    SetUp();
    const TcpIp_SocketIdType id = Accepted(1, 1000);
    ASSERT_NE(id, kNoSocket);
    Events();
    if (r.closing >= 1) {
      ASSERT_EQ(kvo_EthTcp_Close(id, FALSE), E_OK);
      Tick();
      ASSERT_EQ(Out().size(), 1u);
    }
    if (r.closing >= 2) Peer(40000, 6858, 2, 1002, ACK);
    if (r.closing >= 3) Peer(40000, 6858, 2, 1002, ACK | FIN);
    ASSERT_EQ(kvo_EthTcp_Close(id, TRUE), E_OK);
    const std::vector<Seg> out = Out();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].flags, RST | ACK);
    EXPECT_EQ(out[0].seq, r.seq);
    EXPECT_EQ(out[0].ack, r.ack);
    EXPECT_EQ(Events(), std::vector<std::string>{Ev("Event", id, TCPIP_TCP_RESET)});
    EXPECT_EQ(S(id).SockState_en, KVO_ETHTCP_SOCK_CLOSED_E);
    Tick();
    EXPECT_TRUE(Out().empty());
  }
}

// ---- what arrives malformed or unasked ----

TEST_F(Tcp, MalformedSegmentsAreDroppedWithoutReply) {
  struct {
    const char* name;
    Bytes seg;
  } rows[] = {
      {"data offset 4", {}}, {"offset beyond the segment", {}}, {"bad checksum", {}}, {"19 bytes", {}}};
  rows[0].seg = Build(40000, 6858, 1, 0, SYN, 1000);
  rows[0].seg[12] = 0x40;
  rows[1].seg = Build(40000, 6858, 1, 0, SYN, 1000);
  rows[1].seg[12] = 0x60;
  rows[2].seg = Build(40000, 6858, 1, 0, SYN, 1000);
  rows[2].seg[16] ^= 1;
  rows[3].seg = Bytes(rows[0].seg.begin(), rows[0].seg.begin() + 19);
  for (auto& r : rows) {
    SCOPED_TRACE(r.name);
    SetUp();
    const TcpIp_SocketIdType l = Listener(6858);
    ASSERT_NE(l, kNoSocket);
    // Recompute the checksum over the altered header where that is not the fault.
    if (std::string(r.name) != "bad checksum" && r.seg.size() >= 20) {
      P16(r.seg, 16, 0);
      P16(r.seg, 16, Sum(r.seg.data(), r.seg.size(), kPeer, kEcu));
    }
    Deliver(r.seg);
    Tick();
    EXPECT_TRUE(Out().empty());
    EXPECT_EQ(S(l).RemainChannels_u16, 1u);
    EXPECT_EQ(kvo_EthTcp_SockConnCntr_u16, 1u);
  }
}

TEST_F(Tcp, MssOptionOfLength3IsIgnoredAndEndsTheOptions) {
  const TcpIp_SocketIdType l = Listener(6858);
  ASSERT_NE(l, kNoSocket);
  (void)l;
  Peer(40000, 6858, 1, 0, SYN, 64000, {}, {2, 3, 0x01, 0x00});
  EXPECT_EQ(S(1).RcvdMss_u16, 536u);
}

TEST_F(Tcp, SegmentsForNoSocketGetAResetWhoseEntryLastsOneMainFunction) {
  ASSERT_NE(Bound(6858), kNoSocket);  // bound only: no match
  struct {
    uint8_t flags;
    uint8_t replyFlags;
    uint32_t replySeq, replyAck;
  } const rows[] = {{SYN, RST | ACK, 0, 101}, {ACK, RST, 777, 0}, {RST, 0, 0, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(int(r.flags));
    Peer(40000, 6858, 100, 777, r.flags);
    Tick();
    const std::vector<Seg> out = Out();
    if (r.replyFlags == 0) {
      EXPECT_TRUE(out.empty());
    } else {
      ASSERT_EQ(out.size(), 1u);
      EXPECT_EQ(out[0].flags, r.replyFlags);
      EXPECT_EQ(out[0].seq, r.replySeq);
      EXPECT_EQ(out[0].ack, r.replyAck);
    }
    EXPECT_EQ(kvo_EthTcp_SockConnCntr_u16, 1u);
  }
  // Without a transmit buffer the reply is given up, its entry freed all the same.
  noBuffer = true;
  Peer(40000, 6858, 100, 0, SYN);
  EXPECT_EQ(kvo_EthTcp_SockConnCntr_u16, 2u);
  Tick();
  EXPECT_EQ(kvo_EthTcp_SockConnCntr_u16, 1u);
  EXPECT_TRUE(events.empty());
}

TEST_F(Tcp, FullTableDropsSilentlyAndRefusesSockets) {
  const TcpIp_SocketIdType l = Listener(6858, 1u);
  ASSERT_NE(l, kNoSocket);
  TcpIp_SocketIdType id = 0;
  for (int n = 1; n < 100; ++n) ASSERT_EQ(kvo_EthTcp_GetSocket(TCPIP_AF_INET, &id), E_OK);
  EXPECT_EQ(kvo_EthTcp_GetSocket(TCPIP_AF_INET, &id), E_NOT_OK);
  Peer(40000, 6858, 1, 0, SYN);
  Peer(40000, 7777, 1, 0, SYN);
  Tick();
  EXPECT_TRUE(Out().empty());
  EXPECT_EQ(S(l).RemainChannels_u16, 1u);
}

TEST_F(Tcp, DynamicPortsMoveOnlyOnConflict) {
  TcpIp_SocketIdType a = 0, b = 0, c = 0;
  uint16 pa = 0, pb = 0, pc = 0, pd = 0;
  ASSERT_EQ(kvo_EthTcp_GetSocket(TCPIP_AF_INET, &a), E_OK);
  ASSERT_EQ(kvo_EthTcp_GetSocket(TCPIP_AF_INET, &b), E_OK);
  ASSERT_EQ(kvo_EthTcp_Bind(a, 0, &pa, 0), E_OK);
  ASSERT_EQ(kvo_EthTcp_Bind(b, 0, &pb, 0), E_OK);
  EXPECT_EQ(pa, 49152u);
  EXPECT_EQ(pb, 49153u);
  ASSERT_EQ(kvo_EthTcp_GetSocket(TCPIP_AF_INET, &c), E_OK);
  ASSERT_EQ(kvo_EthTcp_Bind(c, 3, &pd, 0), E_OK);
  EXPECT_EQ(pd, 49153u) << "another local address shares nothing";
  ASSERT_EQ(kvo_EthTcp_Close(a, FALSE), E_OK);
  ASSERT_EQ(kvo_EthTcp_Close(b, FALSE), E_OK);
  ASSERT_EQ(kvo_EthTcp_GetSocket(TCPIP_AF_INET, &a), E_OK);
  ASSERT_EQ(kvo_EthTcp_Bind(a, 0, &pc, 0), E_OK);
  EXPECT_EQ(pc, 49153u);
  uint16 taken = 49153u;
  ASSERT_EQ(kvo_EthTcp_GetSocket(TCPIP_AF_INET, &b), E_OK);
  EXPECT_EQ(kvo_EthTcp_Bind(b, 0, &taken, 0), E_NOT_OK);
  EXPECT_EQ(dets, std::vector<std::string>{"Det(255,174,11,9)"});
}

// A slot closed and taken again starts without a frame priority: its bind
// gives it the one asked for there, not the one the previous owner set.
TEST_F(Tcp, AReusedSocketSlotTakesThePriorityOfItsBindNotThePreviousOwners) {
  TcpIp_SocketIdType id = kNoSocket;
  ASSERT_EQ(kvo_EthTcp_GetSocket(TCPIP_AF_INET, &id), E_OK);
  const uint8 five = 5u;
  ASSERT_EQ(kvo_EthTcp_ChangeParameter(id, TCPIP_PARAMID_FRAMEPRIO, &five), E_OK);
  uint16 port = 6000u;
  ASSERT_EQ(kvo_EthTcp_Bind(id, 0u, &port, 3u), E_OK);
  ASSERT_EQ(S(id).SockFramePrio_u8, 5u);  // set before the bind: kept
  ASSERT_EQ(kvo_EthTcp_Close(id, TRUE), E_OK);

  const TcpIp_SocketIdType again = Bound(6000u, 0u, 3u);
  ASSERT_EQ(again, id);
  EXPECT_EQ(S(again).SockFramePrio_u8, 3u);
  EXPECT_TRUE(dets.empty());
}
}  // namespace
