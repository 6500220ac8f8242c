// Recording double of the communication manager for tests of its callers:
// mode requests and reads answer COMM_E_UNINIT, indications are ignored and
// its main functions do nothing.
#include "ComM.h"
#include "vecu_Stub.h"

// Supplies link-time replacements for the communication manager, so that its callers can run
// without it. This list applies a macro X to the name of each main function, and the services
// below are stubbed one by one with their argument types. When built with VECU_STUB_SPY, each call
// records its function name in call order; otherwise it leaves no trace. No state is kept, and
// output pointers are never written, so a caller must not read a mode after COMM_E_UNINIT.
#define COMM_STUB_VOID(X) \
  X(ComM_MainFunction_ComMChannel_0) \
  X(ComM_MainFunction_ComMChannel_1) \
  X(ComM_MainFunction_ComMChannel_2) \
  X(ComM_MainFunction_ComMChannel_CAN0) \
  X(ComM_MainFunction_ComMChannel_CAN1) \
  X(ComM_MainFunction_ComMChannel_Eth_NVLAN) \
  X(ComM_MainFunction_ComMChannel_Eth_VLAN) \
  X(ComM_MainFunction_ComMChannel_FR) \
  X(ComM_MainFunction_ComMChannel_J1939_Can0) \
  X(ComM_MainFunction_ComMChannel_LIN0) \
  X(ComM_MainFunction_ComMChannel_ZURU_Eth_0_VLAN) \
  X(ComM_MainFunc_PNC_ComMPnc_0)

// Expands to one empty extern "C" function per listed name; another main function needs only a new
// line in the list.
COMM_STUB_VOID(VECU_STUB_VOID)

VECU_STUB_IGNORE(ComM_Init, const ComM_ConfigType*)
VECU_STUB_IGNORE(ComM_EcuM_WakeUpIndication, NetworkHandleType)
VECU_STUB_ANSWER(Std_ReturnType, ComM_GetCurrentComMode, COMM_E_UNINIT, ComM_UserHandleType, ComM_ModeType*)
VECU_STUB_ANSWER(Std_ReturnType, ComM_RequestComMode, COMM_E_UNINIT, ComM_UserHandleType, ComM_ModeType)
VECU_STUB_IGNORE(ComM_CommunicationAllowed, NetworkHandleType, boolean)
VECU_STUB_IGNORE(ComM_Nm_NetworkStartIndication, NetworkHandleType)
VECU_STUB_IGNORE(ComM_Nm_NetworkMode, NetworkHandleType)
VECU_STUB_IGNORE(ComM_Nm_PrepareBusSleepMode, NetworkHandleType)
VECU_STUB_IGNORE(ComM_Nm_BusSleepMode, NetworkHandleType)
VECU_STUB_IGNORE(ComM_Nm_TransmissionFailure, NetworkHandleType)
VECU_STUB_IGNORE(ComM_Nm_NetworkTimeoutException, NetworkHandleType)
VECU_STUB_IGNORE(ComM_BusSM_ModeIndication, NetworkHandleType, ComM_ModeType*)
