/*
 * Keeps one shared State, reached through S(), where the C calls made by the code under test meet
 * the controls a test sets. Registering a device appends it to a table; a later action or poll
 * copies the entry out under the state lock, releases that lock, and then runs the handler under
 * the dispatcher lock. Raised events go the other way: they are stored if recording is on, then
 * passed to the hook. Section depths and the application-thread mark are per thread, while time,
 * pending vectors and counters are shared atomics. A test sets modes and hooks before it runs the
 * code that depends on them.
 */
#include "FakeVm.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "woboVM.h"

namespace fakevm {
namespace {
struct State {
  // Guards the vectors and both hooks. It is recursive because Find calls IdOf while already
  // holding it.
  std::recursive_mutex lock;
  // The library's dispatcher: one device handler at a time.
  std::recursive_mutex dispatcher;
  // The global uninterruptible section, when it locks.
  std::recursive_mutex section;
  std::vector<Device> devices;  // id = index + 2
  std::vector<Raised> raised;
  std::vector<IcuAction> icu;
  std::function<void(const Raised&)> raiseHook;
  std::function<void()> yieldHook;
  std::atomic<bool> recording{true};
  std::atomic<Spawn> spawnMode{Spawn::kRecord};
  std::atomic<unsigned> spawns{0};
  std::atomic<bool> appThreadDefault{false};
  std::atomic<bool> appFinished{false};
  std::atomic<bool> appRunning{true};
  std::atomic<uint64_t> timeMs{0};
  std::atomic<bool> realTime{false};
  std::atomic<woboIntPriority> ipl{0};
  std::atomic<bool> sectionLocks{false};
  std::atomic<unsigned> lowPower{0};
  woboBoolean lowPowerEnabled = 1;
  std::atomic<unsigned> idleWakes{0};
  std::atomic<bool> canWakeIdle{true};
  // Core 0's pending vectors (bit v - 1), set by a raise and cleared by a
  // clear action or TakeInterrupts.
  std::atomic<uint64_t> pending{0};
};
// Created on first use: devices register during static construction.
State& S() {
  // Never deleted, so devices and detached threads can still use it while static objects are being
  // destroyed at exit.
  static State* s = new State;
  return *s;
}
// -1: not set on this thread.
thread_local int appThread = -1;
thread_local int globalDepth = 0;
thread_local int coreDepth = 0;

// Hands out a copy, so the handler can be called after the lock is released, even if another
// registration moves the table meanwhile. With three devices, ids 2 to 4 succeed.
bool DeviceOf(woboDevID dev, Device& d) {
  std::lock_guard<std::recursive_mutex> l(S().lock);
  if (dev < 2 || dev - 2u >= S().devices.size()) return false;
  d = S().devices[dev - 2u];
  return true;
}
}  // namespace

// A short payload fills only the leading bytes of a zeroed value, in host byte order: the single
// byte 5 reads as 5 on a little-endian host.
uint32_t Raised::u32() const {
  uint32_t v = 0;
  std::memcpy(&v, payload.data(), payload.size() < 4 ? payload.size() : 4);
  return v;
}

// All or nothing, unlike u32(): at offset 4 a 6-byte payload gives 0, not its last two bytes.
uint32_t Raised::U32(std::size_t offset) const {
  uint32_t v = 0;
  if (offset + 4 <= payload.size()) std::memcpy(&v, payload.data() + offset, 4);
  return v;
}

uint32_t AsU32(const std::vector<uint8_t>& bytes) {
  uint32_t v = 0;
  if (bytes.size() >= 4) std::memcpy(&v, bytes.data(), 4);
  return v;
}

// The pointer leads into the device table, so use it before the next registration, which may move
// the entries.
const Device* Find(const std::string& name) {
  std::lock_guard<std::recursive_mutex> l(S().lock);
  const woboDevID id = IdOf(name);
  return id == 0xFFFF ? nullptr : &S().devices[id - 2u];
}

woboDevID IdOf(const std::string& name) {
  std::lock_guard<std::recursive_mutex> l(S().lock);
  // Searches from the newest entry down; the test before the decrement also ends the loop at once
  // for an empty table.
  for (std::size_t i = S().devices.size(); i-- > 0;) {
    if (S().devices[i].name == name) return static_cast<woboDevID>(i + 2);
  }
  return 0xFFFF;
}

std::size_t DeviceCount() {
  std::lock_guard<std::recursive_mutex> l(S().lock);
  return S().devices.size();
}

std::vector<Raised> RaisedEvents() {
  std::lock_guard<std::recursive_mutex> l(S().lock);
  return S().raised;
}

std::vector<Raised> RaisedOf(woboDevID dev) {
  std::lock_guard<std::recursive_mutex> l(S().lock);
  std::vector<Raised> out;
  for (auto& r : S().raised) {
    if (r.dev == dev) out.push_back(r);
  }
  return out;
}

std::vector<Raised> RaisedOf(woboDevID dev, woboEventID event) {
  std::lock_guard<std::recursive_mutex> l(S().lock);
  std::vector<Raised> out;
  for (auto& r : S().raised) {
    if (r.dev == dev && r.event == event) out.push_back(r);
  }
  return out;
}

std::vector<IcuAction> IcuActions() {
  std::lock_guard<std::recursive_mutex> l(S().lock);
  return S().icu;
}

void RecordIcuAction(woboActionID action, uint32_t vector) {
  std::lock_guard<std::recursive_mutex> l(S().lock);
  S().icu.push_back({action, vector});
  // The range keeps the shift below 64: vector 3 becomes bit 2, mask 4. Vectors outside it are
  // still listed but never become pending, and enable or disable actions leave the pending bits
  // alone.
  if (vector >= 1 && vector <= 64) {
    const uint64_t bit = uint64_t{1} << (vector - 1);
    if (action == WOBO_ICU_ACTION_RAISE) S().pending.fetch_or(bit);
    if (action == WOBO_ICU_ACTION_CLEAR) S().pending.fetch_and(~bit);
  }
}

void ClearRecords() {
  std::lock_guard<std::recursive_mutex> l(S().lock);
  S().raised.clear();
  S().icu.clear();
  S().pending.store(0);
}

// Leaves the list of recorded actions intact, unlike ClearRecords.
void TakeInterrupts() { S().pending.store(0); }

// Switches off storage only; the raise hook still runs.
void SetRecording(bool on) { S().recording.store(on); }

void SetRaiseHook(std::function<void(const Raised&)> hook) {
  std::lock_guard<std::recursive_mutex> l(S().lock);
  S().raiseHook = std::move(hook);
}

std::recursive_mutex& Dispatcher() { return S().dispatcher; }
void SetSpawnMode(Spawn mode) { S().spawnMode.store(mode); }
void SetRunSpawned(bool run) { S().spawnMode.store(run ? Spawn::kRun : Spawn::kRecord); }
// Counts recorded and started threads but not refused ones. ClearRecords does not reset it, so
// compare against an earlier reading.
unsigned SpawnCount() { return S().spawns.load(); }

woboErrType Control(woboDevID dev, uint8_t command, woboDataLen* size, woboByte** data) {
  // Lives on this stack frame, so a handler may use it only during the call. It carries the
  // caller's own pointers, so what a handler stores through them lands in the caller's variables.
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
  const auto* bytes = static_cast<const uint8_t*>(payload);
  // A private copy: a handler that changes its input does not touch the caller's buffer, and the
  // pointer it receives ends with this call.
  std::vector<uint8_t> copy(bytes, bytes + len);
  woboAction a{};
  a.devID = dev;
  a.devAction = id;
  a.devActionLen = static_cast<woboDataLen>(len);
  a.devActionData = copy.empty() ? nullptr : copy.data();
  if (len <= WOBO_EMBED_SIZE && len != 0) std::memcpy(a.devEmbeddedData.bVal, copy.data(), len);
  return woboSendAction(dev, &a);
}

woboErrType ToolPoll(woboDevID dev, woboEventID id, const void* input, std::size_t len, std::vector<uint8_t>& out) {
  const auto* bytes = static_cast<const uint8_t*>(input);
  std::vector<uint8_t> copy(bytes, bytes + len);
  woboEvent e{};
  e.devID = dev;
  e.devEvent = id;
  e.devEventLen = static_cast<woboDataLen>(len);
  e.devEventData = copy.empty() ? nullptr : copy.data();
  if (len <= WOBO_EMBED_SIZE && len != 0) std::memcpy(e.devEmbeddedData.bVal, copy.data(), len);
  const woboErrType r = woboGetState(dev, &e);
  // A handler that embeds its answer must clear devEventData, or the bytes are taken from the
  // request copy. One that leaves the event untouched therefore returns the request itself.
  const uint8_t* src = e.devEventData != nullptr ? e.devEventData : e.devEmbeddedData.bVal;
  out.assign(src, src + e.devEventLen);
  return r;
}

// Affects the calling thread only, and passing false is not the same as unset: the thread then
// ignores the shared default.
void SetAppThread(bool on) { appThread = on ? 1 : 0; }
void SetAppThreadDefault(bool on) { S().appThreadDefault.store(on); }
void SetAppFinished(bool on) { S().appFinished.store(on); }
void SetAppRunning(bool on) { S().appRunning.store(on); }
void SetTimeMs(uint64_t ms) { S().timeMs.store(ms); }
void UseRealTime(bool on) { S().realTime.store(on); }
uint64_t TimeMs() { return S().timeMs.load(); }
woboIntPriority Ipl() { return S().ipl.load(); }
// Switch only while no thread is inside the section: enter and leave each read the flag, so a
// change in between would unbalance the lock.
void SetGlobalSectionLock(bool on) { S().sectionLocks.store(on); }
int GlobalSectionDepth() { return globalDepth; }
int CoreSectionDepth() { return coreDepth; }
unsigned LowPowerIdleCalls() { return S().lowPower.load(); }
unsigned IdleWakes() { return S().idleWakes.load(); }
void SetCanWakeIdle(bool can) { S().canWakeIdle.store(can); }

void SetYieldHook(std::function<void()> hook) {
  std::lock_guard<std::recursive_mutex> l(S().lock);
  S().yieldHook = std::move(hook);
}

}  // namespace fakevm

