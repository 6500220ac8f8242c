// The master clock. All state is process-wide; woboSystemClockType is a
// stateless front over it.
#include "woboSystemClock.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "vecu_init_order.h"
#include "woboClock.h"
#include "woboDevice.h"
#include "woboIdle.h"
#include "woboVM.h"

namespace {

using Snapshot = std::vector<woboSystemClockSubscriber*>;

struct ClockState {
  std::atomic<uint32_t> msPerTick{1};
  std::atomic<int32_t> msRemaining{1};
  std::atomic<bool> paused{false};
  std::atomic<bool> manualTicked{false};
  std::atomic<bool> idleTicked{false};
  std::atomic<uint32_t> manualTicks{0};
  // Set before a directed tick leaves the count and cleared once it has been
  // delivered, so that a waiter never sees "none remaining" too early.
  std::atomic<bool> manualTickInProgress{false};
  // Directed requests: Manual() numbers each one (after storing its ticks);
  // the idle loop settles a request once all its ticks are delivered and
  // what they made deliverable has run (see Settle), and records its number.
  std::atomic<uint32_t> requested{0};
  std::atomic<uint32_t> settled{0};
  // Counted by Manual() before it stores a request's ticks; the idle loop
  // notes the count it has seen when it starts ticking (see Idle).
  std::atomic<uint32_t> opened{0};
  std::atomic<uint32_t> started{0};
  // Timer calls between their mode check and the end of their tick: a switch
  // to directed mode waits for them, so no automatic tick lands in a directed
  // request.
  std::atomic<uint32_t> autoTicksInFlight{0};
  std::atomic<bool> notify{false};
  std::atomic<bool> freezeWhenManual{false};
  std::atomic<bool> freezeOnComplete{false};
  std::atomic<bool> hasFrozenOS{false};
  std::atomic<bool> wantUnfrozenOS{true};
  // Threads that wait for directed requests block on this word (a futex);
  // it moves when one may be done waiting. No wake call without a waiter.
  std::atomic<uint32_t> progress{0};
  std::atomic<uint32_t> progressWaiters{0};
  std::atomic<uint32_t> msCount{0};
  std::atomic<uint32_t> tickCount{0};
  // Guards the subscriber list and the mode changes that need it. Ticks never
  // take it: they walk the published snapshot of the list.
  std::recursive_mutex appMutex;
  std::atomic<std::shared_ptr<const Snapshot>> subscribers{std::make_shared<const Snapshot>()};
  std::atomic<bool> timerStarted{false};
  // 0: FixedInterval (successive calls at least about 1 ms apart, late calls
  // dropped); 1: RealTime (the timer catches up, 1 ms apart on average).
  std::atomic<int> clockMode{0};
  std::atomic<uint32_t> timerGeneration{0};
  woboUInt lastCallTime = 0;
  // The thread of core 0's idle loop (the application thread), 0 until then,
  // and the passes it has made through that loop (written by it alone).
  std::atomic<pid_t> appTid{0};
  std::atomic<uint32_t> idlePasses{0};
};

// Created on first use and never destroyed: the timer thread and the devices
// may use it at any time, also during static construction and process exit.
ClockState& S() {
  static ClockState* state = new ClockState;
  return *state;
}

constexpr int64_t kNsPerMs = 1000000;
constexpr woboIntPriority kFrozenIpl = 19;

void DoTick() {
  ClockState& s = S();
  if (s.paused.load()) return;
  const uint32_t n = s.tickCount.fetch_add(1) + 1;
  SystemClockTickUpdateNotification(n);
  // A snapshot: a subscriber that leaves (or joins) during the walk does not
  // disturb the others; one that left is not called any more.
  const std::shared_ptr<const Snapshot> list = s.subscribers.load();
  for (woboSystemClockSubscriber* sub : *list) {
    if (sub->IsSubscribed()) sub->Tick();
  }
}

timespec ToTimespec(int64_t ns) {
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(ns / 1000000000);
  ts.tv_nsec = static_cast<long>(ns % 1000000000);
  return ts;
}

// Vectors 1 to 33 of core 0, as a mask (bit v - 1 for vector v).
using VectorMask = uint64_t;
constexpr woboVecNumber kLastVector = WOBO_MAX_VECTORS + 1u;

VectorMask PendingVectors() {
  VectorMask mask = 0;
  for (woboVecNumber v = 1; v <= kLastVector; ++v) {
    if (woboOSIsIrqPending(v) != 0) mask |= VectorMask{1} << (v - 1u);
  }
  return mask;
}

// RealTime: the timer holds the next tick back while an interrupt that the
// previous tick raised is still pending, looking again every 50 us. The
// application thread decides how long: one that is runnable but does not
// get a processor (a busy host), or that waits for a lock, is waited for as
// long as it takes. The timer stops waiting for a vector that the thread
// leaves pending although it has come through its idle loop twice since
// the tick (the loop lowers the IPL and idles the library, both delivery
// points: the vector is masked or the OS runs above its priority), or
// although it has run on for 100 ms of processor time (an interrupt lock
// that long, a halt). Such a vector is not waited for again until it has
// been taken.
constexpr int64_t kTakePollNs = 50000;
constexpr uint32_t kIdlePassLimit = 2;
constexpr int64_t kRunLimitNs = 100 * kNsPerMs;
// Without the thread's processor time in /proc: a second.
constexpr int64_t kTakeLimitNs = 1000 * kNsPerMs;
// RealTime: after a stop of the whole process longer than this (a
// debugger, SIGSTOP: the timer itself made no pass) the timer starts over
// from the present instead of catching up.
constexpr int64_t kCatchUpLimitNs = 1000 * kNsPerMs;

// The millisecond timer's own state between its passes.
struct TimerSchedule {
  bool started = false;
  uint32_t generation = 0;
  int64_t next = 0;          // the deadline of the next call
  int64_t lastPass = 0;      // when the timer made its last pass
  VectorMask waitFor = 0;    // RealTime: raised by the last tick, not yet taken
  VectorMask ignored = 0;    // given up on, not yet taken since
  int64_t waitingSince = 0;  // valid while waitFor is not 0
  uint32_t idleAtTick = 0;   // the application thread's idle passes at the tick
  int64_t cpuAtTick = -1;    // its processor time at the first look after the tick, or -1
  int schedFd = -1;          // /proc schedstat of the application thread
  pid_t schedTid = 0;
};

TimerSchedule& Schedule() {
  static TimerSchedule* schedule = new TimerSchedule;
  return *schedule;
}

// The application thread's processor time in ns, -1 where /proc does not tell.
int64_t AppThreadCpuNs(TimerSchedule& t) {
  const pid_t tid = S().appTid.load(std::memory_order_relaxed);
  if (tid == 0) return -1;
  if (t.schedTid != tid) {
    if (t.schedFd >= 0) close(t.schedFd);
    const std::string path = "/proc/self/task/" + std::to_string(tid) + "/schedstat";
    t.schedFd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    t.schedTid = tid;
  }
  if (t.schedFd < 0) return -1;
  char text[128];
  const ssize_t n = pread(t.schedFd, text, sizeof text - 1, 0);
  if (n <= 0) return -1;
  text[n] = '\0';
  return std::strtoll(text, nullptr, 10);
}

void StopWaiting(TimerSchedule& t) {
  t.ignored |= t.waitFor;
  t.waitFor = 0;
}

// Whether the interrupts the last tick raised are still to be taken.
bool InterruptsOutstanding(TimerSchedule& t, int64_t now) {
  if (t.waitFor == 0) return false;
  t.waitFor &= PendingVectors();
  if (t.waitFor == 0) return false;
  if (S().idlePasses.load(std::memory_order_relaxed) - t.idleAtTick >= kIdlePassLimit) {
    StopWaiting(t);
    return false;
  }
  const int64_t cpu = AppThreadCpuNs(t);
  if (cpu < 0) {
    if (now - t.waitingSince < kTakeLimitNs) return true;
    StopWaiting(t);
    return false;
  }
  if (t.cpuAtTick < 0) t.cpuAtTick = cpu;
  if (cpu - t.cpuAtTick >= kRunLimitNs) {
    StopWaiting(t);
    return false;
  }
  return true;
}

// One timer call in RealTime, noting the interrupts its tick raised: a
// vector raised again before its handler ran would count once, and the
// tick would be lost to the OS.
void RealTimeCall(TimerSchedule& t, int64_t now) {
  ClockState& s = S();
  const VectorMask before = PendingVectors();
  t.ignored &= before;
  const uint32_t ticks = s.tickCount.load();
  woboSystemClockCallback();
  if (s.tickCount.load() == ticks) return;
  t.waitFor = PendingVectors() & ~before & ~t.ignored;
  t.waitingSince = now;
  t.idleAtTick = s.idlePasses.load(std::memory_order_relaxed);
  t.cpuAtTick = -1;
}

// One pass of the millisecond timer at `now`; returns when the next is due.
// FixedInterval: one call, the next 1 ms after its deadline, or 1 ms from
// now when that has passed (late calls are dropped). RealTime: a call for
// every deadline that has passed, each after the interrupts of the tick
// before were taken: a late tick runs as soon as it can, none is dropped.
int64_t TimerPass(TimerSchedule& t, int64_t now) {
  ClockState& s = S();
  const uint32_t g = s.timerGeneration.load();
  if (!t.started || g != t.generation) {
    // A new strategy starts a new timer.
    if (t.started) woboSystemClockCallback();
    t.started = true;
    t.generation = g;
    t.lastPass = now;
    t.next = now + kNsPerMs;
    t.waitFor = 0;
    return t.next;
  }
  if (s.clockMode.load() != 1) {
    woboSystemClockCallback();
    t.next += kNsPerMs;
    if (t.next <= now) t.next = now + kNsPerMs;
    return t.next;
  }
  if (now - t.lastPass > kCatchUpLimitNs && now - t.next > kCatchUpLimitNs) {
    t.next = now;
    t.waitFor = 0;
  }
  t.lastPass = now;
  while (t.next <= now) {
    if (InterruptsOutstanding(t, now)) return now + kTakePollNs;
    RealTimeCall(t, now);
    t.next += kNsPerMs;
  }
  return t.next;
}

// RealTime asks the scheduler for a real-time class for the timer thread
// and, while the clock is automatic, for the application thread one
// priority below it, so that other work on the host does not make the
// ticks late; where the process may not take one, the threads stay as they
// are. Directed and idle-ticked modes leave the application thread in the
// ordinary class: its idle loop may spin there.
bool SetClass(pid_t tid, bool realTime, int above) {
  sched_param param{};
  if (!realTime) return sched_setscheduler(tid, SCHED_OTHER, &param) == 0;
  param.sched_priority = sched_get_priority_min(SCHED_FIFO) + above;
  if (sched_setscheduler(tid, SCHED_FIFO, &param) == 0) return true;
  param.sched_priority = sched_get_priority_min(SCHED_RR) + above;
  return sched_setscheduler(tid, SCHED_RR, &param) == 0;
}

struct ThreadClasses {
  bool timer = false;
  bool app = false;
  pid_t appTid = 0;
};

void FollowStrategyClasses(ThreadClasses& c) {
  ClockState& s = S();
  const bool realTime = s.clockMode.load() == 1;
  if (realTime != c.timer) {
    (void)SetClass(0, realTime, 1);
    c.timer = realTime;
  }
  const pid_t tid = s.appTid.load(std::memory_order_relaxed);
  const bool app = realTime && !s.manualTicked.load() && !s.idleTicked.load();
  if (tid != 0 && (app != c.app || (app && tid != c.appTid))) {
    (void)SetClass(tid, app, 0);
    c.app = app;
    c.appTid = tid;
  }
}

// The millisecond timer: absolute deadlines on the monotonic clock.
void TimerThread() {
  TimerSchedule& t = Schedule();
  ThreadClasses classes;
  int64_t wake = TimerPass(t, static_cast<int64_t>(woboSystemClockNowNs()));
  while (!woboIsAppFinished()) {
    FollowStrategyClasses(classes);
    const timespec until = ToTimespec(wake);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
    if (woboIsAppFinished()) break;
    wake = TimerPass(t, static_cast<int64_t>(woboSystemClockNowNs()));
  }
}

void StartTimerLocked() {
  ClockState& s = S();
  if (s.timerStarted.load()) return;
  s.msRemaining.store(static_cast<int32_t>(s.msPerTick.load()));
  s.lastCallTime = woboReadHPTime(10000);
  (void)woboSpawnThread(TimerThread);
  (void)woboSpawnThread(DebugProtector);
  s.timerStarted.store(true);
}

// The start and the end of a directed request, on the application thread in
// the OS idle loop (no task or ISR runs there). At the start, what a tool
// action raised before the request runs before its first tick; at the end,
// what the ticks raised: a tick's interrupt is delivered at its raise, with
// the tasks it activated, unless another thread held the global section
// then. Entering the section waits for any such holder; leaving it is a
// delivery point (which also waits for other threads in core 0's section),
// so what is still pending and deliverable runs here.
void Settle() {
  woboEnterGlobalUninterruptibleSection();
  woboLeaveGlobalUninterruptibleSection();
}

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free,
              "the progress word is a futex");

