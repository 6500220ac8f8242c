#include "SystemClockDevice.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "MappedAccess.h"
#include "mcal_log.h"
#include "vecu_init_order.h"
#include "woboSystemClock.h"
#include "woboTimeAfter.h"
#include "woboVM.h"

namespace {

constexpr const char kNoChannel[] = "- none -";
constexpr const char kBoolean[] = "FALSE|TRUE";
constexpr const char kStrategy[] = "RealTime|FixedInterval";
constexpr const char kMode[] = "Paused|Auto|Directed|IdleTicked";
constexpr const char kStrategyText[] =
    "RealTime keeps ticks 1ms apart on average - intervals can become small. FixedInterval keeps ticks at least 1ms "
    "apart";

enum Events : woboEventID {
  kEvScale = 1,
  kEvMode,
  kEvTicks,
  kEvMilliseconds,
  kEvRemaining,
  kEvPostTickData,
  kEvEventedDirectTick,
  kEvDirectTickYield,
  kEvStrategy,
  kEvCSLIF,
};

uint32_t Load32(const woboByte* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

void Store32(woboByte* p, uint32_t v) { std::memcpy(p, &v, 4); }

// The payload bytes of an action: through the data pointer, or embedded for a
// short payload sent without one.
const woboByte* PayloadOf(const woboAction& a) {
  if (a.devActionData != nullptr) return a.devActionData;
  return a.devActionLen <= WOBO_EMBED_SIZE ? a.devEmbeddedData.bVal : nullptr;
}

// POSIX object names start with "/"; a tool may give the bare name.
// `out` holds at least strlen(name) + 2 bytes.
void ObjectName(const char* name, char* out) {
  std::size_t n = 0;
  if (name[0] != '/') out[n++] = '/';
  std::strcpy(out + n, name);
}

// The most ticks one EventedDirectTick may ask for: the poll holds the tool
// server until they are delivered.
constexpr uint32_t kMaxEventedTicks = 100000;

// How long an "EventedDirectTick" waits for the idle loop without seeing a
// directed tick delivered (or the request settled) before it gives up with
// an error: the poll holds the tool server, so an application thread that no
// longer reaches its idle loop must not keep every tool out for good.
constexpr uint64_t kStallNs = 30ull * 1000 * 1000 * 1000;

// A waiting "EventedDirectTick" blocks until a request settles, a collection
// is posted for it or the mode changes; it looks at the end of the run, a
// halt and a stall at least this often.
constexpr unsigned kProgressWaitMs = 10;

// Set once the application thread has halted (trap or assertion): from then
// on no directed tick is ever delivered.
std::atomic<bool> applicationHalted{false};

// Set as the process image is about to be replaced (woboSystemClock_ImageEnds).
std::atomic<bool> imageEnds{false};

void SleepMs(unsigned ms) {
  const timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  nanosleep(&ts, nullptr);
}

}  // namespace

VECU_INIT_ORDER(VECU_INIT_SYSTEM_CLOCK_DEVICE) static SystemClockDevice theDevice;

SystemClockDevice& TheSystemClockDevice() { return theDevice; }

void SystemClockTickUpdateNotification(uint32_t tickCount) { theDevice.TickUpdate(tickCount); }

extern "C" void woboSystemClock_ApplicationHalted(void) {
  applicationHalted.store(true);
  woboSystemClock.WakeProgressWaiters();
}

extern "C" void woboSystemClock_ImageEnds(void) {
  imageEnds.store(true);
  woboSystemClock.WakeProgressWaiters();
}


namespace {
void CSLThread() {
  while (!woboIsAppFinished()) {
    (void)theDevice.ChannelRound(100);
  }
}

void PollWorker() { theDevice.RunPollWorker(); }
}  // namespace

SystemClockDevice::SystemClockDevice() {
  std::strcpy(channelName_, kNoChannel);
  sem_init(&pollWake_, 0, 0);
  RegisterAs("SystemClock");
  static SystemClockIdleHandler* handler = new SystemClockIdleHandler(*this);
  woboIdleSubscriber::Subscribe(handler);
  SpawnThread(PollWorker);
}

SystemClockDevice::~SystemClockDevice() { Detach(); }

void SystemClockDevice::GetDeviceInfo(OptList& info) {
  info.Add("Type", "SystemClock");
  info.Add("Description", "VECU master 1ms clock.");
  info.Add("Version", "5.5.8");
}

void SystemClockDevice::GetDeviceActions(ActionList& actions) {
  AddActionHandler(&SystemClockDevice::OnScaleAction);
  actions.Add("Scale", "Change the tick duration in ms", "Updates Scale Event").In("Duration", "Tick duration in ms", "%u");
  AddActionHandler(&SystemClockDevice::OnPause);
  actions.Add("Pause", "Pause the clock. No ticks occur while paused, even in manual tick mode", "Updates Mode Event");
  AddActionHandler(&SystemClockDevice::OnResume);
  actions.Add("Resume", "Resume the clock", "Updates Mode Event");
  AddActionHandler(&SystemClockDevice::OnStrategyAction);
  actions.Add("Strategy", "Strategy for Auto ticks when the host PC is busy", "Updates Strategy Event")
      .In("Prefer", kStrategyText, kStrategy);
  AddActionHandler(&SystemClockDevice::OnAutoTick);
  actions.Add("AutoTick", "Tick automatically every 1ms", "Updates Mode Event");
  AddActionHandler(&SystemClockDevice::OnDirectTick);
  actions.Add("DirectTick", "Stop AutoTick and inject 0 or more ticks directly", "Updates Mode Event")
      .In("Ticks", "Number of ticks to inject", "%u");
  AddActionHandler(&SystemClockDevice::OnDirectTickFreezesOS);
  actions.Add("DirectTickFreezesOS", "When TRUE, OS is frozen after DirectTick", "No associated Event")
      .In("Freeze", "TRUE to freeze OS after ticking", kBoolean);
  AddActionHandler(&SystemClockDevice::OnDirectTickYieldAction);
  actions
      .Add("DirectTickYield", "When TRUE, VECU suspends temporarily after DirectTick completes to reduce CPU usage",
           "Updates DirectTickYield Event")
      .In("Yield", "TRUE to yield after ticking", kBoolean);
  AddActionHandler(&SystemClockDevice::OnIdleTick);
  actions.Add("IdleTick", "Tick when woboIsIdle() occurs so system runs at maximum rate. ", "Updates Mode Event");
  AddActionHandler(&SystemClockDevice::OnUpdateAndTick);
  actions.Add("UpdateAndTick", "Update multiple actions and optionally inject 0 or more ticks directly",
              "Updates Mode Event")
      .In("Data", "Encoded data", "%a");
  AddActionHandler(&SystemClockDevice::OnMonitorEvents);
  actions.Add("MonitorEvents", "Specify events to monitor for PostTickData event", "Affects PostTickData Event")
      .In("Data", "Encoded event list", "%a");
  AddActionHandler(&SystemClockDevice::OnCSLIFAction);
  actions.Add("CSLIF", "Fast connection mechanism for VECUs on local host", "Used by FMU/SFunction")
      .In("Name", "CSL channel name", "%s");
}

void SystemClockDevice::GetDeviceEvents(EventList& events) {
  AddEventHandler(&SystemClockDevice::OnScale);
  events.Add("Scale", "The tick duration in ms", "Raise,Poll").Out("Duration", "Tick duration in ms", "%u");
  AddEventHandler(&SystemClockDevice::OnMode);
  events.Add("Mode", "The operating mode", "Raise,Poll").Out("Value", "Auto => 1ms tick", kMode);
  AddEventHandler(&SystemClockDevice::OnTicks);
  events.Add("Ticks", "The number of ticks delivered", "Raise,Poll").Out("Count", "The number of ticks", "%u");
  AddEventHandler(&SystemClockDevice::OnMilliseconds);
  events.Add("Milliseconds", "The number of milliseconds since start. Does not pause.", "Poll")
      .Out("Count", "The number of ms", "%u");
  AddEventHandler(&SystemClockDevice::OnRemaining);
  events.Add("Remaining", "For DirectTick, the number ticks remaining. Reports to hook only when completed.",
             "Raise,Poll")
      .Out("Value", "The ticks remaining", "%u");
  AddEventHandler(&SystemClockDevice::OnPostTickData);
  events.Add("PostTickData", "After DirectTick, return the monitored event data.", "Raise,Poll")
      .Out("Data", "The monitored event data", "%a");
  AddEventHandler(&SystemClockDevice::OnEventedDirectTick);
  events
      .Add("EventedDirectTick",
           "Faster version of DirectTick Action. Blocks until ticks have completed so it is not necessary to hook "
           "the Remaining Event",
           "Poll")
      .Out("Ticks", "The number of ticks injected", "%u")
      .In("Ticks", "Ticks to inject", "%u");
  AddEventHandler(&SystemClockDevice::OnDirectTickYield);
  events.Add("DirectTickYield", "Value of DirectTickYield action", "Poll")
      .Out("Yield", "TRUE to yield after ticking", kBoolean);
  AddEventHandler(&SystemClockDevice::OnStrategy);
  events.Add("Strategy", "Strategy for Auto ticks when the host PC is busy", "Raise,Poll")
      .Out("Prefer", kStrategyText, kStrategy);
  AddEventHandler(&SystemClockDevice::OnCSLIF);
  events.Add("CSLIF", "Fast connection mechanism for VECUs on local host", "Poll")
      .Out("Name", "CSL channel name", "%s");
}

// ---- Persistence: the monitored-event list ---------------------------------

woboDataLen SystemClockDevice::GetPersistentDataSize() {
  auto m = monitor_.load();
  return m ? static_cast<woboDataLen>(4 * m->entries.size()) : 0;
}

woboByte* SystemClockDevice::GetPersistentData() {
  auto m = monitor_.load();
  return m && !m->entries.empty() ? reinterpret_cast<woboByte*>(m->entries.data()) : nullptr;
}

bool SystemClockDevice::MonitorListAcceptable(const woboByte* data, std::size_t n) const {
  // The PostTickData answer (8 bytes an entry) must fit in its length field.
  if (n > kMaxMonitorEntries) return false;
  // Polling the clock's own PostTickData or EventedDirectTick from within the
  // poll of the monitored list would re-enter that poll.
  for (std::size_t i = 0; i < n; ++i) {
    uint16_t device;
    uint16_t event;
    std::memcpy(&device, data + 4 * i, 2);
    std::memcpy(&event, data + 4 * i + 2, 2);
    if (device == GetID() && (event == kEvPostTickData || event == kEvEventedDirectTick)) return false;
  }
  return true;
}

void SystemClockDevice::SetPersistentData(woboByte* data, woboDataLen size) {
  std::size_t n = data != nullptr ? size / 4u : 0u;
  if (!MonitorListAcceptable(data, n)) n = 0;
  auto m = std::make_shared<Monitor>(n);
  if (n != 0) std::memcpy(m->entries.data(), data, 4 * n);
  monitor_.store(std::move(m));
  PersistThroughReset(1);
}

// ---- Actions -------------------------------------------------------------

woboErrType SystemClockDevice::OnScaleAction(const woboAction& a) {
  uint32_t v = 0;
  if (!UnpackData(a, v)) return WOBO_E_MALFORMED;
  woboSystemClock.Scale(v);
  Raise(&SystemClockDevice::OnScale);
  return WOBO_OK;
}

woboErrType SystemClockDevice::OnPause(const woboAction&) {
  woboSystemClock.Pause();
  Raise(&SystemClockDevice::OnMode);
  return WOBO_OK;
}

woboErrType SystemClockDevice::OnResume(const woboAction&) {
  woboSystemClock.Resume();
  Raise(&SystemClockDevice::OnMode);
  return WOBO_OK;
}

woboErrType SystemClockDevice::OnStrategyAction(const woboAction& a) {
  uint32_t v = 0;
  if (!UnpackData(a, v)) return WOBO_E_MALFORMED;
  woboSystemClock.FavourFixedInterval(v == 1);
  Raise(&SystemClockDevice::OnStrategy);
  return WOBO_OK;
}

woboErrType SystemClockDevice::OnAutoTick(const woboAction&) {
  woboSystemClock.Auto();
  Raise(&SystemClockDevice::OnMode);
  return WOBO_OK;
}

woboErrType SystemClockDevice::OnDirectTick(const woboAction& a) {
  uint32_t v = 0;
  if (!UnpackData(a, v)) return WOBO_E_MALFORMED;
  woboSystemClock.Manual(v);
  Raise(&SystemClockDevice::OnMode);
  return WOBO_OK;
}

woboErrType SystemClockDevice::OnDirectTickFreezesOS(const woboAction& a) {
  uint32_t v = 0;
  if (!UnpackData(a, v)) return WOBO_E_MALFORMED;
  woboSystemClock.ManualFreezesOS(v == 1);
  return WOBO_OK;
}

woboErrType SystemClockDevice::OnDirectTickYieldAction(const woboAction& a) {
  uint32_t v = 0;
  if (!UnpackData(a, v)) return WOBO_E_MALFORMED;
  woboSystemClock.ManualCanDoLowPower(v == 1);
  return WOBO_OK;
}

woboErrType SystemClockDevice::OnIdleTick(const woboAction&) {
  woboSystemClock.IdleTick();
  Raise(&SystemClockDevice::OnMode);
  return WOBO_OK;
}

void SystemClockDevice::ExecuteRecords(const woboByte* records, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const woboByte* r = records + i * cslif::kRecordSize;
    uint16_t device;
    uint16_t action;
    std::memcpy(&device, r, 2);
    std::memcpy(&action, r + 2, 2);
    if (device == 0 && action == 0) {
      woboSystemClock.Manual(Load32(r + 4));
      Raise(&SystemClockDevice::OnMode);
      continue;
    }
    woboAction a{};
    a.devActionLen = (device & 0x8000u) != 0 ? 8 : 4;
    std::memcpy(a.devEmbeddedData.bVal, r + 4, 8);
    (void)SendAction(static_cast<woboDevID>(device & 0x7FFFu), action, a);
  }
}

