// Stand-ins for the RTE's data services of the data identifiers until its
// client-server services exist: a data service without its server answers
// as an unconnected port (an infrastructure error, which the Dcm answers
// with "general reject"); the periodic DID's service keeps its four bytes.
#include "DcmAppl_Did.h"

namespace {
// The RTE's answer for a port whose server is absent.
constexpr Std_ReturnType kUnconnected = 0x86u;
}  // namespace

#define RTE_UNCONNECTED_READ_SYNC(n) \
  Std_ReturnType n(uint8*) { return kUnconnected; }
#define RTE_UNCONNECTED_READ_ASYNC(n) \
  Std_ReturnType n(Dcm_OpStatusType, uint8*) { return kUnconnected; }
#define RTE_UNCONNECTED_COND_SYNC(n) \
  Std_ReturnType n(Dcm_NegativeResponseCodeType*) { return kUnconnected; }
#define RTE_UNCONNECTED_COND_ASYNC(n) \
  Std_ReturnType n(Dcm_OpStatusType, Dcm_NegativeResponseCodeType*) { return kUnconnected; }
#define RTE_UNCONNECTED_LEN_ASYNC(n) \
  Std_ReturnType n(Dcm_OpStatusType, uint16*) { return kUnconnected; }
#define RTE_UNCONNECTED_WRITE_ASYNC_FIXED(n) \
  Std_ReturnType n(const uint8*, Dcm_OpStatusType, Dcm_NegativeResponseCodeType*) { return kUnconnected; }
#define RTE_UNCONNECTED_WRITE_ASYNC_VAR(n) \
  Std_ReturnType n(const uint8*, uint16, Dcm_OpStatusType, Dcm_NegativeResponseCodeType*) { return kUnconnected; }
#define RTE_UNCONNECTED_IOCBI_SYNC(n) \
  Std_ReturnType n(Dcm_NegativeResponseCodeType*) { return kUnconnected; }
#define RTE_UNCONNECTED_IOCBI_ASYNC(n) \
  Std_ReturnType n(Dcm_OpStatusType, Dcm_NegativeResponseCodeType*) { return kUnconnected; }
#define RTE_UNCONNECTED_IOCBI_STA_ASYNC(n) \
  Std_ReturnType n(const uint8*, Dcm_OpStatusType, Dcm_NegativeResponseCodeType*) { return kUnconnected; }

extern "C" {
RTE_DCM_DID_READ_ASYNC(RTE_UNCONNECTED_READ_ASYNC)
RTE_DCM_DID_READ_SYNC(RTE_UNCONNECTED_READ_SYNC)
RTE_DCM_DID_COND_ASYNC(RTE_UNCONNECTED_COND_ASYNC)
RTE_DCM_DID_COND_SYNC(RTE_UNCONNECTED_COND_SYNC)
RTE_DCM_DID_LEN_ASYNC(RTE_UNCONNECTED_LEN_ASYNC)
RTE_DCM_DID_WRITE_ASYNC_FIXED(RTE_UNCONNECTED_WRITE_ASYNC_FIXED)
RTE_DCM_DID_WRITE_ASYNC_VAR(RTE_UNCONNECTED_WRITE_ASYNC_VAR)
RTE_DCM_IOCBI_RETURN(RTE_UNCONNECTED_IOCBI_SYNC)
RTE_DCM_IOCBI_ASYNC(RTE_UNCONNECTED_IOCBI_ASYNC)
RTE_DCM_IOCBI_STA_ASYNC(RTE_UNCONNECTED_IOCBI_STA_ASYNC)

// The periodic DID 0xF211 is served here, as its component would: four
// bytes that a tester may write and read, periodically too.
uint8 Dcm_PeriodicF211Data_au8[4] = {0xF2u, 0x11u, 0x00u, 0x01u};
Std_ReturnType Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_Periodic_F211_ReadData(uint8* data) {
  for (uint8 i = 0u; i < sizeof Dcm_PeriodicF211Data_au8; ++i) {
    data[i] = Dcm_PeriodicF211Data_au8[i];
  }
  return E_OK;
}
Std_ReturnType Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_Periodic_F211_ConditionCheckRead(
    Dcm_NegativeResponseCodeType* nrc) {
  *nrc = 0u;
  return E_OK;
}
Std_ReturnType Rte_Call_Dcm_DataServices_SBTLwiRte_DcmDspData_Periodic_F211_WriteData(const uint8* data,
                                                                                     Dcm_NegativeResponseCodeType* nrc) {
  *nrc = 0u;
  if (data != nullptr) {
    for (uint8 i = 0u; i < sizeof Dcm_PeriodicF211Data_au8; ++i) {
      Dcm_PeriodicF211Data_au8[i] = data[i];
    }
  }
  return E_OK;
}

}
