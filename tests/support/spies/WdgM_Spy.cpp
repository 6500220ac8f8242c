// Stand-in for the watchdog manager until it lands:
// its main function does nothing.
#include "WdgM.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(WdgM_MainFunction)
VECU_STUB_IGNORE(WdgM_Init, const WdgM_ConfigType*)
