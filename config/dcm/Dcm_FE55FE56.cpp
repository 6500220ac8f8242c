// The RTE data elements of DIDs 0xFE55 and 0xFE56 and the RTE ports behind
// them, until the RTE generates these ports itself.
#include "Dcm_FE55FE56.h"

#include "Rte.h"

extern "C" {
uint32 Rte_Dcm_DataServices_FE55_Rx_u32;
uint32 Rte_Dcm_DataServices_FE56_Rx_u32;
uint32 Rte_Dcm_DataServices_FE55_Tx_u32;
uint32 Rte_Dcm_DataServices_FE56_Tx_u32;

Std_ReturnType Rte_Write_Dcm_P_DataServices_SBTLwiRte_DcmDspData_FE55_Data(uint32 Data) {
  Rte_Dcm_DataServices_FE55_Tx_u32 = Data;
  return Rte_ActivateRE(&Rte_RE_CONTAINER_CPT_kvo_SBTLwiRte_Dcm_Client_DRE_DataServices_SBTLwiRte_DcmDspData_FE55_Waitpoint);
}
Std_ReturnType Rte_Write_Dcm_P_DataServices_SBTLwiRte_DcmDspData_FE56_Data(uint32 Data) {
  Rte_Dcm_DataServices_FE56_Tx_u32 = Data;
  return Rte_ActivateRE(&Rte_RE_CONTAINER_CPT_kvo_SBTLwiRte_Dcm_Client_DRE_DataServices_SBTLwiRte_DcmDspData_FE56_Waitpoint);
}

Std_ReturnType Dcm_ReadDidSignal_SBTLwiRte_DcmDspData_FE55(uint32* Data) {
  if (Data == nullptr) {
    return E_NOT_OK;
  }
  *Data = Rte_Dcm_DataServices_FE55_Rx_u32;
  return E_OK;
}
Std_ReturnType Dcm_ReadDidSignal_SBTLwiRte_DcmDspData_FE56(uint32* Data) {
  if (Data == nullptr) {
    return E_NOT_OK;
  }
  *Data = Rte_Dcm_DataServices_FE56_Rx_u32;
  return E_OK;
}
Std_ReturnType Dcm_WriteDidSignal_SBTLwiRte_DcmDspData_FE55(uint32 Data) {
  return Rte_Write_Dcm_P_DataServices_SBTLwiRte_DcmDspData_FE55_Data(Data);
}
Std_ReturnType Dcm_WriteDidSignal_SBTLwiRte_DcmDspData_FE56(uint32 Data) {
  return Rte_Write_Dcm_P_DataServices_SBTLwiRte_DcmDspData_FE56_Data(Data);
}
}
