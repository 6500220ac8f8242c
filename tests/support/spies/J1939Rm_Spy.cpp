// Recording double of the J1939 request manager for tests of its callers:
// state changes and acknowledgements are refused, received PDUs and
// confirmations ignored and its main function does nothing.
#include "J1939Rm.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(J1939Rm_MainFunction)
VECU_STUB_IGNORE(J1939Rm_Init, const J1939Rm_ConfigType*)
VECU_STUB_ANSWER(Std_ReturnType, J1939Rm_SetState, E_NOT_OK, NetworkHandleType, uint8, J1939Rm_StateType)
// What the J1939 diagnostics call: no acknowledgement is sent.
VECU_STUB_ANSWER(Std_ReturnType, J1939Rm_SendAck, E_NOT_OK, uint8, NetworkHandleType, uint32, J1939Rm_AckCode, uint8,
                 uint8, const uint8*)

// What the CAN interface and the PDU router call: answered as by an
// uninitialised module.
VECU_STUB_IGNORE(J1939Rm_RxIndication, PduIdType, const PduInfoType*)
VECU_STUB_IGNORE(J1939Rm_TxConfirmation, PduIdType)
