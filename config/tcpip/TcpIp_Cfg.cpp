// The TCP/IP stack's tables of this ECU.
#include "TcpIp_Cfg.h"

namespace {
constexpr uint32 Ip(uint32 a, uint32 b, uint32 c, uint32 d) { return (a << 24) | (b << 16) | (c << 8) | d; }

TcpIp_CurrAsgnedAddr_tst currAddr[TCPIP_NUM_LOCAL_ADDR];

// Static addresses: address, default router, netmask (writable: a manual
// static request stores its address here).
TcpIp_IPv4AddrParamType_tst staticAddr[TCPIP_NUM_LOCAL_ADDR] = {
    {Ip(160, 48, 199, 30), Ip(160, 48, 199, 64), Ip(255, 255, 255, 128)},
    {Ip(160, 48, 199, 25), Ip(160, 48, 199, 64), Ip(255, 255, 0, 0)},
    {Ip(239, 192, 255, 251), 0u, 0u},
    {Ip(160, 48, 199, 30), Ip(160, 48, 199, 64), Ip(255, 255, 0, 0)},
    {Ip(169, 254, 16, 10), 0u, Ip(255, 255, 0, 0)},
    {Ip(239, 0, 0, 1), 0u, 0u},
    {Ip(224, 0, 0, 2), 0u, 0u},
    {Ip(10, 3, 0, 16), 0u, Ip(255, 255, 0, 0)},
    {Ip(10, 2, 0, 16), 0u, Ip(255, 255, 0, 0)},
};

// Assignment methods: method, trigger, priority (smaller is higher).
const TcpIp_AddrAssignment_tst kStatic1[] = {{TCPIP_IPADDR_ASSIGNMENT_STATIC, TCPIP_AUTOMATIC, 1u}};
const TcpIp_AddrAssignment_tst kStatic2[] = {{TCPIP_IPADDR_ASSIGNMENT_STATIC, TCPIP_AUTOMATIC, 2u}};
const TcpIp_AddrAssignment_tst kStatic3[] = {{TCPIP_IPADDR_ASSIGNMENT_STATIC, TCPIP_AUTOMATIC, 3u}};
const TcpIp_AddrAssignment_tst kAddr3[] = {
    {TCPIP_IPADDR_ASSIGNMENT_STATIC, TCPIP_AUTOMATIC, 3u},
    {TCPIP_IPADDR_ASSIGNMENT_LINKLOCAL_DOIP, TCPIP_MANUAL, 2u},
    {TCPIP_IPADDR_ASSIGNMENT_DHCP, TCPIP_MANUAL, 1u},
};
const TcpIp_AddrAssignment_tst kAddr4[] = {
    {TCPIP_IPADDR_ASSIGNMENT_DHCP, TCPIP_AUTOMATIC, 1u},
    {TCPIP_IPADDR_ASSIGNMENT_STATIC, TCPIP_AUTOMATIC, 2u},
};

// domain, type, current, methods, static, controller, frame priority, count
#define TCPIP_LOCAL(id, type, m, ctrl) \
  {TCPIP_AF_INET, type, &currAddr[id], m, &staticAddr[id], ctrl, 0u, static_cast<uint8>(sizeof(m) / sizeof((m)[0]))}

kvo_EthArp_ArpTable_tst arpTables[TCPIP_NUM_ARP_TABLES][TCPIP_ARP_TABLE_SIZE];

// ARP tables: entries, ageing disabled, controller, frame priority.
const kvo_EthArp_SubConfig_to kArpSub[TCPIP_NUM_ARP_TABLES] = {
    {arpTables[0], 0u, 0u, 0u}, {arpTables[1], 1u, 2u, 0u}, {arpTables[2], 0u, 1u, 0u},
    {arpTables[3], 0u, 3u, 0u}, {arpTables[4], 0u, 4u, 0u}, {arpTables[5], 0u, 5u, 0u},
};

// IPv4 per controller: MTU, time to live taken from the caller.
const kvo_EthIPv4_CtrlCfg_tst kIPv4Ctrl[6] = {
    {1450u, FALSE}, {1450u, TRUE}, {1450u, TRUE}, {1500u, FALSE}, {1500u, FALSE}, {1500u, FALSE},
};
const kvo_EthIPv4_CtrlCfg_tst* const kIPv4CtrlTable[6] = {
    &kIPv4Ctrl[0], &kIPv4Ctrl[1], &kIPv4Ctrl[2], &kIPv4Ctrl[3], &kIPv4Ctrl[4], &kIPv4Ctrl[5],
};

// ICMP per local address: no event, no echo to broadcasts, priority 0.
const kvo_EthIcmp_SubConfig_to kIcmpSub[TCPIP_NUM_LOCAL_ADDR] = {};

const kvo_EthUdp_Config_to kUdp = {3u};  // time to live
// TCP: SYN+ACK and retransmission timeouts 1 s, RTO 1 s to 50 s, keep-alive
// after 2 h every 30 s, FIN_WAIT_2 3 s, MSL 120 s, window 1450, 5 probes,
// 5 SYN and 3 data repetitions, 100 window probes, time to live 5.
const kvo_EthTcp_Config_to kTcp = {100u, 100u, 100u, 5000u, 720000u, 3000u, 300u, 12000u,
                                   1450u, 5u,   5u,   3u,    100u,    5u};
}  // namespace

