// Event-memory readers for the diagnostic manager: the records of one DTC
// are read from a private copy of its entry, made by the event-memory main
// function on request, so that a tester never sees an entry half-updated.
// Also the size services (from the configuration, never pending), the
// snapshot-record filter over the primary memory, the walk over the stored
// entries of a memory and their count.
//
// Every code, origin, kind, record number and buffer comes from a tester:
// each service refuses them in its order before any table is indexed.
#include <cstring>

#include "Dem_DtcInfo.h"
#include "Dem_Prv.h"

// Answers tester requests for stored fault records through a two-sided handshake. A record service
// checks its arguments, writes the wanted DTC and origin into one shared request record and raises
// the request counter. Until the main function has looked up the matching entry and brought its
// own counter level, the caller gets a pending result and has to ask again with the same
// arguments. One request is held at a time, so asking for another DTC or origin replaces it. The
// size services, the filtered walk and the entry walk bypass the copy and work on the
// configuration or the live event memory.
Dem_EvMemDTCRecordType Dem_EvMemDTCRecord;
// Cursor of the filtered walk, together with the frame index below. It is shared by all callers,
// so one walk runs at a time and Dem_SetFreezeFrameRecordFilter restarts it.
uint16 Dem_EvMemFilteredRecordLocId;
uint8 Dem_EvMemFilteredRecordFreezeFrameId;

namespace {
constexpr uint8 kSidGetFreezeFrameDataByDtc = 0x1Du;
constexpr uint8 kSidGetSizeOfFreezeFrameByDtc = 0x1Fu;
constexpr uint8 kSidGetExtendedDataRecordByDtc = 0x20u;
constexpr uint8 kSidGetSizeOfExtendedDataRecordByDtc = 0x21u;
constexpr uint8 kSidGetNumberOfEventMemoryEntries = 0x35u;
constexpr uint8 kAllRecords = 0xFFu;
constexpr uint8 kFirstReservedRecord = 0xF0u;

// The checks shared by the record and size services, in their order: kind,
// origin (0 rewritten to secondary), code. Codes 1 to 3 of both return
// types; 0 with the DTC id.
uint8 CheckKindOriginCode(uint32 dtc, Dem_DTCKindType kind, Dem_DTCOriginType* origin, boolean checkBuffers,
                          const void* dest, const void* size, Dem_DtcIdType* dtcId) {
  if (kind != DEM_DTC_KIND_ALL_DTCS) {
    return DEM_RECORD_WRONG_DTCKIND;
  }
  // The check may rewrite the origin, so callers pass the address of their own parameter and must
  // go on with the rewritten value.
  if (!Dem_EvMemIsDtcOriginValid(origin)) {
    return DEM_RECORD_WRONG_DTCORIGIN;
  }
  // Tested before the code, so a null buffer together with an unknown DTC gives the buffer error.
  // The size services have no such result: they pass FALSE and test their pointer themselves.
  if (checkBuffers && (dest == nullptr || size == nullptr)) {
    return DEM_RECORD_WRONG_BUFFERSIZE;
  }
  *dtcId = Dem_DtcIdFromDtcCode(dtc);
  return (*dtcId == 0u) ? DEM_RECORD_WRONG_DTC : DEM_RECORD_OK;
}

// The buffer error is left out, so the record services return it without an error report.
boolean IsArgumentError(uint8 r) {
  return r == DEM_RECORD_WRONG_DTC || r == DEM_RECORD_WRONG_DTCORIGIN || r == DEM_RECORD_WRONG_DTCKIND;
}

// Asks for the copy of the DTC's entry; TRUE when it is ready.
boolean Dem_EvMemReqSyncDataRecord(Dem_DtcIdType dtcId, Dem_DTCOriginType origin) {
  Dem_Lock();
  Dem_EvMemDTCRecordType& r = Dem_EvMemDTCRecord;
  // Polling with the same DTC and origin must not raise the counter again, or each poll would
  // start a new copy and the caller would stay pending.
  if (r.DtcId != dtcId || r.DTCOrigin != origin) {
    r.DtcId = dtcId;
    r.DTCOrigin = origin;
    // Just the equality of the two counters counts, so the wrap is an ordinary step: with both at
    // 255 this becomes 0, differs from 255, and the main function copies and sets its own to 0.
    r.ReqCounter = static_cast<uint8>(r.ReqCounter + 1u);
  }
  const boolean ready = r.ReqCounter == r.DemCounter;
  Dem_Unlock();
  return ready;
}

// The id is validated before it is used for the DTC lookup. Filter count and filter walk share
// this test, so both see the same entries.
boolean IsVisibleEntryWithDtc(uint16 loc) {
  const Dem_EventIdType ev = Dem_EvMemGetEventMemEventId(loc);
  return Dem_EvMemIsStored(Dem_EvMemGetEventMemStatus(loc)) && Dem_isEventIdValid(ev) && Dem_EventIdIsDtcAssigned(ev);
}
}  // namespace