using fakevm::S;

woboDevID Os_ICUForCore[1] = {1};

extern "C" {

void woboLoadVM() {}

woboDevID woboRegisterVirtualDevice(woboTextPtr name, woboTextPtr info, woboTextPtr events, woboTextPtr actions,
                                    woboActionCallback onAction, woboStateCallback onState, void* tag) {
  std::lock_guard<std::recursive_mutex> l(S().lock);
  S().devices.push_back({name, info, events, actions, onAction, onState, tag});
  // The size is taken after the append, so the first device, at index 0, gets id 2.
  return static_cast<woboDevID>(S().devices.size() + 1);
}

// Actions to the interrupt controller of core 0 (id 1) are recorded.
woboErrType woboSendAction(woboDevID dev, woboAction* action) {
  // Must come before the table lookup, which refuses id 1. The vector is read from the embedded
  // data, not through the pointer.
  if (dev == 1) {
    fakevm::RecordIcuAction(action->devAction, action->devEmbeddedData.uVal);
    return 0;
  }
  fakevm::Device d;
  if (!fakevm::DeviceOf(dev, d)) return WOBO_E_NO_HANDLER;
  // Recursive, so a handler may send to another device on its own thread while other threads wait.
  std::lock_guard<std::recursive_mutex> dispatch(S().dispatcher);
  return d.onAction(d.tag, action);
}

woboErrType woboGetState(woboDevID dev, woboEvent* event) {
  fakevm::Device d;
  // Id 1 has no entry here, so polling the interrupt controller answers that there is no handler.
  if (!fakevm::DeviceOf(dev, d)) return WOBO_E_NO_HANDLER;
  std::lock_guard<std::recursive_mutex> dispatch(S().dispatcher);
  return d.onState(d.tag, event);
}

woboErrType woboRaiseEvent(woboDevID dev, woboEvent* event) {
  fakevm::Raised r;
  r.dev = dev;
  r.event = event->devEvent;
  const uint8_t* src = event->devEventData != nullptr ? event->devEventData : event->devEmbeddedData.bVal;
  r.payload.assign(src, src + event->devEventLen);
  std::function<void(const fakevm::Raised&)> hook;
  {
    std::lock_guard<std::recursive_mutex> l(S().lock);
    if (S().recording.load()) S().raised.push_back(r);
    // Copied under the lock and called after it is released, so a hook may raise again, replace
    // itself or wait for another thread that needs the records.
    hook = S().raiseHook;
  }
  if (hook) hook(r);
  return 0;
}

woboDevID woboGetCoreICUID(woboUInt core) { return static_cast<woboDevID>(core == 0 ? 1 : 40 + core); }

void woboEnterGlobalUninterruptibleSection() {
  if (S().sectionLocks.load()) S().section.lock();
  ++fakevm::globalDepth;
}
void woboLeaveGlobalUninterruptibleSection() {
  --fakevm::globalDepth;
  if (S().sectionLocks.load()) S().section.unlock();
}
void woboEnterUninterruptibleSection() { ++fakevm::coreDepth; }
void woboLeaveUninterruptibleSection() { --fakevm::coreDepth; }

woboErrType woboSpawnThread(woboThreadFunc func) {
  const fakevm::Spawn mode = S().spawnMode.load();
  // Leaves before the counter is touched.
  if (mode == fakevm::Spawn::kFail) return 3;
  S().spawns.fetch_add(1);
  if (mode == fakevm::Spawn::kRun) std::thread(func).detach();
  return 0;
}

// The requested time is ignored; a test that needs time to pass can advance it from the hook.
void woboYield(wobomillisecond) {
  std::function<void()> hook;
  {
    std::lock_guard<std::recursive_mutex> l(S().lock);
    hook = S().yieldHook;
  }
  if (hook) {
    hook();
  } else {
    std::this_thread::yield();
  }
}

woboBoolean woboIsAppThread() {
  const bool on = fakevm::appThread < 0 ? S().appThreadDefault.load() : fakevm::appThread != 0;
  return on ? 1 : 0;
}
woboBoolean woboIsAppFinished() { return S().appFinished.load() ? 1 : 0; }
woboBoolean woboIsAppRunning() { return S().appRunning.load() ? 1 : 0; }
woboUInt woboReadHPTime(woboUInt desired) {
  if (S().realTime.load()) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch()).count();
    // The 128-bit product avoids overflow: one hour is 3.6e12 ns, and times 1e9 ticks per second
    // that exceeds 64 bits.
    return static_cast<woboUInt>(static_cast<unsigned __int128>(ns) * desired / 1000000000u);
  }
  // Desired is in ticks per second and fractions are dropped: 15 ms at 100 gives 1500 / 1000 = 1.
  return static_cast<woboUInt>(S().timeMs.load() * desired / 1000u);
}
// Returns the previous level, so a caller can restore it later. The level is only stored and holds
// back no thread.
woboIntPriority woboOSSetIPL(woboIntPriority level) { return S().ipl.exchange(level); }
woboIntPriority woboOSGetIPL() { return S().ipl.load(); }
woboBoolean woboOSIsIrqPending(woboVecNumber vector) {
  if (vector < 1 || vector > 64) return 0;
  return (S().pending.load() >> (vector - 1)) & 1u ? 1 : 0;
}
void woboLowPowerIdleEnable(woboBoolean flag) { S().lowPowerEnabled = flag; }
woboBoolean woboLowPowerIdleEnabled() { return S().lowPowerEnabled; }
void woboLowPowerIdle() {
  if (S().lowPowerEnabled) S().lowPower.fetch_add(1);
}
void woboWakeIdle() { S().idleWakes.fetch_add(1); }
woboBoolean woboCanWakeIdle() { return S().canWakeIdle.load() ? 1 : 0; }
// Throwing keeps control from returning to the failed assertion, and lets a test catch the halt
// and check its line.
void vAssertCalled(unsigned long ulLine, const char*) { throw fakevm::Halted{ulLine}; }

}  // extern "C"
