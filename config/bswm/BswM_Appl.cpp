// The project hooks of the mode manager's full-communication indications:
// nothing to do in this ECU.
#include "BswM_Rules.h"

extern "C" {
void BswMAppl_CanSM_CurrentState_Full_Communication(void) {}
void BswMAppl_FrSM_CurrentState_Full_Communication(void) {}
void BswMAppl_LinSM_CurrentState_Full_Communication(void) {}
void BswMAppl_EthSM_CurrentState_Full_Communication(void) {}
}
