// Indicators and indicator attributes. An attribute links an event to an
// indicator; it turns on when the event fails (failure-cycle threshold 0)
// and off at its first recoverable pass (healing-cycle threshold 0). Each
// indicator counts the attributes that request it, per behaviour; its status
// follows from the two counters. Bit 7 of an event's status byte is set while
// one of its attributes is on or a component requests the warning indicator.
#include <cstring>

#include "Dem_Cbk.h"
#include "Dem_Prv.h"

// Turns event results into indicator requests and into the warning bit of the status byte. A
// failure switches the event's attribute on, raises the counters of its indicator and sets the
// bit; a recoverable pass or a clear takes the request back. The attribute states are persisted,
// whereas the counters live in RAM and are rebuilt from the states at initialisation. The counters
// are right only while they move together with an attribute's change between on and off.
// Components can also request the warning bit through a flag in the event state, which leaves the
// counters alone.
Dem_IndicatorStatus Dem_AllIndicatorStatus[DEM_INDICATOR_IDS];
// Indexed by event id minus 1, unlike the status bytes and event states, which use the id itself.
Dem_EvtIndicatorAttributeState Dem_AllEventsIndicatorState[DEM_CFG_INDICATOR_ATTRIBUTES];

namespace {
constexpr uint8 kSidGetIndicatorStatus = 0x29u;
constexpr uint8 kSidSetWIRStatus = 0x7Au;

// Returns 0 for an invalid id, which IsAttributeValid treats as "no attribute", so callers need no
// id check of their own.
uint8 Attribute(Dem_EventIdType id) {
  return Dem_isEventIdValid(id) ? Dem_AllEventsIndicatorParam[id - 1u] : 0u;
}
// A cycle counter has reached its threshold (both are 0 here, so always).
boolean Reached(uint8 counter, uint8 threshold) { return counter >= threshold; }
// The indicator number is a single bit of the attribute, so only indicators 0 and 1 can be
// expressed.
uint8 IndicatorOf(uint8 attr) { return static_cast<uint8>((attr >> DEM_INDATTR_INDICATOR_SHIFT) & 0x01u); }
// The test for 0 is needed because an empty attribute would otherwise decode as indicator 0.
boolean IsAttributeValid(uint8 attr) { return attr != 0u && Dem_isIndicatorIdValid(IndicatorOf(attr)); }
boolean IsApiControl(uint8 attr) { return (attr & DEM_INDATTR_API_CONTROL) != 0u; }
// Does not check the id: 0 would index in front of the array. Callers test the attribute with
// IsAttributeValid first.
Dem_EvtIndicatorAttributeState& StateOf(Dem_EventIdType id) { return Dem_AllEventsIndicatorState[id - 1u]; }

// The behaviour is a bit mask, so one attribute can raise both counters.
void Dem_IndicatorIncrementBehaviourCounter(uint8 indicator, uint8 behaviour) {
  if ((behaviour & DEM_INDICATOR_CONTINUOUS) != 0u) {
    ++Dem_AllIndicatorStatus[indicator].continousCtr;
  }
  if ((behaviour & DEM_INDICATOR_BLINKING) != 0u) {
    ++Dem_AllIndicatorStatus[indicator].blinkingCtr;
  }
}

// Stops at 0: an unmatched decrement would otherwise wrap the unsigned counter and leave the
// indicator on.
void Dem_IndicatorDecrementBehaviourCounter(uint8 indicator, uint8 behaviour) {
  Dem_IndicatorStatus& s = Dem_AllIndicatorStatus[indicator];
  if ((behaviour & DEM_INDICATOR_CONTINUOUS) != 0u && s.continousCtr > 0u) {
    --s.continousCtr;
  }
  if ((behaviour & DEM_INDICATOR_BLINKING) != 0u && s.blinkingCtr > 0u) {
    --s.blinkingCtr;
  }
}

void SetAttributeState(Dem_EventIdType id, uint8 failure, uint8 healing) {
  Dem_EvtIndicatorAttributeState& st = StateOf(id);
  // The block is marked for writing at shutdown only on a real change, so repeated equal results
  // cause no write request.
  if (st.failureCycleCounterVal != failure || st.healingCycleCounterVal != healing) {
    st.failureCycleCounterVal = failure;
    st.healingCycleCounterVal = healing;
    Dem_NvMWriteBlockOnShutdown(DEM_NVM_ID_INDICATOR);
  }
}

void SetWir(Dem_EventIdType id) {
  Dem_AllEventsStatusByte[id] = static_cast<Dem_UdsStatusByteType>(Dem_AllEventsStatusByte[id] | DEM_UDS_STATUS_WIR);
}

Dem_IndicatorStatusType Dem_EvtGetIndicatorStatus(uint8 indicator) {
  Dem_Lock();
  // Both counters are copied under the lock so that they belong to the same moment; the evaluation
  // then works on the copy.
  const Dem_IndicatorStatus s = Dem_AllIndicatorStatus[indicator];
  Dem_Unlock();
  if (s.blinkingCtr > 0u) {
    return (s.continousCtr > 0u) ? DEM_INDICATOR_BLINK_CONT : DEM_INDICATOR_BLINKING_ON;
  }
  return (s.continousCtr > 0u) ? DEM_INDICATOR_CONTINUOUS_ON : DEM_INDICATOR_OFF;
}
}  // namespace

