// Address management over a small configuration of manual static
// addresses: the checks of a static request, start-up that is given up,
// and a controller that shuts down while one address is still held.
#include <gtest/gtest.h>

#include "TcpIp_fakes.h"

using namespace tcpip_test;

namespace {
constexpr uint8_t kCtrl = 0u;
// Builds the expected text of a report as module 170, instance 0, with only the service and error
// varying. Det(0x0A, 3) therefore stands for error 3 from the static assignment request.
std::string Det(int sid, int err) { return Call("Det", 170, 0, sid, err); }

class TcpIpAssignTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TcpIp_Init(&TcpIp_ConfigSet);
    Reset();
  }
  // A test that provokes Det reports must collect them itself with TakeDets; one left over fails
  // it here.
  void TearDown() override { EXPECT_EQ(TakeDets(), Calls{}); }
  static Std_ReturnType Request(TcpIp_LocalAddrIdType id, uint32_t addr, uint8_t prefix, uint32_t router = 0u,
                                TcpIp_DomainType domain = TCPIP_AF_INET, TcpIp_DomainType rtDomain = TCPIP_AF_INET) {
    TcpIp_SockAddrInetType a = {domain, {addr}, 0u};
    TcpIp_SockAddrInetType r = {rtDomain, {router}, 0u};
    return TcpIp_RequestIpAddrAssignment(id, TCPIP_IPADDR_ASSIGNMENT_STATIC, reinterpret_cast<TcpIp_SockAddrType*>(&a),
                                         prefix, router == 0u ? nullptr : reinterpret_cast<TcpIp_SockAddrType*>(&r));
  }
};

TEST_F(TcpIpAssignTest, StaticRequestsAreCheckedBeforeTheyAreStored) {
  struct Case {
    const char* name;
    TcpIp_LocalAddrIdType id;
    uint32_t addr;
    uint8_t prefix;
    uint32_t router;
    TcpIp_DomainType domain, rtDomain;
    uint8_t err;
  };
  const Case cases[] = {
      {"prefix 0", 0, Ip(10, 0, 1, 1), 0, 0, 2, 2, 3},
      {"prefix 31", 0, Ip(10, 0, 1, 1), 31, 0, 2, 2, 3},
      {"subnet broadcast", 0, Ip(10, 0, 255, 255), 16, 0, 2, 2, 3},
      {"network address", 0, Ip(10, 0, 0, 0), 16, 0, 2, 2, 3},
      {"0.0.0.0", 0, 0u, 16, 0, 2, 2, 3},
      {"loopback", 0, Ip(127, 0, 0, 5), 8, 0, 2, 2, 3},
      {"240/4", 0, Ip(240, 0, 0, 5), 8, 0, 2, 2, 3},
      {"link-local", 0, Ip(169, 254, 3, 3), 16, 0, 2, 2, 3},
      {"multicast on a unicast address", 0, Ip(224, 1, 1, 1), 16, 0, 2, 2, 3},
      {"router outside the subnet", 0, Ip(10, 0, 1, 1), 16, Ip(10, 1, 0, 1), 2, 2, 3},
      {"router is the address", 0, Ip(10, 0, 1, 1), 16, Ip(10, 0, 1, 1), 2, 2, 3},
      {"router is the broadcast", 0, Ip(10, 0, 1, 1), 16, Ip(10, 0, 255, 255), 2, 2, 3},
      {"router of another family", 0, Ip(10, 0, 1, 1), 16, Ip(10, 0, 0, 1), 2, 28, 14},
      {"address of another family", 0, Ip(10, 0, 1, 1), 16, 0, 28, 2, 14},
      {"unicast on a multicast address", 1, Ip(10, 0, 1, 1), 16, 0, 2, 2, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Request(c.id, c.addr, c.prefix, c.router, c.domain, c.rtDomain), E_NOT_OK) << c.name;
    EXPECT_EQ(TakeDets(), Calls{Det(0x0A, c.err)}) << c.name;
  }
  // Called directly because Request always passes an address; the valid prefix leaves the null
  // pointer as the only error.
  EXPECT_EQ(TcpIp_RequestIpAddrAssignment(0u, TCPIP_IPADDR_ASSIGNMENT_STATIC, nullptr, 16u, nullptr), E_NOT_OK);
  EXPECT_EQ(TakeDets(), Calls{Det(0x0A, 2)});

  // A good request is stored and assigned when the controller goes online.
  ASSERT_EQ(Request(0u, Ip(10, 0, 1, 1), 30u, Ip(10, 0, 1, 2)), E_OK);
  // Prefix 0 is accepted for a multicast address, while the first case above shows it refused for
  // a unicast one.
  ASSERT_EQ(Request(1u, Ip(239, 1, 2, 3), 0u), E_OK);
  ASSERT_EQ(Request(2u, Ip(239, 1, 2, 3), 0u), E_OK);  // nobody holds it yet
  ASSERT_EQ(TcpIp_RequestComMode(kCtrl, TCPIP_STATE_ONLINE), E_OK);
  Tick();
  TcpIp_SockAddrInetType ip{}, rt{};
  uint8_t prefix = 0u;
  ASSERT_EQ(TcpIp_GetIpAddr(0u, reinterpret_cast<TcpIp_SockAddrType*>(&ip), &prefix,
                            reinterpret_cast<TcpIp_SockAddrType*>(&rt)),
            E_OK);
  EXPECT_EQ(ip.addr[0], Ip(10, 0, 1, 1));
  EXPECT_EQ(prefix, 30u);
  EXPECT_EQ(rt.addr[0], Ip(10, 0, 1, 2));
  // Both multicast addresses joined the group; once address 2 let it go,
  // asking for it again finds it in use by address 1.
  EXPECT_EQ(TcpIp_ReleaseIpAddrAssignment(2u), E_OK);
  Take();
  EXPECT_EQ(Request(2u, Ip(239, 1, 2, 3), 0u), E_NOT_OK);
  EXPECT_EQ(TakeDets(), Calls{Det(0x0A, 9)});
}