woboErrType SystemClockDevice::OnUpdateAndTick(const woboAction& a) {
  const std::size_t count = a.devActionLen / cslif::kRecordSize;
  if (count == 0) return WOBO_OK;
  const woboByte* data = PayloadOf(a);
  if (data == nullptr) return WOBO_E_MALFORMED;
  ExecuteRecords(data, count);
  return WOBO_OK;
}

woboErrType SystemClockDevice::OnMonitorEvents(const woboAction& a) {
  const std::size_t n = a.devActionLen / 4u;
  const woboByte* data = PayloadOf(a);
  if (n != 0 && data == nullptr) return WOBO_E_MALFORMED;
  if (!MonitorListAcceptable(data, n)) return WOBO_E_MALFORMED;
  auto m = std::make_shared<Monitor>(n);
  if (n != 0) std::memcpy(m->entries.data(), data, 4 * n);
  PersistThroughReset(1);
  monitor_.store(std::move(m));
  return WOBO_OK;
}

woboErrType SystemClockDevice::OnCSLIFAction(const woboAction& a) {
  // A channel stays with the block it attached first.
  if (ChannelAttached()) return WOBO_E_MALFORMED;
  const woboByte* data = PayloadOf(a);
  if (data == nullptr || a.devActionLen == 0) return WOBO_E_MALFORMED;
  // The text ends at its NUL or at the end of the payload, whichever is first.
  char text[cslif::kNameSize + 24];
  const std::size_t len = strnlen(reinterpret_cast<const char*>(data), a.devActionLen);
  if (len >= sizeof text) return WOBO_E_MALFORMED;
  std::memcpy(text, data, len);
  text[len] = '\0';
  std::size_t size = 0;
  char* colon = std::strchr(text, ':');
  if (colon != nullptr) {
    *colon = '\0';
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(colon + 1, &end, 10);
    if (errno != 0 || end == colon + 1 || *end != '\0' || v > (1ull << 30)) return WOBO_E_MALFORMED;
    size = static_cast<std::size_t>(v);
  }
  if (text[0] == '\0' || std::strlen(text) >= cslif::kNameSize - 1) return WOBO_E_MALFORMED;
  // A tool learns at once that its block or semaphores were not found.
  return Attach(text, size) ? WOBO_OK : WOBO_E_MALFORMED;
}

