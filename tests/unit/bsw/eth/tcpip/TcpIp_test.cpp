// The TCP/IP stack with this ECU's configuration against recording fakes of
// its neighbours: socket services, address management of the configured
// local addresses, IPv4 reception and transmission, ARP and ICMP.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "OwnProcess.h"
#include "TcpIp_Cfg.h"
#include "TcpIp_fakes.h"

using namespace tcpip_test;

namespace {
constexpr uint32_t kAddr3 = Ip(160, 48, 199, 30);  // local address 3, network 1, /16
constexpr uint32_t kPeer = Ip(160, 48, 199, 100);
constexpr uint32_t kRouter = Ip(160, 48, 199, 64);
constexpr uint8_t kNet1 = 1u;
constexpr uint16_t kIPv4 = 0x0800u;
constexpr uint16_t kArp = 0x0806u;
const uint8_t kOtherMac[6] = {0x02, 0x99, 0x88, 0x77, 0x66, 0x55};
// Builds the text that Det_ReportError records. Instance 0 belongs to module 170 and the other
// instances to module 255, so Det(0, 3, 1) is "Det(170,0,3,1)" and Det(170, 9, 3) is
// "Det(255,170,9,3)".
std::string Det(int inst, int sid, int err) { return Call("Det", inst == 0 ? 170 : 255, inst, sid, err); }

// Before TcpIp_Init, which no process can take back: in a process of its own.
TEST(TcpIpUninit, ServicesReportNotInitialisedAndARefusedInitLeavesItSo) {
  // The body is skipped unless it runs in its own process, since in a shared one an earlier test
  // may already have initialised the stack.
  if (!unittest::InOwnProcess()) return;
  Reset();
  TcpIp_SocketIdType id = 0u;
  EXPECT_EQ(TcpIp_GetSocket(2u, 17u, &id), E_NOT_OK);
  EXPECT_EQ(TcpIp_RequestComMode(1u, TCPIP_STATE_ONLINE), E_NOT_OK);
  TcpIp_MainFunction();  // silent
  // The copy holds the same values at another address and is still refused: Init takes the
  // configured object itself, not an equal one.
  const TcpIp_ConfigType other = TcpIp_ConfigSet;
  TcpIp_Init(&other);
  EXPECT_EQ(TcpIp_Close(100u, FALSE), E_NOT_OK);
  // In call order: GetSocket, RequestComMode, the refused Init and Close. The main function adds
  // no entry, and Close still finds the stack uninitialised.
  EXPECT_EQ(TakeDets(), (Calls{Det(0, 3, 1), Det(0, 9, 1), Det(0, 1, 3), Det(0, 4, 1)}));
}

// Starts each test with a freshly initialised stack that has its controllers offline and its
// records empty. The helpers bring a network up and throw away the traffic this causes, so that a
// test's expectations hold only its own calls.
class TcpIpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TcpIp_Init(&TcpIp_ConfigSet);
    // After Init, so that calls made during initialisation do not show up in the test's first
    // Take.
    Reset();
  }
  // Fails a test that leaves an error report untaken; a test that provokes one must call TakeDets
  // itself.
  void TearDown() override { EXPECT_EQ(TakeDets(), Calls{}); }
  // The request is carried out by the main function, hence the Tick before the state is read. A
  // failed ASSERT leaves only this helper, and the calling test goes on.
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
    // A reply addressed to us enters the peer into the ARP cache at once, so later sends to it
    // need no resolution.
    Receive(kNet1, kArp, Arp(2, kPeerMac, kPeer, kEcuMac, kAddr3));
  }
  static Frame One() {
    auto f = TakeSent();
    EXPECT_EQ(f.size(), 1u);
    // Without this guard f[0] would be read from an empty vector when no frame was sent, as the
    // EXPECT above does not stop the function.
    return f.empty() ? Frame{} : f[0];
  }
  static uint32_t CurrentAddr(TcpIp_LocalAddrIdType id) {
    uint32_t a = 0;
    EXPECT_EQ(TcpIp_GetSrcIPv4AddrFrmLocalAddrId(id, &a), E_OK);
    return a;
  }
  // Reads the table through a local address, which must be valid at the time. Entries still being
  // resolved are not among the results.
  static std::vector<uint32_t> ArpAddrs(TcpIp_LocalAddrIdType id) {
    uint8_t recs[23 * 10] = {};
    // Goes in as the room for 10 records and comes back as the number written.
    uint16_t n = 10;
    EXPECT_EQ(TcpIp_ReadArpTable(id, recs, &n), E_OK);
    std::vector<uint32_t> out;
    // A record takes 23 bytes, with the IP address in network byte order from byte 1.
    for (uint16_t i = 0; i < n; ++i) out.push_back(Get32(Bytes(recs + i * 23, recs + i * 23 + 23), 1));
    return out;
  }
};

TEST_F(TcpIpTest, SocketServicesDispatchBySocketId) {
  TcpIp_SocketIdType id = 7u;
  // Protocol 17 yields an id from the UDP range, which starts at 100, and protocol 6 one from the
  // TCP range, which starts at 0. The parts count from 0 themselves, so socket 150 reaches UDP as
  // 50 and 199 as 99.
  EXPECT_EQ(TcpIp_GetSocket(2u, 17u, &id), E_OK);
  EXPECT_EQ(id, 100u);
  EXPECT_EQ(TcpIp_GetSocket(2u, 6u, &id), E_OK);
  EXPECT_EQ(id, 0u);
  // Protocol 1 is neither TCP nor UDP.
  EXPECT_EQ(TcpIp_GetSocket(2u, 1u, &id), E_NOT_OK);
  EXPECT_EQ(TakeDets(), Calls{Det(0, 3, 8)});
  uint16_t port = 13400u;
  EXPECT_EQ(TcpIp_Bind(150u, 3u, &port), E_OK);
  EXPECT_EQ(TcpIp_Bind(5u, 3u, &port), E_OK);
  EXPECT_EQ(TcpIp_Close(150u, FALSE), E_OK);
  EXPECT_EQ(TcpIp_Close(5u, TRUE), E_OK);
  const uint8_t v = 1u;
  EXPECT_EQ(TcpIp_ChangeParameter(199u, TCPIP_PARAMID_TTL, &v), E_OK);
  EXPECT_EQ(Take(), (Calls{"UdpBind(50,3,13400,0)", "TcpBind(5,3,13400,0)", "UdpClose(50)", "TcpClose(5,1)",
                           "UdpParam(99,4)"}));
  // 200 is the first id past the UDP sockets. These refusals come before the dispatch, so neither
  // part is called.
  EXPECT_EQ(TcpIp_Close(200u, FALSE), E_NOT_OK);
  EXPECT_EQ(TcpIp_Bind(100u, 9u, &port), E_NOT_OK);
  EXPECT_EQ(TcpIp_ChangeParameter(200u, TCPIP_PARAMID_TTL, &v), E_NOT_OK);
  EXPECT_EQ(TakeDets(), (Calls{Det(0, 4, 3), Det(0, 5, 3), Det(0, 0x0F, 3)}));
  EXPECT_EQ(Take(), Calls{});
}

