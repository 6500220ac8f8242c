// Client calls of the DoIP module into the DoIP user component and the test
// layer.
#pragma once

#include "DoIP.h"

extern "C" {
// The uint8 pointer carries no length, so caller and callee must agree on the buffer size; the
// compiler cannot check it.
Std_ReturnType Rte_Call_DoIP_CBGetGID_GetGID(uint8* data);
Std_ReturnType Rte_Call_DoIP_CBGetPowerMode_GetPowerMode(DoIP_PowerStateType* state);
Std_ReturnType Rte_Call_DoIP_CBTriggerGIDSynchronization_TriggerGIDSynchronization(void);
// The flag comes back through a pointer, apart from the returned status, so the caller has two
// results to look at.
Std_ReturnType Rte_Call_DoIP_CBDoIPRoutingActivation_TarvoRoutingActivation_RoutingActivationAuthentication(
    boolean* flag, const uint8* requestData, const uint8* responseData);
Std_ReturnType Rte_Call_DoIP_CBDoIPRoutingActivation_TarvoRoutingActivation_RoutingActivationConfirmation(
    boolean* flag, const uint8* requestData, const uint8* responseData);
Std_ReturnType Rte_Call_DoIP_CBDoIPRoutingActivation_KestrumRoutingActivation_RoutingActivationAuthentication(
    boolean* flag, const uint8* requestData, const uint8* responseData);
Std_ReturnType Rte_Call_DoIP_CBDoIPRoutingActivation_KestrumRoutingActivation_RoutingActivationConfirmation(
    boolean* flag, const uint8* requestData, const uint8* responseData);
// Here responseData is not const, unlike in the Tarvo and Kestrum operations, so the callee may
// write into the caller's buffer. A definition must repeat this signature: C linkage keeps
// parameter types out of the symbol name.
Std_ReturnType Rte_Call_DoIP_CBDoIPRoutingActivation_ZURURoutingActivation_RoutingActivationAuthentication(
    boolean* flag, const uint8* requestData, uint8* responseData);
Std_ReturnType Rte_Call_DoIP_CBDoIPRoutingActivation_ZURURoutingActivation_RoutingActivationConfirmation(
    boolean* flag, const uint8* requestData, uint8* responseData);
}
