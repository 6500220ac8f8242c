// Dynamically defined DIDs: the shapes of their definitions (the tables are
// this ECU's, config/dcm) and the project callbacks that serve the pieces
// defined by memory address.
#pragma once

#include "Dcm.h"
#include "Dcm_Cfg.h"

#define DCM_DDDI_DEFINE_BY_ID 1u
#define DCM_DDDI_DEFINE_BY_MEMORY 2u

// One piece of a dynamic DID: a byte range of another DID, or a memory area.
typedef struct {
  uint16 dataSrcDid_u16;
  uint16 idxOfDid_u16;              // row of the source DID
  uint8 posnInSourceDataRecord_u8;  // 1-based
  uint8 dataMemorySize_u8;
  boolean stCurrentDidRangeStatus_b;
} Dcm_DddiDefId_tst;
typedef struct {
  uint32 adrDddiMem_u32;
  uint32 dataMemLength_u32;
} Dcm_DddiDefMem_tst;
typedef struct {
  union {
    Dcm_DddiDefMem_tst dataMemAccess_st;
    Dcm_DddiDefId_tst dataIdAccess_st;
  } dataDefinitionOfDDDI_u;
  uint8 dataDefinitionType_u8;  // 1 identifier, 2 memory
} Dcm_DddiRecord_tst;
// Pieces defined, and the progress of a read that answered pending.
typedef struct {
  uint16 nrCurrentlyDefinedRecords_u16;
  uint16 posnCurrentPosInDataBuffer_u16;
  uint16 idxCurrentRecord_u16;
} Dcm_DddiIdContext_tst;
typedef struct {
  Dcm_DddiRecord_tst* addrRecord_pst;
  Dcm_DddiIdContext_tst* dataDDDIRecordContext_pst;  // reads of the services
  Dcm_DddiIdContext_tst* dataPDIRecordContext_pst;   // reads of the periodic scheduler
  uint16 dataDddId_u16;
  uint16 nrMaxNumOfRecords_u16;
} Dcm_DddiMainConfig_tst;

// Results of the memory read.
#define DCM_READ_OK 0u
#define DCM_READ_FAILED 1u
#define DCM_READ_PENDING 2u
#define DCM_READ_FORCE_RCRRP 3u
typedef uint8 Dcm_ReturnReadMemoryType;

extern "C" {
extern const Dcm_DddiMainConfig_tst Dcm_DDDIBaseConfig_cast[DCM_NUM_DDDI];
uint8 Dcm_DspGetIndexOfDDDI_u8(uint16 did, uint16* row);
boolean Dcm_DddiCheckOverflow(uint32 size, uint32 currentLength, uint32 maximum);
Std_ReturnType Dcm_GetActiveDDDid(uint16* did);

// Project callbacks.
Std_ReturnType DcmAppl_DDDI_Read_Memory_Condition(const Dcm_DddiRecord_tst* record, Dcm_NegativeResponseCodeType* Nrc);
// 0: allowed. Direction 1 when defining, 0 when reading.
uint8 DcmAppl_DcmGetPermissionForMemoryAccess_u8(uint32 address, uint32 size, uint8 direction);
Dcm_ReturnReadMemoryType DcmAppl_Dcm_ReadMemory(Dcm_OpStatusType OpStatus, uint8 MemoryIdentifier, uint32 MemoryAddress,
                                                uint32 MemorySize, uint8* MemoryData, Dcm_NegativeResponseCodeType* Nrc);
}
