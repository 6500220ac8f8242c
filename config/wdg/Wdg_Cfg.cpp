// The watchdog driver instances' generated configurations: overflow selector
// 4 for both; only an expiry of instance 1 resets the controller.
#include "Wdg_6_Wdta0.h"
#include "Wdg_6_Wdta1.h"

extern "C" {
const Wdg_6_Wdta0_ConfigType Wdg_6_Wdta0_Cfg_WdgSettingsConfig_0_cst = {{4u, 0u}};
const Wdg_6_Wdta1_ConfigType Wdg_6_Wdta1_Cfg_WdgSettingsConfig_0_cst = {{4u, 1u}};
}
