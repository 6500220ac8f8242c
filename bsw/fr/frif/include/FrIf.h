// The FlexRay interface: the services that other modules call.
#pragma once

#include "Std_Types.h"
#include "ComStack_Types.h"

typedef struct FrIf_ConfigType_s FrIf_ConfigType;

extern "C" {
// Cyclic work, called from the OS task bodies.
void FrIf_MainFunction_0(void);
// Initialisation and the services other modules call.
void FrIf_Init(const FrIf_ConfigType* ConfigPtr);
// Called by the CAN interface and the PDU router.
Std_ReturnType FrIf_Transmit(PduIdType FrIf_TxPduId, const PduInfoType* FrIf_PduInfoPtr);
}
