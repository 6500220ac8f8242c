// What the test components give the diagnostic event manager and the NVRAM
// manager: an environment-data generator and the vehicle-speed element, the
// fault detection counter of the monitor-internal test events, and the RAM
// blocks of the NVRAM test blocks 45 to 50. Also the DoIP test component's
// vehicle data, which the diagnostic manager serves as DIDs 0xFE04-0xFE07.
#include "Rte_Dem.h"
#include "SBTLwiRte.h"
#include "TestLayer.h"
#include "TestLayer_Dcm.h"

namespace {
uint8 envDataCounter;
}

extern "C" {

uint8 SBTLwiRte_NvM_RamBlock1_Byte1[1];             // block 45
uint8 SBTLwiRte_NvM_RamBlock2_Byte2[2];             // block 46
uint8 SBTLwiRte_NvM_RamBlock3_Byte4[4];             // block 47
uint8 SBTLwiRte_NvM_RamBlock4_maxSectorSize[2050];  // block 48
uint8 SBTLwiRte_NvM_Block_Redundant[2];             // blocks 49 (dataset) and 50 (redundant)

uint8 SBTLwiRte_Dem_DemReadVehicleSpeed__DATA;

uint8 TestAppl_EngineSpeed_u8;
uint8 TestAppl_AutoDoorLock_Status_u8;
uint8 TestAppl_GearIndictor_u8;
uint8 TestAppl_VehicleBrakeStatus_u8;

uint8 SysDemTest_EnvDataGenerator(void) {
  envDataCounter = static_cast<uint8>(envDataCounter + 1u);
  return envDataCounter;
}

Std_ReturnType SBTLwiRte_Dem_DemReadVehicleSpeed(uint8* Buffer) {
  Buffer[0] = SBTLwiRte_Dem_DemReadVehicleSpeed__DATA;
  return E_OK;
}

void SBTLwiRte_Dem_DemReadVehicleSpeed__GENERATE_DATA(void) {
  SBTLwiRte_Dem_DemReadVehicleSpeed__DATA = SysDemTest_EnvDataGenerator();
}

// The monitors behind the test events debounce nothing themselves.
Std_ReturnType Rte_Call_DEM_R_CallbackGetFaultDetectCounter_Event_System_Test_E1_GetFaultDetectionCounter(
    sint8* FaultDetectionCounter) {
  if (FaultDetectionCounter == nullptr) return E_NOT_OK;
  *FaultDetectionCounter = 0;
  return E_OK;
}

}  // extern "C"
