// Bodies of the two mode-switch tasks. Each works in three phases:
// 1. snapshot every next-mode byte it serves, under the OS-interrupt lock;
// 2. run the on-entry runnables of the new modes, unlocked, while the ports
//    still show a switch in progress;
// 3. commit each pending port (current mode := the copy, next mode := idle),
//    one lock per port.
// A switch requested after the snapshot stays pending for the next
// activation, which the mode-switch service queues.
#include "BswM.h"
#include "DoIP.h"
#include "Os.h"
#include "Rte_Internal.h"
#include "TestLayer.h"

namespace {

struct ModePort {
  uint8* current;
  uint8* next;
  uint8 idle;          // the port's transition value: nothing pending
  uint8 triggerMode;   // the new mode that calls the on-entry runnable
  void (*onEntry)(void);
};

constexpr uint8 kModeFull = 0u;        // communication-mode ports: full communication
constexpr uint8 kModeNo = 1u;          // no communication
constexpr uint8 kModeActivated = 0u;   // I-PDU activation ports
constexpr uint8 kModeDeactivated = 1u;

#define RTE_PORT(number, transition) &Rte_ModeCurrent_##number, &Rte_ModeNext_##number, (transition)

// Ports of Cont_SBTLwiRte_MSE in snapshot, runnable and commit order. A port
// named EN or Activated calls its runnable on entry to mode 0 only, one named
// DIS or Deactivated on entry to mode 1 only.
const ModePort kMsePorts[] = {
    {RTE_PORT(10, RTE_TRANSITION_BswMComMode), kModeFull,
     RE_BswM_ComM_ModeChange_CAN_0_COMM_FULL_COMMUNICATION},
    {RTE_PORT(11, RTE_TRANSITION_BswMComMode), kModeNo, RE_BswM_ComM_ModeChange_CAN_0_COMM_NO_COMMUNICATION},
    {RTE_PORT(13, RTE_TRANSITION_BswMComMode), kModeNo,
     RE_BswM_ComM_ModeChange_CAN_0_COMM_PNC_NO_COMMUNICATION},
    {RTE_PORT(12, RTE_TRANSITION_BswMComMode), kModeFull,
     RE_BswM_ComM_ModeChange_CAN_0_COMM_PNC_FULL_COMMUNICATION},
    {RTE_PORT(51, RTE_TRANSITION_IPduActivation), kModeActivated,
     BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_CAN_Basic_Tx_Rx_0_IPdu_Activated_SBTLWIRTE_IPDU_ACTIVATED},
    {RTE_PORT(61, RTE_TRANSITION_IPduActivation), kModeActivated,
     BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_CAN_Init_Sig_IPdu_Activated_SBTLWIRTE_IPDU_ACTIVATED},
    {RTE_PORT(57, RTE_TRANSITION_IPduActivation), kModeActivated,
     BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_CAN_Invalidate_IPdu_Activated_SBTLWIRTE_IPDU_ACTIVATED},
    {RTE_PORT(59, RTE_TRANSITION_IPduActivation), kModeActivated,
     BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_CAN_Tx_Rx_TO_0_IPdu_Activated_SBTLWIRTE_IPDU_ACTIVATED},
    {RTE_PORT(54, RTE_TRANSITION_IPduActivation), kModeActivated,
     BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_Can0_Tx_IPdu_Activated_SBTLWIRTE_IPDU_ACTIVATED},
    {RTE_PORT(55, RTE_TRANSITION_IPduActivation), kModeDeactivated,
     BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_Can0_Tx_IPdu_Deactivated_SBTLWIRTE_IPDU_DEACTIVATED},
    {RTE_PORT(64, RTE_TRANSITION_IPduActivation), kModeActivated,
     BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_Eth0_IPdu_Activated_SBTLWIRTE_IPDU_ACTIVATED},
    {RTE_PORT(73, RTE_TRANSITION_IPduActivation), kModeActivated,
     BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_Lin0_IPdu_Activated_SBTLWIRTE_IPDU_ACTIVATED},
    {RTE_PORT(66, RTE_TRANSITION_IPduActivation), kModeActivated,
     BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_Flexray_IPdu_Activated_SBTLWIRTE_IPDU_ACTIVATED},
    {RTE_PORT(50, RTE_TRANSITION_IPduActivation), kModeDeactivated,
     BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_CAN_Basic_Tx_Rx_0_IPdu_Deactivated_SBTLWIRTE_IPDU_DEACTIVATED},
    {RTE_PORT(60, RTE_TRANSITION_IPduActivation), kModeDeactivated,
     BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_CAN_Init_Sig_IPdu_Deactivated_SBTLWIRTE_IPDU_DEACTIVATED},
    {RTE_PORT(56, RTE_TRANSITION_IPduActivation), kModeDeactivated,
     BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_CAN_Invalidate_IPdu_Deactivated_SBTLWIRTE_IPDU_DEACTIVATED},
    {RTE_PORT(58, RTE_TRANSITION_IPduActivation), kModeDeactivated,
     BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_CAN_Tx_Rx_TO_0_IPdu_Deactivated_SBTLWIRTE_IPDU_DEACTIVATED},
    {RTE_PORT(63, RTE_TRANSITION_IPduActivation), kModeDeactivated,
     BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_Eth0_IPdu_Deactivated_SBTLWIRTE_IPDU_DEACTIVATED},
    {RTE_PORT(72, RTE_TRANSITION_IPduActivation), kModeDeactivated,
     BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_Lin0_IPdu_Deactivated_SBTLWIRTE_IPDU_DEACTIVATED},
    {RTE_PORT(65, RTE_TRANSITION_IPduActivation), kModeDeactivated,
     BswM_Cfg_ImdtSwcNotification_MRP_SBTLwiRte_Flexray_IPdu_Deactivated_SBTLWIRTE_IPDU_DEACTIVATED},
};

#undef RTE_PORT

constexpr unsigned kMsePortCount = sizeof(kMsePorts) / sizeof(kMsePorts[0]);
static_assert(kMsePortCount == 20u, "Cont_SBTLwiRte_MSE serves 20 ports");

constexpr DoIP_ActivationLineRequestType kActivationLineInactive = 0u;
constexpr DoIP_ActivationLineRequestType kActivationLineActive = 1u;

}  // namespace

