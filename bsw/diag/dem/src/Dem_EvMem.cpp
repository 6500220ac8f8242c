// The event memory's records and locations: memory 0 (primary, locations 0
// to 4) and memory 1 (mirror, locations 5 to 7) share one array that is also
// the image of the eight event-memory NVRAM blocks. Here: locations and time
// ids, the search and read services, the start-up validation, the search for
// a storage location with displacement, the mirror copy and the general data
// (DTCs by occurrence time, overflow flags).
#include <cstring>

#include "Dem_Prv.h"

Dem_EvMemEventMemoryType Dem_EvMemEventMemory[DEM_EVMEM_LOCATIONS];
boolean Dem_EvMemIsLocked;
Dem_GenericNvDataType Dem_GenericNvData;

namespace {
// Memory m covers the locations from entry m up to, but not including, entry m + 1; the last entry
// closes the final memory.
constexpr uint16 kLocIdList[DEM_EVMEM_MEMORIES + 1u] = {0u, 5u, DEM_EVMEM_LOCATIONS};
constexpr uint8 kSidGetLocIdOfEvent = 0xB6u;
constexpr uint8 kSidStatusOfDtc = 0xBAu;
constexpr uint8 kSidNvmReadInit = 0xBCu;
constexpr uint8 kSidStatusOfEvent = 0xC1u;
constexpr uint8 kSidGetEventMemId = 0xC2u;
constexpr uint8 kSidGetNvmId = 0xBBu;
constexpr uint8 kSidCopyToMirror = 0xBEu;
// Larger priority numbers mean less important. These offsets push unrobust new events and records
// without the TESTFAILED_SLC bit towards the displaceable end.
constexpr uint16 kPrioUnrobust = 255u;
constexpr uint16 kPrioNotFailedSLC = 255u;
constexpr uint8 kDisplaceByPriority = 1u;
constexpr uint8 kDisplaceFifo = 2u;

Dem_DTCOriginType Dem_EvMemGenGetDtcOrginFromMemId(uint16 memId) {
  return (memId == DEM_EVMEM_MEMID_PRIMARY) ? DEM_DTC_ORIGIN_PRIMARY_MEMORY : DEM_DTC_ORIGIN_MIRROR_MEMORY;
}
}  // namespace

// The memory id indexes the table unchecked, so callers validate it first. The end is exclusive,
// which makes start == end an empty range.
uint16 Dem_EvMemGetLocIdStart(uint16 memId) { return kLocIdList[memId]; }
uint16 Dem_EvMemGetLocIdEnd(uint16 memId) { return kLocIdList[memId + 1u]; }

// The first upper bound above the location decides: location 6 is not below 5 but is below 8,
// giving memory 1. A location beyond the last bound is reported and yields the invalid marker.
uint16 Dem_EvMemGetEventMemId(uint16 loc) {
  for (uint16 m = 0u; m < DEM_EVMEM_MEMORIES; ++m) {
    if (loc < kLocIdList[m + 1u]) {
      return m;
    }
  }
  Dem_DetReport(kSidGetEventMemId, 0u);
  return DEM_EVMEM_INVALID_LOCID;
}

// Block ids are the location plus one, so locations 0 to 7 use ids 1 to 8.
uint8 Dem_EvMemGetNvmIdFromLocId(uint16 loc) {
  if (!Dem_EvMemIsEventMemLocIdValid(loc)) {
    Dem_DetReport(kSidGetNvmId, 0u);
    return DEM_NVM_INVALID_ID;
  }
  return static_cast<uint8>(loc + 1u);
}

// Compares DTCs, not event ids, so events that share a DTC share one record. An invalid id equals
// nothing, not even itself.
boolean Dem_EvMemIsEqualEvent(Dem_EventIdType a, Dem_EventIdType b) {
  return Dem_isEventIdValid(a) && Dem_isEventIdValid(b) && Dem_DtcIdFromEventId(a) == Dem_DtcIdFromEventId(b);
}

