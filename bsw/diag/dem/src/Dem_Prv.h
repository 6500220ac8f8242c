// The diagnostic event manager's internal names, shared by its sources and
// its unit test. One source per concern: the event table and status bytes
// (Dem_Evt), the reporting path (Dem_Report), the queue of reports made
// before initialisation (Dem_ErrorQueue), debouncing (Dem_Deb, Dem_DebTime,
// Dem_DebCounter), conditions (Dem_EnCo, Dem_StoCo), operation cycles
// (Dem_OpCycle), DTCs (Dem_Dtc), component dependencies (Dem_ComponentDep),
// the operating states (Dem_Main), the event buffer (Dem_EvBuff), DTC
// setting and state manager (Dem_DtcSetting), the event memory (Dem_EvMem,
// Dem_EvMemUpdate), environmental data (Dem_Env), NVRAM requests
// (Dem_NvMRequest), the clients and the clear state machine (Dem_Client,
// Dem_ClearDtc, Dem_J1939Clear).
#pragma once

#include "Dem.h"
#include "Dem_Cfg.h"
#include "Det.h"
#include "NvM_Types.h"
#include "Os.h"

#define DEM_MODULE_ID 54u
#define DEM_INSTANCE_ID 0u

// Service ids.
#define DEM_SID_PREINIT 0x01u
#define DEM_SID_INIT 0x02u
#define DEM_SID_SHUTDOWN 0x03u
#define DEM_SID_SETEVENTSTATUS 0x04u
#define DEM_SID_RESETEVENTSTATUS 0x05u
#define DEM_SID_SETOPERATIONCYCLESTATE 0x08u
#define DEM_SID_RESETEVENTDEBOUNCESTATUS 0x09u
#define DEM_SID_GETEVENTSTATUS 0x0Au
#define DEM_SID_GETEVENTFAILED 0x0Bu
#define DEM_SID_GETEVENTTESTED 0x0Cu
#define DEM_SID_GETDTCOFEVENT 0x0Du
#define DEM_SID_REPORTERRORSTATUS 0x0Fu
#define DEM_SID_SETSTORAGECONDITION 0x38u
#define DEM_SID_SETENABLECONDITION 0x39u
#define DEM_SID_PRESTOREFREEZEFRAME 0x06u
#define DEM_SID_CLEARPRESTOREDFREEZEFRAME 0x07u
#define DEM_SID_GETFAULTDETECTIONCOUNTER 0x3Eu
#define DEM_SID_GETOPERATIONCYCLESTATE 0x9Eu
#define DEM_SID_GETDEBOUNCINGOFEVENT 0x9Fu
#define DEM_SID_DEBFILTER 0xA0u
#define DEM_SID_DEBCYCLIC 0xA1u
#define DEM_SID_EVENTLISTITERATOR 0xBDu
#define DEM_SID_DTCGROUPITERATOR 0xC5u
#define DEM_SID_BYTESWAPPING 0xCFu
#define DEM_SID_ERRORQUEUE 0xD2u

// Development error ids.
#define DEM_E_WRONG_CONFIGURATION 0x00u
#define DEM_E_PARAM_DATA 0x01u
#define DEM_E_PARAM_SET 0x02u
#define DEM_E_WRONG_PARAM 0x10u
#define DEM_E_PARAM_POINTER 0x11u
#define DEM_E_PARAM_LENGTH 0x13u
#define DEM_E_UNINIT 0x20u

// Operating states.
#define DEM_OPMO_STATE_NOT_INIT 0u
#define DEM_OPMO_STATE_PREINITIALIZED 1u
#define DEM_OPMO_STATE_INITIALIZED 2u

// Status byte after initialisation and after a clear.
#define DEM_ISO14229BYTE_INITVALUE 0x50u

// Flag-word bits and fields of an event.
#define DEM_EVTFLAG_RECOVERABLE 0x00000001u
#define DEM_EVTFLAG_WARNING_INDICATOR 0x00000004u
#define DEM_EVTFLAG_DEST_PRIMARY 0x00000008u
#define DEM_EVTFLAG_DEST_SECONDARY 0x00000010u
#define DEM_EVTFLAG_DEST_MIRROR 0x00000020u
#define DEM_EVTFLAG_AGING_ALLOWED 0x00000040u
#define DEM_EVTFLAG_DEB_BEHAVIOR_RESET 0x00000200u
#define DEM_EVTFLAG_OPCYCLE_SHIFT 10u
#define DEM_EVTFLAG_AGINGCYCLE_SHIFT 13u
#define DEM_EVTFLAG_FAILURECYCLE_SHIFT 16u
#define DEM_EVTFLAG_CYCLE_MASK 0x7u

// State-word bits of an event.
#define DEM_EVTSTATE_CAUSAL 0x0001u
#define DEM_EVTSTATE_SUPPRESSED 0x0004u
#define DEM_EVTSTATE_INITMONITORING_SHIFT 3u
#define DEM_EVTSTATE_INITMONITORING_MASK 0x0038u
#define DEM_EVTSTATE_WIR_EXTERN 0x0040u
#define DEM_EVTSTATE_STORAGE_FILTERED 0x0080u

// Event types handed to the event buffer.
#define DEM_EVBUFF_NONE 0u
#define DEM_EVBUFF_FAILED 1u
#define DEM_EVBUFF_PASSED 3u
#define DEM_EVBUFF_FAILED_THEN_PASSED 2u
#define DEM_EVBUFF_FAILED_AGAIN 4u
#define DEM_EVBUFF_PRESTORE 6u
#define DEM_EVBUFF_UNROBUST 7u
#define DEM_EVBUFF_LOCATIONS 8u
#define DEM_EVBUFF_NO_LOCATION 0xFFu

// One buffered result: the environmental data captured when it was reported,
// its type and its event (0 = location free).
typedef union {
  uint32 align;
  uint8 Buffer[DEM_CFG_ENVMAXSIZE];
} Dem_EvBuffEnvDataAlignedType;
typedef struct {
  Dem_EvBuffEnvDataAlignedType envData;
  uint8 eventType;
  Dem_EventIdType eventId;
} Dem_EvBuffEvent;
typedef struct {
  uint16 OverflowCounter;
  uint16 OverflowCounterSet;
  Dem_EvBuffEvent Locations[DEM_EVBUFF_LOCATIONS];
} Dem_EvtBufferState;

typedef uint8 Dem_OpMoStateType;

// One event's run-time state (bits above) and its debounce counter or timer.
typedef struct {
  uint16 state;
  sint16 debounceLevel;
} Dem_EvtState;
typedef struct {
  Dem_EventStatusType lastReportedEvent;
} Dem_EvtState8;

