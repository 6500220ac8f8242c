// Stand-in for the I-PDU multiplexer until it lands:
// its main function does nothing.
#include "IpduM.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(IpduM_MainFunction)

extern "C" void IpduM_Init(const IpduM_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}
