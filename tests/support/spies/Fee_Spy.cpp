// Recording double of the flash EEPROM emulation for tests of its callers:
// the initialisation and its end do nothing.
#include "Fee.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(Fee_Init)
VECU_STUB_VOID(Fee_Qx_EndInit)