// One more than the largest time id among the stored records, so a memory without any starts at 1
// and 0 is never handed out. At the maximum it stays there instead of wrapping, since a wrapped id
// would make the newest record look like the oldest.
uint32 Dem_EvMemGetNewEventMemoryTimeId(uint16 memId) {
  uint32 newest = 0u;
  for (uint16 loc = Dem_EvMemGetLocIdStart(memId); loc < Dem_EvMemGetLocIdEnd(memId); ++loc) {
    if (Dem_EvMemIsStored(Dem_EvMemGetEventMemStatus(loc)) && Dem_EvMemEventMemory[loc].TimeId > newest) {
      newest = Dem_EvMemEventMemory[loc].TimeId;
    }
  }
  return (newest == 0xFFFFFFFFu) ? newest : newest + 1u;
}

// Finds the record by DTC, so it may return a location whose record was stored for another event
// with the same DTC.
uint16 Dem_EvMemGetEventMemoryLocIdOfEvent(Dem_EventIdType id, uint16 memId) {
  if (!Dem_EvMemIsMemIdValid(memId)) {
    Dem_DetReport(kSidGetLocIdOfEvent, 0u);
    return DEM_EVMEM_INVALID_LOCID;
  }
  for (uint16 loc = Dem_EvMemGetLocIdStart(memId); loc < Dem_EvMemGetLocIdEnd(memId); ++loc) {
    if (Dem_EvMemIsStored(Dem_EvMemGetEventMemStatus(loc)) &&
        Dem_EvMemIsEqualEvent(Dem_EvMemGetEventMemEventId(loc), id)) {
      return loc;
    }
  }
  return DEM_EVMEM_INVALID_LOCID;
}

// Copies the whole record, so later changes to the memory do not affect the reader. No lock is
// taken here, and the copy is untouched when E_NOT_OK is returned.
Std_ReturnType Dem_EvMemGetReaderCopyOfEvent(Dem_EvMemEventMemoryType* ReaderCopy, Dem_EventIdType id, uint16 memId) {
  if (ReaderCopy == nullptr) {
    return E_NOT_OK;
  }
  const uint16 loc = Dem_EvMemGetEventMemoryLocIdOfEvent(id, memId);
  if (loc == DEM_EVMEM_INVALID_LOCID) {
    return E_NOT_OK;
  }
  *ReaderCopy = Dem_EvMemEventMemory[loc];
  return E_OK;
}

// The unnamed last parameter has no influence on the result. The stored event id is checked for
// validity before it is turned into a DTC.
uint16 Dem_EvMemGetEventMemoryLocIdOfDtcWithVisibility(Dem_DtcIdType dtcId, uint16 memId, boolean) {
  if (!Dem_EvMemIsMemIdValid(memId)) {
    Dem_DetReport(kSidStatusOfDtc, 0u);
    return DEM_EVMEM_INVALID_LOCID;
  }
  if (!Dem_isDtcIdValid(dtcId)) {
    Dem_DetReport(kSidStatusOfDtc, 1u);
    return DEM_EVMEM_INVALID_LOCID;
  }
  for (uint16 loc = Dem_EvMemGetLocIdStart(memId); loc < Dem_EvMemGetLocIdEnd(memId); ++loc) {
    const Dem_EventIdType ev = Dem_EvMemGetEventMemEventId(loc);
    if (Dem_EvMemIsStored(Dem_EvMemGetEventMemStatus(loc)) && Dem_isEventIdValid(ev) &&
        Dem_DtcIdFromEventId(ev) == dtcId) {
      return loc;
    }
  }
  return DEM_EVMEM_INVALID_LOCID;
}

// Only the pending and confirmed bits are passed on. A result of 0 therefore means either no
// stored record or a record with neither bit set.
uint16 Dem_EvMemGetEventMemoryStatusOfDtc(Dem_DtcIdType dtcId, uint16 memId) {
  if (!Dem_EvMemIsMemIdValid(memId)) {
    Dem_DetReport(kSidStatusOfDtc, 0u);
    return 0u;
  }
  for (uint16 loc = Dem_EvMemGetLocIdStart(memId); loc < Dem_EvMemGetLocIdEnd(memId); ++loc) {
    const Dem_EventIdType ev = Dem_EvMemGetEventMemEventId(loc);
    if (Dem_EvMemIsStored(Dem_EvMemGetEventMemStatus(loc)) && Dem_isEventIdValid(ev) &&
        Dem_DtcIdFromEventId(ev) == dtcId) {
      return static_cast<uint16>(Dem_EvMemGetEventMemStatus(loc) &
                                 (DEM_EVMEM_STSMASK_PENDING | DEM_EVMEM_STSMASK_CONFIRMED));
    }
  }
  return 0u;
}

