// Stand-ins for the owners of NVRAM blocks that are not built yet (the test
// layer, the Dcm's data identifier 0xFD00 and the Dem's NVRAM handling). They
// give the RAM blocks and defaults; the callbacks accept every job and the
// Dem's mirror callbacks copy nothing.
#include "NvM_StandIns.h"

#define NVM_STANDIN_JOB_FINISHED(name) \
  Std_ReturnType Rte_Call_NvM_SBTLwiRte_NvM_##name##_Finished_JobFinished(uint8, NvM_RequestResultType) { return E_OK; }
#define NVM_STANDIN_MIRROR(name) \
  Std_ReturnType name(void*) { return E_OK; }

extern "C" {

uint8 SBTLwiRte_NvM_RamBlock1_Byte1[1];
uint8 SBTLwiRte_NvM_RamBlock2_Byte2[2];
uint8 SBTLwiRte_NvM_RamBlock3_Byte4[4];
uint8 SBTLwiRte_NvM_RamBlock4_maxSectorSize[2050];
uint8 SBTLwiRte_NvM_Block_Redundant[2];
uint8 RamMirror_NVMWriteData[NVM_TEST_DATA_SIZE];

// Byte i is 0xA0 + i (docs/config-notes.md): neither the Fee's erased value
// nor a zero image, and every position tells itself apart.
#define NVM_TD8(b) 0xA0u + (b), 0xA1u + (b), 0xA2u + (b), 0xA3u + (b), 0xA4u + (b), 0xA5u + (b), 0xA6u + (b), 0xA7u + (b)
const uint8 NvmTestDataDefault[NVM_TEST_DATA_SIZE] = {
    NVM_TD8(0u), NVM_TD8(8u), NVM_TD8(16u), NVM_TD8(24u), NVM_TD8(32u),
    NVM_TD8(40u), NVM_TD8(48u), NVM_TD8(56u), NVM_TD8(64u), NVM_TD8(72u),
};

NVM_STANDIN_JOB_FINISHED(Block1_Byte1)
NVM_STANDIN_JOB_FINISHED(Block2_Byte2)
NVM_STANDIN_JOB_FINISHED(Block3_Byte4)
NVM_STANDIN_JOB_FINISHED(Block4_MaxSectorSize)
NVM_STANDIN_JOB_FINISHED(Block_Dataset)
NVM_STANDIN_JOB_FINISHED(Block_Redundant)

NVM_STANDIN_MIRROR(Dem_GenericNVDataReadRamBlockFromNvCallback)
NVM_STANDIN_MIRROR(Dem_GenericNVDataWriteRamBlockToNvCallback)
NVM_STANDIN_MIRROR(Dem_DistMemReadRamBlockFromNvCallback)
NVM_STANDIN_MIRROR(Dem_DistMemWriteRamBlockToNvCallback)
NVM_STANDIN_MIRROR(Dem_EventStatusByteReadRamBlockFromNvCallback)
NVM_STANDIN_MIRROR(Dem_EventStatusByteWriteRamBlockToNvCallback)
NVM_STANDIN_MIRROR(Dem_EventIndicatorReadRamBlockFromNvCallback)
NVM_STANDIN_MIRROR(Dem_EventIndicatorWriteRamBlockToNvCallback)
NVM_STANDIN_MIRROR(Dem_EvMemNvmReadRamBlockFromNvCallback0)
NVM_STANDIN_MIRROR(Dem_EvMemNvMWriteRamBlockToNvCallback0)
NVM_STANDIN_MIRROR(Dem_EvMemNvmReadRamBlockFromNvCallback1)
NVM_STANDIN_MIRROR(Dem_EvMemNvMWriteRamBlockToNvCallback1)
NVM_STANDIN_MIRROR(Dem_EvMemNvmReadRamBlockFromNvCallback2)
NVM_STANDIN_MIRROR(Dem_EvMemNvMWriteRamBlockToNvCallback2)
NVM_STANDIN_MIRROR(Dem_EvMemNvmReadRamBlockFromNvCallback3)
NVM_STANDIN_MIRROR(Dem_EvMemNvMWriteRamBlockToNvCallback3)
NVM_STANDIN_MIRROR(Dem_EvMemNvmReadRamBlockFromNvCallback4)
NVM_STANDIN_MIRROR(Dem_EvMemNvMWriteRamBlockToNvCallback4)
NVM_STANDIN_MIRROR(Dem_EvMemNvmReadRamBlockFromNvCallback5)
NVM_STANDIN_MIRROR(Dem_EvMemNvMWriteRamBlockToNvCallback5)
NVM_STANDIN_MIRROR(Dem_EvMemNvmReadRamBlockFromNvCallback6)
NVM_STANDIN_MIRROR(Dem_EvMemNvMWriteRamBlockToNvCallback6)
NVM_STANDIN_MIRROR(Dem_EvMemNvmReadRamBlockFromNvCallback7)
NVM_STANDIN_MIRROR(Dem_EvMemNvMWriteRamBlockToNvCallback7)

}  // extern "C"
