// Changes of event-memory records: a distributed failure (storage with its
// counters and environmental data), a pass, an unrobust result, the start of
// failure and aging cycles, clearing and erasing, and the two exits of every
// change: the NVRAM request for the record and the action carried into the
// event's status byte.
#include <cstring>

#include "Dem_Prv.h"

namespace {
constexpr uint8 kSidErase = 0xB1u;
constexpr uint8 kSidSetEventFailed = 0xB5u;
constexpr uint8 kSidStartOperationCycle = 0xB8u;
constexpr uint8 kSidSetEventUnRobust = 0xD0u;
constexpr uint8 kSidClearEvent = 0xE3u;
constexpr uint8 kSidSetEventPassed = 0xE5u;
constexpr uint8 kNoDisplacement = 4u;
// Bits that every failed result sets at once. Confirmation is not among them, because it depends
// on the failure counter.
constexpr uint16 kStatusOnFailure = DEM_EVMEM_STSMASK_USED | DEM_EVMEM_STSMASK_TESTFAILED_SLC |
                                    DEM_EVMEM_STSMASK_STICKY_TFC | DEM_EVMEM_STSMASK_PENDING |
                                    DEM_EVMEM_STSMASK_TESTFAILED_TFC | DEM_EVMEM_STSMASK_TESTFAILED;  // 0x1057
constexpr uint16 kStatusConfirmed = DEM_EVMEM_STSMASK_THRESHOLD_REACHED | DEM_EVMEM_STSMASK_CONFIRMED;

inline uint16 Sts(uint16 st, uint16 mask, boolean set) {
  return set ? static_cast<uint16>(st | mask) : static_cast<uint16>(st & ~mask);
}

// The checks every distributed result makes: FALSE when the memory is
// locked, the ids are invalid (reported) or the event has no DTC.
boolean Dem_EvMemAcceptsResult(uint8 sid, Dem_EventIdType id, uint16 memId) {
  // A locked memory drops the result without a report. The event id is validated before the DTC
  // lookup uses it.
  if (Dem_EvMemIsLocked) {
    return FALSE;
  }
  if (!Dem_isEventIdValid(id)) {
    Dem_DetReport(sid, 0u);
    return FALSE;
  }
  if (!Dem_EvMemIsMemIdValid(memId)) {
    Dem_DetReport(sid, (sid == kSidSetEventUnRobust) ? 1u : 2u);
    return FALSE;
  }
  return Dem_EventIdIsDtcAssigned(id);
}

// Translates the status edges between the two words into trigger bits. newSt must already hold the
// final confirmed bit, or the confirmation trigger is missed.
Dem_TriggerType Dem_EvMemGetTriggerOnFailed(uint16 oldSt, uint16 newSt) {
  Dem_TriggerType t = 0u;
  if (Dem_EvMemIsEdgeTrigger(oldSt, newSt, DEM_EVMEM_STSMASK_TESTFAILED)) {
    t = static_cast<Dem_TriggerType>(t | DEM_TRIGGER_TESTFAILED);
  }
  if (Dem_EvMemIsEdgeTrigger(oldSt, newSt, DEM_EVMEM_STSMASK_PENDING)) {
    t = static_cast<Dem_TriggerType>(t | DEM_TRIGGER_PENDING);
  }
  if (Dem_EvMemIsEdgeTrigger(oldSt, newSt, DEM_EVMEM_STSMASK_CONFIRMED)) {
    t = static_cast<Dem_TriggerType>(t | DEM_TRIGGER_CONFIRMED);
  }
  return t;
}

void Dem_EvMemUpdateEnvData(Dem_EventIdType id, const uint8* envData, uint16 loc, Dem_TriggerType trigger,
                            uint16* writeSts) {
  if (trigger == 0u || !Dem_EnvHasExtendedData(id)) {
    return;
  }
  uint8 captured[DEM_CFG_ENVMAXSIZE];
  // Without data from the caller, extended data is captured now into a local buffer, zeroed so
  // that bytes the capture leaves out read as 0. The caller's pointer stays null, so no freeze
  // frame is taken from this capture.
  if (envData == nullptr) {
    std::memset(captured, 0, sizeof captured);
    Dem_EnvCaptureED(id, captured, DEM_CFG_ENVMAXSIZE);
    envData = captured;
  }
  Dem_EvMemEventMemoryType* rec = &Dem_EvMemEventMemory[loc];
  Dem_EnvTriggerParamType param{trigger, rec->Trigger, 0u};
  Dem_EnvCopyRawED(id, rec->Data, DEM_EVMEM_DATA_SIZE, envData, &param);
  // Triggers accumulate over the life of the entry. Dem_GetExtendedDataRecordByDTC compares them
  // with those a record needs, so a bit is added only when the copy reported a match.
  if (param.matchingTrigger != 0u) {
    rec->Trigger = static_cast<Dem_TriggerType>(rec->Trigger | param.matchingTrigger);
    *writeSts = static_cast<uint16>(*writeSts | DEM_EVMEM_WRITEMASK_ENVDATA);
  }
}

// With one freeze frame the first occurrence stays; with two, slot 0 keeps
// the first and slot 1 takes every later one.
void Dem_EvMemUpdateFreezeFrameData(Dem_EventIdType id, const uint8* envData, uint16 loc, uint16 oldSt,
                                    uint16 newSt, uint16* writeSts) {
  // A frame is taken when the test turns to failed; repeated failed results without a pass in
  // between take none.
  if (!Dem_EnvHasFreezeFrame(id) || !Dem_EvMemIsEdgeTrigger(oldSt, newSt, DEM_EVMEM_STSMASK_TESTFAILED) ||
      envData == nullptr) {
    return;
  }
  Dem_EvMemEventMemoryType* rec = &Dem_EvMemEventMemory[loc];
  const uint8 limit = Dem_EvtGetMaxNumberOfFreezeFrames(id);
  uint8 counter = rec->FreezeFrameCounter;
  const boolean wasEmpty = (counter == 0u);
  if (counter < limit) {
    ++counter;
    *writeSts = static_cast<uint16>(*writeSts | DEM_EVMEM_WRITEMASK_DATA);
  }
  // With a limit of 2, the first failure makes the counter 1 and fills slot 0, the second makes it
  // 2 and fills slot 1, and the third leaves it at 2 and overwrites slot 1. With a limit of 1, the
  // second failure finds the record not empty and copies nothing. The test for a counter above 0
  // covers a limit of 0, where counter - 1 would wrap to 255.
  if ((limit > 1u || wasEmpty) && counter > 0u) {
    Dem_EnvCopyRawFF(id, rec->Data, DEM_EVMEM_DATA_SIZE, static_cast<uint8>(counter - 1u), envData);
    *writeSts = static_cast<uint16>(*writeSts | DEM_EVMEM_WRITEMASK_ENVDATA);
  }
  rec->FreezeFrameCounter = counter;
}
}  // namespace

