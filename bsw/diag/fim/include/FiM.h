// The function inhibition manager: the services that other modules call.
#pragma once

#include "Std_Types.h"

typedef struct FiM_ConfigType_s FiM_ConfigType;
typedef uint8 FiM_FunctionIdType;

extern "C" {
// Cyclic work, called from the OS task bodies.
void FiM_MainFunction(void);
// Initialisation and the services other modules call.
void FiM_Init(const FiM_ConfigType* ConfigPtr);
// TRUE in Permission while the function may run; E_NOT_OK (Permission
// unwritten) for an unknown function or before the manager is initialised.
Std_ReturnType FiM_GetFunctionPermission(FiM_FunctionIdType FID, boolean* Permission);
// The Dem's notification at the end of its initialisation.
void FiM_DemInit(void);
}
