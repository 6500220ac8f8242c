#include "Machine.h"

#include <errno.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <linux/futex.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace wobovm {
namespace {

constexpr woboErrType kOk = WOBO_OK;
constexpr woboErrType kNoHandler = WOBO_E_NO_HANDLER;
constexpr woboErrType kMalformed = WOBO_E_MALFORMED;
constexpr woboEventID kMetaCanPort = 5;  // the meta device's CanPort event
// The process's own actions on the meta device in an ECU reset: as the
// reset begins, the CAN port holds what its clients send for the next start
// (CanPort::holdInput()); just before the process re-executes itself, it
// keeps its connections across the exec (CanPort::handOver()), and the tool
// server sends every event raised up to there and ends its connections
// (ToolServer::stop()), as at the end of a run, instead of the exec cutting
// them with events still queued. Tools reach device 0 through the tool
// server, which knows no such actions.
constexpr woboActionID kMetaResetBegins = 4;
constexpr woboActionID kMetaImageEnds = 5;
constexpr std::size_t kAppStackSize = 8u << 20;

enum RunState : int { kNotStarted = 0, kRunning = 1, kEnded = 2 };

int64_t monotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t loadNs() {
  static const int64_t t = monotonicNs();
  return t;
}

// The time base starts when the library is loaded.
__attribute__((constructor)) void captureLoadTime() { (void)loadNs(); }

// The machine that signal handlers act on: the one initialised last.
std::atomic<Machine*> g_current{nullptr};

int kickSignal() { return SIGRTMIN + 1; }

void kickHandler(int, siginfo_t*, void*) {
  const int savedErrno = errno;
  if (Machine* m = g_current.load()) m->onKickSignal();
  errno = savedErrno;
}

void stopHandler(int) {
  const int savedErrno = errno;
  if (Machine* m = g_current.load()) m->stopSignal();
  errno = savedErrno;
}

void installSignalHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction kick{};
    kick.sa_sigaction = kickHandler;
    kick.sa_flags = SA_SIGINFO | SA_NODEFER | SA_RESTART;
    sigemptyset(&kick.sa_mask);
    sigaction(kickSignal(), &kick, nullptr);

    // A stop signal the process was started with ignored stays ignored (a
    // background job of a non-interactive shell has SIGINT so): it is no
    // stop, here as in the process's start and across an ECU reset.
    struct sigaction stop{};
    stop.sa_handler = stopHandler;
    stop.sa_flags = SA_RESTART;
    sigemptyset(&stop.sa_mask);
    for (const int sig : {SIGINT, SIGTERM}) {
      struct sigaction current{};
      if (sigaction(sig, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
          current.sa_handler == SIG_IGN) {
        continue;
      }
      sigaction(sig, &stop, nullptr);
    }
  });
}

std::string copyText(woboTextPtr text) { return text != nullptr ? std::string(text) : std::string(); }

// The controller knows one vector beyond the table: the OS enables, disables
// and clears vector 33 like the others, though no table can give it a
// handler, so it is never delivered.
constexpr uint32_t kLastVector = WOBO_MAX_VECTORS + 1;
using VectorMask = uint64_t;
static_assert(kLastVector <= 64, "one mask bit per vector");

VectorMask vectorBit(uint32_t vector) { return VectorMask{1} << (vector - 1); }
bool validVector(uint32_t vector) { return vector >= 1 && vector <= kLastVector; }

// The unsigned value of a payload: from the data pointer when it is set
// (at most 4 bytes, zero-extended), else from the embedded bytes.
uint32_t unsignedPayload(const woboByte* data, woboDataLen len, const woboEmbed& embedded) {
  if (data != nullptr && len > 0) {
    uint32_t value = 0;
    std::memcpy(&value, data, std::min<std::size_t>(len, sizeof value));
    return value;
  }
  return embedded.uVal;
}

const char* const kMetaInfo =
    "Type=VirtualMachine\n"
    "Description=The virtual machine of the ECU process\n"
    "Version=1.0.0\n"
    "Action Terminate=End the run (No associated Event)\n"
    "Action SubscribeEvents=Push raised events to an event receiver of the tool (No associated Event)\n"
    "Action UnsubscribeEvents=Stop pushing events to an event receiver (No associated Event)\n"
    "Event Devices=Names of all devices (Poll)\n"
    "Event Actions=Actions of a device (Poll)\n"
    "Event Events=Events of a device (Poll)\n"
    "Event Info=Information on a device (Poll)\n"
    "Event CanPort=The CAN port's number and counters (Poll)";

const char* const kMetaActions =
    "Terminate\n"
    "SubscribeEvents=%u:16 Port{Port of the event receiver on the tool's host},"
    "%u:16 Device{Device id or 65535 for any},%u:16 Event{Event id or 65535 for any}\n"
    "UnsubscribeEvents=%u:16 Port{Port of the event receiver on the tool's host},"
    "%u:16 Device{Device id or 65535 for any},%u:16 Event{Event id or 65535 for any}";

const char* const kMetaEvents =
    "Devices=%s Names{Device names one per line; line n is device n}\n"
    "Actions=%s Actions{Action lines of the device}(%s Device{Device name})\n"
    "Events=%s Events{Event lines of the device}(%s Device{Device name})\n"
    "Info=%s Info{Information lines of the device}(%s Device{Device name})\n"
    "CanPort=%s Counters{name=value lines: port, clients, raw_clients, accepted, refused, errors, closed_bad_input, "
    "ended_mid_message, dropped_not_reading, frames_from_ecu, frames_to_ecu, frames_lost}";

std::string icuInfo(unsigned core) {
  return "Type=InterruptController\n"
         "Description=Interrupt controller of core " +
         std::to_string(core) +
         "\n"
         "Version=1.0.0\n"
         "Action Raise=Make a vector pending (Delivered when enabled and above the IPL)\n"
         "Action Clear=Clear a pending vector (No associated Event)\n"
         "Action Disable=Disable a vector (No associated Event)\n"
         "Action Enable=Enable a vector (No associated Event)\n"
         "Event Pending=Pending vectors (Poll)";
}

const char* const kIcuActions =
    "Raise=%u Vector{Vector number 1 to 33}\n"
    "Clear=%u Vector{Vector number 1 to 33}\n"
    "Disable=%u Vector{Vector number 1 to 33}\n"
    "Enable=%u Vector{Vector number 1 to 33}";

const char* const kIcuEvents =
    "Pending=%u State{1 when the vector is pending else 0; without a vector the mask of "
    "pending vectors 1 to 32 with bit n-1 for vector n}(%u Vector{Vector number 1 to 33 or nothing})";

