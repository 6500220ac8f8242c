// What the RTE offers the basic-software mode manager: the mode switches of
// its switch ports, the RTE stop of the shutdown sequence, and the receive
// buffers of its mode-request ports, which the components' port writes fill
// and its request runnables read.
#pragma once

#include "Rte_Types.h"

extern "C" {
// 0 when the switch is queued, RTE_E_LIMIT while one of the port is pending.
Std_ReturnType Rte_Switch_BswM_PP_BswMSwitchPort_SBTLwiRte_Can_0_COMM_FULL_COMMUNICATION_currentMode(uint8 data);
Std_ReturnType Rte_Switch_BswM_PP_BswMSwitchPort_SBTLwiRte_Can_0_COMM_NO_COMMUNICATION_currentMode(uint8 data);
Std_ReturnType Rte_Switch_BswM_PP_BswMSwitchPort_SBTLwiRte_Can_0_COMM_PNC_FULL_COMMUNICATION_currentMode(uint8 data);
Std_ReturnType Rte_Switch_BswM_PP_BswMSwitchPort_SBTLwiRte_Can_0_COMM_PNC_NO_COMMUNICATION_currentMode(uint8 data);

// Stops the RTE; RTE_E_LIMIT when the OS refuses to stop its schedule table.
Std_ReturnType Rte_Stop(void);

#define RTE_BSWM_MODE_REQUEST_BUFFERS(X)      \
  X(Rte_Rx_000042_AllowCommunication)         \
  X(Rte_Rx_000044_DeadlineMonitoring)         \
  X(Rte_Rx_000045_DeadlineMonitoring)         \
  X(Rte_Rx_000046_TriggerEcuMShutdown)        \
  X(Rte_Rx_000050_AllowCommunication)         \
  X(Rte_Rx_000051_AllowCommunication)         \
  X(Rte_Rx_000052_AllowCommunication)         \
  X(Rte_Rx_000053_PduGroupSwitch)             \
  X(Rte_Rx_000054_AllowCommunication)         \
  X(Rte_Rx_000055_LinSM_SchedTable_MRF)       \
  X(Rte_Rx_000056_LinSM_SchedTable_SRF)       \
  X(Rte_Rx_000058_AllowCommunication)         \
  X(Rte_Rx_000059_LinSM_SchedTable_0)         \
  X(Rte_Rx_000060_LinSM_Diagnostic)           \
  X(Rte_Rx_000061_LinSM_Diagnostic)           \
  X(Rte_Rx_000062_LinSM_ScheduleTable_Gateway_0) \
  X(Rte_Rx_000063_LinSM_SchedTable_Sporadic)  \
  X(Rte_Rx_000065_AllowCommunication)

#define RTE_BSWM_DECLARE_BUFFER(name) extern uint8 name;
RTE_BSWM_MODE_REQUEST_BUFFERS(RTE_BSWM_DECLARE_BUFFER)
#undef RTE_BSWM_DECLARE_BUFFER
}
