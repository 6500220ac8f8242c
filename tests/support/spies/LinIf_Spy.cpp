// Stand-in for the LIN interface until it lands:
// its main function does nothing.
#include "LinIf.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(LinIf_MainFunction_LinIfChannel_0)
VECU_STUB_IGNORE(LinIf_Init, const LinIf_ConfigType*)
VECU_STUB_IGNORE(LinTp_Init, const LinTp_ConfigType*)

// What the CAN interface and the PDU router call: an absent module answers
// as an uninitialised one.
VECU_STUB_ANSWER(Std_ReturnType, LinIf_Transmit, E_NOT_OK, PduIdType, const PduInfoType*)
VECU_STUB_ANSWER(Std_ReturnType, LinTp_Transmit, E_NOT_OK, PduIdType, const PduInfoType*)
