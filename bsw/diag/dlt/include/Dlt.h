// The diagnostic log and trace: the services that other modules call.
#pragma once

#include "Std_Types.h"
#include "ComStack_Types.h"

typedef struct Dlt_ConfigType_s Dlt_ConfigType;

extern "C" {
// Cyclic work, called from the OS task bodies.
void Dlt_MainFunction(void);
// Initialisation and the services other modules call.
void Dlt_Init(const Dlt_ConfigType* ConfigPtr);
// Called by the CAN interface and the PDU router.
void Dlt_RxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr);
BufReq_ReturnType Dlt_CopyTxData(PduIdType id, const PduInfoType* info, RetryInfoType* retry, PduLengthType* availableDataPtr);
void Dlt_TxConfirmation(PduIdType TxPduId, Std_ReturnType result);
}
