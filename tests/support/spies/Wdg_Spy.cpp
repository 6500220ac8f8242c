// Recording double of the watchdog driver for tests of its callers: the
// initialisation does nothing.
#include "Wdg_6_Wdta0.h"
#include "vecu_Stub.h"

extern "C" void Wdg_6_Wdta0_Init(const Wdg_6_Wdta0_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}