// Goes through the location search, so the status may come from a record stored for another event
// with the same DTC. As with the DTC variant, 0 covers both "not stored" and "neither pending nor
// confirmed".
uint16 Dem_EvMemGetEventMemoryStatusOfEvent(Dem_EventIdType id, uint16 memId) {
  if (!Dem_EvMemIsMemIdValid(memId)) {
    Dem_DetReport(kSidStatusOfEvent, 0u);
    return 0u;
  }
  const uint16 loc = Dem_EvMemGetEventMemoryLocIdOfEvent(id, memId);
  if (loc == DEM_EVMEM_INVALID_LOCID) {
    return 0u;
  }
  return static_cast<uint16>(Dem_EvMemGetEventMemStatus(loc) & (DEM_EVMEM_STSMASK_PENDING | DEM_EVMEM_STSMASK_CONFIRMED));
}

// Confirmed outranks the TESTFAILED_SLC bit: a record with both gives 2, one with only the latter
// gives 1, and one with neither gives 0.
uint8 Dem_EvMemGetPrioOfLocation(uint16 loc) {
  const uint16 st = Dem_EvMemGetEventMemStatus(loc);
  if ((st & DEM_EVMEM_STSMASK_CONFIRMED) != 0u) {
    return 2u;
  }
  return ((st & DEM_EVMEM_STSMASK_TESTFAILED_SLC) != 0u) ? 1u : 0u;
}

// ---- start-up validation ---------------------------------------------------

void Dem_EvMemNvMReadEventMemoryInit(uint16 loc) {
  if (!Dem_EvMemIsEventMemLocIdValid(loc)) {
    Dem_DetReport(kSidNvmReadInit, 0u);
    return;
  }
  Dem_EvMemEventMemoryType* rec = &Dem_EvMemEventMemory[loc];
  const uint8 nvmId = Dem_EvMemGetNvmIdFromLocId(loc);
  const NvM_RequestResultType result = Dem_NvmGetStatus(nvmId);
  boolean invalid = FALSE;
  // An invalidated block is a regular state: the record is zeroed, but no write is requested.
  if (result == NVM_REQ_NV_INVALIDATED) {
    std::memset(rec, 0, sizeof *rec);
  } else if (result == NVM_REQ_OK) {
    const uint16 st = rec->Hdr.Data.Status;
    const Dem_EventIdType ev = rec->Hdr.Data.EventId;
    // Deleted and used exclude each other, so a record with both bits is discarded as corrupt.
    if ((st & DEM_EVMEM_STSMASK_DELETED) != 0u && (st & DEM_EVMEM_STSMASK_USED) != 0u) {
      invalid = TRUE;
    } else if (!Dem_EvMemIsEmpty(st) && (!Dem_isEventIdValid(ev) || !Dem_EventIdIsDtcAssigned(ev))) {
      invalid = TRUE;
    } else if (!Dem_EvMemIsEmpty(st) && rec->FreezeFrameCounter > Dem_EvtGetMaxNumberOfFreezeFrames(ev)) {
      // The image is outside input: more frames than the event keeps would
      // make the readers index beyond the record's data.
      invalid = TRUE;
    }
  } else {
    // Any other read result means the RAM image cannot be relied on, whatever it contains.
    invalid = TRUE;
  }
  if (invalid) {
    // The RAM record and its NVRAM block are cleared together, otherwise the rejected image could
    // come back at the next start.
    std::memset(rec, 0, sizeof *rec);
    Dem_NvMClearBlockByWrite(nvmId);
  }
}

