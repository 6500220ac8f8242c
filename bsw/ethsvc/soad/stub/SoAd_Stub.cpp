// Stand-in for the socket adaptor until it lands:
// its main function does nothing.
#include "SoAd.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(SoAd_MainFunction)
VECU_STUB_IGNORE(SoAd_Init, const SoAd_ConfigType*)

// What the CAN interface and the PDU router call: an absent module answers
// as an uninitialised one.
VECU_STUB_ANSWER(Std_ReturnType, SoAd_IfTransmit, E_NOT_OK, PduIdType, const PduInfoType*)
VECU_STUB_ANSWER(Std_ReturnType, SoAd_GetSoConId, E_NOT_OK, PduIdType, SoAd_SoConIdType*)
VECU_STUB_ANSWER(Std_ReturnType, SoAd_SetRemoteAddr, E_NOT_OK, SoAd_SoConIdType, TcpIp_SockAddrType*)
VECU_STUB_ANSWER(Std_ReturnType, SoAd_GetRemoteAddr, E_NOT_OK, SoAd_SoConIdType, TcpIp_SockAddrType*)
VECU_STUB_ANSWER(Std_ReturnType, SoAd_OpenSoCon, E_NOT_OK, SoAd_SoConIdType)
VECU_STUB_ANSWER(Std_ReturnType, SoAd_CloseSoCon, E_NOT_OK, SoAd_SoConIdType, boolean)
