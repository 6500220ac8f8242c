// Activation flags and sub-rate counters of the task bodies; zero at start and
// never reset.
#include "Rte_Tasks.h"

extern "C" {
#define RTE_DEFINE_ACTIVATION_FLAG(name) Rte_REActCounterType name = 0u;
RTE_ACTIVATION_FLAGS(RTE_DEFINE_ACTIVATION_FLAG)
#undef RTE_DEFINE_ACTIVATION_FLAG

uint8 Rte_RECount_Os_Task_10ms_divby2_0 = 0u;
uint8 Rte_RECount_Os_Task_10ms_divby5_0 = 0u;
uint8 Rte_RECount_Os_Task_10ms_divby10_0 = 0u;
uint8 Rte_RECount_Cont_BswStart_10ms_divby10_0 = 0u;
}
