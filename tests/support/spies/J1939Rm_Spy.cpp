// Stand-in for the J1939 request manager until it lands:
// its main function does nothing.
#include "J1939Rm.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(J1939Rm_MainFunction)
VECU_STUB_IGNORE(J1939Rm_Init, const J1939Rm_ConfigType*)
VECU_STUB_ANSWER(Std_ReturnType, J1939Rm_SetState, E_NOT_OK, NetworkHandleType, uint8, J1939Rm_StateType)
// What the J1939 diagnostics call: nothing is sent before the request
// manager lands.
VECU_STUB_ANSWER(Std_ReturnType, J1939Rm_SendAck, E_NOT_OK, uint8, NetworkHandleType, uint32, J1939Rm_AckCode, uint8,
                 uint8, const uint8*)

// What the CAN interface and the PDU router call: an absent module answers
// as an uninitialised one.
VECU_STUB_IGNORE(J1939Rm_RxIndication, PduIdType, const PduInfoType*)
VECU_STUB_IGNORE(J1939Rm_TxConfirmation, PduIdType)
