// Recording double of the watchdog manager for tests of its callers: the
// initialisation and the main function do nothing.
#include "WdgM.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(WdgM_MainFunction)
VECU_STUB_IGNORE(WdgM_Init, const WdgM_ConfigType*)