TEST_F(TcpIpTest, UdpTransmitChecksAndTakesDataFromTheOwnerWithoutAPointer) {
  TcpIp_SockAddrInetType to = {TCPIP_AF_INET, {kPeer}, 13400u};
  auto* addr = reinterpret_cast<TcpIp_SockAddrType*>(&to);
  const uint8_t data[4] = {1, 2, 3, 4};
  // With no data pointer the stack first gets a buffer from UDP and then has the owner fill it.
  // The owner is asked with the full id 120, while UDP sees 20.
  EXPECT_EQ(TcpIp_UdpTransmit(120u, nullptr, addr, 10u), TCPIP_OK);
  EXPECT_EQ(TcpIp_UdpTransmit(120u, data, addr, 4u), TCPIP_OK);
  EXPECT_EQ(Take(), (Calls{"UdpProvide(20,10)", "CopyTxData(120,10)", "UdpTransmit(20,10)", "UdpProvide(20,4)",
                           "UdpTransmit(20,4)"}));
  // Fails without an error report and before a buffer is requested.
  EXPECT_EQ(TcpIp_UdpTransmit(120u, data, addr, 0u), TCPIP_E_NOT_OK);  // nothing to send
  EXPECT_EQ(TcpIp_UdpTransmit(120u, data, addr, 65u), TCPIP_E_NOT_OK);  // no buffer
  // Only the refused request is recorded: nothing is copied or transmitted after it.
  EXPECT_EQ(Take(), Calls{"UdpProvide(20,65)"});
  to.port = 0u;
  EXPECT_EQ(TcpIp_UdpTransmit(120u, data, addr, 4u), TCPIP_E_NOT_OK);
  to.port = 1u;
  to.domain = 28u;
  EXPECT_EQ(TcpIp_UdpTransmit(120u, data, addr, 4u), TCPIP_E_NOT_OK);
  EXPECT_EQ(TcpIp_UdpTransmit(99u, data, addr, 4u), TCPIP_E_NOT_OK);
  EXPECT_EQ(TcpIp_UdpTransmit(120u, data, nullptr, 4u), TCPIP_E_NOT_OK);
  // In order: port 0, a foreign address family, socket 99, which belongs to TCP, and the missing
  // address. The two failures further up add no report.
  EXPECT_EQ(TakeDets(), (Calls{Det(0, 0x12, 3), Det(0, 0x12, 14), Det(0, 0x12, 3), Det(0, 0x12, 2)}));
}

TEST_F(TcpIpTest, GetIpAddrGivesPrefixLengthsAndOtherFramesAreIgnored) {
  Online(0u);
  Online(2u);
  TcpIp_SockAddrInetType ip{}, rt{};
  uint8_t prefix = 99u;
  auto get = [&](TcpIp_LocalAddrIdType id) {
    EXPECT_EQ(TcpIp_GetIpAddr(id, reinterpret_cast<TcpIp_SockAddrType*>(&ip), &prefix,
                              reinterpret_cast<TcpIp_SockAddrType*>(&rt)),
              E_OK);
  };
  get(0u);
  EXPECT_EQ(ip.domain, TCPIP_AF_INET);
  EXPECT_EQ(ip.addr[0], Ip(160, 48, 199, 30));
  // Derived from the netmask: 25 leading one bits, so network 0 is a /25 while network 1 is a /16.
  EXPECT_EQ(prefix, 25u);
  EXPECT_EQ(rt.addr[0], kRouter);
  get(2u);
  EXPECT_EQ(ip.addr[0], Ip(239, 192, 255, 251));
  // The multicast address has no subnet, which is given as prefix length 0.
  EXPECT_EQ(prefix, 0u);
  // 0x86DD is the EtherType of IPv6. The frame is dropped silently; a report would be caught in
  // TearDown.
  Receive(0u, 0x86DD, Bytes(60, 0));
  EXPECT_EQ(TakeSent().size(), 0u);
  EXPECT_EQ(Take(), Calls{});
}

// Network 1 up: local address 3 gets its static address; the state manager
// and the socket adaptor hear of it. Multicast addresses join the filter.
TEST_F(TcpIpTest, ControllersComeOnlineWithTheirStaticAddresses) {
  EXPECT_EQ(TcpIp_ChkComAllowed(3u), E_NOT_OK);
  Online(kNet1);
  EXPECT_EQ(CurrentAddr(3u), kAddr3);
  // Online has already discarded the calls of the first start, so the stack is initialised again
  // to see the whole sequence.
  TcpIp_Init(&TcpIp_ConfigSet);
  ASSERT_EQ(TcpIp_RequestComMode(kNet1, TCPIP_STATE_ONLINE), E_OK);
  Tick();
  // Sockets on the address are shut down before the new address is announced, and the state
  // manager hears of the network before the socket adaptor hears that the address is assigned.
  EXPECT_EQ(Take(), (Calls{"SoAd(3,3)", "TcpAbort(3)", "UdpTerminate(3)", "EthSM(1,1)", "SoAd(3,1)"}));
  Tick(3);
  EXPECT_EQ(Take(), Calls{});
  ASSERT_EQ(TcpIp_RequestComMode(4u, TCPIP_STATE_ONLINE), E_OK);
  Tick();
  // The multicast filter is set before the addresses of the controller come up. Local addresses 5
  // and 7 share controller 4, so the state manager is told only once, with the first of them.
  EXPECT_EQ(Take(), (Calls{"Filter(4,0,0,1,0)", "SoAd(5,3)", "TcpAbort(5)", "UdpTerminate(5)", "EthSM(4,1)",
                           "SoAd(5,1)", "SoAd(7,3)", "TcpAbort(7)", "UdpTerminate(7)", "SoAd(7,1)"}));
  EXPECT_EQ(TcpIp_ChkComAllowed(7u), E_OK);
  EXPECT_EQ(TcpIp_ChkComAllowed(4u), E_NOT_OK);  // network 3 is offline
  ASSERT_EQ(TcpIp_RequestComMode(3u, TCPIP_STATE_ONLINE), E_OK);
  Tick();
  // DHCP is started, but address 4 does not wait for a lease: it comes up at once with its static
  // 169.254.16.10.
  EXPECT_EQ(Take(), (Calls{"DhcpStart(4)", "SoAd(4,3)", "TcpAbort(4)", "UdpTerminate(4)", "EthSM(3,1)", "SoAd(4,1)"}));
  EXPECT_EQ(CurrentAddr(4u), Ip(169, 254, 16, 10));
  EXPECT_EQ(TcpIp_ChkComAllowed(4u), E_OK);
  // Controllers are numbered 0 to 5, and STARTUP is no state that can be requested. Both are
  // reported as parameter errors.
  EXPECT_EQ(TcpIp_RequestComMode(6u, TCPIP_STATE_ONLINE), E_NOT_OK);
  EXPECT_EQ(TcpIp_RequestComMode(1u, TCPIP_STATE_STARTUP), E_NOT_OK);
  EXPECT_EQ(TakeDets(), (Calls{Det(0, 9, 3), Det(0, 9, 3)}));
}

