// Watchdog driver, instance 0: window watchdog timer WDTA0 of the target
// controller, reached through the hardware-access layer. Every hardware step
// is guarded by a check of the current core, which never holds on the virtual
// processor: the instance keeps its state and validates its calls but touches
// no register.
#pragma once

#include "Std_Types.h"
#include "WdgIf_Types.h"
#include "Wdg_6_Wdta_Types.h"

typedef struct Wdg_6_Wdta0_ConfigType_s {
  kvo_Wdta_HwSettingsMode_tst Wdg_Cfg_ModeConfig_cst;
} Wdg_6_Wdta0_ConfigType;

typedef uint8 Wdg_6_Wdta0_StatusType;
#define WDG_6_WDTA0_UNINIT ((Wdg_6_Wdta0_StatusType)0u)
#define WDG_6_WDTA0_IDLE ((Wdg_6_Wdta0_StatusType)1u)
#define WDG_6_WDTA0_BUSY ((Wdg_6_Wdta0_StatusType)2u)

extern "C" {
// The generated configuration of the instance.
extern const Wdg_6_Wdta0_ConfigType Wdg_6_Wdta0_Cfg_WdgSettingsConfig_0_cst;

extern const Wdg_6_Wdta0_ConfigType* Wdg_6_Wdta0_UsedConfig_pst;
extern Wdg_6_Wdta0_StatusType Wdg_6_Wdta0_Status_en;
extern uint32 Wdg_6_Wdta0_TriggerCtr_u32;  // hardware triggers remaining

// The argument is not used: the instance takes its generated configuration.
void Wdg_6_Wdta0_Init(const Wdg_6_Wdta0_ConfigType* ConfigPtr_pcst);
// E_OK for every mode; nothing changes.
Std_ReturnType Wdg_6_Wdta0_SetMode(WdgIf_ModeType Mode_en);
// Timeout in ms; 0 lets the hardware watchdog expire.
void Wdg_6_Wdta0_SetTriggerCondition(uint16 Timeout_u16);
void Wdg_6_Wdta0_GetVersionInfo(Std_VersionInfoType* Versioninfo_pst);
// The target's periodic trigger routine; nothing calls it on the virtual processor.
void Wdg_6_Wdta0_trigger(void);
}
