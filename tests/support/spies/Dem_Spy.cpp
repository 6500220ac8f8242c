// Recording double of the diagnostic event manager for tests of its callers:
// reports are ignored, operation-cycle changes and clear requests refused,
// and the rest does nothing.
#include "Dem.h"
#include "Dem_Clear.h"
#include "vecu_Stub.h"

extern "C" const Dem_ConfigType Dem_ConfigAlternativeParameters = {TRUE, TRUE};

VECU_STUB_IGNORE(Dem_ReportErrorStatus, Dem_EventIdType, Dem_EventStatusType)
VECU_STUB_IGNORE(Dem_ReportErrorStatusWithEnvData, Dem_EventIdType, Dem_EventStatusType, Dem_DebugDataType,
                 Dem_DebugDataType)
VECU_STUB_VOID(Dem_MainFunction)
VECU_STUB_IGNORE(Dem_PreInit, const Dem_ConfigType*)
VECU_STUB_VOID(Dem_Init)
VECU_STUB_ANSWER(Std_ReturnType, Dem_SetOperationCycleState, E_NOT_OK, uint8, Dem_OperationCycleStateType)
VECU_STUB_VOID(Dem_Shutdown)
VECU_STUB_VOID(Dem_ReadAllFinished)
// Clearing: no client's request is taken.
VECU_STUB_ANSWER(Dem_ReturnClearDTCType, Dem_ClearDTC, DEM_CLEAR_FAILED, uint32, Dem_DTCFormatType, Dem_DTCOriginType)
VECU_STUB_ANSWER(Dem_ReturnClearDTCType, Dem_DcmCheckClearParameter, DEM_CLEAR_WRONG_DTC, uint32, Dem_DTCFormatType,
                 Dem_DTCOriginType)
VECU_STUB_VOID(Dem_DcmCancelOperation)
VECU_STUB_ANSWER(Dem_ReturnClearDTCType, Dem_J1939DcmClearDTC, DEM_CLEAR_FAILED, Dem_J1939DcmSetClearFilterType, uint8)
