// The two sender-receiver DIDs 0xFE55 and 0xFE56: their RTE data elements
// as the diagnostic manager reads and writes them.
#pragma once

#include "Std_Types.h"

extern "C" {
// The last value the test client sent (read) and the value for it (write).
Std_ReturnType Dcm_ReadDidSignal_SBTLwiRte_DcmDspData_FE55(uint32* Data);
Std_ReturnType Dcm_ReadDidSignal_SBTLwiRte_DcmDspData_FE56(uint32* Data);
Std_ReturnType Dcm_WriteDidSignal_SBTLwiRte_DcmDspData_FE55(uint32 Data);
Std_ReturnType Dcm_WriteDidSignal_SBTLwiRte_DcmDspData_FE56(uint32 Data);
// The RTE's ports: the sent value is kept and the test client's runnable
// activated; the result is that of the activation.
Std_ReturnType Rte_Write_Dcm_P_DataServices_SBTLwiRte_DcmDspData_FE55_Data(uint32 Data);
Std_ReturnType Rte_Write_Dcm_P_DataServices_SBTLwiRte_DcmDspData_FE56_Data(uint32 Data);
// The RTE's receive buffers of the two DIDs (written by the test client)
// and the values last sent to it.
extern uint32 Rte_Dcm_DataServices_FE55_Rx_u32;
extern uint32 Rte_Dcm_DataServices_FE56_Rx_u32;
extern uint32 Rte_Dcm_DataServices_FE55_Tx_u32;
extern uint32 Rte_Dcm_DataServices_FE56_Tx_u32;
}
