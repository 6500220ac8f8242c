// Stand-in for the function inhibition manager until it lands:
// its main function and the Dem's initialisation notification do nothing.
#include "FiM.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(FiM_MainFunction)
VECU_STUB_IGNORE(FiM_Init, const FiM_ConfigType*)
VECU_STUB_VOID(FiM_DemInit)
