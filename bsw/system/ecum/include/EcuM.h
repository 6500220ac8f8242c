// ECU state manager: what the process entry and the runtime call.
#pragma once

#include "Std_Types.h"

extern "C" {
// The ECU start-up; does not return while the ECU runs.
void EcuM_Init(void);
}
