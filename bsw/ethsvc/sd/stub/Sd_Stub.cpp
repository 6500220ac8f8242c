// Stand-in for the service discovery until it lands:
// its main function does nothing.
#include "Sd.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(Sd_MainFunction)
VECU_STUB_IGNORE(Sd_Init, const Sd_ConfigType*)
VECU_STUB_VOID(Sd_BswM_Stubs_start)