extern "C" {
// Run-time records of link-local addressing and the DHCP clients (named for
// the tools that read them).
kvo_EthAutoIP_Table_tst kvo_EthAutoIp_Table_ast[1];
kvo_EthDHCPClient_Table_tst kvo_EthDHCP_ClientTable_0_ast[2];
}

namespace {
// Link-local: local address 3 on controller 1, the DoIP timing; 30 calls of
// wait after a start.
const kvo_EthAutoIp_SubConfig_tst kAutoIpSub[1] = {
    {&kvo_EthAutoIp_Table_ast[0], TCPIP_IPADDR_ASSIGNMENT_LINKLOCAL_DOIP, 3u, 0u, 1u},
};
const kvo_EthAutoIp_Config_to kAutoIp = {kAutoIpSub, 30u, 1u};

// DHCP clients: record, index, controller, local address.
const kvo_EthDHCP_ClntSubConfig_tst kDhcpSub[2] = {
    {&kvo_EthDHCP_ClientTable_0_ast[0], 0u, 1u, 3u},
    {&kvo_EthDHCP_ClientTable_0_ast[1], 1u, 3u, 4u},
};
const kvo_EthDHCP_Config_to kDhcp = {{kDhcpSub, 2u, 1000000u, 5u}};
}  // namespace

extern "C" {
Std_ReturnType CDD_ULIcmpRxIndication(TcpIp_LocalAddrIdType, TcpIp_SockAddrInetType*, uint8, uint8, uint8, uint16,
                                      uint8*) {
  return E_OK;
}

const TcpIp_LocalAddrConfig_to TcpIp_LocalAddrConfig[TCPIP_NUM_LOCAL_ADDR] = {
    TCPIP_LOCAL(0, TCPIP_UNICAST, kStatic1, 0u),   TCPIP_LOCAL(1, TCPIP_UNICAST, kStatic3, 2u),
    TCPIP_LOCAL(2, TCPIP_MULTICAST, kStatic3, 2u), TCPIP_LOCAL(3, TCPIP_UNICAST, kAddr3, 1u),
    TCPIP_LOCAL(4, TCPIP_UNICAST, kAddr4, 3u),     TCPIP_LOCAL(5, TCPIP_MULTICAST, kStatic2, 4u),
    TCPIP_LOCAL(6, TCPIP_MULTICAST, kStatic1, 5u), TCPIP_LOCAL(7, TCPIP_UNICAST, kStatic1, 4u),
    TCPIP_LOCAL(8, TCPIP_UNICAST, kStatic1, 5u),
};

// TCP's MSS per local address: the MTU of 1450 minus 40 on controllers 0 to
// 2, 1460 on the others.
const uint16 kvo_EthTcp_MSS_cau16[TCPIP_NUM_LOCAL_ADDR] = {1410u, 1410u, 1410u, 1410u, 1460u,
                                                           1460u, 1460u, 1460u, 1460u};

// The controller of each local address, for received broadcasts.
const uint8 kvo_EthUdp_LocalAddressToCtrlMap_au8[TCPIP_NUM_LOCAL_ADDR] = {0u, 2u, 2u, 1u, 3u, 4u, 5u, 4u, 5u};

const kvo_EthArp_Config_to kvo_EthArp_Config = {kArpSub, 151000u, 2000u, TCPIP_ARP_TABLE_SIZE, 5u,
                                                 TCPIP_NUM_ARP_TABLES, 1u};
const kvo_EthIPv4_Config_to kvo_EthIPv4_Config = {kIPv4CtrlTable};
const kvo_EthIcmp_Config_to kvo_EthIcmp_Config = {kIcmpSub, CDD_ULIcmpRxIndication, 1u};

const TcpIp_ConfigType TcpIp_ConfigSet = {
    &kUdp, &kTcp, &kvo_EthIPv4_Config, &kvo_EthArp_Config, &kAutoIp, &kDhcp, &kvo_EthIcmp_Config,
    TcpIp_LocalAddrConfig, TCPIP_NUM_LOCAL_ADDR,
};
}
