// The J1939 transport protocol: the services that other modules call.
#pragma once

#include "Std_Types.h"
#include "ComStack_Types.h"

extern "C" {
// Cyclic work, called from the OS task bodies.
void J1939Tp_MainFunction(void);
// Initialisation and the services other modules call.
void J1939Tp_Init(void);
// Called by the CAN interface and the PDU router.
void J1939Tp_RxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr);
void J1939Tp_TxConfirmation(PduIdType TxPduId);
}
