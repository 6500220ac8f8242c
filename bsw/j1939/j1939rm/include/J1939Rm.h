// The J1939 request manager: the services that other modules call.
#pragma once

#include "Std_Types.h"
#include "ComStack_Types.h"

typedef struct J1939Rm_ConfigType_s J1939Rm_ConfigType;
typedef uint8 J1939Rm_StateType;
#define J1939RM_STATE_ONLINE 0u
#define J1939RM_STATE_OFFLINE 1u

extern "C" {
// Cyclic work, called from the OS task bodies.
void J1939Rm_MainFunction(void);
// Initialisation and the services other modules call.
void J1939Rm_Init(const J1939Rm_ConfigType* ConfigPtr);
Std_ReturnType J1939Rm_SetState(NetworkHandleType channel, uint8 node, J1939Rm_StateType newState);
// Called by the CAN interface and the PDU router.
void J1939Rm_RxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr);
void J1939Rm_TxConfirmation(PduIdType TxPduId);
}
