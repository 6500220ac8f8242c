// The event buffer: qualified results wait here, with the environmental data
// captured when they were reported, until the main function's distributor
// hands them one by one to the DTC state manager. Locations 0 and 1 also
// take prestored freeze frames.
#include <cstring>

#include "Dem_Prv.h"

Dem_EvtBufferState Dem_EvtBuffer;
boolean Dem_isDistributionRunning;
Dem_EvBuffEvent tmpEvBuffLocation;

namespace {

// Prestored frames are confined to locations 0 and 1, while other entries may use these two as
// well.
constexpr uint8 kPrestoreLocations = 2u;

// Larger is more displaceable; a buffered failure is never displaced.
uint32 Dem_EvBuffGetLocationPriority(const Dem_EvBuffEvent* loc) {
  // A free location gets a value above anything the sum below can reach (at most 255 * 4096 +
  // 65535), so it wins over each occupied one.
  if (loc->eventId == 0u) {
    return 0xFFFFFFu;
  }
  if (loc->eventType == DEM_EVBUFF_FAILED) {
    return 0u;
  }
  // The type outweighs the id as long as ids stay below 4096: id 5 with type 2 gives 8197, id 300
  // with type 1 gives 4396.
  return static_cast<uint32>(loc->eventId) + static_cast<uint32>(loc->eventType) * 4096u;
}

uint32 Dem_EvBuffGetEventPriority(Dem_EventIdType id, uint8 type) {
  return static_cast<uint32>(id) + static_cast<uint32>(type) * 4096u;
}

// The location the entry goes to, or DEM_EVBUFF_NO_LOCATION; may turn a
// PASSED into FAILED_THEN_PASSED. Caller holds the lock.
uint8 Dem_EvBuffGetLocationToWrite(Dem_EventIdType id, uint8* type) {
  // The new entry's own value is the bar: only a location with a strictly larger value is taken.
  // Between two entries of the same non-failed type, id 10 displaces a buffered id 20 but not a
  // buffered id 5.
  const uint32 newPrio = Dem_EvBuffGetEventPriority(id, *type);
  uint32 bestPrio = newPrio;
  uint8 best = DEM_EVBUFF_NO_LOCATION;
  const boolean prestore = (*type == DEM_EVBUFF_PRESTORE);
  for (uint8 n = 0u; n < (prestore ? kPrestoreLocations : DEM_EVBUFF_LOCATIONS); ++n) {
    // Ordinary entries search from the top down, so they reach the two prestore locations last;
    // with the strict comparison below, the highest free location is chosen.
    const uint8 i = prestore ? n : static_cast<uint8>(DEM_EVBUFF_LOCATIONS - 1u - n);
    const Dem_EvBuffEvent* loc = &Dem_EvtBuffer.Locations[i];
    // A location already holding this event ends the search and overrides any better candidate
    // found so far.
    if (loc->eventId == id) {
      if (loc->eventType >= *type) {
        return i;
      }
      // Reached only when the buffered type is numerically below the new one. The pass must not
      // hide the failure, so both are merged into one entry.
      if (loc->eventType == DEM_EVBUFF_FAILED && *type == DEM_EVBUFF_PASSED) {
        *type = DEM_EVBUFF_FAILED_THEN_PASSED;
        return i;
      }
      // The buffered entry stands and the new one is refused; this is not counted as an overflow.
      return DEM_EVBUFF_NO_LOCATION;
    }
    const uint32 prio = Dem_EvBuffGetLocationPriority(loc);
    if (prio > bestPrio) {
      bestPrio = prio;
      best = i;
    }
  }
  if (best == DEM_EVBUFF_NO_LOCATION) {
    ++Dem_EvtBuffer.OverflowCounter;
    if (*type == DEM_EVBUFF_FAILED) {
      ++Dem_EvtBuffer.OverflowCounterSet;
    }
  }
  return best;
}

}  // namespace

// Both captures get the same buffer start and the full size; no split between them is made here.
void Dem_EvBuffEnvCaptureData(Dem_EventIdType id, uint8* buffer, uint16 size) {
  Dem_EnvCaptureED(id, buffer, size);
  Dem_EnvCaptureFF(id, buffer, size);
}

boolean Dem_EvBuffInsert(uint8 eventType, Dem_EventIdType id) {
  uint8 type = (eventType == DEM_EVBUFF_FAILED_AGAIN) ? DEM_EVBUFF_FAILED : eventType;
  Dem_EvBuffEnvDataAlignedType envData;
  // Bytes that the capture does not write are then zero instead of leftover stack contents.
  std::memset(&envData, 0, sizeof envData);
  // Capturing into a local buffer before locking keeps the lock short; the data is simply dropped
  // if no location is found.
  Dem_EvBuffEnvCaptureData(id, envData.Buffer, DEM_CFG_ENVMAXSIZE);
  Dem_Lock();
  const uint8 i = Dem_EvBuffGetLocationToWrite(id, &type);
  if (i == DEM_EVBUFF_NO_LOCATION) {
    Dem_Unlock();
    return FALSE;
  }
  Dem_EvBuffEvent* loc = &Dem_EvtBuffer.Locations[i];
  // When an event with a prestored frame fails, that frame stays and only the type changes.
  // FAILED_THEN_PASSED likewise keeps the data captured at the failure.
  const boolean keepPrestored = (loc->eventId == id && loc->eventType == DEM_EVBUFF_PRESTORE &&
                                 type == DEM_EVBUFF_FAILED);
  if (!keepPrestored && type != DEM_EVBUFF_FAILED_THEN_PASSED) {
    loc->eventId = id;
    loc->envData = envData;
  }
  loc->eventType = type;
  Dem_Unlock();
  return TRUE;
}

