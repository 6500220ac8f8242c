// The disturbance memory: events whose monitors saw failures that did not
// (yet) qualify. A record is taken at the first FAILED or PREFAILED while
// room is left (records 15 down to 1), counts every pre-failure healed
// before the failed threshold, and keeps 6 bytes of environmental data.
#include <cstring>

#include "Dem_Cbk.h"
#include "Dem_Prv.h"

// Keeps a small table of events whose failures came and went, filled from the top index down to 1,
// with index 0 meaning "no record". Debouncing reports failed and passed, which open a record,
// toggle its flags and count; the main function later adds the environmental data. Each event
// holds the index of its record, and each record its event id, so both links have to change
// together. After the stored block is loaded, the records are checked, then packed and linked
// again by Dem_DistMemInit.
Dem_DistMemLocationType Dem_DistMemLocations[DEM_DISTMEM_LOCATIONS];
uint8 Dem_DistMemLocationsStatus[DEM_DISTMEM_LOCATIONS];
// Records above this index are in use, and 0 means full. After two records are taken from 15 down,
// it is 13.
uint8 Dem_DistMemNextEmptyIndex = DEM_DISTMEM_TOP;
uint8 Dem_DistMemReadIndex;
// Blocks only the failed and passed reports; reading, clearing and data capture go on.
boolean Dem_DistMemIsLocked;

namespace {
constexpr uint8 kSidReportPassed = 0xCAu;

inline boolean Dem_DistMemIsFull(void) { return Dem_DistMemNextEmptyIndex == 0u; }

void Dem_DistMemUnlink(uint8 index) {
  const Dem_EventIdType ev = Dem_DistMemLocations[index].eventId;
  // The event's link is cleared only if it points to this very record, so a link to another record
  // survives.
  if (Dem_isEventIdValid(ev) && Dem_EvtGetEventsDistMemIndex(ev) == index) {
    Dem_EvtSetEventsDistMemIndex(ev, 0u);
  }
  Dem_DistMemLocations[index].eventId = 0u;
}
}  // namespace

// An event that already has a record may always report; a new one needs a free record.
// Dem_DistMemReportFailed tests for room again under the lock.
boolean Dem_DistMemIsReportFailedNecessary(Dem_EventIdType id, Dem_EventStatusType status) {
  return (status == DEM_EVENT_STATUS_FAILED || status == DEM_EVENT_STATUS_PREFAILED) &&
         (Dem_EvtIsEventStoredInDistMem(id) || !Dem_DistMemIsFull());
}

void Dem_DistMemReportFailed(Dem_EventIdType id) {
  if (Dem_DistMemIsLocked) {
    return;
  }
  Dem_Lock();
  const uint8 index = Dem_EvtGetEventsDistMemIndex(id);
  if (index != 0u) {
    // Only the change to "current" requests new environmental data, so repeated failures keep the
    // data of the first.
    if ((Dem_DistMemLocationsStatus[index] & DEM_DISTMEM_TEST_CURRENT) == 0u) {
      Dem_DistMemLocationsStatus[index] =
          static_cast<uint8>(Dem_DistMemLocationsStatus[index] | DEM_DISTMEM_TEST_CURRENT | DEM_DISTMEM_UPDATE_EXTDATA);
    }
  } else if (!Dem_DistMemIsFull()) {
    const uint8 taken = Dem_DistMemNextEmptyIndex--;
    Dem_EvtSetEventsDistMemIndex(id, taken);
    Dem_DistMemLocationType& rec = Dem_DistMemLocations[taken];
    rec.eventId = id;
    rec.disturbanceCtr = 0u;
    rec.reserved = 0u;
    Dem_DistMemLocationsStatus[taken] = DEM_DISTMEM_TEST_CURRENT | DEM_DISTMEM_UPDATE_EXTDATA;
  }
  Dem_Unlock();
}

