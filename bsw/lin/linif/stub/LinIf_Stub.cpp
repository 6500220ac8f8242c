// Stand-in for the LIN interface until it lands:
// its main function does nothing.
#include "LinIf.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(LinIf_MainFunction_LinIfChannel_0)

extern "C" void LinIf_Init(const LinIf_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}

extern "C" void LinTp_Init(const LinTp_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}
