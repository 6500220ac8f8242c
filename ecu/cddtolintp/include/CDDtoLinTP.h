// The test upper layer of the LIN transport protocol: the router-facing
// transport callbacks and the functions the LIN TP test client calls.
#pragma once

#include "ComStack_Types.h"
#include "Std_Types.h"

// Size of the receive area: the longest LIN transport message.
#define CDDTOLINTP_RX_AREA_SIZE 4095u

extern "C" {
// Called by the PDU router.
BufReq_ReturnType CDDtoLinTP_StartOfReception(PduIdType id, PduInfoType* info, PduLengthType TpSduLength,
                                              PduLengthType* bufferSizePtr);
BufReq_ReturnType CDDtoLinTP_CopyRxData(PduIdType id, PduInfoType* ptr, PduLengthType* bufferSizePtr);
void CDDtoLinTP_RxIndication(PduIdType id, NotifResultType result);
BufReq_ReturnType CDDtoLinTP_CopyTxData(PduIdType id, PduInfoType* ptr, RetryInfoType* retry,
                                        PduLengthType* availableDataPtr);
void CDDtoLinTP_TxConfirmation(PduIdType id, NotifResultType result);
Std_ReturnType CDDtoLinTP_TriggerTransmit(void);
// Called by the test application.
void CDDtoLinTP_TxDataByte_Info_Appl(PduInfoType Data_Tx_Info);
void CDDtoLinTP_RxIndication_Notify_Appl(uint8* id, uint8* result);
void CDDtoLinTP_TxConfirmation_Notify_Appl(uint8* id, uint8* result);
void CDDtoLinTP_RxDataByte_Info_Appl(int* Appl_Rx_Ptr);
}
