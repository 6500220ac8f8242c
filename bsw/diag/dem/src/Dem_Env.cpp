// Environmental data: an event's extended data records and freeze frames,
// captured into a raw buffer when the event is reported, copied into its
// event-memory record by trigger, and retrieved in UDS form or raw for the
// readers. Raw layout: the extended data's records in table order, then
// freeze frame slot 0, 1, ..., each without record numbers or identifiers.
// Nothing is ever written beyond the buffer a caller names: an element that
// does not fit is reported and left out.
#include <cstring>

#include "Dem_Prv.h"

namespace {
// Configuration tables describe an event's data as nested index ranges: extended data lists
// records, a freeze frame lists DIDs, and both lead to data elements with a size and read
// functions. Capture walks these ranges and writes the elements back to back. Copying moves
// captured bytes into the event's record, by trigger for extended data and by slot for freeze
// frames. Retrieval walks the same ranges with one offset into the raw data and one into the
// output. The paths share no index, so they must step through the same elements in the same order
// with the same sizes, or later data is read from the wrong place.
constexpr uint8 kSidRetrieveFailed = 0xA2u;
constexpr uint8 kSidSizeOfEDR = 0xA3u;
constexpr uint8 kSidSizeOfED = 0xA4u;
constexpr uint8 kSidRetrieveEDR = 0xA5u;
constexpr uint8 kSidRetrieveFF = 0xA6u;
constexpr uint8 kSidCapture = 0xA7u;
constexpr uint8 kSidCaptureED = 0xABu;
constexpr uint8 kSidCaptureFF = 0xACu;
constexpr uint8 kSidCopyFF = 0xADu;
constexpr uint8 kSidCopyED = 0xAFu;
constexpr uint8 kErrReadFailed = 0x30u;
constexpr uint8 kFiller = 0xFFu;
// A fixed extended data entry, used for the disturbance memory whatever entry the event itself
// has.
constexpr uint8 kDisturbanceExtData = 2u;

// Child range [begin, end) of entry k of a parent table.
struct Range {
  uint16 begin;
  uint16 end;
};
// Each parent entry stores just the end of its children; the begin is the end stored in the entry
// before it. The tables must therefore be ordered with indexes that never fall.
template <typename T, typename F>
Range ChildRange(const T* parent, uint16 k, F index) {
  // With stored ends 0, 3, 5, entry 1 covers [0, 3) and entry 2 covers [3, 5). Entry 0 is always
  // empty, which lets id 0 stand for no data without a special case in the loops.
  return Range{(k == 0u) ? static_cast<uint16>(0u) : index(parent[k - 1u]), (k == 0u) ? static_cast<uint16>(0u) : index(parent[k])};
}
Range RecordsOf(uint8 ed) {
  return ChildRange(Dem_Cfg_EnvExtData, ed, [](const Dem_EnvExtData& e) { return e.extDataRecIndex; });
}
Range ElementsOfRecord(uint8 rec) {
  return ChildRange(Dem_Cfg_EnvExtDataRec, rec, [](const Dem_EnvExtDataRec& e) { return e.dataElementIndex; });
}
Range DidsOf(uint8 ff) {
  return ChildRange(Dem_Cfg_EnvFreezeFrame, ff, [](const Dem_EnvFreezeFrame& e) { return e.didIndex; });
}
Range ElementsOfDid(uint8 did) {
  return ChildRange(Dem_Cfg_EnvDid, did, [](const Dem_EnvDid& e) { return e.dataElementIndex; });
}

// The event id indexes the table directly, so callers have to check it first.
uint8 ExtDataOf(Dem_EventIdType id) { return Dem_Cfg_EnvEventId2EnvData[id].extDataId; }
uint8 FreezeFrameOf(Dem_EventIdType id) { return Dem_Cfg_EnvEventId2EnvData[id].freezeFrameId; }

// Adds up the configured element sizes without the record number. Copying and retrieval use it to
// step over records they do not take.
uint16 RecordSize(uint8 rec) {
  uint16 n = 0u;
  const Range r = ElementsOfRecord(rec);
  for (uint16 i = r.begin; i < r.end; ++i) {
    n = static_cast<uint16>(n + Dem_Cfg_EnvDataElement[Dem_Cfg_EnvExtData2DataElement[i]].Size);
  }
  return n;
}
uint16 DidSize(uint8 did) {
  uint16 n = 0u;
  const Range r = ElementsOfDid(did);
  for (uint16 i = r.begin; i < r.end; ++i) {
    n = static_cast<uint16>(n + Dem_Cfg_EnvDataElement[Dem_Cfg_EnvDid2DataElement[i]].Size);
  }
  return n;
}

// Reads an element through its functions; 0xFF filler when they give no value.
void Dem_EnvDARead(const Dem_EnvDataElement& e, uint8* buffer, const Dem_InternalEnvData* internal, uint8 sid) {
  // If an element has both functions, both run and the internal one decides the result,
  // overwriting what the external one wrote. With neither, the result stays E_NOT_OK and the
  // element becomes filler.
  Std_ReturnType r = (e.ReadExternalFnc != nullptr) ? e.ReadExternalFnc(buffer) : E_NOT_OK;
  if (e.ReadInternalFnc != nullptr) {
    r = e.ReadInternalFnc(buffer, internal);
  }
  if (r != E_OK) {
    std::memset(buffer, kFiller, e.Size);
    Dem_DetReport(sid, kErrReadFailed);
  }
}

// Captures one element at dest + *off; an element read on retrieval is
// stored as filler.
void Dem_EnvDACapture(uint8 elem, uint8* dest, uint16 destSize, uint16* off, const Dem_InternalEnvData* internal) {
  const Dem_EnvDataElement& e = Dem_Cfg_EnvDataElement[elem];
  // The sum is formed in 32 bits so that a large offset cannot wrap and pass the check. The offset
  // moves on even for an element that is left out, which keeps the elements after it at their
  // configured places.
  if (static_cast<uint32>(*off) + e.Size > destSize) {
    Dem_DetReport(kSidCapture, 0u);
  } else if (e.captureOnRetrieve) {
    std::memset(dest + *off, kFiller, e.Size);
  } else {
    Dem_EnvDARead(e, dest + *off, internal, kSidCapture);
  }
  *off = static_cast<uint16>(*off + e.Size);
}

// Retrieves one element into dest + *dOff from src + *sOff (or reads it
// now); FALSE, with nothing written, when it does not fit.
boolean Dem_EnvDARetrieve(uint8 elem, uint8* dest, uint16 destSize, uint16* dOff, const uint8* src, uint16* sOff,
                          const Dem_InternalEnvData* internal) {
  const Dem_EnvDataElement& e = Dem_Cfg_EnvDataElement[elem];
  // Neither offset moves on a refusal, and no report is made here; the caller decides whether it
  // is an error.
  if (static_cast<uint32>(*dOff) + e.Size > destSize) {
    return FALSE;
  }
  // Such an element is read live into the output, yet the source offset still passes its bytes,
  // because capture reserved them with filler.
  if (e.captureOnRetrieve) {
    Dem_EnvDARead(e, dest + *dOff, internal, kSidRetrieveFailed);
  } else {
    std::memcpy(dest + *dOff, src + *sOff, e.Size);
  }
  *dOff = static_cast<uint16>(*dOff + e.Size);
  *sOff = static_cast<uint16>(*sOff + e.Size);
  return TRUE;
}

void Dem_EnvCaptureExtData(uint8 ed, Dem_EventIdType id, uint8* dest, uint16 destSize, uint8 sizeError) {
  // The destination must hold the whole block, or nothing is captured. The callers pass different
  // sizeError values, so the report shows which of them was short of room.
  if (destSize < Dem_Cfg_EnvExtData[ed].rawByteSize) {
    Dem_DetReport(kSidCaptureED, sizeError);
    return;
  }
  // There is no event-memory record yet at capture time, so internal read functions get a null
  // record pointer and must cope with it.
  const Dem_InternalEnvData internal{id, nullptr};
  uint16 off = 0u;
  const Range recs = RecordsOf(ed);
  for (uint16 r = recs.begin; r < recs.end; ++r) {
    const Range els = ElementsOfRecord(Dem_Cfg_EnvExtData2ExtDataRec[r]);
    for (uint16 i = els.begin; i < els.end; ++i) {
      Dem_EnvDACapture(Dem_Cfg_EnvExtData2DataElement[i], dest, destSize, &off, &internal);
    }
  }
}

// All bits of t must be in the set: set 0b0110 contains 0b0010 but not 0b1010. A trigger of 0 is
// never contained, so a record configured without a trigger is not copied.
boolean Contains(Dem_TriggerType set, Dem_TriggerType t) { return t != 0u && (set & t) == t; }

// Triggers a record missed on the way to the current one.
Dem_TriggerType LowerTriggers(Dem_TriggerType current) {
  // The first branch that matches decides, so if several bits are set the earliest one tested
  // counts. A confirmed trigger alone yields unrobust, test failed and pending, which lets a new
  // record catch up on data it has not stored.
  if ((current & DEM_TRIGGER_TESTFAILED) != 0u) {
    return DEM_TRIGGER_UNROBUST;
  }
  if ((current & DEM_TRIGGER_PENDING) != 0u) {
    return DEM_TRIGGER_UNROBUST | DEM_TRIGGER_TESTFAILED;
  }
  if ((current & DEM_TRIGGER_CONFIRMED) != 0u) {
    return DEM_TRIGGER_UNROBUST | DEM_TRIGGER_TESTFAILED | DEM_TRIGGER_PENDING;
  }
  return 0u;
}

// Start of freeze-frame slot ffIndex in an event's raw data.
uint16 SlotOffset(Dem_EventIdType id, uint8 ffIndex) {
  // With 10 bytes of extended data and 6-byte frames, slot 0 starts at 10 and slot 2 at 10 + 2 * 6
  // = 22.
  return static_cast<uint16>(Dem_EnvGetRawSizeOfED(id) + ffIndex * Dem_EnvGetRawSizeOfFF(id));
}
}  // namespace

