// Event-related readers of the stored environmental data, for software
// components (through the RTE) and for log and trace: they read a copy of
// the event's primary-memory record and give the data raw, without UDS
// headers. Also the project callback that gives a fault detection counter
// to events debounced inside their monitor.
#include "Dem_DtcInfo.h"
#include "Dem_Prv.h"

namespace {
// Serves stored extended data and freeze frames of one event. A request is checked first, then the
// primary-memory record is copied to the stack, and the raw data is extracted from that copy. Two
// full services hold the logic for single records; their variants only fix an argument or supply a
// buffer size. The log-and-trace readers share a shorter check that reports no development errors.
// The fault detection counter at the end uses no stored record and is derived from the event's
// status byte.
constexpr uint8 kSidGetEventExtendedDataRecord = 0x30u;
constexpr uint8 kSidGetEventFreezeFrameData = 0x31u;
// Selects the newest captured frame in place of a numbered one.
constexpr uint8 kMostRecentRecord = 0xFFu;

// The event's stored record in the primary memory; E_NOT_OK when the event
// is not stored there.
Std_ReturnType Dem_EvMemGetReaderCopyOfEventFromEventMemory(Dem_EvMemEventMemoryType* copy, Dem_EventIdType id) {
  if (!Dem_EvtIsDestPrimaryMemory(id)) {
    return E_NOT_OK;
  }
  return Dem_EvMemGetReaderCopyOfEvent(copy, id, DEM_EVMEM_MEMID_PRIMARY);
}

// The checks of the log-and-trace readers: a usable event, both arguments,
// a stored record.
Std_ReturnType DltCopy(Dem_EventIdType id, const uint8* dest, const uint16* size, Dem_EvMemEventMemoryType* copy) {
  // The id is validated before the suppression lookup uses it. Failures here are silent, in
  // contrast to the services for components.
  if (!Dem_isEventIdValid(id) || Dem_EvtIsSuppressed(id) || dest == nullptr || size == nullptr) {
    return E_NOT_OK;
  }
  return Dem_EvMemGetReaderCopyOfEventFromEventMemory(copy, id);
}
}  // namespace

