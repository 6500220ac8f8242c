// What the parts of the PDU router share.
#pragma once

#include "Det.h"
#include "Os.h"
#include "PduR_Cfg.h"

// Brackets the gateway's shared sections by suspending all interrupts, so every Enter needs its
// matching Exit. Errors go to the Det under the module's own ids, and the Det's result is dropped.
inline void SchM_Enter_PduR_LockIFGatewayTriggerTxNoNest(void) { Os_SuspendAllInterrupts(); }
inline void SchM_Exit_PduR_LockIFGatewayTriggerTxNoNest(void) { Os_ResumeAllInterrupts(); }
inline void SchM_Enter_PduR_LockIFGatewayTriggerTxConf(void) { Os_SuspendAllInterrupts(); }
inline void SchM_Exit_PduR_LockIFGatewayTriggerTxConf(void) { Os_ResumeAllInterrupts(); }

namespace pdur {
inline void ReportError(uint8 serviceId, uint8 errorId) {
  (void)Det_ReportError(PDUR_MODULE_ID, PDUR_INSTANCE_ID, serviceId, errorId);
}
}  // namespace pdur
