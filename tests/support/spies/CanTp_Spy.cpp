// Stand-in for the CAN transport protocol until it lands:
// its main function does nothing.
#include "CanTp.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(CanTp_MainFunction)
VECU_STUB_IGNORE(CanTp_Init, const CanTp_ConfigType*)

// What the CAN interface and the PDU router call: an absent module answers
// as an uninitialised one.
VECU_STUB_ANSWER(Std_ReturnType, CanTp_Transmit, E_NOT_OK, PduIdType, const PduInfoType*)
VECU_STUB_ANSWER(Std_ReturnType, CanTp_CancelTransmit, E_NOT_OK, PduIdType)
VECU_STUB_IGNORE(CanTp_RxIndication, PduIdType, const PduInfoType*)
VECU_STUB_IGNORE(CanTp_TxConfirmation, PduIdType)
VECU_STUB_ANSWER(Std_ReturnType, CanTp_TriggerTransmit, E_NOT_OK, PduIdType, PduInfoType*)
VECU_STUB_VOID(CanTp_Shutdown)