void WakeWaiters(ClockState& s) {
  s.progress.fetch_add(1);
  if (s.progressWaiters.load() != 0) {
    (void)syscall(SYS_futex, reinterpret_cast<uint32_t*>(&s.progress), FUTEX_WAKE_PRIVATE, INT32_MAX, nullptr,
                  nullptr, 0);
  }
}

// Modulo 2^32: whether request `number` has been settled.
bool IsSettled(const ClockState& s, uint32_t number) {
  return static_cast<int32_t>(s.settled.load() - number) >= 0;
}

class woboSystemClockIdleHandler : public woboIdleSubscriber {
 public:
  woboBoolean Idle(unsigned core) override {
    ClockState& s = S();
    if (core != 0) return 0;
    static thread_local const pid_t tid = gettid();
    if (s.appTid.load(std::memory_order_relaxed) != tid) s.appTid.store(tid, std::memory_order_relaxed);
    s.idlePasses.store(s.idlePasses.load(std::memory_order_relaxed) + 1u, std::memory_order_relaxed);
    if (s.hasFrozenOS.load() && s.wantUnfrozenOS.load()) {
      (void)woboOSSetIPL(0);
      s.hasFrozenOS.store(false);
    }
    if (s.idleTicked.load()) {
      DoTick();
      return 1;
    }
    // Take one directed tick, if any remains; a request's first one only once
    // what was raised before the request has run.
    uint32_t remaining = s.manualTicks.load();
    if (remaining != 0) {
      const uint32_t opened = s.opened.load();
      if (opened != s.started.load()) {
        Settle();
        s.started.store(opened);
      }
    }
    while (remaining != 0) {
      s.manualTickInProgress.store(true);
      if (s.manualTicks.compare_exchange_weak(remaining, remaining - 1)) break;
      s.manualTickInProgress.store(false);
    }
    if (remaining != 0) {
      DoTick();
      s.manualTickInProgress.store(false);
    }
    const bool manual = s.manualTicked.load();
    // Read before the remaining count: Manual() stores a request's ticks
    // before its number, so none of the request read here is left untaken.
    const uint32_t request = s.requested.load();
    bool settledNow = false;
    if (manual && s.manualTicks.load() == 0) {
      if (!IsSettled(s, request)) {
        Settle();
        s.settled.store(request);
        WakeWaiters(s);
        settledNow = true;
      }
      woboLowPowerIdle();
    }
    if (s.freezeOnComplete.load() && !s.hasFrozenOS.load() && s.manualTicks.load() == 0) {
      (void)woboOSSetIPL(kFrozenIpl);
      s.hasFrozenOS.store(true);
      s.wantUnfrozenOS.store(false);
      s.freezeOnComplete.store(false);
    }
    if (!manual) return 0;
    // Directed: after the low-power wait above, or with a library that a
    // request cannot wake, every pass reports work, so that the idle step
    // does not wait on top of it. Otherwise only a pass that took a tick or
    // settled a request does (what that raised runs in the next pass); once
    // nothing is owed the idle step waits in the library, and the next
    // request ends the wait (Manual()).
    if (woboLowPowerIdleEnabled() || !woboCanWakeIdle()) return 1;
    return (remaining != 0 || settledNow || s.manualTicks.load() != 0) ? 1 : 0;
  }
};

}  // namespace

