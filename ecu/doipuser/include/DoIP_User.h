// Runnables of the DoIP user component.
#pragma once

#include "DoIP.h"

extern "C" {
// GroupId must have room for six bytes: the function gets no length and copies the whole of
// kGroupId, 01 to 06.
Std_ReturnType SWC_DoIPGetGID(uint8* GroupId);
Std_ReturnType SWC_CallbackGetPowerMode(DoIP_PowerStateType* powerStateReady);
Std_ReturnType SWC_DoIPTriggerGIDSynchronization(void);
// There are two results: E_OK says that the call worked, and the flag behind Authentified carries
// the decision. Neither data pointer is read, so the decision does not depend on the request.
Std_ReturnType SWC_TarvoRoutingActivationAuthentication(boolean* Authentified, const uint8* AuthenticationReqData,
                                                        const uint8* AuthenticationResData);
Std_ReturnType SWC_TarvoRoutingActivationConfirmation(boolean* Confirmed, const uint8* ConfirmedReqData,
                                                      const uint8* ConfirmedResData);
Std_ReturnType SWC_KestrumRoutingActivationAuthentication(boolean* Authentified, const uint8* AuthenticationReqData,
                                                          const uint8* AuthenticationResData);
Std_ReturnType SWC_KestrumRoutingActivationConfirmation(boolean* Confirmed, const uint8* ConfirmedReqData,
                                                        const uint8* ConfirmedResData);
// MyActStatus starts as FALSE, which gives DOIP_ACTIVATIONLINE_INACTIVE; a TRUE there would give
// the active state.
DoIP_ActivationLineRequestType SWC_DoIPActivationLineSwitchNotification(void);
// 10 ms runnable.
void SWC_DoIP_ActivationLine(void);
}
