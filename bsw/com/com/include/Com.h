// The signal-based communication module: the services that other modules call.
#pragma once

#include "Std_Types.h"
#include "Com_Types.h"

typedef struct Com_ConfigType_s Com_ConfigType;

extern "C" {
// Cyclic work, called from the OS task bodies.
void Com_MainFunctionRx(void);
void Com_MainFunctionTx(void);
void Com_MainFunctionRouteSignals(void);
// Initialisation and the services other modules call.
void Com_Init(const Com_ConfigType* ConfigPtr);
void Com_IpduGroupControl(Com_IpduGroupVector ipduGroupVector, boolean initialize);
void Com_ClearIpduGroupVector(Com_IpduGroupVector ipduGroupVector);
void Com_SetIpduGroup(Com_IpduGroupVector ipduGroupVector, Com_IpduGroupIdType IpduGroupId, boolean bitval);
}
