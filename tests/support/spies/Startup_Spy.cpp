// Recording double of the project's start-up steps: none of them does
// anything.
#include "Ecu_Shutdown.h"
#include "kvo_QvdStartup.h"
#include "vecu_Stub.h"

// An X-macro list names the parameterless start-up steps once, and applying it to VECU_STUB_VOID
// defines a double for each; kvo_Ots_Init takes a configuration pointer, so it is written out by
// hand and records its own call.
#define STARTUP_STUB_VOID(X)             \
  X(kvo_QvdStartup_InitSystemTimer)      \
  X(kvo_QvdStartup_ActivatePeripherals)  \
  X(CustRH850Lan8700EthTrcvCfg_Setup)    \
  X(NORVA_StackInit)                     \
  X(kvo_QvdStartup_InitComstack)         \
  X(kvo_timeSyn_startup_Setup)           \
  X(qx_tim_Init)                         \
  X(qx_tim_InitECLK)                     \
  X(qx_tim_InitTimerUnit)                \
  X(NORVA_ComM_ModeChange)             \
  X(Ecu_OrderlyShutdown)

STARTUP_STUB_VOID(VECU_STUB_VOID)

extern "C" void kvo_Ots_Init(const kvo_Ots_ConfigType* config_pcst) {
  (void)config_pcst;
  VECU_STUB_RECORD();
}
