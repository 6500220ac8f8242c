// Stand-in for the mode manager: it stays uninitialised, so its ports drop
// every request and its main function and port runnables do nothing.
#include "BswM.h"
#include "vecu_Stub.h"

extern "C" {

// Supplies the mode manager's calls and group vectors with no engine behind them. The bodies
// written out here discard their arguments and invoke the recording macro, so they run no rule and
// report no error, and they may be called in any order. BswM_Init records its call like the others
// and changes no state.
Com_IpduGroupVector BswM_IPduGrpVctr_au8 = {};
Com_IpduGroupVector BswM_DM_IPduGrpVctr_au8 = {};
// No code here sets this flag, so a reader finds no group switch pending.
boolean BswM_PduGrpSwt_b = FALSE;

void BswM_Init(const BswM_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}

void BswM_RequestMode(BswM_UserType Requesting_user, BswM_ModeType Requested_mode) {
  (void)Requesting_user;
  (void)Requested_mode;
  VECU_STUB_RECORD();
}

void BswM_CanSM_CurrentState(NetworkHandleType Network, CanSM_BswMCurrentStateType CurrentState) {
  (void)Network;
  (void)CurrentState;
  VECU_STUB_RECORD();
}

void BswM_ComM_CurrentMode(NetworkHandleType Network, ComM_ModeType RequestedMode) {
  (void)Network;
  (void)RequestedMode;
  VECU_STUB_RECORD();
}

void BswM_ComM_CurrentPNCMode(PNCHandleType PNC, ComM_PncModeType RequestedMode) {
  (void)PNC;
  (void)RequestedMode;
  VECU_STUB_RECORD();
}

void BswM_EcuM_CurrentState(EcuM_StateType CurrentState) {
  (void)CurrentState;
  VECU_STUB_RECORD();
}

void BswM_EcuM_CurrentWakeup(EcuM_WakeupSourceType Source, EcuM_WakeupStatusType State) {
  (void)Source;
  (void)State;
  VECU_STUB_RECORD();
}

void BswM_EcuM_RequestedState(EcuM_StateType State, EcuM_RunStatusType CurrentStatus) {
  (void)State;
  (void)CurrentStatus;
  VECU_STUB_RECORD();
}

}  // extern "C"

VECU_STUB_VOID(BswM_DeInit)
VECU_STUB_VOID(BswM_MainFunction)
BSWM_SWC_REQUEST_RUNNABLES(VECU_STUB_VOID)
BSWM_SWC_NOTIFICATION_RUNNABLES(VECU_STUB_VOID)
