// The DoIP configuration of this ECU: five connections (three UDP, two TCP),
// three testers with their routing activations and channels, the user
// callbacks reached through the RTE, and the entity and group ids.
#include "DoIP_ConfigTypes.h"
#include "Rte_DoIP.h"

namespace {

// The two project activation types take read-only response data; the
// table's callback type lets the test layer's type write its response.
Std_ReturnType TarvoAuthentication(boolean* allowed, const uint8* req, uint8* res) {
  return Rte_Call_DoIP_CBDoIPRoutingActivation_TarvoRoutingActivation_RoutingActivationAuthentication(allowed, req,
                                                                                                       res);
}
Std_ReturnType TarvoConfirmation(boolean* allowed, const uint8* req, uint8* res) {
  return Rte_Call_DoIP_CBDoIPRoutingActivation_TarvoRoutingActivation_RoutingActivationConfirmation(allowed, req,
                                                                                                     res);
}
Std_ReturnType KestrumAuthentication(boolean* allowed, const uint8* req, uint8* res) {
  return Rte_Call_DoIP_CBDoIPRoutingActivation_KestrumRoutingActivation_RoutingActivationAuthentication(allowed,
                                                                                                         req, res);
}
Std_ReturnType KestrumConfirmation(boolean* allowed, const uint8* req, uint8* res) {
  return Rte_Call_DoIP_CBDoIPRoutingActivation_KestrumRoutingActivation_RoutingActivationConfirmation(allowed, req,
                                                                                                       res);
}

// Connection index = the socket adaptor's upper-layer handle of its PDUs.
// 0: UDP on socket connection 3 (192.168.10.25:13500); 1: UDP on socket
// connection 2 (the announcement destination); 2: UDP on socket connection 4
// (any remote); 3, 4: TCP on socket connections 0 and 1.
const DoIP_Type_Cfg_Connection kConn[] = {
    {2u, FALSE}, {4u, FALSE}, {3u, TRUE}, {0u, FALSE}, {1u, FALSE},
};

const DoIP_Type_Cfg_RoutingActivationAuthentication kRaAuth[] = {
    {nullptr, 0u, 0u},
    {TarvoAuthentication, 1u, 1u},
    {KestrumAuthentication, 1u, 1u},
    {Rte_Call_DoIP_CBDoIPRoutingActivation_ZURURoutingActivation_RoutingActivationAuthentication, 1u, 1u},
};

const DoIP_Type_Cfg_RoutingActivationConfirmation kRaConf[] = {
    {nullptr, 0u, 0u},
    {TarvoConfirmation, 1u, 1u},
    {KestrumConfirmation, 2u, 2u},
    {Rte_Call_DoIP_CBDoIPRoutingActivation_ZURURoutingActivation_RoutingActivationConfirmation, 1u, 1u},
};

const DoIP_Type_Cfg_RoutingActivation kRa[] = {
    {0x01u, 0u, 2u, 1u, 1u},
    {0x02u, 2u, 2u, 2u, 2u},
    {0xFFu, 4u, 1u, 3u, 3u},
};

const DoIP_Type_Cfg_TargetAddressJumpTable kTargetAddressJT[] = {
    {0xFFF1u}, {0xFFF2u}, {0xFFF1u}, {0xFFF2u}, {0x0F00u},
};

const DoIP_Type_Cfg_Tester kTester[] = {
    {0x0001u, 1u, 0u, 1u},
    {0x0002u, 2u, 1u, 1u},
    {0x0E00u, 1u, 2u, 1u},
};

const DoIP_Type_Cfg_RoutingActivationJumpTable kRaJT[] = {{0u}, {1u}, {2u}};

const DoIP_Type_Cfg_Channel kChannel[] = {
    {0u, 0u, 0u, 0u, TRUE, 0xFFF1u, 0u},
    {1u, 1u, 2u, 2u, TRUE, 0x0F00u, 2u},
    {2u, 2u, 1u, 1u, TRUE, 0xFFF2u, 1u},
};

}  // namespace

extern "C" const DoIP_ConfigType DoIP_ConfigParam_cs = {
    kConn,
    kRaAuth,
    kRaConf,
    kRa,
    kTargetAddressJT,
    kTester,
    kRaJT,
    kChannel,
    Rte_Call_DoIP_CBGetGID_GetGID,
    Rte_Call_DoIP_CBGetPowerMode_GetPowerMode,
    Rte_Call_DoIP_CBTriggerGIDSynchronization_TriggerGIDSynchronization,
    {0x00u, 0x00u, 0x00u, 0x00u, 0x00u, 0x01u},
    {0x55u, 0x55u, 0x55u, 0x55u, 0x55u, 0x55u},
    5u,
    3u,
    3u,
    3u,
};