namespace {
// The event's status byte from a stored primary record: bit 5 (bit 4
// cleared) when the record was ever failing, pending or confirmed, bit 3
// for confirmed, bit 2 for pending.
void Dem_StatusByteConsistencyCheck(uint16 loc, uint16 st) {
  // The event id is used as an index unchecked; Dem_EvMemInit calls this only after the record has
  // passed validation. Apart from bit 4, bits are only added: a confirmed record with no other bit
  // turns 0x50 into 0x68.
  const Dem_EventIdType ev = Dem_EvMemGetEventMemEventId(loc);
  Dem_UdsStatusByteType b = Dem_AllEventsStatusByte[ev];
  if ((st & (DEM_EVMEM_STSMASK_PENDING | DEM_EVMEM_STSMASK_CONFIRMED | DEM_EVMEM_STSMASK_TESTFAILED_SLC)) != 0u) {
    b = static_cast<Dem_UdsStatusByteType>((b | DEM_UDS_STATUS_TFSLC) & ~DEM_UDS_STATUS_TNCSLC);
  }
  if ((st & DEM_EVMEM_STSMASK_CONFIRMED) != 0u) {
    b = static_cast<Dem_UdsStatusByteType>(b | DEM_UDS_STATUS_CDTC);
  }
  if ((st & DEM_EVMEM_STSMASK_PENDING) != 0u) {
    b = static_cast<Dem_UdsStatusByteType>(b | DEM_UDS_STATUS_PDTC);
  }
  Dem_AllEventsStatusByte[ev] = b;
}
}  // namespace

void Dem_EvMemInit(void) {
  // Pending bits are dropped first and then set again only from the primary records, so a pending
  // bit without a record does not survive the start. Running this after the loop below would erase
  // the rebuilt bits. Event ids start at 1.
  for (Dem_EventIdType ev = 1u; ev <= DEM_CFG_NUMBER_OF_EVENTS; ++ev) {
    Dem_AllEventsStatusByte[ev] = static_cast<Dem_UdsStatusByteType>(Dem_AllEventsStatusByte[ev] & ~DEM_UDS_STATUS_PDTC);
  }
  for (uint16 loc = 0u; loc < DEM_EVMEM_LOCATIONS; ++loc) {
    // Validation must come before the status is read, because it may zero the record.
    Dem_EvMemNvMReadEventMemoryInit(loc);
    const uint16 st = Dem_EvMemGetEventMemStatus(loc);
    if (Dem_EvMemIsOriginPrimary(loc) && Dem_EvMemIsStored(st)) {
      Dem_StatusByteConsistencyCheck(loc, st);
    }
  }
  // The occurrence list is checked first, as that may empty it; the call after it then refills
  // entries from the records validated above.
  Dem_EvMemGenInitEventMemoryGen();
  Dem_ConsistencyCheckForDTC();
}

// Marks an event causal when its non-mirror record has the TESTFAILED_SLC bit and its own status
// byte still shows a failing test. It relies on records already validated by Dem_EvMemInit.
void Dem_EvMemInitCausality(void) {
  Dem_Lock();
  for (uint16 loc = 0u; loc < DEM_EVMEM_LOCATIONS; ++loc) {
    const uint16 st = Dem_EvMemGetEventMemStatus(loc);
    const Dem_EventIdType ev = Dem_EvMemGetEventMemEventId(loc);
    if (!Dem_EvMemIsOriginMirror(loc) && Dem_EvMemIsStored(st) && (st & DEM_EVMEM_STSMASK_TESTFAILED_SLC) != 0u &&
        Dem_isEventIdValid(ev) && (Dem_EvtGetIsoByte(ev) & DEM_UDS_STATUS_TF) != 0u) {
      Dem_EvtSetCausal(ev, TRUE);
    }
  }
  Dem_Unlock();
}

// ---- storage location, displacement, mirror copy -------------------------

