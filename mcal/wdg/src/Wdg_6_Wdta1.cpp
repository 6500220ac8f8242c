// Watchdog driver, instance 1.
#include "Wdg_6_Wdta1.h"

#include "Wdg_Instance.h"

extern "C" {
const Wdg_6_Wdta1_ConfigType* Wdg_6_Wdta1_UsedConfig_pst = nullptr;
// Starting at UNINIT makes even a timeout of 0 fail the state check until Wdg_6_Wdta1_Init has
// run.
Wdg_6_Wdta1_StatusType Wdg_6_Wdta1_Status_en = WDG_6_WDTA1_UNINIT;
uint32 Wdg_6_Wdta1_TriggerCtr_u32 = 0u;
}

namespace {

// The limit of 0 ms leaves 0 as the one accepted timeout: a request for 1 ms is reported as a
// parameter error before the counter is calculated. The counter therefore stays 0 through this
// driver, and its trigger routine writes nothing.
const wdg::Instance kInstance = {1, 2u, 0u, &Wdg_6_Wdta1_Cfg_WdgSettingsConfig_0_cst.Wdg_Cfg_ModeConfig_cst,
                                 &Wdg_6_Wdta1_Status_en, &Wdg_6_Wdta1_TriggerCtr_u32};

}  // namespace

extern "C" {

void Wdg_6_Wdta1_Init(const Wdg_6_Wdta1_ConfigType* ConfigPtr_pcst) {
  (void)ConfigPtr_pcst;
  Wdg_6_Wdta1_UsedConfig_pst = &Wdg_6_Wdta1_Cfg_WdgSettingsConfig_0_cst;
  wdg::Init(kInstance);
}

Std_ReturnType Wdg_6_Wdta1_SetMode(WdgIf_ModeType Mode_en) {
  (void)Mode_en;
  return E_OK;
}

void Wdg_6_Wdta1_SetTriggerCondition(uint16 Timeout_u16) { wdg::SetTriggerCondition(kInstance, Timeout_u16); }

void Wdg_6_Wdta1_GetVersionInfo(Std_VersionInfoType* Versioninfo_pst) { wdg::GetVersionInfo(Versioninfo_pst); }

void Wdg_6_Wdta1_trigger(void) { wdg::Trigger(kInstance); }

}  // extern "C"
