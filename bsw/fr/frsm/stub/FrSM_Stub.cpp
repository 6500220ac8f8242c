// Stand-in for the FlexRay state manager until it lands:
// its main function does nothing.
#include "FrSM.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(FrSM_MainFunction_0)

extern "C" void FrSM_Init(const FrSM_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}

// Mode services: an absent module answers as an uninitialised one.
extern "C" Std_ReturnType FrSM_RequestComMode(NetworkHandleType NetworkHandle, ComM_ModeType ComM_Mode) {
  (void)NetworkHandle;
  (void)ComM_Mode;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}

extern "C" Std_ReturnType FrSM_GetCurrentComMode(NetworkHandleType NetworkHandle, ComM_ModeType* ComM_ModePtr) {
  (void)NetworkHandle;
  (void)ComM_ModePtr;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}
