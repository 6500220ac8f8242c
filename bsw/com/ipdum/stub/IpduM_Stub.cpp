// Stand-in for the I-PDU multiplexer until it lands:
// its main function does nothing.
#include "IpduM.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(IpduM_MainFunction)

extern "C" void IpduM_Init(const IpduM_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}

// What the CAN interface and the PDU router call: an absent module answers
// as an uninitialised one.
extern "C" Std_ReturnType IpduM_Transmit(PduIdType PdumTxPduId, const PduInfoType* PduInfoPtr) {
  (void)PdumTxPduId;
  (void)PduInfoPtr;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}

extern "C" void IpduM_RxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr) {
  (void)RxPduId;
  (void)PduInfoPtr;
  VECU_STUB_RECORD();
}

extern "C" void IpduM_TxConfirmation(PduIdType TxPduId) {
  (void)TxPduId;
  VECU_STUB_RECORD();
}

extern "C" Std_ReturnType IpduM_TriggerTransmit(PduIdType PdumTxPduId, PduInfoType* PduInfoPtr) {
  (void)PdumTxPduId;
  (void)PduInfoPtr;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}
