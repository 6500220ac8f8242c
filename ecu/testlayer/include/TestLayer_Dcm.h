// What the test layer offers the diagnostic manager: the RTE calls of the
// routines served by the test client, the test routine and data read of
// the diagnosis test component, and the DoIP test component's vehicle data.
#pragma once

#include "Std_Types.h"

extern "C" {
Std_ReturnType Rte_Call_Dcm_RoutineServices_SBTLwiRte_DcmDspRoutine_0x0200_Start(uint8 In1, uint8 In2, uint8 OpStatus,
                                                                                  uint8* Out1, uint8* Out2, uint8* Nrc);
Std_ReturnType Rte_Call_Dcm_RoutineServices_SBTLwiRte_DcmDspRoutine_0x0200_Stop(uint8 In1, uint8 In2, uint8 OpStatus,
                                                                                 uint8* Out1, uint8* Out2, uint8* Nrc);
Std_ReturnType Rte_Call_Dcm_RoutineServices_SBTLwiRte_DcmDspRoutine_0x0200_RequestResults(uint8 OpStatus, uint8* Out1,
                                                                                           uint8* Out2, uint8* Nrc);
Std_ReturnType Rte_Call_Dcm_RoutineServices_SBTLwiRte_DcmDspRoutine_0x0201_Start(const uint8* In, uint8 OpStatus,
                                                                                  uint8* Out, uint16* Length, uint8* Nrc);
Std_ReturnType Rte_Call_Dcm_RoutineServices_SBTLwiRte_DcmDspRoutine_0x0201_Stop(const uint8* In, uint8 OpStatus,
                                                                                 uint8* Out, uint16* Length, uint8* Nrc);
Std_ReturnType Rte_Call_Dcm_RoutineServices_SBTLwiRte_DcmDspRoutine_0x0201_RequestResults(uint8 OpStatus, uint8* Out,
                                                                                           uint16* Length, uint8* Nrc);
// Test routine 0xFE00: 0 reports Dem event 19 failed, 1 passed, 2 ends
// operation cycle 1; any other input is out of range.
Std_ReturnType DcmDspStartRoutineFnc_SBTLwoRte_Diagnosis_DcmSetFault(uint8 In, uint8 OpStatus, uint8* Nrc);
// One byte: 1 while function 2 is permitted, 0 while inhibited.
Std_ReturnType DcmDspDataReadFnc_SBTLwoRte_Diagnosis_ReadFimFunctionPermission(uint8* Data);

// The DoIP test component's vehicle data, served as DIDs 0xFE04 to 0xFE07.
extern uint8 TestAppl_EngineSpeed_u8;
extern uint8 TestAppl_AutoDoorLock_Status_u8;
extern uint8 TestAppl_GearIndictor_u8;
extern uint8 TestAppl_VehicleBrakeStatus_u8;
}
