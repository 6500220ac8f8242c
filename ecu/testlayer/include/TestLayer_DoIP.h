// What the test layer offers the DoIP module: the authentication and
// confirmation runnables of the test routing-activation type 0xFF.
#pragma once

#include "Std_Types.h"

extern "C" {
Std_ReturnType RE_SBTLwiRte_DoIP_RoutingActivationAuthentication(boolean* Authentified, const uint8* ReqData,
                                                                 uint8* ResData);
Std_ReturnType RE_SBTLwiRte_DoIP_RoutingActivationConfirmation(boolean* Confirmed, const uint8* ReqData,
                                                               uint8* ResData);
}
