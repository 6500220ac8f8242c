// What the test layer offers the diagnostic manager: the test routine and
// data read of the diagnosis test component and the DoIP test component's
// vehicle data. The routines served by the test client are reached through
// the RTE (Rte_ClientServer.h).
#pragma once

#include "Rte_ClientServer.h"
#include "Std_Types.h"

extern "C" {
// Test routine 0xFE00: 0 reports Dem event 19 failed, 1 passed, 2 starts
// operation cycle 1; any other input is refused as out of range.
Std_ReturnType DcmDspStartRoutineFnc_SBTLwoRte_Diagnosis_DcmSetFault(uint8 In, uint8 OpStatus, uint8* Nrc);
// One byte: 1 while function 2 is permitted, 0 while inhibited.
Std_ReturnType DcmDspDataReadFnc_SBTLwoRte_Diagnosis_ReadFimFunctionPermission(uint8* Data);

// The DoIP test component's vehicle data, served as DIDs 0xFE04 to 0xFE07.
extern uint8 TestAppl_EngineSpeed_u8;
extern uint8 TestAppl_AutoDoorLock_Status_u8;
extern uint8 TestAppl_GearIndictor_u8;
extern uint8 TestAppl_VehicleBrakeStatus_u8;
}
