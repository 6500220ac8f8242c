// UDP through the socket interface, with IPv4, ARP and ICMP real and this
// ECU's tables, against recording fakes of the Ethernet interface, the
// socket adaptor and the DHCP client.
#include <gtest/gtest.h>

#include <cstring>

#include "OwnProcess.h"
#include "TcpIp_Cfg.h"
#include "TcpIp_fakes.h"

using namespace tcpip_test;

namespace {
constexpr uint32_t kAddr3 = Ip(160, 48, 199, 30);  // local address 3, network 1 (unicast)
constexpr uint32_t kAddr1 = Ip(160, 48, 199, 25);  // local address 1, network 2 (unicast)
constexpr uint32_t kGroup = Ip(239, 192, 255, 251);  // local address 2, network 2 (multicast)
constexpr uint32_t kPeer = Ip(160, 48, 199, 100);
constexpr uint8_t kNet1 = 1u;
constexpr uint8_t kNet2 = 2u;
constexpr uint16_t kIPv4 = 0x0800u;
constexpr uint16_t kArp = 0x0806u;
constexpr uint16_t kPeerPort = 40000u;
std::string Det(int sid, int err) { return Call("Det", 255, 173, sid, err); }

// A UDP datagram in an IPv4 datagram; checksum over the pseudo header when
// asked, the length field as given (default: the real one).
Bytes Udp(uint32_t src, uint32_t dst, uint16_t sport, uint16_t dport, const Bytes& payload, bool sum = true,
          int lenField = -1) {
  Bytes u(8, 0);
  Put16(u, 0, sport);
  Put16(u, 2, dport);
  u.insert(u.end(), payload.begin(), payload.end());
  const uint16_t len = lenField < 0 ? static_cast<uint16_t>(u.size()) : static_cast<uint16_t>(lenField);
  Put16(u, 4, len);
  if (sum) {
    const uint32_t ph = (src >> 16) + (src & 0xFFFF) + (dst >> 16) + (dst & 0xFFFF) + 17u + len;
    uint16_t c = Checksum(u.data(), len, ph);
    Put16(u, 6, c == 0 ? 0xFFFF : c);
  }
  return Ipv4(src, dst, 17, u);
}

TcpIp_SockAddrInetType Remote(uint32_t addr, uint16_t port) { return {TCPIP_AF_INET, {addr}, port}; }
const TcpIp_SockAddrType* Gen(const TcpIp_SockAddrInetType& a) {
  return reinterpret_cast<const TcpIp_SockAddrType*>(&a);
}

// Before the stack is initialised, which no process can take back: in a
// process of its own.
TEST(UdpInit, NeedsTheStackAndItsOwnConfiguration) {
  if (!unittest::InOwnProcess()) return;
  Reset();
  kvo_EthUdp_Init(&*TcpIp_ConfigSet.EthUdpConfig_pco);
  EXPECT_EQ(TakeDets(), Calls{Det(1, 15)});
  TcpIp_Init(&TcpIp_ConfigSet);
  const kvo_EthUdp_Config_to other = {3u};
  kvo_EthUdp_Init(&other);
  TcpIp_SocketIdType id = 0u;
  EXPECT_EQ(kvo_EthUdp_GetSocket(TCPIP_AF_INET, &id), E_NOT_OK);
  EXPECT_EQ(TakeDets(), (Calls{Det(1, 3), Det(5, 1)}));
}

class UdpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TcpIp_Init(&TcpIp_ConfigSet);
    Reset();
  }
  void TearDown() override { EXPECT_EQ(TakeDets(), Calls{}); }
  static void Online(uint8_t ctrl) {
    ASSERT_EQ(TcpIp_RequestComMode(ctrl, TCPIP_STATE_ONLINE), E_OK);
    Tick();
    ASSERT_EQ(TcpIp_GetEthIfCtrlState(ctrl), TCPIP_STATE_ONLINE);
    Take();
    TakeSent();
  }
  // Network 1 online with the peer's MAC known.
  static void Net1WithPeer() {
    Online(kNet1);
    Receive(kNet1, kArp, Arp(2, kPeerMac, kPeer, kEcuMac, kAddr3));
  }
  static TcpIp_SocketIdType Socket() {
    TcpIp_SocketIdType id = 0u;
    EXPECT_EQ(TcpIp_GetSocket(TCPIP_AF_INET, TCPIP_IPPROTO_UDP, &id), E_OK);
    return id;
  }
  static TcpIp_SocketIdType Bound(TcpIp_LocalAddrIdType local, uint16_t port) {
    const TcpIp_SocketIdType id = Socket();
    uint16_t p = port;
    EXPECT_EQ(TcpIp_Bind(id, local, &p), E_OK);
    return id;
  }
};