typedef struct {
  Dem_EnCoList isActive;
} Dem_EnCoState;
typedef struct {
  Dem_StoCoList isActive;
  Dem_StoCoList isReplacementEventRequested;
  Dem_StoCoList hasGoodCheckTrigger;
  Dem_StoCoList isReplacementEventStored;
} Dem_StoCoState;

typedef struct {
  Dem_EventStatusType EventStatus;
  Dem_EventIdType EventId;
} Dem_ErrorQueueType;
typedef struct {
  uint16 end;
  uint16 lastEmptyLoc;
  uint16 nextEmptyLoc;
} Dem_RingBuffer;
typedef struct {
  uint8 overflowcounter;
  boolean isQueueEnabled;
} Dem_ErrorQueueControlType;

typedef struct {
  uint8 state;
} Dem_DtcState;
#define DEM_DTCSTATE_PASSED_REPORTED 0x01u
#define DEM_DTCSTATE_SETTING_DISABLED 0x02u

#define DEM_RESETDEB_WORDS ((DEM_CFG_EVENTID_ARRAYLENGTH + 31u) / 32u)

// Run-time state (zero or its initial value at start).
extern Dem_OpMoStateType Dem_OpMoState;
extern boolean Dem_OpMoWasInitialized;
// The persisted data has been checked after the read-all.
extern boolean Dem_OpMoPersistedDataChecked;
extern Dem_UdsStatusByteType Dem_AllEventsStatusByte[DEM_CFG_EVENTID_ARRAYLENGTH];
extern Dem_EvtState Dem_AllEventsState[DEM_CFG_EVENTID_ARRAYLENGTH];
extern Dem_EvtState8 Dem_AllEventsState8[DEM_CFG_EVENTID_ARRAYLENGTH];
extern uint32 Dem_AllEventsResetDebouncerRequested[DEM_RESETDEB_WORDS];
extern uint32 Dem_EvtIsAnyInitMonitoringRequestedMask;
extern uint16 Dem_GlobalInitMonitoringCounter;
extern Dem_EnCoState Dem_EnCoAllStates;
extern Dem_EnCoList Dem_EnCoReEnabledBitMask;
extern Dem_StoCoState Dem_StoCoAllStates;
extern Dem_OperationCycleList Dem_OperationCycleStates;
extern Dem_OperationCycleList Dem_StartOperationCycleCollectedTriggers;
extern Dem_ErrorQueueType Dem_ErrorQueue[DEM_CFG_ERROR_QUEUE_SIZE];
extern Dem_RingBuffer Dem_ErrorQueue_Handler;
extern Dem_ErrorQueueControlType Dem_ErrorQueueControl;
extern uint8 Dem_DebCounterBaseClass_Bank;
extern Dem_DtcState Dem_AllDTCsState[DEM_CFG_DTCID_ARRAYLENGTH];
extern Dem_EvtBufferState Dem_EvtBuffer;
extern boolean Dem_isDistributionRunning;
extern Dem_EvBuffEvent tmpEvBuffLocation;
extern Dem_DtcIdType Dem_DtcStateManagerPosition;

// ---- library ---------------------------------------------------------------
void Dem_DetReport(uint8 ApiId, uint8 ErrorId);
inline void Dem_Lock(void) { Os_SuspendAllInterrupts(); }
inline void Dem_Unlock(void) { Os_ResumeAllInterrupts(); }
boolean Dem_LibGetParamBool(boolean value);
uint8 Dem_LibGetParamUI8(uint8 value);
uint16 Dem_LibGetParamUI16(uint16 value);
void Dem_ByteSwapping(void* dest, const void* src, uint32 size);
inline void Dem_BitArraySetBit(uint32* a, uint32 n) { a[n / 32u] |= (1u << (n % 32u)); }
inline void Dem_BitArrayClearBit(uint32* a, uint32 n) { a[n / 32u] &= ~(1u << (n % 32u)); }
inline boolean Dem_BitArrayIsBitSet(const uint32* a, uint32 n) { return ((a[n / 32u] >> (n % 32u)) & 1u) != 0u; }

// ---- event table and event state -------------------------------------------
inline boolean Dem_isEventIdValid(Dem_EventIdType id) { return id >= 1u && id <= DEM_CFG_NUMBER_OF_EVENTS; }
inline uint32 Dem_EvtFlags(Dem_EventIdType id) { return Dem_AllEventsParamFlags[id].configFlags; }
inline boolean Dem_EvtIsRecoverable_Flag(Dem_EventIdType id) { return (Dem_EvtFlags(id) & DEM_EVTFLAG_RECOVERABLE) != 0u; }
inline boolean Dem_EvtRequestsWarningIndicator(Dem_EventIdType id) {
  return (Dem_EvtFlags(id) & DEM_EVTFLAG_WARNING_INDICATOR) != 0u;
}
inline boolean Dem_EvtIsDestPrimaryMemory(Dem_EventIdType id) { return (Dem_EvtFlags(id) & DEM_EVTFLAG_DEST_PRIMARY) != 0u; }
inline boolean Dem_EvtIsDestSecondaryMemory(Dem_EventIdType id) {
  return (Dem_EvtFlags(id) & DEM_EVTFLAG_DEST_SECONDARY) != 0u;
}
inline boolean Dem_EvtIsDestMirrorMemory(Dem_EventIdType id) { return (Dem_EvtFlags(id) & DEM_EVTFLAG_DEST_MIRROR) != 0u; }
inline boolean Dem_EvtIsAgingAllowed(Dem_EventIdType id) { return (Dem_EvtFlags(id) & DEM_EVTFLAG_AGING_ALLOWED) != 0u; }
inline boolean Dem_IsEvtDebBehaviorReset(Dem_EventIdType id) {
  return (Dem_EvtFlags(id) & DEM_EVTFLAG_DEB_BEHAVIOR_RESET) != 0u;
}
inline uint8 Dem_EvtGetOperationCycleId(Dem_EventIdType id) {
  return static_cast<uint8>((Dem_EvtFlags(id) >> DEM_EVTFLAG_OPCYCLE_SHIFT) & DEM_EVTFLAG_CYCLE_MASK);
}
inline uint8 Dem_EvtGetAgingCycleId(Dem_EventIdType id) {
  return static_cast<uint8>((Dem_EvtFlags(id) >> DEM_EVTFLAG_AGINGCYCLE_SHIFT) & DEM_EVTFLAG_CYCLE_MASK);
}
inline uint8 Dem_EvtGetFailureCycleId(Dem_EventIdType id) {
  return static_cast<uint8>((Dem_EvtFlags(id) >> DEM_EVTFLAG_FAILURECYCLE_SHIFT) & DEM_EVTFLAG_CYCLE_MASK);
}
inline boolean Dem_isEventAffectedByOperationCycleList(Dem_EventIdType id, Dem_OperationCycleList l) {
  return ((l >> Dem_EvtGetOperationCycleId(id)) & 1u) != 0u;
}
inline boolean Dem_isEventAffectedByAgingCycleList(Dem_EventIdType id, Dem_OperationCycleList l) {
  return ((l >> Dem_EvtGetAgingCycleId(id)) & 1u) != 0u;
}
inline boolean Dem_isEventAffectedByFailureCycleList(Dem_EventIdType id, Dem_OperationCycleList l) {
  return ((l >> Dem_EvtGetFailureCycleId(id)) & 1u) != 0u;
}
inline uint8 Dem_EvtGetAgingThreshold(Dem_EventIdType id) { return Dem_AllEventsParam[id].agingThreshold; }
inline uint8 Dem_EvtGetFailureConfirmationThreshold(Dem_EventIdType id) { return Dem_AllEventsParam[id].failureThreshold; }
inline uint8 Dem_EvtGetEventPriority(Dem_EventIdType id) { return Dem_AllEventsParam[id].eventPrio; }
inline uint8 Dem_EvtGetMaxNumberOfFreezeFrames(Dem_EventIdType id) { return Dem_AllEventsParam[id].maxNumberOfFF; }
inline Dem_StoCoList Dem_EvtGetStorageConditions(Dem_EventIdType id) { return Dem_AllEventsParam[id].storageConditionMask; }
inline Dem_EnCoList Dem_EvtGetEnableConditions(Dem_EventIdType id) { return Dem_AllEventsParam[id].enableConditionMask; }
inline uint8 Dem_EvtGetDebounceMethodIndex(Dem_EventIdType id) {
  return static_cast<uint8>(Dem_AllEventsParam[id].debounceParameter & 0x0Fu);
}
inline uint16 Dem_EvtGetDebounceParamSetIndex(Dem_EventIdType id) {
  return static_cast<uint16>(Dem_AllEventsParam[id].debounceParameter >> 4);
}

