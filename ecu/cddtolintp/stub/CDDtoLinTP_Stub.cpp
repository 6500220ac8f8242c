// Stand-in for the LIN transport test upper layer: it refuses every buffer
// request and ignores the results.
#include "CDDtoLinTP.h"
#include "vecu_Stub.h"

VECU_STUB_ANSWER(BufReq_ReturnType, CDDtoLinTP_StartOfReception, BUFREQ_E_NOT_OK, PduIdType, PduInfoType*, PduLengthType, PduLengthType*)
VECU_STUB_ANSWER(BufReq_ReturnType, CDDtoLinTP_CopyRxData, BUFREQ_E_NOT_OK, PduIdType, PduInfoType*, PduLengthType*)
VECU_STUB_IGNORE(CDDtoLinTP_RxIndication, PduIdType, NotifResultType)
VECU_STUB_ANSWER(BufReq_ReturnType, CDDtoLinTP_CopyTxData, BUFREQ_E_NOT_OK, PduIdType, PduInfoType*, RetryInfoType*, PduLengthType*)
VECU_STUB_IGNORE(CDDtoLinTP_TxConfirmation, PduIdType, NotifResultType)
// What the test application calls: nothing is recorded and nothing fetched.
VECU_STUB_IGNORE(CDDtoLinTP_TxDataByte_Info_Appl, PduInfoType)
VECU_STUB_IGNORE(CDDtoLinTP_RxIndication_Notify_Appl, uint8*, uint8*)
VECU_STUB_IGNORE(CDDtoLinTP_TxConfirmation_Notify_Appl, uint8*, uint8*)
VECU_STUB_IGNORE(CDDtoLinTP_RxDataByte_Info_Appl, int*)