// Enters a failed result into the event's memory entry (a new one if needed):
// a newly failed cycle counts towards confirmation, a new failure counts as an
// occurrence and restarts aging, environment and freeze-frame data are taken,
// and the entry is stored and notified when anything changed.
void Dem_EvMemSetEventFailed(Dem_EventIdType id, uint16 memId, const uint8* envData) {
  if (!Dem_EvMemAcceptsResult(kSidSetEventFailed, id, memId)) {
    return;
  }
  const uint16 loc = Dem_EvMemGetEventMemoryStorageLocation(id, DEM_EVBUFF_FAILED, memId, FALSE, kNoDisplacement);
  if (loc == DEM_EVMEM_INVALID_LOCID) {
    return;
  }
  Dem_EvMemEventMemoryType* rec = &Dem_EvMemEventMemory[loc];
  const boolean isNew = !Dem_EvMemIsStored(rec->Hdr.Data.Status);
  if (isNew) {
    // Removes what an earlier entry left in the slot. The old status becomes 0, so each bit set
    // below counts as an edge and the counters start from 0.
    std::memset(rec, 0, sizeof *rec);
  }
  const uint16 oldSt = rec->Hdr.Data.Status;
  uint16 newSt = static_cast<uint16>(oldSt | kStatusOnFailure);
  uint16 writeSts = 0u;
  uint8 action = DEM_EVMEM_ACTION_NONE;

  // Counts once per failure cycle, since the bit stays set until the next cycle start. With a
  // threshold of 2, the first failed cycle finds no pending bit, restarts at 0 and reaches 1; a
  // second one, with pending still set, reaches 2 and confirms. If pending was cleared in between,
  // counting starts again.
  if (Dem_EvMemIsEdgeTrigger(oldSt, newSt, DEM_EVMEM_STSMASK_TESTFAILED_TFC)) {
    uint8 counter = rec->FailureCounter;
    if (Dem_EvMemIsEdgeTrigger(oldSt, newSt, DEM_EVMEM_STSMASK_PENDING)) {
      counter = 0u;
    }
    const uint8 threshold = Dem_EvtGetFailureConfirmationThreshold(id);
    if (counter < threshold) {
      ++counter;
      rec->FailureCounter = counter;
      writeSts |= DEM_EVMEM_WRITEMASK_DATA;
      if (counter >= threshold) {
        newSt = static_cast<uint16>(newSt | kStatusConfirmed);
      }
    }
  }
  if ((newSt & DEM_EVMEM_STSMASK_PENDING) != 0u) {
    action = DEM_EVMEM_ACTION_PENDING_SET;
  }
  if ((newSt & DEM_EVMEM_STSMASK_CONFIRMED) != 0u) {
    // Replaces the pending action, because the confirmed action sets both the pending and the
    // confirmed bit in the status byte. The action is repeated on every failed result of a
    // confirmed event, the report below is made on the edge alone.
    action = DEM_EVMEM_ACTION_CONFIRMED;
    if (Dem_EvMemIsEdgeTrigger(oldSt, newSt, DEM_EVMEM_STSMASK_CONFIRMED)) {
      Dem_EvMemGenReportConfirmedEvent(id, memId);
    }
  }

  // The counter starts at 1 for a new entry, grows when the test turns to failed and stops at 255
  // instead of wrapping.
  if (isNew) {
    rec->OccurrenceCounter = 1u;
    writeSts |= DEM_EVMEM_WRITEMASK_OCCCOUNTER;
  } else if (Dem_EvMemIsEdgeTrigger(oldSt, newSt, DEM_EVMEM_STSMASK_TESTFAILED) && rec->OccurrenceCounter < 255u) {
    ++rec->OccurrenceCounter;
    writeSts |= DEM_EVMEM_WRITEMASK_OCCCOUNTER;
  }

  // A new failure restarts aging.
  newSt = Sts(newSt, DEM_EVMEM_STSMASK_AGED, FALSE);
  // Further failed results while the test is still failing skip this, so they cause no write
  // request of their own.
  if ((oldSt & DEM_EVMEM_STSMASK_TESTFAILED) == 0u) {
    rec->AgingCounter = 0u;
    rec->AgingCounterForTFSLC = 0u;
    writeSts |= DEM_EVMEM_WRITEMASK_DATA;
  }

  // Placed after the confirmation step, because the triggers are derived from the final status
  // word.
  Dem_EvMemUpdateEnvData(id, envData, loc, Dem_EvMemGetTriggerOnFailed(oldSt, newSt), &writeSts);
  Dem_EvMemUpdateFreezeFrameData(id, envData, loc, oldSt, newSt, &writeSts);

  // Kept before the header is overwritten: if the slot belonged to another event, the last call of
  // this method needs the old id to withdraw that event's status bits.
  const Dem_EventIdType oldId = rec->Hdr.Data.EventId;
  if (oldSt != newSt) {
    writeSts |= DEM_EVMEM_WRITEMASK_DATA;
  }
  // The id must be in the header before the status is set, because the notifications read it from
  // there. An unchanged entry keeps its time id.
  if (writeSts != 0u) {
    rec->Hdr.Data.EventId = id;
    rec->TimeId = Dem_EvMemGetNewEventMemoryTimeId(memId);
  }
  Dem_EvMemSetStatusWithNotifications(loc, newSt, writeSts, action);
  Dem_EvMemClearOldEventStatusNotification(loc, oldId, oldSt);
}

