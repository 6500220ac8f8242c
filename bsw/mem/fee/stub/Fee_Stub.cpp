// Stand-in for the flash EEPROM emulation until it lands: its services
// answer what an uninitialised module answers.
#include "Fee.h"
#include "vecu_Stub.h"

extern "C" void Fee_Init(void) {
  VECU_STUB_RECORD();
}

extern "C" void Fee_Qx_EndInit(void) {
  VECU_STUB_RECORD();
}
