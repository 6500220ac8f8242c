// Mode management of the RTE: the mode bytes of the immediate and plain ports,
// the three kinds of switch service and the mode reads. The queued ports' mode
// bytes and the initial modes are in Rte_ModeState.cpp.
#include "BswM.h"
#include "Os.h"
#include "Rte_Mode.h"
#include "Rte_Types.h"

namespace {

constexpr uint8 kModeEcuMRun = 3u;
constexpr uint8 kModeDcmChannelOther = 11u;
constexpr uint8 kModeWdgMCycle = 0u;
constexpr uint8 kModeSdDeactivated = 1u;

// Queued switch: one pending switch per port, committed by the port's
// mode-switch task. A request equal to the transition value is refused: it
// would read as "no switch pending" and leave the port in transition.
template <typename T>
Std_ReturnType QueueSwitch(T& current, T& next, T transition, uint8 mode, TaskType task) {
  if (mode == transition) {
    return RTE_E_LIMIT;
  }
  Os_SuspendOSInterrupts();
  if (current == transition) {
    Os_ResumeOSInterrupts();
    return RTE_E_LIMIT;
  }
  next = static_cast<T>(mode);
  current = transition;
  Os_ResumeOSInterrupts();
  (void)Os_ActivateTask(task);
  return RTE_E_OK;
}

// Immediate switch: in transition while the notification runs in the caller.
Std_ReturnType ImmediateSwitch(uint8& current, uint8 mode, uint8 notifyMode, void (*notification)(void)) {
  Os_SuspendOSInterrupts();
  current = RTE_TRANSITION_IPduActivation;
  Os_ResumeOSInterrupts();
  if (mode == notifyMode) {
    notification();
  }
  Os_SuspendOSInterrupts();
  current = mode;
  Os_ResumeOSInterrupts();
  return RTE_E_OK;
}

}  // namespace

extern "C" {

#define RTE_DEFINE_IMMEDIATE_BYTE(port, service, notification, notifyMode) uint8 Rte_ModeCurrent_##port = 1u;
RTE_IMMEDIATE_MODE_PORTS(RTE_DEFINE_IMMEDIATE_BYTE)
#undef RTE_DEFINE_IMMEDIATE_BYTE

#define RTE_DEFINE_PLAIN_BYTE(port, service, initial) uint8 Rte_ModeCurrent_##port = (initial);
RTE_PLAIN_MODE_PORTS(RTE_DEFINE_PLAIN_BYTE)
#undef RTE_DEFINE_PLAIN_BYTE

#define RTE_DEFINE_QUEUED_SWITCH(port, service, transition, task)                                \
  Std_ReturnType service(uint8 nextMode) {                                                       \
    return QueueSwitch(Rte_ModeCurrent_##port, Rte_ModeNext_##port,                              \
                       static_cast<decltype(Rte_ModeCurrent_##port)>(transition), nextMode, task); \
  }
RTE_QUEUED_MODE_PORTS(RTE_DEFINE_QUEUED_SWITCH)
#undef RTE_DEFINE_QUEUED_SWITCH

#define RTE_DEFINE_IMMEDIATE_SWITCH(port, service, notification, notifyMode) \
  Std_ReturnType service(uint8 nextMode) {                                 \
    return ImmediateSwitch(Rte_ModeCurrent_##port, nextMode, notifyMode, notification); \
  }
RTE_IMMEDIATE_MODE_PORTS(RTE_DEFINE_IMMEDIATE_SWITCH)
#undef RTE_DEFINE_IMMEDIATE_SWITCH

#define RTE_DEFINE_PLAIN_SWITCH(port, service, initial) \
  Std_ReturnType service(uint8 nextMode) {              \
    Rte_ModeCurrent_##port = nextMode;                  \
    return RTE_E_OK;                                    \
  }
RTE_PLAIN_MODE_PORTS(RTE_DEFINE_PLAIN_SWITCH)
#undef RTE_DEFINE_PLAIN_SWITCH

Std_ReturnType Rte_Switch_Dcm_Pp_DcmCommunicationControl_ComMChannel_CAN1_MDGP_DcmCommunicationControl_ComMChannel_CAN1(
    uint8 nextMode) {
  Rte_ModeCurrent_0 = nextMode;
  return RTE_E_OK;
}

#define RTE_DEFINE_NOSTORE(service)       \
  Std_ReturnType service(uint8 nextMode) { \
    (void)nextMode;                        \
    return RTE_E_OK;                       \
  }
RTE_NOSTORE_SWITCHES(RTE_DEFINE_NOSTORE)
#undef RTE_DEFINE_NOSTORE

#define RTE_DEFINE_IPDU_READ(requestPort, port) \
  uint8 Rte_Mode_BswM_RP_##requestPort##_SBTLWIRTE_IPduActivation_Status(void) { return Rte_ModeCurrent_##port; }
RTE_IPDU_MODE_READS(RTE_DEFINE_IPDU_READ)
#undef RTE_DEFINE_IPDU_READ

uint8 Rte_Mode_BswM_RP_MRP_SBTLwiRte_SD_IPdu_Activated_ModeDeclarationGroup_SBTLwiRte_SD_IPduStatus_Tx_Rx(void) {
  return Rte_ModeCurrent_77;
}
uint8 Rte_Mode_BswM_RP_MRP_SBTLwiRte_SD_IPdu_Deactivated_ModeDeclarationGroup_SBTLwiRte_SD_IPduStatus_Tx_Rx(void) {
  return kModeSdDeactivated;
}
uint8 SchM_Mode_Dcm_R_DcmCommunicationControl_ComMChannel_CAN1(void) { return Rte_ModeCurrent_0; }
uint8 SchM_Mode_Dcm_R_DcmCommunicationControl_ComMChannel_Eth_NVLAN(void) { return kModeDcmChannelOther; }
uint8 SchM_Mode_Dcm_R_DcmCommunicationControl_ComMChannel_FR(void) { return kModeDcmChannelOther; }
uint8 SchM_Mode_WdgM_Current_WdgMSupervisionCycle(void) { return kModeWdgMCycle; }
uint8 Rte_Mode_EcuM_currentMode_EcuM_Mode(void) { return kModeEcuMRun; }

Std_ReturnType Rte_SwitchAck_EcuM_currentMode_EcuM_Mode(void) { return RTE_E_UNCONNECTED; }
Std_ReturnType Rte_SwitchAck_WdgM_globalMode_currentMode(void) { return RTE_E_UNCONNECTED; }
Std_ReturnType Rte_SwitchAck_WdgM_mode_WdgMSupervisedEntity_Bsw_currentMode(void) { return RTE_E_UNCONNECTED; }

}  // extern "C"