// Works on an existing entry alone; a pass never creates one. It also ends early when the entry
// has no failure recorded since the last clear.
void Dem_EvMemSetEventPassed(Dem_EventIdType id, uint16 memId, const uint8*) {
  if (!Dem_EvMemAcceptsResult(kSidSetEventPassed, id, memId)) {
    return;
  }
  const uint16 loc = Dem_EvMemGetEventMemoryLocIdOfEvent(id, memId);
  if (loc == DEM_EVMEM_INVALID_LOCID) {
    return;
  }
  const uint16 oldSt = Dem_EvMemGetEventMemStatus(loc);
  if ((oldSt & DEM_EVMEM_STSMASK_TESTFAILED_SLC) == 0u) {
    return;
  }
  uint16 newSt = Sts(oldSt, DEM_EVMEM_STSMASK_TESTFAILED, FALSE);
  // Healing takes a pass in a cycle without a failure. After a failure in cycle 1, a pass in the
  // same cycle changes neither bit; a pass in cycle 2 drops the sticky bit, and the start of cycle
  // 3 then clears pending.
  if ((oldSt & DEM_EVMEM_STSMASK_PENDING) != 0u && (oldSt & DEM_EVMEM_STSMASK_TESTFAILED_TFC) == 0u) {
    // The failure healed.
    newSt = Sts(newSt, DEM_EVMEM_STSMASK_STICKY_TFC | DEM_EVMEM_STSMASK_THRESHOLD_REACHED, FALSE);
  }
  // With an aging threshold of 0 the entry leaves on the first pass, and the status computed above
  // is discarded.
  if (Dem_EvtIsAgingAllowed(id) && Dem_EvtGetAgingThreshold(id) == 0u) {
    Dem_EvMemForceClearEventMemoryLocation(loc, DEM_EVMEM_WRITEMASK_CLEAR, DEM_EVMEM_ACTION_IMMEDIATE_AGING);
    return;
  }
  Dem_EvMemSetStatusWithNotifications(loc, newSt, (newSt != oldSt) ? DEM_EVMEM_WRITEMASK_DATA : 0u,
                                      DEM_EVMEM_ACTION_NONE);
}