struct Observer {
  woboInt handle = 0;  // 0: free slot
  woboDevID dev = 0;
  woboEventID event = 0;
  woboEventNotify notify = nullptr;
  void* tag = nullptr;
};

}  // namespace

woboTimestamp msSinceLoad() {
  return static_cast<woboTimestamp>((monotonicNs() - loadNs()) / 1000000);
}

// ---------------------------------------------------------------------------
// State

struct Machine::Core {
  struct Vector {
    woboIntHandler handler = nullptr;
    woboIntPriority priority = 0;
    woboAppTag tag = nullptr;
  };

  Machine* owner = nullptr;
  unsigned index = 0;
  woboDevID icu = 0;
  woboAppEntry entry = nullptr;
  std::array<Vector, kLastVector + 1> vectors{};  // index = vector number

  std::atomic<VectorMask> enabled{0};
  std::atomic<VectorMask> pending{0};
  std::atomic<woboIntPriority> ipl{0};
  // The uninterruptible section's nesting: the core's own application
  // thread's levels and those of all other threads (only core 0 gets these).
  std::atomic<uint32_t> ownSections{0};
  std::atomic<uint32_t> otherSections{0};

  // Application thread. `inLib` counts the library calls in progress on it;
  // the delivery signal does nothing while it is non-zero and sets
  // `deferred` instead, which the library honours on its way out. Only the
  // application thread (and the signal handler that interrupts it) touches
  // either, so they change by plain loads and stores, ordered against the
  // handler by signal fences: a handler that comes between a load and its
  // store leaves both as it found them.
  std::atomic<int> inLib{0};
  std::atomic<bool> deferred{false};
  std::atomic<bool> kickSent{false};
  std::atomic<bool> live{false};
  std::atomic<bool> idling{false};  // waiting in _IsIdle, which delivers after the wait
  std::atomic<pthread_t> thread{};
  std::atomic<void*> stackBase{nullptr};
  std::atomic<uint64_t> deliveries{0};  // handlers run, preemptions included
  pthread_t handle{};
  bool threadStarted = false;  // under runMutex
  uint64_t lastToolSeq = 0;    // application thread only

  void copyTable(const woboVectorTable* table) {
    vectors = {};
    if (table == nullptr) return;
    const uint32_t n = std::min<uint32_t>(table->numVectors, WOBO_MAX_VECTORS);
    for (uint32_t i = 0; i < n; ++i) {
      vectors[i + 1].handler = table->vectors[i].handler;
      vectors[i + 1].priority = table->vectors[i].priority;
      vectors[i + 1].tag = table->vectors[i].tag;
    }
  }
};

struct Machine::Device {
  enum class Kind { Meta, Icu, User };
  woboDevID id = 0;
  Kind kind = Kind::User;
  unsigned core = 0;
  std::string name, info, events, actions;
  woboActionCallback onAction = nullptr;
  woboStateCallback onState = nullptr;
  void* tag = nullptr;
  bool started = false;  // under dispatchMutex
};

struct Machine::State {
  Options options;
  std::atomic<bool> asyncDelivery{true};

  // Devices: records never change once published through deviceCount.
  std::mutex registryMutex;
  std::array<std::unique_ptr<Device>, kMaxDevices> devices;
  std::atomic<std::size_t> deviceCount{0};
  // One device handler at a time (shared with the tool server).
  std::recursive_timed_mutex dispatchMutex;

  std::array<Core, kMaxCores> cores;
  std::atomic<unsigned> coreCount{0};
  std::atomic<volatile woboBoolean*> deferVar{nullptr};

  // Global section: a recursive lock kept by hand on a futex word (0 free,
  // 1 held, 2 held with a thread waiting), so that taking it free costs one
  // locked instruction and an unbalanced leave by a thread that does not
  // hold it is ignored.
  std::atomic<uint32_t> globalWord{0};
  std::atomic<uint32_t> globalDepth{0};
  // The holder of the global section, readable without globalMutex (valid
  // while globalDepth is non-zero).
  std::atomic<pthread_t> globalHolder{};

  // Run.
  std::mutex runMutex;
  bool initialized = false;
  bool mainRunning = false;
  std::atomic<int> run{kNotStarted};
  std::atomic<bool> finished{false};
  std::atomic<bool> stopRequested{false};
  int wakeFd = -1;

  // Idle waiters.
  std::mutex idleMutex;
  std::condition_variable idleCv;
  std::atomic<int> idleWaiters{0};
  std::atomic<uint64_t> toolSeq{0};
  // Tool requests being handled right now: a handler may wait for the
  // application thread (a blocking poll), so _IsIdle then waits in short steps.
  std::atomic<int> toolBusy{0};
  // Tool requests (actions and polls) started: a new one ends an idle wait.
  std::atomic<uint64_t> toolStarts{0};

  // Observers, the notification hook and the events withheld from tools.
  std::mutex observerMutex;
  std::array<Observer, kMaxObservers> observers{};
  woboInt nextHandle = 1;
  woboEventNotify hook = nullptr;
  void* hookTag = nullptr;
  std::atomic<int> listeners{0};
  std::vector<uint32_t> unpublished;
  std::atomic<std::size_t> unpublishedCount{0};

  std::unique_ptr<ToolServer> server;
  std::unique_ptr<CanPort> canPort;
};

