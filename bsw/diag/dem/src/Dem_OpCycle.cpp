// Operation cycles: starts and ends are recorded at once; a start is
// processed in the next main function, for the event memory first and then
// for the status bytes of the cycle's events.
#include "Dem_Prv.h"

Dem_OperationCycleList Dem_OperationCycleStates;
Dem_OperationCycleList Dem_StartOperationCycleCollectedTriggers;

namespace {
// Events handled per interrupt lock while a cycle start is processed.
constexpr uint8 kEventsPerLock = 16u;

// A status change noted under the lock, so that its notification can be raised after the lock is
// released.
struct Change {
  Dem_EventIdType id;
  Dem_UdsStatusByteType oldByte;
  Dem_UdsStatusByteType newByte;
};

void RaiseTriggers(const Change* changes, uint8 count) {
  for (uint8 i = 0u; i < count; ++i) {
    Dem_TriggerOn_EventStatusChange(changes[i].id, changes[i].oldByte, changes[i].newByte, 0u);
  }
}
}  // namespace

void Dem_OperationCycleInit(void) {
  Dem_Lock();
  // Merged with OR instead of assigned, so cycles started before initialisation are kept alongside
  // the persisted ones.
  Dem_OperationCycleStates = static_cast<Dem_OperationCycleList>(Dem_OperationCycleStates | Dem_NvGetOperationCycleStates());
  Dem_Unlock();
}

// Works in batches to bound the time interrupts stay suspended: 40 events would take locks of 16,
// 16 and 8, with the notifications raised between them.
void Dem_EvtAdvanceOperationCycle(Dem_OperationCycleList l) {
  Change changes[kEventsPerLock];
  uint8 count = 0u;
  uint8 visited = 0u;
  Dem_Lock();
  for (Dem_EventIdType id = 1u; id <= DEM_CFG_NUMBER_OF_EVENTS; ++id) {
    if (Dem_isEventAffectedByOperationCycleList(id, l)) {
      // Read before the handlers below, which may change the byte; the notification needs both
      // values.
      const Dem_UdsStatusByteType old = Dem_EvtGetIsoByte(id);
      Dem_EvtSt_HandleNewOperationCycle(id);
      Dem_EvtSetInitMonitoring(id, DEM_INIT_MONITOR_RESTART);
      Dem_EvtRequestResetFailureFilter(id, TRUE);
      Dem_EvtSetLastReportedEvent(id, DEM_EVENT_STATUS_INVALID);
      changes[count++] = Change{id, old, Dem_EvtGetIsoByte(id)};
    }
    // A new failure cycle changes nothing of the status byte.
    if (++visited == kEventsPerLock) {
      // Counts visited events, not only affected ones, so the lock is also released when few
      // events match. As count never exceeds visited, changes cannot overflow.
      Dem_Unlock();
      RaiseTriggers(changes, count);
      count = 0u;
      visited = 0u;
      Dem_Lock();
    }
  }
  Dem_Unlock();
  // Raises what the last, incomplete batch left; count may be 0.
  RaiseTriggers(changes, count);
}

void Dem_OperationCyclesMainFunction(void) {
  if (Dem_StartOperationCycleCollectedTriggers == 0u) {
    Dem_EnCoCallbacks();
    return;
  }
  Dem_Lock();
  // Taking and clearing the triggers under one lock keeps a start reported in between from being
  // lost; a later one waits for the next call.
  const Dem_OperationCycleList started = Dem_StartOperationCycleCollectedTriggers;
  Dem_StartOperationCycleCollectedTriggers = 0u;
  Dem_Unlock();
  Dem_EvMemStartOperationCycle(started, 0u);
  Dem_EvtAdvanceOperationCycle(started);
  Dem_NvSetOperationCycleStates(Dem_OperationCycleStates);
}

extern "C" {

Std_ReturnType Dem_SetOperationCycleState(uint8 OperationCycleId, Dem_OperationCycleStateType CycleState) {
  if (!Dem_IsOperationCycleIdValid(OperationCycleId) ||
      (CycleState != DEM_CYCLE_STATE_START && CycleState != DEM_CYCLE_STATE_END)) {
    Dem_DetReport(DEM_SID_SETOPERATIONCYCLESTATE, DEM_E_WRONG_PARAM);
    return E_NOT_OK;
  }
  // One bit per cycle: id 2 gives 0x04.
  const Dem_OperationCycleList bit = static_cast<Dem_OperationCycleList>(1u << OperationCycleId);
  Dem_Lock();
  if (CycleState == DEM_CYCLE_STATE_START) {
    // Starting a cycle that is already started leaves the state as it is but sets the trigger
    // again, so the start is processed once more.
    Dem_OperationCycleStates = static_cast<Dem_OperationCycleList>(Dem_OperationCycleStates | bit);
    Dem_StartOperationCycleCollectedTriggers =
        static_cast<Dem_OperationCycleList>(Dem_StartOperationCycleCollectedTriggers | bit);
  } else {
    // The collected trigger stays, so a start followed by an end before the next main function is
    // still processed.
    Dem_OperationCycleStates = static_cast<Dem_OperationCycleList>(Dem_OperationCycleStates & ~bit);
  }
  Dem_Unlock();
  return E_OK;
}

// Reports the recorded state, so a start is visible here before the main function has processed
// it.
Std_ReturnType Dem_GetOperationCycleState(uint8 OperationCycleId, Dem_OperationCycleStateType* CycleState) {
  if (CycleState == nullptr) {
    Dem_DetReport(DEM_SID_GETOPERATIONCYCLESTATE, DEM_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  if (!Dem_IsOperationCycleIdValid(OperationCycleId)) {
    Dem_DetReport(DEM_SID_GETOPERATIONCYCLESTATE, DEM_E_WRONG_PARAM);
    return E_NOT_OK;
  }
  *CycleState = Dem_isOperationCycleStarted(OperationCycleId) ? DEM_CYCLE_STATE_START : DEM_CYCLE_STATE_END;
  return E_OK;
}

}  // extern "C"
