// Recording double of the mode manager for tests of its callers: it stays
// uninitialised, so its ports drop every request, its main function and port
// runnables do nothing and the I-PDU group vectors it shares stay empty.
#include "BswM.h"
#include "vecu_Stub.h"

extern "C" {

Com_IpduGroupVector BswM_IPduGrpVctr_au8 = {};
Com_IpduGroupVector BswM_DM_IPduGrpVctr_au8 = {};
boolean BswM_PduGrpSwt_b = FALSE;

VECU_STUB_IGNORE(BswM_Init, const BswM_ConfigType*)
VECU_STUB_IGNORE(BswM_RequestMode, BswM_UserType, BswM_ModeType)
VECU_STUB_IGNORE(BswM_CanSM_CurrentState, NetworkHandleType, CanSM_BswMCurrentStateType)
VECU_STUB_IGNORE(BswM_ComM_CurrentMode, NetworkHandleType, ComM_ModeType)
VECU_STUB_IGNORE(BswM_ComM_CurrentPNCMode, PNCHandleType, ComM_PncModeType)
VECU_STUB_IGNORE(BswM_EcuM_CurrentState, EcuM_StateType)
VECU_STUB_IGNORE(BswM_EcuM_CurrentWakeup, EcuM_WakeupSourceType, EcuM_WakeupStatusType)
VECU_STUB_IGNORE(BswM_EcuM_RequestedState, EcuM_StateType, EcuM_RunStatusType)

}  // extern "C"

VECU_STUB_VOID(BswM_DeInit)
VECU_STUB_VOID(BswM_MainFunction)
BSWM_SWC_REQUEST_RUNNABLES(VECU_STUB_VOID)
BSWM_SWC_NOTIFICATION_RUNNABLES(VECU_STUB_VOID)
