// The diagnostic communication manager: the services that other modules call.
#pragma once

#include "Std_Types.h"
#include "ComStack_Types.h"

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
// Called by the communication manager when a channel's mode changes.
void Dcm_ComM_NoComModeEntered(NetworkHandleType NetworkId);
void Dcm_ComM_SilentComModeEntered(NetworkHandleType NetworkId);
void Dcm_ComM_FullComModeEntered(NetworkHandleType NetworkId);
}
