// The two sender-receiver DIDs 0xFE55 and 0xFE56 as the diagnostic manager
// reads and writes them: through the RTE's ports and buffers
// (Rte_ClientServer.h).
#pragma once

#include "Rte_ClientServer.h"
#include "Std_Types.h"

extern "C" {
// The last value the test client sent (read) and the value for it (write).
Std_ReturnType Dcm_ReadDidSignal_SBTLwiRte_DcmDspData_FE55(uint32* Data);
Std_ReturnType Dcm_ReadDidSignal_SBTLwiRte_DcmDspData_FE56(uint32* Data);
Std_ReturnType Dcm_WriteDidSignal_SBTLwiRte_DcmDspData_FE55(uint32 Data);
Std_ReturnType Dcm_WriteDidSignal_SBTLwiRte_DcmDspData_FE56(uint32 Data);
}