uint16 Dem_EvMemGetEventMemoryStorageLocation(Dem_EventIdType id, uint8 eventType, uint16 memId,
                                              boolean isDisplacementSupported, uint8 displacementStrategy) {
  // The first empty location is only remembered, since a record of the same DTC may follow it.
  // With location 1 empty and the DTC stored at 3, the result is 3; returning 1 at once would
  // create a second record for that DTC.
  uint16 empty = DEM_EVMEM_INVALID_LOCID;
  for (uint16 loc = Dem_EvMemGetLocIdStart(memId); loc < Dem_EvMemGetLocIdEnd(memId); ++loc) {
    const uint16 st = Dem_EvMemGetEventMemStatus(loc);
    if (Dem_EvMemIsEmpty(st)) {
      if (empty == DEM_EVMEM_INVALID_LOCID) {
        empty = loc;
      }
    } else if (Dem_EvMemIsStored(st) && Dem_EvMemIsEqualEvent(Dem_EvMemGetEventMemEventId(loc), id)) {
      return loc;
    }
  }
  if (empty != DEM_EVMEM_INVALID_LOCID) {
    return empty;
  }
  // The overflow is recorded as soon as the memory has neither a match nor an empty location, even
  // if displacement then finds room.
  Dem_EvMemGenReportEventMemoryOverflowByOrigin(Dem_EvMemGenGetDtcOrginFromMemId(memId));
  // Every other strategy value ends without a location, so the new event is not stored.
  if (isDisplacementSupported && displacementStrategy == kDisplaceByPriority) {
    return Dem_EvMemGetEventMemoryDisplacementLocation(id, eventType, memId);
  }
  (void)kDisplaceFifo;  // FIFO displacement is not enabled for any memory
  return DEM_EVMEM_INVALID_LOCID;
}

// The least important, then not failing, then oldest record that is less
// important than the new event, or as important and not failing.
uint16 Dem_EvMemGetEventMemoryDisplacementLocation(Dem_EventIdType id, uint8 eventType, uint16 memId) {
  // The search starts from the new event's own priority, so a more important record is never
  // chosen. With priority 10, a record of priority 5 without TESTFAILED_SLC counts as 5 + 255 =
  // 260 and can go; an unrobust new event counts as 265 and cannot displace it.
  uint16 searchPrio = Dem_EvtGetEventPriority(id);
  if (eventType == DEM_EVBUFF_UNROBUST) {
    searchPrio = static_cast<uint16>(searchPrio + kPrioUnrobust);
  }
  // These start values settle a tie with the new event: a record that is not failing wins with 0 <
  // 1, while a failing one with a time id above 0 is kept.
  uint16 searchActive = 1u;
  uint32 searchTime = 0u;
  uint16 found = DEM_EVMEM_INVALID_LOCID;
  for (uint16 loc = Dem_EvMemGetLocIdStart(memId); loc < Dem_EvMemGetLocIdEnd(memId); ++loc) {
    const uint16 st = Dem_EvMemGetEventMemStatus(loc);
    if (!Dem_EvMemIsStored(st)) {
      continue;
    }
    const Dem_EventIdType ev = Dem_EvMemGetEventMemEventId(loc);
    // A record of an unknown event counts as least important.
    uint16 prio = Dem_isEventIdValid(ev) ? Dem_EvtGetEventPriority(ev) : 0xFFu;
    if ((st & DEM_EVMEM_STSMASK_TESTFAILED_SLC) == 0u) {
      prio = static_cast<uint16>(prio + kPrioNotFailedSLC);
    }
    const uint16 active = static_cast<uint16>(st & DEM_EVMEM_STSMASK_TESTFAILED);
    const uint32 time = Dem_EvMemEventMemory[loc].TimeId;
    // Priority decides first, then not failing, then age. Of two non-failing records at 260 with
    // time ids 7 and 4, the first is taken and then replaced by the second because 4 <= 7.
    if (prio > searchPrio || (prio == searchPrio && active < searchActive) ||
        (prio == searchPrio && active == searchActive && time <= searchTime)) {
      searchPrio = prio;
      searchActive = active;
      searchTime = time;
      found = loc;
    }
  }
  if (found != DEM_EVMEM_INVALID_LOCID) {
    // The old record's status is set to 0 with notifications before the location is returned, so a
    // caller that gets a location must expect the old record to be gone already.
    Dem_EvMemSetStatusWithNotifications(found, 0u, DEM_EVMEM_WRITEMASK_CLEAR, DEM_EVMEM_ACTION_DISPLACED);
  }
  return found;
}

