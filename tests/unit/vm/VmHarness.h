// A fresh machine per test, run with a test body as core 0's application
// entry. Interrupt handlers record (vector, level, IPL) into a fixed log that
// needs no allocation, since they may run in signal context.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Machine.h"

namespace vmtest {

using Clock = std::chrono::steady_clock;

inline const std::vector<std::string> kPoints = {"--vm-no-server", "--vm-delivery=points"};
inline const std::vector<std::string> kAsync = {"--vm-no-server", "--vm-delivery=async"};

struct LogEntry {
  uint32_t vector;  // vector number; +100 marks the handler's return
  uint32_t level;   // level argument of the handler
  uint32_t ipl;     // IPL seen inside the handler
};

class VmHarness {
 public:
  explicit VmHarness(std::vector<std::string> args = kPoints) : args_(std::move(args)) {
    table_.numVectors = WOBO_MAX_VECTORS;
  }
  ~VmHarness() {
    // The body must be over before the harness goes.
    m.terminate();
    while (started_ && !bodyDone_.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (current() == this) current() = nullptr;
  }

  wobovm::Machine m;
  // Extra work inside the handler of a vector (application thread).
  std::array<std::function<void()>, WOBO_MAX_VECTORS + 1> during;

  // Vector v gets priority prio and the recording handler.
  void vector(uint32_t v, woboIntPriority prio) {
    table_.vectors[v - 1].priority = prio;
    table_.vectors[v - 1].handler = &VmHarness::handler;
    table_.vectors[v - 1].tag = reinterpret_cast<woboAppTag>(static_cast<uintptr_t>(v));
  }
  woboVectorTable& table() { return table_; }

  // Initialises the machine, runs core 0 (its entry runs body) and returns
  // what starting core 0 returned once the run has ended.
  // With viaStart, core 0 runs through start() instead of startCore(0).
  // The run may end before the body returns (terminate, grace): unless told
  // otherwise, run() also waits for the body.
  int run(std::function<void()> body, std::vector<std::string> extraArgs = {},
          bool viaStart = false, bool waitForBody = true) {
    current() = this;
    body_ = std::move(body);
    std::vector<std::string> args = {"vecu"};
    args.insert(args.end(), args_.begin(), args_.end());
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    if (m.initialize(&VmHarness::entry, static_cast<int>(argv.size()), argv.data(), &table_) != 0) {
      return -100;
    }
    started_ = true;
    int rc = -99;
    std::thread main([&] { rc = viaStart ? m.start() : m.startCore(0); });
    main.join();
    while (waitForBody && !bodyDone_.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return rc;
  }

  // ICU action or poll with the vector as embedded 4-byte payload.
  woboErrType icu(woboActionID action, uint32_t v, woboDevID dev = WOBO_ICU_CORE0_ID) {
    woboAction a{};
    a.devID = dev;
    a.devAction = action;
    a.devActionLen = 4;
    a.devEmbeddedData.uVal = v;
    return m.sendAction(dev, &a);
  }
  void raise(uint32_t v) { icu(WOBO_ICU_ACTION_RAISE, v); }
  void enable(uint32_t v) { icu(WOBO_ICU_ACTION_ENABLE, v); }

  int count(uint32_t v) const { return counts_[v].load(); }
  std::vector<LogEntry> log() const {
    std::vector<LogEntry> out;
    const int n = std::min<int>(logSize_.load(), kLogCapacity);
    for (int i = 0; i < n; ++i) out.push_back(log_[i]);
    return out;
  }
  std::vector<uint32_t> order() const {
    std::vector<uint32_t> out;
    for (const auto& e : log()) out.push_back(e.vector);
    return out;
  }

  static VmHarness*& current() {
    static VmHarness* h = nullptr;
    return h;
  }

 private:
  static constexpr int kLogCapacity = 256;

  static void entry() {
    VmHarness* h = current();
    h->body_();
    h->bodyDone_ = true;
  }

  static void handler(woboAppTag tag, woboIntPriority level) {
    VmHarness* h = current();
    const auto v = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(tag));
    h->append({v, level, h->m.getIpl()});
    h->counts_[v].fetch_add(1);
    if (h->during[v]) h->during[v]();
    h->append({v + 100, level, h->m.getIpl()});
  }

  void append(LogEntry e) {
    const int i = logSize_.fetch_add(1);
    if (i < kLogCapacity) log_[i] = e;
  }

  std::vector<std::string> args_;
  woboVectorTable table_{};
  std::function<void()> body_;
  std::array<std::atomic<int>, WOBO_MAX_VECTORS + 1> counts_{};
  std::array<LogEntry, kLogCapacity> log_{};
  std::atomic<int> logSize_{0};
  std::atomic<bool> bodyDone_{false};
  bool started_ = false;
};

// Waits for pred without calling into the library (a busy application
// thread); false on timeout.
template <class Pred>
bool spinUntil(Pred pred, int ms = 5000) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  while (!pred()) {
    if (Clock::now() > deadline) return false;
  }
  return true;
}

// Waits for pred on a helper thread, sleeping in between.
template <class Pred>
bool waitUntil(Pred pred, int ms = 5000) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  while (!pred()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

inline int64_t msSince(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

}  // namespace vmtest
