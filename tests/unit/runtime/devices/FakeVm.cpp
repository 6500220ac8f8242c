/*
 * Keeps registered devices in a list, passes actions and polls to their callbacks, and records
 * raised events and interrupt-controller actions for tests to read back. Control, ToolAction and
 * ToolPoll build a record and send it through woboSendAction or woboGetState, which look the
 * device up under the lock and call its handler after releasing it. Device 1 is the interrupt
 * controller: its actions are recorded, not dispatched. The state is shared by the whole process,
 * apart from two per-thread values, so a test should clear the records before it counts them.
 */
#include "FakeVm.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "Os.h"
#include "woboVM.h"

namespace fakevm {
namespace {
// The lock guards the three vectors; the atomics are read and set without it. It is recursive, so
// a thread that already holds it may enter again.
struct State {
  std::recursive_mutex lock;
  std::vector<Device> devices;  // id = index + 2
  std::vector<Raised> raised;
  std::vector<IcuAction> icu;
  std::atomic<unsigned> spawns{0};
  std::atomic<bool> runSpawned{false};
  std::atomic<bool> appFinished{false};
  std::atomic<bool> appRunning{true};
  std::atomic<uint64_t> timeMs{0};
  std::atomic<bool> realTime{false};
  std::atomic<woboIntPriority> ipl{0};
  std::atomic<unsigned> lowPower{0};
  woboBoolean lowPowerEnabled = 1;
};
// Created on first use: devices register during static construction.
State& S() {
  // The object is never deleted, so it remains usable for static destructors and detached threads
  // while the program ends.
  static State* s = new State;
  return *s;
}
// Each thread starts with false and 0, so SetAppThread and the section depth concern only the
// calling thread.
thread_local bool appThread = false;
thread_local int sectionDepth = 0;
}  // namespace

// Copies at most four bytes over a zero, so a shorter payload is filled up with zero bytes: on a
// little-endian machine the single byte 0x7F gives 0x7F.
uint32_t Raised::u32() const {
  uint32_t v = 0;
  std::memcpy(&v, payload.data(), payload.size() < 4 ? payload.size() : 4);
  return v;
}

// The first device with the name wins. The pointer leads into the vector, so a later registration
// may invalidate it.
const Device* Find(const std::string& name) {
  std::lock_guard<std::recursive_mutex> l(S().lock);
  for (auto& d : S().devices) {
    if (d.name == name) return &d;
  }
  return nullptr;
}

woboDevID IdOf(const std::string& name) {
  std::lock_guard<std::recursive_mutex> l(S().lock);
  for (std::size_t i = 0; i < S().devices.size(); ++i) {
    if (S().devices[i].name == name) return static_cast<woboDevID>(i + 2);
  }
  // Unknown names give 0xFFFF.
  return 0xFFFF;
}

std::vector<Raised> RaisedOf(woboDevID dev) {
  std::lock_guard<std::recursive_mutex> l(S().lock);
  std::vector<Raised> out;
  for (auto& r : S().raised) {
    if (r.dev == dev) out.push_back(r);
  }
  return out;
}

std::vector<IcuAction> IcuActions() {
  std::lock_guard<std::recursive_mutex> l(S().lock);
  return S().icu;
}

// Empties the two records only; devices, counters, flags and the time keep their values.
void ClearRecords() {
  std::lock_guard<std::recursive_mutex> l(S().lock);
  S().raised.clear();
  S().icu.clear();
}

unsigned SpawnCount() { return S().spawns.load(); }
void SetRunSpawned(bool run) { S().runSpawned.store(run); }

// Sends action 0. The payload carries the caller's size and data pointers, so a save command can
// write its answer through them. It lives on this function's stack and is gone after the call.
woboErrType Control(woboDevID dev, uint8_t command, woboDataLen* size, woboByte** data) {
  woboControlPayload c{};
  c.size = size;
  c.data = data;
  c.command = command;
  woboAction a{};
  a.devID = dev;
  a.devAction = 0;
  a.devActionLen = sizeof c;
  a.devActionData = reinterpret_cast<woboByte*>(&c);
  return woboSendAction(dev, &a);
}

woboErrType ToolAction(woboDevID dev, woboActionID id, const void* payload, std::size_t len) {
  // The handler gets a private, writable copy that is freed on return, so it must not keep the
  // pointer.
  std::vector<uint8_t> copy(static_cast<const uint8_t*>(payload), static_cast<const uint8_t*>(payload) + len);
  woboAction a{};
  a.devID = dev;
  a.devAction = id;
  a.devActionLen = static_cast<woboDataLen>(len);
  a.devActionData = copy.empty() ? nullptr : copy.data();
  if (len <= 16 && len != 0) std::memcpy(a.devEmbeddedData.bVal, copy.data(), len);
  return woboSendAction(dev, &a);
}

woboErrType ToolPoll(woboDevID dev, woboEventID id, const void* input, std::size_t len, std::vector<uint8_t>& out) {
  std::vector<uint8_t> copy(static_cast<const uint8_t*>(input), static_cast<const uint8_t*>(input) + len);
  woboEvent e{};
  e.devID = dev;
  e.devEvent = id;
  e.devEventLen = static_cast<woboDataLen>(len);
  e.devEventData = copy.empty() ? nullptr : copy.data();
  if (len <= 16 && len != 0) std::memcpy(e.devEmbeddedData.bVal, copy.data(), len);
  const woboErrType r = woboGetState(dev, &e);
  // The data pointer takes precedence over the embedded bytes. It still points to the input copy
  // if there was any, so a handler that answers in the embedded bytes has to reset it. A handler
  // that changes nothing gives the input back.
  const uint8_t* src = e.devEventData != nullptr ? e.devEventData : e.devEmbeddedData.bVal;
  out.assign(src, src + e.devEventLen);
  return r;
}

void SetAppThread(bool on) { appThread = on; }
void SetAppFinished(bool on) { S().appFinished.store(on); }
void SetAppRunning(bool on) { S().appRunning.store(on); }
void SetTimeMs(uint64_t ms) { S().timeMs.store(ms); }
void UseRealTime(bool on) { S().realTime.store(on); }
uint64_t TimeMs() { return S().timeMs.load(); }
woboIntPriority Ipl() { return S().ipl.load(); }
int GlobalSectionDepth() { return sectionDepth; }
unsigned LowPowerIdleCalls() { return S().lowPower.load(); }

}  // namespace fakevm

