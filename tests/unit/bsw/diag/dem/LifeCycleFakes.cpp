// Do-nothing steps of the life cycle for the test binaries built without
// the event memory, the NVRAM handling, the disturbance memory, the clear
// and the FiM.
#include "Dem_Prv.h"
#include "FiM.h"

void Dem_NvMInit(void) {}
void Dem_NvMMainFunction(void) {}
void Dem_NvMShutdown(void) {}
void Dem_DistMemMainFunction(void) {}
void Dem_EvMemMainFunction(void) {}
void Dem_DistMemInit(void) {}
void Dem_InitPersistedData(void) {}
void Dem_ClearDtcInit(void) {}
void Dem_ClientRequestDispatcher_main(void) {}
void Dem_ClearMainFunction(void) {}
extern "C" void FiM_DemInit(void) {}
