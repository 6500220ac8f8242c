// A configuration beside this ECU's for the owner paths that its table does
// not use: a whole-frame owner and a transmit-confirmation callback, on two
// controllers (untagged and VLAN 73) of driver controller 0.
#include "EthIf_Cfg.h"
#include "EthIf_OwnersCfg.h"

namespace {
EthIf_EthCtrlStateType ethCtrlState[1];
uint8 trcvInitFlg[1];
EthIf_TrcvStateType trcvLinkState[2];
Eth_ModeType ctrlMode[2];
const EthIf_ControllerConfig_tst controllers[2] = {
    {ETHIF_VLAN_UNTAGGED, 1500u, 0u, 0u},
    {73u, 1500u, 0u, 0u},
};
}  // namespace

std::vector<OwnerCall> ownerCalls;

extern "C" {
const EthIf_FrameOwnerConfig_tst EthIf_FrameOwnerConfig[ETHIF_NUM_FRAME_OWNERS] = {
    {0x88B5u,
     [](uint8 c, Eth_FrameType t, boolean, uint8*, uint8* d, uint16 l) { ownerCalls.push_back({"rx", c, t, d, l}); },
     nullptr},
    {0x0806u, [](uint8, Eth_FrameType, boolean, uint8*, uint8*, uint16) {},
     [](uint8 c, uint8 b) { ownerCalls.push_back({"conf", c, b, nullptr, 0u}); }},
};
const EthIf_CtrlStateType_tst EthIf_CtrlState = {ethCtrlState, trcvInitFlg, trcvLinkState, ctrlMode, 2u, 1u, 1u, 2u};
const EthIf_ConfigType EthIf_ConfigSet = {controllers, EthIf_FrameOwnerConfig, &EthIf_CtrlState};
}