namespace {
// The core whose application thread the calling thread is; null on every
// other thread. Set and cleared by the application thread itself, read in
// its delivery signal's handler too (initial-exec: no allocation on access).
__attribute__((tls_model("initial-exec"))) thread_local void* t_appCore = nullptr;

// The application thread's own bookkeeping (Core::inLib, Core::deferred):
// plain loads and stores, no locked instruction.
void enterLib(std::atomic<int>& inLib) {
  inLib.store(inLib.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

int leaveLib(std::atomic<int>& inLib) {
  std::atomic_signal_fence(std::memory_order_seq_cst);
  const int n = inLib.load(std::memory_order_relaxed) - 1;
  inLib.store(n, std::memory_order_relaxed);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  return n;
}

// Whether a delivery was deferred; clears the mark.
bool takeDeferred(std::atomic<bool>& deferred) {
  if (!deferred.load(std::memory_order_relaxed)) return false;
  deferred.store(false, std::memory_order_relaxed);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  return true;
}
}  // namespace

// Marks a library call on an application thread (see Core::inLib). On the
// way out of the outermost call it delivers what became deliverable.
class Machine::Scope {
 public:
  explicit Scope(Machine& m) : m_(m), c_(m.currentCore()) {
    if (c_ != nullptr) enterLib(c_->inLib);
  }
  ~Scope() {
    if (c_ == nullptr) return;
    if (leaveLib(c_->inLib) == 0 && takeDeferred(c_->deferred)) m_.deliverOn(*c_);
  }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;
  Core* core() const { return c_; }

 private:
  Machine& m_;
  Core* c_;
};

// ---------------------------------------------------------------------------
// Construction

Machine::Machine() : s_(std::make_unique<State>()) {
  s_->wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  for (unsigned i = 0; i < kMaxCores; ++i) {
    s_->cores[i].owner = this;
    s_->cores[i].index = i;
  }

  auto meta = std::make_unique<Device>();
  meta->kind = Device::Kind::Meta;
  meta->name = "VirtualMachine";
  meta->info = kMetaInfo;
  meta->actions = kMetaActions;
  meta->events = kMetaEvents;
  addDevice(std::move(meta));

  auto icu = std::make_unique<Device>();
  icu->kind = Device::Kind::Icu;
  icu->core = 0;
  icu->name = "ICU_Core0";
  icu->info = icuInfo(0);
  icu->actions = kIcuActions;
  icu->events = kIcuEvents;
  s_->cores[0].icu = addDevice(std::move(icu));
  s_->coreCount.store(1);

  s_->server = std::make_unique<ToolServer>(*this);
  s_->canPort = std::make_unique<CanPort>(*this);
}

Machine::~Machine() {
  endRun();
  s_->server->stop();
  s_->canPort->stop();
  for (unsigned i = 0; i < s_->coreCount.load(); ++i) {
    Core& c = s_->cores[i];
    if (c.threadStarted) pthread_join(c.handle, nullptr);
  }
  Machine* self = this;
  g_current.compare_exchange_strong(self, nullptr);
  if (s_->wakeFd >= 0) close(s_->wakeFd);
}

const Options& Machine::options() const { return s_->options; }
uint16_t Machine::serverPort() const { return s_->server->port(); }
uint16_t Machine::canPort() const { return s_->canPort->port(); }

woboErrType Machine::initialize(woboAppEntry entry, int argc, const woboTextPtr* argv,
                                const woboVectorTable* table) {
  Scope scope(*this);
  std::vector<std::string> problems;
  Options options = parseOptions(argc, argv, problems);
  for (const auto& p : problems) std::fprintf(stderr, "woboVM: %s\n", p.c_str());

  {
    std::lock_guard lock(s_->runMutex);
    if (entry == nullptr || s_->initialized || s_->run.load() != kNotStarted) return kMalformed;
    s_->options = options;
    s_->asyncDelivery.store(options.delivery == Delivery::Async);
    s_->cores[0].entry = entry;
    s_->cores[0].copyTable(table);
    s_->initialized = true;
  }
  g_current.store(this);
  installSignalHandlers();

  // The CAN port first: once the tool server's port file is there, so is
  // the CAN port's. A run without the tool server serves no tool at all.
  if (options.canPort && options.server) {
    CanPortOptions co;
    co.bindAddress = options.bindAddress;
    co.port = options.canPortNumber;
    co.portFile = options.canPortFile;
    std::string error;
    if (!s_->canPort->start(co, error)) {
      std::fprintf(stderr, "woboVM: the CAN port cannot listen (%s); running without it\n", error.c_str());
    }
  }
  if (options.server) {
    ServerOptions so;
    so.bindAddress = options.bindAddress;
    so.port = options.port;
    so.portFile = options.portFile;
    std::string error;
    if (!s_->server->start(so, error)) {
      std::fprintf(stderr, "woboVM: the tool server cannot listen (%s); running without it\n",
                   error.c_str());
    }
  }
  return kOk;
}

woboInt Machine::addCore(woboAppEntry entry, const woboVectorTable* table) {
  Scope scope(*this);
  if (entry == nullptr) return 0;
  std::lock_guard lock(s_->runMutex);
  const unsigned n = s_->coreCount.load();
  if (n >= kMaxCores || s_->run.load() == kEnded) return 0;
  Core& c = s_->cores[n];
  c.entry = entry;
  c.copyTable(table);

  auto icu = std::make_unique<Device>();
  icu->kind = Device::Kind::Icu;
  icu->core = n;
  icu->name = "ICU_Core" + std::to_string(n);
  icu->info = icuInfo(n);
  icu->actions = kIcuActions;
  icu->events = kIcuEvents;
  const woboDevID id = addDevice(std::move(icu));
  if (id == kNoDevice) return 0;
  c.icu = id;
  s_->coreCount.store(n + 1);
  return static_cast<woboInt>(n);
}

// ---------------------------------------------------------------------------
// Threads and cores

Machine::Core* Machine::currentCore() const {
  Core* c = static_cast<Core*>(t_appCore);
  return c != nullptr && c->owner == this ? c : nullptr;
}

Machine::Core& Machine::callingCore() const {
  Core* c = currentCore();
  return c != nullptr ? *c : s_->cores[0];
}

void* Machine::appThreadMain(void* arg) {
  Core& c = *static_cast<Core*>(arg);
  Machine& m = *c.owner;

  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, kickSignal());
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);

  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    void* addr = nullptr;
    std::size_t size = 0;
    if (pthread_attr_getstack(&attr, &addr, &size) == 0) c.stackBase.store(addr);
    pthread_attr_destroy(&attr);
  }
  c.thread.store(pthread_self(), std::memory_order_relaxed);
  c.live.store(true, std::memory_order_release);
  t_appCore = &c;

  try {
    c.entry();
  } catch (...) {
    // The application's exceptions end its thread, nothing more.
  }

  t_appCore = nullptr;
  c.live.store(false);
  if (c.index == 0) m.endRun();
  return nullptr;
}

bool Machine::startAppThread(Core& c) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kAppStackSize);
  const int rc = pthread_create(&c.handle, &attr, &Machine::appThreadMain, &c);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    std::fprintf(stderr, "woboVM: cannot start the application thread of core %u (%s)\n",
                 c.index, std::strerror(rc));
    return false;
  }
  c.threadStarted = true;
  return true;
}

woboInt Machine::start() {
  const int rc = runCore0();
  return rc < 0 ? rc : 0;
}

woboInt Machine::startCore(woboUInt core) {
  if (core == 0) return runCore0();
  Scope scope(*this);
  std::lock_guard lock(s_->runMutex);
  if (core >= s_->coreCount.load()) return -1;
  Core& c = s_->cores[core];
  if (!c.threadStarted && !startAppThread(c)) return -1;
  return 1;
}