TEST_F(UdpTest, SocketsComeFromATableOfOneHundred) {
  for (TcpIp_SocketIdType want = 100u; want < 200u; ++want) EXPECT_EQ(Socket(), want);
  TcpIp_SocketIdType id = 0u;
  EXPECT_EQ(TcpIp_GetSocket(TCPIP_AF_INET, TCPIP_IPPROTO_UDP, &id), E_NOT_OK);  // full: silent
  EXPECT_EQ(TcpIp_Close(150u, FALSE), E_OK);
  EXPECT_EQ(TcpIp_Close(150u, FALSE), E_OK);  // already free: counted once
  EXPECT_EQ(Take(), Calls{"SoAdEvent(150,4)"});
  EXPECT_EQ(Socket(), 150u);
  EXPECT_EQ(TcpIp_GetSocket(TCPIP_AF_INET, TCPIP_IPPROTO_UDP, &id), E_NOT_OK);
  EXPECT_EQ(TcpIp_GetSocket(10u, TCPIP_IPPROTO_UDP, &id), E_NOT_OK);
  EXPECT_EQ(TakeDets(), Calls{Det(5, 14)});
}

TEST_F(UdpTest, BindNeedsAnOpenSocketAndAnAddressOnline) {
  const TcpIp_SocketIdType s = Socket();
  uint16_t port = 4096u;
  // Network 1 is offline: its address is not assigned.
  EXPECT_EQ(TcpIp_Bind(s, 3u, &port), E_NOT_OK);
  EXPECT_EQ(TakeDets(), Calls{Det(6, 10)});
  Online(kNet1);
  EXPECT_EQ(TcpIp_Bind(s, 3u, nullptr), E_NOT_OK);
  EXPECT_EQ(TcpIp_Bind(101u, 3u, &port), E_NOT_OK);  // a free socket has no domain
  EXPECT_EQ(TakeDets(), (Calls{Det(6, 2), Det(6, 3)}));
  EXPECT_EQ(TcpIp_Bind(s, 3u, &port), E_OK);
  // Bound: the same binding again is fine, any other is refused.
  EXPECT_EQ(TcpIp_Bind(s, 3u, &port), E_OK);
  uint16_t other = 4097u;
  EXPECT_EQ(TcpIp_Bind(s, 3u, &other), E_NOT_OK);
  EXPECT_EQ(TcpIp_Bind(s, 0u, &port), E_NOT_OK);  // local address 0: network 0 offline
  EXPECT_EQ(TakeDets(), (Calls{Det(6, 3), Det(6, 10), Det(6, 3)}));
}

TEST_F(UdpTest, AnExplicitPortInUseIsRefusedOnlyOnAUnicastAddress) {
  Online(kNet2);
  Bound(1u, 4096u);
  const TcpIp_SocketIdType s = Socket();
  uint16_t port = 4096u;
  EXPECT_EQ(TcpIp_Bind(s, 1u, &port), E_NOT_OK);
  EXPECT_EQ(TakeDets(), Calls{Det(6, 9)});
  EXPECT_EQ(TcpIp_Bind(s, 2u, &port), E_OK);  // the group's port is shared
  EXPECT_EQ(TcpIp_Bind(Socket(), 2u, &port), E_OK);
}

