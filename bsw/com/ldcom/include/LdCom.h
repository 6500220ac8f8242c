// The large-data communication: the services that other modules call.
#pragma once

#include "Std_Types.h"

typedef struct LdCom_ConfigType_s LdCom_ConfigType;

extern "C" {
void LdCom_Init(const LdCom_ConfigType* ConfigPtr);
}
