// This ECU's CAN transport protocol configuration: four channels, six
// received and four sent SDUs, all with normal addressing on classic frames.
#pragma once

#include "CanTp_Types.h"

#define CANTP_NUM_CHANNELS 4u
#define CANTP_NUM_RX_PDUS 6u
#define CANTP_NUM_TX_PDUS 4u
#define CANTP_NUM_RX_SDUS 6u
#define CANTP_NUM_TX_SDUS 4u
// Confirmation slots kept (CANTP_NUM_TX_PDUS of them are used).
#define CANTP_NUM_CONFIRMATION_SLOTS 8u

extern "C" {
extern const CanTp_RxPduType CanTp_RxPdu[CANTP_NUM_RX_PDUS];
extern const CanTp_RxSduType CanTp_RxSdu[CANTP_NUM_RX_SDUS];
extern const CanTp_TxSduType CanTp_TxSdu[CANTP_NUM_TX_SDUS];
extern const CanTp_TimeOutStructType CanTp_TimeOut[5];
extern const CanTp_ParamStructType CanTp_Param[3];
extern const CanTp_ConfigType CanTp_Config;
}
