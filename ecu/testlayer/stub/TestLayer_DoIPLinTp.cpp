// Stand-in for the DoIP test component and the LIN-transport component
// while the test layer is absent: the D019 services answer as an absent
// server, the routing-activation callbacks refuse activation type 0xFF
// ("authentication failed") and the LIN transport calls do nothing.
#include "Rte_ClientServer.h"
#include "Rte_Types.h"

extern "C" {

#define TESTLAYER_STUB_D019(n)                                                                                  \
  Std_ReturnType RE_DataServices_DcmDspData_SBTLwiRte_DoIP_D019_##n##_Read(uint8*) { return RTE_E_UNCONNECTED; } \
  Std_ReturnType RE_DataServices_DcmDspData_SBTLwiRte_DoIP_D019_##n##_CCRead(Dcm_NegativeResponseCodeType*) {  \
    return RTE_E_UNCONNECTED;                                                                                   \
  }
TESTLAYER_STUB_D019(0)
TESTLAYER_STUB_D019(1)
TESTLAYER_STUB_D019(2)
TESTLAYER_STUB_D019(3)
TESTLAYER_STUB_D019(4)
#undef TESTLAYER_STUB_D019

#define TESTLAYER_STUB_LINTP(port, runnable) \
  void runnable RTE_CS_PARAMS_LINTP { Rte_CsUnused RTE_CS_ARGS_LINTP; }
RTE_CS_LINTP(TESTLAYER_STUB_LINTP)
#undef TESTLAYER_STUB_LINTP

Std_ReturnType RE_CBDoIPRoutingActivation_ZURURoutingActivationAuthentication(boolean*, const uint8*, uint8*) {
  return E_NOT_OK;
}
Std_ReturnType RE_CBDoIPRoutingActivation_ZURURoutingActivationConfirmation(boolean*, const uint8*, uint8*) {
  return E_NOT_OK;
}

}  // extern "C"
