// Stand-in for the Ethernet state manager until it lands:
// its main function does nothing.
#include "EthSM.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(EthSM_MainFunction)
VECU_STUB_VOID(EthSM_Init)

// Mode services: an absent module answers as an uninitialised one.
VECU_STUB_ANSWER(Std_ReturnType, EthSM_RequestComMode, E_NOT_OK, NetworkHandleType, ComM_ModeType)
VECU_STUB_ANSWER(Std_ReturnType, EthSM_GetCurrentComMode, E_NOT_OK, NetworkHandleType, ComM_ModeType*)
VECU_STUB_IGNORE(EthSM_TrcvLinkStateChg, uint8, EthTrcv_LinkStateType)
VECU_STUB_IGNORE(EthSM_TrcvModeIndication, uint8, EthTrcv_ModeType)
VECU_STUB_ANSWER(Std_ReturnType, EthSM_TcpIpModeIndication, E_NOT_OK, uint8, TcpIp_StateType)
