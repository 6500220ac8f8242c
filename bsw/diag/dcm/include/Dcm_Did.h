// Data identifiers: the shapes of the DID, data-element and control tables
// (the tables themselves are this ECU's, config/dcm), and the routines that
// every service addressing data by identifier shares.
#pragma once

#include "Dcm.h"
#include "Dcm_Cfg.h"

// Access kinds of a data element.
#define DCM_USE_BLOCK_ID 0u
#define DCM_USE_ASYNCH_CLIENT_SERVER 1u
#define DCM_USE_DATA_SENDER_RECEIVER 2u
#define DCM_USE_SYNCH_CLIENT_SERVER 4u
#define DCM_USE_SYNCH_FNC 6u
#define DCM_USE_ASYNCH_FNC 8u
// Data types.
#define DCM_BOOLEAN 0u
#define DCM_UINT8 1u
#define DCM_UINT16 2u
#define DCM_UINT32 3u
#define DCM_SINT8 4u
#define DCM_SINT16 5u
#define DCM_SINT32 6u
// Byte order.
#define DCM_LITTLE_ENDIAN 0u
#define DCM_BIG_ENDIAN 1u
#define DCM_OPAQUE 2u

// Further results of the DID routines.
#define DCM_INFRASTRUCTURE_ERROR 0x80u
#define DCM_E_NVM_READ_FAILED 9u
#define DCM_E_DID_NOT_FOUND 8u

#define DCM_SUPPORT_READ 0u
#define DCM_SUPPORT_WRITE 1u
typedef enum {
  DCM_SUPPORT_OK = 0,
  DCM_SUPPORT_SESSION_VIOLATED = 1,
  DCM_SUPPORT_SECURITY_VIOLATED = 2,
  DCM_SUPPORT_CONDITION_VIOLATED = 3,
  DCM_SUPPORT_CONDITION_PENDING = 4
} Dcm_SupportRet_t;

typedef enum { DCM_CONTROLMASK_NO = 0, DCM_CONTROLMASK_INTERNAL = 1, DCM_CONTROLMASK_EXTERNAL = 2 } Dcm_CtrlMask_ten;

// The function signatures a data element may have, by access kind and length.
typedef Std_ReturnType (*Dcm_ReadSync_fp)(uint8* Data);
typedef Std_ReturnType (*Dcm_ReadSyncNrc_fp)(uint8* Data, Dcm_NegativeResponseCodeType* Nrc);  // dynamic DIDs
typedef Std_ReturnType (*Dcm_ReadAsync_fp)(Dcm_OpStatusType OpStatus, uint8* Data);
typedef Std_ReturnType (*Dcm_ReadSr_fp)(uint32* Data);
typedef Std_ReturnType (*Dcm_CondSync_fp)(Dcm_NegativeResponseCodeType* Nrc);
typedef Std_ReturnType (*Dcm_CondAsync_fp)(Dcm_OpStatusType OpStatus, Dcm_NegativeResponseCodeType* Nrc);
typedef Std_ReturnType (*Dcm_LenSync_fp)(uint16* Length);
typedef Std_ReturnType (*Dcm_LenAsync_fp)(Dcm_OpStatusType OpStatus, uint16* Length);
typedef Std_ReturnType (*Dcm_LenDyn_fp)(uint32* Length);
typedef Std_ReturnType (*Dcm_WriteSyncFixed_fp)(const uint8* Data, Dcm_NegativeResponseCodeType* Nrc);
typedef Std_ReturnType (*Dcm_WriteSyncVar_fp)(const uint8* Data, uint16 Length, Dcm_NegativeResponseCodeType* Nrc);
typedef Std_ReturnType (*Dcm_WriteAsyncFixed_fp)(const uint8* Data, Dcm_OpStatusType OpStatus,
                                                 Dcm_NegativeResponseCodeType* Nrc);
typedef Std_ReturnType (*Dcm_WriteAsyncVar_fp)(const uint8* Data, uint16 Length, Dcm_OpStatusType OpStatus,
                                               Dcm_NegativeResponseCodeType* Nrc);
typedef Std_ReturnType (*Dcm_WriteSr_fp)(uint32 Data);
typedef Std_ReturnType (*Dcm_DidModeRule_fp)(Dcm_NegativeResponseCodeType* Nrc, uint16 Did, uint8 Direction);

