// Stand-in for the flash EEPROM emulation until it lands: its services
// answer what an uninitialised module answers.
#include "Fee.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(Fee_Init)
VECU_STUB_VOID(Fee_Qx_EndInit)