int64_t woboSystemClockTimerPass(int64_t nowNs) { return TimerPass(Schedule(), nowNs); }

uint64_t woboSystemClockNowNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

void woboSystemClockCallback() {
  ClockState& s = S();
  if (woboIsAppFinished()) return;
  if (s.clockMode.load() == 0) {
    const woboUInt now = woboReadHPTime(10000);
    const woboUInt diff = now - s.lastCallTime;
    s.lastCallTime = now;
    if (diff <= 4) return;  // less than 0.5 ms since the previous call
  }
  s.msCount.fetch_add(1);
  s.autoTicksInFlight.fetch_add(1);
  if (!s.manualTicked.load() && !s.idleTicked.load()) {
    if (s.msRemaining.fetch_sub(1) - 1 <= 0) {
      s.msRemaining.store(static_cast<int32_t>(s.msPerTick.load()));
      if (woboIsAppRunning()) DoTick();
    }
  }
  s.autoTicksInFlight.fetch_sub(1);
}

woboSystemClockSubscriber::~woboSystemClockSubscriber() {
  if (IsSubscribed()) woboSystemClock.Unsubscribe(this);
}

namespace {
constexpr char kDirectedOption[] = "--clock-directed";

// Whether the process's command line holds `option` as a whole argument.
bool HasArgument(const char* option) {
  const int fd = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
  close(fd);
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find('\0', at), text.size());
    if (text.compare(at, end - at, option) == 0) return true;
    at = end + 1;
  }
  return false;
}
}  // namespace

