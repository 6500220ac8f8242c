// Stand-in for the CAN time synchronisation until it lands:
// its main function does nothing.
#include "CanTSyn.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(CanTSyn_MainFunction)

extern "C" void CanTSyn_Init(const CanTSyn_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}

extern "C" void CanTSyn_SetTransmissionMode(uint8 CtrlIdx, CanTSyn_TransmissionModeType Mode) {
  (void)CtrlIdx;
  (void)Mode;
  VECU_STUB_RECORD();
}

// What the CAN interface and the PDU router call: an absent module answers
// as an uninitialised one.
extern "C" void CanTSyn_RxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr) {
  (void)RxPduId;
  (void)PduInfoPtr;
  VECU_STUB_RECORD();
}

extern "C" void CanTSyn_TxConfirmation(PduIdType TxPduId) {
  (void)TxPduId;
  VECU_STUB_RECORD();
}
