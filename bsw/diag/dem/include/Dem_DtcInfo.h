// The diagnostic event manager's DTC-side services for the diagnostic
// communication manager and other readers: the status of a DTC, the DTC
// filter, the event-memory readers by DTC with their sizes, the snapshot
// record filter, the memory walk, the event-related data readers and the
// global fault-detection-counter callback.
#pragma once

#include "Dem_Types.h"

// Status of one DTC.
typedef uint8 Dem_ReturnGetStatusOfDTCType;
#define DEM_STATUS_OK 0u
#define DEM_STATUS_WRONG_DTC 1u
#define DEM_STATUS_WRONG_DTCORIGIN 2u
#define DEM_STATUS_WRONG_DTCKIND 3u
#define DEM_STATUS_FAILED 4u

// DTC filter.
typedef uint8 Dem_FilterWithSeverityType;
#define DEM_FILTER_WITH_SEVERITY_YES 0u
#define DEM_FILTER_WITH_SEVERITY_NO 1u
typedef uint8 Dem_FilterForFDCType;
#define DEM_FILTER_FOR_FDC_YES 0u
#define DEM_FILTER_FOR_FDC_NO 1u
typedef uint8 Dem_DTCSeverityType;
typedef uint8 Dem_ReturnSetFilterType;
#define DEM_FILTER_ACCEPTED 0u
#define DEM_WRONG_FILTER 1u
typedef uint8 Dem_ReturnGetNumberOfFilteredDTCType;
#define DEM_NUMBER_OK 0u
#define DEM_NUMBER_FAILED 1u
#define DEM_NUMBER_PENDING 2u
typedef uint8 Dem_ReturnGetNextFilteredDTCType;
typedef uint8 Dem_ReturnGetNextFilteredElementType;
#define DEM_FILTERED_OK 0u
#define DEM_FILTERED_NO_MATCHING_ELEMENT 1u
#define DEM_FILTERED_PENDING 3u

// Record readers by DTC and their sizes.
typedef uint8 Dem_ReturnDisableDTCRecordUpdateType;
#define DEM_DISABLE_DTCRECUP_OK 0u
typedef uint8 Dem_ReturnGetExtendedDataRecordByDTCType;
typedef uint8 Dem_ReturnGetFreezeFrameDataByDTCType;
#define DEM_RECORD_OK 0u
#define DEM_RECORD_WRONG_DTC 1u
#define DEM_RECORD_WRONG_DTCORIGIN 2u
#define DEM_RECORD_WRONG_DTCKIND 3u
#define DEM_RECORD_WRONG_NUMBER 4u
#define DEM_RECORD_WRONG_BUFFERSIZE 5u
#define DEM_RECORD_PENDING 6u
typedef uint8 Dem_ReturnGetSizeOfDataByDTCType;
#define DEM_GETSIZEBYDTC_OK 0u
#define DEM_GETSIZEBYDTC_WRONG_DTC 1u
#define DEM_GETSIZEBYDTC_WRONG_DTCORIGIN 2u
#define DEM_GETSIZEBYDTC_WRONG_DTCKIND 3u
#define DEM_GETSIZEBYDTC_WRONG_RECNUM 4u
#define DEM_GETSIZEBYDTC_PENDING 5u

// Walk over the stored entries of one memory; the caller owns the state.
typedef struct {
  uint16 evMemId;
  uint16 locIterator;
} Dem_ReadEventsFromMemoryType;
typedef uint8 Dem_ReturnReadEventsFromMemoryType;
#define DEM_READEVENTS_OK 0u
#define DEM_READEVENTS_WRONG_ORIGIN 2u
#define DEM_NEXTEVENT_OK 0u
#define DEM_NEXTEVENT_NO_MORE 1u

// Buffer size of the runtime-environment variants of the event readers.
#define DEM_RTE_READER_BUFFER_SIZE 6u

