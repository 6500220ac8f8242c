// The Dem's NVRAM blocks: one-byte requests from any context, and the
// handling that turns them into jobs of the NVRAM manager in the main
// function and into write-all triggers at shutdown.
#include <cstring>

#include "Dem_Prv.h"
#include "NvM.h"

// Per Dem NVRAM index: block status, shutdown-write request, immediate-write
// request, clear request, exclusion flag.
uint8 Dem_NvMBlockStatusDoubleBuffer[DEM_CFG_NVM_BLOCKS][5];
// Two buffers mean at most two buffered writes in progress; a third is refused and retried later.
Dem_NvMStorageBufferType Dem_NvMStorageBuffer[DEM_NVM_STORAGE_BUFFERS];
boolean Dem_NvMAnyClearFailed;
uint8 Dem_NvMLastIndexPreviousMain;

namespace {
constexpr uint8 kStatus = 0u;
constexpr uint8 kExclude = 4u;
constexpr uint8 kAnyClear =
    DEM_NVM_BLOCKSTATUS_CLEAR_WRITE | DEM_NVM_BLOCKSTATUS_CLEAR_INVALIDATE | DEM_NVM_BLOCKSTATUS_CLEAR_RUNNING;
constexpr uint8 kAnyImmediate = DEM_NVM_BLOCKSTATUS_WRITE_IMMEDIATE | DEM_NVM_BLOCKSTATUS_IMMEDIATE_RUNNING;
// Includes the clear requests but not the running bits, because it describes work that has not yet
// been handed over.
constexpr uint8 kAnyWrite = DEM_NVM_BLOCKSTATUS_WRITE_SHUTDOWN | DEM_NVM_BLOCKSTATUS_WRITE_IMMEDIATE |
                            DEM_NVM_BLOCKSTATUS_CLEAR_WRITE | DEM_NVM_BLOCKSTATUS_CLEAR_INVALIDATE;

// Stores a whole byte instead of setting a bit, so the caller needs no read-modify-write under a
// lock. Within a slot the last request wins: a clear by write followed by a clear by invalidate
// leaves only 0x10. An index outside the table is dropped silently.
void Dem_NvMRequest(uint8 index, uint8 slot, uint8 value) {
  if (index < DEM_CFG_NVM_BLOCKS) {
    Dem_NvMBlockStatusDoubleBuffer[index][slot] = value;
  }
}

NvM_BlockIdType Dem_NvMGetNvMBlocKId(uint8 index) { return static_cast<NvM_BlockIdType>(Dem_NvMBlockMap2NvmId[index]); }

// RAM image of the indices written through a storage buffer (0 to 8).
const void* Dem_NvMRamOf(uint8 index, uint16* size) {
  if (index == DEM_NVM_ID_GENERIC) {
    *size = static_cast<uint16>(sizeof Dem_GenericNvData);
    return &Dem_GenericNvData;
  }
  *size = static_cast<uint16>(sizeof(Dem_EvMemEventMemoryType));
  // Index 0 is the general data, so record locations are shifted by one: index 3 is location 2.
  return &Dem_EvMemEventMemory[index - 1u];
}

// Gives the write job a snapshot, so the RAM may change while the job runs. Returns null for an
// index above 8 or when both buffers are busy; otherwise the caller owns the buffer until the job
// ends or is refused.
Dem_NvMStorageBufferType* Dem_NvMCopyToStorageBuffer(uint8 index) {
  if (index > DEM_NVM_LAST_BUFFERED_ID) {
    Dem_DetReport(DEM_SID_NVMSTORAGEBUFFER, DEM_E_WRONG_CONFIGURATION);
    return nullptr;
  }
  for (Dem_NvMStorageBufferType& b : Dem_NvMStorageBuffer) {
    if (!b.busy) {
      uint16 size = 0u;
      const void* ram = Dem_NvMRamOf(index, &size);
      b.busy = TRUE;
      b.id = index;
      // The lock keeps an interrupt from changing the image halfway through the copy.
      Dem_Lock();
      std::memcpy(b.data, ram, size);
      Dem_Unlock();
      return &b;
    }
  }
  return nullptr;
}

void Dem_NvMReleaseCompletedStorageBufferLocations() {
  for (Dem_NvMStorageBufferType& b : Dem_NvMStorageBuffer) {
    // The job reads from the buffer while it is pending, so the buffer is freed only afterwards,
    // whether the job succeeded or failed.
    if (b.busy && Dem_NvmGetStatus(b.id) != NVM_REQ_PENDING) {
      b.busy = FALSE;
    }
  }
}

void Dem_NvMBlockStatusDoubleBufferHandling() {
  for (uint8 i = 0u; i < DEM_CFG_NVM_BLOCKS; ++i) {
    uint8* row = Dem_NvMBlockStatusDoubleBuffer[i];
    for (uint8 slot = DEM_NVM_REQ_SHUTDOWN; slot <= DEM_NVM_REQ_CLEAR; ++slot) {
      const uint8 request = row[slot];
      if (request != 0u) {
        // Emptied before the merge, so a request arriving after this line stays in the slot for
        // the next pass.
        row[slot] = 0u;
        row[kStatus] |= request;
      }
    }
    // Unlike the request slots, the exclusion flag is not consumed; the status bit follows it on
    // each pass.
    if (row[kExclude] != 0u) {
      row[kStatus] |= DEM_NVM_BLOCKSTATUS_EXCLUDED;
    } else {
      row[kStatus] &= static_cast<uint8>(~DEM_NVM_BLOCKSTATUS_EXCLUDED);
    }
  }
}

Std_ReturnType Dem_NvMWriteImmediate(uint8 index) {
  if (index > DEM_NVM_LAST_BUFFERED_ID) {
    // These blocks have no snapshot; the null pointer makes the NVRAM manager use the block's own
    // configured RAM source.
    return NvM_WriteBlock(Dem_NvMGetNvMBlocKId(index), nullptr);
  }
  Dem_NvMStorageBufferType* b = Dem_NvMCopyToStorageBuffer(index);
  if (b == nullptr) {
    return E_NOT_OK;
  }
  const Std_ReturnType r = NvM_WriteBlock(Dem_NvMGetNvMBlocKId(index), b->data);
  if (r != E_OK) {
    // No job was accepted, so nothing will read the buffer and it can be reused at once.
    b->busy = FALSE;
  }
  return r;
}

void Dem_NvMClearBits(uint8* status, uint8 bits) { *status &= static_cast<uint8>(~bits); }

// Completes the block's last job and starts at most one new one. FALSE means that a job could not
// be started; its request bits stay set and the caller ends its round. A pending or excluded block
// returns TRUE, so it does not hold up the others.
boolean Dem_NvMHandleStates(uint8 index) {
  const NvM_RequestResultType result = Dem_NvmGetStatus(index);
  if (result == NVM_REQ_PENDING) {
    return TRUE;
  }
  uint8* status = &Dem_NvMBlockStatusDoubleBuffer[index][kStatus];
  if ((*status & DEM_NVM_BLOCKSTATUS_CLEAR_RUNNING) != 0u) {
    Dem_NvMClearBits(status, DEM_NVM_BLOCKSTATUS_CLEAR_RUNNING);
    if (result == NVM_REQ_NOT_OK) {
      Dem_NvMAnyClearFailed = TRUE;
    }
  }
  Dem_NvMClearBits(status, DEM_NVM_BLOCKSTATUS_IMMEDIATE_RUNNING);
  // Tested only after the running bits are settled, so the result of a finished clear is still
  // recorded for an excluded block.
  if ((*status & DEM_NVM_BLOCKSTATUS_EXCLUDED) != 0u) {
    return TRUE;
  }
  if ((*status & DEM_NVM_BLOCKSTATUS_CLEAR_WRITE) != 0u) {
    if (Dem_NvMWriteImmediate(index) != E_OK) {
      return FALSE;
    }
    *status |= DEM_NVM_BLOCKSTATUS_CLEAR_RUNNING;
    // The image just handed over holds the current RAM, so it also satisfies any other write or
    // clear request of the block.
    Dem_NvMClearBits(status, kAnyWrite);
  } else if ((*status & DEM_NVM_BLOCKSTATUS_CLEAR_INVALIDATE) != 0u) {
    if (NvM_InvalidateNvBlock(Dem_NvMGetNvMBlocKId(index)) != E_OK) {
      return FALSE;
    }
    *status |= DEM_NVM_BLOCKSTATUS_CLEAR_RUNNING;
    // Invalidating stores no data, so a write requested as well stays set and follows once this
    // job has ended.
    Dem_NvMClearBits(status, DEM_NVM_BLOCKSTATUS_CLEAR_INVALIDATE);
  } else if ((*status & DEM_NVM_BLOCKSTATUS_WRITE_IMMEDIATE) != 0u) {
    if (Dem_NvMWriteImmediate(index) != E_OK) {
      return FALSE;
    }
    *status |= DEM_NVM_BLOCKSTATUS_IMMEDIATE_RUNNING;
    // One write serves both requests: a status of 0x03 becomes 0x04.
    Dem_NvMClearBits(status, DEM_NVM_BLOCKSTATUS_WRITE_SHUTDOWN | DEM_NVM_BLOCKSTATUS_WRITE_IMMEDIATE);
  }
  return TRUE;
}

// Looks at the merged status and the raw slot, so a request counts as pending even before the main
// function has merged it.
boolean Dem_NvMRowHas(uint8 index, uint8 bits, uint8 requestSlot) {
  const uint8* row = Dem_NvMBlockStatusDoubleBuffer[index];
  return (row[kStatus] & bits) != 0u || (row[requestSlot] & bits) != 0u;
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

boolean Dem_NvMIsInvalidateAllNVMBlocksRequested(void) { return FALSE; }

void Dem_NvMInit(void) {}

// A running clear still counts as pending, until Dem_NvMHandleStates sees that its job has ended.
boolean Dem_NvMIsBlockClearPending(uint8 index) {
  return index < DEM_CFG_NVM_BLOCKS && Dem_NvMRowHas(index, kAnyClear, DEM_NVM_REQ_CLEAR);
}

boolean Dem_NvMIsClearPending(void) {
  for (uint8 i = 0u; i < DEM_CFG_NVM_BLOCKS; ++i) {
    if (Dem_NvMIsBlockClearPending(i)) {
      return TRUE;
    }
  }
  return FALSE;
}

boolean Dem_NvMIsImmediatePending(void) {
  for (uint8 i = 0u; i < DEM_CFG_NVM_BLOCKS; ++i) {
    if (Dem_NvMRowHas(i, kAnyImmediate, DEM_NVM_REQ_IMMEDIATE)) {
      return TRUE;
    }
  }
  return FALSE;
}

boolean Dem_NvMIsBlockExcluded(uint8 index) {
  return index < DEM_CFG_NVM_BLOCKS &&
         (Dem_NvMBlockStatusDoubleBuffer[index][kStatus] & DEM_NVM_BLOCKSTATUS_EXCLUDED) != 0u;
}

// Only running jobs and an existing exclusion prevent it; requests that are merely waiting do not.
boolean Dem_NvMIsBlockAllowedToBeExcluded(uint8 index) {
  return index < DEM_CFG_NVM_BLOCKS &&
         (Dem_NvMBlockStatusDoubleBuffer[index][kStatus] &
          (DEM_NVM_BLOCKSTATUS_IMMEDIATE_RUNNING | DEM_NVM_BLOCKSTATUS_CLEAR_RUNNING | DEM_NVM_BLOCKSTATUS_EXCLUDED)) ==
             0u;
}

void Dem_NvMMainFunction(void) {
  // Runs first so that buffers of finished jobs are available to the writes started below.
  Dem_NvMReleaseCompletedStorageBufferLocations();
  Dem_NvMBlockStatusDoubleBufferHandling();
  // The record blocks and the general data take turns: a refused index is
  // where the next main function starts.
  constexpr uint8 buffered = DEM_NVM_LAST_BUFFERED_ID + 1u;
  uint8 index = (Dem_NvMLastIndexPreviousMain < buffered) ? Dem_NvMLastIndexPreviousMain : 0u;
  // Visits each of the nine indices at most once. Starting at 7 the order is 7, 8, 0, 1 and so on;
  // if 8 is refused, the next call starts at 8. A round without refusal ends where it began.
  for (uint8 n = 0u; n < buffered; ++n) {
    if (!Dem_NvMHandleStates(index)) {
      break;
    }
    index = static_cast<uint8>((index + 1u) % buffered);
  }
  Dem_NvMLastIndexPreviousMain = index;
  // These blocks need no storage buffer, so they are tried even when the round above stopped
  // early.
  for (uint8 i = buffered; i < DEM_CFG_NVM_BLOCKS; ++i) {
    if (!Dem_NvMHandleStates(i)) {
      break;
    }
  }
}

void Dem_NvMShutdown(void) {
  // Status bytes, indicator attributes and disturbance memory change
  // without a request of their own: they are always written at shutdown.
  Dem_NvMWriteBlockOnShutdown(DEM_NVM_ID_EVENT_STATUS);
  Dem_NvMWriteBlockOnShutdown(DEM_NVM_ID_INDICATOR);
  Dem_NvMWriteBlockOnShutdown(DEM_NVM_ID_DISTMEM);
  // Merges the requests, including the three just made, because the loop below reads only the
  // status byte.
  Dem_NvMBlockStatusDoubleBufferHandling();
  for (uint8 i = 0u; i < DEM_CFG_NVM_BLOCKS; ++i) {
    uint8* status = &Dem_NvMBlockStatusDoubleBuffer[i][kStatus];
    if ((*status & DEM_NVM_BLOCKSTATUS_EXCLUDED) != 0u || (*status & kAnyWrite) == 0u) {
      continue;
    }
    if (NvM_Qx_SetWriteAllTrigger(Dem_NvMGetNvMBlocKId(i), TRUE) != E_OK) {
      Dem_DetReport(DEM_SID_SHUTDOWN, DEM_E_NVM_TRIGGER);
    } else {
      // Cleared only when the trigger was accepted; after an error the block still shows as
      // unwritten.
      Dem_NvMClearBits(status, kAnyWrite);
    }
  }
}