// Serves the latest request alone: with a request counter of 7 and an own counter of 5, one copy
// is made and the own counter becomes 7.
void Dem_EvMemApiMainFunction(void) {
  Dem_Lock();
  Dem_EvMemDTCRecordType& r = Dem_EvMemDTCRecord;
  if (r.ReqCounter != r.DemCounter) {
    // Cleared first, so that a DTC without an entry cannot be answered with the data of the DTC
    // copied before it.
    r.IsValid = FALSE;
    if (Dem_isDtcIdValid(r.DtcId)) {
      const uint8 memId = Dem_EvMemGetMemIdForDTCOrigin(r.DTCOrigin);
      const uint16 loc = Dem_EvMemIsMemIdValid(memId)
                             ? Dem_EvMemGetEventMemoryLocIdOfDtcWithVisibility(r.DtcId, memId, FALSE)
                             : DEM_EVMEM_INVALID_LOCID;
      if (loc != DEM_EVMEM_INVALID_LOCID) {
        r.EventMemory = Dem_EvMemEventMemory[loc];
        r.IsValid = TRUE;
      }
    }
    // Also done when no entry was found. The request then counts as answered, and the reader
    // returns an empty record instead of staying pending.
    r.DemCounter = r.ReqCounter;
  }
  Dem_Unlock();
}

// The event memory's cyclic work: only the readers' copy is refreshed here.
void Dem_EvMemMainFunction(void) { Dem_EvMemApiMainFunction(); }

