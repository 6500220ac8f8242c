// The operating states: pre-initialisation (reports are debounced and
// queued), initialisation (queued reports are processed), the main
// function's fixed order of cyclic work, and shutdown (back to queueing,
// changed blocks handed to the write-all).
//
// The first initialisation runs before the NVRAM read-all: the persisted
// data is not in RAM yet, so its checks, the links built from it and the
// disturbance-memory compaction run once the read-all has ended
// (Dem_ReadAllFinished), before the first operation cycle starts. A
// Dem_Init after a shutdown keeps the RAM state as it is.
#include "Dem_Prv.h"
#include "FiM.h"

Dem_OpMoStateType Dem_OpMoState;
boolean Dem_OpMoWasInitialized;
boolean Dem_OpMoPersistedDataChecked;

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
  Dem_NvMInit();
  Dem_OperationCycleInit();
  Dem_ClearDtcInit();
  Dem_DtcFilterInit();
  FiM_DemInit();
  Dem_OperationCyclesMainFunction();
  if (Dem_OpMoWasInitialized) {
    Dem_DistMemInit();
  }
  Dem_ReportErrorStatusDisableQueue();
  Dem_OpMoWasInitialized = TRUE;
  Dem_OpMoState = DEM_OPMO_STATE_INITIALIZED;
}

void Dem_MainFunction(void) {
  if (Dem_OpMoState != DEM_OPMO_STATE_INITIALIZED) {
    return;
  }
  Dem_OperationCyclesMainFunction();
  Dem_ClientRequestDispatcher_main();
  Dem_ClearMainFunction();
  Dem_DebMainFunction();
  Dem_StoCoMainFunction();
  Dem_DtcStateManagerMainFunction();
  Dem_EvBuffDistributorMainFunction();
  Dem_DTCFilterMainFunction();
  Dem_EvMemMainFunction();
  Dem_DistMemMainFunction();
  Dem_NvMMainFunction();
}

void Dem_Shutdown(void) {
  if (Dem_OpMoState != DEM_OPMO_STATE_INITIALIZED) {
    Dem_DetReport(DEM_SID_SHUTDOWN, DEM_E_WRONG_CONFIGURATION);
    return;
  }
  Dem_ReportErrorStatusEnableQueue();
  Dem_OpMoState = DEM_OPMO_STATE_PREINITIALIZED;
  Dem_EvBuffDistributorMainFunction();
  Dem_NvMShutdown();
}

void Dem_ReadAllFinished(void) {
  if (Dem_OpMoState != DEM_OPMO_STATE_INITIALIZED || Dem_OpMoPersistedDataChecked) {
    return;
  }
  Dem_OpMoPersistedDataChecked = TRUE;
  Dem_InitPersistedData();
}

Std_ReturnType Dem_LockAllFailureInfo(void) { return E_NOT_OK; }

}  // extern "C"
