// The process entry: hands the command line and the interrupt vector table to
// the virtual-machine library, runs core 0 in it, and ends the process when
// the run is over. The application thread enters at startApp.
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "EcuM.h"
#include "Os.h"
#include "woboClock.h"
#include "vecu_init_order.h"
#include "woboVM.h"

namespace {

constexpr const char kUsage[] =
    "usage: vecu [OPTION]...\n"
    "Runs the ECU in this process, in the working directory (its flash image\n"
    "vecu_mcal_fls.bin and its trace files are kept there).\n"
    "\n"
    "Tool server (virtual-machine library):\n"
    "  --vm-port=N              tool-server port; 0 picks a free port (default 17185)\n"
    "  --vm-bind=ADDR           tool-server address, IPv4 (default 127.0.0.1)\n"
    "  --vm-port-file=PATH      write the bound tool-server port there (default none)\n"
    "  --vm-no-server           run without a tool server\n"
    "  --vm-delivery=async|points  interrupt delivery; points: only at delivery\n"
    "                           points, deterministic (default async)\n"
    "  --vm-run-limit-ms=N      end the run after N ms of wall time (default 0, none)\n"
    "  --vm-stop-grace-ms=N     after SIGINT/SIGTERM, how long the ECU has to shut\n"
    "                           down before the run ends anyway (default 10000)\n"
    "\n"
    "Co-simulation link:\n"
    "  --cosim-port=N           listening port; 0 picks a free port (default 5000)\n"
    "  --cosim-bind=ADDR        listening address, IPv4 (default 127.0.0.1)\n"
    "  --cosim-port-file=PATH   write the bound port there (default none)\n"
    "  --cosim-trace-dir=DIR    folder of the trace file program_ecu.txt\n"
    "                           (default the working directory)\n"
    "\n"
    "Clock:\n"
    "  --clock-directed         start with the clock directed: no tick until a tool\n"
    "                           directs one (default automatic, 1 ms ticks)\n"
    "\n"
    "  -h, --help               print this text and exit\n"
    "\n"
    "Environment:\n"
    "  WOBO-OS-ROOT             folder of the virtual-machine library libwoboVM.so\n"
    "                           (default the folder of vecu)\n";

// Runs before any static object of the process is constructed (those start
// the library, the flash image and the listeners), so asking for the options
// starts nothing and leaves the working directory as it is.
void HelpBeforeStart(int argc, char** argv, char** /*envp*/) {
  for (int i = 1; i < argc && argv != nullptr && argv[i] != nullptr; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      (void)std::fputs(kUsage, stdout);
      (void)std::fflush(stdout);
      _exit(0);
    }
  }
}

__attribute__((section(".preinit_array"), used)) void (*const kHelpBeforeStart)(int, char**, char**) =
    HelpBeforeStart;

}  // namespace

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
