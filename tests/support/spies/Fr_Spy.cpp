// Recording double of the FlexRay driver for tests of its callers: the
// initialisation does nothing.
#include "Fr.h"
#include "vecu_Stub.h"

extern "C" void Fr_Init(const Fr_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}
