// Stand-in for the Ethernet transceiver driver until it lands:
// its main function does nothing.
#include "EthTrcv.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(EthTrcv_MainFunction)
VECU_STUB_IGNORE(EthTrcv_Init, const EthTrcv_ConfigType*)
