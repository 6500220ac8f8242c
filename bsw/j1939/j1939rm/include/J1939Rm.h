// The J1939 request manager: received Request messages (PGN 0xEA00) handed
// to the users of the requested PGN, negative acknowledgements for PGNs
// nobody serves, acknowledgements (PGN 0xE800) sent for its users, and the
// online state of each node per channel.
#pragma once

#include "Std_Types.h"
#include "ComStack_Types.h"

#define J1939RM_MODULE_ID 59u
#define J1939RM_INSTANCE_ID 0u
#define J1939RM_VENDOR_ID 0x7FFFu

// Service ids.
#define J1939RM_SID_INIT 1u
#define J1939RM_SID_GETVERSIONINFO 3u
#define J1939RM_SID_MAINFUNCTION 4u
#define J1939RM_SID_SETSTATE 5u
#define J1939RM_SID_SENDACK 9u
#define J1939RM_SID_TXCONFIRMATION 0x40u
#define J1939RM_SID_RXINDICATION 0x42u

// Development errors.
#define J1939RM_E_UNINIT 1u
#define J1939RM_E_REINIT 2u
#define J1939RM_E_PARAM_POINTER 0x10u
#define J1939RM_E_INVALID_PDU_SDU_ID 0x11u
#define J1939RM_E_INVALID_NETWORK_ID 0x12u
#define J1939RM_E_INVALID_STATE 0x13u
#define J1939RM_E_INVALID_USER 0x14u
#define J1939RM_E_INVALID_PGN 0x15u
#define J1939RM_E_INVALID_PRIORITY 0x16u
#define J1939RM_E_INVALID_ADDRESS 0x17u
#define J1939RM_E_INVALID_NODE 0x1Au

#define J1939RM_PGN_REQUEST 0xEA00u
#define J1939RM_PGN_ACKM 0xE800u
#define J1939RM_PGN_ADDRESS_CLAIMED 0xEE00u
#define J1939RM_REQUEST_PDU_LENGTH 7u  // 3 data bytes, 4 identifier bytes
#define J1939RM_ACK_PDU_LENGTH 12u     // 8 data bytes, 4 identifier bytes
#define J1939RM_NO_PDU 0xFFFFu
// Capacity of the per-channel node tables.
#define J1939RM_MAX_NODES 1u
#define J1939RM_MAX_CHANNELS 4u

typedef struct J1939Rm_ConfigType_s J1939Rm_ConfigType;
typedef uint8 J1939Rm_StateType;
#define J1939RM_STATE_ONLINE 0u
#define J1939RM_STATE_OFFLINE 1u

// Acknowledgement types of J1939Rm_SendAck.
typedef uint8 J1939Rm_AckCode;
#define J1939RM_ACK_POSITIVE 0u
#define J1939RM_ACK_NEGATIVE 1u
#define J1939RM_ACK_ACCESS_DENIED 2u
#define J1939RM_ACK_CANNOT_RESPOND 3u

typedef uint8 J1939Rm_ModuleStateType;
#define J1939RM_UNINIT 0u
#define J1939RM_INIT 1u

typedef enum {
  J1939RM_USER_CDD = 0,
  J1939RM_USER_COM = 1,
  J1939RM_USER_J1939DCM = 2,
  J1939RM_USER_J1939NM = 3,
  J1939RM_USER_RTE = 4
} J1939Rm_UserType;

typedef void (*J1939Rm_RequestFctType)(uint8 node, NetworkHandleType channel, uint32 requestedPgn, uint8 sourceAddress,
                                       uint8 destAddress, uint8 priority);

typedef struct {
  uint8 J1939NmNodeAddress;
} J1939Rm_NodeConstType;

typedef struct {
  J1939Rm_RequestFctType RqstFnPtr_pcs;
  J1939Rm_UserType UserType_e;
  uint8 J1939NmNodeId;
  boolean UserRqstIndication_b;
  boolean UserSendAck_b;
} J1939Rm_UserConstType;

typedef struct {
  PduIdType AckmTxPduId_t;
  NetworkHandleType ComMChannelId_t;
} J1939Rm_ChannelConstType;

typedef struct {
  uint32 PGN_e;
  uint8 PGNUsersSize_u8;
  uint8 PGNUserIndex_u8;
} J1939Rm_PGNConstType;

typedef struct {
  uint8 userHandleId_t;
  PduIdType comPduId_t;
} J1939Rm_RqstPgnToUserTableType;

typedef struct {
  uint8 RmChannelId_t;
  boolean PduType_b;  // TRUE: Request PDU; FALSE: Acknowledgement PDU
} J1939Rm_PduMappingTableType;

typedef struct {
  uint8 SrcAddress_u8;
  uint8 PduSpecific_u8;
  uint8 PduFormat_u8;
  uint8 Priority_u8;
} J1939Rm_MetaDataType;

typedef struct {
  uint16 AckTxConfTime_t;
  uint16 RqstTxConfTime_t;
  boolean AckPduStatus_b;
  boolean RqstPduStatus_b;
} J1939Rm_ChannelRamType;

extern "C" {
// This ECU's tables (config/j1939rm).
extern const J1939Rm_NodeConstType J1939Rm_NodeConfigData_acst[];
extern const J1939Rm_UserConstType J1939Rm_UserConfigData_acst[];
extern const J1939Rm_ChannelConstType J1939Rm_ChannelConfigData_cs[];
extern const boolean J1939Rm_NodeChannelConfigData_ab[][J1939RM_MAX_NODES];
extern const J1939Rm_PGNConstType J1939Rm_RqstPgnList[];
extern const J1939Rm_RqstPgnToUserTableType J1939Rm_RqstPgnToUserList[];
extern const uint8 J1939Rm_NmUserConfigData_acst[];
extern const J1939Rm_PduMappingTableType J1939Rm_RxPduMappingTable_acst[];
extern const J1939Rm_PduMappingTableType J1939Rm_TxPduMappingTable_acst[];
extern const uint8 J1939Rm_NumNodes;
extern const uint8 J1939Rm_NumUsers;
extern const uint8 J1939Rm_NumChannels;
extern const uint8 J1939Rm_NumRqstPgns;
extern const uint8 J1939Rm_NumNmUsers;
extern const PduIdType J1939Rm_NumRxPdus;
extern const PduIdType J1939Rm_NumTxPdus;

// Cyclic work, called from the OS task bodies.
void J1939Rm_MainFunction(void);
// Initialisation and the services other modules call.
void J1939Rm_Init(const J1939Rm_ConfigType* ConfigPtr);
void J1939Rm_DeInit(void);
void J1939Rm_GetVersionInfo(Std_VersionInfoType* versionInfo);
Std_ReturnType J1939Rm_SetState(NetworkHandleType channel, uint8 node, J1939Rm_StateType newState);
// Sends the acknowledgement of a request of user's PGN to ackAddress (the
// requester) on channel; extIdInfo holds extended identifier bytes, or NULL
// (not used: acknowledgements always go to the global address).
Std_ReturnType J1939Rm_SendAck(uint8 user, NetworkHandleType channel, uint32 ackPgn, J1939Rm_AckCode ackCode,
                               uint8 ackAddress, uint8 priority, const uint8* extIdInfo);
// Called by the CAN interface and the PDU router.
void J1939Rm_RxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr);
void J1939Rm_TxConfirmation(PduIdType TxPduId);
}
