// Client operations of the RTE that the diagnostic event manager calls; the
// test layer serves them (ecu/testlayer/src/SBTLwiRte_Stubs.cpp).
#pragma once

#include "Std_Types.h"

extern "C" {
// Fault detection counter of the test layer's monitor-internal events.
Std_ReturnType Rte_Call_DEM_R_CallbackGetFaultDetectCounter_Event_System_Test_E1_GetFaultDetectionCounter(
    sint8* FaultDetectionCounter);
}
