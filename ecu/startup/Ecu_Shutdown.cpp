// The orderly shutdown: the event memory is closed and every changed NVRAM
// block written, the memory stack driven until the write-all has ended.
#include "Ecu_Shutdown.h"

#include "Dem.h"
#include "MemIf.h"
#include "NvM.h"

extern "C" void Ecu_OrderlyShutdown(void) {
  Dem_Shutdown();
  NvM_WriteAll();
  NvM_RequestResultType result = NVM_REQ_PENDING;
  for (unsigned n = 0u; n < 1000000u; ++n) {
    NvM_MainFunction();
    MemIf_Qx_MainFunction();
    if (NvM_GetErrorStatus(0u, &result) != E_OK || result != NVM_REQ_PENDING) {
      break;
    }
  }
}
