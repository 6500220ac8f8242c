// The NVRAM test client (client id 3 of the test engine), the job-end
// runnables of its six test blocks, and on-board test case 1, which waits
// for the end of the job a client request started.
//
// A request only queues the job: the client answers with the result of
// NvM_ReadBlock / NvM_WriteBlock / NvM_EraseNvBlock. The job-end runnables
// raise a flag per block and kind (0xFF = a read or write ended with
// NVM_REQ_OK); test case 1 turns that flag into its verdict and consumes it.
#include "NvM.h"
#include "Rte_ClientServer.h"
#include "Rte_Ports.h"
#include "SBTLwiRte.h"
#include "SBTLwiRte_BusClients.h"
#include "kvoCObt.h"
#include "vecu_ByteOrder.h"

extern "C" {

uint8 Rte_Irv_kvo_SBTLwiRte_NvM_Client_EIRV_NvM_Client_Status = 1u;

uint8 Sys_Write_Block1_Byte1_Data_u8[1];
uint8 Sys_Write_Block2_Byte2_Data_u8[2];
uint8 Sys_Write_Block3_Byte4_Data_u8[4];
uint8 Sys_Write_Block_Redundant_Data_u8[2];
uint8 Sys_Write_Block_Dataset_Data_u8[2];
uint8 Sys_Read_Block1_Byte1_Data_u8[1];
uint8 Sys_Read_Block2_Byte2_Data_u8[2];
uint8 Sys_Read_Block3_Byte4_Data_u8[4];
uint8 Sys_Read_Block_Redundant_Data_u8[2];
uint8 Sys_Read_Block_Dataset_Data_u8[2];
uint16 Sys_MaxSectorSize_DataArray_u16[SBTLWIRTE_NVM_MAX_SECTOR_ELEMENTS];
uint16 Byte_Counter_u16;

volatile uint8 RteBlock1_ReadStatus;
volatile uint8 RteBlock1_WriteStatus;
volatile uint8 RteBlock2_ReadStatus;
volatile uint8 RteBlock2_WriteStatus;
volatile uint8 RteBlock3_ReadStatus;
volatile uint8 RteBlock3_WriteStatus;
volatile uint8 RteBlock4_MaxSectorSize_ReadStatus;
volatile uint8 RteBlock4_MaxSectorSize_WriteStatus;
volatile uint8 RteBlock_Redundant_ReadStatus;
volatile uint8 RteBlock_Redundant_WriteStatus;
volatile uint8 RteBlock_Dataset_ReadStatus;
volatile uint8 RteBlock_Dataset_WriteStatus;

uint8 kvo_SBTLwiRte_NvM_Buffer[SBTLWIRTE_POCKET_SIZE];
uint8 kvo_NvMStatus = 3u;
kvoC_Obt_TestResult kvo_NvMRetVal = kvoCObt_TCQueued_e;

}  // extern "C"

