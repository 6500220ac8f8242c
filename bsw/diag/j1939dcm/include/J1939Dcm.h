// The J1939 diagnostic manager: DM3 (clear previously active DTCs) asked
// through the J1939 request manager, DM13 (stop/start broadcast) received as
// a PDU, and the resulting broadcast permission per communication channel.
#pragma once

#include "Std_Types.h"
#include "ComStack_Types.h"

typedef uint8 J1939Dcm_StateType;
#define J1939DCM_STATE_ONLINE 0u
#define J1939DCM_STATE_OFFLINE 1u

typedef enum {
  J1939DCM_ISO9141 = 0,
  J1939DCM_J1587 = 1,
  J1939DCM_J1850 = 2,
  J1939DCM_J1922 = 3,
  J1939DCM_J1939_NETWORK_1 = 4,
  J1939DCM_J1939_NETWORK_2 = 5,
  J1939DCM_J1939_NETWORK_3 = 6,
  J1939DCM_OTHER = 7
} J1939Dcm_BusType_ten;

typedef enum { J1939DCM_IDLE = 0, J1939DCM_REQRECEIVED = 1, J1939DCM_DMXPROCESSING = 2, J1939DCM_WAITFORTXCONF = 3 } J1939Dcm_States_ten;
typedef enum { J1939DCM_UNINIT = 0, J1939DCM_INIT = 1 } J1939Dcm_InitState_ten;
typedef enum { J1939DCM_DM13_NORMAL = 1, J1939DCM_DM13_SETUP = 2, J1939DCM_DM13_MODIFIED = 3 } J1939Dcm_DM13BroadcastStatus_ten;

// A diagnostic message of a node.
typedef struct {
  uint32 PGN;
  PduIdType RxPduId;
  PduIdType TxPduId;
  PduIdType TxConfPduId;
  uint8 ComM_Channel_u8;
} J1939Dcm_DMxstructure_tst;

typedef struct {
  const J1939Dcm_DMxstructure_tst* J1939Dcm_DMxStruct_cs;
  uint8 NmNodeId_u8;
  uint8 RmUserId_u8;
  uint16 J1939Dcm_NofDMxMsgs_u16;
} J1939Dcm_NodeStructure_tst;

typedef struct {
  void (*adrDMxHandler_pfct)(void);
  uint32 J1939Dcm_SupportedPgn_u32;
} J1939Dcm_PgnStructure_tst;

typedef struct {
  uint8 ComMChannel_id;
  J1939Dcm_BusType_ten BusType;
} J1939Dcm_ChannelStructure_tst;

typedef struct {
  const J1939Dcm_NodeStructure_tst* J1939DcmNodeStruct_cs;
  const J1939Dcm_PgnStructure_tst* J1939DcmSupportedPGN_cs;
  const J1939Dcm_ChannelStructure_tst* J1939DcmSupportedChannel_cpu32;
  uint16 J1939Dcm_NumofNodes_u16;
  uint16 J1939Dcm_NumofDMx_u16;
  uint16 J1939Dcm_NofRxPdu_u16;
  uint16 J1939Dcm_NofTxPdu_u16;
  uint16 J1939Dcm_NofComMChannel_u16;
} J1939Dcm_MasterConf_tst;

typedef struct J1939Dcm_ConfigType_s {
  const J1939Dcm_MasterConf_tst* J1939DcmConfigData;
} J1939Dcm_ConfigType;

// Run-time state of a channel.
typedef struct {
  uint8 ComM_Channel_u8;
  J1939Dcm_StateType J1939Dcm_ChannelState_e;
} J1939Dcm_ActiveComMChannel_tst;

// The one request in work.
typedef struct {
  uint32 reqDataLen;
  uint32 resDataLen;
  uint32 resMaxDataLen;
  uint8* reqData;
  uint8* resData;
  uint32 PGN;
  J1939Dcm_States_ten ProcessState;
  uint8 ComMChannelId;
  PduIdType rxPduId;
  PduIdType txPduId;
  PduIdType txConfPduId;
  uint8 NMNodeId;
  uint8 SourceAddress;
  uint8 DestAddress;
  uint8 Priority;
} J1939Dcm_MsgContextType;

#define J1939DCM_MODULE_ID 58u
#define J1939DCM_INSTANCE_ID 0u

