// Recording double of the large-data communication for tests of its callers:
// it answers as an uninitialised module (transmissions and buffer requests
// refused, indications ignored).
#include "LdCom.h"
#include "vecu_Stub.h"

VECU_STUB_IGNORE(LdCom_Init, const LdCom_ConfigType*)

// What the CAN interface and the PDU router call: answered as by an
// uninitialised module.
VECU_STUB_IGNORE(LdCom_RxIndication, PduIdType, const PduInfoType*)
VECU_STUB_IGNORE(LdCom_TxConfirmation, PduIdType)
VECU_STUB_ANSWER(Std_ReturnType, LdCom_TriggerTransmit, 2u /* not initialised */, PduIdType, PduInfoType*)
VECU_STUB_ANSWER(BufReq_ReturnType, LdCom_StartOfReception, BUFREQ_E_NOT_OK, PduIdType, PduInfoType*, PduLengthType, PduLengthType*)
VECU_STUB_ANSWER(BufReq_ReturnType, LdCom_CopyRxData, BUFREQ_E_NOT_OK, PduIdType, PduInfoType*, PduLengthType*)
VECU_STUB_IGNORE(LdCom_TpRxIndication, PduIdType, Std_ReturnType)
VECU_STUB_ANSWER(BufReq_ReturnType, LdCom_CopyTxData, BUFREQ_E_NOT_OK, PduIdType, PduInfoType*, RetryInfoType*, PduLengthType*)
VECU_STUB_IGNORE(LdCom_TpTxConfirmation, PduIdType, Std_ReturnType)
VECU_STUB_VOID(LdCom_DeInit)
VECU_STUB_ANSWER(Std_ReturnType, LdCom_Transmit, 2u /* not initialised */, PduIdType, const PduInfoType*)
