// Recording double of the synchronised time-base manager for tests of its
// callers: setting the global time is refused; the initialisation and the
// main function do nothing.
#include "StbM.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(StbM_MainFunction)
VECU_STUB_IGNORE(StbM_Init, const StbM_ConfigType*)
VECU_STUB_ANSWER(Std_ReturnType, StbM_SetGlobalTime, E_NOT_OK, StbM_SynchronizedTimeBaseType, const StbM_TimeStampType*, const StbM_UserDataType*)