// An event with extended data id 0 takes its size from entry 0, and that size still counts in the
// freeze frame offsets.
uint16 Dem_EnvGetRawSizeOfED(Dem_EventIdType id) { return Dem_Cfg_EnvExtData[ExtDataOf(id)].rawByteSize; }
uint16 Dem_EnvGetRawSizeOfFF(Dem_EventIdType id) { return Dem_Cfg_EnvFreezeFrame[FreezeFrameOf(id)].rawByteSize; }

// ---- capture -------------------------------------------------------------------

void Dem_EnvCaptureED(Dem_EventIdType id, uint8* dest, uint16 destSize) {
  if (!Dem_isEventIdValid(id)) {
    Dem_DetReport(kSidCaptureED, 0u);
    return;
  }
  // An event without extended data is a normal case and leaves the buffer as it was.
  if (Dem_EnvHasExtendedData(id)) {
    Dem_EnvCaptureExtData(ExtDataOf(id), id, dest, destSize, 1u);
  }
}

void Dem_EnvCaptureFF(Dem_EventIdType id, uint8* dest, uint16 destSize) {
  if (!Dem_isEventIdValid(id)) {
    Dem_DetReport(kSidCaptureFF, 0u);
    return;
  }
  if (!Dem_EnvHasFreezeFrame(id)) {
    return;
  }
  // The frame goes directly behind the extended data area, even if the event has no extended data
  // to put there. A capture buffer holds one frame, which Dem_EnvCopyRawFF later moves to its
  // slot.
  uint16 off = Dem_EnvGetRawSizeOfED(id);
  if (destSize < off + Dem_EnvGetRawSizeOfFF(id)) {
    Dem_DetReport(kSidCaptureFF, 1u);
    return;
  }
  const Dem_InternalEnvData internal{id, nullptr};
  const Range dids = DidsOf(FreezeFrameOf(id));
  for (uint16 d = dids.begin; d < dids.end; ++d) {
    const Range els = ElementsOfDid(Dem_Cfg_EnvFreezeFrame2Did[d]);
    for (uint16 i = els.begin; i < els.end; ++i) {
      Dem_EnvDACapture(Dem_Cfg_EnvDid2DataElement[i], dest, destSize, &off, &internal);
    }
  }
}