inline Dem_UdsStatusByteType Dem_EvtGetIsoByte(Dem_EventIdType id) { return Dem_AllEventsStatusByte[id]; }
inline boolean Dem_EvtIsSuppressed(Dem_EventIdType id) { return (Dem_AllEventsState[id].state & DEM_EVTSTATE_SUPPRESSED) != 0u; }
inline boolean Dem_EvtIsCausal(Dem_EventIdType id) { return (Dem_AllEventsState[id].state & DEM_EVTSTATE_CAUSAL) != 0u; }
void Dem_EvtSetCausal(Dem_EventIdType id, boolean causal);
inline boolean Dem_EvtIsStorageFiltered(Dem_EventIdType id) {
  return (Dem_AllEventsState[id].state & DEM_EVTSTATE_STORAGE_FILTERED) != 0u;
}
void Dem_EvtSetStorageFiltered(Dem_EventIdType id, boolean filtered);
inline sint16 Dem_EvtGetDebounceLevel(Dem_EventIdType id) { return Dem_AllEventsState[id].debounceLevel; }
inline void Dem_EvtSetDebounceLevel(Dem_EventIdType id, sint16 level) { Dem_AllEventsState[id].debounceLevel = level; }
inline Dem_EventStatusType Dem_EvtGetLastReportedEvent(Dem_EventIdType id) { return Dem_AllEventsState8[id].lastReportedEvent; }
inline void Dem_EvtSetLastReportedEvent(Dem_EventIdType id, Dem_EventStatusType s) {
  Dem_AllEventsState8[id].lastReportedEvent = s;
}
inline void Dem_EvtRequestResetFailureFilter(Dem_EventIdType id, boolean request) {
  if (request) {
    Dem_BitArraySetBit(Dem_AllEventsResetDebouncerRequested, id);
  } else {
    Dem_BitArrayClearBit(Dem_AllEventsResetDebouncerRequested, id);
  }
}
inline boolean Dem_EvtIsResetFailureFilterRequested(Dem_EventIdType id) {
  return Dem_BitArrayIsBitSet(Dem_AllEventsResetDebouncerRequested, id);
}
// Keeps the smaller of a pending and a new init-monitoring reason; the
// caller holds the lock.
void Dem_EvtSetInitMonitoring(Dem_EventIdType id, Dem_InitMonitorReasonType reason);
uint8 Dem_EvtGetInitMonitoring(Dem_EventIdType id);
void Dem_EvtPreInitEvents(void);
// Raises the status-change notification when the byte changed; outside the lock.
void Dem_TriggerOn_EventStatusChange(Dem_EventIdType id, Dem_UdsStatusByteType isoByteOld,
                                     Dem_UdsStatusByteType isoByteNew, Dem_UdsStatusByteType dtcStByteOld);
boolean Dem_EvtSt_IsUpdateNeeded(Dem_EventIdType id, boolean reportIsFailed);
void Dem_EvtSt_HandleFailed(Dem_EventIdType id);
void Dem_EvtSt_HandlePassed(Dem_EventIdType id);
void Dem_EvtSt_HandleResetEventStatus(Dem_EventIdType id);
void Dem_EvtSt_HandleNewOperationCycle(Dem_EventIdType id);
void Dem_ClearEvent(Dem_EventIdType id);
// Checks shared by the event read services: E_OK when the event may be read.
// E_OK when the event may be used: initialised, a valid id (else the
// development error), not suppressed.
Std_ReturnType Dem_EvtCheckUse(uint8 sid, Dem_EventIdType id);
Std_ReturnType Dem_EvtCheckRead(uint8 sid, Dem_EventIdType id, const void* out);

// ---- reporting path ----------------------------------------------------------
void Dem_EvtProcessPassedAndFailed(Dem_EventIdType id, Dem_EventStatusType status);
boolean Dem_EvtIsRecoverable(Dem_EventIdType id);
void Dem_PreInitErrorQueue(void);
void Dem_ReportErrorStatusEnableQueue(void);
void Dem_ReportErrorStatusDisableQueue(void);
void Dem_ReportErrorStatusEnqueue(Dem_EventIdType id, Dem_EventStatusType status);

// ---- debouncing ----------------------------------------------------------------
// Runs the event's filter; FALSE when its parameters refuse the report.
boolean Dem_DebCallFilter(Dem_EventIdType id, Dem_EventStatusType* status, uint8* debAction);
void Dem_DebHandleDebounceAction(Dem_EventIdType id, uint8 debAction, Dem_DebugDataType debug0,
                                 Dem_DebugDataType debug1);