// One function reference of a table row; which member holds it follows from
// the element's access kind and length.
union Dcm_DidReadFnc_tu {
  const void* none;
  Dcm_ReadSync_fp sync;
  Dcm_ReadSyncNrc_fp syncNrc;
  Dcm_ReadAsync_fp async;
  Dcm_ReadSr_fp sr;
  constexpr Dcm_DidReadFnc_tu() : none(nullptr) {}
  constexpr Dcm_DidReadFnc_tu(Dcm_ReadSync_fp f) : sync(f) {}
  constexpr Dcm_DidReadFnc_tu(Dcm_ReadSyncNrc_fp f) : syncNrc(f) {}
  constexpr Dcm_DidReadFnc_tu(Dcm_ReadAsync_fp f) : async(f) {}
  constexpr Dcm_DidReadFnc_tu(Dcm_ReadSr_fp f) : sr(f) {}
};
union Dcm_DidCondFnc_tu {
  const void* none;
  Dcm_CondSync_fp sync;
  Dcm_CondAsync_fp async;
  constexpr Dcm_DidCondFnc_tu() : none(nullptr) {}
  constexpr Dcm_DidCondFnc_tu(Dcm_CondSync_fp f) : sync(f) {}
  constexpr Dcm_DidCondFnc_tu(Dcm_CondAsync_fp f) : async(f) {}
};
union Dcm_DidLenFnc_tu {
  const void* none;
  Dcm_LenSync_fp sync;
  Dcm_LenAsync_fp async;
  Dcm_LenDyn_fp dyn;
  constexpr Dcm_DidLenFnc_tu() : none(nullptr) {}
  constexpr Dcm_DidLenFnc_tu(Dcm_LenSync_fp f) : sync(f) {}
  constexpr Dcm_DidLenFnc_tu(Dcm_LenAsync_fp f) : async(f) {}
  constexpr Dcm_DidLenFnc_tu(Dcm_LenDyn_fp f) : dyn(f) {}
};
union Dcm_DidWriteFnc_tu {
  const void* none;
  Dcm_WriteSyncFixed_fp syncFixed;
  Dcm_WriteSyncVar_fp syncVar;
  Dcm_WriteAsyncFixed_fp asyncFixed;
  Dcm_WriteAsyncVar_fp asyncVar;
  Dcm_WriteSr_fp sr;
  constexpr Dcm_DidWriteFnc_tu() : none(nullptr) {}
  constexpr Dcm_DidWriteFnc_tu(Dcm_WriteSyncFixed_fp f) : syncFixed(f) {}
  constexpr Dcm_DidWriteFnc_tu(Dcm_WriteSyncVar_fp f) : syncVar(f) {}
  constexpr Dcm_DidWriteFnc_tu(Dcm_WriteAsyncFixed_fp f) : asyncFixed(f) {}
  constexpr Dcm_DidWriteFnc_tu(Dcm_WriteAsyncVar_fp f) : asyncVar(f) {}
  constexpr Dcm_DidWriteFnc_tu(Dcm_WriteSr_fp f) : sr(f) {}
};

typedef struct {
  Dcm_DidCondFnc_tu adrCondChkRdFnc_cpv;
  Dcm_DidLenFnc_tu adrReadDataLengthFnc_pfct;
  Dcm_DidWriteFnc_tu adrWriteFnc_cpv;
  uint16 idxDcmDspIocbiInfo_u16;
} Dcm_SignalDIDSubStructConfig_tst;

typedef struct {
  Dcm_DidReadFnc_tu adrReadFnc_cpv;
  uint16 dataSize_u16;  // bits
  uint16 dataNvmBlockId_u16;
  uint16 idxDcmDspControlInfo_u16;  // 0: none
  uint8 dataType_u8;
  uint8 usePort_u8;
  uint8 dataEndianness_u8;
  boolean dataFixedLength_b;
} Dcm_DataInfoConfig_tst;

typedef struct {
  uint16 posnSigBit_u16;
  uint16 idxDcmDspDatainfo_u16;
} Dcm_SignalDIDConfig_tst;

typedef struct {
  uint32 dataAllowedSessRead_u32;
  uint32 dataAllowedSecRead_u32;
  Dcm_DidModeRule_fp adrUserReadModeRule_pfct;
  uint32 dataAllowedSessWrite_u32;
  uint32 dataAllowedSecWrite_u32;
  Dcm_DidModeRule_fp adrUserWriteModeRule_pfct;
  uint32 dataSessBitMask_u32;  // I/O control
  uint32 dataSecBitMask_u32;
  Dcm_DidModeRule_fp adrUserControlModeRule_pfct;
  Dcm_CtrlMask_ten dataCtrlMask_en;
  uint8 dataCtrlMaskSize_u8;
  boolean dataIocbirst_b;
  uint8 statusmaskIOControl_u8;
} Dcm_ExtendedDIDConfig_tst;