void Dem_EnvCaptureForDisturbanceMemory(Dem_EventIdType id, uint8* dest, uint16 destSize) {
  // The event's own extended data id is not consulted; the event id is just passed on to the
  // internal read functions.
  Dem_EnvCaptureExtData(kDisturbanceExtData, id, dest, destSize, 2u);
}

// ---- copy into a record -----------------------------------------------------------

void Dem_EnvCopyRawED(Dem_EventIdType id, uint8* dest, uint16 destSize, const uint8* src,
                      Dem_EnvTriggerParamType* triggerParam) {
  const uint8 ed = ExtDataOf(id);
  if (ed == 0u) {
    return;
  }
  // The source is not measured, so it must be a buffer captured with this event's layout.
  if (destSize < Dem_Cfg_EnvExtData[ed].rawByteSize) {
    Dem_DetReport(kSidCopyED, 0u);
    return;
  }
  const Dem_TriggerType current = triggerParam->currentTrigger;
  const Dem_TriggerType stored = triggerParam->storedTrigger;
  uint16 off = 0u;
  const Range recs = RecordsOf(ed);
  for (uint16 r = recs.begin; r < recs.end; ++r) {
    const Dem_EnvExtDataRec& rec = Dem_Cfg_EnvExtDataRec[Dem_Cfg_EnvExtData2ExtDataRec[r]];
    const uint16 size = RecordSize(Dem_Cfg_EnvExtData2ExtDataRec[r]);
    const boolean seen = Contains(stored, rec.trigger);
    // A record is copied when its trigger occurs now, unless it is already stored and not marked
    // for update. It is also copied when a lower trigger was skipped: if a new entry starts at
    // pending, its test-failed records are filled too, but stored ones are not overwritten by this
    // second rule.
    if ((Contains(current, rec.trigger) && (!seen || rec.update)) ||
        (Contains(LowerTriggers(current), rec.trigger) && !seen)) {
      std::memcpy(dest + off, src + off, size);
      // Bits are added to what the caller passed in, so the field needs a defined start value. The
      // stored trigger is read but not changed here.
      triggerParam->matchingTrigger = static_cast<Dem_TriggerType>(triggerParam->matchingTrigger | rec.trigger);
    }
    // Skipped records count too: with records of 4 and 3 bytes where just the second matches, 3
    // bytes are copied at offset 4 on both sides.
    off = static_cast<uint16>(off + size);
  }
}

