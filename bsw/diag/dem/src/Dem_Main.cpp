// The operating states: pre-initialisation (reports are debounced and
// queued), initialisation (queued reports are processed), the main
// function's fixed order of cyclic work, and shutdown (back to queueing).
// The event memory, the persistence, the DTC services and the indicators
// add their steps where the comments say.
#include "Dem_Prv.h"

Dem_OpMoStateType Dem_OpMoState;
boolean Dem_OpMoWasInitialized;

extern "C" {

void Dem_PreInit(const Dem_ConfigType* ConfigPtr) {
  if (Dem_OpMoState != DEM_OPMO_STATE_NOT_INIT) {
    Dem_DetReport(DEM_SID_PREINIT, DEM_E_WRONG_CONFIGURATION);
  }
  Dem_EvtPreInitEvents();
  Dem_PreInitErrorQueue();
  Dem_ReportErrorStatusEnableQueue();
  if (ConfigPtr != nullptr && ConfigPtr->debouncerAlternativeParameters) {
    Dem_DebSwitchToAlternativeParameters();
  }
  Dem_OpMoState = DEM_OPMO_STATE_PREINITIALIZED;
}

void Dem_Init(void) {
  if (Dem_OpMoState != DEM_OPMO_STATE_PREINITIALIZED) {
    Dem_DetReport(DEM_SID_INIT, DEM_E_WRONG_CONFIGURATION);
    return;
  }
  Dem_OperationCycleInit();
  // Clear-of-DTC and DTC filter initialisation; on the first initialisation
  // only, the checks of the persisted status bytes, indicator attributes,
  // event memory and disturbance memory: added with those parts.
  Dem_OperationCyclesMainFunction();
  Dem_ReportErrorStatusDisableQueue();
  Dem_OpMoWasInitialized = TRUE;
  Dem_OpMoState = DEM_OPMO_STATE_INITIALIZED;
}

void Dem_MainFunction(void) {
  if (Dem_OpMoState != DEM_OPMO_STATE_INITIALIZED) {
    return;
  }
  Dem_OperationCyclesMainFunction();
  // Client requests and the clear state machine come here.
  Dem_DebMainFunction();
  Dem_StoCoMainFunction();
  Dem_DtcStateManagerMainFunction();
  Dem_EvBuffDistributorMainFunction();
  // DTC filter, event memory, disturbance memory and NVRAM handling follow,
  // in this order.
}

void Dem_Shutdown(void) {
  if (Dem_OpMoState != DEM_OPMO_STATE_INITIALIZED) {
    Dem_DetReport(DEM_SID_SHUTDOWN, DEM_E_WRONG_CONFIGURATION);
    return;
  }
  Dem_ReportErrorStatusEnableQueue();
  Dem_OpMoState = DEM_OPMO_STATE_PREINITIALIZED;
  Dem_EvBuffDistributorMainFunction();
  // The NVRAM shutdown follows.
}

Std_ReturnType Dem_LockAllFailureInfo(void) { return E_NOT_OK; }

}  // extern "C"
