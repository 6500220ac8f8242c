// Stand-in for the J1939 transport protocol until it lands:
// its main function does nothing.
#include "J1939Tp.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(J1939Tp_MainFunction)
VECU_STUB_VOID(J1939Tp_Init)

// What the CAN interface and the PDU router call: an absent module answers
// as an uninitialised one.
VECU_STUB_IGNORE(J1939Tp_RxIndication, PduIdType, const PduInfoType*)
VECU_STUB_IGNORE(J1939Tp_TxConfirmation, PduIdType)