// Local address 3: static (automatic, 3), link-local DoIP (manual, 2), DHCP
// (manual, 1). A better address replaces the one in use.
TEST_F(TcpIpTest, LocalAddress3FollowsThePriorityOfItsMethods) {
  Online(kNet1);
  // The request alone changes no address. The main function starts the method, and the address
  // arrives later through TcpIp_LocalIpAddrAssignmentChg, which the test calls in place of the
  // link-local part.
  ASSERT_EQ(TcpIp_RequestIpAddrAssignment(3u, TCPIP_IPADDR_ASSIGNMENT_LINKLOCAL_DOIP, nullptr, 0u, nullptr), E_OK);
  Tick();
  Take();
  const TcpIp_IPv4AddrParamType_tst ll = {Ip(169, 254, 7, 7), 0u, Ip(255, 255, 0, 0)};
  TcpIp_LocalIpAddrAssignmentChg(3u, TCPIP_IPADDR_STATE_ASSIGNED, &ll, TCPIP_IPADDR_ASSIGNMENT_LINKLOCAL_DOIP);
  EXPECT_EQ(CurrentAddr(3u), ll.AsgnedIpAddr_u32);
  // The old address is given up, with its connections, before the new one is announced; a
  // connection does not survive the change.
  EXPECT_EQ(Take(), (Calls{"SoAd(3,3)", "TcpAbort(3)", "UdpTerminate(3)", "SoAd(3,1)"}));

  ASSERT_EQ(TcpIp_RequestIpAddrAssignment(3u, TCPIP_IPADDR_ASSIGNMENT_DHCP, nullptr, 0u, nullptr), E_OK);
  Tick();
  EXPECT_EQ(Take(), Calls{"DhcpStart(3)"});  // the static address is worse than link-local: ignored
  EXPECT_EQ(CurrentAddr(3u), ll.AsgnedIpAddr_u32);
  // Address, router and netmask, in that order.
  const TcpIp_IPv4AddrParamType_tst dhcp = {Ip(160, 48, 199, 77), kRouter, Ip(255, 255, 0, 0)};
  TcpIp_LocalIpAddrAssignmentChg(3u, TCPIP_IPADDR_STATE_ASSIGNED, &dhcp, TCPIP_IPADDR_ASSIGNMENT_DHCP);
  // The lease outranks the link-local address, so that method is stopped as well, before the
  // sockets are closed.
  EXPECT_EQ(Take(), (Calls{"SoAd(3,3)", "AutoIpStop(3)", "TcpAbort(3)", "UdpTerminate(3)", "SoAd(3,1)"}));
  EXPECT_EQ(CurrentAddr(3u), dhcp.AsgnedIpAddr_u32);
  TcpIp_IpAddrAssignmentType meth = 0u;
  EXPECT_EQ(TcpIp_GetIPAddrAsgnMethFrmCrtlIdx(kNet1, &meth), E_OK);
  EXPECT_EQ(meth, TCPIP_IPADDR_ASSIGNMENT_DHCP);

  // Worse methods are refused while DHCP holds the address; unconfigured
  // manual methods are errors.
  EXPECT_EQ(TcpIp_RequestIpAddrAssignment(3u, TCPIP_IPADDR_ASSIGNMENT_LINKLOCAL_DOIP, nullptr, 0u, nullptr),
            E_NOT_OK);
  // Being outranked is a normal outcome and leaves no report, unlike the two requests that follow.
  EXPECT_EQ(TakeDets(), Calls{});
  EXPECT_EQ(TcpIp_RequestIpAddrAssignment(3u, TCPIP_IPADDR_ASSIGNMENT_STATIC, nullptr, 0u, nullptr), E_NOT_OK);
  EXPECT_EQ(TcpIp_RequestIpAddrAssignment(0u, TCPIP_IPADDR_ASSIGNMENT_DHCP, nullptr, 0u, nullptr), E_NOT_OK);
  EXPECT_EQ(TakeDets(), (Calls{Det(0, 0x0A, 3), Det(0, 0x0A, 3)}));
  // An address of another method than configured is ignored.
  TcpIp_LocalIpAddrAssignmentChg(0u, TCPIP_IPADDR_STATE_ASSIGNED, &dhcp, TCPIP_IPADDR_ASSIGNMENT_DHCP);
  EXPECT_EQ(Take(), Calls{});
}

// Going offline releases the only address of network 1: ARP forgets the
// network, the state manager hears OFFLINE, every socket is closed.
TEST_F(TcpIpTest, OfflineReleasesTheOnlyAddressAndClearsArp) {
  Net1WithPeer();
  EXPECT_EQ(ArpAddrs(3u), std::vector<uint32_t>{kPeer});
  ASSERT_EQ(TcpIp_RequestComMode(kNet1, TCPIP_STATE_OFFLINE), E_OK);
  Tick();
  // Here the sockets are closed under id 255 instead of 3, and before the address is released.
  // Link-local and DHCP are both stopped although neither was started in this test.
  EXPECT_EQ(Take(), (Calls{"TcpAbort(255)", "UdpTerminate(255)", "SoAd(3,3)", "EthSM(1,3)", "AutoIpStop(3)",
                           "DhcpStop(3)"}));
  EXPECT_EQ(TcpIp_GetEthIfCtrlState(kNet1), TCPIP_STATE_OFFLINE);
  EXPECT_EQ(TcpIp_CheckValidityOfLocalAddrId(3u), E_NOT_OK);
  // Local address 3 was invalid while offline, so the network has to be up again before the table
  // can be read through it.
  Online(kNet1);
  EXPECT_EQ(ArpAddrs(3u), std::vector<uint32_t>{});
}

TEST_F(TcpIpTest, OnHoldKeepsTheAddressAndTellsTheSocketAdaptor) {
  Online(kNet1);
  ASSERT_EQ(TcpIp_RequestComMode(kNet1, TCPIP_STATE_ONHOLD), E_OK);
  Tick();
  EXPECT_EQ(TcpIp_GetEthIfCtrlState(kNet1), TCPIP_STATE_ONHOLD);
  EXPECT_EQ(TcpIp_ChkComAllowed(3u), E_NOT_OK);
  ASSERT_EQ(TcpIp_RequestComMode(kNet1, TCPIP_STATE_ONLINE), E_OK);
  Tick();
  // The take covers both changes. No TCP or UDP call appears between hold and return, so
  // connections are kept, and the state manager is not told either.
  EXPECT_EQ(Take(), (Calls{"SoAd(3,2)", "SoAd(3,1)"}));
  EXPECT_EQ(CurrentAddr(3u), kAddr3);
}

// ---- IPv4 and ICMP ----

TEST_F(TcpIpTest, EchoRequestIsAnsweredWithItsIdentifierSequenceAndData) {
  Net1WithPeer();
  // Five bytes make the ICMP part 13 bytes long, so the checksum also has to cope with an odd last
  // byte.
  const Bytes data = {'a', 'b', 'c', 'd', 'e'};
  Receive(kNet1, kIPv4, Ipv4(kPeer, kAddr3, 1, Icmp(8, 0, 0x1234, 7, data)));
  const Frame f = One();
  EXPECT_EQ(f.ctrl, kNet1);
  EXPECT_EQ(f.type, kIPv4);
  EXPECT_EQ(memcmp(f.dst, kPeerMac, 6), 0);
  ASSERT_EQ(f.data.size(), 20u + 8u + 5u);
  // A sum over data that includes its own correct checksum comes out as 0.
  EXPECT_EQ(Checksum(f.data.data(), 20), 0u);
  EXPECT_EQ(Checksum(f.data.data() + 20, 13), 0u);
  EXPECT_EQ(f.data[0], 0x45);
  EXPECT_EQ(Get16(f.data, 2), 33u);
  EXPECT_EQ(Get16(f.data, 4), 0x1235u);  // the first datagram since init
  EXPECT_EQ(Get16(f.data, 6), 0u);
  EXPECT_EQ(f.data[8], 1u);  // the configured time to live
  EXPECT_EQ(f.data[9], 1u);
  EXPECT_EQ(Get32(f.data, 12), kAddr3);
  EXPECT_EQ(Get32(f.data, 16), kPeer);
  // Compares type, code, checksum, identifier, sequence number and data in one step with an
  // independently built reply.
  EXPECT_EQ(Bytes(f.data.begin() + 20, f.data.end()), Icmp(0, 0, 0x1234, 7, data));
  Receive(kNet1, kIPv4, Ipv4(kPeer, kAddr3, 1, Icmp(8, 0, 0x1234, 8, data)));
  // The IP identification counts up by one with each datagram sent.
  EXPECT_EQ(Get16(One().data, 4), 0x1236u);
}