extern "C" {

void Os_Entry_Cont_SBTLwiRte_MSE(void) {
  uint8 next[kMsePortCount];

  Os_SuspendOSInterrupts();
  for (unsigned i = 0; i < kMsePortCount; ++i) {
    next[i] = *kMsePorts[i].next;
  }
  Os_ResumeOSInterrupts();

  for (unsigned i = 0; i < kMsePortCount; ++i) {
    if (next[i] == kMsePorts[i].triggerMode) {
      kMsePorts[i].onEntry();
    }
  }

  for (unsigned i = 0; i < kMsePortCount; ++i) {
    const ModePort& port = kMsePorts[i];
    if (next[i] != port.idle) {
      Os_SuspendOSInterrupts();
      *port.current = next[i];
      *port.next = port.idle;
      Os_ResumeOSInterrupts();
    }
  }
}

void Os_Entry_Os_Task_MSE(void) {
  Os_SuspendOSInterrupts();
  const DoIP_ActivationLineRequestType next = Rte_ModeNext_62;
  Os_ResumeOSInterrupts();

  if (next == kActivationLineActive) {
    DoIP_ActivationLineSwitchActive();
  }
  if (next == kActivationLineInactive) {
    DoIP_ActivationLineSwitchInactive();
  }

  if (next != RTE_TRANSITION_DoIPActivationLine) {
    Os_SuspendOSInterrupts();
    Rte_ModeCurrent_62 = next;
    Rte_ModeNext_62 = RTE_TRANSITION_DoIPActivationLine;
    Os_ResumeOSInterrupts();
  }
}

}  // extern "C"
