// Stand-in for the watchdog manager until it lands:
// its main function does nothing.
#include "WdgM.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(WdgM_MainFunction)

extern "C" void WdgM_Init(const WdgM_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}
