// The test layer's routing-activation runnables until the test layer lands:
// they refuse, so the test activation type 0xFF is answered "authentication
// failed" and never activates routing.
#include "TestLayer_DoIP.h"

extern "C" {

Std_ReturnType RE_SBTLwiRte_DoIP_RoutingActivationAuthentication(boolean*, const uint8*, uint8*) { return E_NOT_OK; }

Std_ReturnType RE_SBTLwiRte_DoIP_RoutingActivationConfirmation(boolean*, const uint8*, uint8*) { return E_NOT_OK; }

}  // extern "C"
