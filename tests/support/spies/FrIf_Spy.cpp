// Recording double of the FlexRay interface for tests of its callers:
// transmissions are refused and its main function does nothing.
#include "FrIf.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(FrIf_MainFunction_0)
VECU_STUB_IGNORE(FrIf_Init, const FrIf_ConfigType*)

// What the CAN interface and the PDU router call: answered as by an
// uninitialised module.
VECU_STUB_ANSWER(Std_ReturnType, FrIf_Transmit, E_NOT_OK, PduIdType, const PduInfoType*)