// No environmental data is kept for unrobust results: the location is
// prepared, the record is not changed.
void Dem_EvMemSetEventUnRobust(Dem_EventIdType id, uint16 memId, const uint8*) {
  if (!Dem_EvMemAcceptsResult(kSidSetEventUnRobust, id, memId)) {
    return;
  }
  const uint16 loc = Dem_EvMemGetEventMemoryStorageLocation(id, DEM_EVBUFF_UNROBUST, memId, FALSE, kNoDisplacement);
  // A stored entry is left untouched. A slot that is not stored is zeroed, without an NVRAM
  // request or a status notification.
  if (loc != DEM_EVMEM_INVALID_LOCID && !Dem_EvMemIsStored(Dem_EvMemGetEventMemStatus(loc))) {
    std::memset(&Dem_EvMemEventMemory[loc], 0, sizeof Dem_EvMemEventMemory[loc]);
  }
}

// ---- cycle starts and aging ----------------------------------------------------

namespace {
// Prepares the entry for a new failure cycle. Pending survives if the sticky bit is still set,
// meaning that no pass in a failure-free cycle has removed it.
void Dem_EvMemLocationStartFailureCycle(uint16 loc, Dem_EventIdType id) {
  const uint16 oldSt = Dem_EvMemGetEventMemStatus(loc);
  uint16 newSt = oldSt;
  uint8 action = DEM_EVMEM_ACTION_NONE;
  if ((newSt & DEM_EVMEM_STSMASK_STICKY_TFC) == 0u) {
    newSt = Sts(newSt, DEM_EVMEM_STSMASK_PENDING, FALSE);
    action = DEM_EVMEM_ACTION_PENDING_CLEARED;
  }
  // Cleared in every cycle, so that the first failure of the new one is an edge again and counts
  // towards confirmation.
  newSt = Sts(newSt, DEM_EVMEM_STSMASK_TESTFAILED_TFC, FALSE);
  // A record that never became confirmed leaves once its failure healed.
  if ((newSt & DEM_EVMEM_STSMASK_TESTFAILED_SLC) != 0u &&
      (newSt & (DEM_EVMEM_STSMASK_PENDING | DEM_EVMEM_STSMASK_CONFIRMED)) == 0u &&
      Dem_EvMemEventMemory[loc].AgingCounterForTFSLC == Dem_AllEventsParam[id].agingThresholdForTFSLC) {
    Dem_EvMemForceClearEventMemoryLocation(loc, DEM_EVMEM_WRITEMASK_CLEAR, action);
    return;
  }
  Dem_EvMemSetStatusWithNotifications(loc, newSt, (newSt != oldSt) ? DEM_EVMEM_WRITEMASK_DATA : 0u, action);
}

// Ages an entry by one cycle. With an aging threshold of 3 and a second threshold of 5, the third
// cycle without failure drops the confirmed bit but keeps the entry; the fifth satisfies both,
// marks it aged and, if aging is allowed, clears it.
void Dem_EvMemLocationStartAgingCycle(uint16 loc, Dem_EventIdType id) {
  Dem_EvMemEventMemoryType* rec = &Dem_EvMemEventMemory[loc];
  const uint16 oldSt = rec->Hdr.Data.Status;
  if ((oldSt & (DEM_EVMEM_STSMASK_CONFIRMED | DEM_EVMEM_STSMASK_TESTFAILED_SLC)) == 0u) {
    return;
  }
  uint16 newSt = oldSt;
  uint16 writeSts = 0u;
  const uint8 threshold = Dem_EvtGetAgingThreshold(id);
  const uint8 thresholdTfslc = Dem_AllEventsParam[id].agingThresholdForTFSLC;
  const boolean notFailing = (newSt & DEM_EVMEM_STSMASK_TESTFAILED) == 0u;
  // Cycles that start while the test is failing do not count, nor do those after the aged mark.
  // Both counters stop at their thresholds.
  if ((newSt & DEM_EVMEM_STSMASK_AGED) == 0u && notFailing) {
    if (rec->AgingCounter < threshold) {
      ++rec->AgingCounter;
    }
    if (rec->AgingCounterForTFSLC < thresholdTfslc) {
      ++rec->AgingCounterForTFSLC;
    }
    writeSts |= DEM_EVMEM_WRITEMASK_DATA;
    if (threshold != 0u && rec->AgingCounter >= threshold && rec->AgingCounterForTFSLC >= thresholdTfslc) {
      newSt = Sts(newSt, DEM_EVMEM_STSMASK_AGED, TRUE);
    }
  }
  const boolean agingAllowed = Dem_EvtIsAgingAllowed(id);
  // If aging is not allowed for the event, the entry stays stored with its aged mark until a new
  // failure removes the mark.
  if ((newSt & DEM_EVMEM_STSMASK_AGED) != 0u && agingAllowed) {
    Dem_EvMemForceClearEventMemoryLocation(loc, DEM_EVMEM_WRITEMASK_CLEAR, DEM_EVMEM_ACTION_AGED);
    return;
  }
  uint8 action = DEM_EVMEM_ACTION_NONE;
  // Reached when the first threshold is met but the second is not: the confirmed bit goes, while
  // the entry and its failed-since-clear bit stay.
  if (agingAllowed && threshold != 0u && rec->AgingCounter >= threshold) {
    newSt = Sts(newSt, DEM_EVMEM_STSMASK_CONFIRMED, FALSE);
    action = DEM_EVMEM_ACTION_CONFIRMED_AGED;
  }
  if (newSt != oldSt) {
    writeSts |= DEM_EVMEM_WRITEMASK_DATA;
  }
  Dem_EvMemSetStatusWithNotifications(loc, newSt, writeSts, action);
}
}  // namespace

