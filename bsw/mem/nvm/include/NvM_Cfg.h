// The NVRAM manager's configuration types: the block descriptor table and the
// tables beside it (config/nvm holds this ECU's values).
#pragma once

#include "NvM.h"
#include "NvM_Cfg_Sizes.h"

typedef uint8 NvM_BlockManagementType;
#define NVM_BLOCK_NATIVE 0u
#define NVM_BLOCK_REDUNDANT 1u
#define NVM_BLOCK_DATASET 2u

// Flags of a block.
#define NVM_PRV_BLOCK_FLAG_SELECT_FOR_READ_ALL 0x0001u
#define NVM_PRV_BLOCK_FLAG_SELECT_FOR_WRITE_ALL 0x0002u
#define NVM_PRV_BLOCK_FLAG_SELECT_FOR_FIRST_INIT_ALL 0x0004u
#define NVM_PRV_BLOCK_FLAG_WRITE_PROT 0x0010u
#define NVM_PRV_BLOCK_FLAG_WRITE_ONCE 0x0020u
#define NVM_PRV_BLOCK_FLAG_RESISTANT_TO_CHANGED_SW 0x0040u
#define NVM_PRV_BLOCK_FLAG_USE_SYNC_MECHANISM 0x0080u
#define NVM_PRV_BLOCK_FLAG_SELECT_FOR_VALIDATE_ALL 0x0100u
#define NVM_PRV_BLOCK_FLAG_VAR_LEN_WRITE 0x0200u
#define NVM_PRV_BLOCK_FLAG_VAR_LEN_READ 0x0400u

typedef Std_ReturnType (*NvM_Prv_SingleBlockCallback_tpfct)(uint8 ServiceId, NvM_RequestResultType JobResult);
typedef Std_ReturnType (*NvM_Prv_SingleBlockStartCallback_tpfct)(uint8 ServiceId);
typedef Std_ReturnType (*NvM_Prv_InitBlockCallback_tpfct)(void);
typedef Std_ReturnType (*NvM_Prv_MirrorCallback_tpfct)(void* NvMBuffer);
typedef void (*NvM_Prv_MultiBlockCallback_tpfct)(uint8 ServiceId, NvM_RequestResultType JobResult);

typedef struct {
  // Fee block number of the first instance; a dataset adds its index, so 40 with index 2 is Fee
  // block 42.
  uint16 idBlockMemIf_u16;
  // Points to the length of one instance in bytes; a length of 0 makes CheckBlock refuse the
  // block.
  const uint16* nrBlockBytes_pu16;
  uint8 idxDevice_u8;
  // In a dataset the indexes below this count are NV instances, and the next nrRomBlocks_u8
  // indexes are ROM instances: 3 and 2 give 0 to 2 and 3 to 4.
  uint8 nrNvBlocks_u8;
  uint8 nrRomBlocks_u8;
  // Address of a pointer to the permanent RAM block; null at either level means that callers must
  // pass a buffer.
  void* const* adrRamBlock_ppv;
  // ROM instances lie one after the other, each as long as the block.
  const void* adrRomBlock_pcv;
  NvM_Prv_SingleBlockCallback_tpfct SingleBlockCallback_pfct;
  NvM_Prv_SingleBlockStartCallback_tpfct SingleBlockStartCallback_pfct;
  NvM_Prv_InitBlockCallback_tpfct InitBlockCallback_pfct;
  NvM_Prv_MirrorCallback_tpfct ReadRamBlockFromNvm_pfct;
  NvM_Prv_MirrorCallback_tpfct WriteRamBlockToNvm_pfct;
  NvM_BlockManagementType BlockManagementType_en;
  // 0 sends writes through the immediate queue and is required for an erase.
  uint8 JobPriority_u8;
  uint16 stFlags_u16;
} NvM_Prv_BlockDescriptor_tst;

// The table is searched by halving, so its entries must ascend by PersistentId_u16.
typedef struct {
  uint16 PersistentId_u16;
  uint16 BlockId_u16;
} NvM_Prv_PersId_BlockId_tst;

typedef struct {
  NvM_Prv_MultiBlockCallback_tpfct MultiBlockCallback_pfct;
  NvM_Prv_MultiBlockCallback_tpfct QxMultiBlockStartCallback_pfct;
  void (*ObserverCallback_pfct)(void);
} NvM_Prv_Common_tst;

extern "C" {
extern const uint16 NvM_Prv_BlockLengths_acu16[NVM_CFG_NUM_BLOCKS];
extern void* const NvM_Prv_RamBlockAdr_acpv[NVM_CFG_NUM_BLOCKS];
extern const NvM_Prv_BlockDescriptor_tst NvM_Prv_BlockDescriptors_acst[NVM_CFG_NUM_BLOCKS];
extern const NvM_Prv_PersId_BlockId_tst NvM_Prv_PersId_BlockId_acst[NVM_CFG_NUM_PERS_IDS];
extern const NvM_Prv_Common_tst NvM_Prv_Common_cst;
// The RAM mirror of the explicitly synchronised blocks.
extern uint8 NvM_Prv_RamMirror_au8[NVM_CFG_RAM_MIRROR_SIZE];
}
