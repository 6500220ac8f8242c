// The process entry: hands the command line and the interrupt vector table to
// the virtual-machine library, runs core 0 in it, and ends the process when
// the run is over. The application thread enters at startApp.
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "EcuM.h"
#include "FMU_TCP.h"
#include "Options.h"
#include "Os.h"
#include "woboClock.h"
#include "vecu_StopSignals.h"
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
    "  --vm-no-server           run without a tool server (and without the CAN port)\n"
    "  --vm-can-port=N          CAN port (socketcand's protocol: can0, can1, can2)\n"
    "                           on the tool server's address; 0 picks a free port\n"
    "                           (default 29536)\n"
    "  --vm-can-port-file=PATH  write the bound CAN port there (default none)\n"
    "  --vm-no-can-port         run without the CAN port\n"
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
    "An unknown argument is named in a warning and ignored; a malformed value of\n"
    "an option ends the process with exit code 64 before anything starts.\n"
    "\n"
    "Environment:\n"
    "  WOBO-OS-ROOT             folder of the virtual-machine library libwoboVM.so,\n"
    "                           tried first\n"
    "  OXU-OS-ROOT              the same, tried second; then the loader's search\n"
    "                           (the folder of vecu first)\n"
    "  A shell cannot export a name with a hyphen; set them with env:\n"
    "    env 'WOBO-OS-ROOT=/path/to/lib' vecu\n";

// Exit code of a start refused for a malformed option value.
constexpr int kExitMalformedOption = 64;

// What the process itself reads, besides the parts' options.
bool ProcessOwnOption(const char* arg) { return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0; }

// Asks every part that takes options about one argument. The parts' own
// readers decide, so the check accepts exactly what they read.
VecuArgument ReadArgument(const char* arg, std::string& expects) {
  if (ProcessOwnOption(arg)) return VecuArgument::Known;
  wobovm::Options vmOptions;
  VecuArgument kind = wobovm::readOption(arg, vmOptions, expects);
  if (kind != VecuArgument::NotMine) return kind;
  CoSimSettings cosim;
  kind = CoSimSettings::ReadArgument(arg, cosim, expects);
  if (kind != VecuArgument::NotMine) return kind;
  kind = woboSystemClock_ReadArgument(arg, expects);
  return kind == VecuArgument::NotMine ? VecuArgument::Unknown : kind;
}

// Checks the whole command line before anything starts: an argument that no
// part reads is named in a warning (the start goes on; the library still gets
// the whole command line), a malformed value ends the process with code 64.
void CheckCommandLine(int argc, char** argv) {
  bool refused = false;
  for (int i = 1; i < argc && argv != nullptr && argv[i] != nullptr; ++i) {
    std::string expects;
    switch (ReadArgument(argv[i], expects)) {
      case VecuArgument::Unknown:
        std::fprintf(stderr, "vecu: warning: unknown argument %s ignored (vecu --help lists the options)\n", argv[i]);
        break;
      case VecuArgument::Malformed:
        std::fprintf(stderr, "vecu: malformed option %s: it takes %s\n", argv[i], expects.c_str());
        refused = true;
        break;
      case VecuArgument::NotMine:
      case VecuArgument::Known:
        break;
    }
  }
  if (refused) {
    std::fprintf(stderr, "vecu: not started (exit code %d)\n", kExitMalformedOption);
    (void)std::fflush(stderr);
    _exit(kExitMalformedOption);
  }
  (void)std::fflush(stderr);
}

// Runs before any static object of the process is constructed (those start
// the library, the flash image and the listeners), so asking for the options
// or giving a malformed one starts nothing and leaves the working directory
// as it is.
void CheckBeforeStart(int argc, char** argv, char** /*envp*/) {
  for (int i = 1; i < argc && argv != nullptr && argv[i] != nullptr; ++i) {
    if (ProcessOwnOption(argv[i])) {
      (void)std::fputs(kUsage, stdout);
      (void)std::fflush(stdout);
      _exit(0);
    }
  }
  CheckCommandLine(argc, argv);
}

}  // namespace