void Dem_EvMemStartOperationCycle(Dem_OperationCycleList l, uint8 memId) {
  if (Dem_EvMemIsLocked) {
    return;
  }
  if (!Dem_EvMemIsMemIdValid(memId)) {
    Dem_DetReport(kSidStartOperationCycle, 0u);
    return;
  }
  // The failure step runs first and may clear the entry, so the status is read again before the
  // aging step; a cleared entry must not be aged.
  for (uint16 loc = Dem_EvMemGetLocIdStart(memId); loc < Dem_EvMemGetLocIdEnd(memId); ++loc) {
    const Dem_EventIdType id = Dem_EvMemGetEventMemEventId(loc);
    if (!Dem_EvMemIsStored(Dem_EvMemGetEventMemStatus(loc)) || !Dem_isEventIdValid(id)) {
      continue;
    }
    if (Dem_isEventAffectedByFailureCycleList(id, l)) {
      Dem_EvMemLocationStartFailureCycle(loc, id);
    }
    if (Dem_EvMemIsStored(Dem_EvMemGetEventMemStatus(loc)) && Dem_isEventAffectedByAgingCycleList(id, l)) {
      Dem_EvMemLocationStartAgingCycle(loc, id);
    }
  }
}

// ---- clearing -------------------------------------------------------------------

