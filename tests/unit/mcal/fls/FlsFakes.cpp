#include "FlsFakes.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "Dem_Types.h"
#include "Det.h"
#include "Os.h"
#include "woboVM.h"

namespace flstest {
namespace {

struct Device {
  std::string name, info, events, actions;
  woboActionCallback onAction;
  woboStateCallback onState;
  void* tag;
};

struct State {
  std::recursive_mutex lock;
  std::vector<Device> devices;  // id = index + 2
  std::vector<Raised> raised;
  std::vector<DetCall> det;
  std::vector<DemCall> dem;
  std::function<void(const Raised&)> hook;
};

// Created on first use: the flash device registers during static construction.
State& S() {
  static State* s = new State;
  return *s;
}

thread_local int coreSection = 0;

// Entered before the flash's static objects are built (lower priority
// numbers construct first), left and removed after they are gone.
class TempWorkDir {
 public:
  TempWorkDir() {
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/vecu-fls-XXXXXX";
    if (::mkdtemp(templ.data()) == nullptr || ::chdir(templ.c_str()) != 0) std::abort();
    path_ = templ;
  }
  ~TempWorkDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

__attribute__((init_priority(101))) TempWorkDir g_workDir;

const Device* Find(const std::string& name) {
  std::lock_guard<std::recursive_mutex> l(S().lock);
  for (auto& d : S().devices) {
    if (d.name == name) return &d;
  }
  return nullptr;
}

}  // namespace

uint32_t Raised::Word(unsigned index) const {
  uint32_t v = 0;
  if (payload.size() >= 4 * (index + 1)) std::memcpy(&v, payload.data() + 4 * index, 4);
  return v;
}

const std::string& WorkDir() { return g_workDir.Path(); }

woboDevID IdOf(const std::string& name) {
  std::lock_guard<std::recursive_mutex> l(S().lock);
  for (std::size_t i = 0; i < S().devices.size(); ++i) {
    if (S().devices[i].name == name) return static_cast<woboDevID>(i + 2);
  }
  return 0xFFFF;
}

std::string InfoOf(const std::string& name) { return Find(name) ? Find(name)->info : std::string(); }
std::string ActionsOf(const std::string& name) { return Find(name) ? Find(name)->actions : std::string(); }
std::string EventsOf(const std::string& name) { return Find(name) ? Find(name)->events : std::string(); }

void Start(woboDevID dev) {
  woboControlPayload c{};
  c.command = WOBO_CONTROL_START;
  woboAction a{};
  a.devID = dev;
  a.devActionLen = sizeof c;
  a.devActionData = reinterpret_cast<woboByte*>(&c);
  (void)woboSendAction(dev, &a);
}

woboErrType ToolAction(woboDevID dev, woboActionID id, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> copy = payload;
  woboAction a{};
  a.devID = dev;
  a.devAction = id;
  a.devActionLen = static_cast<woboDataLen>(copy.size());
  a.devActionData = copy.empty() ? nullptr : copy.data();
  if (!copy.empty() && copy.size() <= WOBO_EMBED_SIZE) std::memcpy(a.devEmbeddedData.bVal, copy.data(), copy.size());
  return woboSendAction(dev, &a);
}

woboErrType ToolPoll(woboDevID dev, woboEventID id, const std::vector<uint8_t>& input, std::vector<uint8_t>& out) {
  std::vector<uint8_t> copy = input;
  woboEvent e{};
  e.devID = dev;
  e.devEvent = id;
  e.devEventLen = static_cast<woboDataLen>(copy.size());
  e.devEventData = copy.empty() ? nullptr : copy.data();
  if (!copy.empty() && copy.size() <= WOBO_EMBED_SIZE) std::memcpy(e.devEmbeddedData.bVal, copy.data(), copy.size());
  const woboErrType r = woboGetState(dev, &e);
  const uint8_t* src = e.devEventData != nullptr ? e.devEventData : e.devEmbeddedData.bVal;
  out.assign(src, src + e.devEventLen);
  return r;
}

std::vector<Raised> RaisedEvents() {
  std::lock_guard<std::recursive_mutex> l(S().lock);
  return S().raised;
}

std::vector<DetCall> DetCalls() {
  std::lock_guard<std::recursive_mutex> l(S().lock);
  return S().det;
}

std::vector<DemCall> DemCalls() {
  std::lock_guard<std::recursive_mutex> l(S().lock);
  return S().dem;
}

void ClearRecords() {
  std::lock_guard<std::recursive_mutex> l(S().lock);
  S().raised.clear();
  S().det.clear();
  S().dem.clear();
}

void SetRaiseHook(std::function<void(const Raised&)> hook) {
  std::lock_guard<std::recursive_mutex> l(S().lock);
  S().hook = std::move(hook);
}

int CoreSectionDepth() { return coreSection; }

std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
  std::vector<uint8_t> out(words.size() * 4);
  std::size_t i = 0;
  for (uint32_t w : words) {
    std::memcpy(out.data() + i, &w, 4);
    i += 4;
  }
  return out;
}

}  // namespace flstest

