// The project's callbacks that the diagnostic manager calls: their
// signatures are the module's, their behaviour this ECU's (config/dcm).
#pragma once

#include "Dcm.h"

extern "C" {
// Reception, protocols, confirmations.
Std_ReturnType DcmAppl_DcmGetRxPermission(Dcm_ProtocolType ProtocolId, PduIdType DcmRxPduId, const PduInfoType* info,
                                          PduLengthType TpSduLength);
void DcmAppl_DcmIndicationFuncTpr(void);
Std_ReturnType DcmAppl_DcmStartProtocol(Dcm_ProtocolType ProtocolId);
Std_ReturnType DcmAppl_DcmStopProtocol(Dcm_ProtocolType ProtocolId);
void DcmAppl_DcmComModeError(NetworkHandleType NetworkId);
// The status combines the kind of response with its outcome, using the DCM_RES_ values: 0 and 1
// are a positive response sent or failed, 2 and 3 a negative one.
void DcmAppl_DcmConfirmation(uint8 idContext, PduIdType dcmRxPduId, uint16 SourceAddress,
                             Dcm_ConfirmationStatusType status);
void DcmAppl_DcmConfirmation_GeneralReject(uint8 idContext, PduIdType dcmRxPduId, Dcm_ConfirmationStatusType status);
void DcmAppl_DcmConfirmationRDPI(uint8 idContext, PduIdType dcmRxPduId, Dcm_ConfirmationStatusType status);
void DcmAppl_ConfirmationRespPend(Dcm_ConfirmationStatusType status);
void DcmAppl_DcmCancelPagedBufferProcessing(uint8 Sid);
// The length goes by pointer next to a writable buffer, so an implementation can change both the
// bytes and their count. The response code goes by value, so assigning to it has no effect on the
// caller.
void DcmAppl_DcmModifyResponse(uint8 dataSid_u8, uint8 dataNRC_u8, uint8* adrBufPtr_pu8, uint32* dataBufLen_pu32);
// With no return value, the code written through Nrc is the sole answer.
void DcmAppl_DcmGetNRCForMinLengthCheck(Dcm_ProtocolType ProtocolId, uint8 Sid, Dcm_NegativeResponseCodeType* Nrc);
Std_ReturnType DcmAppl_UserServiceModeRuleService(Dcm_NegativeResponseCodeType* Nrc, uint8 Sid);
Std_ReturnType DcmAppl_UserSubServiceModeRuleService(Dcm_NegativeResponseCodeType* Nrc, uint8 Sid, uint8 Subfunction);
uint32 DcmAppl_Dcm_CheckUsedCore(void);
void DcmAppl_DcmUpdateRxTable(void);
// Sessions and resets.
Std_ReturnType DcmAppl_DcmGetSesChgPermission(Dcm_SesCtrlType SesCtrlTypeActive, Dcm_SesCtrlType SesCtrlTypeNew,
                                              Dcm_NegativeResponseCodeType* Nrc);
// Returns nothing, so it cannot refuse the session change; DcmAppl_DcmGetSesChgPermission has the
// result and the response code for that.
void DcmAppl_DcmSesCtrlChangeIndication(Dcm_SesCtrlType SesCtrlTypeOld, Dcm_SesCtrlType SesCtrlTypeNew);
void DcmAppl_Switch_DcmDiagnosticSessionControl(uint8 SessionMode);
// Can refuse with a response code, unlike the void reset callbacks that follow.
Std_ReturnType DcmAppl_DcmEcuResetPreparation(uint8 ResetType, Dcm_NegativeResponseCodeType* Nrc);
void DcmAppl_Switch_DcmEcuReset(uint8 ResetMode);
void DcmAppl_Switch_DcmExecuteEcuReset(uint8 ResetMode);
void DcmAppl_Switch_DcmExecuteDscReset(uint8 SessionMode);
void DcmAppl_Switch_DcmExecuteReset(void);
void DcmAppl_Switch_DcmBootLoaderReset(void);
void DcmAppl_Switch_DcmSysSupplierReset(void);
void DcmAppl_Switch_DcmDriveToDriveReset(void);
uint8 DcmAppl_DcmGetStoreType(uint8 BootType);
// ReqResBuf in these conditions holds 8 bytes, so a ReqResLen above 8 must not be used to copy
// from it.
void DcmAppl_DcmStoreRespForJump(const Dcm_ProgConditionsType* ProgConditions);
void DcmAppl_DcmRespWarmInit(void);
Std_ReturnType DcmAppl_DcmGetPermTxWarmResp(void);
// Fills the caller's structure; DCM_WARM_START tells the caller to use its contents,
// DCM_COLD_START that there is nothing to resume.
Dcm_EcuStartModeType Dcm_GetProgConditions(Dcm_ProgConditionsType* ProgConditions);
// The operation status lets a slow store be spread over several calls. The conditions have to
// outlive the jump to the boot loader, so ordinary initialised RAM will not hold them.
Std_ReturnType Dcm_SetProgConditions(Dcm_OpStatusType OpStatus, const Dcm_ProgConditionsType* ProgConditions);
// The delay comes in by value and goes back as the result, so returning DelayTime keeps it
// unchanged.
uint32 DcmAppl_DcmGetUpdatedDelayTime(Dcm_SecLevelType SecurityLevel, uint8 DelayCount, uint32 DelayTime);
// Security access.
uint32 DcmAppl_DcmGetUpdatedDelayForPowerOn(Dcm_SecLevelType SecurityLevel, uint8 DelayCount, uint32 DelayTime);
// Takes a table index, while the delay callbacks take a security level. Both are uint8, so the
// compiler will not notice one passed for the other.
Std_ReturnType DcmAppl_DcmSecaValidKey(uint8 SecTabIdx);
Std_ReturnType DcmAppl_DcmSecaInvalidKey(uint8 SecTabIdx);
void DcmAppl_DcmSecurityLevelLocked(uint8 SecTabIdx);
// Data identifiers.
Std_ReturnType DcmAppl_UserDIDModeRuleService(Dcm_NegativeResponseCodeType* Nrc, uint16 Did, uint8 Direction);
Std_ReturnType DcmAppl_DcmCheckRdbiResponseLength(uint32 TotalLength, uint16 NumOfDids,
                                                  Dcm_NegativeResponseCodeType* Nrc);
// Has no response code parameter, so the return value alone carries the verdict on the length.
Std_ReturnType DcmAppl_DcmCheckWDBIReqLen(uint16 Did, uint16 Length);
Std_ReturnType DcmAppl_DcmReadDataNRC(uint16 Did, uint16 SignalPosition, Dcm_NegativeResponseCodeType* Nrc);
}
