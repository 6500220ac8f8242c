// State of the RTE shared with the OS task bodies: the mode bytes of the
// queued mode ports.
//
// Per port a current-mode byte and a next-mode byte. The number of modes of
// the port's group is its transition value: a current mode holding it means a
// switch is in progress, a next mode holding it means none is pending.
#pragma once

#include "DoIP.h"
#include "Std_Types.h"

// Transition values of the mode groups.
#define RTE_TRANSITION_BswMComMode 3u        // ports 10 to 13: 0 full, 1 no communication
#define RTE_TRANSITION_IPduActivation 2u     // I-PDU activation ports: 0 activated, 1 deactivated
#define RTE_TRANSITION_DoIPActivationLine 2u  // port 62: 0 inactive, 1 active

// The queued mode ports served by Cont_SBTLwiRte_MSE: X(number, transition value).
#define RTE_MSE_QUEUED_MODE_PORTS(X)                                                          \
  X(10, RTE_TRANSITION_BswMComMode)                                                           \
  X(11, RTE_TRANSITION_BswMComMode)                                                           \
  X(12, RTE_TRANSITION_BswMComMode)                                                           \
  X(13, RTE_TRANSITION_BswMComMode)                                                           \
  X(50, RTE_TRANSITION_IPduActivation)                                                        \
  X(51, RTE_TRANSITION_IPduActivation)                                                        \
  X(54, RTE_TRANSITION_IPduActivation)                                                        \
  X(55, RTE_TRANSITION_IPduActivation)                                                        \
  X(56, RTE_TRANSITION_IPduActivation)                                                        \
  X(57, RTE_TRANSITION_IPduActivation)                                                        \
  X(58, RTE_TRANSITION_IPduActivation)                                                        \
  X(59, RTE_TRANSITION_IPduActivation)                                                        \
  X(60, RTE_TRANSITION_IPduActivation)                                                        \
  X(61, RTE_TRANSITION_IPduActivation)                                                        \
  X(63, RTE_TRANSITION_IPduActivation)                                                        \
  X(64, RTE_TRANSITION_IPduActivation)                                                        \
  X(65, RTE_TRANSITION_IPduActivation)                                                        \
  X(66, RTE_TRANSITION_IPduActivation)                                                        \
  X(72, RTE_TRANSITION_IPduActivation)                                                        \
  X(73, RTE_TRANSITION_IPduActivation)

extern "C" {
// 1 between Rte_Start and Rte_Stop.
extern boolean Rte_Initialized;

#define RTE_DECLARE_MODE_PORT(number, transition) \
  extern uint8 Rte_ModeCurrent_##number;          \
  extern uint8 Rte_ModeNext_##number;
RTE_MSE_QUEUED_MODE_PORTS(RTE_DECLARE_MODE_PORT)
#undef RTE_DECLARE_MODE_PORT

// The DoIP activation line, served by Os_Task_MSE.
extern DoIP_ActivationLineRequestType Rte_ModeCurrent_62;
extern DoIP_ActivationLineRequestType Rte_ModeNext_62;
}
