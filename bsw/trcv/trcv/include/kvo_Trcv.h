// The generic transceiver support with the FlexRay and LIN transceiver drivers: the services that other modules call.
#pragma once

#include "Std_Types.h"

extern "C" {
void FrTrcv_Init(void);
void LinTrcv_Init(void);
}
