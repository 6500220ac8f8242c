// Mode management of the RTE: the mode bytes of every port, the three kinds of
// switch service, the mode reads and the queueing of the initial modes.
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

// Queues a switch into the port's present mode, so that the mode-switch task
// runs its on-entry runnable. A port already in transition keeps its pending
// switch: queueing the transition value itself would never be committed and
// would leave the port in transition for good.
template <typename T>
void QueueInitialMode(T& current, T& next, T transition) {
  if (current == transition) {
    return;
  }
  next = current;
  current = transition;
}

}  // namespace

extern "C" {

// Queued ports start committed in mode 1 (the activation line in mode 0).
#define RTE_DEFINE_MSE_BYTES(port, transition) \
  uint8 Rte_ModeCurrent_##port = 1u;           \
  uint8 Rte_ModeNext_##port = (transition);
RTE_MSE_QUEUED_MODE_PORTS(RTE_DEFINE_MSE_BYTES)
#undef RTE_DEFINE_MSE_BYTES
DoIP_ActivationLineRequestType Rte_ModeCurrent_62 = 0u;
DoIP_ActivationLineRequestType Rte_ModeNext_62 = RTE_TRANSITION_DoIPActivationLine;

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

void Rte_IModeInit(void) {
  // The queued ports whose initial mode has an on-entry runnable.
  QueueInitialMode<uint8>(Rte_ModeCurrent_11, Rte_ModeNext_11, RTE_TRANSITION_BswMComMode);
  QueueInitialMode<uint8>(Rte_ModeCurrent_13, Rte_ModeNext_13, RTE_TRANSITION_BswMComMode);
  QueueInitialMode<uint8>(Rte_ModeCurrent_55, Rte_ModeNext_55, RTE_TRANSITION_IPduActivation);
  QueueInitialMode<uint8>(Rte_ModeCurrent_50, Rte_ModeNext_50, RTE_TRANSITION_IPduActivation);
  QueueInitialMode<uint8>(Rte_ModeCurrent_60, Rte_ModeNext_60, RTE_TRANSITION_IPduActivation);
  QueueInitialMode<uint8>(Rte_ModeCurrent_56, Rte_ModeNext_56, RTE_TRANSITION_IPduActivation);
  QueueInitialMode<uint8>(Rte_ModeCurrent_58, Rte_ModeNext_58, RTE_TRANSITION_IPduActivation);
  QueueInitialMode<uint8>(Rte_ModeCurrent_63, Rte_ModeNext_63, RTE_TRANSITION_IPduActivation);
  QueueInitialMode<uint8>(Rte_ModeCurrent_72, Rte_ModeNext_72, RTE_TRANSITION_IPduActivation);
  QueueInitialMode<uint8>(Rte_ModeCurrent_65, Rte_ModeNext_65, RTE_TRANSITION_IPduActivation);
  QueueInitialMode<DoIP_ActivationLineRequestType>(Rte_ModeCurrent_62, Rte_ModeNext_62,
                                                   RTE_TRANSITION_DoIPActivationLine);
  // The initial modes of the immediate ports.
  BswM_Cfg_ImdtSwcNotification_BswMModeRequestPort_SBTLwiRte_Can_TimeBase_IPduGroup_Deactivated_SBTLWIRTE_IPDU_DEACTIVATED();
  BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_IpduM_Basic_IPdu_Deactivated_SBTLWIRTE_IPDU_DEACTIVATED();
  BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_SD_IPdu_Deactivated_SBTLWIRTE_IPDU_DEACTIVATED();
  // One activation serves all queued ports of a task.
  (void)Os_ActivateTask(Cont_SBTLwiRte_MSE);
  (void)Os_ActivateTask(Os_Task_MSE);
}

}  // extern "C"
