// Recording double of the FlexRay transport protocol for tests of its
// callers: transmissions are refused, nothing is received or there to send
// and its main function does nothing.
#include "FrTp.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(FrTp_MainFunction)
VECU_STUB_VOID(FrTp_Init)

// What the CAN interface and the PDU router call: answered as by an
// uninitialised module.
VECU_STUB_ANSWER(Std_ReturnType, FrTp_Transmit, E_NOT_OK, PduIdType, const PduInfoType*)
VECU_STUB_ANSWER(Std_ReturnType, FrTp_CancelTransmitRequest, E_NOT_OK, PduIdType)

// What the FlexRay interface's job list calls: nothing is received, nothing
// is there to send.
VECU_STUB_IGNORE(FrTp_RxIndication, PduIdType, const PduInfoType*)
VECU_STUB_ANSWER(Std_ReturnType, FrTp_TriggerTransmit, E_NOT_OK, PduIdType, PduInfoType*)
VECU_STUB_IGNORE(FrTp_TxConfirmation, PduIdType)
