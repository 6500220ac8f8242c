// The FlexRay interface's configuration of this ECU: one cluster (0) with
// controller 0 on channel A, its frames and I-PDUs.
#pragma once

#include "FrIf_Types.h"

#define FRIF_NUM_FRAMES 45u
#define FRIF_NUM_PDUSPERFRAME 68u
#define FRIF_FIRST_RX_PDUSPERFRAME 36u  // rows below belong to transmit frames
#define FRIF_NUM_TX_IPDUS 31u
#define FRIF_NUM_RX_IPDUS 26u
#define FRIF_NUM_TX_CALLBACKS 4u
#define FRIF_NUM_TXTRIGG_CALLBACKS 3u
#define FRIF_NUM_RX_CALLBACKS 6u
#define FRIF_NUM_PAD_UPDATEBIT 11u
#define FRIF_NUM_CTRL 1u
#define FRIF_NUM_CLST 1u
#define FRIF_NUM_ABS_TIMERS 1u
#define FRIF_CLST_CHANNEL FR_CHANNEL_A
#define FRIF_MACROTICKS_PER_CYCLE 5000u
#define FRIF_MACROTICK_DURATION_NS 1000u
#define FRIF_CYCLE_LENGTH_NS 5000000u
#define FRIF_NUM_JOBS 128u
#define FRIF_JOB_MAX_DEVIATION 500u  // macroticks between a job's plan and its run

extern "C" {
extern const FrIf_ConfigType FrIf_PbCfg_as[1];
extern Fr_Buffer_t FrIf_FrmBuffer_as[FRIF_NUM_FRAMES];
extern const FrIf_FrameConfig_t FrIf_FrameConfig_a[FRIF_NUM_FRAMES];
extern const FrIf_PDUsperFrameConfig_t FrIf_PDUsperFrameConfig_as[FRIF_NUM_PDUSPERFRAME];
extern const FrIf_TxIPDUConfig_t FrIf_TxIPDUConfig_as[FRIF_NUM_TX_IPDUS];
extern const FrIf_RxIPDUConfig_t FrIf_RxIPDUConfig_as[FRIF_NUM_RX_IPDUS];
extern const FrIf_TxConfCallback_t FrIf_TxCallbacks[FRIF_NUM_TX_CALLBACKS];
extern const FrIf_TxTriggCallback_t FrIf_TxTriggCallbacks[FRIF_NUM_TXTRIGG_CALLBACKS];
extern const FrIf_RxCallback_t FrIf_RxCallbacks[FRIF_NUM_RX_CALLBACKS];
extern const FrIf_JobList_t FrIf_JobList_as[FRIF_NUM_JOBS];
extern const FrIf_PaddingUnusedBit_t FrIf_PadUpdateBit_a[FRIF_NUM_PAD_UPDATEBIT];
}
