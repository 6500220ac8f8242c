// Storage conditions: while one of an event's conditions is not fulfilled,
// its failures are not offered to the event memory; the bookkeeping of such
// filtered failures for a replacement event (none is configured).
#include "Dem_Prv.h"

// Each storage condition owns one bit position across all the masks, where a set isActive bit
// means fulfilled. Filtered failures add replacement requests, a good check lets stored conditions
// be requested again, and the main function clears the bookkeeping of fulfilled conditions.
Dem_StoCoState Dem_StoCoAllStates = {DEM_CFG_STOCO_INITIAL, 0u, 0u, 0u};

void Dem_StoCoSetHasFilteredEvent(Dem_StoCoList l) {
  Dem_StoCoState& s = Dem_StoCoAllStates;
  // An unfulfilled condition in l is requested if it has no stored replacement or has a trigger: l
  // 0x03, isActive 0x01 and nothing stored request 0x02. The reporting path calls this with the
  // lock held, so none is taken here.
  s.isReplacementEventRequested = static_cast<Dem_StoCoList>(
      s.isReplacementEventRequested |
      (l & ~s.isActive & (s.hasGoodCheckTrigger | static_cast<Dem_StoCoList>(~s.isReplacementEventStored))));
}

void Dem_StoCoRecheckReplacementStorage(Dem_StoCoList l) {
  Dem_StoCoState& s = Dem_StoCoAllStates;
  const Dem_StoCoList notFulfilled = static_cast<Dem_StoCoList>(l & ~s.isActive);
  // One unfulfilled condition already requested or stored is enough to leave the whole list
  // unrequested.
  if (notFulfilled == 0u || (notFulfilled & (s.isReplacementEventRequested | s.isReplacementEventStored)) != 0u) {
    return;
  }
  s.isReplacementEventRequested = static_cast<Dem_StoCoList>(s.isReplacementEventRequested | notFulfilled);
}

void Dem_StoCoTriggerGoodCheck(void) {
  Dem_Lock();
  // Assigned rather than ORed, so triggers of conditions without a stored replacement are dropped.
  Dem_StoCoAllStates.hasGoodCheckTrigger = Dem_StoCoAllStates.isReplacementEventStored;
  Dem_Unlock();
}

void Dem_StoCoMainFunction(void) {
  for (uint8 c = 0u; c < DEM_CFG_STORAGE_CONDITIONS; ++c) {
    const Dem_StoCoList bit = static_cast<Dem_StoCoList>(1u << c);
    if ((Dem_StoCoAllStates.isActive & bit) != 0u) {
      // Locking per condition changes the three masks together, yet releases the lock between
      // conditions.
      Dem_Lock();
      Dem_StoCoState& s = Dem_StoCoAllStates;
      s.isReplacementEventRequested = static_cast<Dem_StoCoList>(s.isReplacementEventRequested & ~bit);
      s.hasGoodCheckTrigger = static_cast<Dem_StoCoList>(s.hasGoodCheckTrigger & ~bit);
      s.isReplacementEventStored = static_cast<Dem_StoCoList>(s.isReplacementEventStored & ~bit);
      Dem_Unlock();
    }
  }
}

extern "C" {

Std_ReturnType Dem_SetStorageCondition(uint8 StorageConditionID, boolean ConditionFulfilled) {
  if (StorageConditionID >= DEM_CFG_STORAGE_CONDITIONS) {
    Dem_DetReport(DEM_SID_SETSTORAGECONDITION, DEM_E_WRONG_PARAM);
    return E_NOT_OK;
  }
  const Dem_StoCoList bit = static_cast<Dem_StoCoList>(1u << StorageConditionID);
  Dem_Lock();
  // Without the lock, a concurrent change to another condition's bit could be lost. Id 2 touches
  // only 0x04; replacement bookkeeping stays until the main function runs.
  Dem_StoCoAllStates.isActive = static_cast<Dem_StoCoList>(ConditionFulfilled ? (Dem_StoCoAllStates.isActive | bit)
                                                                              : (Dem_StoCoAllStates.isActive & ~bit));
  Dem_Unlock();
  return E_OK;
}

// A null pointer or an id beyond the condition list is refused, not used.
Std_ReturnType Dem_GetStorageCondition(uint8 StorageConditionID, boolean* ConditionFulfilled) {
  if (ConditionFulfilled == nullptr || StorageConditionID >= 8u) {
    return E_NOT_OK;
  }
  *ConditionFulfilled = ((Dem_StoCoAllStates.isActive >> StorageConditionID) & 1u) != 0u;
  return E_OK;
}

}  // extern "C"
