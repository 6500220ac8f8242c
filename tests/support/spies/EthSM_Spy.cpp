// Recording double of the Ethernet state manager for tests of its callers:
// mode services refuse as before the initialisation, indications are ignored
// and its main function does nothing.
#include "EthSM.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(EthSM_MainFunction)
VECU_STUB_VOID(EthSM_Init)

// Mode services: answered as by an uninitialised module.
VECU_STUB_ANSWER(Std_ReturnType, EthSM_RequestComMode, E_NOT_OK, NetworkHandleType, ComM_ModeType)
VECU_STUB_ANSWER(Std_ReturnType, EthSM_GetCurrentComMode, E_NOT_OK, NetworkHandleType, ComM_ModeType*)
VECU_STUB_IGNORE(EthSM_TrcvLinkStateChg, uint8, EthTrcv_LinkStateType)
VECU_STUB_IGNORE(EthSM_TrcvModeIndication, uint8, EthTrcv_ModeType)
VECU_STUB_ANSWER(Std_ReturnType, EthSM_TcpIpModeIndication, E_NOT_OK, uint8, TcpIp_StateType)
