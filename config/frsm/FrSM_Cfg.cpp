// The FlexRay state manager's configuration of this ECU: a node that does
// not wake the cluster, without start-up repetitions; times in 5 ms calls.
#include "FrSM_Cfg.h"

extern "C" {
const FrSM_ConfigType FrSM_Config_a[1] = {{
    200u,   // T3, start-up supervision: 1 s
    0u,     // start-up repetitions
    0u,     // start-up repetitions with wake-up
    4000u,  // T2, start-up attempt: 20 s
    0u,     // wake-up repetitions
    200u,   // T1, wake-up / start-up delay: 1 s
    7u,     // communication-manager channel
    FALSE,  // wake-up ECU
    FALSE,  // delay start-up without wake-up
    FALSE,  // check wake-up reason
}};
}
