// Stand-in for the synchronised time-base manager until it lands:
// its main function does nothing.
#include "StbM.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(StbM_MainFunction)
VECU_STUB_IGNORE(StbM_Init, const StbM_ConfigType*)
VECU_STUB_ANSWER(Std_ReturnType, StbM_SetGlobalTime, E_NOT_OK, StbM_SynchronizedTimeBaseType, const StbM_TimeStampType*, const StbM_UserDataType*)
