// The diagnostic event manager: the services that monitors, the mode
// management, the diagnostic manager and the test layer call.
#pragma once

#include "Dem_Types.h"

// Selects the alternative parameter banks at pre-initialisation.
typedef struct Dem_ConfigType_s {
  // The two flags are independent of each other, so one bank can be switched to its alternative
  // while the other keeps its normal values.
  boolean debouncerAlternativeParameters;
  boolean dtcAlternativeParameters;
} Dem_ConfigType;

// Debouncing state bits of an event.
typedef uint8 Dem_DebouncingStateType;
// Each value is a bit of its own, so a state can hold several at once: finally defective with a
// completed test is 0x02 | 0x08 = 0x0A. Test with a mask, not with equality.
#define DEM_TEMPORARILY_DEFECTIVE 0x01u
#define DEM_FINALLY_DEFECTIVE 0x02u
#define DEM_TEMPORARILY_HEALED 0x04u
#define DEM_TEST_COMPLETE 0x08u

typedef uint8 Dem_DebounceResetStatusType;
// Freeze holds the debounce counter or timer where it stands, while reset puts it back to its
// start. Freeze is 0, so a zeroed variable asks for a freeze.
#define DEM_DEBOUNCE_STATUS_FREEZE 0u
#define DEM_DEBOUNCE_STATUS_RESET 1u

// Last result of an event when none is known.
#define DEM_EVENT_STATUS_INVALID 255u

// The reasons are consecutive numbers, not bits: 3 means re-enabled, not clear together with
// restart. 0 names no reason.
typedef uint8 Dem_InitMonitorReasonType;
#define DEM_INIT_MONITOR_CLEAR 1u
#define DEM_INIT_MONITOR_RESTART 2u
#define DEM_INIT_MONITOR_REENABLED 3u

typedef uint16 Dem_ComponentIdType;

// Indicators: 0 off, 1 continuous, 2 blinking, 3 blinking and continuous.
typedef uint8 Dem_IndicatorStatusType;
#define DEM_INDICATOR_OFF 0u
#define DEM_INDICATOR_CONTINUOUS_ON 1u
#define DEM_INDICATOR_BLINKING_ON 2u
// Numerically the union of the two lamp modes: 1 | 2 = 3.
#define DEM_INDICATOR_BLINK_CONT 3u

// DTCs by occurrence time.
typedef uint8 Dem_DTCRequestType;
#define DEM_FIRST_FAILED_DTC_REQ 1u
#define DEM_MOST_RECENT_FAILED_DTC_REQ 2u
#define DEM_FIRST_DET_CONFIRMED_DTC_REQ 3u
#define DEM_MOST_REC_DET_CONFIRMED_DTC_REQ 4u
typedef uint8 Dem_ReturnGetDTCByOccurrenceTimeType;
// Compare with DEM_OCCURR_OK, not with E_NOT_OK: that is 1 and would match a wrong DTC kind but
// miss DEM_OCCURR_FAILED, which is 2.
#define DEM_OCCURR_OK 0u
#define DEM_OCCURR_WRONG_DTCKIND 1u
#define DEM_OCCURR_FAILED 2u

// DTC groups and the DTC setting switched by ControlDTCSetting.
typedef uint32 Dem_DTCGroupType;
typedef uint8 Dem_ReturnControlDTCSettingType;
#define DEM_CONTROL_DTC_SETTING_OK 0u
// The refusal is 2, not 1, so a check against E_NOT_OK would miss it. Test for a result other than
// DEM_CONTROL_DTC_SETTING_OK.
#define DEM_CONTROL_DTC_WRONG_DTCGROUP 2u

