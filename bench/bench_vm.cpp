// The virtual-machine library's hot paths:
// - latency from a raise on another thread to the handler on the application
//   thread (median and 99th percentile as counters), with the application
//   thread busy (preempted by the signal) or idle in _IsIdle (each raise
//   then follows a 20 us pause, included in the time column), beside bare
//   baselines measured the same way;
// - the cost of raising an event with nobody listening and with one
//   in-process observer.
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Machine.h"

namespace {

// CLOCK_MONOTONIC is one clock for the whole system, so a time stamped in a handler on one thread
// can be subtracted from one taken on another. clock_gettime is async-signal-safe, so the signal
// handlers below may call this.
int64_t nowNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void setCounters(benchmark::State& state, std::vector<int64_t>& samples);

// The numeric values serve as benchmark arguments and as indexes into kNames in BM_RaiseToHandler,
// so the order here and there must stay the same.
enum class Mode { BusySignal, IdleAsync, IdlePoints };

// One machine whose core 0 either spins or idles until told to stop.
struct Rig {
  wobovm::Machine m;
  Mode mode;
  // Set by entry() once the interrupt mask is cleared. The constructor waits for it, so no raise
  // is sent before the core is running.
  std::atomic<bool> ready{false};
  std::atomic<bool> stop{false};
  // Incremented with release after handledAt is stored. A reader that sees the new count with
  // acquire therefore also sees the matching time.
  std::atomic<uint64_t> handled{0};
  std::atomic<int64_t> handledAt{0};
  std::thread main;

  // The handler and the entry are plain functions with no Rig argument, so they find it through
  // this static pointer. That allows one live Rig at a time.
  static Rig*& current() {
    static Rig* r = nullptr;
    return r;
  }

  static void handler(woboAppTag, woboIntPriority) {
    Rig* r = current();
    r->handledAt.store(nowNs(), std::memory_order_relaxed);
    r->handled.fetch_add(1, std::memory_order_release);
  }

  static void entry() {
    Rig* r = current();
    r->m.clearIrqMask(1);
    r->ready = true;
    // The busy mode never enters the library while it spins; the other two return to isIdle until
    // stop is set, and differ only in the delivery option passed to initialize.
    if (r->mode == Mode::BusySignal) {
      while (!r->stop.load(std::memory_order_relaxed)) {
      }
    } else {
      while (!r->stop.load(std::memory_order_relaxed)) r->m.isIdle(1000);
    }
  }

  explicit Rig(Mode mo) : mode(mo) {
    // Must come before startCore, because entry() reads current() on the new thread. The vector
    // table is static and so outlives each Rig.
    current() = this;
    static woboVectorTable table{};
    table.numVectors = WOBO_MAX_VECTORS;
    table.vectors[0] = {&Rig::handler, 5, nullptr};
    const char* argv[] = {"bench", "--vm-no-server",
                          mode == Mode::IdlePoints ? "--vm-delivery=points" : "--vm-delivery=async"};
    m.initialize(&Rig::entry, 3, argv, &table);
    main = std::thread([this] { m.startCore(0); });
    while (!ready.load()) std::this_thread::yield();
  }

  ~Rig() {
    // stop ends the loop in entry(), and the join comes before current() is cleared because the
    // entry and the handler still use the pointer until the thread has ended.
    stop = true;
    m.terminate();
    main.join();
    current() = nullptr;
  }

