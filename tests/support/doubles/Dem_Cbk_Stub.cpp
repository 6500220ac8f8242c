// The Dem's NVRAM callbacks for programs that run the NVRAM manager's tables
// without the Dem: they accept every job and copy nothing.
#include "Dem_Cbk.h"

extern "C" {
#define DEM_STUB_CBK(name) \
  Std_ReturnType name(void*) { return E_OK; }
DEM_STUB_CBK(Dem_GenericNVDataReadRamBlockFromNvCallback)
DEM_STUB_CBK(Dem_GenericNVDataWriteRamBlockToNvCallback)
DEM_STUB_CBK(Dem_DistMemReadRamBlockFromNvCallback)
DEM_STUB_CBK(Dem_DistMemWriteRamBlockToNvCallback)
DEM_STUB_CBK(Dem_EventStatusByteReadRamBlockFromNvCallback)
DEM_STUB_CBK(Dem_EventStatusByteWriteRamBlockToNvCallback)
DEM_STUB_CBK(Dem_EventIndicatorReadRamBlockFromNvCallback)
DEM_STUB_CBK(Dem_EventIndicatorWriteRamBlockToNvCallback)
#define DEM_STUB_EVMEM_CBK(n) \
  DEM_STUB_CBK(Dem_EvMemNvmReadRamBlockFromNvCallback##n) DEM_STUB_CBK(Dem_EvMemNvMWriteRamBlockToNvCallback##n)
DEM_EVMEM_NVM_CALLBACKS(DEM_STUB_EVMEM_CBK)
}
