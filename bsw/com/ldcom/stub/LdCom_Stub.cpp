// Stand-in for the large-data communication until it lands: its services
// answer what an uninitialised module answers.
#include "LdCom.h"
#include "vecu_Stub.h"

extern "C" void LdCom_Init(const LdCom_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}

// What the CAN interface and the PDU router call: an absent module answers
// as an uninitialised one.
extern "C" void LdCom_RxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr) {
  (void)RxPduId;
  (void)PduInfoPtr;
  VECU_STUB_RECORD();
}

extern "C" void LdCom_TxConfirmation(PduIdType TxPduId) {
  (void)TxPduId;
  VECU_STUB_RECORD();
}

extern "C" Std_ReturnType LdCom_TriggerTransmit(PduIdType TxPduId, PduInfoType* PduInfoPtr) {
  (void)TxPduId;
  (void)PduInfoPtr;
  VECU_STUB_RECORD();
  return 2u /* not initialised */;
}

extern "C" BufReq_ReturnType LdCom_StartOfReception(PduIdType id, PduInfoType* info, PduLengthType TpSduLength, PduLengthType* bufferSizePtr) {
  (void)id;
  (void)info;
  (void)TpSduLength;
  (void)bufferSizePtr;
  VECU_STUB_RECORD();
  return BUFREQ_E_NOT_OK;
}

extern "C" BufReq_ReturnType LdCom_CopyRxData(PduIdType id, PduInfoType* info, PduLengthType* bufferSizePtr) {
  (void)id;
  (void)info;
  (void)bufferSizePtr;
  VECU_STUB_RECORD();
  return BUFREQ_E_NOT_OK;
}

extern "C" void LdCom_TpRxIndication(PduIdType id, Std_ReturnType result) {
  (void)id;
  (void)result;
  VECU_STUB_RECORD();
}

extern "C" BufReq_ReturnType LdCom_CopyTxData(PduIdType id, PduInfoType* info, RetryInfoType* retry, PduLengthType* availableDataPtr) {
  (void)id;
  (void)info;
  (void)retry;
  (void)availableDataPtr;
  VECU_STUB_RECORD();
  return BUFREQ_E_NOT_OK;
}

extern "C" void LdCom_TpTxConfirmation(PduIdType id, Std_ReturnType result) {
  (void)id;
  (void)result;
  VECU_STUB_RECORD();
}