// Ends of the executable's writable data (.data, then .bss), from the linker.
extern "C" char __data_start[];
extern "C" char _end[];

namespace {

// The executable's writable data (about 1.1 MB: the drivers' large objects,
// the flash driver's, the network stacks' tables) is written nearly whole
// during start-up. Left to the first touch, each page costs a fault of its
// own, and a page of .data (a copy-on-write page of the file) one that
// flushes the TLB of every processor the process runs on once the library's
// threads exist. Faulted in here, in one call before any library starts a
// thread, it costs a fraction of that. Where the kernel lacks the call (or a
// page is read-only) the pages come on first touch as before.
void PopulateWritableData(int /*argc*/, char** /*argv*/, char** /*envp*/) {
#ifdef MADV_POPULATE_WRITE
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pageSize <= 0) return;
  const uintptr_t page = static_cast<uintptr_t>(pageSize);
  const uintptr_t first = reinterpret_cast<uintptr_t>(__data_start) & ~(page - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(_end) + page - 1) & ~(page - 1);
  if (end > first) (void)madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#endif
}

// The CAN port's number as the library tells it on device 0 ("port=N" first
// line of its "CanPort" state), or 0 when it does not run.
uint16_t CanPortNumber() {
  woboEvent e{};
  e.devEvent = 5;
  if (woboGetState(0, &e) != WOBO_OK || e.devEventData == nullptr) return 0;
  const std::string text(reinterpret_cast<const char*>(e.devEventData), e.devEventLen);
  if (text.rfind("port=", 0) != 0) return 0;
  const unsigned long n = std::strtoul(text.c_str() + 5, nullptr, 10);
  return n > 0 && n <= 65535 ? static_cast<uint16_t>(n) : 0;
}

// The listening IPv4 TCP socket of the process other than `except` and the
// CAN port's (`canPort`): the tool server's, which is the only other one
// while the ECU has not started.
bool FindToolServer(int except, uint16_t canPort, std::string& address, uint16_t& port) {
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return false;
  bool found = false;
  while (const dirent* entry = readdir(dir)) {
    char* end = nullptr;
    const long fd = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0' || fd == except || fd == dirfd(dir)) continue;
    int listening = 0;
    socklen_t len = sizeof listening;
    if (getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_ACCEPTCONN, &listening, &len) != 0 || listening == 0) {
      continue;
    }
    sockaddr_in bound{};
    len = sizeof bound;
    if (getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&bound), &len) != 0 ||
        bound.sin_family != AF_INET || (canPort != 0 && ntohs(bound.sin_port) == canPort)) {
      continue;
    }
    char text[INET_ADDRSTRLEN] = {};
    address = inet_ntop(AF_INET, &bound.sin_addr, text, sizeof text) != nullptr ? text : "?";
    port = ntohs(bound.sin_port);
    found = true;
    break;
  }
  closedir(dir);
  return found;
}

// Whether the host-adapter map lies beside the executable; without it every
// Ethernet controller runs on the virtual bus.
bool AdapterMapPresent() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return false;
  std::string file(path, static_cast<std::size_t>(n));
  file.erase(file.rfind('/') + 1);
  file += "EthCtrl_PhyAddrMap.txt";
  return access(file.c_str(), R_OK) == 0;
}

// The port file the library writes (--vm-port-file), or none.
std::string PortFile(int argc, char** argv) {
  wobovm::Options options;
  for (int i = 1; i < argc && argv != nullptr && argv[i] != nullptr; ++i) {
    std::string expects;
    (void)wobovm::readOption(argv[i], options, expects);
  }
  return options.portFile;
}

