// Stand-in for diagnostics over IP until it lands: the module stays
// uninitialised, so the activation-line switches only report that.
#include "Det.h"
#include "DoIP.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(DoIP_MainFunction)
VECU_STUB_VOID(SWC_DoIP_ActivationLine)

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

// What the CAN interface and the PDU router call: an absent module answers
// as an uninitialised one.
VECU_STUB_ANSWER(Std_ReturnType, DoIP_TpTransmit, E_NOT_OK, PduIdType, const PduInfoType*)
