// The NVRAM manager: the services that other modules call.
#pragma once

#include "NvM_Types.h"

// Service id of the multi-block read of all blocks.
#define NVM_SID_READ_ALL 12u

extern "C" {
void NvM_Init(void);
// Queues the multi-block read; the job runs in NvM_MainFunction and its end
// calls the multi-block callback with NVM_SID_READ_ALL.
void NvM_ReadAll(void);
// Queues the multi-block write of all changed blocks (the shutdown sequence).
void NvM_WriteAll(void);
// Cyclic work, called from the OS task bodies.
void NvM_MainFunction(void);
// Marks a block's RAM copy as changed, so that the next write-all stores it.
Std_ReturnType NvM_SetRamBlockStatus(NvM_BlockIdType BlockId, boolean BlockChanged);

// The project's multi-block callback and the read-all flag it clears.
extern boolean NvM_Cfg_ReadAllPending;
void Nvm_TestMultiBlockCallback(uint8 ServiceId, NvM_RequestResultType JobResult);
}
