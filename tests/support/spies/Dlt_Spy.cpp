// Recording double of the diagnostic log and trace for tests of its callers:
// received PDUs and confirmations are ignored, no data is given to send and
// its main function does nothing.
#include "Dlt.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(Dlt_MainFunction)
VECU_STUB_IGNORE(Dlt_Init, const Dlt_ConfigType*)

// What the CAN interface and the PDU router call: answered as by an
// uninitialised module.
VECU_STUB_IGNORE(Dlt_RxIndication, PduIdType, const PduInfoType*)
VECU_STUB_ANSWER(BufReq_ReturnType, Dlt_CopyTxData, BUFREQ_E_NOT_OK, PduIdType, const PduInfoType*, RetryInfoType*, PduLengthType*)
VECU_STUB_IGNORE(Dlt_TxConfirmation, PduIdType, Std_ReturnType)
