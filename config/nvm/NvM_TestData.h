// NVRAM block 15, the test data behind the diagnostic data identifier
// 0xFD00: its permanent RAM block and ROM default. Also declares the RTE's
// job-finished callbacks of the test layer's blocks 45 to 50, as the block
// table names them (the test layer's RAM blocks are in TestLayer.h).
#pragma once

#include "NvM_Cfg.h"
#include "TestLayer.h"

#define NVM_TEST_DATA_SIZE 80u

extern "C" {
extern uint8 RamMirror_NVMWriteData[NVM_TEST_DATA_SIZE];
extern const uint8 NvmTestDataDefault[NVM_TEST_DATA_SIZE];
Std_ReturnType Rte_Call_NvM_SBTLwiRte_NvM_Block1_Byte1_Finished_JobFinished(uint8 ServiceId, NvM_RequestResultType JobResult);
Std_ReturnType Rte_Call_NvM_SBTLwiRte_NvM_Block2_Byte2_Finished_JobFinished(uint8 ServiceId, NvM_RequestResultType JobResult);
Std_ReturnType Rte_Call_NvM_SBTLwiRte_NvM_Block3_Byte4_Finished_JobFinished(uint8 ServiceId, NvM_RequestResultType JobResult);
Std_ReturnType Rte_Call_NvM_SBTLwiRte_NvM_Block4_MaxSectorSize_Finished_JobFinished(uint8 ServiceId, NvM_RequestResultType JobResult);
Std_ReturnType Rte_Call_NvM_SBTLwiRte_NvM_Block_Dataset_Finished_JobFinished(uint8 ServiceId, NvM_RequestResultType JobResult);
Std_ReturnType Rte_Call_NvM_SBTLwiRte_NvM_Block_Redundant_Finished_JobFinished(uint8 ServiceId, NvM_RequestResultType JobResult);
}
