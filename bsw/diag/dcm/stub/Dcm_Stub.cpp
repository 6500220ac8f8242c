// Stand-in for the diagnostic communication manager until it lands:
// its main functions do nothing.
#include "Dcm.h"
#include "vecu_Stub.h"

#define DCM_STUB_VOID(X) \
  X(Dcm_MainFunction) \
  X(Dcm_CoOpr_MainFunction)

DCM_STUB_VOID(VECU_STUB_VOID)

extern "C" void Dcm_Init(void) {
  VECU_STUB_RECORD();
}

// What the CAN interface and the PDU router call: an absent module answers
// as an uninitialised one.
extern "C" BufReq_ReturnType Dcm_StartOfReception(PduIdType DcmRxPduId, const PduInfoType* info, PduLengthType TpSduLength, PduLengthType* RxBufferSizePtr) {
  (void)DcmRxPduId;
  (void)info;
  (void)TpSduLength;
  (void)RxBufferSizePtr;
  VECU_STUB_RECORD();
  return BUFREQ_E_NOT_OK;
}

extern "C" BufReq_ReturnType Dcm_CopyRxData(PduIdType DcmRxPduId, const PduInfoType* PduInfoPtr, PduLengthType* RxBufferSizePtr) {
  (void)DcmRxPduId;
  (void)PduInfoPtr;
  (void)RxBufferSizePtr;
  VECU_STUB_RECORD();
  return BUFREQ_E_NOT_OK;
}

extern "C" void Dcm_TpRxIndication(PduIdType DcmRxPduId, Std_ReturnType Result) {
  (void)DcmRxPduId;
  (void)Result;
  VECU_STUB_RECORD();
}

extern "C" BufReq_ReturnType Dcm_CopyTxData(PduIdType DcmTxPduId, PduInfoType* PduInfoPtr, RetryInfoType* RetryInfoPtr, PduLengthType* TxDataCntPtr) {
  (void)DcmTxPduId;
  (void)PduInfoPtr;
  (void)RetryInfoPtr;
  (void)TxDataCntPtr;
  VECU_STUB_RECORD();
  return BUFREQ_E_NOT_OK;
}

extern "C" void Dcm_TpTxConfirmation(PduIdType DcmTxPduId, Std_ReturnType Result) {
  (void)DcmTxPduId;
  (void)Result;
  VECU_STUB_RECORD();
}

// What the communication manager calls: nothing is recorded.
extern "C" void Dcm_ComM_NoComModeEntered(NetworkHandleType NetworkId) {
  (void)NetworkId;
  VECU_STUB_RECORD();
}

extern "C" void Dcm_ComM_SilentComModeEntered(NetworkHandleType NetworkId) {
  (void)NetworkId;
  VECU_STUB_RECORD();
}

extern "C" void Dcm_ComM_FullComModeEntered(NetworkHandleType NetworkId) {
  (void)NetworkId;
  VECU_STUB_RECORD();
}
