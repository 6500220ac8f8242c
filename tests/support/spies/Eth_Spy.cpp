// Stand-in for the Ethernet driver until it lands: its services
// answer what an uninitialised module answers.
#include "Eth.h"
#include "vecu_Stub.h"

extern "C" void Eth_Init(const Eth_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}
