// Requests for the Dem's NVRAM blocks. A request is one byte store in the
// block's row, so any context may make it without the lock; the NVRAM
// handling collects the requests in its main function and turns them into
// jobs of the NVRAM manager.
#include "Dem_Prv.h"
#include "NvM.h"

// Per Dem NVRAM index: block status, shutdown-write request, immediate-write
// request, clear request, exclusion flag.
uint8 Dem_NvMBlockStatusDoubleBuffer[DEM_CFG_NVM_BLOCKS][5];

namespace {
void Dem_NvMRequest(uint8 index, uint8 slot, uint8 value) {
  if (index < DEM_CFG_NVM_BLOCKS) {
    Dem_NvMBlockStatusDoubleBuffer[index][slot] = value;
  }
}
}  // namespace

void Dem_NvMWriteBlockOnShutdown(uint8 index) {
  Dem_NvMRequest(index, DEM_NVM_REQ_SHUTDOWN, DEM_NVM_BLOCKSTATUS_WRITE_SHUTDOWN);
}
void Dem_NvMWriteBlockImmediate(uint8 index) {
  Dem_NvMRequest(index, DEM_NVM_REQ_IMMEDIATE, DEM_NVM_BLOCKSTATUS_WRITE_IMMEDIATE);
}
void Dem_NvMClearBlockByWrite(uint8 index) {
  Dem_NvMRequest(index, DEM_NVM_REQ_CLEAR, DEM_NVM_BLOCKSTATUS_CLEAR_WRITE);
}
void Dem_NvMClearBlockByInvalidate(uint8 index) {
  Dem_NvMRequest(index, DEM_NVM_REQ_CLEAR, DEM_NVM_BLOCKSTATUS_CLEAR_INVALIDATE);
}

NvM_RequestResultType Dem_NvmGetStatus(uint8 index) {
  NvM_RequestResultType result = NVM_REQ_NOT_OK;
  if (index >= DEM_CFG_NVM_BLOCKS ||
      NvM_GetErrorStatus(static_cast<NvM_BlockIdType>(Dem_NvMBlockMap2NvmId[index]), &result) != E_OK) {
    return NVM_REQ_NOT_OK;
  }
  return result;
}
