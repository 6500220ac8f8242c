// Recording double of the Ethernet transceiver driver for tests of its
// callers: the initialisation and the main function do nothing.
#include "EthTrcv.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(EthTrcv_MainFunction)
VECU_STUB_IGNORE(EthTrcv_Init, const EthTrcv_ConfigType*)
