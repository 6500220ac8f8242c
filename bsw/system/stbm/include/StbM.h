// The synchronised time-base manager: the services that other modules call.
#pragma once

#include "Std_Types.h"
#include "StbM_Types.h"

typedef struct StbM_ConfigType_s StbM_ConfigType;

extern "C" {
// Cyclic work, called from the OS task bodies.
void StbM_MainFunction(void);
// Initialisation and the services other modules call.
void StbM_Init(const StbM_ConfigType* ConfigPtr);
Std_ReturnType StbM_SetGlobalTime(StbM_SynchronizedTimeBaseType timeBaseId, const StbM_TimeStampType* timeStampPtr, const StbM_UserDataType* userDataPtr);
}
