// Stand-in for the J1939 transport protocol until it lands:
// its main function does nothing.
#include "J1939Tp.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(J1939Tp_MainFunction)

extern "C" void J1939Tp_Init(void) {
  VECU_STUB_RECORD();
}

// What the CAN interface and the PDU router call: an absent module answers
// as an uninitialised one.
extern "C" void J1939Tp_RxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr) {
  (void)RxPduId;
  (void)PduInfoPtr;
  VECU_STUB_RECORD();
}

extern "C" void J1939Tp_TxConfirmation(PduIdType TxPduId) {
  (void)TxPduId;
  VECU_STUB_RECORD();
}