extern "C" {

Std_ReturnType Dem_GetEventExtendedDataRecord(Dem_EventIdType EventId, uint8 RecordNumber, uint8* DestBuffer,
                                              uint16* BufSize) {
  if (Dem_EvtCheckUse(kSidGetEventExtendedDataRecord, EventId) != E_OK) {
    return E_NOT_OK;
  }
  if (DestBuffer == nullptr || BufSize == nullptr) {
    Dem_DetReport(kSidGetEventExtendedDataRecord, DEM_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  // Filled by the number check with the trigger bits that belong to this record.
  Dem_TriggerType trigger = 0u;
  if (!Dem_EnvIsEDRNumberValid(EventId, RecordNumber, &trigger)) {
    return E_NOT_OK;
  }
  Dem_EvMemEventMemoryType copy;
  if (Dem_EvMemGetReaderCopyOfEventFromEventMemory(&copy, EventId) != E_OK) {
    return E_NOT_OK;
  }
  // Every trigger bit of the record must be present in the stored entry: with a needed 0x06, a
  // stored 0x02 is refused and 0x07 passes.
  if ((copy.Trigger & trigger) != trigger) {
    return E_NOT_OK;  // never captured
  }
  // The retrieval returns a boolean, while E_OK is 0 in AUTOSAR, so the result has to be mapped
  // and cannot be returned as it is.
  return Dem_EnvRetrieveRawEDR(EventId, RecordNumber, DestBuffer, BufSize, copy.Data, &copy) ? E_OK : E_NOT_OK;
}

Std_ReturnType Dem_GetEventExtendedDataRecordEx(Dem_EventIdType EventId, uint8 RecordNumber, uint8* DestBuffer,
                                                uint16* BufSize) {
  return Dem_GetEventExtendedDataRecord(EventId, RecordNumber, DestBuffer, BufSize);
}

// The caller gives no size, so DestBuffer must have room for DEM_RTE_READER_BUFFER_SIZE bytes. The
// local size is not passed back, so the caller has to know the record length.
Std_ReturnType Dem_GetEventExtendedDataRecordForRTE(Dem_EventIdType EventId, uint8 RecordNumber, uint8* DestBuffer) {
  uint16 size = DEM_RTE_READER_BUFFER_SIZE;
  return Dem_GetEventExtendedDataRecord(EventId, RecordNumber, DestBuffer, &size);
}

Std_ReturnType Dem_GetEventExtendedDataRecord_GeneralEvtInfo(Dem_EventIdType EventId, uint8 RecordNumber,
                                                             uint8* DestBuffer) {
  return Dem_GetEventExtendedDataRecordForRTE(EventId, RecordNumber, DestBuffer);
}

Std_ReturnType Dem_GetEventFreezeFrameData(Dem_EventIdType EventId, uint8 RecordNumber, boolean ReportTotalRecord,
                                           uint16 DataId, uint8* DestBuffer, uint16* BufSize) {
  if (Dem_EvtCheckUse(kSidGetEventFreezeFrameData, EventId) != E_OK) {
    return E_NOT_OK;
  }
  if (DestBuffer == nullptr || BufSize == nullptr) {
    Dem_DetReport(kSidGetEventFreezeFrameData, DEM_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  const uint8 frames = Dem_EvtGetMaxNumberOfFreezeFrames(EventId);
  // Record numbers count from 1. For an event with at most 2 frames, 1, 2 and 0xFF pass, while 0
  // and 3 are refused before any memory is read.
  if (RecordNumber != kMostRecentRecord && (RecordNumber < 1u || RecordNumber > frames)) {
    return E_NOT_OK;
  }
  Dem_EvMemEventMemoryType copy;
  if (Dem_EvMemGetReaderCopyOfEventFromEventMemory(&copy, EventId) != E_OK) {
    return E_NOT_OK;
  }
  uint8 index = 0u;
  if (RecordNumber == kMostRecentRecord) {
    // Without this check the subtraction below would turn 0 into index 255.
    if (copy.FreezeFrameCounter == 0u) {
      return E_NOT_OK;
    }
    // Frames are indexed from 0 in order of capture, so with 3 captured frames the newest is index
    // 2.
    index = static_cast<uint8>(copy.FreezeFrameCounter - 1u);
  } else {
    // Record 1 is index 0. The number was checked against the configured maximum only, so the
    // comparison with the captured count further down is still needed: record 2 with one captured
    // frame gives index 1 and is refused.
    index = static_cast<uint8>(RecordNumber - 1u);
  }
  // Reading a total record is not supported, so callers have to pass FALSE and name a DataId. The
  // refusal comes after the copy, so an event that is not stored fails earlier and without this
  // report.
  if (ReportTotalRecord) {
    Dem_DetReport(kSidGetEventFreezeFrameData, 0u);
    return E_NOT_OK;
  }
  // A frame never captured has no data to give (its slot holds whatever an
  // earlier entry left there).
  if (index >= copy.FreezeFrameCounter) {
    return E_NOT_OK;
  }
  return Dem_EnvRetrieveRawDid(EventId, DataId, DestBuffer, BufSize, index, copy.Data, &copy) ? E_OK : E_NOT_OK;
}

Std_ReturnType Dem_GetEventFreezeFrameDataEx(Dem_EventIdType EventId, uint8 RecordNumber, uint16 DataId,
                                             uint8* DestBuffer, uint16* BufSize) {
  return Dem_GetEventFreezeFrameData(EventId, RecordNumber, FALSE, DataId, DestBuffer, BufSize);
}

// As with the extended data, DestBuffer must hold DEM_RTE_READER_BUFFER_SIZE bytes and the used
// length is not returned.
Std_ReturnType Dem_GetEventFreezeFrameDataForRTE(Dem_EventIdType EventId, uint8 RecordNumber,
                                                 boolean ReportTotalRecord, uint16 DataId, uint8* DestBuffer) {
  uint16 size = DEM_RTE_READER_BUFFER_SIZE;
  return Dem_GetEventFreezeFrameData(EventId, RecordNumber, ReportTotalRecord, DataId, DestBuffer, &size);
}

Std_ReturnType Dem_GetEventFreezeFrameData_GeneralEvtInfo(Dem_EventIdType EventId, uint8 RecordNumber,
                                                          boolean ReportTotalRecord, uint16 DataId,
                                                          uint8* DestBuffer) {
  return Dem_GetEventFreezeFrameDataForRTE(EventId, RecordNumber, ReportTotalRecord, DataId, DestBuffer);
}

// Gives all records in one buffer and fails if the event has no entry in the primary memory.
Std_ReturnType Dem_DltGetAllExtendedDataRecords(Dem_EventIdType EventId, uint8* DestBuffer, uint16* BufSize) {
  Dem_EvMemEventMemoryType copy;
  if (DltCopy(EventId, DestBuffer, BufSize, &copy) != E_OK) {
    return E_NOT_OK;
  }
  return Dem_EnvRetrieveRawED(EventId, DestBuffer, BufSize, copy.Data, &copy);
}

Std_ReturnType Dem_DltGetMostRecentFreezeFrameRecordData(Dem_EventIdType EventId, uint8* DestBuffer,
                                                         uint16* BufSize) {
  Dem_EvMemEventMemoryType copy;
  // The counter may be read only after DltCopy has succeeded, since copy is uninitialised until
  // then; the short-circuit ensures this. A count of 0 is refused because the index below is the
  // count minus 1.
  if (DltCopy(EventId, DestBuffer, BufSize, &copy) != E_OK || copy.FreezeFrameCounter == 0u) {
    return E_NOT_OK;
  }
  return Dem_EnvRetrieveRawFF(EventId, DestBuffer, BufSize, static_cast<uint8>(copy.FreezeFrameCounter - 1u),
                              copy.Data, &copy);
}

// Has just three answers: 0 while the test has not completed in this cycle, then 127 for failed or
// -128 for passed. An event that failed in an earlier cycle therefore reads 0 until it is tested
// again. The two status services also bring their checks of module state, id and suppression.
Std_ReturnType Dem_GlobalGetFaultDetectionCounter(Dem_EventIdType EventId, sint8* FaultDetectionCounter) {
  boolean tested = FALSE;
  boolean failed = FALSE;
  if (FaultDetectionCounter == nullptr || Dem_GetEventTested(EventId, &tested) != E_OK ||
      Dem_GetEventFailed(EventId, &failed) != E_OK) {
    return E_NOT_OK;
  }
  *FaultDetectionCounter = !tested ? sint8{0} : (failed ? sint8{127} : sint8{-128});
  return E_OK;
}

}  // extern "C"
