// Stand-in for the measurement and calibration slave until it lands:
// its main functions do nothing.
#include "Xcp.h"
#include "vecu_Stub.h"

#define XCP_STUB_VOID(X) \
  X(Xcp_MainFunction) \
  X(Xcp_EthMainFunctionTx) \
  X(Xcp_EventChannel_2_ms) \
  X(Xcp_EventChannel_10_ms) \
  X(Xcp_EventChannel_100_ms)

XCP_STUB_VOID(VECU_STUB_VOID)

extern "C" void Xcp_Init(const Xcp_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}

// What the CAN interface and the PDU router call: an absent module answers
// as an uninitialised one.
extern "C" void Xcp_CanIfRxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr) {
  (void)RxPduId;
  (void)PduInfoPtr;
  VECU_STUB_RECORD();
}

extern "C" void Xcp_CanIfTxConfirmation(PduIdType TxPduId) {
  (void)TxPduId;
  VECU_STUB_RECORD();
}