// Attaches to a tool's co-simulation block: opens (never creates) the shared
// memory object, maps `size` bytes of it (all of it when 0), opens the two
// semaphores its header names and inverts the handshake word to tell the tool;
// then starts the channel thread once. false when any of it fails.
bool SystemClockDevice::Attach(const char* name, std::size_t size) {
  char object[cslif::kNameSize + 1];
  ObjectName(name, object);
  // The tool creates the block: open, never create.
  const int fd = shm_open(object, O_RDWR, 0);
  if (fd < 0) return false;
  struct stat st {};
  if (fstat(fd, &st) != 0 || st.st_size <= 0) {
    close(fd);
    return false;
  }
  const std::size_t objectSize = static_cast<std::size_t>(st.st_size);
  if (size == 0) size = objectSize;
  if (size > objectSize || size < cslif::kHeaderSize) {
    close(fd);
    return false;
  }
  void* map = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  if (map == MAP_FAILED) return false;
  auto* block = static_cast<woboByte*>(map);
  // The header as it stands now: the tool may shrink the block even here.
  woboByte header[cslif::kHeaderSize];
  if (!vecu::CopyMapped(header, block, sizeof header)) {
    munmap(map, size);
    return false;
  }
  char semName[2][cslif::kNameSize + 1];
  const std::size_t offsets[2] = {cslif::kSem1Name, cslif::kSem2Name};
  for (int i = 0; i < 2; ++i) {
    const char* raw = reinterpret_cast<const char*>(header + offsets[i]);
    const std::size_t n = strnlen(raw, cslif::kNameSize);
    if (n == 0 || n >= cslif::kNameSize - 1) {
      munmap(map, size);
      return false;
    }
    char bare[cslif::kNameSize];
    std::memcpy(bare, raw, n);
    bare[n] = '\0';
    ObjectName(bare, semName[i]);
  }
  sem_t* s1 = sem_open(semName[0], 0);
  if (s1 == SEM_FAILED) {
    munmap(map, size);
    return false;
  }
  sem_t* s2 = sem_open(semName[1], 0);
  if (s2 == SEM_FAILED) {
    sem_close(s1);
    munmap(map, size);
    return false;
  }
  const bool inverted = vecu::MappedAccess([block] {
    Store32(block + cslif::kHandshake, ~Load32(block + cslif::kHandshake));
  });
  if (!inverted) {
    sem_close(s1);
    sem_close(s2);
    munmap(map, size);
    return false;
  }
  std::strcpy(channelName_, name);  // shorter than the name field, checked by the caller
  channel_.store(new Channel{block, size, s1, s2}, std::memory_order_release);
  if (!channelThread_.exchange(true)) SpawnThread(CSLThread);
  return true;
}

