// The J1939 request manager: the services that other modules call.
#pragma once

#include "Std_Types.h"
#include "ComStack_Types.h"

typedef struct J1939Rm_ConfigType_s J1939Rm_ConfigType;
typedef uint8 J1939Rm_StateType;
#define J1939RM_STATE_ONLINE 0u
#define J1939RM_STATE_OFFLINE 1u

// Acknowledgement types of J1939Rm_SendAck.
typedef uint8 J1939Rm_AckCode;
#define J1939RM_ACK_POSITIVE 0u
#define J1939RM_ACK_NEGATIVE 1u
#define J1939RM_ACK_CANNOT_RESPOND 3u

extern "C" {
// Cyclic work, called from the OS task bodies.
void J1939Rm_MainFunction(void);
// Initialisation and the services other modules call.
void J1939Rm_Init(const J1939Rm_ConfigType* ConfigPtr);
Std_ReturnType J1939Rm_SetState(NetworkHandleType channel, uint8 node, J1939Rm_StateType newState);
// Sends the acknowledgement of a request of user's PGN to ackAddress (the
// requester) on channel; extIdInfo holds extended identifier bytes, or NULL.
Std_ReturnType J1939Rm_SendAck(uint8 user, NetworkHandleType channel, uint32 ackPgn, J1939Rm_AckCode ackCode,
                               uint8 ackAddress, uint8 priority, const uint8* extIdInfo);
// Called by the CAN interface and the PDU router.
void J1939Rm_RxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr);
void J1939Rm_TxConfirmation(PduIdType TxPduId);
}