void Dem_DebMainFunction(void);
// Caller holds the lock; FALSE when reports of the event are not processed now.
boolean Dem_DebHandleResetConditions(Dem_EventIdType id);
Std_ReturnType Dem_DebGetDebounceCounter4Calculation(Dem_EventIdType id, sint16* debounceCounter);
// The event's class and parameter set when both exist; else the error
// (sid, errorId) and FALSE.
boolean Dem_DebGetClass(Dem_EventIdType id, uint8 sid, uint8 errorId, const Dem_DebClass** cls, uint16* setIndex);
// FDC from a counter and its limits; FALSE (with the error of service 0x3E)
// when a limit lies on the wrong side of 0.
boolean Dem_DebFdcFromLimits(sint16 counter, sint16 minLimit, sint16 maxLimit, sint8* fdc);
boolean Dem_DebCalculateFaultDetectionCounter(Dem_EventIdType id, sint16 counter, sint8* fdc);
boolean Dem_DebAreLimitsValid(sint16 minLimit, sint16 maxLimit);
const Dem_DebCounterBaseClass_ParamSet* Dem_DebCounterBaseClass_Set(uint16 setIndex);

// ---- conditions ------------------------------------------------------------------
inline boolean Dem_EnCoAreAllFulfilled(Dem_EnCoList l) {
  return static_cast<Dem_EnCoList>(l & Dem_EnCoAllStates.isActive) == l;
}
inline boolean Dem_EvtAllEnableConditionsFulfilled(Dem_EventIdType id) {
  return Dem_EnCoAreAllFulfilled(Dem_EvtGetEnableConditions(id));
}
void Dem_EnCoCallbacks(void);
inline boolean Dem_StoCoAreAllFulfilled(Dem_StoCoList l) {
  return static_cast<Dem_StoCoList>(l & Dem_StoCoAllStates.isActive) == l;
}
void Dem_StoCoSetHasFilteredEvent(Dem_StoCoList l);
void Dem_StoCoRecheckReplacementStorage(Dem_StoCoList l);
void Dem_StoCoTriggerGoodCheck(void);
void Dem_StoCoMainFunction(void);

// ---- operation cycles --------------------------------------------------------------
inline boolean Dem_IsOperationCycleIdValid(uint8 id) { return id < DEM_CFG_OPERATION_CYCLES; }
inline boolean Dem_isOperationCycleStarted(uint8 id) { return ((Dem_OperationCycleStates >> id) & 1u) != 0u; }
void Dem_OperationCycleInit(void);
void Dem_OperationCyclesMainFunction(void);
void Dem_EvtAdvanceOperationCycle(Dem_OperationCycleList l);

// ---- DTCs ---------------------------------------------------------------------------
inline boolean Dem_isDtcIdValid(Dem_DtcIdType id) { return id >= 1u && id <= DEM_CFG_NUMBER_OF_DTCS; }
inline Dem_DtcIdType Dem_DtcIdFromEventId(Dem_EventIdType id) { return Dem_MapEventIdToDtcId[id]; }
inline boolean Dem_EventIdIsDtcAssigned(Dem_EventIdType id) { return Dem_DtcIdFromEventId(id) != 0u; }
Dem_DtcIdType Dem_DtcIdFromDtcCode(Dem_DtcCodeType code);
inline Dem_DtcCodeType Dem_DtcGetCode(Dem_DtcIdType id) { return Dem_AllDTCsParam32[id].code; }
inline Dem_DTCKindType Dem_DtcGetKind(Dem_DtcIdType id) {
  return static_cast<Dem_DTCKindType>(Dem_AllDTCsParam8[id].kind_severity_storage & 0x03u);
}
inline uint8 Dem_DtcGetSeverity(Dem_DtcIdType id) {
  return static_cast<uint8>(Dem_AllDTCsParam8[id].kind_severity_storage & 0xE0u);
}
inline boolean Dem_DtcIsImmediateStorage(Dem_DtcIdType id) {
  return (Dem_AllDTCsParam8[id].kind_severity_storage & 0x04u) != 0u;
}
inline uint8 Dem_DtcGetFuncUnit(Dem_DtcIdType id) { return Dem_AllDTCsParam8[id].Functional_Unit; }
// The events of a DTC: [current, end). An invalid DTC id gives an empty list.
typedef struct {
  const Dem_EventIdType* current;
  const Dem_EventIdType* end;
} Dem_EventIdListIterator;
Dem_EventIdListIterator Dem_EventIdListIteratorNewFromDtcId(Dem_DtcIdType dtcId);
inline boolean Dem_EventIdListIteratorIsValid(const Dem_EventIdListIterator* it) { return it->current < it->end; }
inline void Dem_EventIdListIteratorNext(Dem_EventIdListIterator* it) { ++it->current; }
inline Dem_EventIdType Dem_EventIdListIteratorCurrent(const Dem_EventIdListIterator* it) { return *it->current; }
Dem_EventIdType Dem_DtcIdGetFirstEventId(Dem_DtcIdType dtcId);
uint16 Dem_DtcIdGetNumberOfEvents(Dem_DtcIdType dtcId);
boolean Dem_EvMemIsDtcOriginValid(Dem_DTCOriginType* origin);
boolean Dem_EventUsesOrigin(Dem_EventIdType id, Dem_DTCOriginType origin);
boolean Dem_DtcUsesOrigin(Dem_DtcIdType dtcId, Dem_DTCOriginType origin);
uint8 Dem_EvMemGetMemIdForDTCOrigin(Dem_DTCOriginType origin);
#define DEM_EVMEM_INVALID_MEMID 0xFFu
sint8 Dem_DtcFaultDetectionRetrieve(Dem_DtcIdType dtcId);
// Marks that a passed result of the DTC's event was processed; caller holds the lock.
void Dem_DtcSetPassedReported(Dem_EventIdType id);
// The status byte of a DTC: the OR of its events' bytes, 0x50 when no event
// contributes (Dem_DtcStatus).
Dem_UdsStatusByteType Dem_DtcStatusByteRetrieve(Dem_DtcIdType dtcId);
Dem_UdsStatusByteType Dem_DtcStatusByteRetrieveWithOrigin(Dem_DtcIdType dtcId, Dem_DTCOriginType origin,
                                                          boolean* DtcStatusIsValid);