// Each case changes a good echo request; the request is answered or not.
TEST_F(TcpIpTest, ReceivedDatagramsAreValidatedBeforeUse) {
  Net1WithPeer();
  // change works on a copy of the good request, broadcast says how the Ethernet frame arrived, and
  // dets lists the error reports expected. Most bad datagrams are dropped without a report.
  struct Case {
    const char* name;
    std::function<void(Bytes&)> change;
    bool answered;
    bool broadcast;
    Calls dets;
  };
  // 36 bytes: 20 of IP header, 8 of ICMP header and 8 of data. The cases below patch it by offset,
  // so a change to its layout has to be carried over to them.
  const Bytes echo = Ipv4(kPeer, kAddr3, 1, Icmp(8, 0, 1, 1, Bytes(8, 0x33)));
  // Rebuilds the datagram around the same ICMP part, so the checksums are right and only the
  // source address can be the reason for a drop.
  auto src = [](uint32_t a) {
    return [a](Bytes& d) {
      d = Ipv4(a, kAddr3, 1, Bytes(d.begin() + 20, d.end()));
    };
  };
  // Repairs the header checksum after the change; without that the datagram would be dropped for
  // its checksum and the intended check would not be reached.
  auto header = [](std::function<void(Bytes&)> f) {
    return [f](Bytes& d) {
      f(d);
      FixHeaderChecksum(d);
    };
  };
  const std::vector<Case> cases = {
      {"unchanged", [](Bytes&) {}, true, false, {}},
      {"Ethernet padding behind the datagram", [](Bytes& d) { d.resize(d.size() + 10, 0xEE); }, true, false, {}},
      {"don't-fragment flag", header([](Bytes& d) { d[6] = 0x40; }), true, false, {}},
      {"24-byte header", [](Bytes& d) { d = Ipv4(kPeer, kAddr3, 1, Bytes(d.begin() + 20, d.end()), 6); }, true,
       false, {}},
      {"shorter than a header", [](Bytes& d) { d.resize(19); }, false, false, {Det(170, 9, 3)}},
      {"total length beyond the frame", header([](Bytes& d) { Put16(d, 2, 37); }), false, false, {Det(170, 9, 3)}},
      {"version 6", header([](Bytes& d) { d[0] = 0x65; }), false, false, {}},
      {"header length 16", header([](Bytes& d) { d[0] = 0x44; }), false, false, {}},
      {"header length 0", header([](Bytes& d) { d[0] = 0x40; }), false, false, {}},
      {"header as long as the datagram", header([](Bytes& d) { Put16(d, 2, 20); }), false, false, {}},
      {"bad header checksum", [](Bytes& d) { d[10] ^= 1; }, false, false, {}},
      {"more fragments", header([](Bytes& d) { d[6] = 0x20; }), false, false, {}},
      {"fragment offset", header([](Bytes& d) { d[7] = 0x01; }), false, false, {}},
      {"bad ICMP checksum", [](Bytes& d) { d[22] ^= 1; }, false, false, {}},
      {"from loopback", src(Ip(127, 0, 0, 1)), false, false, {}},
      {"from multicast", src(Ip(224, 0, 0, 9)), false, false, {}},
      {"from 255.255.255.255", src(0xFFFFFFFFu), false, false, {}},
      {"from 169.254.0.5", src(Ip(169, 254, 0, 5)), false, false, {}},
      {"from the subnet's broadcast", src(Ip(160, 48, 255, 255)), false, false, {}},
      {"to another host", header([](Bytes& d) { d[19] = 31; }), false, false, {}},
      {"to 0.0.0.0", header([](Bytes& d) {
         Put16(d, 16, 0);
         Put16(d, 18, 0);
       }), false, false, {}},
      {"subnet broadcast in a unicast frame", header([](Bytes& d) { Put16(d, 18, 0xFFFF); }), false, false, {}},
      {"unicast in a broadcast frame", [](Bytes&) {}, false, true, {}},
      {"broadcast ping", header([](Bytes& d) { Put16(d, 18, 0xFFFF); }), false, true, {}},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so that changes do not add up.
    Bytes d = echo;
    c.change(d);
    Receive(kNet1, kIPv4, d, c.broadcast);
    EXPECT_EQ(TakeSent().size(), c.answered ? 1u : 0u) << c.name;
    EXPECT_EQ(TakeDets(), c.dets) << c.name;
  }
  // An ICMP message shorter than its header.
  Receive(kNet1, kIPv4, Ipv4(kPeer, kAddr3, 1, Bytes{0xFF, 0xFF, 0, 0}));
  // The four bytes add up to 0xFFFF and so pass the checksum; only the length can be the reason
  // for the report.
  EXPECT_EQ(TakeDets(), Calls{Det(172, 3, 3)});
}

// A segment that claims the ECU's own address as its source (a "land"
// SYN: same address and port on both ends) never reaches TCP or UDP.
TEST_F(TcpIpTest, DatagramsFromOurOwnAddressAreDropped) {
  Net1WithPeer();
  const Bytes segment(20, 0);
  for (const uint8_t proto : {uint8_t{6}, uint8_t{17}}) {
    Receive(kNet1, kIPv4, Ipv4(kAddr3, kAddr3, proto, segment));
    EXPECT_EQ(Take(), Calls{}) << int{proto};
  }
  // The cross-check: the same segment from the peer does reach TCP, so it was the source address
  // that stopped the others.
  Receive(kNet1, kIPv4, Ipv4(kPeer, kAddr3, 6, segment));
  EXPECT_EQ(Take(), Calls{Call("TcpRx", 3, 20)});
  EXPECT_TRUE(TakeSent().empty());
}