VecuArgument woboSystemClock_ReadArgument(const char* arg, std::string& expects) {
  constexpr std::size_t kPrefixLength = sizeof "--clock-" - 1;
  if (arg == nullptr || std::strncmp(arg, kDirectedOption, kPrefixLength) != 0) return VecuArgument::NotMine;
  if (std::strcmp(arg, kDirectedOption) == 0) return VecuArgument::Known;
  if (std::strncmp(arg, kDirectedOption, sizeof kDirectedOption - 1) == 0 && arg[sizeof kDirectedOption - 1] == '=') {
    expects = "no value";
    return VecuArgument::Malformed;
  }
  return VecuArgument::Unknown;
}

woboSystemClockType::woboSystemClockType() {
  static bool constructed = false;
  if (constructed) return;
  constructed = true;
  (void)S();
  // "--clock-directed": the clock starts in directed mode, so the ECU gets no
  // tick until a tool directs one (start-up that does not depend on the host).
  if (HasArgument(kDirectedOption)) S().manualTicked.store(true);
  static woboSystemClockIdleHandler* handler = new woboSystemClockIdleHandler;
  woboIdleSubscriber::Subscribe(handler);
}

void woboSystemClockType::Subscribe(woboSystemClockSubscriber* sub) {
  ClockState& s = S();
  {
    std::lock_guard<std::recursive_mutex> lock(s.appMutex);
    StartTimerLocked();
  }
  Unsubscribe(sub);
  std::lock_guard<std::recursive_mutex> lock(s.appMutex);
  auto list = std::make_shared<Snapshot>();
  const std::shared_ptr<const Snapshot> old = s.subscribers.load();
  list->reserve(old->size() + 1);
  list->push_back(sub);
  list->insert(list->end(), old->begin(), old->end());
  sub->subscribed_.store(true, std::memory_order_release);
  s.subscribers.store(std::move(list));
}

