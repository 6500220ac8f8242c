// The FlexRay time synchronisation: the services that other modules call.
#pragma once

#include "ComStack_Types.h"
#include "Std_Types.h"

typedef struct FrTSyn_ConfigType_s FrTSyn_ConfigType;

extern "C" {
// Cyclic work, called from the OS task bodies.
void FrTSyn_MainFunction(void);
// Initialisation and the services other modules call.
void FrTSyn_Init(const FrTSyn_ConfigType* ConfigPtr);
// Called by the FlexRay interface's job list.
void FrTSyn_RxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr);
// Master services: no time master is configured here.
void FrTSyn_SetTransmissionMode(uint8 CtrlIdx, uint8 Mode);
Std_ReturnType FrTSyn_TriggerTransmit(PduIdType TxPduId, PduInfoType* PduInfoPtr);
}
