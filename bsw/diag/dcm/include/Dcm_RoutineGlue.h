// What the routine service shares with this ECU's generated routine and
// dynamic-DID glue: the typed signal buffers and the block buffer the
// routine functions read and write, the operation status and NRC handed to
// them, and the entry points of the dynamically defined DIDs.
#pragma once

#include "Dcm.h"
#include "Dcm_Cfg.h"

// Signal kinds of the routine signals.
#define DCM_RC_BOOLEAN 0u
#define DCM_RC_UINT8 1u
#define DCM_RC_UINT16 2u
#define DCM_RC_UINT32 3u
#define DCM_RC_SINT8 4u
#define DCM_RC_SINT16 5u
#define DCM_RC_SINT32 6u

typedef Std_ReturnType (*Dcm_CallRoutine_fp)(uint8 dataSubFunc_u8);

extern "C" {
extern uint8 Dcm_RCSigIn_au8[DCM_RC_SIGIN_U8];
extern sint8 Dcm_RCSigIn_as8[DCM_RC_SIGIN_S8];
extern uint16 Dcm_RCSigIn_au16[DCM_RC_SIGIN_U16];
extern uint8 Dcm_RCSigOut_au8[DCM_RC_SIGOUT_U8];
extern sint16 Dcm_RCSigOut_as16[DCM_RC_SIGOUT_S16];
extern uint32 Dcm_RCSigOut_au32[DCM_RC_SIGOUT_U32];
extern uint8 Dcm_InParameterBuf_au8[DCM_RC_BLOCK_SIZE];
// Passed to every routine function: operation status in, NRC out; for the
// block routines the block length (in and out) and where the output goes.
extern Dcm_OpStatusType Dcm_RCOpStatus_u8;
extern Dcm_NegativeResponseCodeType Dcm_RCNegResCode_u8;
extern uint16 Dcm_RCCurrDataLength_u16;
extern uint8* Dcm_RCInPtr_pu8;
extern uint8* Dcm_RCOutPtr_pu8;

// Input signals into the buffer of their kind (8/16-bit unsigned, 8-bit
// signed); output signals out of theirs (8/32-bit unsigned, 16-bit signed,
// sign-extended). Other kinds and indexes beyond a buffer: nothing, 0.
void Dcm_RCSetSigVal(uint8 dataSigType_u8, uint16 idxSignalIndex_u16, uint32 dataSigVal_u32);
uint32 Dcm_RCGetSigVal_u32(uint8 dataSigType_u8, uint16 idxSignalIndex_u16);

// The routine functions of the routine table, by sub-function (1 start,
// 2 stop, 3 request results).
Std_ReturnType Dcm_Dsp_RC_SBTLwiRte_DcmDspRoutine_0x0200_Func(uint8 dataSubFunc_u8);
Std_ReturnType Dcm_Dsp_RC_SBTLwiRte_DcmDspRoutine_0x0201_Func(uint8 dataSubFunc_u8);
Std_ReturnType Dcm_Dsp_RC_DcmDspRoutine_SBTLwoRte_Diagnosis_SetFault_Func(uint8 dataSubFunc_u8);
Std_ReturnType Dcm_Dsp_RC_DcmDspRoutine_SetFault_Func(uint8 dataSubFunc_u8);
Std_ReturnType Dcm_Dsp_RC_DcmDspRoutine_ReqResultEraseFlash_Func(uint8 dataSubFunc_u8);
Std_ReturnType Dcm_Dsp_RC_DcmDspRoutine_ChecksumCalculation_Func(uint8 dataSubFunc_u8);

// Dynamically defined DIDs: the generic read, condition check and length of
// the definitions of dynamic-DID row idx (the DynamicallyDefineDataIdentifier
// service), and the per-DID entry points the DID table names.
Std_ReturnType Dcm_DddiRead_u8(uint8 idxDddi_u8, uint8* Data, Dcm_NegativeResponseCodeType* Nrc);
Std_ReturnType Dcm_DddiGetCondition_u8(uint8 idxDddi_u8, Dcm_NegativeResponseCodeType* Nrc);
Std_ReturnType Dcm_DddiGetLen_u8(uint8 idxDddi_u8, uint32* Length);
uint16 Dcm_DddiCalculateTableSize_u16(void);
Std_ReturnType Dcm_DDDI_ReadDDDI_F200(uint8* Data, Dcm_NegativeResponseCodeType* Nrc);
Std_ReturnType Dcm_DDDI_ReadDDDI_F300(uint8* Data, Dcm_NegativeResponseCodeType* Nrc);
Std_ReturnType Dcm_DDDI_ReadDDDI_F301(uint8* Data, Dcm_NegativeResponseCodeType* Nrc);
Std_ReturnType Dcm_DDDI_ReadDDDI_F302(uint8* Data, Dcm_NegativeResponseCodeType* Nrc);
Std_ReturnType Dcm_DDDI_ReadDDDI_F303(uint8* Data, Dcm_NegativeResponseCodeType* Nrc);
Std_ReturnType Dcm_DDDI_readCond_F200(Dcm_NegativeResponseCodeType* Nrc);
Std_ReturnType Dcm_DDDI_readCond_F300(Dcm_NegativeResponseCodeType* Nrc);
Std_ReturnType Dcm_DDDI_readCond_F301(Dcm_NegativeResponseCodeType* Nrc);
Std_ReturnType Dcm_DDDI_readCond_F302(Dcm_NegativeResponseCodeType* Nrc);
Std_ReturnType Dcm_DDDI_readCond_F303(Dcm_NegativeResponseCodeType* Nrc);
Std_ReturnType Dcm_DDDI_ReadLen_F200(uint32* Length);
Std_ReturnType Dcm_DDDI_ReadLen_F300(uint32* Length);
Std_ReturnType Dcm_DDDI_ReadLen_F301(uint32* Length);
Std_ReturnType Dcm_DDDI_ReadLen_F302(uint32* Length);
Std_ReturnType Dcm_DDDI_ReadLen_F303(uint32* Length);
}
