// A small configuration that has what this ECU's tables lack for the tests:
// manual static addresses (unicast and multicast) and a controller that
// stays in start-up while DHCP looks for an address.
#include "TcpIp.h"
#include "TcpIp_Types.h"

namespace {
TcpIp_CurrAsgnedAddr_tst currAddr[3];
TcpIp_IPv4AddrParamType_tst staticAddr[3];
const TcpIp_AddrAssignment_tst kDhcpThenStatic[] = {
    {TCPIP_IPADDR_ASSIGNMENT_DHCP, TCPIP_AUTOMATIC, 1u},
    {TCPIP_IPADDR_ASSIGNMENT_STATIC, TCPIP_MANUAL, 2u},
};
const TcpIp_AddrAssignment_tst kManualStatic[] = {{TCPIP_IPADDR_ASSIGNMENT_STATIC, TCPIP_MANUAL, 1u}};
kvo_EthArp_ArpTable_tst arp[1][4];
const kvo_EthArp_SubConfig_to kArpSub[1] = {{arp[0], 0u, 0u, 0u}};
const kvo_EthArp_Config_to kArp = {kArpSub, 151000u, 2000u, 4u, 5u, 1u, 1u};
const kvo_EthIPv4_CtrlCfg_tst kCtrl = {1500u, TRUE};
const kvo_EthIPv4_CtrlCfg_tst* const kCtrls[6] = {&kCtrl, &kCtrl, &kCtrl, &kCtrl, &kCtrl, &kCtrl};
const kvo_EthIPv4_Config_to kIPv4 = {kCtrls};
const kvo_EthIcmp_SubConfig_to kIcmpSub[3] = {};
const kvo_EthIcmp_Config_to kIcmp = {kIcmpSub, nullptr, 1u};
const TcpIp_LocalAddrConfig_to kLocal[3] = {
    {TCPIP_AF_INET, TCPIP_UNICAST, &currAddr[0], kDhcpThenStatic, &staticAddr[0], 0u, 0u, 2u},
    {TCPIP_AF_INET, TCPIP_MULTICAST, &currAddr[1], kManualStatic, &staticAddr[1], 0u, 0u, 1u},
    {TCPIP_AF_INET, TCPIP_MULTICAST, &currAddr[2], kManualStatic, &staticAddr[2], 0u, 0u, 1u},
};
}  // namespace

extern "C" const TcpIp_ConfigType TcpIp_ConfigSet = {nullptr, nullptr, &kIPv4, &kArp, nullptr,
                                                     nullptr, &kIcmp,  kLocal, 3u};
