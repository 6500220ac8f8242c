// The CAN time synchronisation: the services that other modules call.
#pragma once

#include "Std_Types.h"
#include "ComStack_Types.h"

typedef struct CanTSyn_ConfigType_s CanTSyn_ConfigType;
typedef uint8 CanTSyn_TransmissionModeType;
#define CANTSYN_TX_OFF 0u
#define CANTSYN_TX_ON 1u

extern "C" {
// Cyclic work, called from the OS task bodies.
void CanTSyn_MainFunction(void);
// Initialisation and the services other modules call.
void CanTSyn_Init(const CanTSyn_ConfigType* ConfigPtr);
void CanTSyn_SetTransmissionMode(uint8 CtrlIdx, CanTSyn_TransmissionModeType Mode);
// Called by the CAN interface and the PDU router.
void CanTSyn_RxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr);
void CanTSyn_TxConfirmation(PduIdType TxPduId);
}
