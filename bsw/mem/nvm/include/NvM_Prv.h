// The NVRAM manager's run-time state, visible to tests and tools by name.
#pragma once

#include "MemIf_Types.h"
#include "NvM_Cfg.h"

// The order matters: NvM_MainFunction treats a value above the last one as corrupt and falls back
// to NOT_INIT, and NvM_Qx_GetRequestType tests a range.
typedef uint8 NvM_Prv_Activities_ten;
#define NVM_PRV_ACTIVITY_NOT_INIT 0u
#define NVM_PRV_ACTIVITY_IDLE 1u
#define NVM_PRV_ACTIVITY_ARBITRATE 2u
#define NVM_PRV_ACTIVITY_JOB_START 3u
#define NVM_PRV_ACTIVITY_POLL_RESULT 4u
#define NVM_PRV_ACTIVITY_RESULT_EVAL 5u

typedef uint8 NvM_Prv_JobIds_ten;
#define NVM_PRV_JOB_ID_IDLE 0u
#define NVM_PRV_JOB_ID_READ 1u
#define NVM_PRV_JOB_ID_WRITE 2u
#define NVM_PRV_JOB_ID_INVALIDATE 3u
#define NVM_PRV_JOB_ID_ERASE 4u
#define NVM_PRV_JOB_ID_RESTORE 5u
#define NVM_PRV_JOB_ID_MAINTAIN 6u
#define NVM_PRV_JOB_ID_VALIDATE 7u

// RAM-block status bits.
#define NVM_PRV_BLOCK_STATE_RAM_VALID 0x01u
// A write-all takes a selected block when this bit and RAM_VALID are both set, or when the trigger
// bit is set.
#define NVM_PRV_BLOCK_STATE_RAM_CHANGED 0x02u
#define NVM_PRV_BLOCK_STATE_WRITE_ALL_TRIGGER 0x04u
#define NVM_PRV_BLOCK_STATE_WRITE_PROT 0x08u

// Pending-request bits (block 0: pending multi-block requests).
#define NVM_PRV_REQ_READ_ALL 0x0001u
#define NVM_PRV_REQ_WRITE_ALL 0x0004u
#define NVM_PRV_REQ_FIRST_INIT_ALL 0x0008u
#define NVM_PRV_REQ_MAINTAIN 0x0010u
#define NVM_PRV_REQ_VALIDATE_ALL 0x0040u
#define NVM_PRV_REQ_READ 0x0100u
#define NVM_PRV_REQ_WRITE 0x0200u
#define NVM_PRV_REQ_RESTORE 0x0400u
#define NVM_PRV_REQ_INVALIDATE 0x0800u
#define NVM_PRV_REQ_ERASE 0x1000u
// The five single-request bits together: 0x0100 + 0x0200 + 0x0400 + 0x0800 + 0x1000 = 0x1F00.
#define NVM_PRV_REQ_SINGLE 0x1F00u

// One slot stays empty to tell a full queue from an empty one, so 10 requests fit here and 1 in
// the immediate queue.
#define NVM_PRV_STD_QUEUE_SIZE 11u
#define NVM_PRV_IMM_QUEUE_SIZE 2u

typedef struct {
  uint8* BlockData_pu8;
  NvM_BlockIdType idBlock_u16;
  uint8 idService_u8;
} NvM_Prv_BlockQueueEntry_tst;

typedef struct {
  boolean isInitialized_rAM_b;
  NvM_Prv_Activities_ten Activity_rAMwM_en;
  uint8 idActiveService_rAMwM_u8;
  uint8 idLastDetErrorService_wAM_u8;
  uint8 idLastDetError_wAM_u8;
  NvM_Prv_JobIds_ten idActiveJob_rMwM_en;
  // Selects the descriptor, while the Admin id below selects the entries of the state arrays; 0 in
  // both means no active block.
  NvM_BlockIdType idActiveBlockCfg_rMwM_u16;
  NvM_BlockIdType idActiveBlockAdmin_rAMwM_u16;
  uint8 idxActiveDataset_rMwM_u8;
  uint8* adrActiveRamBlock_rMwM_pu8;
  MemIf_JobResultType stActiveJobResult_rMwM_en;
  boolean isMultiBlockActive_rAMwM_b;
  // TRUE while an immediate write runs between two blocks of a pass; idSuspendedService_rMwM_u8
  // then keeps the service of the pass.
  boolean isMultiBlockServiceSuspended_rMwM_b;
  // The block last tried in the pass; Arbitrate increments it before use.
  NvM_BlockIdType idActiveBlockMulti_rMwM_u16;
  uint8 idSuspendedService_rMwM_u8;
  NvM_RequestResultType stFinalMultiBlockResult_rMwM_u8;
  // Set by NvM_CancelWriteAll and consumed by EndPass, which then reports NVM_REQ_CANCELED.
  boolean isWriteAllCanceled_rMwAM_b;
  uint8 cntrMirrorOperations_rMwM_u8;
} NvM_Prv_MainStates_tst;

extern "C" {
extern NvM_Prv_MainStates_tst NvM_Prv_Main_st;
extern uint8 NvM_Prv_stBlock_rAwAM_au8[NVM_CFG_NUM_BLOCKS];
extern uint16 NvM_Prv_stRequests_rAMwAM_au16[NVM_CFG_NUM_BLOCKS];
// Entry 0 holds the result of the last multi-block request.
extern NvM_RequestResultType NvM_Prv_stRequestResult_rAwAM_au8[NVM_CFG_NUM_BLOCKS];
extern uint8 NvM_Prv_idxDataSet_rAMwA_au8[NVM_CFG_NUM_BLOCKS];
extern uint8 NvM_Qx_stBlockErrors_au8[NVM_CFG_NUM_BLOCKS];
extern NvM_BlockIdType NvM_Prv_idBlockCausingLastDetError_uo;
extern NvM_Prv_BlockQueueEntry_tst NvM_Prv_StdRequestQueue_ast[NVM_PRV_STD_QUEUE_SIZE];
extern uint16 NvM_Prv_idxBlockStdQueueHead_rAwA_u16;
extern uint16 NvM_Prv_idxBlockStdQueueTail_rAMwM_u16;
extern uint8 NvM_Prv_nrFreeStdQueueEntries_wAwM_u8;
// Lowest free count since NvM_Init.
extern uint8 NvM_Qx_minNrFreeStdQueueEntries_u8;
extern NvM_Prv_BlockQueueEntry_tst NvM_Prv_ImmRequestQueue_ast[NVM_PRV_IMM_QUEUE_SIZE];
extern uint16 NvM_Prv_idxBlockImmQueueHead_rAwA_u16;
extern uint16 NvM_Prv_idxBlockImmQueueTail_rAMwM_u16;
extern uint8 NvM_Prv_nrFreeImmQueueEntries_wAwM_u8;
extern uint8 NvM_Qx_minNrFreeImmQueueEntries_u8;
extern NvM_Qx_MigrationResult_ten NvM_Prv_AuxMigrationResult;
}
