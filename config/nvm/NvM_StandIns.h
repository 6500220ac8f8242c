// What the NVRAM blocks' owners that are not built yet give the NVRAM
// manager: the test layer's RAM blocks and job-finished callbacks, block 15's
// RAM block and defaults.
#pragma once

#include "NvM_Cfg.h"

#define NVM_TEST_DATA_SIZE 80u

extern "C" {
extern uint8 SBTLwiRte_NvM_RamBlock1_Byte1[1];
extern uint8 SBTLwiRte_NvM_RamBlock2_Byte2[2];
extern uint8 SBTLwiRte_NvM_RamBlock3_Byte4[4];
extern uint8 SBTLwiRte_NvM_RamBlock4_maxSectorSize[2050];
extern uint8 SBTLwiRte_NvM_Block_Redundant[2];
extern uint8 RamMirror_NVMWriteData[NVM_TEST_DATA_SIZE];
extern const uint8 NvmTestDataDefault[NVM_TEST_DATA_SIZE];
Std_ReturnType Rte_Call_NvM_SBTLwiRte_NvM_Block1_Byte1_Finished_JobFinished(uint8 ServiceId, NvM_RequestResultType JobResult);
Std_ReturnType Rte_Call_NvM_SBTLwiRte_NvM_Block2_Byte2_Finished_JobFinished(uint8 ServiceId, NvM_RequestResultType JobResult);
Std_ReturnType Rte_Call_NvM_SBTLwiRte_NvM_Block3_Byte4_Finished_JobFinished(uint8 ServiceId, NvM_RequestResultType JobResult);
Std_ReturnType Rte_Call_NvM_SBTLwiRte_NvM_Block4_MaxSectorSize_Finished_JobFinished(uint8 ServiceId, NvM_RequestResultType JobResult);
Std_ReturnType Rte_Call_NvM_SBTLwiRte_NvM_Block_Dataset_Finished_JobFinished(uint8 ServiceId, NvM_RequestResultType JobResult);
Std_ReturnType Rte_Call_NvM_SBTLwiRte_NvM_Block_Redundant_Finished_JobFinished(uint8 ServiceId, NvM_RequestResultType JobResult);
}