// ---- DTC filter (Dem_DtcFilter) ----------------------------------------------------
// DTC id iterators: 0 no filter, past the last DTC when done.
typedef struct {
  boolean isNewFilterCriteria;
  uint8 DTCStatusMask;
  Dem_DTCKindType DTCKind;
  Dem_DTCFormatType DTCFormat;
  Dem_DTCOriginType DTCOrigin;
  uint8 FilterWithSeverity;
  uint8 DTCSeverityMask;
  uint8 FilterForFaultDetectionCounter;
  uint16 numberOfMatchingDTCs;
  Dem_DtcIdType searchIt;
  Dem_DtcIdType retrieveIt;
} Dem_DTCFilterState;
#define DEM_DTCFILTER_MATCHING_WORDS ((DEM_CFG_DTCID_ARRAYLENGTH + 31u) / 32u)
extern Dem_DTCFilterState Dem_DTCFilter;
extern uint32 Dem_DTCFilterMatching[DEM_DTCFILTER_MATCHING_WORDS];
void Dem_DtcFilterInit(void);
boolean Dem_DTCFilterMatches(Dem_DtcIdType dtcId);
void Dem_DTCFilterMainFunction(void);

// ---- event buffer and distributor (Dem_EvBuff) ----------------------------------
// Captures the event's extended data and freeze frame into a 34-byte buffer.
void Dem_EvBuffEnvCaptureData(Dem_EventIdType id, uint8* buffer, uint16 size);
Dem_EvBuffEvent* Dem_EvBuffGetEvent(uint8* locationIndex);
void Dem_EvBuffRemoveEvent(uint8 locationIndex);
void Dem_EvBuffClear(Dem_EventIdType id);
boolean Dem_EvBuffIsEventPending(Dem_EventIdType id);
void Dem_EvBuffRemovePrestored(Dem_EventIdType id);
void Dem_EvBuffRemoveAllPrestored(void);
void Dem_EvBuffDistributorMainFunction(void);

// ---- DTC groups, DTC setting, DTC state manager (Dem_DtcSetting) --------------------
uint8 Dem_DtcGroupIdFromDtcGroupCode(Dem_DTCGroupType code);
// The DTC id range of a group; FALSE (with an error) for an invalid group id.
boolean Dem_DtcIdListIteratorNewFromDtcGroup(Dem_DtcIdType* first, Dem_DtcIdType* last, uint8 groupId);
void Dem_DtcSetDTCSetting(Dem_DtcIdType dtcId, boolean disable);
boolean Dem_DtcIsDTCSettingEnabled(Dem_DtcIdType dtcId);
boolean Dem_DtcIsFaulty(Dem_DtcIdType dtcId);
void Dem_DtcStateManagerReport(const Dem_EvBuffEvent* entry);
void Dem_DtcStateManagerMainFunction(void);

// ---- event memory (Dem_EvMem, Dem_EvMemUpdate) ------------------------------
#define DEM_EVMEM_LOCATIONS 8u
#define DEM_EVMEM_MEMORIES 2u
#define DEM_EVMEM_MEMID_PRIMARY 0u
#define DEM_EVMEM_MEMID_MIRROR 1u
#define DEM_EVMEM_INVALID_LOCID 0xFFFFu
// Status word of a record.
#define DEM_EVMEM_STSMASK_TESTFAILED 0x0001u
#define DEM_EVMEM_STSMASK_TESTFAILED_TFC 0x0002u
#define DEM_EVMEM_STSMASK_PENDING 0x0004u
#define DEM_EVMEM_STSMASK_CONFIRMED 0x0008u
#define DEM_EVMEM_STSMASK_STICKY_TFC 0x0010u
#define DEM_EVMEM_STSMASK_TESTFAILED_SLC 0x0040u
#define DEM_EVMEM_STSMASK_DELETED 0x0080u
#define DEM_EVMEM_STSMASK_AGED 0x0400u
#define DEM_EVMEM_STSMASK_THRESHOLD_REACHED 0x0800u
#define DEM_EVMEM_STSMASK_USED 0x1000u
// Write status of one change.
#define DEM_EVMEM_WRITEMASK_DATA 0x01u
#define DEM_EVMEM_WRITEMASK_ENVDATA 0x02u
#define DEM_EVMEM_WRITEMASK_CLEAR 0x04u
#define DEM_EVMEM_WRITEMASK_OCCCOUNTER 0x08u
// Status actions carried into the event's status byte.
#define DEM_EVMEM_ACTION_CONFIRMED 1u
#define DEM_EVMEM_ACTION_DISPLACED 2u
#define DEM_EVMEM_ACTION_AGED 3u
#define DEM_EVMEM_ACTION_NONE 4u
#define DEM_EVMEM_ACTION_PENDING_SET 5u
#define DEM_EVMEM_ACTION_PENDING_CLEARED 6u
#define DEM_EVMEM_ACTION_IMMEDIATE_AGING 7u
#define DEM_EVMEM_ACTION_CONFIRMED_AGED 8u
// Environmental-data triggers.
#define DEM_TRIGGER_TESTFAILED 0x01u
#define DEM_TRIGGER_PENDING 0x02u
#define DEM_TRIGGER_CONFIRMED 0x04u
#define DEM_TRIGGER_UNROBUST 0x08u
#define DEM_TRIGGER_PASSED 0x10u
// Occurrence-time entries of the general data.
#define DEM_FIRST_FAILED_DTC 1u
#define DEM_MOST_RECENT_FAILED_DTC 2u
#define DEM_FIRST_DET_CONFIRMED_DTC 3u
#define DEM_MOST_REC_DET_CONFIRMED_DTC 4u

extern Dem_EvMemEventMemoryType Dem_EvMemEventMemory[DEM_EVMEM_LOCATIONS];
extern boolean Dem_EvMemIsLocked;
extern Dem_GenericNvDataType Dem_GenericNvData;