using fakevm::S;

woboDevID Os_ICUForCore[1] = {1};

extern "C" {
TaskType Os_RunningTask = nullptr;
ISRType Os_RunningISR = nullptr;

void TargetEnableInterrupt(uint8 n) {
  std::lock_guard<std::recursive_mutex> l(S().lock);
  S().icu.push_back({WOBO_ICU_ACTION_ENABLE, n});
}
void TargetDisableInterrupt(uint8 n) {
  std::lock_guard<std::recursive_mutex> l(S().lock);
  S().icu.push_back({WOBO_ICU_ACTION_DISABLE, n});
}
void TargetClearPendingFlags(uint8 n) {
  std::lock_guard<std::recursive_mutex> l(S().lock);
  S().icu.push_back({WOBO_ICU_ACTION_CLEAR, n});
}
// An all-zero event: raises in the record are not reported as pending by this call.
woboEvent TargetGetPendingInterrupts(void) { return woboEvent{}; }

void woboLoadVM() {}

woboDevID woboRegisterVirtualDevice(woboTextPtr name, woboTextPtr info, woboTextPtr events, woboTextPtr actions,
                                    woboActionCallback onAction, woboStateCallback onState, void* tag) {
  std::lock_guard<std::recursive_mutex> l(S().lock);
  S().devices.push_back({name, info, events, actions, onAction, onState, tag});
  // Taken after the push, size + 1 equals index + 2, so the first device gets 2.
  return static_cast<woboDevID>(S().devices.size() + 1);
}

woboErrType woboSendAction(woboDevID dev, woboAction* action) {
  if (dev == 1) {
    std::lock_guard<std::recursive_mutex> l(S().lock);
    // The vector is taken from the embedded data, so a sender has to put it there and not behind
    // the pointer.
    S().icu.push_back({action->devAction, action->devEmbeddedData.uVal});
    return 0;
  }
  fakevm::Device d;
  {
    std::lock_guard<std::recursive_mutex> l(S().lock);
    if (dev < 2 || dev - 2u >= S().devices.size()) return WOBO_E_NO_HANDLER;
    // The entry is copied so that the handler runs without the lock, and a registration that grows
    // the vector meanwhile does no harm.
    d = S().devices[dev - 2u];
  }
  return d.onAction(d.tag, action);
}

woboErrType woboGetState(woboDevID dev, woboEvent* event) {
  fakevm::Device d;
  {
    std::lock_guard<std::recursive_mutex> l(S().lock);
    if (dev < 2 || dev - 2u >= S().devices.size()) return WOBO_E_NO_HANDLER;
    d = S().devices[dev - 2u];
  }
  return d.onState(d.tag, event);
}

woboErrType woboRaiseEvent(woboDevID dev, woboEvent* event) {
  fakevm::Raised r;
  r.dev = dev;
  r.event = event->devEvent;
  const uint8_t* src = event->devEventData != nullptr ? event->devEventData : event->devEmbeddedData.bVal;
  // Copies the payload, since the event belongs to the caller and may be gone when a test looks at
  // the record.
  r.payload.assign(src, src + event->devEventLen);
  std::lock_guard<std::recursive_mutex> l(S().lock);
  S().raised.push_back(std::move(r));
  return 0;
}

// Core 0 maps to device 1, the one recorded above; core 1 gives 41.
woboDevID woboGetCoreICUID(woboUInt core) { return static_cast<woboDevID>(core == 0 ? 1 : 40 + core); }
void woboEnterGlobalUninterruptibleSection() { ++fakevm::sectionDepth; }
void woboLeaveGlobalUninterruptibleSection() { --fakevm::sectionDepth; }
void woboEnterUninterruptibleSection() {}
void woboLeaveUninterruptibleSection() {}

woboErrType woboSpawnThread(woboThreadFunc func) {
  S().spawns.fetch_add(1);
  // The request is counted either way, but a thread starts only after SetRunSpawned(true). It is
  // detached, so nothing waits for its end.
  if (S().runSpawned.load()) std::thread(func).detach();
  return 0;
}

woboBoolean woboIsAppThread() { return fakevm::appThread ? 1 : 0; }
woboBoolean woboIsAppFinished() { return S().appFinished.load() ? 1 : 0; }
woboBoolean woboIsAppRunning() { return S().appRunning.load() ? 1 : 0; }
woboUInt woboReadHPTime(woboUInt desired) {
  if (S().realTime.load()) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch()).count();
    // The product can exceed 64 bits, hence the 128-bit step: 10^13 ns, under three hours, times a
    // rate of 10^7 is 10^20.
    return static_cast<woboUInt>(static_cast<unsigned __int128>(ns) * desired / 1000000000u);
  }
  // Scales the set milliseconds to the wanted rate, rounding down: 250 ms at 100 per second gives
  // 25.
  return static_cast<woboUInt>(S().timeMs.load() * desired / 1000u);
}
// Returns the previous level, so a caller can restore it later.
woboIntPriority woboOSSetIPL(woboIntPriority level) { return S().ipl.exchange(level); }
woboIntPriority woboOSGetIPL() { return S().ipl.load(); }
void woboLowPowerIdleEnable(woboBoolean flag) { S().lowPowerEnabled = flag; }
woboBoolean woboLowPowerIdleEnabled() { return S().lowPowerEnabled; }
void woboLowPowerIdle() {
  if (S().lowPowerEnabled) S().lowPower.fetch_add(1);
}
// Throwing leaves the code that failed its assertion, so a test can catch the halt and go on.
void vAssertCalled(unsigned long ulLine, const char*) { throw fakevm::Halted{ulLine}; }
}
