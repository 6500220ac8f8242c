// Recording double of the Ethernet driver for tests of its callers: the
// initialisation does nothing.
#include "Eth.h"
#include "vecu_Stub.h"

extern "C" void Eth_Init(const Eth_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}