extern "C" {

// Forgets the last requested DTC, so the next read counts as a new request and fetches a fresh
// copy. Without this call, repeated reads of one DTC and origin keep returning the copy made
// first. Both arguments are ignored.
Dem_ReturnDisableDTCRecordUpdateType Dem_DisableDTCRecordUpdate(uint32, Dem_DTCOriginType) {
  Dem_Lock();
  Dem_EvMemDTCRecord.DtcId = 0u;
  Dem_Unlock();
  return DEM_DISABLE_DTCRECUP_OK;
}

// The disable call holds nothing back, so there is nothing to release.
Std_ReturnType Dem_EnableDTCRecordUpdate(void) { return E_OK; }

Dem_ReturnGetExtendedDataRecordByDTCType Dem_GetExtendedDataRecordByDTC(uint32 DTC, Dem_DTCKindType DTCKind,
                                                                        Dem_DTCOriginType DTCOrigin,
                                                                        uint8 ExtendedDataNumber, uint8* DestBuffer,
                                                                        uint16* BufSize) {
  Dem_DtcIdType dtcId = 0u;
  const uint8 r = CheckKindOriginCode(DTC, DTCKind, &DTCOrigin, TRUE, DestBuffer, BufSize, &dtcId);
  if (r != DEM_RECORD_OK) {
    if (IsArgumentError(r)) {
      Dem_DetReport(kSidGetExtendedDataRecordByDtc, DEM_E_WRONG_PARAM);
    }
    return r;
  }
  const Dem_EventIdType ev = Dem_DtcIdGetFirstEventId(dtcId);
  Dem_TriggerType trigger = 0u;
  // Done before the copy is requested, so a wrong number is refused at once and not after a
  // pending answer. The call also delivers the trigger bits that the record depends on.
  if (!Dem_EnvIsEDRNumberValid(ev, ExtendedDataNumber, &trigger)) {
    // Numbers 0 and 0xF0 to 0xFF are reported as parameter errors; another number that is merely
    // not configured is refused without a report.
    if (ExtendedDataNumber == 0u || ExtendedDataNumber >= kFirstReservedRecord) {
      Dem_DetReport(kSidGetExtendedDataRecordByDtc, DEM_E_WRONG_PARAM);
    }
    return DEM_RECORD_WRONG_NUMBER;
  }
  if (!Dem_EvMemReqSyncDataRecord(dtcId, DTCOrigin)) {
    return DEM_RECORD_PENDING;
  }
  // Read without the lock: the main function rewrites the copy only while the counters differ, and
  // they were just found equal.
  const Dem_EvMemEventMemoryType& copy = Dem_EvMemDTCRecord.EventMemory;
  // Every trigger bit of the record must have occurred. If it needs binary 011 and the entry has
  // seen 001, the masked value 001 differs from 011, and the answer is OK with size 0, as for a
  // DTC without an entry.
  if (Dem_EvMemDTCRecord.IsValid && (copy.Trigger & trigger) == trigger) {
    return Dem_EnvRetrieveEDR(ev, ExtendedDataNumber, DestBuffer, BufSize, copy.Data, &copy);
  }
  *BufSize = 0u;
  return DEM_RECORD_OK;
}

Dem_ReturnGetFreezeFrameDataByDTCType Dem_GetFreezeFrameDataByDTC(uint32 DTC, Dem_DTCKindType DTCKind,
                                                                  Dem_DTCOriginType DTCOrigin, uint8 RecordNumber,
                                                                  uint8* DestBuffer, uint16* BufSize) {
  Dem_DtcIdType dtcId = 0u;
  const uint8 r = CheckKindOriginCode(DTC, DTCKind, &DTCOrigin, TRUE, DestBuffer, BufSize, &dtcId);
  if (r != DEM_RECORD_OK) {
    if (IsArgumentError(r)) {
      Dem_DetReport(kSidGetFreezeFrameDataByDtc, DEM_E_WRONG_PARAM);
    }
    return r;
  }
  const Dem_EventIdType ev = Dem_DtcIdGetFirstEventId(dtcId);
  // Frames are numbered from 1 up to the configured maximum of the event; the number is settled
  // before a copy is requested.
  if (RecordNumber < 1u || RecordNumber > Dem_EvtGetMaxNumberOfFreezeFrames(ev)) {
    return DEM_RECORD_WRONG_NUMBER;
  }
  if (!Dem_EvMemReqSyncDataRecord(dtcId, DTCOrigin)) {
    return DEM_RECORD_PENDING;
  }
  const Dem_EvMemEventMemoryType& copy = Dem_EvMemDTCRecord.EventMemory;
  const uint8 index = static_cast<uint8>(RecordNumber - 1u);
  // A configured frame that was not captured yet is no error: with one frame stored, record 2
  // gives index 1, which is not below 1, so the result is OK with size 0.
  if (Dem_EvMemDTCRecord.IsValid && index < copy.FreezeFrameCounter) {
    return Dem_EnvRetrieveFF(ev, DestBuffer, BufSize, index, copy.Data, &copy);
  }
  *BufSize = 0u;
  return DEM_RECORD_OK;
}

Dem_ReturnGetSizeOfDataByDTCType Dem_GetSizeOfExtendedDataRecordByDTC(uint32 DTC, Dem_DTCKindType DTCKind,
                                                                      Dem_DTCOriginType DTCOrigin,
                                                                      uint8 ExtendedDataNumber,
                                                                      uint16* SizeOfExtendedDataRecord) {
  Dem_DtcIdType dtcId = 0u;
  // The helper's codes are used directly as size results, which relies on both return types
  // sharing their values.
  uint8 r = CheckKindOriginCode(DTC, DTCKind, &DTCOrigin, FALSE, nullptr, nullptr, &dtcId);
  if (r == DEM_GETSIZEBYDTC_OK && SizeOfExtendedDataRecord == nullptr) {
    // No size error exists; nothing is written and the request is out of range.
    Dem_DetReport(kSidGetSizeOfExtendedDataRecordByDtc, DEM_E_PARAM_POINTER);
    return DEM_GETSIZEBYDTC_WRONG_RECNUM;
  }
  if (r == DEM_GETSIZEBYDTC_OK) {
    const Dem_EventIdType ev = Dem_DtcIdGetFirstEventId(dtcId);
    r = (ExtendedDataNumber == kAllRecords) ? Dem_EnvGetSizeOfED(ev, SizeOfExtendedDataRecord)
                                            : Dem_EnvGetSizeOfEDR(ev, ExtendedDataNumber, SizeOfExtendedDataRecord);
  }
  if (r != DEM_GETSIZEBYDTC_OK) {
    Dem_DetReport(kSidGetSizeOfExtendedDataRecordByDtc, DEM_E_WRONG_PARAM);
  }
  return r;
}

Dem_ReturnGetSizeOfDataByDTCType Dem_GetSizeOfFreezeFrameByDTC(uint32 DTC, Dem_DTCKindType DTCKind,
                                                               Dem_DTCOriginType DTCOrigin, uint8 RecordNumber,
                                                               uint16* SizeOfFreezeFrame) {
  Dem_DtcIdType dtcId = 0u;
  uint8 r = CheckKindOriginCode(DTC, DTCKind, &DTCOrigin, FALSE, nullptr, nullptr, &dtcId);
  if (r == DEM_GETSIZEBYDTC_OK && SizeOfFreezeFrame == nullptr) {
    // No size error exists; nothing is written and the request is out of range.
    Dem_DetReport(kSidGetSizeOfFreezeFrameByDtc, DEM_E_PARAM_POINTER);
    return DEM_GETSIZEBYDTC_WRONG_RECNUM;
  }
  if (r == DEM_GETSIZEBYDTC_OK) {
    const Dem_EventIdType ev = Dem_DtcIdGetFirstEventId(dtcId);
    const uint8 frames = Dem_EvtGetMaxNumberOfFreezeFrames(ev);
    uint16 one = 0u;
    // The value for all records is exempt from the range check. It returns the size of one frame
    // times the configured number, so 20 bytes and 2 frames give 40, whether or not frames are
    // stored.
    if (RecordNumber != kAllRecords && (RecordNumber < 1u || RecordNumber > frames)) {
      r = DEM_GETSIZEBYDTC_WRONG_RECNUM;
    } else {
      r = Dem_EnvGetSizeOfFF(ev, &one);
    }
    if (r == DEM_GETSIZEBYDTC_OK) {
      *SizeOfFreezeFrame = (RecordNumber == kAllRecords) ? static_cast<uint16>(one * frames) : one;
    }
  }
  if (r != DEM_GETSIZEBYDTC_OK) {
    Dem_DetReport(kSidGetSizeOfFreezeFrameByDtc, DEM_E_WRONG_PARAM);
  }
  return r;
}

// Counts the stored frames of the visible primary entries and rewinds the cursor, so it has to run
// before the walk. The count matches what the walk returns as long as the memory does not change
// in between.
Dem_ReturnSetFilterType Dem_SetFreezeFrameRecordFilter(Dem_DTCFormatType DTCFormat, uint16* NumberOfFilteredRecords) {
  if (DTCFormat == DEM_DTC_FORMAT_OBD || NumberOfFilteredRecords == nullptr) {
    return DEM_WRONG_FILTER;
  }
  uint16 count = 0u;
  const uint16 end = Dem_EvMemGetLocIdEnd(DEM_EVMEM_MEMID_PRIMARY);
  for (uint16 loc = Dem_EvMemGetLocIdStart(DEM_EVMEM_MEMID_PRIMARY); loc < end; ++loc) {
    if (IsVisibleEntryWithDtc(loc)) {
      count = static_cast<uint16>(count + Dem_EvMemEventMemory[loc].FreezeFrameCounter);
    }
  }
  Dem_EvMemFilteredRecordLocId = Dem_EvMemGetLocIdStart(DEM_EVMEM_MEMID_PRIMARY);
  Dem_EvMemFilteredRecordFreezeFrameId = 0u;
  *NumberOfFilteredRecords = count;
  return DEM_FILTER_ACCEPTED;
}

Dem_ReturnGetNextFilteredElementType Dem_GetNextFilteredRecord(uint32* DTC, uint8* RecordNumber) {
  if (DTC == nullptr || RecordNumber == nullptr) {
    return DEM_FILTERED_NO_MATCHING_ELEMENT;
  }
  const uint16 end = Dem_EvMemGetLocIdEnd(DEM_EVMEM_MEMID_PRIMARY);
  // The location advances only when its frames are used up. An entry with two frames answers two
  // calls with records 1 and 2; the third call finds 2 not below 2, resets the frame index and
  // moves on. At the end the cursor stays there, and further calls find nothing.
  for (; Dem_EvMemFilteredRecordLocId < end; ++Dem_EvMemFilteredRecordLocId) {
    const uint16 loc = Dem_EvMemFilteredRecordLocId;
    if (IsVisibleEntryWithDtc(loc) &&
        Dem_EvMemFilteredRecordFreezeFrameId < Dem_EvMemEventMemory[loc].FreezeFrameCounter) {
      *DTC = Dem_DtcGetCode(Dem_DtcIdFromEventId(Dem_EvMemGetEventMemEventId(loc)));
      *RecordNumber = static_cast<uint8>(Dem_EvMemFilteredRecordFreezeFrameId + 1u);
      ++Dem_EvMemFilteredRecordFreezeFrameId;
      return DEM_FILTERED_OK;
    }
    Dem_EvMemFilteredRecordFreezeFrameId = 0u;
  }
  return DEM_FILTERED_NO_MATCHING_ELEMENT;
}

// The position lives in the caller's state, so several walks can run side by side.
// Dem_GetNextEventFromMemory needs a state prepared here.
Dem_ReturnReadEventsFromMemoryType Dem_ReadEventsFromMemory(Dem_ReadEventsFromMemoryType* IteratorState,
                                                            Dem_DTCOriginType DTCOrigin) {
  if (IteratorState == nullptr) {
    return DEM_READEVENTS_WRONG_ORIGIN;
  }
  const uint8 memId = Dem_EvMemGetMemIdForDTCOrigin(DTCOrigin);
  if (!Dem_EvMemIsMemIdValid(memId)) {
    // Nothing to walk: the state stands at the end of all locations.
    IteratorState->evMemId = DEM_EVMEM_INVALID_MEMID;
    IteratorState->locIterator = DEM_EVMEM_LOCATIONS;
    return DEM_READEVENTS_WRONG_ORIGIN;
  }
  IteratorState->evMemId = memId;
  IteratorState->locIterator = Dem_EvMemGetLocIdStart(memId);
  return DEM_READEVENTS_OK;
}

uint8 Dem_GetNextEventFromMemory(Dem_ReadEventsFromMemoryType* IteratorState, Dem_EventIdType* EventId,
                                 uint16* LocId) {
  if (IteratorState == nullptr || EventId == nullptr || LocId == nullptr ||
      !Dem_EvMemIsMemIdValid(IteratorState->evMemId)) {
    return DEM_NEXTEVENT_NO_MORE;
  }
  const uint16 end = Dem_EvMemGetLocIdEnd(IteratorState->evMemId);
  while (IteratorState->locIterator < end) {
    // Advanced before the entry is tested, so the next call continues behind it whether it was
    // returned or skipped.
    const uint16 loc = IteratorState->locIterator++;
    if (Dem_EvMemIsStored(Dem_EvMemGetEventMemStatus(loc))) {
      *EventId = Dem_EvMemGetEventMemEventId(loc);
      *LocId = loc;
      return DEM_NEXTEVENT_OK;
    }
  }
  return DEM_NEXTEVENT_NO_MORE;
}

Std_ReturnType Dem_GetNumberOfEventMemoryEntries(Dem_DTCOriginType DTCOrigin, uint8* NumberOfEventMemoryEntries) {
  if (Dem_OpMoState != DEM_OPMO_STATE_INITIALIZED) {
    Dem_DetReport(kSidGetNumberOfEventMemoryEntries, DEM_E_UNINIT);
    return E_NOT_OK;
  }
  if (NumberOfEventMemoryEntries == nullptr) {
    Dem_DetReport(kSidGetNumberOfEventMemoryEntries, DEM_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  // May rewrite the local origin, so the memory id is derived from it afterwards.
  if (!Dem_EvMemIsDtcOriginValid(&DTCOrigin)) {
    Dem_DetReport(kSidGetNumberOfEventMemoryEntries, DEM_E_WRONG_PARAM);
    return E_NOT_OK;
  }
  const uint8 memId = Dem_EvMemGetMemIdForDTCOrigin(DTCOrigin);
  uint8 n = 0u;
  for (uint16 loc = Dem_EvMemGetLocIdStart(memId); loc < Dem_EvMemGetLocIdEnd(memId); ++loc) {
    if (Dem_EvMemIsStored(Dem_EvMemGetEventMemStatus(loc))) {
      ++n;
    }
  }
  *NumberOfEventMemoryEntries = n;
  return E_OK;
}

}  // extern "C"