// Runs core 0 on the calling thread until the run ends. The first caller
// starts the devices, the other cores and core 0's application thread, then
// waits for the end: a stop request and its grace time, or the run limit. A
// second caller only waits for the end; -1 before initialisation.
int Machine::runCore0() {
  Core& c0 = s_->cores[0];
  {
    std::unique_lock lock(s_->runMutex);
    if (!s_->initialized) return -1;
    if (s_->mainRunning) {
      lock.unlock();
      // Somebody else runs core 0: wait for the end like them.
      std::unique_lock idle(s_->idleMutex);
      s_->idleWaiters.fetch_add(1);
      s_->idleCv.wait(idle, [&] { return s_->run.load() == kEnded; });
      s_->idleWaiters.fetch_sub(1);
      return 1;
    }
    s_->mainRunning = true;

    int expected = kNotStarted;
    if (s_->run.compare_exchange_strong(expected, kRunning)) {
      lock.unlock();
      // Every device present is started; later ones at registration.
      for (std::size_t i = 0; i < s_->deviceCount.load(); ++i) startDevice(*s_->devices[i]);
      lock.lock();
      for (unsigned i = 1; i < s_->coreCount.load(); ++i) kick(s_->cores[i]);
      if (!startAppThread(c0)) endRun();
    }
  }

  const int64_t startNs = monotonicNs();
  int64_t finishedNs = -1;
  const Options& o = s_->options;
  for (;;) {
    if (s_->run.load() == kEnded) break;
    const int64_t now = monotonicNs();
    if (s_->stopRequested.load() && finishedNs < 0) {
      finishedNs = now;
      s_->finished.store(true);
      std::lock_guard idle(s_->idleMutex);
      s_->idleCv.notify_all();
    }
    int64_t deadline = INT64_MAX;
    if (o.runLimitMs != 0) deadline = std::min(deadline, startNs + int64_t{o.runLimitMs} * 1000000);
    if (finishedNs >= 0) deadline = std::min(deadline, finishedNs + int64_t{o.stopGraceMs} * 1000000);
    if (now >= deadline) {
      endRun();
      break;
    }
    int timeoutMs = -1;
    if (deadline != INT64_MAX) {
      timeoutMs = static_cast<int>(std::min<int64_t>((deadline - now + 999999) / 1000000, INT_MAX));
    }
    // Without the wake-up descriptor, look again every 10 ms.
    if (s_->wakeFd < 0 && (timeoutMs < 0 || timeoutMs > 10)) timeoutMs = 10;
    pollfd pfd{s_->wakeFd, POLLIN, 0};
    if (poll(&pfd, 1, timeoutMs) > 0) {
      uint64_t value = 0;
      while (read(s_->wakeFd, &value, sizeof value) > 0) {
      }
    }
  }

  s_->server->stop();
  s_->canPort->stop();
  return 1;
}

void Machine::endRun() {
  s_->finished.store(true);
  if (s_->run.exchange(kEnded) == kEnded) return;
  {
    std::lock_guard idle(s_->idleMutex);
    s_->idleCv.notify_all();
  }
  const uint64_t one = 1;
  if (s_->wakeFd >= 0) {
    [[maybe_unused]] ssize_t n = write(s_->wakeFd, &one, sizeof one);
  }
}

void Machine::terminate() {
  Scope scope(*this);
  endRun();
}

void Machine::terminateRun() { endRun(); }

void Machine::stopSignal() {
  s_->stopRequested.store(true);
  s_->finished.store(true);
  const uint64_t one = 1;
  if (s_->wakeFd >= 0) {
    [[maybe_unused]] ssize_t n = write(s_->wakeFd, &one, sizeof one);
  }
}

woboErrType Machine::spawnThread(woboThreadFunc func) {
  if (func == nullptr) return kMalformed;
  Scope scope(*this);
  struct Arg {
    woboThreadFunc func;
  };
  auto* arg = new Arg{func};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  // The thread starts with the stop signals and the kick blocked, whatever
  // its creator takes (an application thread takes both): the application
  // decides which of its threads take a stop, and a kick is for an
  // application thread only.
  sigset_t held, creators;
  sigemptyset(&held);
  for (const int sig : {SIGINT, SIGTERM, SIGHUP, kickSignal()}) sigaddset(&held, sig);
  pthread_sigmask(SIG_BLOCK, &held, &creators);
  pthread_t t;
  const int rc = pthread_create(
      &t, &attr,
      [](void* p) -> void* {
        const woboThreadFunc f = static_cast<Arg*>(p)->func;
        delete static_cast<Arg*>(p);
        try {
          f();
        } catch (...) {
        }
        return nullptr;
      },
      arg);
  pthread_sigmask(SIG_SETMASK, &creators, nullptr);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    delete arg;
    return kMalformed;
  }
  return kOk;
}

// ---------------------------------------------------------------------------
// Queries

woboDevID Machine::coreIcuId(woboUInt core) const {
  return core < s_->coreCount.load() ? s_->cores[core].icu : 0;
}

woboUInt Machine::coreId() const {
  const Core* c = currentCore();
  return c != nullptr ? c->index : 0;
}

woboUInt Machine::coreCount() const { return s_->coreCount.load(); }
bool Machine::isAppThread() const { return currentCore() != nullptr; }
bool Machine::isAppFinished() const { return s_->finished.load(); }

bool Machine::isAppRunning() const {
  return s_->run.load() == kRunning && !s_->finished.load();
}

void* Machine::userStackBase() const { return callingCore().stackBase.load(); }

woboTimestamp Machine::now() { return msSinceLoad(); }

// ---------------------------------------------------------------------------
// Interrupt delivery

namespace {
bool deferVarClear(volatile woboBoolean* defer) { return defer == nullptr || *defer == 0; }
}  // namespace

bool Machine::gateOpen(const Core& c) const {
  if (s_->run.load() != kRunning) return false;
  if (c.ownSections.load() != 0 || c.otherSections.load() != 0 || s_->globalDepth.load() != 0) return false;
  return deferVarClear(s_->deferVar.load());
}

bool Machine::aboveIpl(const Core& c) const {
  const VectorMask candidates = c.pending.load() & c.enabled.load();
  const woboIntPriority ipl = c.ipl.load();
  for (VectorMask m = candidates; m != 0; m &= m - 1) {
    if (c.vectors[static_cast<unsigned>(__builtin_ctzll(m)) + 1].priority > ipl) return true;
  }
  return false;
}

bool Machine::deliverable(const Core& c) const { return gateOpen(c) && aboveIpl(c); }