void SystemClockDevice::EndChannel(Channel* c, const char* why) {
  Channel* expected = c;
  if (!channel_.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel)) return;
  {
    std::lock_guard<std::mutex> lock(endedLock_);
    ended_.push_back(c);
  }
  mcal_error("SystemClock", "channel %s ended: %s\n", channelName_, why);
  std::strcpy(channelName_, kNoChannel);
}

void SystemClockDevice::Detach() {
  std::vector<Channel*> channels;
  {
    std::lock_guard<std::mutex> lock(endedLock_);
    channels.swap(ended_);
  }
  if (Channel* c = channel_.exchange(nullptr, std::memory_order_acq_rel)) channels.push_back(c);
  for (Channel* c : channels) {
    munmap(c->block, c->size);
    sem_close(c->sem1);
    sem_close(c->sem2);
    delete c;
  }
  std::strcpy(channelName_, kNoChannel);
}

bool SystemClockDevice::ChannelRound(unsigned timeoutMs) {
  Channel* const c = channel_.load(std::memory_order_acquire);
  if (c == nullptr) {
    SleepMs(timeoutMs);
    return false;
  }
  const timespec until = woboTimeAfter(CLOCK_REALTIME, timeoutMs);
  if (sem_timedwait(c->sem1, &until) != 0) return false;
  // Each word is read once: the tool may write the block at any time.
  uint32_t words[3];  // command offset, reserved, command count
  static_assert(cslif::kCommandCount == cslif::kCommandOffset + 8, "header layout");
  if (!vecu::CopyMapped(words, c->block + cslif::kCommandOffset, sizeof words)) {
    EndChannel(c, "its shared block shrank");
    return true;
  }
  const uint64_t count = words[2];
  const uint64_t start = uint64_t{words[0]} + cslif::kCommandSkip;
  if (start <= c->size && count <= (c->size - start) / cslif::kRecordSize) {
    // Copy the batch out of the shared block before executing it.
    std::vector<woboByte> records(count * cslif::kRecordSize);
    if (!vecu::CopyMapped(records.data(), c->block + start, records.size())) {
      EndChannel(c, "its shared block shrank");
      return true;
    }
    ExecuteRecords(records.data(), static_cast<std::size_t>(count));
  }
  woboByte* const block = c->block;
  if (!vecu::MappedAccess([block] { Store32(block + cslif::kRounds, Load32(block + cslif::kRounds) + 1); })) {
    EndChannel(c, "its shared block shrank");
  }
  return true;
}