void Dem_EnvCopyRawFF(Dem_EventIdType id, uint8* dest, uint16 destSize, uint8 ffIndex, const uint8* src) {
  if (!Dem_EnvHasFreezeFrame(id)) {
    return;
  }
  const uint16 start = SlotOffset(id, ffIndex);
  const uint16 size = Dem_EnvGetRawSizeOfFF(id);
  if (static_cast<uint32>(start) + size > destSize) {
    Dem_DetReport(kSidCopyFF, 0u);
    return;
  }
  // The source offset is that of the first slot, where capture puts its frame, while the
  // destination offset depends on ffIndex.
  std::memcpy(dest + start, src + Dem_EnvGetRawSizeOfED(id), size);
}

// ---- retrieval ---------------------------------------------------------------------

uint8 Dem_EnvRetrieveEDR(Dem_EventIdType id, uint8 recordNumber, uint8* dest, uint16* size, const uint8* src,
                         const Dem_EvMemEventMemoryType* rec) {
  if (!Dem_isEventIdValid(id)) {
    return DEM_ENV_RECORD_WRONG_NUMBER;
  }
  // The search goes on after the report; for extended data id 0 the record range is empty, so the
  // result is a wrong number.
  if (!Dem_EnvHasExtendedData(id)) {
    Dem_DetReport(kSidRetrieveEDR, 0u);
  }
  const Dem_InternalEnvData internal{id, rec};
  uint16 sOff = 0u;
  const Range recs = RecordsOf(ExtDataOf(id));
  for (uint16 r = recs.begin; r < recs.end; ++r) {
    const uint8 recIdx = Dem_Cfg_EnvExtData2ExtDataRec[r];
    if (Dem_Cfg_EnvExtDataRec[recIdx].recordNumber != recordNumber) {
      // Passing over the records in front is what finds the wanted one, since raw data carries no
      // record numbers.
      sOff = static_cast<uint16>(sOff + RecordSize(recIdx));
      continue;
    }
    uint16 dOff = 0u;
    const Range els = ElementsOfRecord(recIdx);
    for (uint16 i = els.begin; i < els.end; ++i) {
      // On entry *size is the room in dest and on success the length written. After a size failure
      // it still holds the room, and dest may already contain the first elements.
      if (!Dem_EnvDARetrieve(Dem_Cfg_EnvExtData2DataElement[i], dest, *size, &dOff, src, &sOff, &internal)) {
        return DEM_ENV_RECORD_WRONG_SIZE;
      }
    }
    *size = dOff;
    return DEM_ENV_RECORD_OK;
  }
  return DEM_ENV_RECORD_WRONG_NUMBER;
}