// Whether a vector would be delivered on c but for the core's section or the
// global section held by threads other than its application thread.
bool Machine::heldByOthers(const Core& c) const {
  if (s_->run.load() != kRunning || c.ownSections.load() != 0) return false;
  const bool globalByOther =
      s_->globalDepth.load() != 0 && !pthread_equal(s_->globalHolder.load(), c.thread.load());
  if (s_->globalDepth.load() != 0 && !globalByOther) return false;
  if (c.otherSections.load() == 0 && !globalByOther) return false;
  return deferVarClear(s_->deferVar.load()) && aboveIpl(c);
}

// At a delivery point, the application thread waits until other threads have
// left the core's section or the global one rather than run on and get the
// interrupt later by preemption: what its own code made deliverable (a raise,
// an enable, a lower IPL, leaving the global section) runs right there,
// whatever another thread does at that moment. Without the wait on the global
// section, a thread that took it as soon as the application thread left it
// held back a directed tick's interrupt until the next tick's raise
// coalesced with it: a lost tick. Those sections are short (a clock read, a
// few stores, a device's state change), so the thread yields, then naps. No
// lock is taken: this may run in the delivery signal's handler.
void Machine::waitForOtherSections(const Core& c) const {
  for (unsigned round = 0; heldByOthers(c); ++round) {
    if (round < 64) {
      sched_yield();
    } else {
      const timespec nap{0, 50000};
      nanosleep(&nap, nullptr);
    }
  }
}

// Delivers on the calling application thread, which must be c's, until
// nothing is deliverable; returns the number of handlers run.
int Machine::deliverOn(Core& c) {
  // Nothing raised and enabled: nothing to choose or to wait for. A raise
  // after this look comes with the delivery signal, which finds the thread
  // outside the library and delivers itself.
  if ((c.pending.load() & c.enabled.load()) == 0) {
    c.deferred.store(false, std::memory_order_relaxed);
    return 0;
  }
  int delivered = 0;
  for (;;) {
    enterLib(c.inLib);
    c.deferred.store(false, std::memory_order_relaxed);
    waitForOtherSections(c);

    // Choose: highest priority above the IPL, then the lowest vector.
    uint32_t vector = 0;
    woboIntPriority saved = 0;
    woboIntHandler handler = nullptr;
    woboAppTag tag = nullptr;
    while (gateOpen(c)) {
      const VectorMask candidates = c.pending.load() & c.enabled.load();
      saved = c.ipl.load();
      woboIntPriority best = saved;
      vector = 0;
      for (VectorMask m = candidates; m != 0; m &= m - 1) {
        const uint32_t v = static_cast<uint32_t>(__builtin_ctzll(m)) + 1;
        if (c.vectors[v].priority > best) {
          best = c.vectors[v].priority;
          vector = v;
        }
      }
      if (vector == 0) break;
      const VectorMask bit = vectorBit(vector);
      if ((c.pending.fetch_and(~bit) & bit) == 0) {
        vector = 0;  // cleared by another thread meanwhile: choose again
        continue;
      }
      handler = c.vectors[vector].handler;
      tag = c.vectors[vector].tag;
      if (handler != nullptr) c.ipl.store(best);
      break;
    }

    (void)leaveLib(c.inLib);
    if (vector == 0) {
      // Another thread may have entered the core's section again between
      // the wait and the choice: wait once more rather than leave it pending.
      if (takeDeferred(c.deferred) || heldByOthers(c)) continue;
      return delivered;
    }
    if (handler == nullptr) continue;  // a null handler only clears the pending flag

    handler(tag, saved);
    ++delivered;
    c.deliveries.fetch_add(1, std::memory_order_relaxed);

    enterLib(c.inLib);
    c.ipl.store(saved);
    (void)leaveLib(c.inLib);
  }
}

void Machine::onKickSignal() {
  Core* c = currentCore();
  if (c == nullptr) return;
  c->kickSent.store(false);
  if (c->inLib.load(std::memory_order_relaxed) > 0) {
    c->deferred.store(true, std::memory_order_relaxed);
    return;
  }
  deliverOn(*c);
}

