// Stand-ins for what the data identifiers need of the RTE and the test
// layer until their client-server services and test components exist. An
// RTE data service without its server answers as an unconnected port (an
// infrastructure error, which the Dcm answers with "general reject"); the
// two sender-receiver ports keep the last value written; the DoIP test
// component's vehicle data are plain bytes.
#include "DcmAppl_Did.h"
#include "FiM.h"

namespace {
// The RTE's answer for a port whose server is absent.
constexpr Std_ReturnType kUnconnected = 0x86u;
uint32 s_fe55Written;
uint32 s_fe56Written;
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
#define RTE_UNCONNECTED_WRITE_SYNC_FIXED(n) \
  Std_ReturnType n(const uint8*, Dcm_NegativeResponseCodeType*) { return kUnconnected; }

extern "C" {
RTE_DCM_DID_READ_ASYNC(RTE_UNCONNECTED_READ_ASYNC)
RTE_DCM_DID_READ_SYNC(RTE_UNCONNECTED_READ_SYNC)
RTE_DCM_DID_COND_ASYNC(RTE_UNCONNECTED_COND_ASYNC)
RTE_DCM_DID_COND_SYNC(RTE_UNCONNECTED_COND_SYNC)
RTE_DCM_DID_LEN_ASYNC(RTE_UNCONNECTED_LEN_ASYNC)
RTE_DCM_DID_WRITE_ASYNC_FIXED(RTE_UNCONNECTED_WRITE_ASYNC_FIXED)
RTE_DCM_DID_WRITE_ASYNC_VAR(RTE_UNCONNECTED_WRITE_ASYNC_VAR)
RTE_DCM_DID_WRITE_SYNC_FIXED(RTE_UNCONNECTED_WRITE_SYNC_FIXED)

uint32 Rte_Dcm_DataServices_FE55_Rx_u32;
uint32 Rte_Dcm_DataServices_FE56_Rx_u32;

// The test client that would take these values is not built: they are kept.
Std_ReturnType Rte_Write_Dcm_P_DataServices_SBTLwiRte_DcmDspData_FE55_Data(uint32 Data) {
  s_fe55Written = Data;
  return E_OK;
}
Std_ReturnType Rte_Write_Dcm_P_DataServices_SBTLwiRte_DcmDspData_FE56_Data(uint32 Data) {
  s_fe56Written = Data;
  return E_OK;
}

// The function-inhibition permission of function 2.
Std_ReturnType DcmDspDataReadFnc_SBTLwoRte_Diagnosis_ReadFimFunctionPermission(uint8* Data) {
  boolean permitted = FALSE;
  (void)FiM_GetFunctionPermission(2u, &permitted);
  Data[0] = permitted != FALSE ? 1u : 0u;
  return E_OK;
}

uint8 TestAppl_EngineSpeed_u8;
uint8 TestAppl_AutoDoorLock_Status_u8;
uint8 TestAppl_GearIndictor_u8;
uint8 TestAppl_VehicleBrakeStatus_u8;
}
