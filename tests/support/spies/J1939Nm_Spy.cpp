// Recording double of the J1939 network management for tests of its callers:
// requests are refused as before the initialisation, received PDUs and
// confirmations ignored and its main function does nothing.
#include "J1939Nm.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(J1939Nm_MainFunction)
VECU_STUB_IGNORE(J1939Nm_Init, const J1939Nm_ConfigType*)
VECU_STUB_ANSWER(Std_ReturnType, J1939Nm_NetworkRelease, E_NOT_OK, NetworkHandleType)
VECU_STUB_ANSWER(Std_ReturnType, J1939Nm_NetworkRequest, E_NOT_OK, NetworkHandleType)
VECU_STUB_ANSWER(Std_ReturnType, J1939Nm_PassiveStartUp, E_NOT_OK, NetworkHandleType)
VECU_STUB_ANSWER(Std_ReturnType, J1939Nm_GetState, E_NOT_OK, NetworkHandleType, Nm_StateType*, Nm_ModeType*)

// What the CAN interface and the PDU router call: answered as by an
// uninitialised module.
VECU_STUB_IGNORE(J1939Nm_RxIndication, PduIdType, const PduInfoType*)
VECU_STUB_IGNORE(J1939Nm_TxConfirmation, PduIdType)
