// Wrappers that bind the profile 2 calls to one data element's records, so
// that a callout passes nothing but the PDU bytes. Inline: every file that
// uses them compiles its own copy. Read and write return the profile's
// result; the verdict of a read is the Status left in the check state.
#pragma once

#include "kvo_E2EWP_P02.h"

inline void kvo_E2EWP_NewDataNotification_Msg12(void) {
  kvo_E2EWP_CheckState_Cfg_Msg12.NewDataAvailable = TRUE;
}

inline Std_ReturnType kvo_E2EWP_Read_Msg12(const uint8* DataPtr) {
  return E2E_P02Check(&kvo_E2EWP_Config_Cfg_Msg12, &kvo_E2EWP_CheckState_Cfg_Msg12, DataPtr);
}

inline void kvo_E2EWP_NewDataNotification_Msg14_Msg14SigGroup01(void) {
  kvo_E2EWP_CheckState_Cfg_Msg14_Msg14SigGroup01.NewDataAvailable = TRUE;
}

inline Std_ReturnType kvo_E2EWP_Read_Msg14_Msg14SigGroup01(const uint8* DataPtr) {
  const uint8* area = (DataPtr != nullptr) ? DataPtr + kvo_E2EWP_DataOffset_Cfg_Msg14_Msg14SigGroup01 / 8u
                                            : nullptr;
  return E2E_P02Check(&kvo_E2EWP_Config_Cfg_Msg14_Msg14SigGroup01,
                      &kvo_E2EWP_CheckState_Cfg_Msg14_Msg14SigGroup01, area);
}

inline Std_ReturnType kvo_E2EWP_Write_Msg54(uint8* DataPtr) {
  return E2E_P02Protect(&kvo_E2EWP_Config_Cfg_Msg54, &kvo_E2EWP_ProtectState_Cfg_Msg54, DataPtr);
}

inline Std_ReturnType kvo_E2EWP_Write_Msg52_Msg52SigGroup01(uint8* DataPtr) {
  uint8* area = (DataPtr != nullptr) ? DataPtr + kvo_E2EWP_DataOffset_Cfg_Msg52_Msg52SigGroup01 / 8u : nullptr;
  return E2E_P02Protect(&kvo_E2EWP_Config_Cfg_Msg52_Msg52SigGroup01,
                        &kvo_E2EWP_ProtectState_Cfg_Msg52_Msg52SigGroup01, area);
}

inline Std_ReturnType kvo_E2EWP_Write_Msg69_Msg69SigGroup01(uint8* DataPtr) {
  uint8* area = (DataPtr != nullptr) ? DataPtr + kvo_E2EWP_DataOffset_Cfg_Msg69_Msg69SigGroup01 / 8u : nullptr;
  return E2E_P02Protect(&kvo_E2EWP_Config_Cfg_Msg69_Msg69SigGroup01,
                        &kvo_E2EWP_ProtectState_Cfg_Msg69_Msg69SigGroup01, area);
}
