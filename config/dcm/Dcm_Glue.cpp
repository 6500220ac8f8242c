// Generated glue of the diagnostic manager: the communication-control
// switches of the three networks, the DTC-setting mode check and the
// project's test services.
#include "DcmAppl_Project.h"
#include "Dcm_Dtc.h"
#include "Dcm_Services.h"
#include "Rte_Mode.h"

namespace {
// Communication-control mode to the RTE mode of the CAN channel (11 = normal).
constexpr uint8 kCanMode[12] = {10u, 7u, 1u, 4u, 9u, 6u, 0u, 3u, 11u, 8u, 2u, 5u};
}  // namespace

extern "C" {
Std_ReturnType Dcm_ComMChannel_CAN1_SwitchIndication(Dcm_CommunicationModeType mode) {
  return SchM_Switch_Dcm_DcmCommunicationControl_ComMChannel_CAN1(mode < 12u ? kCanMode[mode] : 10u);
}
Std_ReturnType Dcm_ComMChannel_FR_SwitchIndication(Dcm_CommunicationModeType) { return E_OK; }
Std_ReturnType Dcm_ComMChannel_Eth_NVLAN_SwitchIndication(Dcm_CommunicationModeType) { return E_OK; }
boolean Dcm_ComMChannel_CAN1_IsModeDefault(void) { return Rte_ModeCurrent_0 == 11u; }
boolean Dcm_ComMChannel_FR_IsModeDefault(void) { return TRUE; }
boolean Dcm_ComMChannel_Eth_NVLAN_IsModeDefault(void) { return TRUE; }

// DTC setting may stay off while the project's rule allows it.
boolean Dcm_ControlDtcSettingModecheck_b(Dcm_NegativeResponseCodeType* Nrc) {
  const bool allowed = DcmAppl_UserDTCSettingEnableModeRuleService() == E_OK;
  *Nrc = allowed ? 0u : 0x22u;
  return allowed ? TRUE : FALSE;
}

// Project test services: positive answers without data. The four run in the
// co-operative main function and conclude nothing themselves, so a request
// of theirs ends through the pending supervision; 0x39 also returns to the
// default session.
#define DCM_TEST_SERVICE(name)                                                                      \
  Std_ReturnType name(Dcm_SrvOpStatusType, Dcm_MsgContextType*, Dcm_NegativeResponseCodeType*) { \
    return E_OK;                                                                                    \
  }
DCM_TEST_SERVICE(Dcm_DcmTestCDSrvWaitPend)
DCM_TEST_SERVICE(Dcm_DcmTestCDSrvSegmentedTx)
DCM_TEST_SERVICE(Dcm_DcmTestCDSrvSegmentedRx)
DCM_TEST_SERVICE(Dcm_DcmTestCDSrvPageBuf)
DCM_TEST_SERVICE(Dcm_DcmTestService)

Std_ReturnType Dcm_DcmTestResetToDefaultSes(Dcm_SrvOpStatusType op, Dcm_MsgContextType*, Dcm_NegativeResponseCodeType*) {
  if (op != DCM_CANCEL) {
    (void)Dcm_ResetToDefaultSession();
  }
  return E_OK;
}
}
