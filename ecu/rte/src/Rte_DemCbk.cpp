// The diagnostic event manager's client operations of the test layer. The
// monitors behind events 10 to 12 debounce nothing themselves: their fault
// detection counter is always 0.
#include "Rte_Dem.h"

extern "C" Std_ReturnType Rte_Call_DEM_R_CallbackGetFaultDetectCounter_Event_System_Test_E1_GetFaultDetectionCounter(
    sint8* FaultDetectionCounter) {
  if (FaultDetectionCounter == nullptr) {
    return E_NOT_OK;
  }
  *FaultDetectionCounter = 0;
  return E_OK;
}