// ---- Completion of a directed request --------------------------------------

bool SystemClockDevice::WriteResults(const Channel& c, const uint64_t* results, std::size_t n) {
  uint32_t offset = 0;
  if (!vecu::CopyMapped(&offset, c.block + cslif::kResultOffset, 4)) return false;
  uint32_t written = 0;
  if (offset <= c.size && n <= (c.size - offset) / 8u) {
    if (n != 0 && !vecu::CopyMapped(c.block + offset, results, 8 * n)) return false;
    written = static_cast<uint32_t>(n);
  }
  return vecu::CopyMapped(c.block + cslif::kResultCount, &written, 4);
}

void SystemClockDevice::PollInto(const Monitor& m, uint64_t* results) {
  for (std::size_t i = 0; i < m.entries.size(); ++i) {
    woboEvent e{};
    e.devID = m.entries[i].device;
    e.devEvent = m.entries[i].event;
    (void)woboGetState(m.entries[i].device, &e);
    uint64_t v = 0;
    if (e.devEventData != nullptr) {
      std::memcpy(&v, e.devEventData, e.devEventLen < 8 ? e.devEventLen : 8);
    } else {
      std::memcpy(&v, e.devEmbeddedData.bVal, 8);
    }
    results[i] = v;
  }
}

void SystemClockDevice::RunPollWorker() {
  pollWorkerRunning_.store(true);
  while (!woboIsAppFinished()) {
    const timespec until = woboTimeAfter(CLOCK_REALTIME, 100);
    (void)sem_timedwait(&pollWake_, &until);
    (void)ServeMonitorPolls();
  }
  pollWorkerRunning_.store(false);
}

