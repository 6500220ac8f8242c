// This ECU's project functions behind I/O control, routine control,
// communication control and the memory pieces of dynamic DIDs.
#include "DcmAppl_Did.h"
#include "Dcm_Control.h"
#include "Dcm_Dddi.h"

namespace {
Std_ReturnType Done(Dcm_NegativeResponseCodeType* nrc) {
  *nrc = 0u;
  return E_OK;
}
}  // namespace

#define DCMAPPL_IOCBI_DONE(n) \
  Std_ReturnType n(Dcm_NegativeResponseCodeType* nrc) { return Done(nrc); }
#define DCMAPPL_IOCBI_STA_DONE(n) \
  Std_ReturnType n(const uint8*, Dcm_NegativeResponseCodeType* nrc) { return Done(nrc); }

extern "C" {
// The controlled elements are not wired to anything: every control is
// accepted and the element reads as before.
DCMAPPL_IOCBI_SYNC(DCMAPPL_IOCBI_DONE)
DCMAPPL_IOCBI_STA_SYNC(DCMAPPL_IOCBI_STA_DONE)

// Refuses only a DID that has no I/O control.
Std_ReturnType DcmAppl_DcmCheckControlMaskAndState(uint16 did, uint8, const uint8*, uint16) {
  for (const Dcm_DIDConfig_tst& row : Dcm_DIDConfig) {
    if (row.dataDid_u16 == did) {
      return row.adrExtendedConfig_pcst != nullptr && row.adrExtendedConfig_pcst->dataSessBitMask_u32 != 0u ? E_OK
                                                                                                           : E_NOT_OK;
    }
  }
  return E_NOT_OK;
}

Std_ReturnType DcmAppl_DcmCheckRoutineControlOptionRecord(uint16, uint8, const uint8*, uint16) { return E_OK; }
Std_ReturnType DcmAppl_UserRIDModeRuleService(Dcm_NegativeResponseCodeType* nrc, uint16, uint8) { return Done(nrc); }
Std_ReturnType DcmAppl_DcmCommControlConditionCheck(uint8, uint8, const uint8*, uint16,
                                                    Dcm_NegativeResponseCodeType* nrc) {
  return Done(nrc);
}
Std_ReturnType DcmAppl_UserCommCtrlReEnableModeRuleService(void) { return E_OK; }
void DcmAppl_DcmSwitchCommunicationControl(NetworkHandleType, Dcm_CommunicationModeType) {}

// Memory pieces of dynamic DIDs: every area may be defined; reading one
// delivers nothing (the piece keeps the zeros of the response).
Std_ReturnType DcmAppl_DDDI_Read_Memory_Condition(const Dcm_DddiRecord_tst*, Dcm_NegativeResponseCodeType* nrc) {
  return Done(nrc);
}
uint8 DcmAppl_DcmGetPermissionForMemoryAccess_u8(uint32, uint32, uint8) { return 0u; }
Dcm_ReturnReadMemoryType DcmAppl_Dcm_ReadMemory(Dcm_OpStatusType, uint8, uint32, uint32, uint8*,
                                                Dcm_NegativeResponseCodeType* nrc) {
  *nrc = 0u;
  return DCM_READ_OK;
}
}