TEST_F(UdpTest, DynamicPortsWrapBefore65535AndSkipPortsInUse) {
  Online(kNet1);
  const TcpIp_SocketIdType s = Socket();
  // The first and the second dynamic port stay bound; the rest are taken
  // and given back through one more socket.
  uint16_t first = 0u;
  ASSERT_EQ(TcpIp_Bind(s, 3u, &first), E_OK);
  EXPECT_EQ(first, 49152u);
  uint16_t second = 0u;
  ASSERT_EQ(TcpIp_Bind(Socket(), 3u, &second), E_OK);
  EXPECT_EQ(second, 49153u);
  uint16_t last = 0u;
  for (unsigned n = 2; n < 16383u; ++n) {
    const TcpIp_SocketIdType t = Socket();
    uint16_t p = 0u;
    ASSERT_EQ(TcpIp_Bind(t, 3u, &p), E_OK);
    ASSERT_NE(p, 65535u);
    last = p;
    ASSERT_EQ(TcpIp_Close(t, FALSE), E_OK);
  }
  EXPECT_EQ(last, 65534u);
  // Wrapped onto 49152 and 49153, both in use: the next free port.
  uint16_t p = 0u;
  ASSERT_EQ(TcpIp_Bind(Socket(), 3u, &p), E_OK);
  EXPECT_EQ(p, 49154u);
  // On a group address dynamic ports may repeat a bound one.
  Online(kNet2);
  uint16_t g = 0u;
  ASSERT_EQ(TcpIp_Bind(Socket(), 2u, &g), E_OK);
  EXPECT_EQ(g, 49155u);
  Take();
}

TEST_F(UdpTest, DatagramsGoBothWaysThroughTheBoundSocket) {
  Net1WithPeer();
  const TcpIp_SocketIdType s = Bound(3u, 4096u);
  const Bytes payload = {'d', 'a', 't', 'a', 0, 0xFF, 7};
  Receive(kNet1, kIPv4, Udp(kPeer, kAddr3, kPeerPort, 4096u, payload));
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].socket, s);
  EXPECT_EQ(delivered[0].addr, kPeer);
  EXPECT_EQ(delivered[0].port, kPeerPort);
  EXPECT_EQ(delivered[0].data, payload);

  const auto peer = Remote(kPeer, kPeerPort);
  ASSERT_EQ(TcpIp_UdpTransmit(s, payload.data(), Gen(peer), static_cast<uint16>(payload.size())), TCPIP_OK);
  const auto f = TakeSent();
  ASSERT_EQ(f.size(), 1u);
  const Bytes& d = f[0].data;
  ASSERT_EQ(d.size(), 20u + 8u + payload.size());
  EXPECT_EQ(d[8], 3u);  // the UDP module's time to live (network 1 takes it)
  EXPECT_EQ(d[9], 17u);
  EXPECT_EQ(Get32(d, 12), kAddr3);
  EXPECT_EQ(Get32(d, 16), kPeer);
  EXPECT_EQ(Get16(d, 20), 4096u);
  EXPECT_EQ(Get16(d, 22), kPeerPort);
  EXPECT_EQ(Get16(d, 24), 8u + payload.size());
  EXPECT_EQ(Bytes(d.begin() + 28, d.end()), payload);
  const uint32_t ph = (kAddr3 >> 16) + (kAddr3 & 0xFFFF) + (kPeer >> 16) + (kPeer & 0xFFFF) + 17u + 8u + 7u;
  EXPECT_EQ(Checksum(d.data() + 20, d.size() - 20, ph), 0u);
  EXPECT_NE(Get16(d, 26), 0u);
  // A socket that is not bound sends nothing.
  EXPECT_EQ(TcpIp_UdpTransmit(Socket(), payload.data(), Gen(peer), 1u), TCPIP_E_NOT_OK);
  EXPECT_TRUE(TakeSent().empty());
}