uint8 Dem_EnvRetrieveFF(Dem_EventIdType id, uint8* dest, uint16* size, uint8 ffIndex, const uint8* src,
                        const Dem_EvMemEventMemoryType* rec) {
  if (!Dem_isEventIdValid(id)) {
    return DEM_ENV_RECORD_WRONG_NUMBER;
  }
  if (!Dem_EnvHasFreezeFrame(id)) {
    Dem_DetReport(kSidRetrieveFF, 0u);
    return DEM_ENV_RECORD_WRONG_NUMBER;
  }
  // Checks the slot against the event's configured maximum, not whether a frame was ever stored
  // there; the caller has to know that.
  if (ffIndex >= Dem_EvtGetMaxNumberOfFreezeFrames(id)) {
    return DEM_ENV_RECORD_WRONG_NUMBER;
  }
  if (*size < 2u) {
    return DEM_ENV_RECORD_WRONG_SIZE;
  }
  const Range dids = DidsOf(FreezeFrameOf(id));
  // The output starts with the record number, counted from 1, and the number of DIDs, so slot 0 is
  // reported as record 1.
  dest[0] = static_cast<uint8>(ffIndex + 1u);
  dest[1] = static_cast<uint8>(dids.end - dids.begin);
  uint16 dOff = 2u;
  uint16 sOff = SlotOffset(id, ffIndex);
  const Dem_InternalEnvData internal{id, rec};
  for (uint16 d = dids.begin; d < dids.end; ++d) {
    const uint8 did = Dem_Cfg_EnvFreezeFrame2Did[d];
    // The identifier's two bytes are checked separately from its data, whose elements check their
    // own room.
    if (static_cast<uint32>(dOff) + 2u > *size) {
      return DEM_ENV_RECORD_WRONG_SIZE;
    }
    // High byte first: identifier 0x1234 is written as 0x12, 0x34. Identifiers exist in the output
    // alone, so the source offset does not move for them.
    dest[dOff] = static_cast<uint8>(Dem_Cfg_EnvDid[did].identifier >> 8u);
    dest[dOff + 1u] = static_cast<uint8>(Dem_Cfg_EnvDid[did].identifier & 0xFFu);
    dOff = static_cast<uint16>(dOff + 2u);
    const Range els = ElementsOfDid(did);
    for (uint16 i = els.begin; i < els.end; ++i) {
      if (!Dem_EnvDARetrieve(Dem_Cfg_EnvDid2DataElement[i], dest, *size, &dOff, src, &sOff, &internal)) {
        return DEM_ENV_RECORD_WRONG_SIZE;
      }
    }
  }
  *size = dOff;
  return DEM_ENV_RECORD_OK;
}

