// The RAM images of the Dem's NVRAM blocks as the NVRAM manager reads and
// writes them through the callbacks, the persisted operation-cycle states,
// and the checks of the persisted data once the read-all has put it in RAM.
#include <cstring>

#include "Dem_Cbk.h"
#include "Dem_Prv.h"

namespace {
// T is deduced from the pointer, and the copy length follows from it. The address of a whole array
// therefore copies the whole array: &Dem_AllEventsStatusByte gives 95 bytes, while the bare array
// name would decay to an element pointer and copy one entry.
template <typename T>
Std_ReturnType CopyIn(T* ram, const void* nv) {
  std::memcpy(ram, nv, sizeof *ram);
  return E_OK;
}
template <typename T>
Std_ReturnType CopyOut(void* nv, const T* ram) {
  std::memcpy(nv, ram, sizeof *ram);
  return E_OK;
}
}  // namespace

Std_ReturnType Dem_NvMCopyLocked(void* dest, const void* src, uint32 size) {
  Dem_Lock();
  std::memcpy(dest, src, size);
  Dem_Unlock();
  return E_OK;
}

Dem_OperationCycleList Dem_NvGetOperationCycleStates(void) { return Dem_GenericNvData.OperationCycleStates; }

// Changes only the RAM image and leaves a request. Dem_NvMShutdown does not add the general block
// by itself, so without this request a changed cycle state would not select the block for the
// write-all.
void Dem_NvSetOperationCycleStates(Dem_OperationCycleList l) {
  Dem_GenericNvData.OperationCycleStates = l;
  Dem_NvMWriteBlockOnShutdown(DEM_NVM_ID_GENERIC);
}

void Dem_EventStatusInitCheckNvM(void) {
  // A pending or unreadable result counts as failed too, so this must not run before the read-all
  // has finished.
  if (Dem_NvmGetStatus(DEM_NVM_ID_EVENT_STATUS) != NVM_REQ_OK) {
    std::memset(Dem_AllEventsStatusByte, DEM_ISO14229BYTE_INITVALUE, sizeof Dem_AllEventsStatusByte);
    // Asks for the repaired image to be written without waiting for shutdown; the job itself
    // starts in Dem_NvMMainFunction.
    Dem_NvMWriteBlockImmediate(DEM_NVM_ID_EVENT_STATUS);
  }
}

void Dem_InitPersistedData(void) {
  Dem_EventStatusInitCheckNvM();
  Dem_IndicatorAttributeInitCheckNvM();
  Dem_EvMemInit();
  Dem_IndicatorAttributeInit();
  Dem_DistMemInitCheckNvM();
  Dem_EvMemInitCausality();
  Dem_DistMemInit();
}

extern "C" {

Std_ReturnType Dem_GenericNVDataReadRamBlockFromNvCallback(void* NvMBuffer) {
  return CopyIn(&Dem_GenericNvData, NvMBuffer);
}
Std_ReturnType Dem_GenericNVDataWriteRamBlockToNvCallback(void* NvMBuffer) {
  return CopyOut(NvMBuffer, &Dem_GenericNvData);
}
Std_ReturnType Dem_EventStatusByteReadRamBlockFromNvCallback(void* NvMBuffer) {
  return CopyIn(&Dem_AllEventsStatusByte, NvMBuffer);
}
Std_ReturnType Dem_EventStatusByteWriteRamBlockToNvCallback(void* NvMBuffer) {
  return CopyOut(NvMBuffer, &Dem_AllEventsStatusByte);
}
Std_ReturnType Dem_EvMemNvmReadRamBlockFromNvCallback(void* NvMBuffer, uint8 n) {
  // Locations 0 to 7 are accepted; 8 returns E_NOT_OK with nothing copied.
  return (n < DEM_EVMEM_LOCATIONS) ? CopyIn(&Dem_EvMemEventMemory[n], NvMBuffer) : E_NOT_OK;
}
Std_ReturnType Dem_EvMemNvMWriteRamBlockToNvCallback(void* NvMBuffer, uint8 n) {
  return (n < DEM_EVMEM_LOCATIONS) ? CopyOut(NvMBuffer, &Dem_EvMemEventMemory[n]) : E_NOT_OK;
}

// The argument is pasted into the function names and into the literal, so it must be a bare
// number: 3 yields the pair ending in Callback3, which passes 3u.
#define DEM_EVMEM_NVM_CALLBACK_DEF(n)                                         \
  Std_ReturnType Dem_EvMemNvmReadRamBlockFromNvCallback##n(void* NvMBuffer) { \
    return Dem_EvMemNvmReadRamBlockFromNvCallback(NvMBuffer, n##u);           \
  }                                                                           \
  Std_ReturnType Dem_EvMemNvMWriteRamBlockToNvCallback##n(void* NvMBuffer) {  \
    return Dem_EvMemNvMWriteRamBlockToNvCallback(NvMBuffer, n##u);            \
  }
DEM_EVMEM_NVM_CALLBACKS(DEM_EVMEM_NVM_CALLBACK_DEF)

}  // extern "C"

// The callbacks take their length from the RAM types, so a type that changed size would no longer
// match the manager's block; the build stops here instead.
static_assert(sizeof Dem_GenericNvData == 16u && sizeof Dem_AllEventsStatusByte == 95u &&
                  sizeof Dem_EvMemEventMemory[0] == 48u && sizeof Dem_DistMemLocations == 160u &&
                  sizeof Dem_AllEventsIndicatorState == 188u,
              "the block images have the sizes of the NVRAM manager's blocks");
