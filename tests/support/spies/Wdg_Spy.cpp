// Stand-in for the watchdog driver until it lands: its services
// answer what an uninitialised module answers.
#include "Wdg_6_Wdta0.h"
#include "vecu_Stub.h"

extern "C" void Wdg_6_Wdta0_Init(const Wdg_6_Wdta0_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}
