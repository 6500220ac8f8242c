// The CAN state manager's tables of this ECU.
#include "CanSM_Cfg.h"

extern "C" {
const CanSM_NetworkConf_t CanSM_NetworkConf_a[CANSM_NUM_NETWORKS] = {
    // event, L1, L2, Tx ensured, transceiver, controllers, L1 count, channel, Tx confirmation
    {10u, 5u, 10u, 5u, CANSM_NO_TRANSCEIVER, 0u, 0u, 3u, 3u, TRUE},               // ComMChannel_CAN0
    {11u, 5u, 10u, 5u, CANSM_NO_TRANSCEIVER, 1u, 1u, 3u, 4u, TRUE},               // ComMChannel_CAN1
    {CANSM_NO_DEM_EVENT, 5u, 10u, 5u, CANSM_NO_TRANSCEIVER, 2u, 2u, 3u, 8u, FALSE},  // ComMChannel_J1939_Can0
};
const NetworkHandleType CanSM_NetworkIndex_a[CANSM_NUM_NETWORKS] = {3u, 4u, 8u};
const uint8 CanSM_ControllerConf_a[CANSM_NUM_CONTROLLERS] = {0u, 1u, 2u};
const boolean CanSM_Network_TrcvConfigd_a[CANSM_NUM_NETWORKS] = {FALSE, FALSE, FALSE};
const boolean CanSM_Network_PN_Supported_a[CANSM_NUM_NETWORKS] = {FALSE, FALSE, FALSE};
const CanSM_ConfigType CanSM_Config = {0u};
}