inline boolean Dem_EvMemIsEmpty(uint16 st) {
  return (st & (DEM_EVMEM_STSMASK_USED | DEM_EVMEM_STSMASK_DELETED)) == 0u;
}
inline boolean Dem_EvMemIsStored(uint16 st) {
  return (st & (DEM_EVMEM_STSMASK_USED | DEM_EVMEM_STSMASK_DELETED)) == DEM_EVMEM_STSMASK_USED;
}
inline boolean Dem_EvMemIsEdgeTrigger(uint16 oldSt, uint16 newSt, uint16 mask) {
  return ((oldSt ^ newSt) & mask) != 0u;
}
inline boolean Dem_EvMemIsMemIdValid(uint16 memId) { return memId < DEM_EVMEM_MEMORIES; }
inline boolean Dem_EvMemIsEventMemLocIdValid(uint16 loc) { return loc < DEM_EVMEM_LOCATIONS; }
inline boolean Dem_EvMemIsOriginPrimary(uint16 loc) { return loc < 5u; }
inline boolean Dem_EvMemIsOriginMirror(uint16 loc) { return loc >= 5u && loc < DEM_EVMEM_LOCATIONS; }
// First and end location of a memory (ascending).
uint16 Dem_EvMemGetLocIdStart(uint16 memId);
uint16 Dem_EvMemGetLocIdEnd(uint16 memId);
uint16 Dem_EvMemGetEventMemId(uint16 loc);
uint8 Dem_EvMemGetNvmIdFromLocId(uint16 loc);
inline uint16 Dem_EvMemGetEventMemStatus(uint16 loc) { return Dem_EvMemEventMemory[loc].Hdr.Data.Status; }
inline Dem_EventIdType Dem_EvMemGetEventMemEventId(uint16 loc) { return Dem_EvMemEventMemory[loc].Hdr.Data.EventId; }
inline uint8* Dem_EvMemGetEventMemData(uint16 loc) { return Dem_EvMemEventMemory[loc].Data; }
// Same DTC; FALSE for an id outside the event table (a record read from
// NVRAM may carry one).
boolean Dem_EvMemIsEqualEvent(Dem_EventIdType a, Dem_EventIdType b);
uint32 Dem_EvMemGetNewEventMemoryTimeId(uint16 memId);
uint16 Dem_EvMemGetEventMemoryLocIdOfEvent(Dem_EventIdType id, uint16 memId);
uint16 Dem_EvMemGetEventMemoryLocIdOfDtcWithVisibility(Dem_DtcIdType dtcId, uint16 memId, boolean ShadowEntriesVisible);
Std_ReturnType Dem_EvMemGetReaderCopyOfEvent(Dem_EvMemEventMemoryType* ReaderCopy, Dem_EventIdType id, uint16 memId);
uint16 Dem_EvMemGetEventMemoryStatusOfDtc(Dem_DtcIdType dtcId, uint16 memId);
uint16 Dem_EvMemGetEventMemoryStatusOfEvent(Dem_EventIdType id, uint16 memId);
uint8 Dem_EvMemGetPrioOfLocation(uint16 loc);
void Dem_EvMemNvMReadEventMemoryInit(uint16 loc);
void Dem_EvMemInit(void);
void Dem_EvMemInitCausality(void);
uint16 Dem_EvMemGetEventMemoryStorageLocation(Dem_EventIdType id, uint8 eventType, uint16 memId,
                                              boolean isDisplacementSupported, uint8 displacementStrategy);
uint16 Dem_EvMemGetEventMemoryDisplacementLocation(Dem_EventIdType id, uint8 eventType, uint16 memId);
uint16 Dem_EvMemGetEventMemoryDisplacementLocationFIFO(Dem_EventIdType id, uint8 eventType, uint16 memId);
void Dem_EvMemCopyToMirrorMemory(uint16 loc);
void Dem_EvMemForceClearEventMemoryLocation(uint16 loc, uint16 writeSts, uint8 action);
void Dem_EvMemClearEvent(Dem_EventIdType id, uint16 memId);
void Dem_EvMemEraseEventMemory(uint16 memId);
void Dem_EvMemSetStatusWithNotifications(uint16 loc, uint16 statusNew, uint16 writeSts, uint8 action);
void Dem_EvMemEventMemoryWriteNotification(uint16 loc, uint16 writeSts);
void Dem_EvMemSetStatusNotification(uint16 loc, Dem_EventIdType id, uint8 action);
void Dem_EvMemClearOldEventStatusNotification(uint16 loc, Dem_EventIdType idOld, uint16 statusOld);
// General data: occurrence-time DTCs and overflow flags.
void Dem_EvMemGenReportConfirmedEvent(Dem_EventIdType id, uint16 memId);
void Dem_EvMemGenReportEventMemoryOverflowByOrigin(Dem_DTCOriginType origin);
void Dem_EvMemGenInitEventMemoryGen(void);

// ---- environmental data (Dem_Env) --------------------------------------------------
typedef struct {
  Dem_TriggerType currentTrigger;
  Dem_TriggerType storedTrigger;
  Dem_TriggerType matchingTrigger;
} Dem_EnvTriggerParamType;
#define DEM_ENV_RECORD_OK 0u
#define DEM_ENV_RECORD_WRONG_NUMBER 4u
#define DEM_ENV_RECORD_WRONG_SIZE 5u
inline boolean Dem_EnvHasExtendedData(Dem_EventIdType id) { return Dem_Cfg_EnvEventId2EnvData[id].extDataId != 0u; }
inline boolean Dem_EnvHasFreezeFrame(Dem_EventIdType id) { return Dem_Cfg_EnvEventId2EnvData[id].freezeFrameId != 0u; }
uint16 Dem_EnvGetRawSizeOfED(Dem_EventIdType id);
uint16 Dem_EnvGetRawSizeOfFF(Dem_EventIdType id);
void Dem_EnvCaptureForDisturbanceMemory(Dem_EventIdType id, uint8* dest, uint16 destSize);
void Dem_EnvCopyRawED(Dem_EventIdType id, uint8* dest, uint16 destSize, const uint8* src,
                      Dem_EnvTriggerParamType* triggerParam);
void Dem_EnvCopyRawFF(Dem_EventIdType id, uint8* dest, uint16 destSize, uint8 ffIndex, const uint8* src);
// UDS forms: results DEM_ENV_RECORD_*; *size is the room on entry and the
// bytes written on success. src is the record's data, rec the record.
uint8 Dem_EnvRetrieveEDR(Dem_EventIdType id, uint8 recordNumber, uint8* dest, uint16* size, const uint8* src,
                         const Dem_EvMemEventMemoryType* rec);
uint8 Dem_EnvRetrieveFF(Dem_EventIdType id, uint8* dest, uint16* size, uint8 ffIndex, const uint8* src,
                        const Dem_EvMemEventMemoryType* rec);
Std_ReturnType Dem_EnvRetrieveRawED(Dem_EventIdType id, uint8* dest, uint16* size, const uint8* src,
                                    const Dem_EvMemEventMemoryType* rec);
boolean Dem_EnvRetrieveRawEDR(Dem_EventIdType id, uint8 recordNumber, uint8* dest, uint16* size, const uint8* src,
                              const Dem_EvMemEventMemoryType* rec);
Std_ReturnType Dem_EnvRetrieveRawFF(Dem_EventIdType id, uint8* dest, uint16* size, uint8 ffIndex, const uint8* src,
                                    const Dem_EvMemEventMemoryType* rec);
