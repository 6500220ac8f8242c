// Recording double of the TCP/IP stack for tests of its callers: received
// frames are ignored; the initialisation only restarts the random source of
// the stack's utility functions (TcpIp_Util.h, linked with the double); a
// controller's requested state is accepted and indicated back to the
// Ethernet state manager in the next main function.
#include "EthSM.h"
#include "TcpIp.h"
#include "TcpIp_Util.h"
#include "vecu_Stub.h"

namespace {
// Controllers the double follows; the Ethernet networks are fewer.
constexpr uint8 kCtrls = 16u;
constexpr TcpIp_StateType kNone = 0u;
TcpIp_StateType pending[kCtrls] = {};
boolean anyPending = FALSE;
}  // namespace

extern "C" void TcpIp_Init(const TcpIp_ConfigType*) {
  VECU_STUB_RECORD();
  TcpIp_UtilReset();
}

VECU_STUB_IGNORE(TcpIp_RxIndication, uint8, Eth_FrameType, boolean, uint8*, uint8*, uint16)

extern "C" Std_ReturnType TcpIp_RequestComMode(uint8 CtrlIdx, TcpIp_StateType State) {
  VECU_STUB_RECORD();
  if (CtrlIdx >= kCtrls || State < TCPIP_STATE_ONLINE || State > TCPIP_STATE_OFFLINE) return E_NOT_OK;
  pending[CtrlIdx] = State;
  anyPending = TRUE;
  return E_OK;
}

extern "C" void TcpIp_MainFunction(void) {
  VECU_STUB_RECORD();
  if (anyPending == FALSE) return;
  anyPending = FALSE;
  for (uint8 i = 0u; i < kCtrls; ++i) {
    const TcpIp_StateType s = pending[i];
    if (s != kNone) {
      pending[i] = kNone;
      (void)EthSM_TcpIpModeIndication(i, s);
    }
  }
}
