// The diagnostic event manager: the services that other modules call.
#pragma once

#include "Dem_Types.h"

typedef struct Dem_ConfigType_s Dem_ConfigType;

extern "C" {
// A monitor's result for one diagnostic event (0 passed, 1 failed,
// 2 pre-passed, 3 pre-failed); callers rely on nothing it does.
void Dem_ReportErrorStatus(Dem_EventIdType EventId, Dem_EventStatusType EventStatus);
// The same with two environment data bytes stored with the event.
void Dem_ReportErrorStatusWithEnvData(Dem_EventIdType EventId, Dem_EventStatusType EventStatus,
                                      Dem_DebugDataType debug0, Dem_DebugDataType debug1);
// Cyclic work, called from the OS task bodies.
void Dem_MainFunction(void);
// Initialisation and the services other modules call.
void Dem_PreInit(const Dem_ConfigType* ConfigPtr);
void Dem_Init(void);
// Ends event management (the shutdown sequence).
void Dem_Shutdown(void);
Std_ReturnType Dem_SetOperationCycleState(uint8 OperationCycleId, Dem_OperationCycleStateType CycleState);
}