// The address the library binds its servers to (--vm-bind).
std::string BindAddress(int argc, char** argv) {
  wobovm::Options options;
  for (int i = 1; i < argc && argv != nullptr && argv[i] != nullptr; ++i) {
    std::string expects;
    (void)wobovm::readOption(argv[i], options, expects);
  }
  return options.bindAddress;
}

// The first thing the process does, before any static object is constructed
// and any thread exists, so that every thread inherits it: the stop signals
// are held until a thread that takes them unblocks them (main after
// woboInitialize, then core 0's application thread alone), and so are the
// process's own signals, until the library unblocks its kick on an
// application thread, once its handler is in place. One of its own that is
// pending now was sent to the image that an ECU reset has replaced (the
// reset blocks them before): it is dropped here, where its default action
// would end the process.
void HoldSignals(int /*argc*/, char** /*argv*/, char** /*envp*/) {
  sigset_t held = Vecu_StopSignalSet();
  const sigset_t own = Vecu_OwnSignalSet();
  sigorset(&held, &held, &own);
  (void)pthread_sigmask(SIG_BLOCK, &held, nullptr);
  const timespec now{0, 0};
  while (sigtimedwait(&own, nullptr, &now) > 0) {
  }
}

// The real-time signals that the library took no handler for are none of
// the process's own: main takes them from here on, so that one sent from
// outside acts as on any process (its default action ends it). Those it
// handles (its kick) stay held on every thread but the application threads,
// where the library unblocks them.
void ReleaseForeignSignals() {
  sigset_t foreign;
  sigemptyset(&foreign);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) {
    struct sigaction current {};
    if (sigaction(sig, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
        current.sa_handler == SIG_DFL) {
      sigaddset(&foreign, sig);
    }
  }
  (void)pthread_sigmask(SIG_UNBLOCK, &foreign, nullptr);
}

// A stop that came since the process started is pending here (HoldSignals()
// blocks the stop signals for it): the process ends before this start starts
// anything, and leaves no port file of it (`written`: the one the library
// has written by now, if any).
// SIGINT and SIGTERM end it as the end of the run does, SIGHUP by its own
// action as at any other time; an ignored signal is no stop.
void EndIfStopPending(const std::string& written) {
  sigset_t pending;
  if (sigpending(&pending) != 0) return;
  bool stop = false;
  for (const int sig : kVecuStopSignals) {
    struct sigaction current {};
    if (sigismember(&pending, sig) == 1 && sigaction(sig, nullptr, &current) == 0 &&
        current.sa_handler != SIG_IGN) {
      stop = true;
    }
  }
  if (!stop) return;
  if (!written.empty()) (void)unlink(written.c_str());
  std::fflush(nullptr);
  sigset_t hangUp;
  sigemptyset(&hangUp);
  sigaddset(&hangUp, SIGHUP);
  (void)pthread_sigmask(SIG_UNBLOCK, &hangUp, nullptr);
  _exit(0);
}

// A stop taken before the ECU starts ends the process as the end of the run
// does, without the start.
void EndIfStopped() {
  if (woboIsAppFinished() != 0) {
    std::fflush(nullptr);
    _exit(0);
  }
}

