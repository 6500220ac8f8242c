// Stand-in for the FlexRay interface until it lands:
// its main function does nothing.
#include "FrIf.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(FrIf_MainFunction_0)

extern "C" void FrIf_Init(const FrIf_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}

// What the CAN interface and the PDU router call: an absent module answers
// as an uninitialised one.
extern "C" Std_ReturnType FrIf_Transmit(PduIdType FrIf_TxPduId, const PduInfoType* FrIf_PduInfoPtr) {
  (void)FrIf_TxPduId;
  (void)FrIf_PduInfoPtr;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}
