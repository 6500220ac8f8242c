// Stand-in for the FlexRay state manager until it lands:
// its main function does nothing.
#include "FrSM.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(FrSM_MainFunction_0)

extern "C" void FrSM_Init(const FrSM_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}
