// This project's callbacks of the DTC services: PID 0x33 has no reading,
// clearing emission-related information is allowed, DTC setting may be
// switched off and may stay off, and its switches are only taken note of.
#include "Dcm_Dtc.h"

extern "C" {
Std_ReturnType DcmAppl_DcmDspPidData_33_ReadPressure(uint8*) { return E_NOT_OK; }
Std_ReturnType DcmAppl_OBD_Mode04(void) { return E_OK; }
Std_ReturnType DcmAppl_DisableDTCSetting(Dcm_NegativeResponseCodeType* Nrc) {
  *Nrc = 0u;
  return E_OK;
}
void DcmAppl_EnableDTCSetting(uint8) {}
void DcmAppl_DcmControlDtcSettingEnableStatus(boolean) {}
Std_ReturnType DcmAppl_UserDTCSettingEnableModeRuleService(void) { return E_OK; }
}