void Dem_DistMemReportPassed(Dem_EventIdType id) {
  if (Dem_DistMemIsLocked) {
    return;
  }
  if (Dem_OpMoState != DEM_OPMO_STATE_INITIALIZED) {
    Dem_DetReport(kSidReportPassed, DEM_E_UNINIT);
    return;
  }
  if (!Dem_EvtIsEventStoredInDistMem(id)) {
    return;
  }
  Dem_Lock();
  const uint8 index = Dem_EvtGetEventsDistMemIndex(id);
  uint8& st = Dem_DistMemLocationsStatus[index];
  // Clearing the current flag makes one failure count once, even if passed is reported repeatedly.
  if ((st & DEM_DISTMEM_TEST_CURRENT) != 0u) {
    st = static_cast<uint8>((st | DEM_DISTMEM_TEST_DISTURBED) & ~DEM_DISTMEM_TEST_CURRENT);
    // The counter stops at 255. Wrapping to 0 would make Dem_DistMemInit drop the record.
    if (Dem_DistMemLocations[index].disturbanceCtr < 255u) {
      ++Dem_DistMemLocations[index].disturbanceCtr;
    }
  }
  Dem_Unlock();
}

void Dem_DistMemMainFunction(void) {
  for (uint8 i = DEM_DISTMEM_TOP; i > Dem_DistMemNextEmptyIndex; --i) {
    if ((Dem_DistMemLocationsStatus[i] & DEM_DISTMEM_UPDATE_EXTDATA) == 0u) {
      continue;
    }
    // The lock is taken per record, so it is released between two captures.
    Dem_Lock();
    Dem_DistMemLocationsStatus[i] = static_cast<uint8>(Dem_DistMemLocationsStatus[i] & ~DEM_DISTMEM_UPDATE_EXTDATA);
    Dem_EnvCaptureForDisturbanceMemory(Dem_DistMemLocations[i].eventId, Dem_DistMemLocations[i].extData,
                                       DEM_DISTMEM_EXTDATA_SIZE);
    Dem_Unlock();
  }
}

void Dem_DistMemInitCheckNvM(void) {
  // If the block could not be read, no record is trusted: all are zeroed and the block is queued
  // for writing at shutdown.
  if (Dem_NvmGetStatus(DEM_NVM_ID_DISTMEM) != NVM_REQ_OK) {
    std::memset(Dem_DistMemLocations, 0, sizeof Dem_DistMemLocations);
    Dem_NvMWriteBlockOnShutdown(DEM_NVM_ID_DISTMEM);
    return;
  }
  for (uint8 i = DEM_DISTMEM_TOP; i >= 1u; --i) {
    if (!Dem_isEventIdValid(Dem_DistMemLocations[i].eventId)) {
      std::memset(&Dem_DistMemLocations[i], 0, sizeof Dem_DistMemLocations[i]);
      Dem_NvMWriteBlockOnShutdown(DEM_NVM_ID_DISTMEM);
    }
  }
}

// Packs the records towards the top so that those in use are contiguous again. If 15 and 13 are
// kept and 14 has a count of 0, 13 moves to 14 and the next free index becomes 13. Records without
// a counted disturbance are dropped.
void Dem_DistMemInit(void) {
  Dem_Lock();
  uint8 target = DEM_DISTMEM_TOP;
  for (uint8 i = DEM_DISTMEM_TOP; i >= 1u; --i) {
    Dem_DistMemLocationType& rec = Dem_DistMemLocations[i];
    if (Dem_isEventIdValid(rec.eventId) && rec.disturbanceCtr > 0u) {
      if (i < target) {
        Dem_DistMemLocations[target] = rec;
        Dem_DistMemLocationsStatus[target] = 0u;
        // Without this the event would be named by two records.
        rec.eventId = 0u;
      }
      Dem_EvtSetEventsDistMemIndex(Dem_DistMemLocations[target].eventId, target);
      --target;
    } else {
      Dem_DistMemUnlink(i);
    }
  }
  Dem_DistMemNextEmptyIndex = target;
  Dem_Unlock();
}

