// Client calls of the DoIP module: the user callbacks forward to the DoIP
// user component, those of the test activation type 0xFF to the DoIP test
// component. Arguments and results pass unchanged.
#include "DoIP_User.h"
#include "Rte_ClientServer.h"
#include "Rte_DoIP.h"

extern "C" {

// Handing on the component's own status keeps a refusal or error visible to the DoIP module. The
// pointers are not checked on the way, so a caller has to meet whatever the component requires of
// them.
Std_ReturnType Rte_Call_DoIP_CBGetGID_GetGID(uint8* data) { return SWC_DoIPGetGID(data); }

Std_ReturnType Rte_Call_DoIP_CBGetPowerMode_GetPowerMode(DoIP_PowerStateType* state) {
  return SWC_CallbackGetPowerMode(state);
}

Std_ReturnType Rte_Call_DoIP_CBTriggerGIDSynchronization_TriggerGIDSynchronization(void) {
  return SWC_DoIPTriggerGIDSynchronization();
}

// Authentication and confirmation take the same parameter types, so the compiler would not notice
// if their two targets were swapped. Keep each service paired with the handler of the same step.
Std_ReturnType Rte_Call_DoIP_CBDoIPRoutingActivation_TarvoRoutingActivation_RoutingActivationAuthentication(
    boolean* flag, const uint8* req, const uint8* res) {
  return SWC_TarvoRoutingActivationAuthentication(flag, req, res);
}

Std_ReturnType Rte_Call_DoIP_CBDoIPRoutingActivation_TarvoRoutingActivation_RoutingActivationConfirmation(
    boolean* flag, const uint8* req, const uint8* res) {
  return SWC_TarvoRoutingActivationConfirmation(flag, req, res);
}

// Same signature as the Tarvo pair. Only the target's name keeps the two activation types apart.
Std_ReturnType Rte_Call_DoIP_CBDoIPRoutingActivation_KestrumRoutingActivation_RoutingActivationAuthentication(
    boolean* flag, const uint8* req, const uint8* res) {
  return SWC_KestrumRoutingActivationAuthentication(flag, req, res);
}

Std_ReturnType Rte_Call_DoIP_CBDoIPRoutingActivation_KestrumRoutingActivation_RoutingActivationConfirmation(
    boolean* flag, const uint8* req, const uint8* res) {
  return SWC_KestrumRoutingActivationConfirmation(flag, req, res);
}

// Here res is not const, unlike in the Tarvo and Kestrum calls, so the handler can write response
// bytes into the caller's buffer.
Std_ReturnType Rte_Call_DoIP_CBDoIPRoutingActivation_ZURURoutingActivation_RoutingActivationAuthentication(
    boolean* flag, const uint8* req, uint8* res) {
  return RE_CBDoIPRoutingActivation_ZURURoutingActivationAuthentication(flag, req, res);
}

Std_ReturnType Rte_Call_DoIP_CBDoIPRoutingActivation_ZURURoutingActivation_RoutingActivationConfirmation(
    boolean* flag, const uint8* req, uint8* res) {
  return RE_CBDoIPRoutingActivation_ZURURoutingActivationConfirmation(flag, req, res);
}

}  // extern "C"
