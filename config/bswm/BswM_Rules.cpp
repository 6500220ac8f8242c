// Rule-evaluation entries of the mode manager. This ECU's rules and action
// lists are not configured yet: every entry evaluates nothing.
#include "BswM_Cfg.h"

extern "C" {

void BswM_CalcRule_CanSMIndication(NetworkHandleType, BswM_ReqProcessing_ten) {}
void BswM_CalcRule_ComMIndication(NetworkHandleType, BswM_ReqProcessing_ten) {}
void BswM_CalcRule_EthSMIndication(NetworkHandleType, BswM_ReqProcessing_ten) {}
void BswM_CalcRule_FrSMIndication(NetworkHandleType, BswM_ReqProcessing_ten) {}
void BswM_CalcRule_GenericRequest(BswM_UserType, BswM_ReqProcessing_ten) {}
void BswM_CalcRule_LinSMIndication(NetworkHandleType, BswM_ReqProcessing_ten) {}
void BswM_CalcRule_NvMJobModeIndication(uint8, BswM_ReqProcessing_ten) {}
void BswM_CalcRule_ComMPncRequest(PNCHandleType, BswM_ReqProcessing_ten) {}
void BswM_CalcRule_WdgMRequestPartitionReset(BswM_ReqProcessing_ten) {}
void BswM_Cfg_ClearFlgDrfdRuleExecuted(void) {}

}  // extern "C"