boolean Dem_isAnyIndicatorAttribOn(Dem_EventIdType id) {
  return IsAttributeValid(Attribute(id)) && StateOf(id).failureCycleCounterVal == DEM_INDATTR_ON;
}

// Only ever clears the bit, and only when neither a component nor the event's attribute still asks
// for it. Setting it is the task of SetWir.
void Dem_UpdateISO14229WIRStatus(Dem_EventIdType id) {
  if ((Dem_AllEventsState[id].state & DEM_EVTSTATE_WIR_EXTERN) == 0u && !Dem_isAnyIndicatorAttribOn(id)) {
    Dem_AllEventsStatusByte[id] = static_cast<Dem_UdsStatusByteType>(Dem_AllEventsStatusByte[id] & ~DEM_UDS_STATUS_WIR);
  }
}

void Dem_SetIndicatorActivation(Dem_EventIdType id, Dem_UdsStatusByteType, Dem_UdsStatusByteType) {
  const uint8 attr = Attribute(id);
  if (!IsAttributeValid(attr) || IsApiControl(attr)) {
    return;
  }
  uint8 failure = StateOf(id).failureCycleCounterVal;
  // Counts only the change from off to on. A second failure finds the attribute on and skips this,
  // so one event holds at most one request on its indicator.
  if (failure != DEM_INDATTR_ON && Reached(failure, DEM_CFG_INDICATOR_FAILURE_THRESHOLD)) {
    Dem_IndicatorIncrementBehaviourCounter(IndicatorOf(attr), DEM_CFG_INDICATOR_BEHAVIOUR);
    failure = DEM_INDATTR_ON;
  }
  // Each failure also restarts healing by setting that counter back to 0.
  SetAttributeState(id, failure, 0u);
  if (failure == DEM_INDATTR_ON) {
    SetWir(id);
  }
}

void Dem_SetIndicatorDeActivation(Dem_EventIdType id, Dem_UdsStatusByteType, Dem_UdsStatusByteType) {
  const uint8 attr = Attribute(id);
  if (!IsAttributeValid(attr) || IsApiControl(attr)) {
    return;
  }
  const Dem_EvtIndicatorAttributeState st = StateOf(id);
  // An attribute that is already off must not be decremented again, as that would take away
  // another event's request.
  if (st.failureCycleCounterVal == DEM_INDATTR_ON && Reached(st.healingCycleCounterVal, DEM_CFG_INDICATOR_HEALING_THRESHOLD)) {
    Dem_IndicatorDecrementBehaviourCounter(IndicatorOf(attr), DEM_CFG_INDICATOR_BEHAVIOUR);
    SetAttributeState(id, 0u, 0u);
  }
  // Has to follow the state change, because it looks at the attribute to decide. It also runs when
  // the attribute was off, which removes a warning bit that nothing requests any longer.
  Dem_UpdateISO14229WIRStatus(id);
}

