// The I-PDU multiplexer: the services that other modules call.
#pragma once

#include "Std_Types.h"
#include "ComStack_Types.h"

typedef struct IpduM_ConfigType_s IpduM_ConfigType;

extern "C" {
// Cyclic work, called from the OS task bodies.
void IpduM_MainFunction(void);
// Initialisation and the services other modules call.
void IpduM_Init(const IpduM_ConfigType* ConfigPtr);
// Called by the CAN interface and the PDU router.
Std_ReturnType IpduM_Transmit(PduIdType PdumTxPduId, const PduInfoType* PduInfoPtr);
void IpduM_RxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr);
void IpduM_TxConfirmation(PduIdType TxPduId);
Std_ReturnType IpduM_TriggerTransmit(PduIdType PdumTxPduId, PduInfoType* PduInfoPtr);
}
