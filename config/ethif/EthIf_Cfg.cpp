// The Ethernet interface's tables of this ECU.
#include "EthIf_Cfg.h"

#include "TcpIp.h"

namespace {
// The interface's writable state lives in these private arrays, which start zeroed; the const
// EthIf_CtrlState carries pointers to them, and EthIf_ConfigSet leads to it and to the two const
// tables.
EthIf_EthCtrlStateType ethCtrlState[ETHIF_NUM_ETH_CTRL];
uint8 trcvInitFlg[ETHIF_NUM_TRCV];
// Sized per controller, not per transceiver, as six controllers share transceiver 0.
EthIf_TrcvStateType trcvLinkState[ETHIF_NUM_CTRL];
Eth_ModeType ctrlMode[ETHIF_NUM_CTRL];
}  // namespace

extern "C" {
const EthIf_ControllerConfig_tst EthIf_ControllerConfig[ETHIF_NUM_CTRL] = {
    // VLAN id, MTU, driver controller, transceiver
    {82u, 1450u, 0u, 0u},
    {ETHIF_VLAN_UNTAGGED, 1450u, 0u, 0u},
    {73u, 1450u, 0u, 0u},
    {1u, 1500u, 0u, 0u},
    {3u, 1500u, 0u, 0u},
    {2u, 1500u, 0u, 0u},
};

// Both rows name the same receive function, so the stack gets IPv4 and ARP through one entry.
const EthIf_FrameOwnerConfig_tst EthIf_FrameOwnerConfig[ETHIF_NUM_FRAME_OWNERS] = {
    {0x0800u, TcpIp_RxIndication, nullptr},  // IPv4
    {0x0806u, TcpIp_RxIndication, nullptr},  // ARP
};

const EthIf_CtrlStateType_tst EthIf_CtrlState = {
    ethCtrlState, trcvInitFlg, trcvLinkState, ctrlMode,
    ETHIF_NUM_CTRL, ETHIF_NUM_ETH_CTRL, ETHIF_NUM_TRCV, ETHIF_NUM_FRAME_OWNERS,
};

const EthIf_ConfigType EthIf_ConfigSet = {EthIf_ControllerConfig, EthIf_FrameOwnerConfig, &EthIf_CtrlState};
}