// Leaves the status byte alone: Dem_ClearEvent has already rewritten it and holds the lock. Unlike
// activation and deactivation, it also resets attributes under API control.
void Dem_IndAttribResetOnClear(Dem_EventIdType id) {
  const uint8 attr = Attribute(id);
  if (!IsAttributeValid(attr)) {
    return;
  }
  // The old state tells whether this event was counted, so it is evaluated before the reset below.
  if (StateOf(id).failureCycleCounterVal == DEM_INDATTR_ON) {
    Dem_IndicatorDecrementBehaviourCounter(IndicatorOf(attr), DEM_CFG_INDICATOR_BEHAVIOUR);
  }
  SetAttributeState(id, 0u, 0u);
}

// Has to run before Dem_IndicatorAttributeInit, which counts from these states. A requested
// invalidation clears the RAM copy and invalidates the block; a block without a good read result
// is zeroed and written anew at shutdown.
void Dem_IndicatorAttributeInitCheckNvM(void) {
  if (Dem_NvMIsInvalidateAllNVMBlocksRequested()) {
    std::memset(Dem_AllEventsIndicatorState, 0, sizeof Dem_AllEventsIndicatorState);
    Dem_NvMClearBlockByInvalidate(DEM_NVM_ID_INDICATOR);
  } else if (Dem_NvmGetStatus(DEM_NVM_ID_INDICATOR) != NVM_REQ_OK) {
    std::memset(Dem_AllEventsIndicatorState, 0, sizeof Dem_AllEventsIndicatorState);
    Dem_NvMWriteBlockOnShutdown(DEM_NVM_ID_INDICATOR);
  }
}

void Dem_IndicatorAttributeInit(void) {
  Dem_Lock();
  // Starting from 0 keeps a repeated initialisation from counting twice. If the attributes of
  // events 1 and 4 are on for the same indicator, its counter ends at 2.
  std::memset(Dem_AllIndicatorStatus, 0, sizeof Dem_AllIndicatorStatus);
  for (Dem_EventIdType id = 1u; id <= DEM_CFG_INDICATOR_ATTRIBUTES; ++id) {
    if (Dem_isAnyIndicatorAttribOn(id)) {
      Dem_IndicatorIncrementBehaviourCounter(IndicatorOf(Attribute(id)), DEM_CFG_INDICATOR_BEHAVIOUR);
    }
  }
  Dem_Unlock();
}