void woboSystemClockType::Unsubscribe(woboSystemClockSubscriber* sub) {
  ClockState& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.appMutex);
  const std::shared_ptr<const Snapshot> old = s.subscribers.load();
  if (std::find(old->begin(), old->end(), sub) != old->end()) {
    auto list = std::make_shared<Snapshot>();
    list->reserve(old->size());
    for (auto* p : *old) {
      if (p != sub) list->push_back(p);
    }
    s.subscribers.store(std::move(list));
  }
  sub->subscribed_.store(false, std::memory_order_release);
}

unsigned woboSystemClockType::SubscriberCount() { return static_cast<unsigned>(S().subscribers.load()->size()); }

void woboSystemClockType::Pause() { S().paused.store(true); }
void woboSystemClockType::Resume() { S().paused.store(false); }
bool woboSystemClockType::IsPaused() { return S().paused.load(); }

void woboSystemClockType::Auto() {
  ClockState& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.appMutex);
  s.manualTicked.store(false);
  s.idleTicked.store(false);
  s.manualTicks.store(0);
  s.wantUnfrozenOS.store(true);
  s.freezeOnComplete.store(false);
  WakeWaiters(s);
}

bool woboSystemClockType::IsAuto() { return !S().manualTicked.load() && !S().idleTicked.load(); }