Std_ReturnType Dem_EnvRetrieveRawED(Dem_EventIdType id, uint8* dest, uint16* size, const uint8* src,
                                    const Dem_EvMemEventMemoryType* rec) {
  // The results of the single elements are ignored below, so this check has to guarantee the room:
  // rawByteSize must cover the sum of the element sizes.
  if (!Dem_isEventIdValid(id) || !Dem_EnvHasExtendedData(id) || *size < Dem_EnvGetRawSizeOfED(id)) {
    return E_NOT_OK;
  }
  const Dem_InternalEnvData internal{id, rec};
  uint16 dOff = 0u;
  uint16 sOff = 0u;
  const Range recs = RecordsOf(ExtDataOf(id));
  for (uint16 r = recs.begin; r < recs.end; ++r) {
    const Range els = ElementsOfRecord(Dem_Cfg_EnvExtData2ExtDataRec[r]);
    for (uint16 i = els.begin; i < els.end; ++i) {
      (void)Dem_EnvDARetrieve(Dem_Cfg_EnvExtData2DataElement[i], dest, *size, &dOff, src, &sOff, &internal);
    }
  }
  *size = dOff;
  return E_OK;
}

boolean Dem_EnvRetrieveRawEDR(Dem_EventIdType id, uint8 recordNumber, uint8* dest, uint16* size, const uint8* src,
                              const Dem_EvMemEventMemoryType* rec) {
  // These checks come first so that a missing extended data block gives FALSE without the report
  // Dem_EnvRetrieveEDR would make.
  if (!Dem_isEventIdValid(id) || !Dem_EnvHasExtendedData(id)) {
    return FALSE;
  }
  return Dem_EnvRetrieveEDR(id, recordNumber, dest, size, src, rec) == DEM_ENV_RECORD_OK;
}

Std_ReturnType Dem_EnvRetrieveRawFF(Dem_EventIdType id, uint8* dest, uint16* size, uint8 ffIndex, const uint8* src,
                                    const Dem_EvMemEventMemoryType* rec) {
  // Unlike Dem_EnvRetrieveFF, the output has no record number, DID count or identifiers, so the
  // raw frame size is enough room.
  if (!Dem_isEventIdValid(id) || !Dem_EnvHasFreezeFrame(id) || *size < Dem_EnvGetRawSizeOfFF(id) ||
      ffIndex >= Dem_EvtGetMaxNumberOfFreezeFrames(id)) {
    return E_NOT_OK;
  }
  const Dem_InternalEnvData internal{id, rec};
  uint16 dOff = 0u;
  uint16 sOff = SlotOffset(id, ffIndex);
  const Range dids = DidsOf(FreezeFrameOf(id));
  for (uint16 d = dids.begin; d < dids.end; ++d) {
    const Range els = ElementsOfDid(Dem_Cfg_EnvFreezeFrame2Did[d]);
    for (uint16 i = els.begin; i < els.end; ++i) {
      (void)Dem_EnvDARetrieve(Dem_Cfg_EnvDid2DataElement[i], dest, *size, &dOff, src, &sOff, &internal);
    }
  }
  *size = dOff;
  return E_OK;
}

