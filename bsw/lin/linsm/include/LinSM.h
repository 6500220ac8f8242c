// The LIN state manager: the services that other modules call.
#pragma once

#include "Std_Types.h"
#include "Lin_GeneralTypes.h"
#include "ComStack_Types.h"
#include "ComM_Types.h"

typedef struct LinSM_ConfigType_s LinSM_ConfigType;

extern "C" {
// Cyclic work, called from the OS task bodies.
void LinSM_MainFunction_LinSMChannel_0(void);
// Initialisation and the services other modules call.
void LinSM_Init(const LinSM_ConfigType* ConfigPtr);
Std_ReturnType LinSM_ScheduleRequest(NetworkHandleType network, LinIf_SchHandleType schedule);
Std_ReturnType LinSM_RequestComMode(NetworkHandleType network, ComM_ModeType mode);
Std_ReturnType LinSM_GetCurrentComMode(NetworkHandleType network, ComM_ModeType* mode);
}