TEST_F(TcpIpTest, AnUnknownProtocolIsAnsweredProtocolUnreachable) {
  Net1WithPeer();
  const Bytes payload = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  for (const size_t n : {size_t{12}, size_t{3}}) {  // with fewer than 8 bytes only those are quoted
    // An ihl of 6 makes the header 24 bytes long, which shows that options are quoted along with
    // it.
    const Bytes d = Ipv4(kPeer, kAddr3, 2, Bytes(payload.begin(), payload.begin() + n), 6);
    Receive(kNet1, kIPv4, d);
    const Frame f = One();
    // With 12 payload bytes 24 + 8 = 32 are quoted, with 3 only 24 + 3 = 27.
    const size_t quoted = 24 + std::min<size_t>(n, 8);
    ASSERT_EQ(f.data.size(), 20u + 8u + quoted) << n;
    // Type 3, code 2 and an unused word of zeros. The checksum bytes are compared with themselves
    // here and verified by the next line.
    EXPECT_EQ(Bytes(f.data.begin() + 20, f.data.begin() + 28), (Bytes{3, 2, f.data[22], f.data[23], 0, 0, 0, 0}));
    EXPECT_EQ(Checksum(f.data.data() + 20, f.data.size() - 20), 0u);
    EXPECT_EQ(Bytes(f.data.begin() + 28, f.data.end()), Bytes(d.begin(), d.begin() + quoted));
  }
  Bytes bc = Ipv4(kPeer, kAddr3, 2, payload);
  Receive(kNet1, kIPv4, bc, true);  // (dropped as a unicast in a broadcast frame)
  // No error goes out for a datagram sent to a broadcast address, nor for a later fragment, which
  // the offset of 1 in the next datagram makes it.
  Receive(kNet1, kIPv4, Ipv4(kPeer, Ip(160, 48, 255, 255), 2, payload), true);
  Receive(kNet1, kIPv4, Ipv4(kPeer, kAddr3, 2, payload, 5, 0x0001));
  // A 16-byte header would overlap the data: nothing is quoted from it.
  Bytes shortHdr = Ipv4(kPeer, kAddr3, 2, payload);
  shortHdr[0] = 0x44;
  FixHeaderChecksum(shortHdr);
  Receive(kNet1, kIPv4, shortHdr);
  EXPECT_EQ(TakeSent().size(), 0u);
}

TEST_F(TcpIpTest, UdpDatagramsNeedTheirLengthAndAChecksumOrNone) {
  Net1WithPeer();
  // Ports 12345 and 13400 with five bytes of text. Without sum the checksum field stays 0, which
  // in UDP over IPv4 means that none was computed.
  auto udp = [](uint16_t len, bool sum) {
    Bytes u = {0x30, 0x39, 0x34, 0x58, 0, 0, 0, 0, 'h', 'e', 'l', 'l', 'o'};
    Put16(u, 4, len);
    if (sum) {
      // The pseudo-header: both addresses in 16-bit halves, protocol 17 and the real length of 13,
      // whatever len claims.
      uint32_t ph = (kPeer >> 16) + (kPeer & 0xFFFF) + (kAddr3 >> 16) + (kAddr3 & 0xFFFF) + 17 + 13;
      Put16(u, 6, Checksum(u.data(), u.size(), ph));
    }
    return Ipv4(kPeer, kAddr3, 17, u);
  };
  Receive(kNet1, kIPv4, udp(13, true));
  Receive(kNet1, kIPv4, udp(13, false));
  EXPECT_EQ(Take(), (Calls{"UdpRx(3,13,0,17)", "UdpRx(3,13,0,17)"}));
  Bytes bad = udp(13, true);
  // Byte 26 is the first byte of the UDP checksum, behind 20 bytes of IP header and 6 of UDP
  // header.
  bad[26] ^= 0x10;
  Receive(kNet1, kIPv4, bad);
  // A length field of 14 claims one byte more than the 13 that follow the IP header.
  Receive(kNet1, kIPv4, udp(14, false));
  Receive(kNet1, kIPv4, Ipv4(kPeer, kAddr3, 17, Bytes(8, 0)));
  EXPECT_EQ(Take(), Calls{});
  // A length field below the header is UDP's to refuse.
  Receive(kNet1, kIPv4, udp(7, false));
  EXPECT_EQ(Take(), Calls{"UdpRx(3,13,0,17)"});
  // A directed broadcast in a broadcast frame goes to UDP with the controller.
  Bytes bc = udp(13, false);
  Put16(bc, 18, 0xFFFF);
  FixHeaderChecksum(bc);
  Receive(kNet1, kIPv4, bc, true);
  // The first number is now controller 1 and no longer local address 3, and the third has changed
  // to 1.
  EXPECT_EQ(Take(), Calls{"UdpRx(1,13,1,17)"});
}

TEST_F(TcpIpTest, TransmitBuffersHonourTheMtuAndTheTimeToLiveRules) {
  Net1WithPeer();
  uint8_t idx = 0;
  uint8_t* buf = nullptr;
  // len is the lambda's own copy, as the call gets a pointer to it and may change it.
  auto provide = [&](uint8_t id, uint32_t dst, uint16_t len) {
    return kvo_EthIPv4_ProvideTxBuffer(id, dst, 0u, &idx, &buf, &len);
  };
  // 1431 bytes and the 20-byte header exceed the 1450 of controller 1 by one; 1430 fit exactly.
  EXPECT_EQ(provide(3u, kPeer, 1431u), BUFREQ_E_NOT_OK);
  EXPECT_EQ(provide(3u, kPeer, 1430u), BUFREQ_OK);
  // The missing header is reported and nothing is released: the buffer is still held, and the
  // transmit with length 0 below gives it back.
  EXPECT_EQ(kvo_EthIPv4_Transmit(3u, kPeer, buf, idx, nullptr, 0u), TCPIP_E_NOT_OK);
  EXPECT_EQ(TakeDets(), Calls{Det(170, 4, 2)});
  const TcpIp_IpHeader_tst none = {TCPIP_IPPROTO_UDP, 3u};
  EXPECT_EQ(kvo_EthIPv4_Transmit(3u, kPeer, buf, idx, &none, 0u), TCPIP_OK);  // releases
  EXPECT_EQ(Take(), Calls{"Release(1)"});
  auto udp = [&](uint8_t id, uint32_t dst, uint8_t ttl) {
    uint16_t len = 12;
    EXPECT_EQ(kvo_EthIPv4_ProvideTxBuffer(id, dst, 0u, &idx, &buf, &len), BUFREQ_OK);
    // The checksum goes in as FF FF, and the stack has to replace it with the real one, which is
    // verified below.
    const uint8_t u[12] = {0x12, 0x34, 0x56, 0x78, 0, 12, 0xFF, 0xFF, 'd', 'a', 't', 'a'};
    memcpy(buf, u, sizeof u);
    const TcpIp_IpHeader_tst h = {TCPIP_IPPROTO_UDP, ttl};
    EXPECT_EQ(kvo_EthIPv4_Transmit(id, dst, buf, idx, &h, 12u), TCPIP_OK);
    return One();
  };
  Frame f = udp(3u, kPeer, 3u);
  EXPECT_EQ(f.data[8], 3u);
  const uint32_t ph = (kPeer >> 16) + (kPeer & 0xFFFF) + (kAddr3 >> 16) + (kAddr3 & 0xFFFF) + 17 + 12;
  EXPECT_EQ(Checksum(f.data.data() + 20, 12, ph), 0u);
  // Sending needs a known MAC address, so the link-local peer is entered by hand.
  EXPECT_EQ(kvo_EthArp_UpdateArpTable(kNet1, kOtherMac, Ip(169, 254, 1, 1)), TCPIP_OK);
  EXPECT_EQ(udp(3u, Ip(169, 254, 1, 1), 3u).data[8], 1u);  // link-local: one hop
  // Asks for a time to live of 0, which leaves the choice to the stack. Multicast needs no ARP
  // entry.
  EXPECT_EQ(udp(3u, Ip(224, 0, 0, 251), 0u).data[8], 1u);
  Online(0u);
  // Each controller has its own ARP table, so network 0 must learn its peer separately.
  Receive(0u, kArp, Arp(2, kPeerMac, Ip(160, 48, 199, 31), kEcuMac, Ip(160, 48, 199, 30)));
  EXPECT_EQ(udp(0u, Ip(160, 48, 199, 31), 3u).data[8], 1u);  // network 0 always uses 1
  f = udp(3u, Ip(160, 48, 255, 255), 3u);
  EXPECT_EQ(Bytes(f.dst, f.dst + 6), Bytes(6, 0xFF));
  f = udp(3u, Ip(239, 129, 2, 3), 3u);
  // The low 23 bits of the group are put behind 01:00:5E. 129 is 0x81 and loses its top bit, so
  // the fourth byte is 0x01.
  EXPECT_EQ(Bytes(f.dst, f.dst + 6), (Bytes{0x01, 0x00, 0x5E, 0x01, 0x02, 0x03}));
}

