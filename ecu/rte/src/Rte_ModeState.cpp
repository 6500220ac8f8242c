// The mode bytes of the queued mode ports and the queueing of the initial
// modes. Shared by the RTE and its recording double (tests/support), so that
// tests of the task bodies can link the mode state without the life-cycle
// services.
#include "BswM.h"
#include "Os.h"
#include "Rte_Mode.h"

namespace {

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

// Queued ports start committed in mode 1 (the activation line in mode 0),
// nothing pending.
#define RTE_DEFINE_MODE_PORT(number, transition) \
  uint8 Rte_ModeCurrent_##number = 1u;           \
  uint8 Rte_ModeNext_##number = (transition);
RTE_MSE_QUEUED_MODE_PORTS(RTE_DEFINE_MODE_PORT)
#undef RTE_DEFINE_MODE_PORT

DoIP_ActivationLineRequestType Rte_ModeCurrent_62 = 0u;
DoIP_ActivationLineRequestType Rte_ModeNext_62 = RTE_TRANSITION_DoIPActivationLine;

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