#define J1939DCM_SID_INIT 1u
#define J1939DCM_SID_DEINIT 2u
#define J1939DCM_SID_MAINFUNCTION 4u
#define J1939DCM_SID_SETSTATE 11u
#define J1939DCM_SID_TXCONFIRMATION 64u
#define J1939DCM_SID_RXINDICATION 66u
#define J1939DCM_SID_REQUESTINDICATION 67u
#define J1939DCM_SID_COPYTXDATA 71u
#define J1939DCM_SID_SCHEDULER 163u

#define J1939DCM_E_INVALID_PDU_SDU_ID 1u
#define J1939DCM_E_INVALID_STATE 6u
#define J1939DCM_E_INVALID_NODE 8u
#define J1939DCM_E_INVALID_CHANNEL 11u
#define J1939DCM_E_INVALID_PGN 13u
#define J1939DCM_E_PARAM_POINTER 17u
#define J1939DCM_E_UNINIT 32u
#define J1939DCM_E_REINIT 33u
#define J1939DCM_E_INVALID_COPY 240u

#define J1939DCM_PGN_DM03 0xFECCu
#define J1939DCM_PGN_DM13 0xDF00u
#define J1939DCM_GLOBAL_ADDRESS 0xFFu
// Broadcast permission bits of every channel.
#define J1939DCM_BROADCAST_ALL 0xFFFFu
// Main-function calls after a DM13 before broadcasts return to normal (6 s).
#define J1939DCM_DM13_TIMEOUT 600u
// The request buffer, and where the response starts in it.
#define J1939DCM_COMMON_BUFFER_SIZE 1036u
#define J1939DCM_RESPONSE_OFFSET 8u
// Bytes of a DM13 PDU that are copied at most, and read at least.
#define J1939DCM_DM13_MAX_LENGTH 8u
#define J1939DCM_DM13_MIN_LENGTH 4u

extern "C" {
// The configuration of this ECU (config/j1939dcm), taken when J1939Dcm_Init gets NULL.
extern const J1939Dcm_MasterConf_tst J1939Dcm_MasterConf_cs;

// Cyclic work, called from the OS task bodies.
void J1939Dcm_MainFunction(void);
void J1939Dcm_Init(const J1939Dcm_ConfigType* ConfigPtr);
void J1939Dcm_DeInit(void);
// Puts a channel of a node online or offline; only online channels take requests.
Std_ReturnType J1939Dcm_SetState(NetworkHandleType channel, uint8 node, J1939Dcm_StateType newState);

// The request manager's user callback for a requested PGN.
void J1939Dcm_RequestIndication(uint8 node, NetworkHandleType channel, uint32 requestedPgn, uint8 sourceAddress,
                                uint8 destAddress, uint8 priority);

// Called by the CAN interface and the PDU router.
void J1939Dcm_RxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr);
BufReq_ReturnType J1939Dcm_StartOfReception(PduIdType id, PduInfoType* info, PduLengthType TpSduLength, PduLengthType* bufferSizePtr);
BufReq_ReturnType J1939Dcm_CopyRxData(PduIdType id, PduInfoType* info, PduLengthType* bufferSizePtr);
void J1939Dcm_TpRxIndication(PduIdType id, Std_ReturnType result);
BufReq_ReturnType J1939Dcm_CopyTxData(PduIdType id, const PduInfoType* info, RetryInfoType* retry,
                                      PduLengthType* availableDataPtr);
void J1939Dcm_TxConfirmation(PduIdType TxPduId);
void J1939Dcm_TpTxConfirmation(PduIdType id, Std_ReturnType result);

// Called by the Dem on a DTC status change: nothing to do here.
Std_ReturnType J1939Dcm_DemTriggerOnDTCStatus(uint32 DTC, uint8 DTCStatusOld, uint8 DTCStatusNew);

// Message handlers and their helpers.
void J1939Dcm_DM03(void);
void J1939Dcm_DM13(void);
// Sends the response in the context through the router (the request's
// addresses, PGN and priority appended).
void J1939Dcm_PduRTransmit(void);
// A DTC in a response: 24 bits most significant byte first, then the low 7
// bits of the occurrence count.
void J1939Dcm_StoreDTC_Lib(uint32 DTC, uint8 occurrenceCount, uint8* buffer);
}