extern "C" {

Std_ReturnType Dem_GetIndicatorStatus(uint8 IndicatorId, Dem_IndicatorStatusType* IndicatorStatus) {
  if (Dem_OpMoState != DEM_OPMO_STATE_INITIALIZED) {
    Dem_DetReport(kSidGetIndicatorStatus, DEM_E_UNINIT);
    return E_NOT_OK;
  }
  if (IndicatorStatus == nullptr) {
    Dem_DetReport(kSidGetIndicatorStatus, DEM_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  if (!Dem_isIndicatorIdValid(IndicatorId)) {
    Dem_DetReport(kSidGetIndicatorStatus, DEM_E_WRONG_PARAM);
    return E_NOT_OK;
  }
  *IndicatorStatus = Dem_EvtGetIndicatorStatus(IndicatorId);
  return E_OK;
}

Std_ReturnType Dem_SetIndicatorStatusForEvent(Dem_EventIdType EventId, uint8 IndicatorId, uint8 IndicatorActivation) {
  if (!Dem_isIndicatorIdValid(IndicatorId) || !Dem_isEventIdValid(EventId)) {
    return E_NOT_OK;
  }
  Std_ReturnType result = E_NOT_OK;
  const uint8 attr = Attribute(EventId);
  Dem_Lock();
  const Dem_UdsStatusByteType old = Dem_EvtGetIsoByte(EventId);
  if (IsAttributeValid(attr) && IndicatorOf(attr) == IndicatorId && IsApiControl(attr)) {
    // No attribute of this ECU is under API control.
    if (IndicatorActivation == 1u) {
      SetAttributeState(EventId, DEM_INDATTR_ON, 0u);
      Dem_IndicatorIncrementBehaviourCounter(IndicatorId, DEM_CFG_INDICATOR_BEHAVIOUR);
    } else {
      SetAttributeState(EventId, 0u, 255u);
      Dem_IndicatorDecrementBehaviourCounter(IndicatorId, DEM_CFG_INDICATOR_BEHAVIOUR);
    }
    result = E_OK;
  }
  // The warning bit follows the requested activation even if no attribute matched and the result
  // stays E_NOT_OK.
  if (IndicatorActivation != 0u) {
    SetWir(EventId);
  } else {
    Dem_UpdateISO14229WIRStatus(EventId);
  }
  // Read before the unlock so that the notification describes exactly this change; the callback
  // itself runs after it.
  const Dem_UdsStatusByteType now = Dem_EvtGetIsoByte(EventId);
  Dem_Unlock();
  Dem_TriggerOn_EventStatusChange(EventId, old, now, 0u);
  return result;
}

Std_ReturnType Dem_SetWIRStatus(Dem_EventIdType EventId, boolean WIRStatus) {
  if (Dem_EvtCheckUse(kSidSetWIRStatus, EventId) != E_OK) {
    return E_NOT_OK;
  }
  Std_ReturnType result = E_NOT_OK;
  Dem_Lock();
  const Dem_UdsStatusByteType old = Dem_EvtGetIsoByte(EventId);
  // A suppressed event, one whose reporting is disabled by the DTC setting, or one that does not
  // qualify for the warning indicator is refused and keeps its flag and bit.
  if (!Dem_EvtIsSuppressed(EventId) && Dem_IsEventReportingEnabledByDtcSetting(EventId) &&
      Dem_EvtRequestsWarningIndicator(EventId)) {
    if (WIRStatus) {
      Dem_AllEventsState[EventId].state = static_cast<uint16>(Dem_AllEventsState[EventId].state | DEM_EVTSTATE_WIR_EXTERN);
      SetWir(EventId);
    } else {
      // The flag must go first, since the update below keeps the bit while it is set. The bit also
      // survives if the event's attribute is still on.
      Dem_AllEventsState[EventId].state =
          static_cast<uint16>(Dem_AllEventsState[EventId].state & ~DEM_EVTSTATE_WIR_EXTERN);
      Dem_UpdateISO14229WIRStatus(EventId);
    }
    result = E_OK;
  }
  const Dem_UdsStatusByteType now = Dem_EvtGetIsoByte(EventId);
  Dem_Unlock();
  Dem_TriggerOn_EventStatusChange(EventId, old, now, 0u);
  return result;
}

// Attributes change in the reporting path: both copies are made with
// interrupts suspended.
Std_ReturnType Dem_EventIndicatorReadRamBlockFromNvCallback(void* NvMBuffer) {
  // The array is copied as raw bytes, so its size and layout are the persisted format; a change to
  // the attribute structure changes the NVRAM block.
  return Dem_NvMCopyLocked(Dem_AllEventsIndicatorState, NvMBuffer, sizeof Dem_AllEventsIndicatorState);
}

Std_ReturnType Dem_EventIndicatorWriteRamBlockToNvCallback(void* NvMBuffer) {
  return Dem_NvMCopyLocked(NvMBuffer, Dem_AllEventsIndicatorState, sizeof Dem_AllEventsIndicatorState);
}

}  // extern "C"
