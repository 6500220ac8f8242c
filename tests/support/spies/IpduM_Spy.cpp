// Stand-in for the I-PDU multiplexer until it lands:
// its main function does nothing.
#include "IpduM.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(IpduM_MainFunction)
VECU_STUB_IGNORE(IpduM_Init, const IpduM_ConfigType*)

// What the CAN interface and the PDU router call: an absent module answers
// as an uninitialised one.
VECU_STUB_ANSWER(Std_ReturnType, IpduM_Transmit, E_NOT_OK, PduIdType, const PduInfoType*)
VECU_STUB_IGNORE(IpduM_RxIndication, PduIdType, const PduInfoType*)
VECU_STUB_IGNORE(IpduM_TxConfirmation, PduIdType)
VECU_STUB_ANSWER(Std_ReturnType, IpduM_TriggerTransmit, E_NOT_OK, PduIdType, PduInfoType*)
