// Stand-in for the CAN state manager until it lands:
// its main function does nothing.
#include "CanSM.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(CanSM_MainFunction)

extern "C" void CanSM_Init(const CanSM_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}
