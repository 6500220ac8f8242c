// The Ethernet state manager's networks of this ECU: each has the TCP/IP
// stack as its only user (no link callback), no link-loss event and
// transceiver 0; the communication manager names them by its channels.
#include "EthSM_Cfg.h"

namespace {
const EthSM_NetworkUserConfig_tst kTcpIpUser[1] = {{nullptr, ETHSM_USER_TCPIP}};
}  // namespace

extern "C" {
const EthSM_ConfigType EthSM_NetConfig[ETHSM_NUM_NETWORKS] = {
    // users, event, transceiver, communication-manager channel, number of users
    {kTcpIpUser, 0u, 0u, 10u, 1u},
    {kTcpIpUser, 0u, 0u, 5u, 1u},
    {kTcpIpUser, 0u, 0u, 6u, 1u},
    {kTcpIpUser, 0u, 0u, 0u, 1u},
    {kTcpIpUser, 0u, 0u, 1u, 1u},
    {kTcpIpUser, 0u, 0u, 2u, 1u},
};
}