// Takes no lock and returns a pointer into the shared buffer, so the caller must hold the lock
// while using it. The highest occupied location comes first, not the oldest entry; on nullptr the
// index is left unwritten.
Dem_EvBuffEvent* Dem_EvBuffGetEvent(uint8* locationIndex) {
  for (uint8 n = 0u; n < DEM_EVBUFF_LOCATIONS; ++n) {
    const uint8 i = static_cast<uint8>(DEM_EVBUFF_LOCATIONS - 1u - n);
    Dem_EvBuffEvent* loc = &Dem_EvtBuffer.Locations[i];
    if (loc->eventId != 0u && loc->eventType != DEM_EVBUFF_PRESTORE) {
      *locationIndex = i;
      return loc;
    }
  }
  return nullptr;
}

// Zeroing the id is what frees a location; its type and data stay behind, so readers must check
// the id first.
void Dem_EvBuffRemoveEvent(uint8 locationIndex) {
  if (locationIndex < DEM_EVBUFF_LOCATIONS) {
    Dem_EvtBuffer.Locations[locationIndex].eventId = 0u;
  }
}

void Dem_EvBuffClear(Dem_EventIdType id) {
  Dem_Lock();
  for (uint8 n = 0u; n < DEM_EVBUFF_LOCATIONS; ++n) {
    Dem_EvBuffEvent* loc = &Dem_EvtBuffer.Locations[DEM_EVBUFF_LOCATIONS - 1u - n];
    if (loc->eventId == id) {
      loc->eventId = 0u;
      break;
    }
  }
  Dem_Unlock();
}

// Event id 0 is never buffered, so it is never pending.
boolean Dem_EvBuffIsEventPending(Dem_EventIdType id) {
  boolean pending = FALSE;
  Dem_Lock();
  for (const Dem_EvBuffEvent& loc : Dem_EvtBuffer.Locations) {
    if (id != 0u && loc.eventId == id && loc.eventType != DEM_EVBUFF_PRESTORE) {
      pending = TRUE;
    }
  }
  Dem_Unlock();
  return pending;
}

// Id 0 acts as a wildcard and removes both prestored entries.
void Dem_EvBuffRemovePrestored(Dem_EventIdType id) {
  Dem_Lock();
  for (uint8 i = 0u; i < kPrestoreLocations; ++i) {
    Dem_EvBuffEvent* loc = &Dem_EvtBuffer.Locations[i];
    if (loc->eventType == DEM_EVBUFF_PRESTORE && (id == 0u || loc->eventId == id)) {
      loc->eventId = 0u;
    }
  }
  Dem_Unlock();
}

void Dem_EvBuffRemoveAllPrestored(void) { Dem_EvBuffRemovePrestored(0u); }

void Dem_EvBuffDistributorMainFunction(void) {
  Dem_Lock();
  // Testing and setting the flag under one lock lets a single caller distribute at a time, which
  // also protects the shared tmpEvBuffLocation.
  if (Dem_isDistributionRunning) {
    Dem_Unlock();
    return;
  }
  Dem_isDistributionRunning = TRUE;
  Dem_Unlock();
  for (;;) {
    Dem_Lock();
    uint8 i = 0u;
    const Dem_EvBuffEvent* loc = Dem_EvBuffGetEvent(&i);
    if (loc == nullptr) {
      Dem_isDistributionRunning = FALSE;
      Dem_Unlock();
      return;
    }
    // The entry is copied and its location freed before unlocking, so the state manager runs
    // without this lock and new results can be buffered meanwhile. The loop picks those up too
    // before it ends.
    tmpEvBuffLocation = *loc;
    Dem_EvBuffRemoveEvent(i);
    Dem_Unlock();
    Dem_DtcStateManagerReport(&tmpEvBuffLocation);
  }
}

extern "C" {

// The debug values are not kept: the prestored frame is captured as for
// any other entry of the buffer.
Std_ReturnType Dem_PrestoreFreezeFrameWithEnvData(Dem_EventIdType EventId, Dem_DebugDataType, Dem_DebugDataType) {
  if (Dem_EvtCheckUse(DEM_SID_PRESTOREFREEZEFRAME, EventId) != E_OK) {
    return E_NOT_OK;
  }
  return Dem_EvBuffInsert(DEM_EVBUFF_PRESTORE, EventId) ? E_OK : E_NOT_OK;
}

Std_ReturnType Dem_PrestoreFreezeFrame(Dem_EventIdType EventId) {
  return Dem_PrestoreFreezeFrameWithEnvData(EventId, 0u, 0u);
}

Std_ReturnType Dem_ClearPrestoredFreezeFrame(Dem_EventIdType EventId) {
  if (Dem_EvtCheckUse(DEM_SID_CLEARPRESTOREDFREEZEFRAME, EventId) != E_OK) {
    return E_NOT_OK;
  }
  Dem_EvBuffRemovePrestored(EventId);
  return E_OK;
}

}  // extern "C"