extern "C" {

Std_ReturnType Dem_ClearDisturbanceMemory(void) {
  Dem_Lock();
  for (uint8 i = DEM_DISTMEM_TOP; i > Dem_DistMemNextEmptyIndex; --i) {
    // Unlinking leaves counter and data in place; Dem_DistMemReportFailed restarts counter and
    // flags when the record is reused.
    Dem_DistMemUnlink(i);
  }
  Dem_DistMemNextEmptyIndex = DEM_DISTMEM_TOP;
  Dem_Unlock();
  return E_OK;
}

Std_ReturnType Dem_ReadDisturbanceMemory(void) {
  // Rewinds the cursor; Dem_GetNextDisturbanceData then returns one record per call until
  // E_NOT_OK.
  Dem_DistMemReadIndex = DEM_DISTMEM_TOP;
  return E_OK;
}

Std_ReturnType Dem_GetNextDisturbanceData(Dem_EventIdType* EventId, uint8* DestBuffer, uint8* BufSize) {
  if (EventId == nullptr || DestBuffer == nullptr || BufSize == nullptr) {
    return E_NOT_OK;
  }
  Std_ReturnType result = E_NOT_OK;
  Dem_Lock();
  // Only a cursor on a stored record reads: one never set, or left below
  // the next free record by a clear, would walk out of the records.
  const uint8 cursor = Dem_DistMemReadIndex;
  // *BufSize is the capacity on entry and the record size on success. A buffer that is too small
  // leaves the cursor in place, so the call can be repeated.
  if (cursor > Dem_DistMemNextEmptyIndex && cursor <= DEM_DISTMEM_TOP && *BufSize >= DEM_DISTMEM_RECORD_SIZE) {
    const Dem_DistMemLocationType& rec = Dem_DistMemLocations[cursor];
    const uint8 st = Dem_DistMemLocationsStatus[cursor];
    const boolean current = (st & DEM_DISTMEM_TEST_CURRENT) != 0u;
    *EventId = rec.eventId;
    DestBuffer[0] = Dem_isEventIdValid(rec.eventId) ? Dem_EvtGetIsoByte(rec.eventId) : 0u;
    DestBuffer[1] = static_cast<uint8>(((st & DEM_DISTMEM_TEST_DISTURBED) != 0u ? 0x02u : 0u) | (current ? 0x01u : 0u));
    DestBuffer[2] = current ? 1u : 0u;
    DestBuffer[3] = rec.disturbanceCtr;
    std::memcpy(&DestBuffer[4], rec.extData, DEM_DISTMEM_EXTDATA_SIZE);
    *BufSize = DEM_DISTMEM_RECORD_SIZE;
    Dem_DistMemReadIndex = static_cast<uint8>(cursor - 1u);
    result = E_OK;
  }
  Dem_Unlock();
  return result;
}

Std_ReturnType Dem_LockDisturbanceMemory(boolean Lock) {
  Dem_Lock();
  Dem_DistMemIsLocked = Lock;
  Dem_Unlock();
  return E_OK;
}

// Reports change the records outside the main function: both copies are
// made with interrupts suspended.
Std_ReturnType Dem_DistMemReadRamBlockFromNvCallback(void* NvMBuffer) {
  return Dem_NvMCopyLocked(Dem_DistMemLocations, NvMBuffer, sizeof Dem_DistMemLocations);
}

// The status flags and the next free index are not part of the block; Dem_DistMemInit works out
// the index again.
Std_ReturnType Dem_DistMemWriteRamBlockToNvCallback(void* NvMBuffer) {
  return Dem_NvMCopyLocked(NvMBuffer, Dem_DistMemLocations, sizeof Dem_DistMemLocations);
}

}  // extern "C"