void Dem_EvMemForceClearEventMemoryLocation(uint16 loc, uint16 writeSts, uint8 action) {
  // Sets just the status word to 0. The event id has to stay in the record, because the
  // notification that follows reads it; the other contents are zeroed when Dem_EvMemSetEventFailed
  // reuses the slot.
  const uint16 st = Dem_EvMemGetEventMemStatus(loc);
  if (!Dem_EvMemIsStored(st)) {
    return;
  }
  const Dem_EventIdType id = Dem_EvMemGetEventMemEventId(loc);
  // A confirmed entry is copied to the mirror memory, if configured for the event, before its
  // status is wiped.
  if (Dem_isEventIdValid(id) && Dem_EvtIsDestMirrorMemory(id) && (st & DEM_EVMEM_STSMASK_CONFIRMED) != 0u) {
    Dem_EvMemCopyToMirrorMemory(loc);
  }
  Dem_EvMemSetStatusWithNotifications(loc, 0u, writeSts, action);
}

void Dem_EvMemClearEvent(Dem_EventIdType id, uint16 memId) {
  if (!Dem_EvMemIsMemIdValid(memId)) {
    Dem_DetReport(kSidClearEvent, 0u);
    return;
  }
  const uint16 loc = Dem_EvMemGetEventMemoryLocIdOfEvent(id, memId);
  // An entry that carries the id of another event is left alone.
  if (loc != DEM_EVMEM_INVALID_LOCID && Dem_EvMemGetEventMemEventId(loc) == id) {
    Dem_EvMemForceClearEventMemoryLocation(loc, DEM_EVMEM_WRITEMASK_CLEAR, DEM_EVMEM_ACTION_PENDING_CLEARED);
  }
}

void Dem_EvMemEraseEventMemory(uint16 memId) {
  if (!Dem_EvMemIsMemIdValid(memId)) {
    Dem_DetReport(kSidErase, 0u);
    return;
  }
  for (uint16 loc = Dem_EvMemGetLocIdStart(memId); loc < Dem_EvMemGetLocIdEnd(memId); ++loc) {
    // Tests for not empty rather than for stored, so slots in other states are wiped too. Unlike a
    // forced clear, this makes no mirror copy and, with no action given, leaves the event status
    // bytes as they are.
    if (!Dem_EvMemIsEmpty(Dem_EvMemGetEventMemStatus(loc))) {
      Dem_EvMemSetStatusWithNotifications(loc, 0u, DEM_EVMEM_WRITEMASK_CLEAR, DEM_EVMEM_ACTION_NONE);
      // Follows the notification, which still looks up the slot's event id, and then wipes the
      // whole record.
      std::memset(&Dem_EvMemEventMemory[loc], 0, sizeof Dem_EvMemEventMemory[loc]);
    }
  }
}

// ---- notifications ------------------------------------------------------------------

void Dem_EvMemSetStatusWithNotifications(uint16 loc, uint16 statusNew, uint16 writeSts, uint8 action) {
  // The status is stored first, because the write notification reads it back to choose between
  // clearing and writing the block. A write mask of 0 suppresses the NVRAM request but not the
  // status action.
  Dem_EvMemEventMemory[loc].Hdr.Data.Status = statusNew;
  if (writeSts != 0u) {
    // The event-data-changed notification has no receiver on this ECU.
    Dem_EvMemEventMemoryWriteNotification(loc, writeSts);
  }
  Dem_EvMemSetStatusNotification(loc, Dem_EvMemGetEventMemEventId(loc), action);
}

