// The mode manager's component request and notification runnables. Each
// turns a port value or an I-PDU activation switch into one generic request
// for its fixed user; whether that request is evaluated at once or in the
// next main function is the user's processing kind, not the runnable's.
#include "BswM.h"
#include "Rte_BswM.h"

namespace {

// What a request runnable keeps of its port: the value last read and the
// statuses of the read and of a receive (nothing receives: it stays E_NOT_OK).
struct PortRead {
  uint8 value;
  Std_ReturnType readStatus;
  Std_ReturnType receiveStatus;
};

// Reads the port's receive buffer and forwards its present value, changed or
// not.
void Forward(PortRead& port, const uint8& buffer, BswM_UserType user) {
  port.value = buffer;
  port.readStatus = E_OK;
  if ((port.readStatus == E_OK) || (port.receiveStatus == E_OK)) {
    BswM_RequestMode(user, port.value);
  }
}

constexpr BswM_ModeType kActivated = 0u;
constexpr BswM_ModeType kDeactivated = 1u;

}  // namespace

// Request runnables: X(port name, user, receive buffer).
#define BSWM_CFG_REQUEST_RUNNABLES(X)                                               \
  X(ImdtSwcReqst, EcuM_Mode_PrepareShutdown, 6u, Rte_Rx_000046_TriggerEcuMShutdown) \
  X(ImdtSwcReqst, Lin_CommunicationAllowed, 23u, Rte_Rx_000058_AllowCommunication)  \
  X(ImdtSwcReqst, LinSM_ScheduleTable_Sporadic, 24u, Rte_Rx_000063_LinSM_SchedTable_Sporadic) \
  X(ImdtSwcReqst, LinSM_ScheduleTable_0, 25u, Rte_Rx_000059_LinSM_SchedTable_0)     \
  X(ImdtSwcReqst, LinSM_ScheduleTable_DiagRequest, 26u, Rte_Rx_000060_LinSM_Diagnostic) \
  X(ImdtSwcReqst, LinSM_ScheduleTable_DiagResponse, 27u, Rte_Rx_000061_LinSM_Diagnostic) \
  X(ImdtSwcReqst, LinTp_CommunicationAllowed, 28u, Rte_Rx_000054_AllowCommunication) \
  X(ImdtSwcReqst, LinSM_ScheduleTable_MRF, 29u, Rte_Rx_000055_LinSM_SchedTable_MRF) \
  X(ImdtSwcReqst, LinSM_ScheduleTable_SRF, 30u, Rte_Rx_000056_LinSM_SchedTable_SRF) \
  X(DfrdSwcReqst, Can_CommunicationAllowed, 0u, Rte_Rx_000042_AllowCommunication)   \
  X(DfrdSwcReqst, Deadline_Monitoring_Enable, 3u, Rte_Rx_000045_DeadlineMonitoring) \
  X(DfrdSwcReqst, Deadline_Monitoring_Disable, 4u, Rte_Rx_000044_DeadlineMonitoring) \
  X(DfrdSwcReqst, DoIP_Eth_CommunicationAllowed, 5u, Rte_Rx_000050_AllowCommunication) \
  X(DfrdSwcReqst, Eth_CommunicationAllowed, 7u, Rte_Rx_000051_AllowCommunication)   \
  X(DfrdSwcReqst, Fr_CommunicationAllowed, 8u, Rte_Rx_000052_AllowCommunication)    \
  X(DfrdSwcReqst, Fr_PduGroupSwitch, 9u, Rte_Rx_000053_PduGroupSwitch)              \
  X(DfrdSwcReqst, LinSM_ScheduleTable_Gateway, 20u, Rte_Rx_000062_LinSM_ScheduleTable_Gateway_0) \
  X(DfrdSwcReqst, SD_CommunicationAllowed, 31u, Rte_Rx_000065_AllowCommunication)

