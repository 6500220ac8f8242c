// The event-memory record and the general non-volatile data: both are kept
// in NVRAM byte for byte as they lie in RAM (little-endian target), so their
// layouts are a stored format and are checked at compile time.
#pragma once

#include <cstddef>

#include "Dem_Types.h"

// Lays out one event-memory record and the block of general data stored beside the records. A
// record begins with a header of status and event id, followed by raw data, six single-byte fields
// and a time id. The static_asserts stop the build when a field moves, because data already in
// NVRAM would then be read at the wrong offsets.
#define DEM_EVMEM_DATA_SIZE 34u

typedef uint8 Dem_TriggerType;

typedef struct {
  uint16 Status;
  Dem_EventIdType EventId;
} Dem_EvMemHdrDataType;
typedef union {
  Dem_EvMemHdrDataType Data;
  // Gives the header, and with it the whole record, 32-bit alignment.
  uint32 align;
} Dem_EvMemHdrType;

typedef uint8 Dem_EvMemAgingCounterType;
typedef uint8 Dem_EvMemOccurrenceCounterType;

typedef struct {
  Dem_EvMemHdrType Hdr;
  uint8 Data[DEM_EVMEM_DATA_SIZE];
  uint8 FailureCounter;
  uint8 FreezeFrameCounter;
  Dem_EvMemAgingCounterType AgingCounter;
  Dem_EvMemAgingCounterType AgingCounterForTFSLC;
  Dem_EvMemOccurrenceCounterType OccurrenceCounter;
  Dem_TriggerType Trigger;
  uint32 TimeId;
} Dem_EvMemEventMemoryType;

// 4 header + 34 data + 6 single bytes + 4 time id = 48, so the record has no padding.
static_assert(sizeof(Dem_EvMemEventMemoryType) == 48u, "event-memory record is 48 bytes");
static_assert(offsetof(Dem_EvMemEventMemoryType, Hdr) == 0u && offsetof(Dem_EvMemHdrDataType, Status) == 0u &&
                  offsetof(Dem_EvMemHdrDataType, EventId) == 2u,
              "record header");
static_assert(offsetof(Dem_EvMemEventMemoryType, Data) == 4u, "record data");
static_assert(offsetof(Dem_EvMemEventMemoryType, FailureCounter) == 38u &&
                  offsetof(Dem_EvMemEventMemoryType, FreezeFrameCounter) == 39u &&
                  offsetof(Dem_EvMemEventMemoryType, AgingCounter) == 40u &&
                  offsetof(Dem_EvMemEventMemoryType, AgingCounterForTFSLC) == 41u &&
                  offsetof(Dem_EvMemEventMemoryType, OccurrenceCounter) == 42u &&
                  offsetof(Dem_EvMemEventMemoryType, Trigger) == 43u,
              "record counters");
static_assert(offsetof(Dem_EvMemEventMemoryType, TimeId) == 44u, "record time id");

#define DEM_DTC_ORIGIN_COUNT 5u
#define DEM_DTC_OCC_COUNT 5u

typedef struct {
  uint8 OperationCycleStates;
  // Indexed by the DTC origin itself, so an origin must be checked against DEM_DTC_ORIGIN_COUNT
  // first.
  boolean Overflow[DEM_DTC_ORIGIN_COUNT];
  Dem_DtcIdType DtcIdsByOccurrenceTime[DEM_DTC_OCC_COUNT];
} Dem_GenericNvDataType;

// 1 + 5 + 5 * 2 = 16; the 16-bit ids start at the even offset 6, so no padding is needed.
static_assert(sizeof(Dem_GenericNvDataType) == 16u, "general non-volatile data is 16 bytes");
static_assert(offsetof(Dem_GenericNvDataType, Overflow) == 1u &&
                  offsetof(Dem_GenericNvDataType, DtcIdsByOccurrenceTime) == 6u,
              "general non-volatile data layout");
