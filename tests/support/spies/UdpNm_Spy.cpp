// Recording double of the UDP network management for tests of its callers:
// requests are refused (NM_E_NOT_OK), indications ignored and its main
// functions do nothing.
#include "UdpNm.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(UdpNm_MainFunction_0)
VECU_STUB_IGNORE(UdpNm_MainFunction, uint8)
VECU_STUB_IGNORE(UdpNm_Init, const UdpNm_ConfigType*)
VECU_STUB_ANSWER(Nm_ReturnType, UdpNm_NetworkRelease, NM_E_NOT_OK, NetworkHandleType)
VECU_STUB_ANSWER(Nm_ReturnType, UdpNm_NetworkRequest, NM_E_NOT_OK, NetworkHandleType)
VECU_STUB_ANSWER(Nm_ReturnType, UdpNm_PassiveStartUp, NM_E_NOT_OK, NetworkHandleType)
VECU_STUB_ANSWER(Nm_ReturnType, UdpNm_CheckRemoteSleepIndication, NM_E_NOT_OK, NetworkHandleType, boolean*)
VECU_STUB_ANSWER(Nm_ReturnType, UdpNm_GetPduData, NM_E_NOT_OK, NetworkHandleType, uint8*)
VECU_STUB_ANSWER(Nm_ReturnType, UdpNm_GetState, NM_E_NOT_OK, NetworkHandleType, Nm_StateType*, Nm_ModeType*)
VECU_STUB_ANSWER(Nm_ReturnType, UdpNm_GetUserData, NM_E_NOT_OK, NetworkHandleType, uint8*)
VECU_STUB_ANSWER(Nm_ReturnType, UdpNm_SetUserData, NM_E_NOT_OK, NetworkHandleType, const uint8*)
VECU_STUB_IGNORE(UdpNm_GetVersionInfo, Std_VersionInfoType*)
VECU_STUB_IGNORE(UdpNm_SoAdIfRxIndication, PduIdType, const PduInfoType*)
VECU_STUB_IGNORE(UdpNm_SoAdIfTxConfirmation, PduIdType)