TEST_F(TcpIpTest, NextHopsOutsideTheSubnetAreTheRouter) {
  Online(kNet1);
  Online(4u);
  uint8_t idx = 0;
  uint8_t* buf = nullptr;
  uint16_t len = 8;
  EXPECT_EQ(kvo_EthIPv4_ProvideTxBuffer(3u, Ip(10, 0, 0, 1), 0u, &idx, &buf, &len), BUFREQ_E_NOT_OK);
  Tick();
  auto f = One();  // the router is asked for
  EXPECT_EQ(f.type, kArp);
  EXPECT_EQ(Get32(f.data, 24), kRouter);
  // Local address 7 has no router; the own address, loopback and 240/4 are
  // never a next hop.
  for (uint32_t dst : {Ip(10, 4, 0, 1), Ip(10, 3, 0, 16), Ip(127, 0, 0, 1), Ip(240, 0, 0, 1)}) {
    // Set again for each call, because the length is passed by pointer and may have been changed.
    len = 8;
    EXPECT_EQ(kvo_EthIPv4_ProvideTxBuffer(7u, dst, 0u, &idx, &buf, &len), BUFREQ_E_NOT_OK);
  }
  Tick();
  // No ARP request either: these destinations are refused before a resolution starts.
  EXPECT_EQ(TakeSent().size(), 0u);
}

TEST_F(TcpIpTest, OwnEchoRequestsCountTheirSequenceNumbers) {
  Net1WithPeer();
  TcpIp_SockAddrInetType to = {TCPIP_AF_INET, {kPeer}, 0u};
  uint8_t data[4] = {9, 8, 7, 6};
  ASSERT_EQ(TcpIp_IcmpTransmit(3u, reinterpret_cast<TcpIp_SockAddrType*>(&to), 0u, 8u, 0u, 4u, data), E_OK);
  ASSERT_EQ(TcpIp_IcmpTransmit(3u, reinterpret_cast<TcpIp_SockAddrType*>(&to), 5u, 8u, 0u, 4u, data), E_OK);
  auto f = TakeSent();
  ASSERT_EQ(f.size(), 2u);
  // Byte 24 holds the identifier, behind 20 bytes of IP header and 4 of ICMP. The sequence number
  // follows at 26; only its step is checked, not where it starts.
  EXPECT_EQ(Get16(f[0].data, 24), 0xCAFEu);
  EXPECT_EQ(Get16(f[1].data, 24), 0xCAFEu);
  EXPECT_EQ(Get16(f[1].data, 26), Get16(f[0].data, 26) + 1u);
  // The second request asked for a time to live of 5; a 0, as in the first, means the stack's own.
  EXPECT_EQ(f[1].data[8], 5u);
  EXPECT_EQ(Bytes(f[0].data.begin() + 28, f[0].data.end()), Bytes(data, data + 4));
  // An echo reply asked for by the owner reads nothing in front of its data.
  ASSERT_EQ(TcpIp_IcmpTransmit(3u, reinterpret_cast<TcpIp_SockAddrType*>(&to), 0u, 0u, 0u, 4u, data), E_OK);
  // Identifier and sequence number are both 0 in such a reply.
  EXPECT_EQ(Get32(One().data, 24), 0u);
  to.domain = 28u;
  EXPECT_EQ(TcpIp_IcmpTransmit(3u, reinterpret_cast<TcpIp_SockAddrType*>(&to), 0u, 8u, 0u, 4u, data), E_NOT_OK);
  EXPECT_EQ(TcpIp_IcmpTransmit(3u, nullptr, 0u, 8u, 0u, 4u, data), E_NOT_OK);
  // One report for two failures: the missing address is reported, the foreign address family is
  // refused silently.
  EXPECT_EQ(TakeDets(), Calls{Det(0, 0x0C, 2)});
}

TEST_F(TcpIpTest, PortUnreachableAbortsTheQuotedTcpConnection) {
  Net1WithPeer();
  answers.tcpSocket = 5u;
  // Builds a port-unreachable message from the peer that quotes a datagram of ours. keep cuts the
  // quote to that many bytes, and 0 leaves it whole.
  auto quote = [](uint8_t proto, uint8_t ihl, size_t keep) {
    Bytes seg = {0x34, 0x58, 0xC0, 0x01, 0, 0, 0, 0};  // our port 13400, the peer's 49153
    Bytes q = Ipv4(kAddr3, kPeer, proto, seg, ihl);
    q.resize(keep == 0 ? q.size() : keep);
    return Ipv4(kPeer, kAddr3, 1, Icmp(3, 3, 0, 0, q));
  };
  Receive(kNet1, kIPv4, quote(6, 5, 0));
  Receive(kNet1, kIPv4, quote(6, 6, 0));  // ports behind the options
  // The quoted source is our own end, so the socket is looked up with 30 and 13400 as local and
  // 100 and 49153 as remote. The socket found, 5, is then closed with abort set.
  EXPECT_EQ(Take(), (Calls{"TcpFind(30,13400,100,49153)", "TcpClose(5,1)", "TcpFind(30,13400,100,49153)",
                           "TcpClose(5,1)"}));
  Receive(kNet1, kIPv4, quote(17, 5, 0));
  // 22 bytes leave only the source port behind a 20-byte header, and so do 26 behind a 24-byte
  // one. 12 bytes do not even hold the header. No lookup is made in these cases.
  Receive(kNet1, kIPv4, quote(6, 5, 22));  // the ports cut off
  Receive(kNet1, kIPv4, quote(6, 6, 26));
  Receive(kNet1, kIPv4, quote(6, 5, 12));
  EXPECT_EQ(Take(), Calls{});
  EXPECT_EQ(TakeSent().size(), 0u);
}

// ---- ARP ----

