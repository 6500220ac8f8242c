// Stand-in for the diagnostic event manager until it lands: reports are
// dropped and its main function does nothing.
#include "Dem.h"
#include "vecu_Stub.h"

extern "C" void Dem_ReportErrorStatus(Dem_EventIdType EventId, Dem_EventStatusType EventStatus) {
  (void)EventId;
  (void)EventStatus;
  VECU_STUB_RECORD();
}

VECU_STUB_VOID(Dem_MainFunction)

extern "C" void Dem_PreInit(const Dem_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}

extern "C" void Dem_Init(void) {
  VECU_STUB_RECORD();
}

extern "C" Std_ReturnType Dem_SetOperationCycleState(uint8 OperationCycleId, Dem_OperationCycleStateType CycleState) {
  (void)OperationCycleId;
  (void)CycleState;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}
