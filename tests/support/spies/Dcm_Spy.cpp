// Recording double of the diagnostic communication manager for tests of its
// callers: transport requests are refused as by an uninitialised module,
// indications and communication-mode changes are ignored and its main
// functions do nothing.
#include "Dcm.h"
#include "vecu_Stub.h"

#define DCM_STUB_VOID(X) \
  X(Dcm_MainFunction) \
  X(Dcm_CoOpr_MainFunction)

DCM_STUB_VOID(VECU_STUB_VOID)

VECU_STUB_VOID(Dcm_Init)

// What the CAN interface and the PDU router call: answered as by an
// uninitialised module.
VECU_STUB_ANSWER(BufReq_ReturnType, Dcm_StartOfReception, BUFREQ_E_NOT_OK, PduIdType, const PduInfoType*, PduLengthType, PduLengthType*)
VECU_STUB_ANSWER(BufReq_ReturnType, Dcm_CopyRxData, BUFREQ_E_NOT_OK, PduIdType, const PduInfoType*, PduLengthType*)
VECU_STUB_IGNORE(Dcm_TpRxIndication, PduIdType, Std_ReturnType)
VECU_STUB_ANSWER(BufReq_ReturnType, Dcm_CopyTxData, BUFREQ_E_NOT_OK, PduIdType, PduInfoType*, RetryInfoType*, PduLengthType*)
VECU_STUB_IGNORE(Dcm_TpTxConfirmation, PduIdType, Std_ReturnType)

// What the communication manager calls: ignored.
VECU_STUB_IGNORE(Dcm_ComM_NoComModeEntered, NetworkHandleType)
VECU_STUB_IGNORE(Dcm_ComM_SilentComModeEntered, NetworkHandleType)
VECU_STUB_IGNORE(Dcm_ComM_FullComModeEntered, NetworkHandleType)