using flstest::S;

woboDevID Os_ICUForCore[1] = {1};

extern "C" {
TaskType Os_RunningTask = nullptr;
ISRType Os_RunningISR = nullptr;

Std_ReturnType Det_ReportError(uint16 ModuleId, uint8 InstanceId, uint8 ApiId, uint8 ErrorId) {
  std::lock_guard<std::recursive_mutex> l(S().lock);
  S().det.push_back({ModuleId, InstanceId, ApiId, ErrorId});
  return E_OK;
}

void Dem_ReportErrorStatus(Dem_EventIdType EventId, Dem_EventStatusType EventStatus) {
  std::lock_guard<std::recursive_mutex> l(S().lock);
  S().dem.push_back({EventId, EventStatus});
}

void woboLoadVM() {}

woboDevID woboRegisterVirtualDevice(woboTextPtr name, woboTextPtr info, woboTextPtr events, woboTextPtr actions,
                                    woboActionCallback onAction, woboStateCallback onState, void* tag) {
  std::lock_guard<std::recursive_mutex> l(S().lock);
  S().devices.push_back({name, info, events, actions, onAction, onState, tag});
  return static_cast<woboDevID>(S().devices.size() + 1);
}

woboErrType woboSendAction(woboDevID dev, woboAction* action) {
  flstest::Device d;
  {
    std::lock_guard<std::recursive_mutex> l(S().lock);
    if (dev < 2 || dev - 2u >= S().devices.size()) return WOBO_E_NO_HANDLER;
    d = S().devices[dev - 2u];
  }
  return d.onAction(d.tag, action);
}

woboErrType woboGetState(woboDevID dev, woboEvent* event) {
  flstest::Device d;
  {
    std::lock_guard<std::recursive_mutex> l(S().lock);
    if (dev < 2 || dev - 2u >= S().devices.size()) return WOBO_E_NO_HANDLER;
    d = S().devices[dev - 2u];
  }
  return d.onState(d.tag, event);
}

woboErrType woboRaiseEvent(woboDevID dev, woboEvent* event) {
  flstest::Raised r;
  r.dev = dev;
  r.event = event->devEvent;
  const uint8_t* src = event->devEventData != nullptr ? event->devEventData : event->devEmbeddedData.bVal;
  r.payload.assign(src, src + event->devEventLen);
  std::function<void(const flstest::Raised&)> hook;
  {
    std::lock_guard<std::recursive_mutex> l(S().lock);
    S().raised.push_back(r);
    hook = S().hook;
  }
  if (hook) hook(r);
  return 0;
}

woboDevID woboGetCoreICUID(woboUInt core) { return static_cast<woboDevID>(core == 0 ? 1 : 0); }
void woboEnterGlobalUninterruptibleSection() {}
void woboLeaveGlobalUninterruptibleSection() {}
void woboEnterUninterruptibleSection() { ++flstest::coreSection; }
void woboLeaveUninterruptibleSection() { --flstest::coreSection; }
woboErrType woboSpawnThread(woboThreadFunc) { return 0; }
woboBoolean woboIsAppThread() { return 1; }
woboBoolean woboIsAppFinished() { return 0; }
}
