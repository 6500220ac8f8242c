// This ECU's project callbacks of the diagnostic manager.
#include "DcmAppl_Did.h"
#include "DcmAppl_Project.h"
#include "Dem.h"
#include "Os.h"

extern "C" {
// Answers the diagnostic manager's project hooks, for the most part with a fixed result:
// permission hooks return E_OK and clear the response code where they are given one, and
// notifications do nothing. The receive hook does more than permit: it counts the request, and the
// NVRAM jobs behind DID 0xFD00 compare that count to tell a repeated call from a new request. Real
// decisions are made only in the seed check and the fault routine, while the seed and key entry
// points at the end share two helpers through a macro.
Std_ReturnType DcmAppl_DcmGetRxPermission(Dcm_ProtocolType, PduIdType, const PduInfoType*, PduLengthType) {
  DcmAppl_DidRequestReceived();
  return E_OK;
}
void DcmAppl_DcmIndicationFuncTpr(void) {}
Std_ReturnType DcmAppl_DcmStartProtocol(Dcm_ProtocolType) { return E_OK; }
Std_ReturnType DcmAppl_DcmStopProtocol(Dcm_ProtocolType) { return E_OK; }
void DcmAppl_DcmComModeError(NetworkHandleType) {}
void DcmAppl_DcmConfirmation(uint8, PduIdType, uint16, Dcm_ConfirmationStatusType) {}
void DcmAppl_DcmConfirmation_GeneralReject(uint8, PduIdType, Dcm_ConfirmationStatusType) {}
void DcmAppl_DcmConfirmationRDPI(uint8, PduIdType, Dcm_ConfirmationStatusType) {}
void DcmAppl_ConfirmationRespPend(Dcm_ConfirmationStatusType) {}
void DcmAppl_DcmCancelPagedBufferProcessing(uint8) {}
void DcmAppl_DcmModifyResponse(uint8, uint8, uint8*, uint32* length) { *length = 0u; }
void DcmAppl_DcmGetNRCForMinLengthCheck(Dcm_ProtocolType, uint8, Dcm_NegativeResponseCodeType* nrc) { *nrc = 0u; }
Std_ReturnType DcmAppl_UserServiceModeRuleService(Dcm_NegativeResponseCodeType* nrc, uint8) {
  *nrc = 0u;
  return E_OK;
}
Std_ReturnType DcmAppl_UserSubServiceModeRuleService(Dcm_NegativeResponseCodeType* nrc, uint8, uint8) {
  *nrc = 0u;
  return E_OK;
}
uint32 DcmAppl_Dcm_CheckUsedCore(void) { return Os_Get_CoreID(); }
void DcmAppl_DcmUpdateRxTable(void) {}
Std_ReturnType DcmAppl_DcmGetSesChgPermission(Dcm_SesCtrlType, Dcm_SesCtrlType, Dcm_NegativeResponseCodeType* nrc) {
  *nrc = 0u;
  return E_OK;
}
void DcmAppl_DcmSesCtrlChangeIndication(Dcm_SesCtrlType, Dcm_SesCtrlType) {}
void DcmAppl_Switch_DcmDiagnosticSessionControl(uint8) {}
Std_ReturnType DcmAppl_DcmEcuResetPreparation(uint8, Dcm_NegativeResponseCodeType* nrc) {
  *nrc = 0u;
  return E_OK;
}
void DcmAppl_Switch_DcmEcuReset(uint8) {}
void DcmAppl_Switch_DcmExecuteReset(void) {}
void DcmAppl_Switch_DcmBootLoaderReset(void) {}
void DcmAppl_Switch_DcmSysSupplierReset(void) {}
void DcmAppl_Switch_DcmDriveToDriveReset(void) {}
uint8 DcmAppl_DcmGetStoreType(uint8) { return DCM_WARMRESPONSE_TYPE; }
void DcmAppl_DcmStoreRespForJump(const Dcm_ProgConditionsType*) {}
void DcmAppl_DcmRespWarmInit(void) {}
Std_ReturnType DcmAppl_DcmGetPermTxWarmResp(void) { return E_OK; }
// Hands the caller's delay back unchanged, so whatever the caller computed stays in force.
uint32 DcmAppl_DcmGetUpdatedDelayTime(Dcm_SecLevelType, uint8, uint32 delay) { return delay; }
uint32 DcmAppl_DcmGetUpdatedDelayForPowerOn(Dcm_SecLevelType, uint8, uint32 delay) { return delay; }
Std_ReturnType DcmAppl_DcmSecaValidKey(uint8) { return E_OK; }
Std_ReturnType DcmAppl_DcmSecaInvalidKey(uint8) { return E_OK; }
void DcmAppl_DcmSecurityLevelLocked(uint8) {}

// Returns 0x0B for a seed made only of 0x00 or only of 0xFF, otherwise 0. Bytes 00 FF clear both
// flags and pass; a length of 0 skips the loop, leaves both flags true and gives 0x0B.
uint8 DcmAppl_DcmCheckSeed(uint32 length, const uint8* seed) {
  bool zeros = true;
  bool ones = true;
  for (uint32 i = 0u; i < length; ++i) {
    // A flag that has once turned false stays false, so a single differing byte settles it for the
    // whole seed.
    zeros = zeros && seed[i] == 0x00u;
    ones = ones && seed[i] == 0xFFu;
  }
  return (zeros || ones) ? 0x0Bu : 0u;
}

// Sets or clears event 77 by hand. The operation status is ignored, so each call with 0 or 1
// reports again, and an input such as 2 returns before anything is reported.
Std_ReturnType DcmAppl_DcmSetFault(uint8 in, Dcm_OpStatusType, Dcm_NegativeResponseCodeType* nrc) {
  if (in == 0u) {
    Dem_ReportErrorStatus(77u, DEM_EVENT_STATUS_FAILED);
  } else if (in == 1u) {
    Dem_ReportErrorStatus(77u, DEM_EVENT_STATUS_PASSED);
  } else {
    *nrc = 0x31u;  // only 0 (failed) and 1 (passed) are known
    return E_NOT_OK;
  }
  *nrc = 0u;
  return E_OK;
}

// Finishes in one call, never pending; the output pointers are not written, so the caller's own
// values stand.
Std_ReturnType DcmAppl_DcmStartEraseFlash(sint8, sint8, Dcm_OpStatusType, sint16*, sint16*,
                                          Dcm_NegativeResponseCodeType* nrc) {
  *nrc = 0u;
  return E_OK;
}
Std_ReturnType DcmAppl_DcmStopEraseFlash(uint16, uint16, Dcm_OpStatusType, uint8*, uint8*,
                                         Dcm_NegativeResponseCodeType* nrc) {
  *nrc = 0u;
  return E_OK;
}
Std_ReturnType DcmAppl_DcmRqResEraseFlash(Dcm_OpStatusType, uint32*, uint32*, Dcm_NegativeResponseCodeType* nrc) {
  *nrc = 0u;
  return E_OK;
}
Std_ReturnType DcmAppl_DcmStartChecksum(const uint8*, Dcm_OpStatusType, uint8*, uint16*,
                                        Dcm_NegativeResponseCodeType* nrc) {
  *nrc = 0u;
  return E_OK;
}
}

