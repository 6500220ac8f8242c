// Stand-in for the generated accessors of the sender-receiver DIDs 0xFE55
// and 0xFE56 and the entry points of the dynamically defined DIDs, until
// the generated glue provides them: the accessors pass values between the
// Dcm and the RTE ports, and no dynamic DID has data defined.
#include "DcmAppl_Did.h"

#define DCM_DDDI_NOTHING_DEFINED(d)                                                              \
  Std_ReturnType Dcm_DDDI_ReadDDDI_##d(uint8*, Dcm_NegativeResponseCodeType* Nrc) {              \
    *Nrc = 0u;                                                                                   \
    return E_OK;                                                                                 \
  }                                                                                              \
  Std_ReturnType Dcm_DDDI_readCond_##d(Dcm_NegativeResponseCodeType* Nrc) {                      \
    *Nrc = 0u;                                                                                   \
    return E_OK;                                                                                 \
  }                                                                                              \
  Std_ReturnType Dcm_DDDI_ReadLen_##d(uint32* Length) {                                          \
    *Length = 0u;                                                                                \
    return E_OK;                                                                                 \
  }

extern "C" {
Std_ReturnType Dcm_ReadDidSignal_SBTLwiRte_DcmDspData_FE55(uint32* Data) {
  *Data = Rte_Dcm_DataServices_FE55_Rx_u32;
  return E_OK;
}
Std_ReturnType Dcm_ReadDidSignal_SBTLwiRte_DcmDspData_FE56(uint32* Data) {
  *Data = Rte_Dcm_DataServices_FE56_Rx_u32;
  return E_OK;
}
Std_ReturnType Dcm_WriteDidSignal_SBTLwiRte_DcmDspData_FE55(uint32 Data) {
  return Rte_Write_Dcm_P_DataServices_SBTLwiRte_DcmDspData_FE55_Data(Data);
}
Std_ReturnType Dcm_WriteDidSignal_SBTLwiRte_DcmDspData_FE56(uint32 Data) {
  return Rte_Write_Dcm_P_DataServices_SBTLwiRte_DcmDspData_FE56_Data(Data);
}
DCM_DDDI_DIDS(DCM_DDDI_NOTHING_DEFINED)
}
