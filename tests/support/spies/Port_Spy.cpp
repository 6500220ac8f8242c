// Recording double of the port driver for tests of its callers: the
// initialisation and pin changes do nothing.
#include "Port.h"
#include "vecu_Stub.h"

extern "C" void Port_Init(const Port_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}

extern "C" void Port_SetPinMode(Port_PinType Pin, Port_PinModeType Mode) {
  (void)Pin;
  (void)Mode;
  VECU_STUB_RECORD();
}

extern "C" void Port_SetPinDirection(Port_PinType Pin, Port_PinDirectionType Direction) {
  (void)Pin;
  (void)Direction;
  VECU_STUB_RECORD();
}