boolean Dem_EnvRetrieveRawDid(Dem_EventIdType id, uint16 did, uint8* dest, uint16* size, uint8 ffIndex,
                              const uint8* src, const Dem_EvMemEventMemoryType* rec);
boolean Dem_EnvIsEDRNumberValid(Dem_EventIdType id, uint8 recordNumber, Dem_TriggerType* trigger);
uint8 Dem_EnvGetSizeOfEDR(Dem_EventIdType id, uint8 recordNumber, uint16* size);
uint8 Dem_EnvGetSizeOfED(Dem_EventIdType id, uint16* size);
uint8 Dem_EnvGetSizeOfFF(Dem_EventIdType id, uint16* size);

// ---- readers' copy of one DTC's entry (Dem_EvMemReaders) -----------------------------
typedef struct {
  Dem_DtcIdType DtcId;
  Dem_DTCOriginType DTCOrigin;
  uint8 ReqCounter;
  uint8 DemCounter;
  boolean IsValid;
  Dem_EvMemEventMemoryType EventMemory;
} Dem_EvMemDTCRecordType;
extern Dem_EvMemDTCRecordType Dem_EvMemDTCRecord;
// Position of the snapshot-record filter in the primary memory.
extern uint16 Dem_EvMemFilteredRecordLocId;
extern uint8 Dem_EvMemFilteredRecordFreezeFrameId;
// Makes the requested copy; the event memory's step of the main function.
void Dem_EvMemApiMainFunction(void);
void Dem_EvMemMainFunction(void);

// ---- NVRAM requests (Dem_NvMRequest) ----------------------------------------------
// One byte per request; the NVRAM handling turns them into jobs.
#define DEM_NVM_ID_GENERIC 0u
#define DEM_NVM_INVALID_ID 0xFFu
#define DEM_NVM_REQ_SHUTDOWN 1u
#define DEM_NVM_REQ_IMMEDIATE 2u
#define DEM_NVM_REQ_CLEAR 3u
#define DEM_NVM_BLOCKSTATUS_WRITE_SHUTDOWN 0x01u
#define DEM_NVM_BLOCKSTATUS_WRITE_IMMEDIATE 0x02u
#define DEM_NVM_BLOCKSTATUS_CLEAR_WRITE 0x08u
#define DEM_NVM_BLOCKSTATUS_CLEAR_INVALIDATE 0x10u
extern uint8 Dem_NvMBlockStatusDoubleBuffer[DEM_CFG_NVM_BLOCKS][5];
void Dem_NvMWriteBlockOnShutdown(uint8 index);
void Dem_NvMWriteBlockImmediate(uint8 index);
void Dem_NvMClearBlockByWrite(uint8 index);
void Dem_NvMClearBlockByInvalidate(uint8 index);
// The NVRAM manager's result of the block; NVM_REQ_NOT_OK when it cannot say.
NvM_RequestResultType Dem_NvmGetStatus(uint8 index);
#define DEM_NVM_BLOCKSTATUS_IMMEDIATE_RUNNING 0x04u
#define DEM_NVM_BLOCKSTATUS_CLEAR_RUNNING 0x20u
#define DEM_NVM_BLOCKSTATUS_EXCLUDED 0x40u
// Indices 0 (general data) to 8 (record locations 0 to 7) are written
// through a storage buffer; 9 disturbance memory, 10 status bytes, 11
// indicator attributes are written from their RAM.
#define DEM_NVM_LAST_BUFFERED_ID 8u
#define DEM_NVM_ID_DISTMEM 9u
#define DEM_NVM_ID_EVENT_STATUS 10u
#define DEM_NVM_ID_INDICATOR 11u
#define DEM_NVM_STORAGE_BUFFERS 2u
#define DEM_NVM_STORAGE_BUFFER_SIZE 48u
#define DEM_SID_NVMSTORAGEBUFFER 0xD3u
#define DEM_E_NVM_TRIGGER 0x50u
// A snapshot of a block's RAM handed to an immediate write.
struct Dem_NvMStorageBufferType {
  uint8 id;
  uint8 data[DEM_NVM_STORAGE_BUFFER_SIZE];
  boolean busy;
};
extern Dem_NvMStorageBufferType Dem_NvMStorageBuffer[DEM_NVM_STORAGE_BUFFERS];
// A clear job ended NOT_OK since the clear of DTCs last reset it.
extern boolean Dem_NvMAnyClearFailed;
// Where the main function continues among indices 0 to 8.
extern uint8 Dem_NvMLastIndexPreviousMain;
boolean Dem_NvMIsInvalidateAllNVMBlocksRequested(void);
boolean Dem_NvMIsClearPending(void);
boolean Dem_NvMIsBlockClearPending(uint8 index);
boolean Dem_NvMIsImmediatePending(void);
boolean Dem_NvMIsBlockAllowedToBeExcluded(uint8 index);
boolean Dem_NvMIsBlockExcluded(uint8 index);
void Dem_NvMInit(void);
// Turns the requests into jobs; last step of the Dem main function.
void Dem_NvMMainFunction(void);
// Hands every block still to be written to the write-all.
void Dem_NvMShutdown(void);

// ---- persisted data: block images, start-up checks (Dem_NvMBlocks) ---------------
// The checks of the persisted data, once, after the read-all has put the
// blocks into RAM: status bytes, indicator attributes, event memory,
// indicator counters, disturbance memory, causality, compaction.
void Dem_InitPersistedData(void);
// Status bytes of a block that did not read back OK become 0x50.
void Dem_EventStatusInitCheckNvM(void);
// Copies a block image with interrupts suspended (data that reports change
// outside the main function); E_OK.
Std_ReturnType Dem_NvMCopyLocked(void* dest, const void* src, uint32 size);
// DTCs by occurrence time: the most recent entries rebuilt from the records.
void Dem_ConsistencyCheckForDTC(void);

