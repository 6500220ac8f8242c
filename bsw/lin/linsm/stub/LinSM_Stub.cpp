// Stand-in for the LIN state manager until it lands:
// its main function does nothing.
#include "LinSM.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(LinSM_MainFunction_LinSMChannel_0)

extern "C" void LinSM_Init(const LinSM_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}

extern "C" Std_ReturnType LinSM_ScheduleRequest(NetworkHandleType network, LinIf_SchHandleType schedule) {
  (void)network;
  (void)schedule;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}

// Mode services: an absent module answers as an uninitialised one.
extern "C" Std_ReturnType LinSM_RequestComMode(NetworkHandleType network, ComM_ModeType mode) {
  (void)network;
  (void)mode;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}

extern "C" Std_ReturnType LinSM_GetCurrentComMode(NetworkHandleType network, ComM_ModeType* mode) {
  (void)network;
  (void)mode;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}
