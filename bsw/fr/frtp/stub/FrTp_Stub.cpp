// Stand-in for the FlexRay transport protocol until it lands:
// its main function does nothing.
#include "FrTp.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(FrTp_MainFunction)

extern "C" void FrTp_Init(void) {
  VECU_STUB_RECORD();
}
