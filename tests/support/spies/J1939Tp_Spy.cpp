// Recording double of the J1939 transport protocol for tests of its callers:
// received PDUs and confirmations are ignored and its main function does
// nothing.
#include "J1939Tp.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(J1939Tp_MainFunction)
VECU_STUB_VOID(J1939Tp_Init)

// What the CAN interface and the PDU router call: answered as by an
// uninitialised module.
VECU_STUB_IGNORE(J1939Tp_RxIndication, PduIdType, const PduInfoType*)
VECU_STUB_IGNORE(J1939Tp_TxConfirmation, PduIdType)
