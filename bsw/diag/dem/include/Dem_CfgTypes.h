// Shapes of the diagnostic event manager's configuration tables: events,
// debounce classes and their parameter sets, conditions, DTCs. The tables
// of one ECU (config/dem) fill them.
#pragma once

#include "Dem_EvMemTypes.h"
#include "Dem_Types.h"

typedef uint8 Dem_OperationCycleList;
typedef uint8 Dem_EnCoList;
typedef uint8 Dem_StoCoList;

// One event's parameters.
typedef struct {
  uint8 agingThreshold;
  uint8 agingThresholdForTFSLC;
  uint8 failureThreshold;
  uint8 eventPrio;
  uint8 maxNumberOfFF;
  Dem_StoCoList storageConditionMask;
  Dem_EnCoList enableConditionMask;
  // Low 4 bits the debounce class, the bits above the parameter set.
  uint16 debounceParameter;
} Dem_EvtParam;

// One event's flag word (bit meanings in Dem_Evt.h).
typedef struct {
  uint32 configFlags;
} Dem_EvtParamFlags;

// Debounce classes: the operations every event of the class shares.
typedef void (*Dem_DebGetLimitsFnc)(const void* paramSets, uint16 paramSetIndex, sint16* minLimit, sint16* maxLimit);
typedef void (*Dem_DebCyclicFnc)(Dem_EventIdType EventId, const void* paramSets, uint16 paramSetIndex);
typedef uint8 (*Dem_DebFilterFnc)(Dem_EventIdType EventId, Dem_EventStatusType* status, const void* paramSets,
                                  uint16 paramSetIndex);
typedef struct {
  Dem_DebGetLimitsFnc funcPointer_GetLimits;
  Dem_DebCyclicFnc funcPointer_Cyclic;
  const void* paramSet;
  uint16 paramCount;
  Dem_DebFilterFnc funcPointer_Filter;
} Dem_DebClass;

#define DEM_DEBCLASS_MONITOR_INTERNAL 0u
#define DEM_DEBCLASS_TIME_BASED 1u
#define DEM_DEBCLASS_COUNTER_BASED 2u

// Monitor-internal debouncing: the monitor's own fault detection counter.
typedef struct {
  Std_ReturnType (*funcPointer_GetFDC)(sint8* FaultDetectionCounter);
} Dem_DebounceMonitorInternal;

// Time-based debouncing, counted in main-function cycles.
typedef struct {
  sint16 TimeFailedThreshold;
  sint16 TimePassedThreshold;
  sint16 FDCThreshold;
  sint16 SuspiciousThreshold;
} Dem_DebArTime_ParamSet;

// Counter-based debouncing.
typedef struct {
  boolean isJumpDownEnabled;
  boolean isJumpUpEnabled;
  sint16 passedThreshold;
  sint16 failedThreshold;
  sint16 jumpDownValue;
  sint16 jumpUpValue;
  sint16 stepUp;
  sint16 stepDown;
} Dem_DebCounterBaseClass_ParamSet;

// Storage conditions: replacement event of each condition.
typedef struct {
  Dem_EventIdType replacementEvent[1];
} Dem_StoCoParam;

// DTC tables.
typedef struct {
  Dem_DtcCodeType code;
} Dem_DtcParam32;
typedef struct {
  uint8 kind_severity_storage;
  uint8 Functional_Unit;
} Dem_DtcParam8;
typedef struct {
  const Dem_EventIdType* mappingTable;
  uint16 length;
} Dem_MapDtcIdToEventIdType;

// DTC groups: the code of each group and its DTC id range (inclusive).
typedef struct {
  uint32 dtcGroupCode;
} Dem_DtcGroupParam;
typedef struct {
  uint16 dtcStartIndex;
  uint16 dtcEndIndex;
} Dem_DtcGroupIdMapToDtcIdType;

// The class operations a configuration may name.
void Dem_DebArTime_GetLimits(const void* paramSets, uint16 paramSetIndex, sint16* minLimit, sint16* maxLimit);
void Dem_DebArTime_Cyclic(Dem_EventIdType EventId, const void* paramSets, uint16 paramSetIndex);
uint8 Dem_DebArTime_Filter(Dem_EventIdType EventId, Dem_EventStatusType* status, const void* paramSets,
                           uint16 paramSetIndex);
void Dem_DebCounterBaseClass_GetLimits(const void* paramSets, uint16 paramSetIndex, sint16* minLimit,
                                       sint16* maxLimit);
uint8 Dem_DebCounterBaseClass_Filter(Dem_EventIdType EventId, Dem_EventStatusType* status, const void* paramSets,
                                     uint16 paramSetIndex);

// Environmental data. Child ranges: entry k of a parent table owns the child
// entries from the index field of entry k-1 (inclusive) to its own
// (exclusive); entry 0 of a parent table is a placeholder with index 0.
typedef struct {
  Dem_EventIdType eventId;
  const Dem_EvMemEventMemoryType* evMemLocation;
} Dem_InternalEnvData;
typedef Std_ReturnType (*Dem_ReadExternalDataElementFnc)(uint8* Buffer);
typedef Std_ReturnType (*Dem_ReadInternalDataElementFnc)(uint8* Buffer, const Dem_InternalEnvData* internalData);
typedef struct {
  Dem_ReadExternalDataElementFnc ReadExternalFnc;
  Dem_ReadInternalDataElementFnc ReadInternalFnc;
  uint8 Size;
  boolean captureOnRetrieve;
} Dem_EnvDataElement;
typedef struct {
  uint16 dataElementIndex;
  uint16 identifier;
} Dem_EnvDid;
typedef struct {
  uint16 didIndex;
  uint16 rawByteSize;
} Dem_EnvFreezeFrame;
typedef struct {
  uint8 recordNumber;
  Dem_TriggerType trigger;
  boolean update;
  uint16 dataElementIndex;
} Dem_EnvExtDataRec;
typedef struct {
  uint16 extDataRecIndex;
  uint16 rawByteSize;
} Dem_EnvExtData;
typedef struct {
  uint8 extDataId;
  uint8 freezeFrameId;
} Dem_EnvDataMap;

// Readers of the event-memory entry a record is read from.
Std_ReturnType Dem_ReadOccCtr(uint8* Buffer, const Dem_InternalEnvData* internalData);
Std_ReturnType Dem_ReadAgingCtr(uint8* Buffer, const Dem_InternalEnvData* internalData);
Std_ReturnType Dem_ReadEventStatusByte(uint8* Buffer, const Dem_InternalEnvData* internalData);
