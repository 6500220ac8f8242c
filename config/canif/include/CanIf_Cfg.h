// This ECU's CAN interface configuration: the transmit and receive L-PDUs,
// the receive handles and ranges, the buffer groups and the callbacks. The
// module uses the tables and bounds below directly.
#pragma once

#include "CanIf_Types.h"

#define CANIF_CFG_NUM_TX_PDUS 68u         // 64 static, then 4 dynamic
#define CANIF_CFG_NUM_STATIC_TX_PDUS 64u
#define CANIF_CFG_NUM_DYNAMIC_TX_PDUS 4u
#define CANIF_CFG_NUM_RX_PDUS 82u
#define CANIF_CFG_NUM_HRHS 50u
#define CANIF_CFG_NUM_RANGES 34u
#define CANIF_CFG_NUM_CONTROLLERS 3u
#define CANIF_CFG_TX_BUFFER_SIZE 238u
#define CANIF_CFG_NUM_BUFFER_GROUPS 4u
#define CANIF_CFG_NUM_TRCVS 1u
#define CANIF_CFG_NUM_TX_CBKS 2u
#define CANIF_CFG_NUM_RX_CBKS 2u
#define CANIF_CFG_NO_TRCV 255u

extern "C" {
extern const CanIf_ConfigType CanIfInitCfg_0;
extern const CanIf_TxPduInfo CanIf_TxPduConfig_0[CANIF_CFG_NUM_TX_PDUS];
extern const CanIf_RxPduConfigType CanIf_RxPduConfig_0[CANIF_CFG_NUM_RX_PDUS];
extern const CanIf_HrhConfigType CanIf_HrhConfig_0[CANIF_CFG_NUM_HRHS];
extern const CanIf_RxPduCanIdRangeConfigType CanIf_RxPduCanIdRangeConfig_0[CANIF_CFG_NUM_RANGES];
extern const CanIf_TxCbkType CanIf_TxCbk_0[CANIF_CFG_NUM_TX_CBKS];
extern const CanIf_RxCbkType CanIf_RxCbk_0[CANIF_CFG_NUM_RX_CBKS];
extern const CanIf_CallbackFuncType CanIf_Callback;
extern const uint8 CanIf_Trcv_LUT[CANIF_CFG_NUM_TRCVS];
extern const CanIf_WakeupLUT_Type CanIf_Wakeup_LUT_0[CANIF_CFG_NUM_CONTROLLERS];
}