// Every seed byte comes from one fixed pattern (the seed is no secret here);
// every key is accepted.
namespace {
// The modulo in Seed uses sizeof as the element count, which holds only while the elements are
// single bytes.
constexpr uint8 kSeedPattern[] = {0x5Au, 0xC3u, 0x96u};
Std_ReturnType Seed(uint32 size, uint8* seed, Dcm_OpStatusType op, Dcm_NegativeResponseCodeType* nrc) {
  // A cancel, or a call without a buffer, leaves the response code untouched as well.
  if (op == DCM_CANCEL || seed == nullptr) {
    return E_OK;
  }
  for (uint32 i = 0u; i < size; ++i) {
    // The pattern repeats from its start: size 4 gives 5A C3 96 5A.
    seed[i] = kSeedPattern[i % sizeof kSeedPattern];
  }
  *nrc = 0u;
  return E_OK;
}
Std_ReturnType Key(Dcm_NegativeResponseCodeType* nrc) {
  *nrc = 0u;
  return E_OK;
}
}  // namespace

// Defines one seed and key pair with C linkage. The security level is dropped, so the pairs behave
// alike. Use it outside the unnamed namespace, which would give the functions internal linkage.
#define DCMAPPL_SEED_KEY(seed, key)                                                                      \
  extern "C" Std_ReturnType seed(Dcm_SecLevelType, uint32 n, uint32, const uint8*, uint8* s, Dcm_OpStatusType op, \
                                 Dcm_NegativeResponseCodeType* nrc) {                                        \
    return Seed(n, s, op, nrc);                                                                              \
  }                                                                                                          \
  extern "C" Std_ReturnType key(uint32, const uint8*, Dcm_OpStatusType, Dcm_NegativeResponseCodeType* nrc) { \
    return Key(nrc);                                                                                         \
  }
// No semicolon follows, because each expansion ends with a function body.
DCMAPPL_SEED_KEY(Dcm_GetSeed, Dcm_CompareKey)
DCMAPPL_SEED_KEY(Dcm_GetSeed_2, Dcm_CompareKey_2)
DCMAPPL_SEED_KEY(Dcm_GetSeed_3, Dcm_CompareKey_3)
DCMAPPL_SEED_KEY(Dcm_GetSeed_4, Dcm_CompareKey_4)
