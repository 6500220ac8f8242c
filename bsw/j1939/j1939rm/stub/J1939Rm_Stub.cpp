// Stand-in for the J1939 request manager until it lands:
// its main function does nothing.
#include "J1939Rm.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(J1939Rm_MainFunction)

extern "C" void J1939Rm_Init(const J1939Rm_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}

extern "C" Std_ReturnType J1939Rm_SetState(NetworkHandleType channel, uint8 node, J1939Rm_StateType newState) {
  (void)channel;
  (void)node;
  (void)newState;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}

// What the CAN interface and the PDU router call: an absent module answers
// as an uninitialised one.
extern "C" void J1939Rm_RxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr) {
  (void)RxPduId;
  (void)PduInfoPtr;
  VECU_STUB_RECORD();
}

extern "C" void J1939Rm_TxConfirmation(PduIdType TxPduId) {
  (void)TxPduId;
  VECU_STUB_RECORD();
}
