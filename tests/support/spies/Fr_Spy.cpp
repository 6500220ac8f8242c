// Stand-in for the FlexRay driver until it lands: its services
// answer what an uninitialised module answers.
#include "Fr.h"
#include "vecu_Stub.h"

extern "C" void Fr_Init(const Fr_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}
