// Recording double of the CAN transport protocol for tests of its callers:
// it answers as an uninitialised module (transmissions and cancellations
// refused, indications ignored); its main function does nothing.
#include "CanTp.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(CanTp_MainFunction)
VECU_STUB_IGNORE(CanTp_Init, const CanTp_ConfigType*)

// What the CAN interface and the PDU router call: answered as by an
// uninitialised module.
VECU_STUB_ANSWER(Std_ReturnType, CanTp_Transmit, E_NOT_OK, PduIdType, const PduInfoType*)
VECU_STUB_ANSWER(Std_ReturnType, CanTp_CancelTransmit, E_NOT_OK, PduIdType)
VECU_STUB_IGNORE(CanTp_RxIndication, PduIdType, const PduInfoType*)
VECU_STUB_IGNORE(CanTp_TxConfirmation, PduIdType)
VECU_STUB_ANSWER(Std_ReturnType, CanTp_TriggerTransmit, E_NOT_OK, PduIdType, PduInfoType*)
VECU_STUB_VOID(CanTp_Shutdown)