// Notification runnables: X(name without the mode suffix, user, mode suffix, mode).
#define BSWM_CFG_NOTIFICATION_RUNNABLES(X)                                                              \
  X(MRP_SBTLwiRte_Can0_Tx_IPdu_Activated, 32u, SBTLWIRTE_IPDU_ACTIVATED, kActivated)                     \
  X(MRP_SBTLwiRte_Can0_Tx_IPdu_Deactivated, 33u, SBTLWIRTE_IPDU_DEACTIVATED, kDeactivated)               \
  X(MRP_SBTLwiRte_CAN_Invalidate_IPdu_Activated, 35u, SBTLWIRTE_IPDU_ACTIVATED, kActivated)              \
  X(MRP_SBTLwiRte_CAN_Invalidate_IPdu_Deactivated, 34u, SBTLWIRTE_IPDU_DEACTIVATED, kDeactivated)        \
  X(MRP_SBTLwiRte_CAN_Tx_Rx_TO_0_IPdu_Activated, 37u, SBTLWIRTE_IPDU_ACTIVATED, kActivated)              \
  X(MRP_SBTLwiRte_CAN_Tx_Rx_TO_0_IPdu_Deactivated, 36u, SBTLWIRTE_IPDU_DEACTIVATED, kDeactivated)        \
  X(MRP_SBTLwiRte_CAN_Init_Sig_IPdu_Activated, 39u, SBTLWIRTE_IPDU_ACTIVATED, kActivated)                \
  X(MRP_SBTLwiRte_CAN_Init_Sig_IPdu_Deactivated, 38u, SBTLWIRTE_IPDU_DEACTIVATED, kDeactivated)          \
  X(MRP_SBTLwiRte_CAN_Basic_Tx_Rx_0_IPdu_Activated, 41u, SBTLWIRTE_IPDU_ACTIVATED, kActivated)           \
  X(MRP_SBTLwiRte_CAN_Basic_Tx_Rx_0_IPdu_Deactivated, 40u, SBTLWIRTE_IPDU_DEACTIVATED, kDeactivated)     \
  X(BswMModeRequestPort_SBTLwiRte_Can_TimeBase_IPduGroup_Activated, 43u, SBTLWIRTE_IPDU_ACTIVATED, kActivated) \
  X(BswMModeRequestPort_SBTLwiRte_Can_TimeBase_IPduGroup_Deactivated, 42u, SBTLWIRTE_IPDU_DEACTIVATED,   \
    kDeactivated)                                                                                       \
  X(MRP_SBTLwiRte_Eth0_IPdu_Activated, 45u, SBTLWIRTE_IPDU_ACTIVATED, kActivated)                        \
  X(MRP_SBTLwiRte_Eth0_IPdu_Deactivated, 44u, SBTLWIRTE_IPDU_DEACTIVATED, kDeactivated)                  \
  X(MRP_SBTLwiRte_Flexray_IPdu_Activated, 47u, SBTLWIRTE_IPDU_ACTIVATED, kActivated)                     \
  X(MRP_SBTLwiRte_Flexray_IPdu_Deactivated, 46u, SBTLWIRTE_IPDU_DEACTIVATED, kDeactivated)               \
  X(MRP_SBTLwiRte_IpduM_Basic_IPdu_Activated, 48u, SBTLWIRTE_IPDU_ACTIVATED, kActivated)                 \
  X(MRP_SBTLwiRte_IpduM_Basic_IPdu_Deactivated, 49u, SBTLWIRTE_IPDU_DEACTIVATED, kDeactivated)           \
  X(MRP_SBTLwiRte_Lin0_IPdu_Activated, 51u, SBTLWIRTE_IPDU_ACTIVATED, kActivated)                        \
  X(MRP_SBTLwiRte_Lin0_IPdu_Deactivated, 50u, SBTLWIRTE_IPDU_DEACTIVATED, kDeactivated)                  \
  X(MRP_SBTLwiRte_SD_IPdu_Activated, 52u, SBTLWIRTE_IPDU_ACTIVATED, kActivated)                          \
  X(MRP_SBTLwiRte_SD_IPdu_Deactivated, 53u, SBTLWIRTE_IPDU_DEACTIVATED, kDeactivated)

extern "C" {

#define BSWM_CFG_DEFINE_REQUEST(family, port, user, buffer)                    \
  void BswM_Cfg_##family##_BswMModeRequestPort_SBTLwiRte_##port(void) {        \
    static PortRead read = {0u, E_NOT_OK, E_NOT_OK};                           \
    Forward(read, buffer, user);                                               \
  }
BSWM_CFG_REQUEST_RUNNABLES(BSWM_CFG_DEFINE_REQUEST)
#undef BSWM_CFG_DEFINE_REQUEST

#define BSWM_CFG_DEFINE_NOTIFICATION(name, user, suffix, mode) \
  void BswM_Cfg_ImdtSwcNotification_##name##_##suffix(void) { BswM_RequestMode(user, mode); }
BSWM_CFG_NOTIFICATION_RUNNABLES(BSWM_CFG_DEFINE_NOTIFICATION)
#undef BSWM_CFG_DEFINE_NOTIFICATION

}  // extern "C"