TEST_F(TcpIpAssignTest, StartUpWithoutAnAddressIsGivenUpSilently) {
  // The refused DHCP start leaves local address 0 without an address, which holds the controller
  // in STARTUP; each Tick makes one attempt.
  answers.dhcpStart = E_NOT_OK;
  ASSERT_EQ(TcpIp_RequestComMode(kCtrl, TCPIP_STATE_ONLINE), E_OK);
  Tick(2);
  EXPECT_EQ(TcpIp_GetEthIfCtrlState(kCtrl), TCPIP_STATE_STARTUP);
  EXPECT_EQ(Take(), (Calls{"DhcpStart(0)", "DhcpStart(0)"}));  // a failed start is retried
  // The DHCP client may talk before its address exists; nobody else.
  EXPECT_EQ(TcpIp_ChkComAllowed(0u), E_OK);
  EXPECT_EQ(TcpIp_ChkComAllowed(1u), E_NOT_OK);
  // During start-up only broadcast UDP to 255.255.255.255 gets through.
  Bytes udp = {0, 67, 0, 68, 0, 9, 0, 0, 1};
  // The first frame is the one that passes. Each of the others changes one thing about it: the
  // broadcast flag, the destination, or the protocol (1, ICMP). The 9 in the expected call is the
  // UDP length, 8 header bytes and 1 of data.
  Receive(kCtrl, 0x0800, Ipv4(Ip(10, 0, 0, 1), 0xFFFFFFFFu, 17, udp), true);
  Receive(kCtrl, 0x0800, Ipv4(Ip(10, 0, 0, 1), 0xFFFFFFFFu, 17, udp), false);
  Receive(kCtrl, 0x0800, Ipv4(Ip(10, 0, 0, 1), Ip(10, 0, 0, 2), 17, udp), true);
  Receive(kCtrl, 0x0800, Ipv4(Ip(10, 0, 0, 1), 0xFFFFFFFFu, 1, Icmp(8, 0, 1, 1, {})), true);
  EXPECT_EQ(Take(), Calls{"UdpRx(0,9,1,17)"});
  answers.dhcpStart = E_OK;
  ASSERT_EQ(TcpIp_RequestComMode(kCtrl, TCPIP_STATE_OFFLINE), E_OK);
  Tick();
  EXPECT_EQ(TcpIp_GetEthIfCtrlState(kCtrl), TCPIP_STATE_OFFLINE);
  // No TCP, UDP or SoAd call appears either, unlike in the next test, because no address had been
  // assigned.
  EXPECT_EQ(Take(), Calls{"DhcpStop(0)"});  // and no word to the state manager
  Tick();
  EXPECT_EQ(Take(), Calls{});
}

TEST_F(TcpIpAssignTest, ReleasingOneOfTwoAddressesLeavesTheControllerShuttingDown) {
  ASSERT_EQ(Request(0u, Ip(10, 0, 1, 1), 16u), E_OK);
  ASSERT_EQ(Request(1u, Ip(239, 1, 2, 3), 0u), E_OK);
  ASSERT_EQ(TcpIp_RequestComMode(kCtrl, TCPIP_STATE_ONLINE), E_OK);
  Tick();
  ASSERT_EQ(TcpIp_GetEthIfCtrlState(kCtrl), TCPIP_STATE_ONLINE);
  Take();
  // The refusal keeps address 1 held, so the controller stops in SHUTDOWN and EthSM is not told
  // yet.
  answers.filter = E_NOT_OK;  // the group cannot leave the filter yet
  ASSERT_EQ(TcpIp_RequestComMode(kCtrl, TCPIP_STATE_OFFLINE), E_OK);
  Tick();
  EXPECT_EQ(TcpIp_GetEthIfCtrlState(kCtrl), TCPIP_STATE_SHUTDOWN);
  EXPECT_EQ(Take(), (Calls{"DhcpStop(0)", "TcpAbort(0)", "UdpTerminate(0)", "SoAd(0,3)", "Filter(0,1,2,3,1)"}));
  // Address 0 still passes this check in SHUTDOWN although its connections have just been ended;
  // address 1, still waiting for the filter, does not.
  EXPECT_EQ(TcpIp_ChkComAllowed(0u), E_OK);
  EXPECT_EQ(TcpIp_ChkComAllowed(1u), E_NOT_OK);
  answers.filter = E_OK;
  // The release finishes the shutdown within the call, without a Tick: the filter is tried again,
  // address 1 is taken down, and only then, with no address left, is EthSM told. For this
  // multicast address TCP and UDP are given 255, while SoAd gets the index 1.
  EXPECT_EQ(TcpIp_ReleaseIpAddrAssignment(1u), E_OK);
  EXPECT_EQ(Take(), (Calls{"Filter(0,1,2,3,1)", "TcpAbort(255)", "UdpTerminate(255)", "SoAd(1,3)", "EthSM(0,3)"}));
  EXPECT_EQ(TcpIp_GetEthIfCtrlState(kCtrl), TCPIP_STATE_OFFLINE);
}
}  // namespace
