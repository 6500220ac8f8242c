// Stand-ins for the runnables behind the RTE's client-server calls, shared
// by the test layer and its stub variant until their test clients and
// components are built.
#include "Rte_ClientServer.h"
#include "Rte_Types.h"

// The DoIP test component's data services answer as an absent server (the
// RTE's "unconnected", which the Dcm answers with "general reject"). The
// LIN transport calls do nothing. The DoIP test component refuses the test activation type 0xFF ("authentication
// failed"), so it never activates routing.
extern "C" {

#define TESTLAYER_STANDIN_DCM_DATA(kind, service, runnable) \
  Std_ReturnType runnable RTE_CS_PARAMS_##kind {            \
    Rte_CsUnused RTE_CS_ARGS_##kind;                        \
    return RTE_E_UNCONNECTED;                               \
  }
TESTLAYER_STANDIN_DCM_DATA(DID_COND_SYNC, _, RE_DataServices_DcmDspData_SBTLwiRte_DoIP_D019_0_CCRead)
TESTLAYER_STANDIN_DCM_DATA(DID_READ_SYNC, _, RE_DataServices_DcmDspData_SBTLwiRte_DoIP_D019_0_Read)
TESTLAYER_STANDIN_DCM_DATA(DID_COND_SYNC, _, RE_DataServices_DcmDspData_SBTLwiRte_DoIP_D019_1_CCRead)
TESTLAYER_STANDIN_DCM_DATA(DID_READ_SYNC, _, RE_DataServices_DcmDspData_SBTLwiRte_DoIP_D019_1_Read)
TESTLAYER_STANDIN_DCM_DATA(DID_COND_SYNC, _, RE_DataServices_DcmDspData_SBTLwiRte_DoIP_D019_2_CCRead)
TESTLAYER_STANDIN_DCM_DATA(DID_READ_SYNC, _, RE_DataServices_DcmDspData_SBTLwiRte_DoIP_D019_2_Read)
TESTLAYER_STANDIN_DCM_DATA(DID_COND_SYNC, _, RE_DataServices_DcmDspData_SBTLwiRte_DoIP_D019_3_CCRead)
TESTLAYER_STANDIN_DCM_DATA(DID_READ_SYNC, _, RE_DataServices_DcmDspData_SBTLwiRte_DoIP_D019_3_Read)
TESTLAYER_STANDIN_DCM_DATA(DID_COND_SYNC, _, RE_DataServices_DcmDspData_SBTLwiRte_DoIP_D019_4_CCRead)
TESTLAYER_STANDIN_DCM_DATA(DID_READ_SYNC, _, RE_DataServices_DcmDspData_SBTLwiRte_DoIP_D019_4_Read)
#undef TESTLAYER_STANDIN_DCM_DATA


#define TESTLAYER_STANDIN_LINTP(port, runnable) \
  void runnable RTE_CS_PARAMS_LINTP { Rte_CsUnused RTE_CS_ARGS_LINTP; }
RTE_CS_LINTP(TESTLAYER_STANDIN_LINTP)
#undef TESTLAYER_STANDIN_LINTP

Std_ReturnType RE_CBDoIPRoutingActivation_ZURURoutingActivationAuthentication(boolean*, const uint8*, uint8*) {
  return E_NOT_OK;
}
Std_ReturnType RE_CBDoIPRoutingActivation_ZURURoutingActivationConfirmation(boolean*, const uint8*, uint8*) {
  return E_NOT_OK;
}

}  // extern "C"
