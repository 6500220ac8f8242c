// Stand-in for the socket adaptor until it lands:
// its main function does nothing.
#include "SoAd.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(SoAd_MainFunction)
VECU_STUB_IGNORE(SoAd_Init, const SoAd_ConfigType*)

// What the CAN interface and the PDU router call: an absent module answers
// as an uninitialised one.
VECU_STUB_ANSWER(Std_ReturnType, SoAd_IfTransmit, E_NOT_OK, PduIdType, const PduInfoType*)
