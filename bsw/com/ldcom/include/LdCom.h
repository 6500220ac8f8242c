// The large-data communication: the services that other modules call.
#pragma once

#include "Std_Types.h"
#include "ComStack_Types.h"

typedef struct LdCom_ConfigType_s LdCom_ConfigType;

extern "C" {
void LdCom_Init(const LdCom_ConfigType* ConfigPtr);
// Called by the CAN interface and the PDU router.
void LdCom_RxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr);
void LdCom_TxConfirmation(PduIdType TxPduId);
Std_ReturnType LdCom_TriggerTransmit(PduIdType TxPduId, PduInfoType* PduInfoPtr);
BufReq_ReturnType LdCom_StartOfReception(PduIdType id, PduInfoType* info, PduLengthType TpSduLength, PduLengthType* bufferSizePtr);
BufReq_ReturnType LdCom_CopyRxData(PduIdType id, PduInfoType* info, PduLengthType* bufferSizePtr);
void LdCom_TpRxIndication(PduIdType id, Std_ReturnType result);
BufReq_ReturnType LdCom_CopyTxData(PduIdType id, PduInfoType* info, RetryInfoType* retry, PduLengthType* availableDataPtr);
void LdCom_TpTxConfirmation(PduIdType id, Std_ReturnType result);
}
