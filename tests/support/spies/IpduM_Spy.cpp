// Recording double of the I-PDU multiplexer for tests of its callers:
// transmissions are refused, indications ignored and its main function does
// nothing.
#include "IpduM.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(IpduM_MainFunction)
VECU_STUB_IGNORE(IpduM_Init, const IpduM_ConfigType*)

// What the CAN interface and the PDU router call: answered as by an
// uninitialised module.
VECU_STUB_ANSWER(Std_ReturnType, IpduM_Transmit, E_NOT_OK, PduIdType, const PduInfoType*)
VECU_STUB_IGNORE(IpduM_RxIndication, PduIdType, const PduInfoType*)
VECU_STUB_IGNORE(IpduM_TxConfirmation, PduIdType)
VECU_STUB_ANSWER(Std_ReturnType, IpduM_TriggerTransmit, E_NOT_OK, PduIdType, PduInfoType*)
