// Enable conditions: while one of an event's conditions is not fulfilled,
// its reports are not processed; re-fulfilling a condition asks the
// monitors of its events to start again.
#include "Dem_Prv.h"

Dem_EnCoState Dem_EnCoAllStates = {DEM_CFG_ENCO_INITIAL};
Dem_EnCoList Dem_EnCoReEnabledBitMask;

void Dem_EnCoCallbacks(void) {
  if (Dem_EnCoReEnabledBitMask == 0u) {
    return;
  }
  Dem_Lock();
  const Dem_EnCoList reEnabled = Dem_EnCoReEnabledBitMask;
  Dem_EnCoReEnabledBitMask = 0u;
  Dem_Unlock();
  for (Dem_EventIdType id = 1u; id <= DEM_CFG_NUMBER_OF_EVENTS; ++id) {
    const Dem_EnCoList mask = Dem_EvtGetEnableConditions(id);
    if ((mask & reEnabled) != 0u && Dem_EnCoAreAllFulfilled(mask)) {
      Dem_Lock();
      Dem_EvtSetInitMonitoring(id, DEM_INIT_MONITOR_REENABLED);
      Dem_Unlock();
    }
  }
}

extern "C" Std_ReturnType Dem_SetEnableCondition(uint8 EnableConditionID, boolean ConditionFulfilled) {
  if (EnableConditionID >= DEM_CFG_ENABLE_CONDITIONS) {
    Dem_DetReport(DEM_SID_SETENABLECONDITION, DEM_E_WRONG_PARAM);
    return E_NOT_OK;
  }
  const Dem_EnCoList bit = static_cast<Dem_EnCoList>(1u << EnableConditionID);
  Dem_Lock();
  if (ConditionFulfilled) {
    if ((Dem_EnCoAllStates.isActive & bit) == 0u) {
      Dem_EnCoReEnabledBitMask = static_cast<Dem_EnCoList>(Dem_EnCoReEnabledBitMask | bit);
    }
    Dem_EnCoAllStates.isActive = static_cast<Dem_EnCoList>(Dem_EnCoAllStates.isActive | bit);
  } else {
    Dem_EnCoAllStates.isActive = static_cast<Dem_EnCoList>(Dem_EnCoAllStates.isActive & ~bit);
  }
  Dem_Unlock();
  return E_OK;
}
