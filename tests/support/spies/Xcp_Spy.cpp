// Recording double of the measurement and calibration slave for tests of its
// callers: received PDUs, confirmations and connection-mode changes are
// ignored; its main functions and event channels do nothing.
#include "Xcp.h"
#include "vecu_Stub.h"

#define XCP_STUB_VOID(X) \
  X(Xcp_MainFunction) \
  X(Xcp_EthMainFunctionTx) \
  X(Xcp_EventChannel_2_ms) \
  X(Xcp_EventChannel_10_ms) \
  X(Xcp_EventChannel_100_ms)

XCP_STUB_VOID(VECU_STUB_VOID)

VECU_STUB_IGNORE(Xcp_Init, const Xcp_ConfigType*)

// What the CAN interface and the PDU router call: answered as by an
// uninitialised module.
VECU_STUB_IGNORE(Xcp_CanIfRxIndication, PduIdType, const PduInfoType*)
VECU_STUB_IGNORE(Xcp_CanIfTxConfirmation, PduIdType)

// What the socket adaptor calls.
VECU_STUB_IGNORE(Xcp_SoAdIfRxIndication, PduIdType, const PduInfoType*)
VECU_STUB_IGNORE(Xcp_SoAdIfTxConfirmation, PduIdType)
VECU_STUB_IGNORE(Xcp_SoConModeChg, SoAd_SoConIdType, SoAd_SoConModeType)
