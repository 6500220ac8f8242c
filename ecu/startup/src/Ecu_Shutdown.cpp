#include "Ecu_Shutdown.h"

#include "BswM.h"
#include "MemIf.h"
#include "NvM.h"

namespace {

// The mode manager's user whose mode 1 runs the prepare-shutdown list.
constexpr BswM_UserType kShutdownUser = 6u;
constexpr BswM_ModeType kPrepareShutdown = 1u;

NvM_Qx_StatusType NvMStatus() {
  NvM_Qx_StatusType status = NVM_QX_STATUS_UNINIT;
  (void)NvM_Qx_GetStatus(&status);
  return status;
}

}  // namespace

extern "C" void Ecu_OrderlyShutdown(void) {
  BswM_RequestMode(kShutdownUser, kPrepareShutdown);
  if (NvMStatus() == NVM_QX_STATUS_UNINIT) return;
  // The NVRAM manager goes idle only once its queues and the write-all (both
  // passes) are done; the Fee may still finish a job or its own work after.
  do {
    NvM_MainFunction();
    MemIf_Qx_MainFunction();
  } while (NvMStatus() == NVM_QX_STATUS_BUSY || MemIf_Qx_GetStatus() == MEMIF_BUSY);
}
