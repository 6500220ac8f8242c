// Recording double of the J1939 diagnostics for tests of its callers: no
// reception is taken and its main function does nothing.
#include "J1939Dcm.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(J1939Dcm_MainFunction)
VECU_STUB_IGNORE(J1939Dcm_Init, const J1939Dcm_ConfigType*)

// What the CAN interface and the PDU router call: answered as by an
// uninitialised module.
VECU_STUB_ANSWER(BufReq_ReturnType, J1939Dcm_StartOfReception, BUFREQ_E_NOT_OK, PduIdType, PduInfoType*, PduLengthType, PduLengthType*)
VECU_STUB_ANSWER(BufReq_ReturnType, J1939Dcm_CopyRxData, BUFREQ_E_NOT_OK, PduIdType, PduInfoType*, PduLengthType*)
VECU_STUB_IGNORE(J1939Dcm_TpRxIndication, PduIdType, Std_ReturnType)
