// This ECU's Ethernet transceiver: one PHY-less link on driver controller 0.
#pragma once

#include "EthTrcv.h"

// The counts are the array bounds in EthTrcv_Cfg.cpp, so they change together with the rows: a
// count that is too high leaves zeroed rows without a compile error.
#define ETHTRCV_NUM_TRCV 1u
#define ETHTRCV_NUM_CFGSETS 2u
#define ETHTRCV_NUM_SEQ_ROWS 5u

extern "C" {
extern const EthTrcv_Cfg_TrcvInit_tst EthTrcv_Cfg_TrcvInit_ast[ETHTRCV_NUM_TRCV];
extern const EthTrcv_Cfg_CfgInit_tst EthTrcv_Cfg_CfgInit_ast[ETHTRCV_NUM_CFGSETS];
extern const EthTrcv_Cfg_CfgData_tst EthTrcv_Cfg_CfgData_ast[ETHTRCV_NUM_SEQ_ROWS];
extern const EthTrcv_CddCallouts_tst EthTrcv_CddCallouts_ast[1];
extern const EthTrcv_ConfigType EthTrcv_Config;
}