// One line on standard output that says the ECU runs and where to reach it;
// a stop taken while the line waits for the listener ends the process
// instead.
void PrintStartLine(int argc, char** argv) {
  // The co-simulation listener binds on a thread of its own and settles once
  // it has bound or failed; the line waits for that (on a busy host a short
  // wait would print "off" and take the listener for the tool server). The
  // bound only ends a wait for a listener that never settles.
  constexpr unsigned kCoSimSettleMs = 60000;
  uint16_t cosimPort = 0;
  int cosimSocket = -1;
  const bool cosim = FMU_WaitListening(kCoSimSettleMs, cosimPort, cosimSocket);
  EndIfStopped();
  std::string toolAddress;
  uint16_t toolPort = 0;
  const uint16_t canPort = CanPortNumber();
  const bool tools = FindToolServer(cosim ? cosimSocket : -1, canPort, toolAddress, toolPort);
  char cwd[4096];
  const char* dir = getcwd(cwd, sizeof cwd) != nullptr ? cwd : "?";

  std::string line = "vecu: the ECU runs; tool server ";
  line += tools ? "on " + toolAddress + " port " + std::to_string(toolPort) : std::string("off");
  line += "; working directory ";
  line += dir;
  line += "; co-simulation ";
  line += cosim ? "on port " + std::to_string(cosimPort) : std::string("off");
  line += "; CAN ";
  if (canPort != 0) {
    // The port binds where the tool server does.
    line += "on " + (tools ? toolAddress : BindAddress(argc, argv)) + " port " + std::to_string(canPort) +
            " (socketcand: can0 = CanController_0, can1 = CanController_1, can2 = CanController_J1939_Can0)";
  } else {
    line += "off";
  }
  if (!AdapterMapPresent()) {
    line +=
        "; Ethernet on the virtual bus (no EthCtrl_PhyAddrMap.txt beside vecu: the \"ETH Error\" about it that "
        "follows is normal)";
  }
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

__attribute__((section(".preinit_array"), used)) void (*const kHoldSignals)(int, char**, char**) = HoldSignals;
__attribute__((section(".preinit_array"), used)) void (*const kCheckBeforeStart)(int, char**, char**) =
    CheckBeforeStart;
__attribute__((section(".preinit_array"), used)) void (*const kPopulateWritableData)(int, char**, char**) =
    PopulateWritableData;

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

// Core 0's application thread, started by main with the stop signals
// blocked, takes them from here on, the only thread that does: the ECU reset
// runs on it and so sees every stop that came before it looks
// (config/dcm/DcmAppl_Reset.cpp). One that came meanwhile is taken now.
void startApp() {
  const sigset_t stops = Vecu_StopSignalSet();
  (void)pthread_sigmask(SIG_UNBLOCK, &stops, nullptr);
  try {
    InitializeDevices();
    wobo_app_main();
  } catch (...) {
  }
}

// The other cores' application threads take no stop.
void startSlaveCore() {
  const sigset_t stops = Vecu_StopSignalSet();
  (void)pthread_sigmask(SIG_BLOCK, &stops, nullptr);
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

  // A stop that is pending by now ends the process before the port file is
  // written; one that comes while it is written, with the file removed.
  EndIfStopPending(std::string());
  woboInitialize(argc, argv, &Os_InterruptVectorTable);
  EndIfStopPending(PortFile(argc, argv));
  ReleaseForeignSignals();

  // The library's handlers of SIGINT and SIGTERM are in place: this thread
  // takes the stop signals from here until it starts core 0. They were held
  // since the process's start (HoldSignals()), so that a stop sent meanwhile,
  // across an ECU reset's replacement of the image too, waits instead of
  // being lost: one that came up to here ended the process above, one that
  // comes now ends it here, before this start runs anything.
  const sigset_t stops = Vecu_StopSignalSet();
  (void)pthread_sigmask(SIG_UNBLOCK, &stops, nullptr);
  EndIfStopped();

  Os_ICUForCore[0] = woboGetCoreICUID(0);
  for (unsigned vector = 1; vector <= WOBO_MAX_VECTORS; ++vector) {
    Os_ICUForInterruptVector[vector] = Os_ICUForCore[Os_CoreIdForInterruptVector[vector]];
  }

  PrintStartLine(argc, argv);

  // Core 0's application thread, started now, takes the stop signals from
  // its start on; this thread, which only waits for the end of the run, no
  // longer does. One that comes in between waits for that thread.
  (void)pthread_sigmask(SIG_BLOCK, &stops, nullptr);
  (void)woboStartCore(0);

  // The run is over: end at once, without static destructors or exit handlers.
  std::fflush(nullptr);
  _exit(0);
}
