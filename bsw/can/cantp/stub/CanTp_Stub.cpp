// Stand-in for the CAN transport protocol until it lands:
// its main function does nothing.
#include "CanTp.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(CanTp_MainFunction)

extern "C" void CanTp_Init(const CanTp_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}

// What the CAN interface and the PDU router call: an absent module answers
// as an uninitialised one.
extern "C" Std_ReturnType CanTp_Transmit(PduIdType CanTpTxSduId, const PduInfoType* CanTpTxInfoPtr) {
  (void)CanTpTxSduId;
  (void)CanTpTxInfoPtr;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}

extern "C" Std_ReturnType CanTp_CancelTransmit(PduIdType CanTpTxSduId) {
  (void)CanTpTxSduId;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}

extern "C" void CanTp_RxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr) {
  (void)RxPduId;
  (void)PduInfoPtr;
  VECU_STUB_RECORD();
}

extern "C" void CanTp_TxConfirmation(PduIdType TxPduId) {
  (void)TxPduId;
  VECU_STUB_RECORD();
}

extern "C" Std_ReturnType CanTp_TriggerTransmit(PduIdType TxPduId, PduInfoType* PduInfoPtr) {
  (void)TxPduId;
  (void)PduInfoPtr;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}