namespace {

constexpr uint8 kJobDone = 0xFFu;
constexpr uint8 kPassed = 1u;
constexpr uint8 kFailed = 2u;
constexpr uint8 kPending = 3u;

// One test block as the tool selects it (selector 1 to 6).
struct TestBlock {
  NvM_BlockIdType id;
  uint8* writeSource;  // nullptr for block 48, which uses the sector array
  uint8* readTarget;
  uint8 length;        // bytes of the source and target
  volatile uint8* readFlag;
  volatile uint8* writeFlag;
};

const TestBlock kBlocks[] = {
    {45u, Sys_Write_Block1_Byte1_Data_u8, Sys_Read_Block1_Byte1_Data_u8, 1u, &RteBlock1_ReadStatus,
     &RteBlock1_WriteStatus},
    {46u, Sys_Write_Block2_Byte2_Data_u8, Sys_Read_Block2_Byte2_Data_u8, 2u, &RteBlock2_ReadStatus,
     &RteBlock2_WriteStatus},
    {47u, Sys_Write_Block3_Byte4_Data_u8, Sys_Read_Block3_Byte4_Data_u8, 4u, &RteBlock3_ReadStatus,
     &RteBlock3_WriteStatus},
    {48u, nullptr, nullptr, 0u, &RteBlock4_MaxSectorSize_ReadStatus, &RteBlock4_MaxSectorSize_WriteStatus},
    {50u, Sys_Write_Block_Redundant_Data_u8, Sys_Read_Block_Redundant_Data_u8, 2u, &RteBlock_Redundant_ReadStatus,
     &RteBlock_Redundant_WriteStatus},
    {49u, Sys_Write_Block_Dataset_Data_u8, Sys_Read_Block_Dataset_Data_u8, 2u, &RteBlock_Dataset_ReadStatus,
     &RteBlock_Dataset_WriteStatus},
};
constexpr uint8 kSectorSelector = 4u;

const TestBlock* Select(uint8 selector) {
  if (selector < 1u || selector > sizeof kBlocks / sizeof kBlocks[0]) return nullptr;
  return &kBlocks[selector - 1u];
}

// Element count of the sector array a request names (256·p2 + p3); more
// than the array holds counts as the whole array.
uint16 SectorCount(const uint8* p) {
  const uint16 n = vecu::ReadBe16(p + 1);
  return (n > SBTLWIRTE_NVM_MAX_SECTOR_ELEMENTS) ? static_cast<uint16>(SBTLWIRTE_NVM_MAX_SECTOR_ELEMENTS) : n;
}

bool Read(const uint8* p) {
  const TestBlock* block = Select(p[0]);
  if (block == nullptr) return false;
  if (p[0] != kSectorSelector) return NvM_ReadBlock(block->id, block->readTarget) == E_OK;
  if (NvM_ReadBlock(block->id, Sys_MaxSectorSize_DataArray_u16) != E_OK) return false;
  // The array as it stands now must count up from 0; no element, no pass.
  const uint16 n = SectorCount(p);
  bool match = (n != 0u);
  for (Byte_Counter_u16 = 0u; match && Byte_Counter_u16 < n; ++Byte_Counter_u16) {
    match = (Sys_MaxSectorSize_DataArray_u16[Byte_Counter_u16] == Byte_Counter_u16);
  }
  return match;
}

bool Write(const uint8* p) {
  const TestBlock* block = Select(p[0]);
  if (block == nullptr) return false;
  if (p[0] == kSectorSelector) {
    const uint16 n = SectorCount(p);
    for (Byte_Counter_u16 = 0u; Byte_Counter_u16 < n; ++Byte_Counter_u16) {
      Sys_MaxSectorSize_DataArray_u16[Byte_Counter_u16] = Byte_Counter_u16;
    }
    return NvM_WriteBlock(block->id, Sys_MaxSectorSize_DataArray_u16) == E_OK;
  }
  for (uint8 i = 0u; i < block->length; ++i) block->writeSource[i] = p[1u + i];
  return NvM_WriteBlock(block->id, block->writeSource) == E_OK;
}

bool Erase(const uint8* p) {
  // Only the four plain blocks 45 to 48 are erased on request.
  if (p[0] < 1u || p[0] > kSectorSelector) return false;
  return NvM_EraseNvBlock(Select(p[0])->id) == E_OK;
}

bool Serve(uint8 sub, const uint8* p) {
  switch (sub) {
    case 0u:
      return Read(p);
    case 1u:
      return Write(p);
    case 2u:
      return Erase(p);
    default:
      return false;
  }
}

void JobEnded(uint8 ServiceId, NvM_RequestResultType JobResult, volatile uint8* readFlag, volatile uint8* writeFlag) {
  if (JobResult != NVM_REQ_OK) return;
  if (ServiceId == NVM_SID_READ_BLOCK) {
    *readFlag = kJobDone;
  } else if (ServiceId == NVM_SID_WRITE_BLOCK) {
    *writeFlag = kJobDone;
  }
}

}  // namespace

