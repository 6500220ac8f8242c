// The CAN transport protocol: the services that other modules call.
#pragma once

#include "Std_Types.h"
#include "ComStack_Types.h"

typedef struct CanTp_ConfigType_s CanTp_ConfigType;

extern "C" {
// Cyclic work, called from the OS task bodies.
void CanTp_MainFunction(void);
// Initialisation and the services other modules call.
void CanTp_Init(const CanTp_ConfigType* ConfigPtr);
void CanTp_Shutdown(void);
// Called by the CAN interface and the PDU router.
Std_ReturnType CanTp_Transmit(PduIdType CanTpTxSduId, const PduInfoType* CanTpTxInfoPtr);
Std_ReturnType CanTp_CancelTransmit(PduIdType CanTpTxSduId);
void CanTp_RxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr);
void CanTp_TxConfirmation(PduIdType TxPduId);
Std_ReturnType CanTp_TriggerTransmit(PduIdType TxPduId, PduInfoType* PduInfoPtr);
}
