// Stand-in for the Ethernet transceiver driver until it lands:
// its main function does nothing.
#include "EthTrcv.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(EthTrcv_MainFunction)

extern "C" void EthTrcv_Init(const EthTrcv_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}
