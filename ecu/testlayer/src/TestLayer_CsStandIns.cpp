// Stand-ins for the runnables behind the RTE's client-server calls, shared
// by the test layer and its stub variant until their test clients and
// components are built.
#include "Rte_ClientServer.h"
#include "Rte_Types.h"

// The Dcm test client's data services answer
// as an absent server (the RTE's "unconnected", which the Dcm answers with
// "general reject"); the periodic identifier F211 keeps four bytes that a
// tester may write and read. The routines answer E_OK and leave their
// outputs as they are; the NVRAM job ends and the LIN transport calls do
// nothing. The DoIP test
// component refuses the test activation type 0xFF ("authentication
// failed"), so it never activates routing.
extern "C" {

#define TESTLAYER_STANDIN_DCM_DATA(kind, service, runnable) \
  Std_ReturnType runnable RTE_CS_PARAMS_##kind {            \
    Rte_CsUnused RTE_CS_ARGS_##kind;                        \
    return RTE_E_UNCONNECTED;                               \
  }
RTE_CS_DCM_DATA(TESTLAYER_STANDIN_DCM_DATA)
#undef TESTLAYER_STANDIN_DCM_DATA

uint8 Dcm_PeriodicF211Data_au8[4] = {0xF2u, 0x11u, 0x00u, 0x01u};
Std_ReturnType RE_SBTLwiRte_Dcm_Client_DcmDspData_Periodic_F211_RData(uint8* Data) {
  for (uint8 i = 0u; i < sizeof Dcm_PeriodicF211Data_au8; ++i) {
    Data[i] = Dcm_PeriodicF211Data_au8[i];
  }
  return E_OK;
}
Std_ReturnType RE_SBTLwiRte_Dcm_Client_DcmDspData_Periodic_F211_CCR(Dcm_NegativeResponseCodeType* ErrorCode) {
  *ErrorCode = 0u;
  return E_OK;
}
Std_ReturnType RE_SBTLwiRte_Dcm_Client_DcmDspData_Periodic_F211_WData(const uint8* Data,
                                                                      Dcm_NegativeResponseCodeType* ErrorCode) {
  *ErrorCode = 0u;
  if (Data != nullptr) {
    for (uint8 i = 0u; i < sizeof Dcm_PeriodicF211Data_au8; ++i) {
      Dcm_PeriodicF211Data_au8[i] = Data[i];
    }
  }
  return E_OK;
}

#define TESTLAYER_STANDIN_ROUTINE(kind, service, runnable) \
  Std_ReturnType runnable RTE_CS_PARAMS_##kind {           \
    Rte_CsUnused RTE_CS_ARGS_##kind;                       \
    return E_OK;                                           \
  }
RTE_CS_DCM_ROUTINE(TESTLAYER_STANDIN_ROUTINE)
#undef TESTLAYER_STANDIN_ROUTINE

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