// ---- disturbance memory (Dem_DistMem) ---------------------------------------------
#define DEM_DISTMEM_LOCATIONS 16u
#define DEM_DISTMEM_TOP 15u
#define DEM_DISTMEM_EXTDATA_SIZE 6u
#define DEM_DISTMEM_RECORD_SIZE 10u
#define DEM_DISTMEM_TEST_CURRENT 0x01u
#define DEM_DISTMEM_TEST_DISTURBED 0x02u
#define DEM_DISTMEM_UPDATE_EXTDATA 0x04u
// One record; the 16 records are the image of the disturbance-memory block.
typedef struct {
  uint8 disturbanceCtr;
  uint8 extData[DEM_DISTMEM_EXTDATA_SIZE];
  uint8 reserved;
  Dem_EventIdType eventId;
} Dem_DistMemLocationType;
static_assert(sizeof(Dem_DistMemLocationType) == DEM_DISTMEM_RECORD_SIZE, "disturbance record is 10 bytes");
extern Dem_DistMemLocationType Dem_DistMemLocations[DEM_DISTMEM_LOCATIONS];
extern uint8 Dem_DistMemLocationsStatus[DEM_DISTMEM_LOCATIONS];
extern uint8 Dem_DistMemNextEmptyIndex;
extern uint8 Dem_DistMemReadIndex;
extern boolean Dem_DistMemIsLocked;
// The event's record in bits 9 to 12 of its state word; 0 = none.
#define DEM_EVTSTATE_DISTMEM_SHIFT 9u
#define DEM_EVTSTATE_DISTMEM_MASK 0x1E00u
inline uint8 Dem_EvtGetEventsDistMemIndex(Dem_EventIdType id) {
  return static_cast<uint8>((Dem_AllEventsState[id].state & DEM_EVTSTATE_DISTMEM_MASK) >> DEM_EVTSTATE_DISTMEM_SHIFT);
}
inline void Dem_EvtSetEventsDistMemIndex(Dem_EventIdType id, uint8 index) {
  Dem_AllEventsState[id].state = static_cast<uint16>((Dem_AllEventsState[id].state & ~DEM_EVTSTATE_DISTMEM_MASK) |
                                                     ((index << DEM_EVTSTATE_DISTMEM_SHIFT) & DEM_EVTSTATE_DISTMEM_MASK));
}
inline boolean Dem_EvtIsEventStoredInDistMem(Dem_EventIdType id) { return Dem_EvtGetEventsDistMemIndex(id) != 0u; }
void Dem_DistMemMainFunction(void);
void Dem_DistMemInitCheckNvM(void);
// Compaction: records with at least one disturbance packed from 15 down.
void Dem_DistMemInit(void);

// ---- indicators and indicator attributes (Dem_Indicator) ---------------------------
#define DEM_INDICATOR_IDS 3u
#define DEM_INDICATOR_CONTINUOUS 0x01u
#define DEM_INDICATOR_BLINKING 0x02u
#define DEM_INDATTR_API_CONTROL 0x01u
#define DEM_INDATTR_INDICATOR_SHIFT 3u
#define DEM_INDATTR_ON 255u
typedef struct {
  uint16 blinkingCtr;
  uint16 continousCtr;
} Dem_IndicatorStatus;
// One attribute's cycle counters; the 94 pairs are the image of the
// indicator block.
typedef struct {
  uint8 failureCycleCounterVal;
  uint8 healingCycleCounterVal;
} Dem_EvtIndicatorAttributeState;
static_assert(sizeof(Dem_EvtIndicatorAttributeState) == 2u, "attribute state is 2 bytes");
extern Dem_IndicatorStatus Dem_AllIndicatorStatus[DEM_INDICATOR_IDS];
extern Dem_EvtIndicatorAttributeState Dem_AllEventsIndicatorState[DEM_CFG_INDICATOR_ATTRIBUTES];
inline boolean Dem_isIndicatorIdValid(uint8 id) { return id != 0u && id <= 1u; }
boolean Dem_isAnyIndicatorAttribOn(Dem_EventIdType id);
// Clears bit 7 unless requested externally or an attribute is on; caller
// holds the lock.
void Dem_UpdateISO14229WIRStatus(Dem_EventIdType id);
void Dem_IndicatorAttributeInitCheckNvM(void);
void Dem_IndicatorAttributeInit(void);

// ---- clients and the clear state machine (Dem_Client, Dem_ClearDtc) ---------------
void Dem_ClearDtcInit(void);
// Takes the clients' new requests; before the clear state machine.
void Dem_ClientRequestDispatcher_main(void);
void Dem_ClearMainFunction(void);

// ---- component dependencies --------------------------------------------------------
void Dem_NodeSetInitialized(uint16 NodeId, boolean init);
boolean Dem_NodeAreAllFailedFiltered(uint16 NodeId);
void Dem_NodeRecheckOnClear(void);

// ---- hand-overs between the parts (unit tests fake those they leave out) -------
// Event buffer: TRUE when the result was taken for the event memory.
boolean Dem_EvBuffInsert(uint8 eventType, Dem_EventIdType id);
// Warning indicator on a FAILED and off on a PASSED; caller holds the lock.
void Dem_SetIndicatorActivation(Dem_EventIdType id, Dem_UdsStatusByteType isoByteOld, Dem_UdsStatusByteType isoByteNew);
void Dem_SetIndicatorDeActivation(Dem_EventIdType id, Dem_UdsStatusByteType isoByteOld,
                                  Dem_UdsStatusByteType isoByteNew);
// Indicator attributes of a cleared event; caller holds the lock.
void Dem_IndAttribResetOnClear(Dem_EventIdType id);
// DTC setting of the event's DTC.
boolean Dem_IsEventReportingEnabledByDtcSetting(Dem_EventIdType id);
boolean Dem_IsEventStorageEnabledByDtcSetting(Dem_EventIdType id);
// A clear of the event's DTC is pending.
boolean Dem_IsPendingClearEvent(Dem_EventIdType id);
// Disturbance memory.
boolean Dem_DistMemIsReportFailedNecessary(Dem_EventIdType id, Dem_EventStatusType status);
void Dem_DistMemReportFailed(Dem_EventIdType id);
void Dem_DistMemReportPassed(Dem_EventIdType id);
// Environmental data: capture of the extended data and of one freeze frame
// (Dem_Env).
void Dem_EnvCaptureED(Dem_EventIdType id, uint8* dest, uint16 destSize);
void Dem_EnvCaptureFF(Dem_EventIdType id, uint8* dest, uint16 destSize);
// Event memory: a distributed failure, pass or unrobust result (Dem_EvMem*).
void Dem_EvMemSetEventFailed(Dem_EventIdType id, uint16 memId, const uint8* envData);
void Dem_EvMemSetEventPassed(Dem_EventIdType id, uint16 memId, const uint8* envData);
void Dem_EvMemSetEventUnRobust(Dem_EventIdType id, uint16 memId, const uint8* envData);
// Event memory: first and most recent failed DTC, the cycle start of the entries.
void Dem_EvMemGenReportFailedEvent(Dem_EventIdType id);
void Dem_EvMemStartOperationCycle(Dem_OperationCycleList l, uint8 memId);
// Persisted cycle states: read at initialisation, written after each start.
Dem_OperationCycleList Dem_NvGetOperationCycleStates(void);
void Dem_NvSetOperationCycleStates(Dem_OperationCycleList l);
