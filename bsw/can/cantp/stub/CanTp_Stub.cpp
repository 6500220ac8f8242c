// Stand-in for the CAN transport protocol until it lands:
// its main function does nothing.
#include "CanTp.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(CanTp_MainFunction)

extern "C" void CanTp_Init(const CanTp_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}
