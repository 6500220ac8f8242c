// Stand-in for the FlexRay interface until it lands:
// its main function does nothing.
#include "FrIf.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(FrIf_MainFunction_0)

extern "C" void FrIf_Init(const FrIf_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}
