// The NVRAM manager: the services that other modules call.
#pragma once

#include "NvM_Types.h"

#define NVM_MODULE_ID 20u
#define NVM_INSTANCE_ID 0u

// Service ids (development errors, the active service, block callbacks).
#define NVM_SID_SET_DATA_INDEX 1u
#define NVM_SID_GET_DATA_INDEX 2u
#define NVM_SID_SET_BLOCK_PROTECTION 3u
#define NVM_SID_GET_ERROR_STATUS 4u
#define NVM_SID_SET_RAM_BLOCK_STATUS 5u
#define NVM_SID_READ_BLOCK 6u
#define NVM_SID_WRITE_BLOCK 7u
#define NVM_SID_RESTORE_BLOCK_DEFAULTS 8u
#define NVM_SID_ERASE_BLOCK 9u
#define NVM_SID_CANCEL_WRITE_ALL 10u
#define NVM_SID_INVALIDATE_NV_BLOCK 11u
#define NVM_SID_READ_ALL 12u
#define NVM_SID_WRITE_ALL 13u
#define NVM_SID_MAIN_FUNCTION 14u
#define NVM_SID_SET_BLOCK_LOCK_STATUS 19u
#define NVM_SID_VALIDATE_ALL 25u
#define NVM_SID_GET_MIGRATION_RESULT 239u
#define NVM_SID_SET_WRITE_ALL_TRIGGER 241u
#define NVM_SID_AUX_READ 246u
#define NVM_SID_WRITE_ALL_MAINTAIN 249u  // second write-all pass, shown as 13
#define NVM_SID_GET_BLOCK_ID 250u
#define NVM_SID_FIRST_INIT_ALL 251u
#define NVM_SID_GET_ACTIVE_SERVICE 252u
#define NVM_SID_GET_NV_BLOCK_LENGTH 253u
#define NVM_SID_GET_STATUS 255u

// Development errors.
#define NVM_E_PARAM_BLOCK_ID 0x0Au
#define NVM_E_PARAM_BLOCK_TYPE 0x0Bu
#define NVM_E_PARAM_BLOCK_DATA_IDX 0x0Cu
#define NVM_E_PARAM_ADDRESS 0x0Du
#define NVM_E_PARAM_DATA 0x0Eu
#define NVM_E_NOT_INITIALIZED 0x14u
#define NVM_E_BLOCK_PENDING 0x15u
#define NVM_E_BLOCK_CONFIG 0x18u
#define NVM_E_QUEUE_SERVICE 0xFBu
#define NVM_E_JOB_ID 0xFCu
#define NVM_E_JOB_RESULT 0xFDu

// Sticky production-error bits of NvM_Qx_stBlockErrors_au8.
#define NVM_QX_E_WRITE_PROTECTED 0x10u
#define NVM_QX_E_INTEGRITY_FAILED 0x20u
#define NVM_QX_E_REQ_FAILED 0x40u
#define NVM_QX_E_QUEUE_OVERFLOW 0x80u

typedef uint8 NvM_Qx_StatusType;
#define NVM_QX_STATUS_UNINIT 0u
#define NVM_QX_STATUS_IDLE 1u
#define NVM_QX_STATUS_BUSY 2u

typedef uint8 NvM_Qx_RequestType;
#define NvM_Qx_RequestType_NA_e 0u
#define NvM_Qx_RequestType_Multi_e 1u
#define NvM_Qx_RequestType_Single_e 2u

typedef uint8 NvM_Qx_MigrationResult_ten;

extern "C" {
void NvM_Init(void);
// Multi-block requests: they only mark the blocks; the passes run in
// NvM_MainFunction and end with the multi-block callback.
void NvM_ReadAll(void);
void NvM_WriteAll(void);
void NvM_CancelWriteAll(void);
void NvM_Qx_FirstInitAll(void);
void NvM_ValidateAll(void);
// Cyclic work, called from the OS task bodies and the start-up loop.
void NvM_MainFunction(void);

Std_ReturnType NvM_ReadBlock(NvM_BlockIdType BlockId, void* NvM_DstPtr);
Std_ReturnType NvM_WriteBlock(NvM_BlockIdType BlockId, const void* NvM_SrcPtr);
Std_ReturnType NvM_RestoreBlockDefaults(NvM_BlockIdType BlockId, void* NvM_DstPtr);
Std_ReturnType NvM_EraseNvBlock(NvM_BlockIdType BlockId);
Std_ReturnType NvM_InvalidateNvBlock(NvM_BlockIdType BlockId);
// Marks a block's RAM copy as changed, so that the next write-all stores it.
Std_ReturnType NvM_SetRamBlockStatus(NvM_BlockIdType BlockId, boolean BlockChanged);
Std_ReturnType NvM_SetBlockProtection(NvM_BlockIdType BlockId, boolean ProtectionEnabled);
void NvM_SetBlockLockStatus(NvM_BlockIdType BlockId, boolean BlockLocked);
Std_ReturnType NvM_SetDataIndex(NvM_BlockIdType BlockId, uint8 DataIndex);
Std_ReturnType NvM_GetDataIndex(NvM_BlockIdType BlockId, uint8* DataIndexPtr);
Std_ReturnType NvM_GetErrorStatus(NvM_BlockIdType BlockId, NvM_RequestResultType* RequestResultPtr);
Std_ReturnType NvM_Qx_SetWriteAllTrigger(NvM_BlockIdType BlockId, boolean WriteAllTrigger);
Std_ReturnType NvM_Qx_GetStatus(NvM_Qx_StatusType* StatusPtr);
Std_ReturnType NvM_Qx_GetActiveService(uint8* ServiceIdPtr);
NvM_Qx_RequestType NvM_Qx_GetRequestType(void);
Std_ReturnType NvM_Qx_GetBlockId(uint16 PersistentId, NvM_BlockIdType* BlockIdPtr);
Std_ReturnType NvM_Qx_GetNvBlockLength(NvM_BlockIdType BlockId, uint16* NvBlockLengthPtr);
Std_ReturnType NvM_Qx_GetMigrationResult(NvM_BlockIdType BlockId, NvM_Qx_MigrationResult_ten* MigrationResultPtr);
NvM_BlockIdType NvM_Qx_GetBlockIdCausingLastDetError(void);

// The project's multi-block callback and the read-all flag it clears.
extern boolean NvM_Cfg_ReadAllPending;
void Nvm_TestMultiBlockCallback(uint8 ServiceId, NvM_RequestResultType JobResult);
}
