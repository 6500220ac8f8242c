// The PDU router: the services that other modules call.
#pragma once

#include "Std_Types.h"

typedef struct PduR_PBConfigType_s PduR_PBConfigType;

extern "C" {
void PduR_Init(const PduR_PBConfigType* ConfigPtr);
}
