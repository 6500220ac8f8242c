// Stand-in for the function inhibition manager until it lands:
// its main function does nothing.
#include "FiM.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(FiM_MainFunction)

extern "C" void FiM_Init(const FiM_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}
