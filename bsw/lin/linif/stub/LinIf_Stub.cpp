// Stand-in for the LIN interface until it lands:
// its main function does nothing.
#include "LinIf.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(LinIf_MainFunction_LinIfChannel_0)

extern "C" void LinIf_Init(const LinIf_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}

extern "C" void LinTp_Init(const LinTp_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}

// What the CAN interface and the PDU router call: an absent module answers
// as an uninitialised one.
extern "C" Std_ReturnType LinIf_Transmit(PduIdType LinTxPduId, const PduInfoType* PduInfoPtr) {
  (void)LinTxPduId;
  (void)PduInfoPtr;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}

extern "C" Std_ReturnType LinTp_Transmit(PduIdType LinTpTxSduId, const PduInfoType* LinTpTxInfoPtr) {
  (void)LinTpTxSduId;
  (void)LinTpTxInfoPtr;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}
