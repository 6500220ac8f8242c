// Stand-in for the J1939 network management until it lands:
// its main function does nothing.
#include "J1939Nm.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(J1939Nm_MainFunction)

extern "C" void J1939Nm_Init(const J1939Nm_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}

extern "C" Std_ReturnType J1939Nm_NetworkRelease(NetworkHandleType nmNetworkHandle) {
  (void)nmNetworkHandle;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}

extern "C" Std_ReturnType J1939Nm_NetworkRequest(NetworkHandleType nmNetworkHandle) {
  (void)nmNetworkHandle;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}

extern "C" Std_ReturnType J1939Nm_PassiveStartUp(NetworkHandleType nmNetworkHandle) {
  (void)nmNetworkHandle;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}

extern "C" Std_ReturnType J1939Nm_GetState(NetworkHandleType nmNetworkHandle, Nm_StateType* nmStatePtr, Nm_ModeType* nmModePtr) {
  (void)nmNetworkHandle;
  (void)nmStatePtr;
  (void)nmModePtr;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}

// What the CAN interface and the PDU router call: an absent module answers
// as an uninitialised one.
extern "C" void J1939Nm_RxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr) {
  (void)RxPduId;
  (void)PduInfoPtr;
  VECU_STUB_RECORD();
}

extern "C" void J1939Nm_TxConfirmation(PduIdType TxPduId) {
  (void)TxPduId;
  VECU_STUB_RECORD();
}