// Looks only at age; event and type are ignored. The limit starts at the maximum and compares with
// <=, so a record whose time id has reached the maximum still qualifies, and on equal ids the
// later location wins.
uint16 Dem_EvMemGetEventMemoryDisplacementLocationFIFO(Dem_EventIdType, uint8, uint16 memId) {
  uint16 found = DEM_EVMEM_INVALID_LOCID;
  uint32 oldest = 0xFFFFFFFFu;
  for (uint16 loc = Dem_EvMemGetLocIdStart(memId); loc < Dem_EvMemGetLocIdEnd(memId); ++loc) {
    if (Dem_EvMemIsStored(Dem_EvMemGetEventMemStatus(loc)) && Dem_EvMemEventMemory[loc].TimeId <= oldest) {
      oldest = Dem_EvMemEventMemory[loc].TimeId;
      found = loc;
    }
  }
  if (found != DEM_EVMEM_INVALID_LOCID) {
    Dem_EvMemSetStatusWithNotifications(found, 0u, DEM_EVMEM_WRITEMASK_CLEAR, DEM_EVMEM_ACTION_DISPLACED);
  }
  return found;
}

// Copies one stored, non-mirror record; a mirror record already held for the same DTC is
// overwritten.
void Dem_EvMemCopyToMirrorMemory(uint16 loc) {
  if (!Dem_EvMemIsMemIdValid(DEM_EVMEM_MEMID_MIRROR)) {
    Dem_DetReport(kSidCopyToMirror, 0u);
    return;
  }
  if (Dem_EvMemIsOriginMirror(loc) || !Dem_EvMemIsStored(Dem_EvMemGetEventMemStatus(loc))) {
    return;
  }
  // Passing the FAILED type makes the record compete with its plain event priority, without the
  // offset for unrobust events.
  const uint16 mirror = Dem_EvMemGetEventMemoryStorageLocation(Dem_EvMemGetEventMemEventId(loc), DEM_EVBUFF_FAILED,
                                                               DEM_EVMEM_MEMID_MIRROR, TRUE, kDisplaceByPriority);
  if (mirror == DEM_EVMEM_INVALID_LOCID) {
    return;
  }
  // The time id is taken before the copy, since each memory counts its own. Were the record copied
  // first, its primary time id, say 40, would enter the mirror's search and yield 41 where 4 might
  // be next.
  const uint32 timeId = Dem_EvMemGetNewEventMemoryTimeId(DEM_EVMEM_MEMID_MIRROR);
  Dem_EvMemEventMemory[mirror] = Dem_EvMemEventMemory[loc];
  Dem_EvMemEventMemory[mirror].TimeId = timeId;
  Dem_EvMemEventMemoryWriteNotification(mirror, DEM_EVMEM_WRITEMASK_DATA);
}

// ---- general data ------------------------------------------------------------

namespace {
// Takes no lock itself. For DTCs 3, 5, 3 reported into an empty list, the first entry stays 3
// while the recent one goes 3, 5, 3.
void Dem_EvMemGenReportEvent(Dem_EventIdType id, uint8 firstIndex, uint8 recentIndex) {
  const Dem_DtcIdType dtc = Dem_DtcIdFromEventId(id);
  // DTC id 0 stands for an event without a DTC, which leaves no trace in the list.
  if (dtc == 0u) {
    return;
  }
  Dem_DtcIdType* occ = Dem_GenericNvData.DtcIdsByOccurrenceTime;
  boolean changed = FALSE;
  if (!Dem_isDtcIdValid(occ[firstIndex])) {
    occ[firstIndex] = dtc;
    changed = TRUE;
  }
  if (occ[recentIndex] != dtc) {
    occ[recentIndex] = dtc;
    changed = TRUE;
  }
  // Repeating the most recent DTC changes nothing, so it requests no further write.
  if (changed) {
    Dem_NvMWriteBlockOnShutdown(DEM_NVM_ID_GENERIC);
  }
}
}  // namespace

