// Recording double of the function inhibition manager for tests of its
// callers: its main function and the Dem's initialisation notification do
// nothing, and it answers for no function, as before its initialisation.
#include "FiM.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(FiM_MainFunction)
VECU_STUB_IGNORE(FiM_Init, const FiM_ConfigType*)
VECU_STUB_ANSWER(Std_ReturnType, FiM_GetFunctionPermission, E_NOT_OK, FiM_FunctionIdType, boolean*)
VECU_STUB_VOID(FiM_DemInit)