uint32_t woboSystemClockType::Manual(unsigned ticks) {
  ClockState& s = S();
  s.manualTicked.store(true);
  s.idleTicked.store(false);
  // An automatic tick that passed its mode check before the switch ends
  // before the request starts. Not on the application thread: a timer tick
  // may be waiting for a global section that this thread holds.
  if (!woboIsAppThread()) {
    while (s.autoTicksInFlight.load() != 0 && !woboIsAppFinished()) sched_yield();
  }
  s.wantUnfrozenOS.store(true);
  s.freezeOnComplete.store(s.freezeWhenManual.load());
  s.opened.fetch_add(1);
  s.manualTicks.store(ticks);
  const uint32_t request = s.requested.fetch_add(1) + 1;
  s.notify.store(true);
  // The application thread may wait in the library's idle step for the next
  // request (see the idle handler). The low-power wait keeps its length: a
  // tool's request or an interrupt ends it, as before, not this call.
  if (!woboLowPowerIdleEnabled()) woboWakeIdle();
  return request;
}

bool woboSystemClockType::IsManual() { return S().manualTicked.load(); }
unsigned woboSystemClockType::ManualTicksRemaining() { return S().manualTicks.load(); }
bool woboSystemClockType::ManualTickInProgress() { return S().manualTickInProgress.load(); }

bool woboSystemClockType::ManualRequestSettled(uint32_t request) { return IsSettled(S(), request); }

bool woboSystemClockType::ManualTicksCompleted() {
  ClockState& s = S();
  if (!s.notify.load() || s.manualTicks.load() != 0 || !IsSettled(s, s.requested.load())) return false;
  std::lock_guard<std::recursive_mutex> lock(s.appMutex);
  if (!s.notify.load() || s.manualTicks.load() != 0 || !IsSettled(s, s.requested.load())) return false;
  s.notify.store(false);
  return true;
}

uint32_t woboSystemClockType::ProgressCount() { return S().progress.load(); }

