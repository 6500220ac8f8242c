// The J1939 network management: the services that other modules call.
#pragma once

#include "Std_Types.h"
#include "ComStack_Types.h"
#include "NmStack_Types.h"

typedef struct J1939Nm_ConfigType_s J1939Nm_ConfigType;

extern "C" {
// Cyclic work, called from the OS task bodies.
void J1939Nm_MainFunction(void);
// Initialisation and the services other modules call.
void J1939Nm_Init(const J1939Nm_ConfigType* ConfigPtr);
Std_ReturnType J1939Nm_NetworkRelease(NetworkHandleType nmNetworkHandle);
Std_ReturnType J1939Nm_NetworkRequest(NetworkHandleType nmNetworkHandle);
Std_ReturnType J1939Nm_PassiveStartUp(NetworkHandleType nmNetworkHandle);
Std_ReturnType J1939Nm_GetState(NetworkHandleType nmNetworkHandle, Nm_StateType* nmStatePtr, Nm_ModeType* nmModePtr);
// Called by the CAN interface and the PDU router.
void J1939Nm_RxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr);
void J1939Nm_TxConfirmation(PduIdType TxPduId);
}
