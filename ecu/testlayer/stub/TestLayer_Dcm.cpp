// The test layer's side of the diagnostic manager until the test layer
// lands: the diagnosis test component's routine and FiM read work; the DoIP
// test component's vehicle data are plain bytes.
#include "Dem.h"
#include "FiM.h"
#include "TestLayer_Dcm.h"

extern "C" {
uint8 TestAppl_EngineSpeed_u8;
uint8 TestAppl_AutoDoorLock_Status_u8;
uint8 TestAppl_GearIndictor_u8;
uint8 TestAppl_VehicleBrakeStatus_u8;

Std_ReturnType DcmDspStartRoutineFnc_SBTLwoRte_Diagnosis_DcmSetFault(uint8 In, uint8, uint8* Nrc) {
  switch (In) {
    case 0u:
      Dem_ReportErrorStatus(19u, DEM_EVENT_STATUS_FAILED);
      break;
    case 1u:
      Dem_ReportErrorStatus(19u, DEM_EVENT_STATUS_PASSED);
      break;
    case 2u:
      (void)Dem_SetOperationCycleState(1u, DEM_CYCLE_STATE_END);
      break;
    default:
      *Nrc = 0x31u;  // request out of range
      break;
  }
  return E_OK;
}

Std_ReturnType DcmDspDataReadFnc_SBTLwoRte_Diagnosis_ReadFimFunctionPermission(uint8* Data) {
  boolean permitted = FALSE;
  (void)FiM_GetFunctionPermission(2u, &permitted);
  *Data = permitted ? 1u : 0u;
  return E_OK;
}
}
