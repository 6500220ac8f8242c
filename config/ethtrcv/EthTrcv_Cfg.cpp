// The Ethernet transceiver driver's tables of this ECU.
#include "EthTrcv_Cfg.h"

extern "C" {
const EthTrcv_Cfg_TrcvInit_tst EthTrcv_Cfg_TrcvInit_ast[ETHTRCV_NUM_TRCV] = {
    // index, first set, highest index, callout row, callout index, preamble suppression
    {0u, 0u, 0u, 0u, 0u, TRUE},
};

const EthTrcv_Cfg_CfgInit_tst EthTrcv_Cfg_CfgInit_ast[ETHTRCV_NUM_CFGSETS] = {
    // PHY type 4: no PHY. Set 1 is configured but never selected.
    {4u, 0u, 0u, 31u, ETHTRCV_PRV_AUTONEG_ENABLED, ETHTRCV_DUPLEX_MODE_FULL, ETHTRCV_BAUD_RATE_100MBIT, 0u, 2u},
    {4u, 0u, 0u, 0u, ETHTRCV_PRV_AUTONEG_ENABLED, ETHTRCV_DUPLEX_MODE_FULL, ETHTRCV_BAUD_RATE_100MBIT, 0u, 2u},
};

const EthTrcv_Cfg_CfgData_tst EthTrcv_Cfg_CfgData_ast[ETHTRCV_NUM_SEQ_ROWS] = {
    // step, time, data, address, command, transceiver, sync
    {nullptr, 0u, 0u, 0u, ETHTRCV_PRV_MII_COMMAND_IGNORE, 0u, ETHTRCV_DRV_SYNC},  // init start
    {EthTrcv_Prv_CheckForNextInit, 0u, 0u, 0u, ETHTRCV_PRV_MII_COMMAND_END, 0u, ETHTRCV_DRV_SYNC},
    {EthTrcv_Prv_Fct_CheckExec, 0u, 0u, 0u, ETHTRCV_PRV_MII_COMMAND_END, 0u, ETHTRCV_DRV_SYNC},  // main start
    {EthTrcv_Prv_Fct_GetModeNoPhy, 0u, 0u, 0u, ETHTRCV_PRV_MII_COMMAND_IGNORE, 0u, ETHTRCV_DRV_SYNC},
    {nullptr, 0u, 0u, 0u, ETHTRCV_PRV_MII_COMMAND_END, 0u, ETHTRCV_DRV_ASYNC},
};

const EthTrcv_CddCallouts_tst EthTrcv_CddCallouts_ast[1] = {
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};

const EthTrcv_ConfigType EthTrcv_Config = {ETHTRCV_NUM_TRCV, 1u, 4u, EthTrcv_Cfg_TrcvInit_ast,
                                           EthTrcv_Cfg_CfgInit_ast};
}
