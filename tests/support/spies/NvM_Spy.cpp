// Recording double of the NVRAM manager for tests of the start-up. The
// start-up waits without a time limit until the read-all has ended, so the
// double finishes a requested read-all after a few main-function calls and
// reports it through the multi-block callback, with nothing read (an empty
// NVRAM).
#include "NvM.h"
#include "vecu_Stub.h"

namespace {
// Main-function calls a read-all takes.
constexpr uint8 kReadAllSteps = 3u;
uint8 g_readAllStepsLeft = 0u;
}  // namespace

extern "C" {

boolean NvM_Cfg_ReadAllPending = TRUE;

void Nvm_TestMultiBlockCallback(uint8 ServiceId, NvM_RequestResultType JobResult) {
  (void)JobResult;
  VECU_STUB_RECORD();
  if (ServiceId == NVM_SID_READ_ALL) {
    NvM_Cfg_ReadAllPending = FALSE;
  }
}

VECU_STUB_VOID(NvM_Init)

void NvM_ReadAll(void) {
  VECU_STUB_RECORD();
  g_readAllStepsLeft = kReadAllSteps;
}

VECU_STUB_VOID(NvM_WriteAll)

void NvM_MainFunction(void) {
  VECU_STUB_RECORD();
  if (g_readAllStepsLeft != 0u) {
    --g_readAllStepsLeft;
    if (g_readAllStepsLeft == 0u) {
      Nvm_TestMultiBlockCallback(NVM_SID_READ_ALL, NVM_REQ_OK);
    }
  }
}

VECU_STUB_ANSWER(Std_ReturnType, NvM_SetRamBlockStatus, E_OK, NvM_BlockIdType, boolean)

}  // extern "C"
