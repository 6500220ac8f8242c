// Stand-in for the diagnostic log and trace until it lands:
// its main function does nothing.
#include "Dlt.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(Dlt_MainFunction)

extern "C" void Dlt_Init(const Dlt_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}

// What the CAN interface and the PDU router call: an absent module answers
// as an uninitialised one.
extern "C" void Dlt_RxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr) {
  (void)RxPduId;
  (void)PduInfoPtr;
  VECU_STUB_RECORD();
}

extern "C" BufReq_ReturnType Dlt_CopyTxData(PduIdType id, const PduInfoType* info, RetryInfoType* retry, PduLengthType* availableDataPtr) {
  (void)id;
  (void)info;
  (void)retry;
  (void)availableDataPtr;
  VECU_STUB_RECORD();
  return BUFREQ_E_NOT_OK;
}

extern "C" void Dlt_TxConfirmation(PduIdType TxPduId, Std_ReturnType result) {
  (void)TxPduId;
  (void)result;
  VECU_STUB_RECORD();
}