TEST_F(TcpIpTest, ArpRequestForTheOwnAddressIsAnsweredInTheNextMainFunction) {
  Online(kNet1);
  Receive(kNet1, kArp, Arp(1, kPeerMac, kPeer, nullptr, kAddr3), true);
  // Reception only notes the request; the reply is sent from the main function.
  EXPECT_EQ(TakeSent().size(), 0u);
  Tick();
  const Frame f = One();
  EXPECT_EQ(f.type, kArp);
  EXPECT_EQ(memcmp(f.dst, kPeerMac, 6), 0);
  EXPECT_EQ(f.data, Arp(2, kEcuMac, kAddr3, kPeerMac, kPeer));
  // The asking host has been entered in the table along with the answer.
  EXPECT_EQ(ArpAddrs(3u), std::vector<uint32_t>{kPeer});
  // For another address from an unknown host: nothing; from a known host:
  // its entry is refreshed (also by a gratuitous frame).
  Receive(kNet1, kArp, Arp(1, kOtherMac, Ip(160, 48, 1, 1), nullptr, Ip(160, 48, 1, 2)), true);
  // Sender and target address are the same, as in a gratuitous frame, but the MAC address is new
  // and has to replace the cached one.
  Receive(kNet1, kArp, Arp(1, kOtherMac, kPeer, nullptr, kPeer), true);
  Tick();
  EXPECT_EQ(TakeSent().size(), 0u);
  EXPECT_EQ(ArpAddrs(3u), std::vector<uint32_t>{kPeer});
  uint8_t mac[6];
  EXPECT_EQ(kvo_EthArp_GetDestEthAddr(kNet1, kPeer, mac), TCPIP_OK);
  EXPECT_EQ(memcmp(mac, kOtherMac, 6), 0);
}

TEST_F(TcpIpTest, ArpFramesAreCheckedAndOwnFramesIgnored) {
  Online(kNet1);
  Receive(kNet1, kArp, Arp(1, kEcuMac, kPeer, nullptr, kAddr3), true);  // our own MAC as sender
  Bytes hw6 = Arp(1, kPeerMac, kPeer, nullptr, kAddr3);
  // Changes the hardware type from 1, Ethernet, to 6.
  hw6[1] = 6;
  Receive(kNet1, kArp, hw6, true);
  Receive(kNet1, kArp, Bytes(hw6.begin(), hw6.begin() + 27), true);
  Tick();
  EXPECT_EQ(TakeSent().size(), 0u);
  EXPECT_EQ(ArpAddrs(3u), std::vector<uint32_t>{});
  // Comes from the 27-byte packet, one byte short of a full one. The other two frames are ignored
  // without a report.
  EXPECT_EQ(TakeDets(), Calls{Det(171, 7, 3)});
  // Nothing is answered on a network that is down.
  Receive(0u, kArp, Arp(1, kPeerMac, kPeer, nullptr, Ip(160, 48, 199, 30)), true);
  Tick();
  EXPECT_EQ(TakeSent().size(), 0u);
}

TEST_F(TcpIpTest, UnansweredResolutionSendsFiveRequestsTwoSecondsApart) {
  Online(kNet1);
  const uint32_t absent = Ip(160, 48, 3, 3);
  // The first byte is not 0, so the check below shows that a cache miss clears the address.
  uint8_t mac[6] = {1};
  std::vector<unsigned> at;
  // The second round repeats the first exactly, which works only if the timed-out entry was really
  // freed.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(kvo_EthArp_GetDestEthAddr(kNet1, absent, mac), TCPIP_E_ARP_CACHE_MISS);
    EXPECT_EQ(Bytes(mac, mac + 6), Bytes(6, 0));
    at.clear();
    // The fifth request leaves at tick 805 and its wait of 201 ticks ends at 1006, where the loop
    // stops. The Tick after the loop must then send no sixth request.
    for (unsigned t = 1; t <= 1006; ++t) {
      EXPECT_EQ(kvo_EthArp_GetDestEthAddr(kNet1, absent, mac), TCPIP_E_ARP_CACHE_MISS);  // no second entry
      Tick();
      for (const Frame& f : TakeSent()) {
        EXPECT_EQ(f.data, Arp(1, kEcuMac, kAddr3, nullptr, absent));
        EXPECT_EQ(Bytes(f.dst, f.dst + 6), Bytes(6, 0xFF));
        at.push_back(t);
      }
    }
    EXPECT_EQ(at, (std::vector<unsigned>{1, 202, 403, 604, 805})) << round;
    // The entry timed out and is freed: the next resolution starts anew.
    Tick();
    EXPECT_EQ(TakeSent().size(), 0u);
  }
}

TEST_F(TcpIpTest, AFullTableReusesItsOldestEntry) {
  Online(kNet1);
  for (uint32_t i = 0; i < 10; ++i) {
    EXPECT_EQ(kvo_EthArp_UpdateArpTable(kNet1, kPeerMac, Ip(160, 48, 2, 10 + i)), TCPIP_OK);
    // Gives each entry a different age, so that there is one oldest entry.
    Tick();
  }
  Receive(kNet1, kArp, Arp(2, kPeerMac, Ip(160, 48, 2, 10), nullptr, kAddr3));  // refreshes the oldest
  uint8_t mac[6];
  EXPECT_EQ(kvo_EthArp_GetDestEthAddr(kNet1, Ip(160, 48, 2, 99), mac), TCPIP_E_ARP_CACHE_MISS);
  Tick();
  One();
  std::vector<uint32_t> left = ArpAddrs(3u);
  // The tenth entry is the resolution still under way, which is not listed.
  EXPECT_EQ(left.size(), 9u);
  EXPECT_EQ(std::count(left.begin(), left.end(), Ip(160, 48, 2, 11)), 0);
  EXPECT_EQ(std::count(left.begin(), left.end(), Ip(160, 48, 2, 10)), 1);
}

// Network 2's table keeps the entries of its own subnet: they never age
// and are never reused while another entry can be.
TEST_F(TcpIpTest, OwnSubnetEntriesOnNetwork2NeverAge) {
  Online(2u);
  const uint32_t outside = Ip(10, 9, 9, 9);
  // Entered first and so the oldest, and the only entry from outside the subnet. Nine entries of
  // the subnet then fill the table.
  EXPECT_EQ(kvo_EthArp_UpdateArpTable(2u, kPeerMac, outside), TCPIP_OK);
  for (uint32_t i = 0; i < 9; ++i) EXPECT_EQ(kvo_EthArp_UpdateArpTable(2u, kPeerMac, Ip(160, 48, 5, i + 1)), TCPIP_OK);
  Tick(100);
  uint8_t mac[6];
  // The new resolution takes over the outside entry, the only one that may be reused here.
  EXPECT_EQ(kvo_EthArp_GetDestEthAddr(2u, Ip(160, 48, 6, 6), mac), TCPIP_E_ARP_CACHE_MISS);
  std::vector<uint32_t> left = ArpAddrs(1u);
  EXPECT_EQ(left.size(), 9u);
  EXPECT_EQ(std::count(left.begin(), left.end(), outside), 0);
  // Just past the age at which the entries on network 1 disappear, as shown below.
  Tick(15100);
  left = ArpAddrs(1u);
  EXPECT_EQ(left.size(), 9u);
  EXPECT_EQ(std::count(left.begin(), left.end(), outside), 0);
  // On network 1 the same entries age out after 151 s.
  Online(kNet1);
  EXPECT_EQ(kvo_EthArp_UpdateArpTable(kNet1, kPeerMac, Ip(160, 48, 5, 1)), TCPIP_OK);
  // At 10 ms a tick this is 150.99 s, and the entry is still there; two ticks later it is gone.
  Tick(15099);
  EXPECT_EQ(ArpAddrs(3u).size(), 1u);
  Tick(2);
  EXPECT_EQ(ArpAddrs(3u).size(), 0u);
  TakeSent();
}

