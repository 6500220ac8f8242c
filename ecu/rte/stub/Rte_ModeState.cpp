// The mode bytes of the queued mode ports: every port starts committed in
// mode 1 (the activation line in mode 0), nothing pending.
#include "Rte_Internal.h"

extern "C" {

#define RTE_DEFINE_MODE_PORT(number, transition) \
  uint8 Rte_ModeCurrent_##number = 1u;           \
  uint8 Rte_ModeNext_##number = (transition);
RTE_MSE_QUEUED_MODE_PORTS(RTE_DEFINE_MODE_PORT)
#undef RTE_DEFINE_MODE_PORT

DoIP_ActivationLineRequestType Rte_ModeCurrent_62 = 0u;
DoIP_ActivationLineRequestType Rte_ModeNext_62 = RTE_TRANSITION_DoIPActivationLine;

}  // extern "C"
