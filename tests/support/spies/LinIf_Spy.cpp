// Recording double of the LIN interface and its transport protocol for tests
// of their callers: transmissions are refused and the main function does
// nothing.
#include "LinIf.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(LinIf_MainFunction_LinIfChannel_0)
VECU_STUB_IGNORE(LinIf_Init, const LinIf_ConfigType*)
VECU_STUB_IGNORE(LinTp_Init, const LinTp_ConfigType*)

// What the CAN interface and the PDU router call: answered as by an
// uninitialised module.
VECU_STUB_ANSWER(Std_ReturnType, LinIf_Transmit, E_NOT_OK, PduIdType, const PduInfoType*)
VECU_STUB_ANSWER(Std_ReturnType, LinTp_Transmit, E_NOT_OK, PduIdType, const PduInfoType*)
