// Recording double of diagnostics over IP for tests of its callers: it stays
// uninitialised, so the activation-line switches only report that as a
// development error, transmissions are refused and what the socket adaptor
// hands over is ignored.
#include "Det.h"
#include "DoIP.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(DoIP_MainFunction)

extern "C" {

void DoIP_ActivationLineSwitchActive(void) {
  VECU_STUB_RECORD();
  (void)Det_ReportError(DOIP_MODULE_ID, 0u, DOIP_ACTIVATIONLINE_SWITCH_ACTIVE_SID, DOIP_E_UNINIT);
}

void DoIP_ActivationLineSwitchInactive(void) {
  VECU_STUB_RECORD();
  (void)Det_ReportError(DOIP_MODULE_ID, 0u, DOIP_ACTIVATIONLINE_SWITCH_INACTIVE_SID,
                        DOIP_E_UNINIT);
}

}  // extern "C"

VECU_STUB_IGNORE(DoIP_Init, const DoIP_ConfigType*)

VECU_STUB_IGNORE(DoIP_GetVersionInfo, Std_VersionInfoType*)

// What the PDU router calls: answered as by an uninitialised module.
VECU_STUB_ANSWER(Std_ReturnType, DoIP_TpTransmit, E_NOT_OK, PduIdType, const PduInfoType*)
VECU_STUB_ANSWER(Std_ReturnType, DoIP_TpCancelTransmit, E_NOT_OK, PduIdType)
VECU_STUB_ANSWER(Std_ReturnType, DoIP_TpCancelReceive, E_NOT_OK, PduIdType)
VECU_STUB_ANSWER(Std_ReturnType, DoIP_IfTransmit, E_NOT_OK, PduIdType, const PduInfoType*)
VECU_STUB_ANSWER(Std_ReturnType, DoIP_IfCancelTransmit, E_NOT_OK, PduIdType)

// What the socket adaptor calls: no data is taken or given, confirmations
// and mode changes are ignored.
VECU_STUB_IGNORE(DoIP_SoAdIfRxIndication, PduIdType, const PduInfoType*)
VECU_STUB_IGNORE(DoIP_SoAdIfTxConfirmation, PduIdType)
VECU_STUB_IGNORE(DoIP_SoAdTpTxConfirmation, PduIdType, Std_ReturnType)
VECU_STUB_IGNORE(DoIP_SoAdTpRxIndication, PduIdType, Std_ReturnType)
VECU_STUB_ANSWER(BufReq_ReturnType, DoIP_SoAdTpStartOfReception, BUFREQ_E_NOT_OK, PduIdType, const PduInfoType*,
                 PduLengthType, PduLengthType*)
VECU_STUB_ANSWER(BufReq_ReturnType, DoIP_SoAdTpCopyTxData, BUFREQ_E_NOT_OK, PduIdType, const PduInfoType*,
                 RetryInfoType*, PduLengthType*)
VECU_STUB_ANSWER(BufReq_ReturnType, DoIP_SoAdTpCopyRxData, BUFREQ_E_NOT_OK, PduIdType, const PduInfoType*,
                 PduLengthType*)
VECU_STUB_IGNORE(DoIP_SoConModeChg, SoAd_SoConIdType, SoAd_SoConModeType)
VECU_STUB_IGNORE(DoIP_LocalIpAddrAssignmentChg, SoAd_SoConIdType, TcpIp_IpAddrStateType)
