// The FlexRay transport protocol: the services that other modules call.
#pragma once

#include "Std_Types.h"
#include "ComStack_Types.h"

extern "C" {
// Cyclic work, called from the OS task bodies.
void FrTp_MainFunction(void);
// Initialisation and the services other modules call.
void FrTp_Init(void);
// Called by the CAN interface and the PDU router.
Std_ReturnType FrTp_Transmit(PduIdType FrTpTxSduId, const PduInfoType* FrTpTxSduInfoPtr);
Std_ReturnType FrTp_CancelTransmitRequest(PduIdType FrTpTxSduId);
// Called by the FlexRay interface's job list.
void FrTp_RxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr);
Std_ReturnType FrTp_TriggerTransmit(PduIdType TxPduId, PduInfoType* PduInfoPtr);
}
