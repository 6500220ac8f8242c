// Stand-in for the UDP network management until it lands:
// its main function does nothing.
#include "UdpNm.h"
#include "vecu_Stub.h"

// Every service with a return value is given the fixed answer E_NOT_OK, so callers see network
// requests, releases and queries refused, while initialisation returns nothing. A caller that gets
// this answer must not rely on the state, mode or data behind its output pointers.
VECU_STUB_VOID(UdpNm_MainFunction_0)
VECU_STUB_IGNORE(UdpNm_Init, const UdpNm_ConfigType*)
VECU_STUB_ANSWER(Std_ReturnType, UdpNm_NetworkRelease, E_NOT_OK, NetworkHandleType)
VECU_STUB_ANSWER(Std_ReturnType, UdpNm_NetworkRequest, E_NOT_OK, NetworkHandleType)
VECU_STUB_ANSWER(Std_ReturnType, UdpNm_PassiveStartUp, E_NOT_OK, NetworkHandleType)
VECU_STUB_ANSWER(Std_ReturnType, UdpNm_CheckRemoteSleepIndication, E_NOT_OK, NetworkHandleType, boolean*)
VECU_STUB_ANSWER(Std_ReturnType, UdpNm_GetPduData, E_NOT_OK, NetworkHandleType, uint8*)
VECU_STUB_ANSWER(Std_ReturnType, UdpNm_GetState, E_NOT_OK, NetworkHandleType, Nm_StateType*, Nm_ModeType*)
VECU_STUB_ANSWER(Std_ReturnType, UdpNm_GetUserData, E_NOT_OK, NetworkHandleType, uint8*)
VECU_STUB_ANSWER(Std_ReturnType, UdpNm_SetUserData, E_NOT_OK, NetworkHandleType, const uint8*)
