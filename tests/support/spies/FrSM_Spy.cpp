// Stand-in for the FlexRay state manager until it lands:
// its main function does nothing.
#include "FrSM.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(FrSM_MainFunction_0)
VECU_STUB_IGNORE(FrSM_Init, const FrSM_ConfigType*)

// Mode services: an absent module answers as an uninitialised one.
VECU_STUB_ANSWER(Std_ReturnType, FrSM_RequestComMode, E_NOT_OK, NetworkHandleType, ComM_ModeType)
VECU_STUB_ANSWER(Std_ReturnType, FrSM_GetCurrentComMode, E_NOT_OK, NetworkHandleType, ComM_ModeType*)
VECU_STUB_ANSWER(Std_ReturnType, FrSM_SetEcuPassive, E_NOT_OK, boolean)
VECU_STUB_ANSWER(Std_ReturnType, FrSM_AllSlots, E_NOT_OK, NetworkHandleType)
