// Stand-in for the FlexRay time synchronisation until it lands:
// its main function does nothing.
#include "FrTSyn.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(FrTSyn_MainFunction)

extern "C" void FrTSyn_Init(const FrTSyn_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}
