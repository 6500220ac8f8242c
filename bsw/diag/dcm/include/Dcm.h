// The diagnostic communication manager: the services that other modules call.
#pragma once

#include "ComStack_Types.h"
#include "Dcm_Types.h"
#include "Std_Types.h"

// Message context of the request in work, shared by the dispatcher and the
// service handlers.
typedef struct {
  uint8 reqType;  // 0 physical, 1 functional
  boolean suppressPosResponse;
  uint8 sourceofRequest;  // 0 tester request, 1 event message, 2 periodic message
} Dcm_MsgAddInfoType;

typedef struct {
  uint8* resData;  // the byte after the response SID
  uint8* reqData;  // the byte after the request SID
  Dcm_MsgAddInfoType msgAddInfo;
  uint32 resDataLen;
  uint32 reqDataLen;
  uint32 resMaxDataLen;
  uint8 idContext;
  PduIdType dcmRxPduId;
} Dcm_MsgContextType;

typedef uint8 Dcm_SrvOpStatusType;
typedef uint8 Dcm_SesCtrlType;
typedef uint8 Dcm_SecLevelType;
typedef uint8 Dcm_ProtocolType;
typedef uint8 Dcm_ConfirmationStatusType;
#define DCM_RES_POS_OK 0u
#define DCM_RES_POS_NOT_OK 1u
#define DCM_RES_NEG_OK 2u
#define DCM_RES_NEG_NOT_OK 3u

// The programming conditions that survive a jump to the boot loader.
typedef struct {
  uint8 ProtocolId;
  uint8 Sid;
  uint8 SubFncId;
  uint8 StoreType;  // 0 none, 1 warm request, 2 warm init, 3 warm response
  uint8 SessionLevel;
  uint8 SecurityLevel;
  uint8 ReqResLen;
  uint8 NumWaitPend;
  uint8 ReqResBuf[8];
  uint16 TesterSourceAddr;
  uint32 ElapsedTime;  // ms
  boolean ReprogramingRequest;
  boolean ApplUpdated;
  boolean ResponseRequired;
  uint8 freeForProjectUse[6];
} Dcm_ProgConditionsType;
#define DCM_NO_STORE 0u
#define DCM_WARMREQUEST_TYPE 1u
#define DCM_WARMINIT_TYPE 2u
#define DCM_WARMRESPONSE_TYPE 3u

typedef uint8 Dcm_EcuStartModeType;
#define DCM_COLD_START 0u
#define DCM_WARM_START 1u

extern "C" {
// Cyclic work, called from the OS task bodies.
void Dcm_MainFunction(void);
void Dcm_CoOpr_MainFunction(void);
// Initialisation and the services other modules call.
void Dcm_Init(void);
// Called by the CAN interface and the PDU router.
BufReq_ReturnType Dcm_StartOfReception(PduIdType DcmRxPduId, const PduInfoType* info, PduLengthType TpSduLength, PduLengthType* RxBufferSizePtr);
BufReq_ReturnType Dcm_CopyRxData(PduIdType DcmRxPduId, const PduInfoType* PduInfoPtr, PduLengthType* RxBufferSizePtr);
void Dcm_TpRxIndication(PduIdType DcmRxPduId, Std_ReturnType Result);
BufReq_ReturnType Dcm_CopyTxData(PduIdType DcmTxPduId, PduInfoType* PduInfoPtr, RetryInfoType* RetryInfoPtr, PduLengthType* TxDataCntPtr);
void Dcm_TpTxConfirmation(PduIdType DcmTxPduId, Std_ReturnType Result);
void Dcm_TxConfirmation(PduIdType DcmTxPduId);
void Dcm_TriggerTransmit(PduIdType DcmTxPduId, PduInfoType* PduInfoPtr);
// Called by the communication manager when a channel's mode changes.
void Dcm_ComM_NoComModeEntered(NetworkHandleType NetworkId);
void Dcm_ComM_SilentComModeEntered(NetworkHandleType NetworkId);
void Dcm_ComM_FullComModeEntered(NetworkHandleType NetworkId);
// Session, security and protocol state.
Std_ReturnType Dcm_GetSesCtrlType(Dcm_SesCtrlType* SesCtrlType);
Std_ReturnType Dcm_GetSecurityLevel(Dcm_SecLevelType* SecLevel);
Std_ReturnType Dcm_GetActiveProtocol(Dcm_ProtocolType* ActiveProtocol);
// The receive buffer size of the started protocol; E_NOT_OK while none is started.
Std_ReturnType Dcm_GetActiveProtocolRxBufferSize(uint32* RxBufferSize);
Std_ReturnType Dcm_ResetToDefaultSession(void);
Std_ReturnType Dcm_SetActiveDiagnostic(boolean active);
// The 17-byte vehicle identification number, for DoIP.
Std_ReturnType Dcm_GetVin(uint8* Data);
// For service handlers.
void Dcm_SetNegResponse(const Dcm_MsgContextType* pMsgContext, Dcm_NegativeResponseCodeType ErrorCode);
void Dcm_ProcessingDone(const Dcm_MsgContextType* pMsgContext);
Std_ReturnType Dcm_ForceRespPend(void);
// Paged responses: a service that sends its response page by page starts
// with the total length in the context, then hands over each filled page.
void Dcm_StartPagedProcessing(const Dcm_MsgContextType* pMsgContext);
void Dcm_ProcessPage(uint32 FilledPageLen);
// Selects a service table (resets the session and whatever is in work).
Std_ReturnType Dcm_SetActiveServiceTable(uint8 Sid_tableid_u8);
Std_ReturnType Dcm_GetActiveServiceTable(uint8* ActiveServiceTable);
// Event triggers of response-on-event, which this ECU does not serve.
Std_ReturnType Dcm_TriggerOnEvent(uint8 RoeEventId);
Std_ReturnType Dcm_DemTriggerOnDTCStatus(uint32 DTC, uint8 DTCStatusOld, uint8 DTCStatusNew);
}
