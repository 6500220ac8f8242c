// Stand-in for the FlexRay transport protocol until it lands:
// its main function does nothing.
#include "FrTp.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(FrTp_MainFunction)

extern "C" void FrTp_Init(void) {
  VECU_STUB_RECORD();
}

// What the CAN interface and the PDU router call: an absent module answers
// as an uninitialised one.
extern "C" Std_ReturnType FrTp_Transmit(PduIdType FrTpTxSduId, const PduInfoType* FrTpTxSduInfoPtr) {
  (void)FrTpTxSduId;
  (void)FrTpTxSduInfoPtr;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}

extern "C" Std_ReturnType FrTp_CancelTransmitRequest(PduIdType FrTpTxSduId) {
  (void)FrTpTxSduId;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}
