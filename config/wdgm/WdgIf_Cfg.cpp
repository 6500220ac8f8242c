// The watchdog interface's devices: the two watchdog driver instances.
#include "WdgIf.h"
#include "Wdg_6_Wdta0.h"
#include "Wdg_6_Wdta1.h"

extern "C" {
const WdgIf_DeviceType WdgIf_Device[WDGIF_NUMBER_OF_DEVICES] = {
    {Wdg_6_Wdta0_SetMode, Wdg_6_Wdta0_SetTriggerCondition},
    {Wdg_6_Wdta1_SetMode, Wdg_6_Wdta1_SetTriggerCondition},
};
}