bool SystemClockDevice::ServeMonitorPolls() {
  const uint64_t job = pollJob_.load();
  if ((job & kPollPhase) != kPollPosted) return false;
  const std::shared_ptr<Monitor> m = pollMonitor_.load();
  if (!m) return false;
  // Both servers may poll; the first to finish delivers, the other's values
  // are dropped (also when they belong to an earlier collection).
  std::vector<uint64_t> values(m->entries.size());
  PollInto(*m, values.data());
  uint64_t expected = job;
  if (!pollJob_.compare_exchange_strong(expected, (job & ~kPollPhase) | kPollWriting)) return false;
  std::copy(values.begin(), values.end(), m->idleResults.begin());
  pollJob_.store((job & ~kPollPhase) | kPollDone);
  return true;
}

void SystemClockDevice::CollectMonitored(const std::shared_ptr<Monitor>& m) {
  if (!pollWorkerRunning_.load()) {
    PollInto(*m, m->idleResults.data());
    return;
  }
  const uint64_t job = ((pollJob_.load() >> 2) + 1) << 2;
  woboEnterUninterruptibleSection();
  pollMonitor_.store(m);
  woboLeaveUninterruptibleSection();
  pollJob_.store(job | kPollPosted);
  sem_post(&pollWake_);
  // A waiting "EventedDirectTick" holds the dispatcher that the poll thread
  // needs, and serves the collection itself.
  woboSystemClock.WakeProgressWaiters();
  while (pollJob_.load() != (job | kPollDone) && !woboIsAppFinished()) sched_yield();
  woboEnterUninterruptibleSection();
  pollMonitor_.store(nullptr);
  woboLeaveUninterruptibleSection();
}

