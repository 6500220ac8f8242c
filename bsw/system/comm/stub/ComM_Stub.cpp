// Stand-in for the communication manager until it lands:
// its main functions do nothing.
#include "ComM.h"
#include "vecu_Stub.h"

// Gives callers of the communication manager something to link against: the functions written out
// below record the call and ignore their arguments. The list macro names the main functions once
// and hands every name to the macro passed as X, so a further channel needs just one more line in
// the list. The other services have C linkage, keep no state here and need no order of calls.
// Those that return a status always answer that the manager is uninitialised, whether or not
// ComM_Init was called.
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

COMM_STUB_VOID(VECU_STUB_VOID)

extern "C" void ComM_Init(const ComM_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}

extern "C" void ComM_EcuM_WakeUpIndication(NetworkHandleType Channel) {
  (void)Channel;
  VECU_STUB_RECORD();
}

// ComMode is never written, so a caller must look at the result before it reads its own variable.
extern "C" Std_ReturnType ComM_GetCurrentComMode(ComM_UserHandleType User, ComM_ModeType* ComMode) {
  (void)User;
  (void)ComMode;
  VECU_STUB_RECORD();
  return COMM_E_UNINIT;
}

extern "C" Std_ReturnType ComM_RequestComMode(ComM_UserHandleType User, ComM_ModeType ComMode) {
  (void)User;
  (void)ComMode;
  VECU_STUB_RECORD();
  return COMM_E_UNINIT;
}

extern "C" void ComM_CommunicationAllowed(NetworkHandleType Channel, boolean Allowed) {
  (void)Channel;
  (void)Allowed;
  VECU_STUB_RECORD();
}

extern "C" void ComM_Nm_NetworkStartIndication(NetworkHandleType Channel) {
  (void)Channel;
  VECU_STUB_RECORD();
}

extern "C" void ComM_Nm_NetworkMode(NetworkHandleType Channel) {
  (void)Channel;
  VECU_STUB_RECORD();
}

extern "C" void ComM_Nm_PrepareBusSleepMode(NetworkHandleType Channel) {
  (void)Channel;
  VECU_STUB_RECORD();
}

extern "C" void ComM_Nm_BusSleepMode(NetworkHandleType Channel) {
  (void)Channel;
  VECU_STUB_RECORD();
}

extern "C" void ComM_Nm_TransmissionFailure(NetworkHandleType Channel) {
  (void)Channel;
  VECU_STUB_RECORD();
}

extern "C" void ComM_Nm_NetworkTimeoutException(NetworkHandleType Channel) {
  (void)Channel;
  VECU_STUB_RECORD();
}

extern "C" void ComM_BusSM_ModeIndication(NetworkHandleType Channel, ComM_ModeType* ComMode) {
  (void)Channel;
  (void)ComMode;
  VECU_STUB_RECORD();
}