TEST_F(TcpIpTest, AProbeForTheLinkLocalCandidateIsAConflict) {
  Online(kNet1);
  const uint32_t candidate = Ip(169, 254, 7, 7);
  answers.autoIpAddr = candidate;
  // Unassigned means that the address is a candidate still being probed for.
  answers.autoIpState = TCPIP_IPADDR_STATE_UNASSIGNED;
  // The sender address 0 makes this a probe: another host is about to take the same address.
  Receive(kNet1, kArp, Arp(1, kOtherMac, 0u, nullptr, candidate), true);
  EXPECT_EQ(Take(), Calls{});
  Tick();
  // Reception only notes the conflict; the link-local part hears of it from the main function.
  EXPECT_EQ(Take(), Calls{"AutoIpConflict(1)"});
  // Once assigned, the address is defended elsewhere: no conflict here.
  answers.autoIpState = TCPIP_IPADDR_STATE_ASSIGNED;
  Receive(kNet1, kArp, Arp(1, kOtherMac, 0u, nullptr, candidate), true);
  Tick();
  EXPECT_EQ(Take(), Calls{});
  // Our own probe coming back is no conflict.
  answers.autoIpState = TCPIP_IPADDR_STATE_UNASSIGNED;
  // The sender's MAC address is our own, and that alone tells it from the first probe.
  Receive(kNet1, kArp, Arp(1, kEcuMac, 0u, nullptr, candidate), true);
  Tick();
  EXPECT_EQ(Take(), Calls{});
  TakeSent();
}

// Once assigned, a link-local or DHCP address is in conflict with a packet
// that another host sends from it (its owner defends it or gives it up in
// the next main function); a probe for it is not, nor a packet from another
// address. Networks without link-local addressing or a DHCP client have
// nobody to ask about the addresses they carry.
TEST_F(TcpIpTest, AHostSendingFromAnAssignedAddressIsAConflict) {
  Online(kNet1);
  const uint32_t ll = Ip(169, 254, 17, 42);
  const uint32_t leased = Ip(160, 48, 199, 150);
  // frame is received twice, first with both addresses assigned and then with neither. conflict
  // lists the calls expected the first time; the second time there must be none.
  struct Case {
    const char* what;
    Bytes frame;
    Calls conflict;
  };
  const Case cases[] = {
      {"gratuitous from the link-local address", Arp(1, kOtherMac, ll, nullptr, ll), {"AutoIpConflict(1)"}},
      {"reply from the link-local address", Arp(2, kOtherMac, ll, kEcuMac, ll), {"AutoIpConflict(1)"}},
      {"gratuitous from the DHCP address", Arp(1, kOtherMac, leased, nullptr, leased), {"DhcpConflict(1)"}},
      {"request from the DHCP address", Arp(1, kOtherMac, leased, nullptr, kPeer), {"DhcpConflict(1)"}},
      {"probe for the link-local address", Arp(1, kOtherMac, 0u, nullptr, ll), {}},
      {"probe for the DHCP address", Arp(1, kOtherMac, 0u, nullptr, leased), {}},
      {"from another address", Arp(1, kOtherMac, leased + 1u, nullptr, leased), {}},
  };
  for (const Case& c : cases) {
    answers.autoIpAddr = ll;
    answers.dhcpAddr = leased;
    answers.autoIpState = answers.dhcpState = TCPIP_IPADDR_STATE_ASSIGNED;
    Receive(kNet1, kArp, c.frame, true);
    // The owner must not be told during reception, only from the main function.
    EXPECT_EQ(Take(), Calls{}) << c.what;
    Tick();
    EXPECT_EQ(Take(), c.conflict) << c.what;
    // Neither address is assigned any more: the same packet is no conflict.
    answers.autoIpState = answers.dhcpState = TCPIP_IPADDR_STATE_INIT;
    Receive(kNet1, kArp, c.frame, true);
    Tick();
    EXPECT_EQ(Take(), Calls{}) << c.what;
    // Removes what the packets taught the cache, so that each case starts from the same table.
    kvo_EthArp_CleanArpTable(kNet1);
    TakeSent();
  }
  // Drops the questions asked so far, as only those of the networks below are to be counted.
  TakeAsked();

  answers.autoIpAddr = ll;
  answers.dhcpAddr = leased;
  answers.autoIpState = answers.dhcpState = TCPIP_IPADDR_STATE_ASSIGNED;
  for (uint8_t ctrl : {0u, 2u, 3u}) {
    Online(ctrl);
    Receive(ctrl, kArp, Arp(1, kOtherMac, ll, nullptr, ll), true);
    Receive(ctrl, kArp, Arp(1, kOtherMac, leased, nullptr, leased), true);
    Tick();
  }
  // Controller 3 has a DHCP client (local address 4) and no link-local
  // addressing; 0 and 2 have neither.
  EXPECT_EQ(TakeAsked(), Calls{"DhcpGet(3)"});
  EXPECT_EQ(Take(), Calls{"DhcpConflict(3)"});
  TakeSent();
}

// A host the cache already knows under the offered address answers the
// probe: that is a conflict all the same, whatever the entry was doing.
TEST_F(TcpIpTest, AnAnswerToTheDhcpProbeIsAConflictWhenTheAddressIsCached) {
  const uint32_t offered = Ip(160, 48, 199, 158);
  struct Case {
    // name appears in a failure message; cache puts the address into the table in one of three
    // ways. A plain function pointer is enough because the lambdas capture nothing.
    const char* name;
    void (*cache)(uint32_t);
  };
  const Case cases[] = {
      {"the host asked for our address",
       [](uint32_t a) { Receive(kNet1, kArp, Arp(1, kOtherMac, a, nullptr, kAddr3)); }},
      {"a datagram from the host",
       [](uint32_t a) { EXPECT_EQ(kvo_EthArp_UpdateArpTable(kNet1, kOtherMac, a), TCPIP_OK); }},
      {"a resolution under way", [](uint32_t a) {
         uint8_t mac[6];
         EXPECT_EQ(kvo_EthArp_GetDestEthAddr(kNet1, a, mac), TCPIP_E_ARP_CACHE_MISS);
         Tick();  // the request leaves: reply pending
       }},
  };
  for (const Case& c : cases) {
    Online(kNet1);
    // Nothing is offered while the cache is being filled, so the filling itself cannot count as a
    // conflict.
    answers.dhcpAddr = 0u;
    answers.dhcpState = TCPIP_IPADDR_STATE_INIT;
    c.cache(offered);
    Tick();
    Take();
    TakeSent();
    // Only now is the cached address put on offer, so the reply below meets an existing entry.
    answers.dhcpAddr = offered;
    answers.dhcpState = TCPIP_IPADDR_STATE_UNASSIGNED;  // probed
    Receive(kNet1, kArp, Arp(2, kOtherMac, offered, kEcuMac, offered));
    uint8_t mac[6];
    // Neither the cached MAC address nor a cache miss: once the conflict is noted, the entry
    // cannot be used for sending.
    EXPECT_EQ(kvo_EthArp_GetDestEthAddr(kNet1, offered, mac), TCPIP_E_NOT_OK) << c.name;
    Tick();
    EXPECT_EQ(Take(), Calls{"DhcpConflict(1)"}) << c.name;
    EXPECT_EQ(TakeDets(), Calls{}) << c.name;
    // Otherwise the entry of this case would still be there when the next one fills the cache in
    // its own way.
    kvo_EthArp_CleanArpTable(kNet1);
    TakeSent();
  }
}
}  // namespace