woboBoolean SystemClockDevice::IdleStep(unsigned core) {
  if (core != 0 || !woboSystemClock.ManualTicksCompleted()) return 0;
  // Application thread: the shared list is taken and let go (a list that a
  // tool replaced meanwhile is released here) inside an uninterruptible
  // section, so no interrupt preempts the heap.
  woboEnterUninterruptibleSection();
  std::shared_ptr<Monitor> m = monitor_.load();
  woboLeaveUninterruptibleSection();
  if (m) {
    CollectMonitored(m);
    const std::size_t n = m->entries.size();
    Channel* const c = channel_.load(std::memory_order_acquire);
    if (c != nullptr) {
      if (WriteResults(*c, m->idleResults.data(), n)) {
        sem_post(c->sem2);
      } else {
        EndChannel(c, "its shared block shrank");
      }
    } else {
      woboEvent e{};
      e.devID = GetID();
      e.devEvent = kEvPostTickData;
      e.devEventLen = static_cast<woboDataLen>(8 * n);
      e.devEventData = reinterpret_cast<woboByte*>(m->idleResults.data());
      Raise(e);
    }
    woboEnterUninterruptibleSection();
    m.reset();
    woboLeaveUninterruptibleSection();
  }
  Raise(&SystemClockDevice::OnRemaining);
  return 0;
}

void SystemClockDevice::TickUpdate(uint32_t tickCount) {
  tickCount_.store(tickCount);
  Raise(&SystemClockDevice::OnTicks);
}

// ---- Events --------------------------------------------------------------

woboErrType SystemClockDevice::OnScale(woboEvent& e) {
  SetValue(e, static_cast<uint32_t>(woboSystemClock.Scale()));
  return WOBO_OK;
}

woboErrType SystemClockDevice::OnMode(woboEvent& e) {
  uint32_t mode = 2;
  if (woboSystemClock.IsPaused()) {
    mode = 0;
  } else if (woboSystemClock.IsIdleTicked()) {
    mode = 3;
  } else if (woboSystemClock.IsAuto()) {
    mode = 1;
  }
  SetValue(e, mode);
  return WOBO_OK;
}

woboErrType SystemClockDevice::OnTicks(woboEvent& e) {
  SetValue(e, tickCount_.load());
  return WOBO_OK;
}

