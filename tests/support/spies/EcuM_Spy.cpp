// Recording double of the ECU state manager for tests of the OS and the task
// bodies: the shortest start-up that brings the OS up. No drivers or
// basic-software modules are initialised; the error tracer, the run-time
// measurement and the stack supervision are, then the OS starts and the
// application thread stays in its idle loop.
#include "BswM.h"
#include "Det.h"
#include "EcuM.h"
#include "Os.h"
#include "Rte_Main.h"
#include "kvo_MultiStackTrace.h"
#include "kvo_Runtime.h"
#include "vecu_Stub.h"
#include "woboVM.h"

namespace {
// Set once the first phase is done and the OS is about to start.
boolean g_initialized = FALSE;
boolean g_startupTwoDone = FALSE;
}  // namespace

extern "C" {

void EcuM_Init(void) {
  VECU_STUB_RECORD();
  Det_Init(nullptr);
  kvo_Runtime_PreOSInit();
  (void)kvo_MultiStackTrace_InitCoreLocalStacks();
  g_initialized = TRUE;

  if (Os_StartOS(OSDEFAULTAPPMODE) == FALSE) {
    return;
  }
  while (Os_Cbk_Idle() != FALSE) {
  }
  for (;;) {
    woboYield(0);
  }
}

void EcuM_StartupTwo(void) {
  VECU_STUB_RECORD();
  if (g_initialized == FALSE) {
    (void)Det_ReportError(ECUM_MODULE_ID, 0u, ECUM_SID_STARTUPTWO, ECUM_E_UNINIT);
    return;
  }
  if (g_startupTwoDone != FALSE) {
    return;
  }
  g_startupTwoDone = TRUE;
  SchM_Init();
  BswM_Init(nullptr);
}

}  // extern "C"
