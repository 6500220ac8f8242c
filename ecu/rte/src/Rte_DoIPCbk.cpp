// Client calls of the DoIP module: the user callbacks forward to the DoIP
// user component, those of the test activation type 0xFF to the test layer.
#include "DoIP_User.h"
#include "Rte_DoIP.h"
#include "TestLayer_DoIP.h"

extern "C" {

Std_ReturnType Rte_Call_DoIP_CBGetGID_GetGID(uint8* data) { return SWC_DoIPGetGID(data); }

Std_ReturnType Rte_Call_DoIP_CBGetPowerMode_GetPowerMode(DoIP_PowerStateType* state) {
  return SWC_CallbackGetPowerMode(state);
}

Std_ReturnType Rte_Call_DoIP_CBTriggerGIDSynchronization_TriggerGIDSynchronization(void) {
  return SWC_DoIPTriggerGIDSynchronization();
}

Std_ReturnType Rte_Call_DoIP_CBDoIPRoutingActivation_TarvoRoutingActivation_RoutingActivationAuthentication(
    boolean* flag, const uint8*, const uint8*) {
  return SWC_TarvoRoutingActivationAuthentication(flag, nullptr, nullptr);
}

Std_ReturnType Rte_Call_DoIP_CBDoIPRoutingActivation_TarvoRoutingActivation_RoutingActivationConfirmation(
    boolean* flag, const uint8*, const uint8*) {
  return SWC_TarvoRoutingActivationConfirmation(flag, nullptr, nullptr);
}

Std_ReturnType Rte_Call_DoIP_CBDoIPRoutingActivation_KestrumRoutingActivation_RoutingActivationAuthentication(
    boolean* flag, const uint8*, const uint8*) {
  return SWC_KestrumRoutingActivationAuthentication(flag, nullptr, nullptr);
}

Std_ReturnType Rte_Call_DoIP_CBDoIPRoutingActivation_KestrumRoutingActivation_RoutingActivationConfirmation(
    boolean* flag, const uint8*, const uint8*) {
  return SWC_KestrumRoutingActivationConfirmation(flag, nullptr, nullptr);
}

Std_ReturnType Rte_Call_DoIP_CBDoIPRoutingActivation_ZURURoutingActivation_RoutingActivationAuthentication(
    boolean* flag, const uint8* req, uint8* res) {
  return RE_SBTLwiRte_DoIP_RoutingActivationAuthentication(flag, req, res);
}

Std_ReturnType Rte_Call_DoIP_CBDoIPRoutingActivation_ZURURoutingActivation_RoutingActivationConfirmation(
    boolean* flag, const uint8* req, uint8* res) {
  return RE_SBTLwiRte_DoIP_RoutingActivationConfirmation(flag, req, res);
}

}  // extern "C"
