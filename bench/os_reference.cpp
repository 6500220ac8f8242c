// The speed reference of bench/os_speed.py: the ECU's own work of directed
// ticks without the machinery around it. The same process (every module,
// the same start-up with the clock directed), but the ticks are driven in a
// plain loop on the application thread, from the OS idle loop where the
// clock's idle handler would take them one per pass. The clock is directed,
// so the CAN controllers complete written frames on this thread, as in the
// process. Every tick raises the OS tick interrupt on this thread, so the
// tick ISR, the schedule table and the tasks it activates run as in the
// process; what is left out is the tool link and the idle passes.
//
//   vecu-reference --clock-directed [--warmup=N] [--ticks=N] [--rounds=R]
//
// prints one line per round ("round <r> ticks <n> wall_us <us>") and ends.
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "EcuM.h"
#include "Os.h"
#include "vecu_init_order.h"
#include "woboClock.h"
#include "woboIdle.h"
#include "woboSystemClock.h"
#include "woboVM.h"

woboDevID Os_ICUForCore[1];
woboDevID Os_ICUForInterruptVector[33];
const uint16_t Os_CoreIdForInterruptVector[33] = {};
volatile woboBoolean WOBO_DEBUG_DEFER_INTERRUPTS = 0;

VECU_INIT_ORDER(VECU_INIT_CLEANER) woboCoreCleanup cleaner;

namespace {

unsigned g_warmup = 100;
unsigned g_ticks = 20000;
unsigned g_rounds = 1;

uint64_t NowNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

void Ticks(unsigned n) {
  for (unsigned i = 0; i < n; ++i) {
    woboSystemClock.Tick();  // directed: the tick runs here, its ISR and tasks with it
  }
}

// Runs the whole measurement in the first idle pass, then ends the run.
class ReferenceLoop : public woboIdleSubscriber {
 public:
  woboBoolean Idle(unsigned core) override {
    if (core != 0 || done_) return 0;
    done_ = true;
    Ticks(g_warmup);
    std::vector<uint64_t> wallNs;
    for (unsigned r = 0; r < g_rounds; ++r) {
      const uint64_t t0 = NowNs();
      Ticks(g_ticks);
      wallNs.push_back(NowNs() - t0);
    }
    // stdio only inside a section: no interrupt preempts it.
    woboEnterUninterruptibleSection();
    for (unsigned r = 0; r < g_rounds; ++r) {
      std::printf("round %u ticks %u wall_us %llu\n", r, g_ticks,
                  static_cast<unsigned long long>(wallNs[r] / 1000u));
    }
    std::fflush(stdout);
    woboLeaveUninterruptibleSection();
    woboTerminate();
    return 1;
  }

 private:
  bool done_ = false;
};

unsigned Option(const char* arg, const char* name, unsigned value) {
  const std::size_t n = std::strlen(name);
  if (std::strncmp(arg, name, n) == 0) return static_cast<unsigned>(std::strtoul(arg + n, nullptr, 10));
  return value;
}

}  // namespace

extern "C" {

void InitializeDevices() { VECU_SystemClock_Init(); }

void TargetInit() { VECU_SystemClock_Start(); }

void startApp() {
  try {
    InitializeDevices();
    static ReferenceLoop loop;
    woboIdleSubscriber::Subscribe(&loop);
    TargetInit();
    EcuM_Init();
  } catch (...) {
  }
}

void startSlaveCore() {}

}  // extern "C"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    g_warmup = Option(argv[i], "--warmup=", g_warmup);
    g_ticks = Option(argv[i], "--ticks=", g_ticks);
    g_rounds = Option(argv[i], "--rounds=", g_rounds);
  }
  woboLoadVM();
  WOBO_DEBUG_DEFER_INTERRUPTS = 0;
  (void)woboOSSetInterruptDeferVar(&WOBO_DEBUG_DEFER_INTERRUPTS);
  woboInitialize(argc, argv, &Os_InterruptVectorTable);
  Os_ICUForCore[0] = woboGetCoreICUID(0);
  for (unsigned vector = 1; vector <= WOBO_MAX_VECTORS; ++vector) {
    Os_ICUForInterruptVector[vector] = Os_ICUForCore[Os_CoreIdForInterruptVector[vector]];
  }
  (void)woboStartCore(0);
  std::fflush(nullptr);
  _exit(0);
}
