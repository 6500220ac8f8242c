// Stand-in for the service discovery until it lands:
// its main function does nothing.
#include "Sd.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(Sd_MainFunction)

extern "C" void Sd_Init(const Sd_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}

extern "C" void Sd_BswM_Stubs_start(void) {
  VECU_STUB_RECORD();
}