TEST_F(UdpTest, BufferRequestsReserveTheHeaderAndRefuseLengthsBeyondTheLengthField) {
  Net1WithPeer();
  const TcpIp_SocketIdType s = Bound(3u, 4096u);
  const TcpIp_SocketIdType udp = static_cast<TcpIp_SocketIdType>(s - 100u);
  uint8_t idx = 0u;
  uint8_t* buf = nullptr;
  // Beyond 65527 the header's length field would wrap (65535 + 8 = 7): the
  // request is refused before anything is granted.
  for (uint16_t len : {uint16_t{65528u}, uint16_t{65535u}}) {
    uint16_t l = len;
    EXPECT_EQ(kvo_EthUdp_ProvideTxBuffer(udp, kPeer, &idx, &buf, &l), BUFREQ_E_NOT_OK) << len;
  }
  const auto peer = Remote(kPeer, kPeerPort);
  static uint8_t big[65535];
  EXPECT_EQ(TcpIp_UdpTransmit(s, big, Gen(peer), 65535u), TCPIP_E_NOT_OK);
  EXPECT_TRUE(TakeSent().empty());
  // What the network grants, less the header.
  struct Case {
    uint16_t ethGrant;
    uint16_t want;
  };
  for (const Case c : {Case{28u, 0u}, Case{27u, 0u}, Case{29u, 1u}, Case{1450u, 1422u}}) {
    answers.ethOverflow = c.ethGrant;
    uint16_t l = 1000u;
    EXPECT_EQ(kvo_EthUdp_ProvideTxBuffer(udp, kPeer, &idx, &buf, &l), BUFREQ_E_OVFL);
    EXPECT_EQ(l, c.want) << c.ethGrant;
  }
  answers.ethOverflow = 0u;
  uint16_t l = 1422u;
  ASSERT_EQ(kvo_EthUdp_ProvideTxBuffer(udp, kPeer, &idx, &buf, &l), BUFREQ_OK);
  EXPECT_EQ(l, 1422u);
  // The payload area follows the header; a transmit of 0 bytes gives it back.
  EXPECT_EQ(kvo_EthUdp_Transmit(udp, Gen(peer), buf, idx, 0u), TCPIP_OK);
  EXPECT_EQ(Take(), Calls{"Release(1)"});
  uint16_t l2 = 1423u;
  EXPECT_EQ(kvo_EthUdp_ProvideTxBuffer(udp, kPeer, &idx, &buf, &l2), BUFREQ_E_NOT_OK);  // beyond the MTU
  uint16_t l3 = 4u;
  EXPECT_EQ(kvo_EthUdp_ProvideTxBuffer(udp, 0u, &idx, &buf, &l3), BUFREQ_E_NOT_OK);
  EXPECT_EQ(TakeDets(), Calls{Det(2, 3)});
}

TEST_F(UdpTest, TransmitRefusesWhatItCannotAddress) {
  Net1WithPeer();
  const TcpIp_SocketIdType s = Bound(3u, 4096u);
  const TcpIp_SocketIdType udp = static_cast<TcpIp_SocketIdType>(s - 100u);
  uint8_t idx = 0u;
  uint8_t* buf = nullptr;
  uint16_t l = 4u;
  ASSERT_EQ(kvo_EthUdp_ProvideTxBuffer(udp, kPeer, &idx, &buf, &l), BUFREQ_OK);
  const auto zero = Remote(0u, kPeerPort);
  TcpIp_SockAddrInetType otherDomain = Remote(kPeer, kPeerPort);
  otherDomain.domain = 10u;
  EXPECT_EQ(kvo_EthUdp_Transmit(udp, Gen(zero), buf, idx, 4u), TCPIP_E_NOT_OK);
  EXPECT_EQ(kvo_EthUdp_Transmit(udp, Gen(otherDomain), buf, idx, 4u), TCPIP_E_NOT_OK);
  EXPECT_EQ(kvo_EthUdp_Transmit(udp, nullptr, buf, idx, 4u), TCPIP_E_NOT_OK);
  EXPECT_EQ(kvo_EthUdp_Transmit(udp, Gen(zero), nullptr, idx, 4u), TCPIP_E_NOT_OK);
  EXPECT_EQ(kvo_EthUdp_Transmit(udp + 1u, Gen(zero), buf, idx, 4u), TCPIP_E_NOT_OK);
  EXPECT_EQ(TakeDets(), (Calls{Det(3, 3), Det(3, 3), Det(3, 2), Det(3, 2), Det(3, 3)}));
  EXPECT_TRUE(TakeSent().empty());
}

