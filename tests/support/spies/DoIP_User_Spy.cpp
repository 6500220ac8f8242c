// Recording double of the DoIP user component for tests of the DoIP module:
// every callback fails, so the module falls back to its configured group id
// and power mode 0.
#include "DoIP_User.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(SWC_DoIP_ActivationLine)
VECU_STUB_ANSWER(Std_ReturnType, SWC_DoIPGetGID, E_NOT_OK, uint8*)
VECU_STUB_ANSWER(Std_ReturnType, SWC_CallbackGetPowerMode, E_NOT_OK, DoIP_PowerStateType*)
VECU_STUB_ANSWER(Std_ReturnType, SWC_DoIPTriggerGIDSynchronization, E_NOT_OK)
VECU_STUB_ANSWER(Std_ReturnType, SWC_TarvoRoutingActivationAuthentication, E_NOT_OK, boolean*, const uint8*,
                 const uint8*)
VECU_STUB_ANSWER(Std_ReturnType, SWC_TarvoRoutingActivationConfirmation, E_NOT_OK, boolean*, const uint8*,
                 const uint8*)
VECU_STUB_ANSWER(Std_ReturnType, SWC_KestrumRoutingActivationAuthentication, E_NOT_OK, boolean*, const uint8*,
                 const uint8*)
VECU_STUB_ANSWER(Std_ReturnType, SWC_KestrumRoutingActivationConfirmation, E_NOT_OK, boolean*, const uint8*,
                 const uint8*)
VECU_STUB_ANSWER(DoIP_ActivationLineRequestType, SWC_DoIPActivationLineSwitchNotification,
                 DOIP_ACTIVATIONLINE_INACTIVE)
