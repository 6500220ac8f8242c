// The I-PDU multiplexer: the services that other modules call.
#pragma once

#include "Std_Types.h"

typedef struct IpduM_ConfigType_s IpduM_ConfigType;

extern "C" {
// Cyclic work, called from the OS task bodies.
void IpduM_MainFunction(void);
// Initialisation and the services other modules call.
void IpduM_Init(const IpduM_ConfigType* ConfigPtr);
}