// Something may have become deliverable on c.
void Machine::kick(Core& c) {
  if (currentCore() == &c) {
    // A delivery point: the enclosing Scope delivers on its way out.
    c.deferred.store(true, std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    return;
  }
  if (!deliverable(c)) return;
  wakeIdle();
  // A thread waiting in _IsIdle is woken above and delivers: no signal.
  if (!s_->asyncDelivery.load() || !c.live.load() || c.idling.load()) return;
  if (c.kickSent.exchange(true)) return;
  if (pthread_kill(c.thread.load(), kickSignal()) != 0) c.kickSent.store(false);
}

void Machine::wakeIdle() {
  if (s_->idleWaiters.load() > 0) {
    std::lock_guard lock(s_->idleMutex);
    s_->idleCv.notify_all();
  }
}

// Work for the application thread that no tool request or interrupt brings
// (a directed tick asked for by another thread, or by a poll that is already
// under way): it ends the idle wait as a tool action does, or the next one
// if the thread is not waiting yet.
void Machine::endIdleWait() {
  s_->toolSeq.fetch_add(1);
  wakeIdle();
}

woboBoolean Machine::isIdle(wobomillisecond msecs) {
  Core* c = currentCore();
  if (c == nullptr) {
    if (msecs == 0) {
      sched_yield();
      return 0;
    }
    std::unique_lock lock(s_->idleMutex);
    s_->idleWaiters.fetch_add(1);
    s_->idleCv.wait_for(lock, std::chrono::milliseconds(msecs),
                        [&] { return s_->run.load() == kEnded; });
    s_->idleWaiters.fetch_sub(1);
    return 0;
  }

  // Counted by the core, so that a delivery by preemption during the call
  // counts as well.
  const uint64_t before = c->deliveries.load(std::memory_order_relaxed);
  deliverOn(*c);
  bool toolSeen = false;
  auto seenTool = [&] {
    const uint64_t seq = s_->toolSeq.load();
    if (seq == c->lastToolSeq) return false;
    c->lastToolSeq = seq;
    return true;
  };
  // Inside the library while waiting; what the delivery signal defers is
  // delivered right after, and counted.
  enterLib(c->inLib);
  toolSeen = seenTool();
  if (msecs == 0) {
    sched_yield();
  } else if (c->deliveries.load(std::memory_order_relaxed) == before && !toolSeen &&
             s_->run.load() != kEnded) {
    const bool finishedBefore = s_->finished.load();
    std::unique_lock lock(s_->idleMutex);
    s_->idleWaiters.fetch_add(1);
    c->idling.store(true);
    // A tool request that starts during the wait ends it, so that a poll
    // waiting for this thread (a directed tick) is not held by a long wait
    // that began before it; while a request is handled the wait is 1 ms.
    const uint64_t starts = s_->toolStarts.load();
    const wobomillisecond wait = s_->toolBusy.load() > 0 ? 1 : msecs;
    s_->idleCv.wait_for(lock, std::chrono::milliseconds(wait), [&] {
      return deliverable(*c) || s_->toolSeq.load() != c->lastToolSeq || s_->toolStarts.load() != starts ||
             s_->run.load() == kEnded || (s_->finished.load() && !finishedBefore);
    });
    c->idling.store(false);
    s_->idleWaiters.fetch_sub(1);
    lock.unlock();
    toolSeen = seenTool();
  }
  (void)leaveLib(c->inLib);
  deliverOn(*c);
  return (c->deliveries.load(std::memory_order_relaxed) != before || toolSeen) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Sections, IPL and the controller of the calling core

// A core's own levels are written only by its application thread (and by
// handlers that interrupt it, which leave them as they found them): plain
// loads and stores, ordered against the handler by signal fences, as for
// `inLib`. Other threads read them only to decide whether to signal, and the
// handler looks again. Leaving the outermost level is a full barrier (a
// sequentially consistent store), so that a raise on another thread either
// sees the section left or is seen by the delivery that follows.
void Machine::enterSection() {
  Scope scope(*this);
  Core* own = scope.core();
  if (own == nullptr) {
    s_->cores[0].otherSections.fetch_add(1);
    return;
  }
  own->ownSections.store(own->ownSections.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

void Machine::leaveSection() {
  Scope scope(*this);
  Core* own = scope.core();
  if (own != nullptr) {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    const uint32_t count = own->ownSections.load(std::memory_order_relaxed);
    if (count == 0) return;
    if (count > 1) {
      own->ownSections.store(count - 1, std::memory_order_relaxed);
      std::atomic_signal_fence(std::memory_order_seq_cst);
      return;
    }
    own->ownSections.store(0);  // the outermost level: a full barrier
    kick(*own);
    return;
  }
  Core& c = s_->cores[0];
  uint32_t count = c.otherSections.load();
  while (count != 0 && !c.otherSections.compare_exchange_weak(count, count - 1)) {
  }
  if (count == 1) kick(c);  // left the outermost level of other threads
}

namespace {
uint32_t* futexAddress(std::atomic<uint32_t>& word) {
  static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free);
  return reinterpret_cast<uint32_t*>(&word);
}
}  // namespace

// Only the holder finds its own id in globalHolder while the depth is not 0:
// it stores both before, and clears the depth before it lets go of the word.
bool Machine::holdsGlobalSection(pthread_t self) const {
  return s_->globalDepth.load() != 0 && pthread_equal(s_->globalHolder.load(), self);
}

void Machine::enterGlobalSection() {
  Scope scope(*this);
  const pthread_t self = pthread_self();
  if (holdsGlobalSection(self)) {
    // Only the holder writes the depth while it holds the word.
    s_->globalDepth.store(s_->globalDepth.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    return;
  }
  std::atomic<uint32_t>& word = s_->globalWord;
  uint32_t state = 0;
  if (!word.compare_exchange_strong(state, 1, std::memory_order_acquire)) {
    // Held: mark a waiter and sleep until the holder lets go.
    if (state != 2) state = word.exchange(2, std::memory_order_acquire);
    while (state != 0) {
      (void)syscall(SYS_futex, futexAddress(word), FUTEX_WAIT_PRIVATE, 2, nullptr, nullptr, 0);
      state = word.exchange(2, std::memory_order_acquire);
    }
  }
  s_->globalHolder.store(self);
  s_->globalDepth.store(1);
}

void Machine::leaveGlobalSection() {
  Scope scope(*this);
  if (!holdsGlobalSection(pthread_self())) return;  // not the holder
  const uint32_t depth = s_->globalDepth.load(std::memory_order_relaxed);
  s_->globalDepth.store(depth - 1, std::memory_order_relaxed);
  if (depth != 1) return;
  // A full barrier: the cleared depth before the word is free, and both
  // before the looks at the cores below.
  if (s_->globalWord.exchange(0) == 2) {
    (void)syscall(SYS_futex, futexAddress(s_->globalWord), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
  }
  for (unsigned i = 0; i < s_->coreCount.load(); ++i) kick(s_->cores[i]);
}

volatile woboBoolean* Machine::setDeferVar(volatile woboBoolean* var) {
  return s_->deferVar.exchange(var);
}

// On the core's application thread a raise is a plain store: another
// thread that still sees the lower level only signals, and the handler looks
// again on this thread. A lower level is a full barrier (a sequentially
// consistent store) before the delivery point, so that a raise on another
// thread either sees it and signals or is seen by the delivery. Threads
// that are not application threads write core 0's level by exchange; such
// a write made while the application thread changes its level is no more
// ordered with it than the OS's own lock counts, which are plain variables.
woboIntPriority Machine::setIpl(woboIntPriority level) {
  Scope scope(*this);
  Core* own = scope.core();
  if (own == nullptr) {
    Core& c = s_->cores[0];
    const woboIntPriority old = c.ipl.exchange(level);
    if (level < old) kick(c);
    return old;
  }
  std::atomic_signal_fence(std::memory_order_seq_cst);
  const woboIntPriority old = own->ipl.load(std::memory_order_relaxed);
  if (level > old) {
    own->ipl.store(level, std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
  } else if (level < old) {
    own->ipl.store(level);
    kick(*own);
  }
  return old;
}

woboIntPriority Machine::getIpl() const { return callingCore().ipl.load(); }

void Machine::setIrqMask(woboVecNumber vector) {
  Scope scope(*this);
  icuAction(callingCore(), WOBO_ICU_ACTION_DISABLE, vector);
}

void Machine::clearIrqMask(woboVecNumber vector) {
  Scope scope(*this);
  icuAction(callingCore(), WOBO_ICU_ACTION_ENABLE, vector);
}

void Machine::setIrqPending(woboVecNumber vector) {
  Scope scope(*this);
  icuAction(callingCore(), WOBO_ICU_ACTION_RAISE, vector);
}

void Machine::clearIrqPending(woboVecNumber vector) {
  Scope scope(*this);
  icuAction(callingCore(), WOBO_ICU_ACTION_CLEAR, vector);
}

bool Machine::isIrqPending(woboVecNumber vector) const {
  if (!validVector(vector)) return false;
  return (callingCore().pending.load() & vectorBit(vector)) != 0;
}

woboErrType Machine::icuAction(Core& c, woboActionID action, uint32_t vector) {
  if (action < WOBO_ICU_ACTION_RAISE || action > WOBO_ICU_ACTION_ENABLE) return kNoHandler;
  if (!validVector(vector)) return kMalformed;
  const VectorMask bit = vectorBit(vector);
  switch (action) {
    case WOBO_ICU_ACTION_RAISE:
      c.pending.fetch_or(bit);
      kick(c);
      break;
    case WOBO_ICU_ACTION_CLEAR:
      c.pending.fetch_and(~bit);
      break;
    case WOBO_ICU_ACTION_DISABLE:
      c.enabled.fetch_and(~bit);
      break;
    default:
      c.enabled.fetch_or(bit);
      kick(c);
      break;
  }
  return kOk;
}

woboErrType Machine::icuState(Core& c, woboEvent& event) {
  if (event.devEvent != WOBO_ICU_EVENT_PENDING) return kNoHandler;
  // The mask answer has room for the table's vectors; vector 33 is asked by number.
  const VectorMask pending = c.pending.load();
  uint32_t answer = static_cast<uint32_t>(pending);
  if (event.devEventLen != 0) {
    const uint32_t vector =
        unsignedPayload(event.devEventData, event.devEventLen, event.devEmbeddedData);
    if (!validVector(vector)) return kMalformed;
    answer = (pending & vectorBit(vector)) != 0 ? 1 : 0;
  }
  event.devEventData = nullptr;
  event.devEventLen = sizeof answer;
  std::memset(&event.devEmbeddedData, 0, sizeof event.devEmbeddedData);
  event.devEmbeddedData.uVal = answer;
  return kOk;
}

// ---------------------------------------------------------------------------
// Devices

Machine::Device* Machine::device(woboDevID dev) const {
  if (dev >= s_->deviceCount.load(std::memory_order_acquire)) return nullptr;
  return s_->devices[dev].get();
}

woboDevID Machine::addDevice(std::unique_ptr<Device> d) {
  std::lock_guard lock(s_->registryMutex);
  const std::size_t n = s_->deviceCount.load();
  if (n >= kMaxDevices) return kNoDevice;
  d->id = static_cast<woboDevID>(n);
  s_->devices[n] = std::move(d);
  s_->deviceCount.store(n + 1, std::memory_order_release);
  return static_cast<woboDevID>(n);
}

woboDevID Machine::registerDevice(woboTextPtr name, woboTextPtr info, woboTextPtr events,
                                  woboTextPtr actions, woboActionCallback onAction,
                                  woboStateCallback onState, void* tag) {
  Scope scope(*this);
  auto d = std::make_unique<Device>();
  d->name = copyText(name);
  d->info = copyText(info);
  d->events = copyText(events);
  d->actions = copyText(actions);
  d->onAction = onAction;
  d->onState = onState;
  d->tag = tag;
  const woboDevID id = addDevice(std::move(d));
  if (id != kNoDevice && s_->run.load() == kRunning) startDevice(*s_->devices[id]);
  return id;
}

void Machine::startDevice(Device& d) {
  if (d.kind != Device::Kind::User) return;
  std::lock_guard lock(s_->dispatchMutex);
  if (d.started) return;
  d.started = true;
  if (d.onAction == nullptr) return;
  woboDataLen size = 0;
  woboByte* data = nullptr;
  woboControlPayload payload{&size, &data, WOBO_CONTROL_START};
  woboAction action{};
  action.devID = d.id;
  action.devAction = 0;
  action.devActionLen = sizeof payload;
  action.devActionData = reinterpret_cast<woboByte*>(&payload);
  action.devTimeStamp = msSinceLoad();
  d.onAction(d.tag, &action);
}

woboErrType Machine::sendAction(woboDevID dev, woboAction* action) {
  if (action == nullptr) return kMalformed;
  Scope scope(*this);
  Device* d = device(dev);
  if (d == nullptr) return kNoHandler;
  switch (d->kind) {
    case Device::Kind::Icu:
      return icuAction(s_->cores[d->core], action->devAction,
                       unsignedPayload(action->devActionData, action->devActionLen,
                                       action->devEmbeddedData));
    case Device::Kind::Meta:
      if (!isAppThread()) return kNoHandler;
      if (action->devAction == kMetaResetBegins) {
        s_->canPort->holdInput();
        return kOk;
      }
      if (action->devAction == kMetaImageEnds) {
        const bool kept = s_->canPort->handOver();
        s_->server->stop();
        return kept ? kOk : kNoHandler;
      }
      return kNoHandler;
    case Device::Kind::User:
      break;
  }
  std::lock_guard lock(s_->dispatchMutex);
  return d->onAction != nullptr ? d->onAction(d->tag, action) : kNoHandler;
}

woboErrType Machine::getState(woboDevID dev, woboEvent* event) {
  if (event == nullptr) return kMalformed;
  Scope scope(*this);
  Device* d = device(dev);
  if (d == nullptr) return kNoHandler;
  switch (d->kind) {
    case Device::Kind::Icu:
      return icuState(s_->cores[d->core], *event);
    case Device::Kind::Meta: {
      if (event->devEvent != kMetaCanPort) return kNoHandler;
      // The text lives in the calling thread's buffer until its next call;
      // it is made inside a section (it allocates).
      thread_local char text[512];
      enterSection();
      const std::string counters = s_->canPort->counters();
      const std::size_t n = std::min(counters.size(), sizeof text);
      std::memcpy(text, counters.data(), n);
      leaveSection();
      event->devEventData = reinterpret_cast<woboByte*>(text);
      event->devEventLen = static_cast<woboDataLen>(n);
      return kOk;
    }
    case Device::Kind::User:
      break;
  }
  std::lock_guard lock(s_->dispatchMutex);
  return d->onState != nullptr ? d->onState(d->tag, event) : kNoHandler;
}

// Marks a tool request in progress and wakes an idle application thread, so
// that a handler waiting for it is served without the idle wait's delay.
class Machine::ToolBusy {
 public:
  explicit ToolBusy(Machine& m) : m_(m) {
    m_.s_->toolBusy.fetch_add(1);
    m_.s_->toolStarts.fetch_add(1);
    m_.wakeIdle();
  }
  ~ToolBusy() { m_.s_->toolBusy.fetch_sub(1); }
  ToolBusy(const ToolBusy&) = delete;
  ToolBusy& operator=(const ToolBusy&) = delete;

 private:
  Machine& m_;
};

woboErrType Machine::toolAction(woboDevID dev, woboAction& action) {
  s_->canPort->onToolAction(dev, action);
  return dispatchAction(dev, action);
}

bool Machine::portAction(woboDevID dev, woboAction& action, const std::atomic<bool>& giveUp,
                         woboErrType& result) {
  constexpr std::chrono::milliseconds kLookAgain{5};
  ToolBusy busy(*this);
  std::unique_lock lock(s_->dispatchMutex, std::defer_lock);
  while (!lock.try_lock_for(kLookAgain)) {
    if (giveUp.load()) return false;
  }
  if (giveUp.load()) return false;
  result = dispatchAction(dev, action);
  return true;
}

bool Machine::findDevice(const std::string& name, woboDevID& id) {
  const std::size_t count = deviceCount();
  for (std::size_t i = 0; i < count; ++i) {
    const Device* d = device(static_cast<woboDevID>(i));
    if (d != nullptr && d->name == name) {
      id = static_cast<woboDevID>(i);
      return true;
    }
  }
  return false;
}

std::string Machine::canPortState() { return s_->canPort->counters(); }

woboErrType Machine::dispatchAction(woboDevID dev, woboAction& action) {
  woboErrType result = kNoHandler;
  {
    ToolBusy busy(*this);
    std::lock_guard lock(s_->dispatchMutex);
    if (Device* d = device(dev)) {
      if (d->kind == Device::Kind::Icu) {
        result = icuAction(s_->cores[d->core], action.devAction,
                           unsignedPayload(action.devActionData, action.devActionLen,
                                           action.devEmbeddedData));
      } else if (d->kind == Device::Kind::User && d->onAction != nullptr) {
        result = d->onAction(d->tag, &action);
      }
    }
  }
  s_->toolSeq.fetch_add(1);
  wakeIdle();
  return result;
}

woboErrType Machine::toolState(woboDevID dev, woboEvent& event) {
  ToolBusy busy(*this);
  std::lock_guard lock(s_->dispatchMutex);
  Device* d = device(dev);
  if (d == nullptr) return kNoHandler;
  if (d->kind == Device::Kind::Icu) return icuState(s_->cores[d->core], event);
  if (d->kind == Device::Kind::User && d->onState != nullptr) return d->onState(d->tag, &event);
  return kNoHandler;
}

std::size_t Machine::deviceCount() { return s_->deviceCount.load(std::memory_order_acquire); }

bool Machine::deviceText(woboDevID dev, Text which, std::string& out) {
  const Device* d = device(dev);
  if (d == nullptr) return false;
  switch (which) {
    case Text::Name:
      out = d->name;
      break;
    case Text::Info:
      out = d->info;
      break;
    case Text::Actions:
      out = d->actions;
      break;
    case Text::Events:
      out = d->events;
      break;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Events

woboErrType Machine::raiseEvent(woboDevID dev, woboEvent* event) {
  if (event == nullptr) return kMalformed;
  Scope scope(*this);
  if (device(dev) == nullptr) return kNoHandler;
  event->devID = dev;
  event->devTimeStamp = msSinceLoad();
  s_->canPort->onEvent(dev, *event);
  const bool tools = s_->server->hasSubscribers();
  if (s_->listeners.load() == 0 && !tools) return kOk;

  if (s_->listeners.load() != 0) {
    struct Call {
      woboEventNotify notify;
      void* tag;
    };
    Call calls[kMaxObservers];
    std::size_t n = 0;
    woboEventNotify hook = nullptr;
    void* hookTag = nullptr;
    {
      std::lock_guard lock(s_->observerMutex);
      for (const Observer& o : s_->observers) {
        if (o.handle != 0 && (o.dev == kAny || o.dev == dev) &&
            (o.event == kAny || o.event == event->devEvent)) {
          calls[n++] = Call{o.notify, o.tag};
        }
      }
      hook = s_->hook;
      hookTag = s_->hookTag;
    }
    // Called without the lock, so that observers may use the library.
    for (std::size_t i = 0; i < n; ++i) calls[i].notify(calls[i].tag, event);
    if (hook != nullptr) hook(hookTag, event);
  }

  if (tools) {
    bool publish = true;
    if (s_->unpublishedCount.load() != 0) {
      const uint32_t key = (uint32_t{dev} << 16) | event->devEvent;
      std::lock_guard lock(s_->observerMutex);
      publish = std::find(s_->unpublished.begin(), s_->unpublished.end(), key) ==
                s_->unpublished.end();
    }
    if (publish) s_->server->publish(*event);
  }
  return kOk;
}

woboInt Machine::eventRegister(woboDevID dev, woboEventID event, woboEventNotify notify,
                               void* tag) {
  if (notify == nullptr) return 0;
  Scope scope(*this);
  std::lock_guard lock(s_->observerMutex);
  for (Observer& o : s_->observers) {
    if (o.handle != 0) continue;
    o.handle = s_->nextHandle;
    s_->nextHandle = s_->nextHandle == INT32_MAX ? 1 : s_->nextHandle + 1;
    o.dev = dev;
    o.event = event;
    o.notify = notify;
    o.tag = tag;
    s_->listeners.fetch_add(1);
    return o.handle;
  }
  return 0;
}

woboErrType Machine::eventUnregister(woboInt handle) {
  if (handle <= 0) return kNoHandler;
  Scope scope(*this);
  std::lock_guard lock(s_->observerMutex);
  for (Observer& o : s_->observers) {
    if (o.handle != handle) continue;
    o = Observer{};
    s_->listeners.fetch_sub(1);
    return kOk;
  }
  return kNoHandler;
}

woboErrType Machine::hookEventNotifications(woboEventNotify notify, void* tag) {
  Scope scope(*this);
  std::lock_guard lock(s_->observerMutex);
  if (s_->hook == nullptr && notify != nullptr) s_->listeners.fetch_add(1);
  if (s_->hook != nullptr && notify == nullptr) s_->listeners.fetch_sub(1);
  s_->hook = notify;
  s_->hookTag = notify != nullptr ? tag : nullptr;
  return kOk;
}

woboErrType Machine::hookEvent(woboDevID dev, woboEventID event, woboBoolean publish) {
  Scope scope(*this);
  if (device(dev) == nullptr) return kNoHandler;
  const uint32_t key = (uint32_t{dev} << 16) | event;
  std::lock_guard lock(s_->observerMutex);
  auto& list = s_->unpublished;
  const auto it = std::find(list.begin(), list.end(), key);
  if (publish == 0 && it == list.end()) list.push_back(key);
  if (publish != 0 && it != list.end()) list.erase(it);
  s_->unpublishedCount.store(list.size());
  return kOk;
}

}  // namespace wobovm