TEST_F(UdpTest, AFramePrioritySetBeforeTheBindWins) {
  Net1WithPeer();
  const auto peer = Remote(kPeer, kPeerPort);
  const uint8_t data[1] = {1};
  struct Case {
    int before;  // -1: none
    int after;
    uint8_t want;
  };
  for (const Case c : {Case{-1, -1, 0u}, Case{5, -1, 5u}, Case{-1, 6, 6u}, Case{2, 7, 7u}}) {
    const TcpIp_SocketIdType s = Socket();
    uint8_t v = static_cast<uint8_t>(c.before);
    if (c.before >= 0) {
      ASSERT_EQ(TcpIp_ChangeParameter(s, TCPIP_PARAMID_FRAMEPRIO, &v), E_OK);
    }
    uint16_t port = 0u;
    ASSERT_EQ(TcpIp_Bind(s, 3u, &port), E_OK);
    v = static_cast<uint8_t>(c.after);
    if (c.after >= 0) {
      ASSERT_EQ(TcpIp_ChangeParameter(s, TCPIP_PARAMID_FRAMEPRIO, &v), E_OK);
    }
    ASSERT_EQ(TcpIp_UdpTransmit(s, data, Gen(peer), 1u), TCPIP_OK);
    EXPECT_EQ(lastFramePrio, c.want) << c.before << " " << c.after;
  }
  TakeSent();
  uint8_t v = 8u;
  EXPECT_EQ(TcpIp_ChangeParameter(100u, TCPIP_PARAMID_FRAMEPRIO, &v), E_NOT_OK);
  EXPECT_EQ(TakeDets(), Calls{Det(7, 3)});
  v = 1u;
  EXPECT_EQ(TcpIp_ChangeParameter(100u, TCPIP_PARAMID_TTL, &v), E_NOT_OK);  // not UDP's
  EXPECT_EQ(TcpIp_ChangeParameter(150u, TCPIP_PARAMID_FRAMEPRIO, &v), E_NOT_OK);  // free socket
}

// A slot given back and taken again starts without a priority of its own:
// its new owner sends with the address's (0), not with what the previous
// owner set before or after its bind.
TEST_F(UdpTest, AReusedSocketSlotSendsWithTheAddressPriorityNotThePreviousOwners) {
  Net1WithPeer();
  const auto peer = Remote(kPeer, kPeerPort);
  const uint8_t data[1] = {1};
  for (const bool beforeBind : {true, false}) {
    SCOPED_TRACE(beforeBind ? "set before the bind" : "set after the bind");
    const TcpIp_SocketIdType s = Socket();
    uint8_t v = 5u;
    uint16_t port = 0u;
    if (beforeBind) {
      ASSERT_EQ(TcpIp_ChangeParameter(s, TCPIP_PARAMID_FRAMEPRIO, &v), E_OK);
    }
    ASSERT_EQ(TcpIp_Bind(s, 3u, &port), E_OK);
    if (!beforeBind) {
      ASSERT_EQ(TcpIp_ChangeParameter(s, TCPIP_PARAMID_FRAMEPRIO, &v), E_OK);
    }
    ASSERT_EQ(TcpIp_UdpTransmit(s, data, Gen(peer), 1u), TCPIP_OK);
    ASSERT_EQ(lastFramePrio, 5u);
    ASSERT_EQ(TcpIp_Close(s, FALSE), E_OK);

    ASSERT_EQ(Socket(), s);
    port = 0u;
    ASSERT_EQ(TcpIp_Bind(s, 3u, &port), E_OK);
    ASSERT_EQ(TcpIp_UdpTransmit(s, data, Gen(peer), 1u), TCPIP_OK);
    EXPECT_EQ(lastFramePrio, 0u);
    ASSERT_EQ(TcpIp_Close(s, FALSE), E_OK);
  }
  Take();
  TakeSent();
}

// The smallest datagrams taken: one payload byte (IPv4 passes on only
// datagrams longer than the header), and a length field of the header alone
// with bytes behind it, delivered empty.
TEST_F(UdpTest, TheSmallestDatagramsAreDelivered) {
  Net1WithPeer();
  const TcpIp_SocketIdType s = Bound(3u, 4096u);
  Receive(kNet1, kIPv4, Udp(kPeer, kAddr3, kPeerPort, 4096u, {7}));
  Receive(kNet1, kIPv4, Udp(kPeer, kAddr3, kPeerPort, 4096u, {1, 2}, true, 8));
  EXPECT_EQ(Take(), (Calls{Call("SoAdRx", s, kPeerPort, 1), Call("SoAdRx", s, kPeerPort, 0)}));
  ASSERT_EQ(delivered.size(), 2u);
  EXPECT_EQ(delivered[0].data, Bytes{7});
  EXPECT_TRUE(TakeSent().empty());
}

