// Stand-in for the TCP/IP stack until it lands:
// its main function does nothing.
#include "TcpIp.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(TcpIp_MainFunction)

extern "C" void TcpIp_Init(const TcpIp_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}