// While the event memory is locked, or for events not destined for the primary memory, the list
// stays as it is.
void Dem_EvMemGenReportFailedEvent(Dem_EventIdType id) {
  if (Dem_EvMemIsLocked || !Dem_EvtIsDestPrimaryMemory(id)) {
    return;
  }
  Dem_Lock();
  Dem_EvMemGenReportEvent(id, DEM_FIRST_FAILED_DTC, DEM_MOST_RECENT_FAILED_DTC);
  Dem_Unlock();
}

// Confirmations in the mirror memory do not count as occurrences.
void Dem_EvMemGenReportConfirmedEvent(Dem_EventIdType id, uint16 memId) {
  if (memId == DEM_EVMEM_MEMID_PRIMARY) {
    Dem_EvMemGenReportEvent(id, DEM_FIRST_DET_CONFIRMED_DTC, DEM_MOST_REC_DET_CONFIRMED_DTC);
  }
}

void Dem_EvMemGenReportEventMemoryOverflowByOrigin(Dem_DTCOriginType origin) {
  // The range check guards the array index. Only the change from clear to set requests a write, so
  // repeated overflows of the same memory cost nothing more.
  if (origin < DEM_DTC_ORIGIN_COUNT && !Dem_GenericNvData.Overflow[origin]) {
    Dem_GenericNvData.Overflow[origin] = TRUE;
    Dem_NvMWriteBlockOnShutdown(DEM_NVM_ID_GENERIC);
  }
}

void Dem_EvMemGenInitEventMemoryGen(void) {
  const NvM_RequestResultType result = Dem_NvmGetStatus(DEM_NVM_ID_GENERIC);
  Dem_DtcIdType* occ = Dem_GenericNvData.DtcIdsByOccurrenceTime;
  // A failed read calls for a rewrite, whereas an invalidated block is just zeroed in RAM.
  boolean rewrite = (result != NVM_REQ_OK && result != NVM_REQ_NV_INVALIDATED);
  if (result == NVM_REQ_OK) {
    for (uint8 i = 0u; i < DEM_DTC_OCC_COUNT; ++i) {
      // An entry of 0 means "none yet" and is accepted. A single other invalid id discards the
      // whole list, not just that entry.
      if (occ[i] != 0u && !Dem_isDtcIdValid(occ[i])) {
        rewrite = TRUE;
      }
    }
  }
  if (result == NVM_REQ_NV_INVALIDATED || rewrite) {
    std::memset(occ, 0, sizeof Dem_GenericNvData.DtcIdsByOccurrenceTime);
  }
  if (rewrite) {
    Dem_NvMWriteBlockOnShutdown(DEM_NVM_ID_GENERIC);
  }
}

namespace {
// The DTC of the latest primary record (largest time id) with a status bit;
// 0 when there is none or its event has no DTC.
Dem_DtcIdType Dem_LatestPrimaryDtcWith(uint16 mask) {
  // Starting at 0 with a strict comparison ignores records whose time id is 0. It also makes
  // latest == 0 equivalent to nothing found, so the invalid location is never used for the lookup
  // below.
  uint32 latest = 0u;
  uint16 found = DEM_EVMEM_INVALID_LOCID;
  for (uint16 loc = Dem_EvMemGetLocIdStart(DEM_EVMEM_MEMID_PRIMARY); loc < Dem_EvMemGetLocIdEnd(DEM_EVMEM_MEMID_PRIMARY);
       ++loc) {
    const uint16 st = Dem_EvMemGetEventMemStatus(loc);
    if (!Dem_EvMemIsEmpty(st) && (st & mask) != 0u && Dem_EvMemEventMemory[loc].TimeId > latest) {
      latest = Dem_EvMemEventMemory[loc].TimeId;
      found = loc;
    }
  }
  if (latest == 0u) {
    return 0u;
  }
  const Dem_EventIdType ev = Dem_EvMemGetEventMemEventId(found);
  return Dem_isEventIdValid(ev) ? Dem_DtcIdFromEventId(ev) : Dem_DtcIdType{0u};
}
}  // namespace

