// The FlexRay interface's configuration types: frames, the placements of
// I-PDUs inside frames, transmit and receive I-PDUs and the callback tables.
#pragma once

#include "ComStack_Types.h"
#include "Fr_GeneralTypes.h"
#include "Std_Types.h"

// The post-build root. It carries only the production-error ids of the
// cluster, all zero: the services work from the constant tables.
struct FrIf_ConfigType_s {
  uint16 FrIf_ClstDemEventId_u16;
  uint16 FrIf_CtrlDemEventId_u16;
};
typedef struct FrIf_ConfigType_s FrIf_ConfigType;

// Per-frame buffer record.
typedef struct {
  uint8 new_u8;         // 1: the data buffer holds data not yet handed to the driver
  uint8 payloadlen_u8;  // bytes to hand to the driver
  uint8 Pad_Byte1;
  uint8 Pad_Byte2;
} Fr_Buffer_t;

// A frame's one-bit properties, bit 0 first.
typedef struct {
  uint32 mbi_b : 1;
  uint32 txm_b : 1;  // transmission mode
  uint32 nme_b : 1;  // carries the network-management vector
  uint32 cfg_b : 1;  // 1: transmit frame, 0: receive frame
  uint32 chb_b : 1;  // channel B
  uint32 cha_b : 1;  // channel A
  uint32 adl_b : 1;  // payload length follows the transmitted I-PDU
  uint32 nmd_b : 1;  // I-PDUs are fetched even without a pending request
} FrIf_FrameBits_t;

typedef struct {
  uint8* buffer_pau8;
  Fr_Buffer_t* FrmBuff_ps;
  uint16 dp_u16;  // data pointer in the controller's message memory, in words
  uint16 fid_u16;  // slot
  uint16 idxstart_pdusperframe;  // first and last placement row (inclusive)
  uint16 idxend_pdusperframe;
  FrIf_FrameBits_t bufferBits;
  uint16 index_u8;  // the frame's own position, the LPdu index of the driver
  uint16 lpduId_u16;  // frame-triggering id, key of FrIf_FrameTriggeringLookUp
  uint8 cyc_u8;  // cycle filter: repetition + base cycle
  uint8 pl_bytes_u8;
} FrIf_FrameConfig_t;

// Placement of an I-PDU inside a frame.
typedef struct {
  uint16 indx_u16;
  sint16 ipdu_updatebit_offset_s16;  // bit of the update bit in the payload, -1: none
  uint16 indx_pduref_u16;  // transmit or receive I-PDU row, after the frame's direction
  uint8 frmref_u8;  // lpduId_u16 of the frame
  uint8 ipdu_offset;  // byte offset in the frame
} FrIf_PDUsperFrameConfig_t;

typedef void (*FrIf_TxSyncNotification_t)(void);
typedef void (*FrIf_TxConfCallback_t)(PduIdType TxPduId);
typedef Std_ReturnType (*FrIf_TxTriggCallback_t)(PduIdType TxPduId, PduInfoType* PduInfoPtr);
typedef void (*FrIf_RxCallback_t)(PduIdType RxPduId, const PduInfoType* PduInfoPtr);

typedef struct {
  FrIf_TxSyncNotification_t sync_txpdu_notification_pfn;
  uint16 ipduindx_u16;
  uint16 target_hndle_u16;  // id handed to the confirmation and trigger-transmit callbacks
  uint16 indx_pdufrmref_u16;  // the I-PDU's own placement row
  uint8 cnttrigglmt_u8;  // most pending transmit requests
  uint8 callbackIdx1_u8;  // FrIf_TxCallbacks, 0: none
  uint8 callbackIdx2_u8;  // FrIf_TxTriggCallbacks, 0: written directly by FrIf_Transmit
  uint8 pl_len_u8;
} FrIf_TxIPDUConfig_t;

typedef struct {
  uint16 ipduindx_u16;
  uint16 target_hndle_u16;
  uint8 callbackIdx1_u8;  // FrIf_RxCallbacks
  uint8 pl_len_u8;
} FrIf_RxIPDUConfig_t;

typedef struct {
  uint8 index_Frame_u8;
} FrIf_PaddingUnusedBit_t;

// One job of the job list: the frames it receives and transmits (frame
// numbers ended by FRIF_JOB_LIST_END) and when it runs.
#define FRIF_JOB_LIST_END 255u
typedef struct {
  const uint8* txfrmindx_job_ps;
  const uint8* txfrm_additional_idx_job_ps;
  const uint8* rxfrmindx_job_ps;
  uint16 macrotick_job_u16;
  uint8 indx_job_u8;
  uint8 cycle_job_u8;
} FrIf_JobList_t;
