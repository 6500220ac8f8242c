// Recording double of the LIN state manager for tests of its callers:
// schedule and mode requests are refused as before the initialisation, the
// interface's confirmations ignored and its main function does nothing.
#include "LinSM.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(LinSM_MainFunction_LinSMChannel_0)
VECU_STUB_IGNORE(LinSM_Init, const LinSM_ConfigType*)
VECU_STUB_ANSWER(Std_ReturnType, LinSM_ScheduleRequest, E_NOT_OK, NetworkHandleType, LinIf_SchHandleType)

// Mode services: answered as by an uninitialised module.
VECU_STUB_ANSWER(Std_ReturnType, LinSM_RequestComMode, E_NOT_OK, NetworkHandleType, ComM_ModeType)
VECU_STUB_ANSWER(Std_ReturnType, LinSM_GetCurrentComMode, E_NOT_OK, NetworkHandleType, ComM_ModeType*)

// The LIN interface's confirmations: nothing waits for them.
VECU_STUB_IGNORE(LinSM_ScheduleRequestConfirmation, NetworkHandleType, LinIf_SchHandleType)
VECU_STUB_IGNORE(LinSM_GotoSleepConfirmation, NetworkHandleType, LinSm_ConfirmationType)
VECU_STUB_IGNORE(LinSM_WakeUpConfirmation, NetworkHandleType, LinSm_ConfirmationType)
