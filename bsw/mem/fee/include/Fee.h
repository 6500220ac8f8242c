// The flash EEPROM emulation: the services that other modules call.
#pragma once

#include "Fee_Cfg.h"
#include "MemIf_Types.h"
#include "Std_Types.h"

#define FEE_MODULE_ID 21u
#define FEE_VENDOR_ID 0x7FFFu
#define FEE_INSTANCE_ID 0u

// Service ids and development errors.
#define FEE_SID_INVALIDATEBLOCK 1u
#define FEE_SID_WRITE 2u
#define FEE_SID_GETJOBRESULT 4u
#define FEE_SID_READ 5u
#define FEE_SID_BLOCKMAINTENANCE 8u
#define FEE_SID_GETADAPTERJOBRESULT 9u
#define FEE_E_UNINIT 1u
#define FEE_E_INVALID_BLOCK_NO 2u
#define FEE_E_INVALID_BLOCK_OFS 3u
#define FEE_E_PARAM_POINTER 4u
#define FEE_E_INVALID_BLOCK_LEN 5u

// One sector of the flash as the Fee uses it.
typedef struct {
  uint32 Fee_PhysStartAddress_u32;
  uint32 Fee_PhysEndAddress_u32;
  uint32 Fee_LogStartAddress_u32;  // behind the marker area
  uint32 Fee_LogEndAddress_u32;
} Fee_FlashProp_tst;

// One configured block; the row index is the Fee block number.
typedef struct {
  uint16 BlockPersistentId_u16;
  uint16 Flags_u16;  // 0x0001 double storage, bits 8-9 order slot, 0x0400 high priority
  uint16 Length_u16;
  void (*JobEndNotification_pfn)(void);
  void (*JobErrorNotification_pfn)(void);
} Fee_BlockPropertiesType_tst;

extern "C" {
extern const Fee_FlashProp_tst Fee_FlashProp_st[FEE_NUM_FLASH_BANKS];
extern const uint8 Fee_NumFlashBanksUsed_u8;
extern const Fee_BlockPropertiesType_tst Fee_BlockProperties_st[FEE_NUM_BLOCKS];

void Fee_Init(void);
void Fee_Qx_EndInit(void);
void Fee_Qx_DisableBackgroundOperation(void);
void Fee_Qx_EnableBackgroundOperation(void);
uint32 Fee_Qx_GetSectChngCnt(void);
void Fee_MainFunction(void);

Std_ReturnType Fee_Read(uint16 Blocknumber, uint16 BlockOffset, uint8* DataBufferPtr, uint16 Length);
Std_ReturnType Fee_Write(uint16 Blocknumber, const uint8* DataBufferPtr);
Std_ReturnType Fee_InvalidateBlock(uint16 Blocknumber);
Std_ReturnType Fee_Qx_BlockMaintenance(uint16 Blocknumber);
Std_ReturnType Fee_EraseImmediateBlock(uint16 Blocknumber);
Std_ReturnType Fee_Qx_VarLenRead(uint16 Blocknumber, uint16 BlockOffset, uint8* DataBufferPtr, uint16 Length);
Std_ReturnType Fee_Qx_VarLenWrite(uint16 Blocknumber, const uint8* DataBufferPtr, uint16 Length);
void Fee_Cancel(void);
MemIf_StatusType Fee_GetStatus(void);
MemIf_JobResultType Fee_GetJobResult(void);
MemIf_JobResultType Fee_Qx_GetAdapterJobResult(void);
uint8 Fee_Qx_GetMigrationResult(uint16 Blocknumber);
}
