// Stand-in for the TCP/IP stack until it lands:
// its main function does nothing.
#include "TcpIp.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(TcpIp_MainFunction)
VECU_STUB_IGNORE(TcpIp_Init, const TcpIp_ConfigType*)
