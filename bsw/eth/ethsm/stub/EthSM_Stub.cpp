// Stand-in for the Ethernet state manager until it lands:
// its main function does nothing.
#include "EthSM.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(EthSM_MainFunction)

extern "C" void EthSM_Init(void) {
  VECU_STUB_RECORD();
}

// Mode services: an absent module answers as an uninitialised one.
extern "C" Std_ReturnType EthSM_RequestComMode(NetworkHandleType NetworkHandle, ComM_ModeType ComM_Mode) {
  (void)NetworkHandle;
  (void)ComM_Mode;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}

extern "C" Std_ReturnType EthSM_GetCurrentComMode(NetworkHandleType NetworkHandle, ComM_ModeType* ComM_ModePtr) {
  (void)NetworkHandle;
  (void)ComM_ModePtr;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}