TEST_F(UdpTest, GroupsAndBroadcastsReachEveryMatchingSocketInIndexOrder) {
  Online(kNet2);
  Online(kNet1);
  const TcpIp_SocketIdType a = Bound(2u, 4096u);  // group, network 2
  const TcpIp_SocketIdType other = Bound(1u, 4097u);
  const TcpIp_SocketIdType b = Bound(2u, 4096u);
  const TcpIp_SocketIdType u = Bound(1u, 4096u);  // unicast, network 2
  const TcpIp_SocketIdType n1 = Bound(3u, 4096u);  // network 1
  (void)other;
  Receive(kNet2, kIPv4, Udp(kPeer, kGroup, kPeerPort, 4096u, {1, 2, 3}));
  EXPECT_EQ(Take(), (Calls{Call("SoAdRx", a, kPeerPort, 3), Call("SoAdRx", b, kPeerPort, 3)}));
  // A directed broadcast of network 2's subnet reaches every socket of the
  // port whose address lies on network 2, in index order; network 1's not.
  Receive(kNet2, kIPv4, Udp(kPeer, Ip(160, 48, 255, 255), kPeerPort, 4096u, {9}), true);
  EXPECT_EQ(Take(), (Calls{Call("SoAdRx", a, kPeerPort, 1), Call("SoAdRx", b, kPeerPort, 1),
                           Call("SoAdRx", u, kPeerPort, 1)}));
  Receive(kNet1, kIPv4, Udp(kPeer, 0xFFFFFFFFu, kPeerPort, 4096u, {9}), true);
  EXPECT_EQ(Take(), (Calls{Call("SoAdRx", n1, kPeerPort, 1)}));
  // Unicast: the first socket of the address and port only.
  Receive(kNet2, kIPv4, Udp(kPeer, kAddr1, kPeerPort, 4096u, {4}));
  EXPECT_EQ(Take(), (Calls{Call("SoAdRx", u, kPeerPort, 1)}));
  // Nobody on the port: dropped without an answer.
  Receive(kNet2, kIPv4, Udp(kPeer, kGroup, kPeerPort, 5000u, {1}));
  Receive(kNet2, kIPv4, Udp(kPeer, Ip(160, 48, 255, 255), kPeerPort, 5000u, {9}), true);
  EXPECT_EQ(Take(), Calls{});
  EXPECT_TRUE(TakeSent().empty());
}

TEST_F(UdpTest, TheDhcpClientPortIsHandedOverAndKeptOpen) {
  Net1WithPeer();
  const TcpIp_SocketIdType d = Bound(3u, 68u);
  const TcpIp_SocketIdType o = Bound(3u, 4096u);
  Receive(kNet1, kIPv4, Udp(kPeer, kAddr3, 67u, 68u, {2, 1, 6, 0}));
  Receive(kNet1, kIPv4, Udp(kPeer, kAddr3, 1067u, 68u, {2, 1, 6, 0}));
  EXPECT_EQ(Take(), (Calls{Call("DhcpRx", d - 100, 4, 0), Call("SoAdRx", d, 1067, 4)}));
  // Losing the address closes the other socket only.
  kvo_EthUdp_TerminateSocUsingLocalAddr(3u);
  EXPECT_EQ(Take(), (Calls{Call("SoAdEvent", o, TCPIP_UDP_CLOSED)}));
  kvo_EthUdp_TerminateSocUsingLocalAddr(TCPIP_ALL_LOCAL_ADDR);
  EXPECT_EQ(Take(), Calls{});
  Receive(kNet1, kIPv4, Udp(kPeer, kAddr3, 67u, 68u, {2}));
  EXPECT_EQ(Take(), (Calls{Call("DhcpRx", d - 100, 1, 0)}));
  // Closing it tells the socket owner nothing.
  EXPECT_EQ(TcpIp_Close(d, FALSE), E_OK);
  EXPECT_EQ(Take(), Calls{});
}