// The mask is ignored: any change requests the whole block. Mirror locations and entries no longer
// stored take the clearing request, DTCs with immediate storage are written at once, and the
// others wait for shutdown.
void Dem_EvMemEventMemoryWriteNotification(uint16 loc, uint16) {
  const uint8 nvmId = Dem_EvMemGetNvmIdFromLocId(loc);
  if (nvmId == DEM_NVM_INVALID_ID) {
    return;
  }
  const Dem_EventIdType id = Dem_EvMemGetEventMemEventId(loc);
  if (Dem_EvMemIsOriginMirror(loc) || !Dem_EvMemIsStored(Dem_EvMemGetEventMemStatus(loc))) {
    Dem_NvMClearBlockByWrite(nvmId);
  } else if (Dem_isEventIdValid(id) && Dem_DtcIsImmediateStorage(Dem_DtcIdFromEventId(id))) {
    Dem_NvMWriteBlockImmediate(nvmId);
  } else {
    Dem_NvMWriteBlockOnShutdown(nvmId);
  }
}

void Dem_EvMemSetStatusNotification(uint16 loc, Dem_EventIdType id, uint8 action) {
  // Only the primary memory drives the status byte; changes in other memories leave it alone.
  if (!Dem_EvMemIsOriginPrimary(loc) || action == DEM_EVMEM_ACTION_NONE || !Dem_isEventIdValid(id)) {
    return;
  }
  uint8 set = 0u;
  uint8 clear = 0u;
  switch (action) {
    case DEM_EVMEM_ACTION_CONFIRMED:
      set = DEM_UDS_STATUS_PDTC | DEM_UDS_STATUS_CDTC;
      break;
    case DEM_EVMEM_ACTION_DISPLACED:
    case DEM_EVMEM_ACTION_PENDING_CLEARED:
      clear = DEM_UDS_STATUS_PDTC;
      break;
    // Pending is left as it is here, whereas immediate aging below drops it as well.
    case DEM_EVMEM_ACTION_AGED:
      clear = DEM_UDS_STATUS_TFSLC | DEM_UDS_STATUS_CDTC;
      break;
    case DEM_EVMEM_ACTION_PENDING_SET:
      set = DEM_UDS_STATUS_PDTC;
      break;
    case DEM_EVMEM_ACTION_IMMEDIATE_AGING:
      clear = DEM_UDS_STATUS_TFSLC | DEM_UDS_STATUS_CDTC | DEM_UDS_STATUS_PDTC;
      break;
    case DEM_EVMEM_ACTION_CONFIRMED_AGED:
      clear = DEM_UDS_STATUS_CDTC;
      break;
    default:
      return;
  }
  Dem_Lock();
  const Dem_UdsStatusByteType oldByte = Dem_EvtGetIsoByte(id);
  // With the standard UDS bit values, an aged event with 0x2F loses 0x20 and 0x08 and ends at
  // 0x07. Reading and writing stay under one lock, so no other change made under that lock is
  // lost.
  const Dem_UdsStatusByteType newByte = static_cast<Dem_UdsStatusByteType>((oldByte | set) & ~clear);
  Dem_AllEventsStatusByte[id] = newByte;
  Dem_Unlock();
  // Called after the lock is released, with the local values, and also when the byte did not
  // change.
  Dem_TriggerOn_EventStatusChange(id, oldByte, newByte, 0u);
}

void Dem_EvMemClearOldEventStatusNotification(uint16 loc, Dem_EventIdType idOld, uint16 statusOld) {
  // Acts when a stored entry has passed to another event. The new id must already be in the
  // header: while the location still carries idOld, nothing happens.
  if (!Dem_EvMemIsOriginPrimary(loc) || !Dem_EvMemIsStored(statusOld) || !Dem_isEventIdValid(idOld) ||
      Dem_EvMemGetEventMemEventId(loc) == idOld) {
    return;
  }
  Dem_Lock();
  const Dem_UdsStatusByteType oldByte = Dem_EvtGetIsoByte(idOld);
  const Dem_UdsStatusByteType newByte = static_cast<Dem_UdsStatusByteType>(
      oldByte & ~(DEM_UDS_STATUS_TFSLC | DEM_UDS_STATUS_CDTC | DEM_UDS_STATUS_PDTC));
  // The displaced event no longer has this entry, so its failed-since-clear, confirmed and pending
  // bits are withdrawn together; the other bits stay.
  Dem_AllEventsStatusByte[idOld] = newByte;
  Dem_Unlock();
  Dem_TriggerOn_EventStatusChange(idOld, oldByte, newByte, 0u);
}