extern "C" {
// Status byte of a DTC: 0 delivered; 1 unknown code or the DTC does not use
// the origin; 2 origin neither primary nor mirror; 3 kind neither 1 nor the
// DTC's own; 4 no status.
Dem_ReturnGetStatusOfDTCType Dem_GetStatusOfDTC(uint32 DTC, Dem_DTCKindType DTCKind, Dem_DTCOriginType DTCOrigin,
                                                Dem_UdsStatusByteType* DTCStatus);

// The DTC filter: set, evaluated 25 DTCs a Dem cycle, read back.
Dem_ReturnSetFilterType Dem_SetDTCFilter(uint8 DTCStatusMask, Dem_DTCKindType DTCKind, Dem_DTCFormatType DTCFormat,
                                         Dem_DTCOriginType DTCOrigin, Dem_FilterWithSeverityType FilterWithSeverity,
                                         Dem_DTCSeverityType DTCSeverityMask,
                                         Dem_FilterForFDCType FilterForFaultDetectionCounter);
Dem_ReturnGetNumberOfFilteredDTCType Dem_GetNumberOfFilteredDTC(uint16* NumberOfFilteredDTC);
Dem_ReturnGetNextFilteredDTCType Dem_GetNextFilteredDTC(uint32* DTC, Dem_UdsStatusByteType* DTCStatus);
Dem_ReturnGetNextFilteredDTCType Dem_GetNextFilteredDTCAndFDC(uint32* DTC, sint8* DTCFaultDetectionCounter);
Dem_ReturnGetNextFilteredDTCType Dem_GetNextFilteredDTCAndSeverity(uint32* DTC, Dem_UdsStatusByteType* DTCStatus,
                                                                   Dem_DTCSeverityType* DTCSeverity,
                                                                   uint8* DTCFunctionalUnit);

// Records of one DTC, read from a copy of its event-memory entry that the
// Dem main function makes (6 pending until it is made).
Dem_ReturnDisableDTCRecordUpdateType Dem_DisableDTCRecordUpdate(uint32 DTC, Dem_DTCOriginType DTCOrigin);
Std_ReturnType Dem_EnableDTCRecordUpdate(void);
Dem_ReturnGetExtendedDataRecordByDTCType Dem_GetExtendedDataRecordByDTC(uint32 DTC, Dem_DTCKindType DTCKind,
                                                                        Dem_DTCOriginType DTCOrigin,
                                                                        uint8 ExtendedDataNumber, uint8* DestBuffer,
                                                                        uint16* BufSize);
Dem_ReturnGetFreezeFrameDataByDTCType Dem_GetFreezeFrameDataByDTC(uint32 DTC, Dem_DTCKindType DTCKind,
                                                                  Dem_DTCOriginType DTCOrigin, uint8 RecordNumber,
                                                                  uint8* DestBuffer, uint16* BufSize);
Dem_ReturnGetSizeOfDataByDTCType Dem_GetSizeOfExtendedDataRecordByDTC(uint32 DTC, Dem_DTCKindType DTCKind,
                                                                      Dem_DTCOriginType DTCOrigin,
                                                                      uint8 ExtendedDataNumber,
                                                                      uint16* SizeOfExtendedDataRecord);
Dem_ReturnGetSizeOfDataByDTCType Dem_GetSizeOfFreezeFrameByDTC(uint32 DTC, Dem_DTCKindType DTCKind,
                                                               Dem_DTCOriginType DTCOrigin, uint8 RecordNumber,
                                                               uint16* SizeOfFreezeFrame);

// Snapshot records stored in the primary memory, in location order.
Dem_ReturnSetFilterType Dem_SetFreezeFrameRecordFilter(Dem_DTCFormatType DTCFormat, uint16* NumberOfFilteredRecords);
Dem_ReturnGetNextFilteredElementType Dem_GetNextFilteredRecord(uint32* DTC, uint8* RecordNumber);

// Stored entries of a memory, and how many there are.
Dem_ReturnReadEventsFromMemoryType Dem_ReadEventsFromMemory(Dem_ReadEventsFromMemoryType* IteratorState,
                                                            Dem_DTCOriginType DTCOrigin);
uint8 Dem_GetNextEventFromMemory(Dem_ReadEventsFromMemoryType* IteratorState, Dem_EventIdType* EventId,
                                 uint16* LocId);
Std_ReturnType Dem_GetNumberOfEventMemoryEntries(Dem_DTCOriginType DTCOrigin, uint8* NumberOfEventMemoryEntries);

// Stored data of an event in its primary-memory record, raw.
Std_ReturnType Dem_GetEventExtendedDataRecord(Dem_EventIdType EventId, uint8 RecordNumber, uint8* DestBuffer,
                                              uint16* BufSize);
Std_ReturnType Dem_GetEventExtendedDataRecordEx(Dem_EventIdType EventId, uint8 RecordNumber, uint8* DestBuffer,
                                                uint16* BufSize);
Std_ReturnType Dem_GetEventExtendedDataRecordForRTE(Dem_EventIdType EventId, uint8 RecordNumber, uint8* DestBuffer);
Std_ReturnType Dem_GetEventExtendedDataRecord_GeneralEvtInfo(Dem_EventIdType EventId, uint8 RecordNumber,
                                                             uint8* DestBuffer);
Std_ReturnType Dem_GetEventFreezeFrameData(Dem_EventIdType EventId, uint8 RecordNumber, boolean ReportTotalRecord,
                                           uint16 DataId, uint8* DestBuffer, uint16* BufSize);
Std_ReturnType Dem_GetEventFreezeFrameDataEx(Dem_EventIdType EventId, uint8 RecordNumber, uint16 DataId,
                                             uint8* DestBuffer, uint16* BufSize);
Std_ReturnType Dem_GetEventFreezeFrameDataForRTE(Dem_EventIdType EventId, uint8 RecordNumber,
                                                 boolean ReportTotalRecord, uint16 DataId, uint8* DestBuffer);
Std_ReturnType Dem_GetEventFreezeFrameData_GeneralEvtInfo(Dem_EventIdType EventId, uint8 RecordNumber,
                                                          boolean ReportTotalRecord, uint16 DataId,
                                                          uint8* DestBuffer);
Std_ReturnType Dem_DltGetAllExtendedDataRecords(Dem_EventIdType EventId, uint8* DestBuffer, uint16* BufSize);
Std_ReturnType Dem_DltGetMostRecentFreezeFrameRecordData(Dem_EventIdType EventId, uint8* DestBuffer,
                                                         uint16* BufSize);

// Fault detection counter of an event debounced inside its monitor: 0 not
// tested this operation cycle, 127 tested and failed, -128 tested and passed.
Std_ReturnType Dem_GlobalGetFaultDetectionCounter(Dem_EventIdType EventId, sint8* FaultDetectionCounter);
}
