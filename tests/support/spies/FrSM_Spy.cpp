// Recording double of the FlexRay state manager for tests of its callers:
// mode services refuse as before the initialisation and its main function
// does nothing.
#include "FrSM.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(FrSM_MainFunction_0)
VECU_STUB_IGNORE(FrSM_Init, const FrSM_ConfigType*)

// Mode services: answered as by an uninitialised module.
VECU_STUB_ANSWER(Std_ReturnType, FrSM_RequestComMode, E_NOT_OK, NetworkHandleType, ComM_ModeType)
VECU_STUB_ANSWER(Std_ReturnType, FrSM_GetCurrentComMode, E_NOT_OK, NetworkHandleType, ComM_ModeType*)
VECU_STUB_ANSWER(Std_ReturnType, FrSM_SetEcuPassive, E_NOT_OK, boolean)
VECU_STUB_ANSWER(Std_ReturnType, FrSM_AllSlots, E_NOT_OK, NetworkHandleType)