woboErrType SystemClockDevice::OnMilliseconds(woboEvent& e) {
  SetValue(e, woboSystemClock.MillisecondsCount());
  return WOBO_OK;
}

woboErrType SystemClockDevice::OnRemaining(woboEvent& e) {
  SetValue(e, static_cast<uint32_t>(woboSystemClock.ManualTicksRemaining()));
  return WOBO_OK;
}

woboErrType SystemClockDevice::OnPostTickData(woboEvent& e) {
  const std::shared_ptr<Monitor> m = monitor_.load();
  if (!m) return WOBO_OK;
  PollInto(*m, m->results.data());
  e.devEventLen = static_cast<woboDataLen>(8 * m->results.size());
  e.devEventData = reinterpret_cast<woboByte*>(m->results.data());
  return WOBO_OK;
}

woboErrType SystemClockDevice::OnEventedDirectTick(woboEvent& e) {
  const uint32_t n = UnsignedValueFor(e);
  // A halted application never delivers another tick, and a count beyond the
  // limit would hold the tool server for hours: both answer at once.
  if (n > kMaxEventedTicks || applicationHalted.load()) return WOBO_E_MALFORMED;
  // This poll holds the library's dispatcher while it waits for the idle
  // loop, so it also collects monitored values the idle loop waits for.
  // False when the idle loop delivered nothing for kStallNs.
  const auto waitWhile = [this](auto pending) {
    uint32_t seen = woboSystemClock.TickCount();
    uint64_t since = woboSystemClockNowNs();
    for (;;) {
      // Read before the test: whatever settles the request (or posts a
      // collection for it to serve) afterwards moves it, and the wait
      // returns at once.
      const uint32_t progress = woboSystemClock.ProgressCount();
      if (!pending() || woboIsAppFinished() || imageEnds.load() || applicationHalted.load()) break;
      if (!ServeMonitorPolls()) woboSystemClock.WaitForProgress(progress, kProgressWaitMs);
      const uint32_t now = woboSystemClock.TickCount();
      if (now != seen) {
        seen = now;
        since = woboSystemClockNowNs();
      } else if (woboSystemClockNowNs() - since > kStallNs) {
        return false;
      }
    }
    return true;
  };
  if (n != 0) {
    // A paused clock runs no tick: the request is refused, not reported done.
    if (woboSystemClock.IsPaused()) return WOBO_E_MALFORMED;
    // A request already under way (a DirectTick action) is delivered first.
    if (!waitWhile([] {
          return woboSystemClock.IsManual() &&
                 (woboSystemClock.ManualTicksRemaining() != 0 || woboSystemClock.ManualTickInProgress());
        })) {
      return WOBO_E_MALFORMED;
    }
    const uint32_t request = woboSystemClock.Manual(n);
    // Answer only when the request is settled: its last tick delivered and
    // the work it started (interrupts, the tasks they activated) done.
    const bool settled = waitWhile(
        [request] { return woboSystemClock.IsManual() && !woboSystemClock.ManualRequestSettled(request); });
    if (!settled || applicationHalted.load() || woboSystemClock.IsPaused()) return WOBO_E_MALFORMED;
  }
  SetValue(e, n);
  return WOBO_OK;
}

woboErrType SystemClockDevice::OnDirectTickYield(woboEvent& e) {
  SetValue(e, static_cast<uint8_t>(woboSystemClock.ManualCanDoLowPower() ? 1 : 0));
  return WOBO_OK;
}

woboErrType SystemClockDevice::OnStrategy(woboEvent& e) {
  SetValue(e, static_cast<uint32_t>(woboSystemClock.IsFavourFixedInterval() ? 1 : 0));
  return WOBO_OK;
}

woboErrType SystemClockDevice::OnCSLIF(woboEvent& e) {
  SetValue(e, static_cast<const void*>(channelName_), static_cast<unsigned>(std::strlen(channelName_) + 1));
  return WOBO_OK;
}
