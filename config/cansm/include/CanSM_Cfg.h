// This ECU's CAN state manager configuration: three CAN networks, one
// controller each, no transceiver, no partial networking.
#pragma once

#include "CanSM.h"
#include "Dem_Types.h"

#define CANSM_NUM_NETWORKS 3u
#define CANSM_NUM_CONTROLLERS 3u
// Dem event id of a network without a bus-off event.
#define CANSM_NO_DEM_EVENT 0xFFFFu
// Transceiver id of a network without a transceiver.
#define CANSM_NO_TRANSCEIVER 255u

typedef struct {
  Dem_EventIdType busoffErrID;
  uint16 borTimeL1_u16;
  uint16 borTimeL2_u16;
  uint16 borTimeTxEnsured_u16;
  uint8 trcv_hndle_u8;
  uint8 cntrl_startidx_u8;
  uint8 cntrl_endidx_u8;
  uint8 borCntL1L2_u8;
  NetworkHandleType comM_channelId;
  boolean borTxConf;
} CanSM_NetworkConf_t;

extern "C" {
extern const CanSM_NetworkConf_t CanSM_NetworkConf_a[CANSM_NUM_NETWORKS];
extern const NetworkHandleType CanSM_NetworkIndex_a[CANSM_NUM_NETWORKS];
extern const uint8 CanSM_ControllerConf_a[CANSM_NUM_CONTROLLERS];
extern const boolean CanSM_Network_TrcvConfigd_a[CANSM_NUM_NETWORKS];
extern const boolean CanSM_Network_PN_Supported_a[CANSM_NUM_NETWORKS];
}