extern "C" {

void RE_kvo_SBTLwiRte_NvM_Client_Support(uint8* Client_PocketDataType) {
  SBTLwiRte_ClientAnswer(Client_PocketDataType, Rte_Irv_kvo_SBTLwiRte_NvM_Client_EIRV_NvM_Client_Status,
                         Rte_Write_kvo_SBTLwiRte_NvM_Client_PP_NvM_Client_Resp_User_Resp,
                         [](uint8 sub, const uint8* p, uint8*) { return Serve(sub, p); });
}

#define NVM_CLIENT_JOB_END(block, flags)                                                          \
  void RE_kvo_SBTLwiRte_NvM_Client_NvMNotifyJobFinished_##block RTE_CS_PARAMS_NVM_JOB {           \
    JobEnded(ServiceId, JobResult, &Rte##flags##_ReadStatus, &Rte##flags##_WriteStatus);            \
  }
NVM_CLIENT_JOB_END(Block1_Byte1, Block1)
NVM_CLIENT_JOB_END(Block2_Byte2, Block2)
NVM_CLIENT_JOB_END(Block3_Byte4, Block3)
NVM_CLIENT_JOB_END(Block4_MaxSectorSize, Block4_MaxSectorSize)
NVM_CLIENT_JOB_END(Block_Redundant, Block_Redundant)
NVM_CLIENT_JOB_END(Block_Dataset, Block_Dataset)
#undef NVM_CLIENT_JOB_END

// Test case 1. Every run starts pending: a verdict left by an earlier run
// must not pass a run whose own job has not ended.
void kvo_SBTLwiRte_NvMStatusInit(uint8 kvoC_Obt_I_IteratorTestBuffer_u8) {
  kvo_NvMRetVal = kvoCObt_TCQueued_e;
  kvo_NvMStatus = kPending;
  kvoCObt_GetVariableParameter(kvoC_Obt_I_IteratorTestBuffer_u8, 15u, kvo_SBTLwiRte_NvM_Buffer);
}

kvoC_Obt_TestResult kvo_SBTLwiRte_Check_NvM_ReadWriteStatus(uint8 kvoC_Obt_I_IteratorTestBuffer_u8) {
  uint8 returned[SBTLWIRTE_POCKET_SIZE];
  kvo_SBTLwiRte_ClearBuffer(returned, SBTLWIRTE_POCKET_SIZE);
  const uint8 operation = kvo_SBTLwiRte_NvM_Buffer[0];
  const TestBlock* block = Select(kvo_SBTLwiRte_NvM_Buffer[1]);

  if (operation == 1u) {  // write
    if (block == nullptr) {
      kvo_NvMStatus = kFailed;
    } else if (*block->writeFlag == kJobDone) {
      kvo_NvMStatus = kPassed;
      *block->writeFlag = 0u;
    }
  } else if (operation == 0u) {  // read
    if (block == nullptr) {
      kvo_NvMStatus = kFailed;
    } else if (*block->readFlag == kJobDone) {
      kvo_NvMStatus = kPassed;
      *block->readFlag = 0u;
      for (uint8 i = 0u; i < block->length; ++i) returned[1u + i] = block->readTarget[i];
    }
  } else {  // erase and anything else
    kvo_NvMStatus = kFailed;
  }

  switch (kvo_NvMStatus) {
    case kPassed:
      kvo_NvMRetVal = kvoCObt_TCPassed_e;
      kvoCObt_SetVariableParameter(kvoC_Obt_I_IteratorTestBuffer_u8, 15u, returned);
      break;
    case kFailed:
      kvo_NvMRetVal = kvoCObt_TCFailed_e;
      break;
    default:
      kvo_NvMStatus = kPending;
      kvo_NvMRetVal = kvoCObt_TCQueued_e;
      break;
  }
  return kvo_NvMRetVal;
}

}  // extern "C"
