// The Dem's callbacks of the NVRAM manager: each copies one of its blocks
// between the Dem's RAM and the manager's buffer and answers E_OK. Images,
// little-endian: general data 16 bytes, disturbance memory 160, each
// event-memory record 48, status bytes 95, indicator attributes 188.
#pragma once

#include "Std_Types.h"

extern "C" {
Std_ReturnType Dem_GenericNVDataReadRamBlockFromNvCallback(void* NvMBuffer);
Std_ReturnType Dem_GenericNVDataWriteRamBlockToNvCallback(void* NvMBuffer);
Std_ReturnType Dem_DistMemReadRamBlockFromNvCallback(void* NvMBuffer);
Std_ReturnType Dem_DistMemWriteRamBlockToNvCallback(void* NvMBuffer);
Std_ReturnType Dem_EventStatusByteReadRamBlockFromNvCallback(void* NvMBuffer);
Std_ReturnType Dem_EventStatusByteWriteRamBlockToNvCallback(void* NvMBuffer);
Std_ReturnType Dem_EventIndicatorReadRamBlockFromNvCallback(void* NvMBuffer);
Std_ReturnType Dem_EventIndicatorWriteRamBlockToNvCallback(void* NvMBuffer);
// Event-memory record n (0 to 7) and its eight block callbacks.
Std_ReturnType Dem_EvMemNvmReadRamBlockFromNvCallback(void* NvMBuffer, uint8 n);
Std_ReturnType Dem_EvMemNvMWriteRamBlockToNvCallback(void* NvMBuffer, uint8 n);
#define DEM_EVMEM_NVM_CALLBACKS(X) X(0) X(1) X(2) X(3) X(4) X(5) X(6) X(7)
#define DEM_EVMEM_NVM_CALLBACK_DECL(n)                                    \
  Std_ReturnType Dem_EvMemNvmReadRamBlockFromNvCallback##n(void* NvMBuffer); \
  Std_ReturnType Dem_EvMemNvMWriteRamBlockToNvCallback##n(void* NvMBuffer);
DEM_EVMEM_NVM_CALLBACKS(DEM_EVMEM_NVM_CALLBACK_DECL)
}