extern "C" {
// The alternative parameters this ECU starts with.
extern const Dem_ConfigType Dem_ConfigAlternativeParameters;

// Start-up, cyclic work and shutdown.
void Dem_PreInit(const Dem_ConfigType* ConfigPtr);
void Dem_Init(void);
// Time-based debouncing counts in calls of this function, so its period scales those times: a
// threshold of 50 takes 500 ms at a 10 ms period and one second at 20 ms.
void Dem_MainFunction(void);
void Dem_Shutdown(void);
Std_ReturnType Dem_LockAllFailureInfo(void);
// Checks and links the persisted data once the NVRAM read-all has ended.
void Dem_ReadAllFinished(void);

// Reports of monitors: basic software and software components.
void Dem_ReportErrorStatus(Dem_EventIdType EventId, Dem_EventStatusType EventStatus);
void Dem_ReportErrorStatusWithEnvData(Dem_EventIdType EventId, Dem_EventStatusType EventStatus,
                                      Dem_DebugDataType debug0, Dem_DebugDataType debug1);
// Unlike the two void reports above, this one returns a result, so the caller can notice a report
// that was not accepted.
Std_ReturnType Dem_SetEventStatus(Dem_EventIdType EventId, Dem_EventStatusType EventStatus);
Std_ReturnType Dem_SetEventStatusWithEnvData(Dem_EventIdType EventId, Dem_EventStatusType EventStatus,
                                             Dem_DebugDataType debug0, Dem_DebugDataType debug1);
Std_ReturnType Dem_ResetEventStatus(Dem_EventIdType EventId);

// Event availability and suppression (suppression is not supported).
Std_ReturnType Dem_SetEventAvailable(Dem_EventIdType EventId, boolean AvailableStatus);
Std_ReturnType Dem_SetEventSuppression(Dem_EventIdType EventId, boolean SuppressionStatus);
Std_ReturnType Dem_SetEventSuppressionByDTC(uint32 DTC, Dem_DTCFormatType DTCFormat, boolean SuppressionStatus);
Std_ReturnType Dem_GetEventAvailable(Dem_EventIdType EventId, boolean* AvailableStatus);

// Event status.
Std_ReturnType Dem_GetEventStatus(Dem_EventIdType EventId, Dem_UdsStatusByteType* EventStatusExtended);
// Each _GeneralEvtInfo function has the same parameters and return type as its namesake without
// the suffix, so the compiler does not notice when one is taken for the other.
Std_ReturnType Dem_GetEventStatus_GeneralEvtInfo(Dem_EventIdType EventId, Dem_UdsStatusByteType* EventStatusExtended);
// The answer comes through the pointer, while the return value only tells whether the query
// worked. Read EventFailed only after E_OK.
Std_ReturnType Dem_GetEventFailed(Dem_EventIdType EventId, boolean* EventFailed);
Std_ReturnType Dem_GetEventFailed_GeneralEvtInfo(Dem_EventIdType EventId, boolean* EventFailed);
Std_ReturnType Dem_GetEventTested(Dem_EventIdType EventId, boolean* EventTested);
Std_ReturnType Dem_GetEventTested_GeneralEvtInfo(Dem_EventIdType EventId, boolean* EventTested);
// The status is the return value itself, with no separate error code, so compare it with
// DEM_EVENT_STATUS_INVALID before using it.
Dem_EventStatusType Dem_EvtGetLastReportedEventStatus(Dem_EventIdType EventId);
Std_ReturnType Dem_OverwriteWIRStatus(Dem_EventIdType EventId, boolean WIRStatus);
// The return value is the answer, not an error code. TRUE has the same number as E_NOT_OK, so a
// comparison with E_OK would turn the meaning round.
boolean Dem_IsInitMonitorForEventRequested(Dem_EventIdType EventId, Dem_InitMonitorReasonType* InitMonitorReason);
Std_ReturnType Dem_IsAnyInitMonitorForEventRequested(uint16* localCounter, boolean* modified);
boolean Dem_GetEventFdcThresholdReached(Dem_EventIdType EventId);
boolean Dem_GetEventSuspicious(Dem_EventIdType EventId);
boolean Dem_GetHistoryStatus(Dem_EventIdType EventId);
void Dem_AllowHistoryStatus(Dem_EventIdType EventId, boolean Allowed);
void Dem_SetHistoryStatus(Dem_EventIdType EventId, boolean HistoryStatus);
Std_ReturnType Dem_GetEventCategory(Dem_EventIdType EventId, uint8* EventCategory);
Std_ReturnType Dem_GetDtcKindOfEvent(Dem_EventIdType EventId, Dem_DTCKindType* DtcKind);
Std_ReturnType Dem_EvtResetIsoByteCallback(void);

// Debouncing and the fault detection counter.
Std_ReturnType Dem_GetFaultDetectionCounter(Dem_EventIdType EventId, sint8* FaultDetectionCounter);
// The fault detection counter runs from -128 (passed) to 127 (failed). Debounce thresholds are
// sint16, so a raw count, of say 1000, does not fit here unscaled.
Std_ReturnType Dem_GetFaultDetectionCounter_GeneralEvtInfo(Dem_EventIdType EventId, sint8* FaultDetectionCounter);
Std_ReturnType Dem_GetDebouncingOfEvent(Dem_EventIdType EventId, Dem_DebouncingStateType* DebouncingState);
Std_ReturnType Dem_GetDebouncingOfEvent_GeneralEvtInfo(Dem_EventIdType EventId,
                                                        Dem_DebouncingStateType* DebouncingState);
Std_ReturnType Dem_ResetEventDebounceStatus(Dem_EventIdType EventId, Dem_DebounceResetStatusType DebounceResetStatus);
Std_ReturnType Dem_ManipulateEventDebounceStatus(Dem_EventIdType EventId, Dem_DebugDataType debug0,
                                                 Dem_DebugDataType debug1, sint16 manipulationValue);
void Dem_DebSwitchToAlternativeParameters(void);
Std_ReturnType Dem_DebSwitchToParameters(uint8 CounterParamSetId);

// Enable and storage conditions.
Std_ReturnType Dem_SetEnableCondition(uint8 EnableConditionID, boolean ConditionFulfilled);
// An unfulfilled enable condition keeps reports from being processed, whereas an unfulfilled
// storage condition only keeps the event out of the event memory. An event's mask has eight bits,
// which limits the storage conditions it can depend on.
Std_ReturnType Dem_SetStorageCondition(uint8 StorageConditionID, boolean ConditionFulfilled);
Std_ReturnType Dem_GetStorageCondition(uint8 StorageConditionID, boolean* ConditionFulfilled);

// Operation cycles.
Std_ReturnType Dem_SetOperationCycleState(uint8 OperationCycleId, Dem_OperationCycleStateType CycleState);
Std_ReturnType Dem_GetOperationCycleState(uint8 OperationCycleId, Dem_OperationCycleStateType* CycleState);

// DTCs and their attributes.
Std_ReturnType Dem_GetDTCOfEvent(Dem_EventIdType EventId, Dem_DTCFormatType DTCFormat, uint32* DTCOfEvent);
Std_ReturnType Dem_GetDTCOfEvent_GeneralEvtInfo(Dem_EventIdType EventId, Dem_DTCFormatType DTCFormat,
                                                uint32* DTCOfEvent);
Std_ReturnType Dem_GetSeverityOfDTC(uint32 DTC, uint8* DTCSeverity);
Std_ReturnType Dem_GetFunctionalUnitOfDTC(uint32 DTC, uint8* DTCFunctionalUnit);
uint8 Dem_GetTranslationType(void);
// A bit clear in this mask is a status bit the ECU does not support: with a mask of 0x7F, a status
// of 0x89 reads as 0x09.
Std_ReturnType Dem_GetDTCStatusAvailabilityMask(uint8* DTCStatusMask);
Std_ReturnType Dem_SetDTCSuppression(uint32 DTC, Dem_DTCFormatType DTCFormat, boolean SuppressionStatus);
// The configuration can map several events to one DTC, so this need not equal the counter of one
// particular event.
Std_ReturnType Dem_GetDtcFaultDetectionCounter(uint32 DTC, sint8* FaultDetectionCounter);

// Component dependencies: this ECU has no component graph.
Std_ReturnType Dem_GetComponentFailed(Dem_ComponentIdType ComponentId, boolean* ComponentFailed);
Std_ReturnType Dem_GetComponentFailedItself(Dem_ComponentIdType ComponentId, boolean* ComponentFailed);
Std_ReturnType Dem_GetComponentSuspicious(Dem_ComponentIdType ComponentId, boolean* ComponentSuspicious);
Std_ReturnType Dem_GetComponentSuspiciousItself(Dem_ComponentIdType ComponentId, boolean* ComponentSuspicious);
Std_ReturnType Dem_GetComponentUsable(Dem_ComponentIdType ComponentId, boolean* ComponentUsable);
Std_ReturnType Dem_GetComponentRestrictedUsable(Dem_ComponentIdType ComponentId, boolean* ComponentUsable);
Std_ReturnType Dem_GetComponentInitialized(Dem_ComponentIdType ComponentId, boolean* ComponentInitialized);
Std_ReturnType Dem_GetComponentAvailable(Dem_ComponentIdType ComponentId, boolean* ComponentAvailable);
Std_ReturnType Dem_GetComponentAreAncestorsInitialized(Dem_ComponentIdType ComponentId, boolean* AncestorsInitialized);

// DTC setting (ControlDTCSetting); the kind is not evaluated.
Dem_ReturnControlDTCSettingType Dem_DisableDTCSetting(Dem_DTCGroupType DTCGroup, Dem_DTCKindType DTCKind);
// Counterpart of Dem_DisableDTCSetting. The diagnostic manager also switches the setting back on
// by itself when the session no longer allows it off or the project rule refuses it.
Dem_ReturnControlDTCSettingType Dem_EnableDTCSetting(Dem_DTCGroupType DTCGroup, Dem_DTCKindType DTCKind);

// Event memory: while locked, results and cycle starts leave it unchanged.
Std_ReturnType Dem_LockEventMemory(boolean Lock);
boolean Dem_GetEvMemLock(void);

// DTCs by occurrence time and the overflow flags of the memories.
Dem_ReturnGetDTCByOccurrenceTimeType Dem_GetDTCByOccurrenceTime(Dem_DTCRequestType DTCRequest,
                                                                Dem_DTCKindType DTCKind, uint32* DTC);
// The event memory has eight persisted records (0 to 7), so a further event to be stored can find
// none free.
Std_ReturnType Dem_GetEventMemoryOverflow(Dem_DTCOriginType DTCOrigin, boolean* OverflowIndication);

// Disturbance memory.
Std_ReturnType Dem_ClearDisturbanceMemory(void);
Std_ReturnType Dem_ReadDisturbanceMemory(void);
// BufSize is passed by pointer and may be changed by the call, so set it again before each one.
Std_ReturnType Dem_GetNextDisturbanceData(Dem_EventIdType* EventId, uint8* DestBuffer, uint8* BufSize);
Std_ReturnType Dem_LockDisturbanceMemory(boolean Lock);

// Indicators and the warning-indicator bit.
Std_ReturnType Dem_GetIndicatorStatus(uint8 IndicatorId, Dem_IndicatorStatusType* IndicatorStatus);
// Activation is given per event and indicator, but the status is asked per indicator, so
// withdrawing one event's request need not turn the lamp off.
Std_ReturnType Dem_SetIndicatorStatusForEvent(Dem_EventIdType EventId, uint8 IndicatorId, uint8 IndicatorActivation);
// The warning-indicator bit is bit 7 (0x80) of the UDS status byte.
Std_ReturnType Dem_SetWIRStatus(Dem_EventIdType EventId, boolean WIRStatus);

// Prestored freeze frames.
Std_ReturnType Dem_PrestoreFreezeFrame(Dem_EventIdType EventId);
Std_ReturnType Dem_PrestoreFreezeFrameWithEnvData(Dem_EventIdType EventId, Dem_DebugDataType debug0,
                                                  Dem_DebugDataType debug1);
// Drops a frame captured ahead of the failure, for instance when the monitor passes after all, so
// that outdated data is not stored with a later fault.
Std_ReturnType Dem_ClearPrestoredFreezeFrame(Dem_EventIdType EventId);
}