TEST_F(UdpTest, DatagramsAreCheckedBeforeDelivery) {
  Net1WithPeer();
  const TcpIp_SocketIdType s = Bound(3u, 4096u);
  const Bytes payload = {'a', 'b', 'c', 'd'};
  Receive(kNet1, kIPv4, Udp(kPeer, kAddr3, kPeerPort, 4096u, payload, false));  // no checksum: accepted
  Bytes bad = Udp(kPeer, kAddr3, kPeerPort, 4096u, payload);
  bad[27] ^= 0x01;  // checksum
  Receive(kNet1, kIPv4, bad);
  Receive(kNet1, kIPv4, Udp(kPeer, kAddr3, kPeerPort, 4096u, payload, false, 13));  // beyond the data
  EXPECT_EQ(Take(), (Calls{Call("SoAdRx", s, kPeerPort, 4)}));
  EXPECT_EQ(TakeDets(), Calls{});
  // Bytes behind the length field are not part of the datagram.
  Receive(kNet1, kIPv4, Udp(kPeer, kAddr3, kPeerPort, 4096u, payload, true, 10));
  ASSERT_EQ(delivered.size(), 2u);
  EXPECT_EQ(delivered[1].data, (Bytes{'a', 'b'}));
  Take();
  // A length field below the header: refused by UDP.
  Receive(kNet1, kIPv4, Udp(kPeer, kAddr3, kPeerPort, 4096u, payload, false, 7));
  EXPECT_EQ(Take(), Calls{});
  EXPECT_EQ(TakeDets(), Calls{Det(4, 3)});
  // Directly: too short, a null pointer, a local address id beyond the table.
  uint8_t d[8] = {0, 1, 0x10, 0, 0, 8, 0, 0};
  const TcpIp_PseudoHdr_tst ph = {17u, kAddr3, kPeer, 20u, FALSE};
  kvo_EthUdp_RxIndication(&ph, 3u, d, 7u, FALSE);
  kvo_EthUdp_RxIndication(&ph, 3u, nullptr, 8u, FALSE);
  kvo_EthUdp_RxIndication(&ph, 9u, d, 8u, FALSE);
  EXPECT_EQ(TakeDets(), (Calls{Det(4, 3), Det(4, 2), Det(4, 3)}));
  EXPECT_EQ(Take(), Calls{});
  EXPECT_TRUE(TakeSent().empty());
}

TEST_F(UdpTest, AnUnboundUnicastPortIsAnsweredPortUnreachable) {
  Net1WithPeer();
  Bound(3u, 4096u);
  const Bytes payload = {'p', 'a', 'y', 'l', 'o', 'a', 'd', '!', '!', '!'};
  for (uint8_t ihl : {uint8_t{5u}, uint8_t{6u}}) {
    Bytes dgram = Udp(kPeer, kAddr3, kPeerPort, 4097u, payload);
    if (ihl != 5u) {
      // Same datagram behind a 24-byte header with options.
      Bytes u(dgram.begin() + 20, dgram.end());
      dgram = Ipv4(kPeer, kAddr3, 17, u, ihl);
    }
    Receive(kNet1, kIPv4, dgram);
    const auto f = TakeSent();
    ASSERT_EQ(f.size(), 1u);
    const Bytes& d = f[0].data;
    const size_t quoted = ihl * 4u + 8u;
    ASSERT_EQ(d.size(), 20u + 8u + quoted);
    EXPECT_EQ(d[9], 1u);
    EXPECT_EQ(Get32(d, 16), kPeer);
    EXPECT_EQ(d[20], 3u);
    EXPECT_EQ(d[21], 3u);
    EXPECT_EQ(Checksum(d.data() + 20, d.size() - 20), 0u);
    EXPECT_EQ(Bytes(d.begin() + 28, d.end()), Bytes(dgram.begin(), dgram.begin() + quoted));
  }
  // The same as a broadcast: nothing.
  Bytes bc = Udp(kPeer, Ip(160, 48, 255, 255), kPeerPort, 4097u, payload);
  Receive(kNet1, kIPv4, bc, true);
  EXPECT_TRUE(TakeSent().empty());
  EXPECT_EQ(Take(), Calls{});
}
}  // namespace
