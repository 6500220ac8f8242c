// The process entry: hands the command line and the interrupt vector table to
// the virtual-machine library, runs core 0 in it, and ends the process when
// the run is over. The application thread enters at startApp.
#include <unistd.h>

#include <cstdio>

#include "EcuM.h"
#include "Os.h"
#include "woboClock.h"
#include "vecu_init_order.h"
#include "woboVM.h"

woboDevID Os_ICUForCore[1];
woboDevID Os_ICUForInterruptVector[33];
const uint16_t Os_CoreIdForInterruptVector[33] = {};
volatile woboBoolean WOBO_DEBUG_DEFER_INTERRUPTS = 0;

VECU_INIT_ORDER(VECU_INIT_CLEANER) woboCoreCleanup cleaner;

extern "C" {

void InitializeDevices() { VECU_SystemClock_Init(); }

void TargetInit() { VECU_SystemClock_Start(); }

int main_norva() {
  if (Os_Get_CoreID() != 0) {
    volatile bool parked = true;
    while (parked) {
    }
  }
  EcuM_Init();
  return 0;
}

void wobo_app_main() {
  TargetInit();
  (void)main_norva();
}

void startApp() {
  try {
    InitializeDevices();
    wobo_app_main();
  } catch (...) {
  }
}

void startSlaveCore() {
  try {
    wobo_app_main();
  } catch (...) {
  }
}

}  // extern "C"

int main(int argc, char** argv) {
  woboLoadVM();

  WOBO_DEBUG_DEFER_INTERRUPTS = 0;
  (void)woboOSSetInterruptDeferVar(&WOBO_DEBUG_DEFER_INTERRUPTS);

  woboInitialize(argc, argv, &Os_InterruptVectorTable);

  Os_ICUForCore[0] = woboGetCoreICUID(0);
  for (unsigned vector = 1; vector <= WOBO_MAX_VECTORS; ++vector) {
    Os_ICUForInterruptVector[vector] = Os_ICUForCore[Os_CoreIdForInterruptVector[vector]];
  }

  (void)woboStartCore(0);

  // The run is over: end at once, without static destructors or exit handlers.
  std::fflush(nullptr);
  _exit(0);
}