void woboSystemClockType::WaitForProgress(uint32_t seen, unsigned timeoutMs) {
  ClockState& s = S();
  s.progressWaiters.fetch_add(1);
  const timespec timeout{static_cast<time_t>(timeoutMs / 1000), static_cast<long>(timeoutMs % 1000) * kNsPerMs};
  // Returns at once when the word has moved since `seen` was read.
  (void)syscall(SYS_futex, reinterpret_cast<uint32_t*>(&s.progress), FUTEX_WAIT_PRIVATE, seen, &timeout, nullptr,
                0);
  s.progressWaiters.fetch_sub(1);
}

void woboSystemClockType::WakeProgressWaiters() { WakeWaiters(S()); }

void woboSystemClockType::ManualFreezesOS(bool freeze) { S().freezeWhenManual.store(freeze); }
void woboSystemClockType::ManualCanDoLowPower(bool enable) { woboLowPowerIdleEnable(enable ? 1 : 0); }
bool woboSystemClockType::ManualCanDoLowPower() { return woboLowPowerIdleEnabled() != 0; }

void woboSystemClockType::IdleTick() {
  ClockState& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.appMutex);
  s.idleTicked.store(true);
  s.manualTicked.store(false);
  s.manualTicks.store(0);
  s.wantUnfrozenOS.store(true);
  s.freezeOnComplete.store(false);
  WakeWaiters(s);
}

bool woboSystemClockType::IsIdleTicked() { return S().idleTicked.load(); }

void woboSystemClockType::Tick() {
  if (S().manualTicked.load()) DoTick();
}

uint32_t woboSystemClockType::TickCount() { return S().tickCount.load(); }
uint32_t woboSystemClockType::MillisecondsCount() { return S().msCount.load(); }

void woboSystemClockType::Scale(unsigned msPerTick) {
  ClockState& s = S();
  std::lock_guard<std::recursive_mutex> lock(s.appMutex);
  s.msPerTick.store(msPerTick == 0 ? 1 : msPerTick);
}

unsigned woboSystemClockType::Scale() { return S().msPerTick.load(); }

void woboSystemClockType::FavourFixedInterval(bool flag) {
  ClockState& s = S();
  s.clockMode.store(flag ? 0 : 1);
  s.timerGeneration.fetch_add(1);
}

bool woboSystemClockType::IsFavourFixedInterval() { return S().clockMode.load() == 0; }
bool woboSystemClockType::HasFrozenOS() { return S().hasFrozenOS.load(); }

// ---- Custom tick source --------------------------------------------------

class woboCustomTickSourceImplementation : public woboSystemClockSubscriber {
 public:
  explicit woboCustomTickSourceImplementation(uint32_t hz) : hz_(hz), lastTickNs_(woboSystemClockNowNs()) {}
  void Tick() override {
    if (hz_ > 1000) lastTickNs_.store(woboSystemClockNowNs());
    count_.fetch_add(1);
  }
  uint64_t TickCount() {
    const uint64_t count = count_.load();
    const uint64_t base = static_cast<uint64_t>(hz_) * count / 1000u;
    if (hz_ <= 1000 || woboSystemClock.IsPaused()) return base;
    const uint64_t perTick = hz_ / 1000u;
    const uint64_t elapsed = woboSystemClockNowNs() - lastTickNs_.load();
    const uint64_t e = static_cast<uint64_t>((static_cast<unsigned __int128>(elapsed) * hz_) / 1000000000u);
    // The interpolation stops short of the next system tick, so the count
    // never runs ahead of it nor steps back when that tick comes late.
    return base + (e < perTick ? e : perTick - 1);
  }

 private:
  uint32_t hz_;
  std::atomic<uint64_t> count_{0};
  std::atomic<uint64_t> lastTickNs_;
};

woboCustomTickSource::woboCustomTickSource(uint32_t hz) : impl_(new woboCustomTickSourceImplementation(hz)) {
  woboSystemClock.Subscribe(impl_);
}

woboCustomTickSource::~woboCustomTickSource() { delete impl_; }

