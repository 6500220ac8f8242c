// Stand-in for the diagnostic event manager, for tests of its callers: every
// service answers as an absent module does and records its call.
#include "Dem.h"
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
