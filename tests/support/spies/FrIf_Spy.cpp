// Stand-in for the FlexRay interface until it lands:
// its main function does nothing.
#include "FrIf.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(FrIf_MainFunction_0)
VECU_STUB_IGNORE(FrIf_Init, const FrIf_ConfigType*)

// What the CAN interface and the PDU router call: an absent module answers
// as an uninitialised one.
VECU_STUB_ANSWER(Std_ReturnType, FrIf_Transmit, E_NOT_OK, PduIdType, const PduInfoType*)