uint64_t woboCustomTickSource::TickCount() { return impl_->TickCount(); }

// ---- Thread wait ---------------------------------------------------------

namespace {
void SleepOneMs() {
  const timespec ts{0, kNsPerMs};
  nanosleep(&ts, nullptr);
}
}  // namespace

class woboThreadWaitImplementation {
 public:
  explicit woboThreadWaitImplementation(uint32_t rate)
      : rate_(rate == 0 ? 1 : rate),
        lastTick_(woboSystemClock.TickCount()),
        msPerTick_(std::max<uint32_t>(1000u / rate_, 1u)),
        extraPerTick_(rate_ >= 1000 ? rate_ / 1000u - 1u : 0u),
        startNs_(woboSystemClockNowNs()) {
    expected_ = OwnTicksNow();
  }

  uint64_t OwnTicksNow() const {
    const uint64_t elapsed = woboSystemClockNowNs() - startNs_;
    return static_cast<uint64_t>((static_cast<unsigned __int128>(elapsed) * rate_) / 1000000000u);
  }

  int WaitForTicks(unsigned n) {
    while (woboSystemClock.IsPaused()) {
      if (woboIsAppFinished()) return 1;
      SleepOneMs();
    }
    if (!woboSystemClock.IsAuto()) {
      if (pending_ != 0) {
        --pending_;
      } else {
        const uint32_t now = woboSystemClock.TickCount();
        if (now - lastTick_ < msPerTick_) return 0;
        lastTick_ += msPerTick_;
        pending_ = extraPerTick_;
        return 1;
      }
    } else {
      const uint64_t target = expected_ + static_cast<uint64_t>(n) * woboSystemClock.Scale();
      for (;;) {
        const uint64_t now = OwnTicksNow();
        if (now >= target || woboIsAppFinished()) break;
        if ((target - now) * 1000u / rate_ >= 1) SleepOneMs();
      }
      expected_ = target;
    }
    lastTick_ = woboSystemClock.TickCount();
    while (woboSystemClock.IsPaused() && !woboIsAppFinished()) SleepOneMs();
    return 1;
  }

 private:
  uint32_t rate_;
  uint64_t expected_ = 0;
  uint32_t lastTick_;
  uint32_t msPerTick_;
  uint32_t extraPerTick_;
  uint32_t pending_ = 0;
  uint64_t startNs_;
};

woboThreadWait::woboThreadWait(uint32_t rate) : impl_(new woboThreadWaitImplementation(rate)) {}
woboThreadWait::~woboThreadWait() { delete impl_; }
int woboThreadWait::WaitForTicks(unsigned n) { return impl_->WaitForTicks(n); }

// ---- C entry points ------------------------------------------------------

extern "C" {
void woboSystemClock_Auto(void) { woboSystemClock.Auto(); }
void woboSystemClock_Manual(void) { woboSystemClock.Manual(0); }
void woboSystemClock_Pause(void) { woboSystemClock.Pause(); }
void woboSystemClock_Resume(void) { woboSystemClock.Resume(); }
void woboSystemClock_Tick(void) { woboSystemClock.Tick(); }
void woboSystemClock_Scale(woboUInt n) { woboSystemClock.Scale(n); }
void woboSystemClock_FavourFixedInterval(woboBoolean flag) { woboSystemClock.FavourFixedInterval(flag != 0); }
woboBoolean woboSystemClock_IsFavourFixedInterval(void) { return woboSystemClock.IsFavourFixedInterval() ? 1 : 0; }
woboBoolean woboSystemClock_HasFrozenOS(void) { return woboSystemClock.HasFrozenOS() ? 1 : 0; }
woboBoolean woboSystemClock_IsIdleTicked(void) { return woboSystemClock.IsIdleTicked() ? 1 : 0; }
}

// The one instance, constructed right after the clock-control device.
VECU_INIT_ORDER(VECU_INIT_MASTER_CLOCK) woboSystemClockType woboSystemClock;