boolean Dem_EnvRetrieveRawDid(Dem_EventIdType id, uint16 did, uint8* dest, uint16* size, uint8 ffIndex,
                              const uint8* src, const Dem_EvMemEventMemoryType* rec) {
  // The room is saved and *size set to 0 first, so a failure leaves a length of 0. The other
  // retrieval functions leave the caller's value in place when they fail.
  const uint16 room = *size;
  *size = 0u;
  if (!Dem_isEventIdValid(id) || !Dem_EnvHasFreezeFrame(id) || ffIndex >= Dem_EvtGetMaxNumberOfFreezeFrames(id)) {
    return FALSE;
  }
  const Dem_InternalEnvData internal{id, rec};
  uint16 sOff = SlotOffset(id, ffIndex);
  const Range dids = DidsOf(FreezeFrameOf(id));
  for (uint16 d = dids.begin; d < dids.end; ++d) {
    const uint8 entry = Dem_Cfg_EnvFreezeFrame2Did[d];
    if (Dem_Cfg_EnvDid[entry].identifier != did) {
      // A DID's place depends on the ones listed before it: behind DIDs of 4 and 2 bytes, the
      // third starts 6 bytes into the slot.
      sOff = static_cast<uint16>(sOff + DidSize(entry));
      continue;
    }
    uint16 dOff = 0u;
    const Range els = ElementsOfDid(entry);
    for (uint16 i = els.begin; i < els.end; ++i) {
      if (!Dem_EnvDARetrieve(Dem_Cfg_EnvDid2DataElement[i], dest, room, &dOff, src, &sOff, &internal)) {
        return FALSE;
      }
    }
    *size = dOff;
    return TRUE;
  }
  return FALSE;
}

// ---- sizes and record numbers ---------------------------------------------------------

boolean Dem_EnvIsEDRNumberValid(Dem_EventIdType id, uint8 recordNumber, Dem_TriggerType* trigger) {
  // The event id is not checked here and must be valid. When the number is not found, *trigger
  // keeps its old value.
  const Range recs = RecordsOf(ExtDataOf(id));
  for (uint16 r = recs.begin; r < recs.end; ++r) {
    const Dem_EnvExtDataRec& rec = Dem_Cfg_EnvExtDataRec[Dem_Cfg_EnvExtData2ExtDataRec[r]];
    if (rec.recordNumber == recordNumber) {
      *trigger = rec.trigger;
      return TRUE;
    }
  }
  return FALSE;
}

uint8 Dem_EnvGetSizeOfEDR(Dem_EventIdType id, uint8 recordNumber, uint16* size) {
  if (!Dem_EnvHasExtendedData(id)) {
    Dem_DetReport(kSidSizeOfEDR, 0u);
  }
  // Gives the data length without the record number, the same length Dem_EnvRetrieveEDR reports
  // for the record. An unknown number leaves *size unwritten.
  const Range recs = RecordsOf(ExtDataOf(id));
  for (uint16 r = recs.begin; r < recs.end; ++r) {
    const uint8 recIdx = Dem_Cfg_EnvExtData2ExtDataRec[r];
    if (Dem_Cfg_EnvExtDataRec[recIdx].recordNumber == recordNumber) {
      *size = RecordSize(recIdx);
      return DEM_ENV_RECORD_OK;
    }
  }
  return DEM_ENV_RECORD_WRONG_NUMBER;
}

uint8 Dem_EnvGetSizeOfED(Dem_EventIdType id, uint16* size) {
  if (!Dem_EnvHasExtendedData(id)) {
    Dem_DetReport(kSidSizeOfED, DEM_E_WRONG_PARAM);
  }
  *size = Dem_EnvGetRawSizeOfED(id);
  return DEM_ENV_RECORD_OK;
}

uint8 Dem_EnvGetSizeOfFF(Dem_EventIdType id, uint16* size) {
  if (!Dem_EnvHasFreezeFrame(id)) {
    return DEM_ENV_RECORD_WRONG_NUMBER;
  }
  // Counts the layout Dem_EnvRetrieveFF writes: 2 header bytes, then 2 identifier bytes plus data
  // for each DID. DIDs of 4 and 1 bytes give 2 + 6 + 3 = 11. A change to that layout has to be
  // made in both places.
  uint16 n = 2u;
  const Range dids = DidsOf(FreezeFrameOf(id));
  for (uint16 d = dids.begin; d < dids.end; ++d) {
    n = static_cast<uint16>(n + 2u + DidSize(Dem_Cfg_EnvFreezeFrame2Did[d]));
  }
  *size = n;
  return DEM_ENV_RECORD_OK;
}