  void raise() {
    woboAction a{};
    a.devAction = WOBO_ICU_ACTION_RAISE;
    a.devActionLen = 4;
    a.devEmbeddedData.uVal = 1;
    m.sendAction(WOBO_ICU_CORE0_ID, &a);
  }
};

// Keeps one raise outstanding at a time. A sample runs from just before the raise to the time
// stamped inside the handler, so the delay until this thread notices the new count is left out.
void BM_RaiseToHandler(benchmark::State& state) {
  const auto mode = static_cast<Mode>(state.range(0));
  Rig rig(mode);
  std::vector<int64_t> samples;
  samples.reserve(1 << 16);
  for (auto _ : state) {
    if (mode != Mode::BusySignal) {
      // Give the application thread time to be back in its wait.
      const int64_t until = nowNs() + 20000;
      while (nowNs() < until) {
      }
    }
    // Read before the raise: read afterwards, it could already include a fast handler, and the
    // loop below would wait for a second one that never comes.
    const uint64_t before = rig.handled.load(std::memory_order_acquire);
    const int64_t t0 = nowNs();
    rig.raise();
    while (rig.handled.load(std::memory_order_acquire) == before) {
    }
    samples.push_back(rig.handledAt.load(std::memory_order_relaxed) - t0);
  }
  setCounters(state, samples);
  static const char* const kNames[] = {"busy, preempted by the signal", "idle in _IsIdle, async",
                                       "idle in _IsIdle, points"};
  state.SetLabel(kNames[state.range(0)]);
}
BENCHMARK(BM_RaiseToHandler)
    ->Arg(static_cast<int>(Mode::BusySignal))
    ->Arg(static_cast<int>(Mode::IdleAsync))
    ->Arg(static_cast<int>(Mode::IdlePoints))
    ->UseRealTime();

// Baselines measured the same way, without the library: a bare real-time
// signal to a spinning thread, and a bare condition-variable wake.
std::atomic<uint64_t> bareHandled{0};
std::atomic<int64_t> bareHandledAt{0};

// Does the same two stores in the same order as Rig::handler, so the baseline's samples mean the
// same thing.
void bareHandler(int) {
  bareHandledAt.store(nowNs(), std::memory_order_relaxed);
  bareHandled.fetch_add(1, std::memory_order_release);
}

// Sorts the caller's samples in place and picks by index: 1000 samples give the median at index
// 500 and the 99th percentile at index 990; a single sample gives index 0 for both.
void setCounters(benchmark::State& state, std::vector<int64_t>& samples) {
  std::sort(samples.begin(), samples.end());
  if (samples.empty()) return;
  state.counters["median_ns"] = static_cast<double>(samples[samples.size() / 2]);
  state.counters["p99_ns"] = static_cast<double>(samples[samples.size() * 99 / 100]);
}

void BM_BareSignalToBusyThread(benchmark::State& state) {
  const int sig = SIGRTMIN + 2;
  struct sigaction sa{};
  sa.sa_handler = bareHandler;
  sigemptyset(&sa.sa_mask);
  // Installed before the first pthread_kill, since the default action of a real-time signal ends
  // the process.
  sigaction(sig, &sa, nullptr);
  std::atomic<bool> stop{false};
  std::thread spinner([&] {
    while (!stop.load(std::memory_order_relaxed)) {
    }
  });
  std::vector<int64_t> samples;
  samples.reserve(1 << 16);
  for (auto _ : state) {
    const uint64_t before = bareHandled.load(std::memory_order_acquire);
    const int64_t t0 = nowNs();
    pthread_kill(spinner.native_handle(), sig);
    while (bareHandled.load(std::memory_order_acquire) == before) {
    }
    samples.push_back(bareHandledAt.load(std::memory_order_relaxed) - t0);
  }
  stop = true;
  spinner.join();
  setCounters(state, samples);
}
BENCHMARK(BM_BareSignalToBusyThread)->UseRealTime();

void BM_BareCondvarWake(benchmark::State& state) {
  std::mutex mu;
  std::condition_variable cv;
  // Both flags are plain bools guarded by mu. The count and time below are atomics because the
  // measuring thread polls them without the lock.
  bool flag = false, stop = false;
  std::atomic<uint64_t> handled{0};
  std::atomic<int64_t> handledAt{0};
  std::thread waiter([&] {
    std::unique_lock lock(mu);
    for (;;) {
      // The predicate catches a flag set before the wait began. After a second with neither flag
      // set the wait returns false and the loop goes round again.
      cv.wait_for(lock, std::chrono::seconds(1), [&] { return flag || stop; });
      if (stop) return;
      if (!flag) continue;
      // Cleared before the count goes up. The measuring thread sets the flag again only after
      // seeing the new count, so no wake is lost.
      flag = false;
      handledAt.store(nowNs(), std::memory_order_relaxed);
      handled.fetch_add(1, std::memory_order_release);
    }
  });
  std::vector<int64_t> samples;
  samples.reserve(1 << 16);
  for (auto _ : state) {
    const int64_t until = nowNs() + 20000;  // as for the idle machine
    while (nowNs() < until) {
    }
    const uint64_t before = handled.load(std::memory_order_acquire);
    const int64_t t0 = nowNs();
    {
      std::lock_guard lock(mu);
      flag = true;
    }
    cv.notify_one();
    while (handled.load(std::memory_order_acquire) == before) {
    }
    samples.push_back(handledAt.load(std::memory_order_relaxed) - t0);
  }
  {
    // Set under the lock, so the waiter either sees it in its predicate or is already waiting when
    // the notify arrives. The join must precede the end of the scope, as the thread uses these
    // locals by reference.
    std::lock_guard lock(mu);
    stop = true;
  }
  cv.notify_one();
  waiter.join();
  setCounters(state, samples);
}
BENCHMARK(BM_BareCondvarWake)->UseRealTime();

void countEvent(void* tag, const woboEvent*) { ++*static_cast<uint64_t*>(tag); }

// The machine is neither initialized nor started here. Argument 1 registers countEvent with the
// address of seen as its tag; argument 0 leaves the device without an observer.
void BM_RaiseEvent(benchmark::State& state) {
  wobovm::Machine m;
  const woboDevID dev = m.registerDevice("Bench", "", "", "", nullptr, nullptr, nullptr);
  uint64_t seen = 0;
  if (state.range(0) != 0) m.eventRegister(dev, wobovm::Machine::kAny, &countEvent, &seen);
  woboEvent e{};
  e.devEvent = 1;
  e.devEventLen = 4;
  e.devEmbeddedData.uVal = 42;
  for (auto _ : state) {
    benchmark::DoNotOptimize(m.raiseEvent(dev, &e));
  }
  benchmark::DoNotOptimize(seen);
  state.SetLabel(state.range(0) != 0 ? "one observer" : "nobody listening");
}
BENCHMARK(BM_RaiseEvent)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
