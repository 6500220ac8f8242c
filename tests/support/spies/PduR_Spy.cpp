// Recording double of the PDU router for tests of its callers: the LIN
// interface's frame callbacks route nothing.
#include "PduR.h"
#include "vecu_Stub.h"

VECU_STUB_IGNORE(PduR_Init, const PduR_PBConfigType*)

// The LIN interface's frame callbacks: nothing is routed.
VECU_STUB_IGNORE(PduR_LinIfTxConfirmation, PduIdType)
VECU_STUB_ANSWER(Std_ReturnType, PduR_LinIfTriggerTransmit, E_NOT_OK, PduIdType, PduInfoType*)
VECU_STUB_IGNORE(PduR_LinIfRxIndication, PduIdType, const PduInfoType*)
