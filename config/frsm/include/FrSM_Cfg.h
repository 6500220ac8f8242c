// The FlexRay state manager's configuration of this ECU: the one cluster,
// on communication-manager channel 7.
#pragma once

#include "FrSM.h"

extern "C" {
extern const FrSM_ConfigType FrSM_Config_a[1];
}
