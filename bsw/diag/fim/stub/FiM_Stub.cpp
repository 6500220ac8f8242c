// Stand-in for the function inhibition manager until it lands:
// its main function does nothing.
#include "FiM.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(FiM_MainFunction)
VECU_STUB_IGNORE(FiM_Init, const FiM_ConfigType*)
