// Stand-in for the Ethernet state manager until it lands:
// its main function does nothing.
#include "EthSM.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(EthSM_MainFunction)

extern "C" void EthSM_Init(void) {
  VECU_STUB_RECORD();
}