typedef struct {
  uint16 dataDid_u16;
  uint16 nrSig_u16;
  uint16 dataMaxDidLen_u16;  // bytes
  boolean dataFixedLength_b;
  boolean dataDynamicDid_b;
  const Dcm_SignalDIDConfig_tst* adrDidSignalConfig_pcst;
  const Dcm_ExtendedDIDConfig_tst* adrExtendedConfig_pcst;
} Dcm_DIDConfig_tst;

// One user's progress through a DID (the reading service, the writing
// service, the VIN fill).
typedef struct {
  uint32 dataSignalLengthInfo_u32;  // byte position reached in the output
  uint16 nrNumofSignalsRead_u16;    // elements done: the resume point
  uint16 idxIndex_u16;              // DID row
  uint8 dataNegRespCode_u8;
  boolean dataRange_b;
  boolean flgNvmReadPending_b;
  uint8 dataopstatus_b;  // operation status of asynchronous calls
  // The length of the element in work, once its read-length step has
  // answered (a pending read then does not ask again).
  boolean flgElemLenKnown_b;
  uint32 dataElemLen_u32;
} Dcm_DIDIndexType_tst;

// NVRAM-backed elements are read into and written from a copy of their own,
// which stays reserved until the NVRAM manager has ended the job, whatever
// became of the request that started it.
typedef struct {
  uint16 blockId_u16;
  uint8* buffer_pu8;
  uint16 size_u16;
} Dcm_DidNvmCopy_tst;

#define DCM_VIN_DID 0xF190u
#define DCM_VIN_LENGTH 17u

extern "C" {
extern const Dcm_DIDConfig_tst Dcm_DIDConfig[DCM_NUM_DIDS];
extern const Dcm_DataInfoConfig_tst Dcm_DspDataInfo_st[DCM_NUM_DID_DATA];
extern const Dcm_SignalDIDSubStructConfig_tst Dcm_DspDid_ControlInfo_st[DCM_NUM_DID_CONTROL];
extern const Dcm_DidNvmCopy_tst Dcm_DidNvmCopies_cast[DCM_NUM_DID_NVM_COPIES];
uint16 Dcm_DIDcalculateTableSize_u16(void);

uint8 Dcm_GetIndexOfDID(uint16 did, Dcm_DIDIndexType_tst* idxDidIndexType_st);
Dcm_SupportRet_t Dcm_GetSupportOfIndex(Dcm_DIDIndexType_tst* idxDidIndexType_st, uint8 direction,
                                       Dcm_NegativeResponseCodeType* dataNegRespCode_u8);
Std_ReturnType Dcm_GetLengthOfDIDIndex(Dcm_DIDIndexType_tst* idxDidIndexType_st, uint32* length_u32, uint16 did);
Std_ReturnType Dcm_GetDIDData(Dcm_DIDIndexType_tst* idxDidIndexType_st, uint8* targetBuffer);
void Dcm_ResetDIDIndexstruct(Dcm_DIDIndexType_tst* idxDidIndexType_st);
void Dcm_ConvBitsToBytes(uint32* length);
uint32 Dcm_GetSignal_u32(uint8 xDataType_u8, uint16 posnStart_u16, const uint8* adrReqBuffer_u8, uint8 dataEndianness_u8);
void Dcm_StoreSignal(uint8 xDataType_u8, uint16 posnStart_u16, uint8* adrRespBuffer_u8, uint32 dataSigVal_u32,
                     uint8 dataEndianness_u8);
boolean Dcm_IsEndiannessConversionNecessary(uint8 dataEndianness_u8);
Std_ReturnType Dcm_GetActiveRDBIDid(uint16* dataDid_u16);
Std_ReturnType Dcm_GetActiveWDBIDid(uint16* dataDid_u16);
Std_ReturnType Dcm_GetActiveDid(uint16* dataDid_u16);

// The VIN for DoIP, read once in the background.
Std_ReturnType Dcm_VinBuffer_Init(void);
Std_ReturnType Dcm_ReadVinBuffer(uint8* Data);
extern uint8 Dcm_VInData_au8[DCM_VIN_LENGTH];
extern boolean Dcm_VinReceived_b;
}
