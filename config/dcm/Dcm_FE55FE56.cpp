// The accessors of DIDs 0xFE55 and 0xFE56 over the RTE: a read takes the
// value the test client last sent, a write goes to the RTE's port, which
// keeps it and activates the test client's waitpoint.
#include "Dcm_FE55FE56.h"

extern "C" {
Std_ReturnType Dcm_ReadDidSignal_SBTLwiRte_DcmDspData_FE55(uint32* Data) {
  if (Data == nullptr) {
    return E_NOT_OK;
  }
  *Data = Rte_Rx_000048_Data;
  return E_OK;
}
Std_ReturnType Dcm_ReadDidSignal_SBTLwiRte_DcmDspData_FE56(uint32* Data) {
  if (Data == nullptr) {
    return E_NOT_OK;
  }
  *Data = Rte_Rx_000049_Data;
  return E_OK;
}
Std_ReturnType Dcm_WriteDidSignal_SBTLwiRte_DcmDspData_FE55(uint32 Data) {
  return Rte_Write_Dcm_P_DataServices_SBTLwiRte_DcmDspData_FE55_Data(Data);
}
Std_ReturnType Dcm_WriteDidSignal_SBTLwiRte_DcmDspData_FE56(uint32 Data) {
  return Rte_Write_Dcm_P_DataServices_SBTLwiRte_DcmDspData_FE56_Data(Data);
}
}
