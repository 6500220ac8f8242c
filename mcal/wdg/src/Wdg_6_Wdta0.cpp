// Watchdog driver, instance 0.
#include "Wdg_6_Wdta0.h"

#include "Wdg_Instance.h"

extern "C" {
// Null until Wdg_6_Wdta0_Init points it at the generated configuration; the shared code takes its
// settings from kInstance, not from here.
const Wdg_6_Wdta0_ConfigType* Wdg_6_Wdta0_UsedConfig_pst = nullptr;
Wdg_6_Wdta0_StatusType Wdg_6_Wdta0_Status_en = WDG_6_WDTA0_UNINIT;
uint32 Wdg_6_Wdta0_TriggerCtr_u32 = 0u;
}

namespace {

// Core 1 owns this timer, and timeouts from 0 to 2000 ms pass the range check. The core id reads
// as 0 here, so Init records no clock and an accepted 100 ms yields a counter of 0.
const wdg::Instance kInstance = {0, 1u, 2000u, &Wdg_6_Wdta0_Cfg_WdgSettingsConfig_0_cst.Wdg_Cfg_ModeConfig_cst,
                                 &Wdg_6_Wdta0_Status_en, &Wdg_6_Wdta0_TriggerCtr_u32};

}  // namespace

extern "C" {

void Wdg_6_Wdta0_Init(const Wdg_6_Wdta0_ConfigType* ConfigPtr_pcst) {
  (void)ConfigPtr_pcst;
  Wdg_6_Wdta0_UsedConfig_pst = &Wdg_6_Wdta0_Cfg_WdgSettingsConfig_0_cst;
  wdg::Init(kInstance);
}

Std_ReturnType Wdg_6_Wdta0_SetMode(WdgIf_ModeType Mode_en) {
  (void)Mode_en;
  return E_OK;
}

void Wdg_6_Wdta0_SetTriggerCondition(uint16 Timeout_u16) { wdg::SetTriggerCondition(kInstance, Timeout_u16); }

void Wdg_6_Wdta0_GetVersionInfo(Std_VersionInfoType* Versioninfo_pst) { wdg::GetVersionInfo(Versioninfo_pst); }

void Wdg_6_Wdta0_trigger(void) { wdg::Trigger(kInstance); }

}  // extern "C"