// Refills only the two "most recent" entries, and only where no valid DTC is present; the "first"
// entries cannot be derived this way and stay empty. No write is requested for the refilled
// values.
void Dem_ConsistencyCheckForDTC(void) {
  Dem_DtcIdType* occ = Dem_GenericNvData.DtcIdsByOccurrenceTime;
  const struct {
    uint8 index;
    uint16 mask;
  } rebuilt[] = {{DEM_MOST_RECENT_FAILED_DTC, DEM_EVMEM_STSMASK_TESTFAILED},
                 {DEM_MOST_REC_DET_CONFIRMED_DTC, DEM_EVMEM_STSMASK_CONFIRMED}};
  for (const auto& r : rebuilt) {
    if (!Dem_isDtcIdValid(occ[r.index])) {
      const Dem_DtcIdType dtc = Dem_LatestPrimaryDtcWith(r.mask);
      if (Dem_isDtcIdValid(dtc)) {
        occ[r.index] = dtc;
      }
    }
  }
}

extern "C" {

Dem_ReturnGetDTCByOccurrenceTimeType Dem_GetDTCByOccurrenceTime(Dem_DTCRequestType DTCRequest,
                                                                Dem_DTCKindType DTCKind, uint32* DTC) {
  constexpr uint8 kSid = 0x19u;
  if (Dem_OpMoState != DEM_OPMO_STATE_INITIALIZED) {
    Dem_DetReport(kSid, DEM_E_UNINIT);
    return DEM_OCCURR_FAILED;
  }
  // This also bounds the index into the occurrence list below.
  if (DTCRequest < DEM_FIRST_FAILED_DTC || DTCRequest > DEM_MOST_REC_DET_CONFIRMED_DTC) {
    Dem_DetReport(kSid, DEM_E_WRONG_PARAM);
    return DEM_OCCURR_FAILED;
  }
  if (DTC == nullptr) {
    return DEM_OCCURR_FAILED;
  }
  if (DTCKind != DEM_DTC_KIND_ALL_DTCS) {
    Dem_DetReport(kSid, DEM_E_WRONG_PARAM);
    return DEM_OCCURR_WRONG_DTCKIND;
  }
  const Dem_DtcIdType dtc = Dem_GenericNvData.DtcIdsByOccurrenceTime[DTCRequest];
  // An entry that was never filled ends in DEM_OCCURR_FAILED, with the caller's DTC left
  // unwritten.
  if (!Dem_isDtcIdValid(dtc)) {
    return DEM_OCCURR_FAILED;
  }
  *DTC = Dem_DtcGetCode(dtc);
  return DEM_OCCURR_OK;
}

Std_ReturnType Dem_GetEventMemoryOverflow(Dem_DTCOriginType DTCOrigin, boolean* OverflowIndication) {
  constexpr uint8 kSid = 0x32u;
  if (Dem_OpMoState != DEM_OPMO_STATE_INITIALIZED) {
    Dem_DetReport(kSid, DEM_E_UNINIT);
    return E_NOT_OK;
  }
  if (OverflowIndication == nullptr) {
    Dem_DetReport(kSid, DEM_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  // The origin is passed by address, so the index used below is whatever value the check leaves in
  // the local parameter.
  if (!Dem_EvMemIsDtcOriginValid(&DTCOrigin)) {
    Dem_DetReport(kSid, DEM_E_WRONG_PARAM);
    return E_NOT_OK;
  }
  *OverflowIndication = Dem_GenericNvData.Overflow[DTCOrigin];
  return E_OK;
}

// Only sets a flag and accepts any state of the module; the effect depends on code that reads it,
// such as Dem_EvMemGenReportFailedEvent, which then leaves the occurrence list alone.
Std_ReturnType Dem_LockEventMemory(boolean Lock) {
  Dem_EvMemIsLocked = Lock;
  return E_OK;
}

boolean Dem_GetEvMemLock(void) { return Dem_EvMemIsLocked; }

}  // extern "C"
