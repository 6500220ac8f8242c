#include "CanFakes.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "Dem_Types.h"
#include "woboVM.h"

namespace canfake {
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
  std::vector<Call> calls;
  std::vector<std::string> errors;
  std::atomic<int> spawnMode{0};
  std::atomic<unsigned> spawns{0};
  std::atomic<bool> finished{false};
  std::function<void()> yieldHook;
  std::function<void(PduIdType)> txHook;
  std::atomic<void (*)(woboDevID, woboEventID)> raiseHook{nullptr};
  std::atomic<bool> recording{true};
  std::atomic<uint64_t> rxIndications{0};
};

// Created on first use: devices register during static construction.
State& S() {
  static State* s = new State;
  return *s;
}

// The global uninterruptible section.
std::recursive_mutex& Section() {
  static auto* m = new std::recursive_mutex;
  return *m;
}

void Record(Call c) {
  if (!S().recording.load()) return;
  std::lock_guard<std::recursive_mutex> l(S().lock);
  S().calls.push_back(std::move(c));
}

const Device* Find(const std::string& name) {
  std::lock_guard<std::recursive_mutex> l(S().lock);
  for (auto& d : S().devices) {
    if (d.name == name) return &d;
  }
  return nullptr;
}

}  // namespace

uint32_t Raised::U32(std::size_t offset) const {
  uint32_t v = 0;
  if (offset + 4 <= payload.size()) std::memcpy(&v, payload.data() + offset, 4);
  return v;
}

woboDevID IdOf(const std::string& name) {
  std::lock_guard<std::recursive_mutex> l(S().lock);
  for (std::size_t i = 0; i < S().devices.size(); ++i) {
    if (S().devices[i].name == name) return static_cast<woboDevID>(i + 2);
  }
  return 0xFFFF;
}

std::string ActionsText(const std::string& name) { return Find(name) ? Find(name)->actions : ""; }
std::string EventsText(const std::string& name) { return Find(name) ? Find(name)->events : ""; }
std::string InfoText(const std::string& name) { return Find(name) ? Find(name)->info : ""; }

void StartDevices() {
  std::size_t n;
  {
    std::lock_guard<std::recursive_mutex> l(S().lock);
    n = S().devices.size();
  }
  for (std::size_t i = 0; i < n; ++i) {
    woboControlPayload c{};
    c.command = WOBO_CONTROL_START;
    woboAction a{};
    a.devID = static_cast<woboDevID>(i + 2);
    a.devActionLen = sizeof c;
    a.devActionData = reinterpret_cast<woboByte*>(&c);
    (void)woboSendAction(a.devID, &a);
  }
}

std::vector<Raised> RaisedOf(woboDevID dev, woboEventID event) {
  std::lock_guard<std::recursive_mutex> l(S().lock);
  std::vector<Raised> out;
  for (auto& r : S().raised) {
    if (r.dev == dev && r.event == event) out.push_back(r);
  }
  return out;
}

std::vector<Call> Calls(const std::string& what) {
  std::lock_guard<std::recursive_mutex> l(S().lock);
  std::vector<Call> out;
  for (auto& c : S().calls) {
    if (what.empty() || c.what == what) out.push_back(c);
  }
  return out;
}

void Clear() {
  std::lock_guard<std::recursive_mutex> l(S().lock);
  S().raised.clear();
  S().calls.clear();
  S().errors.clear();
}

woboErrType Action(woboDevID dev, woboActionID id, const void* payload, std::size_t len) {
  std::vector<uint8_t> copy(static_cast<const uint8_t*>(payload), static_cast<const uint8_t*>(payload) + len);
  woboAction a{};
  a.devID = dev;
  a.devAction = id;
  a.devActionLen = static_cast<woboDataLen>(len);
  a.devActionData = copy.empty() ? nullptr : copy.data();
  if (len <= 16 && len != 0) std::memcpy(a.devEmbeddedData.bVal, copy.data(), len);
  return woboSendAction(dev, &a);
}

woboErrType Poll(woboDevID dev, woboEventID id, std::vector<uint8_t>& out) {
  woboEvent e{};
  e.devID = dev;
  e.devEvent = id;
  const woboErrType r = woboGetState(dev, &e);
  const uint8_t* src = e.devEventData != nullptr ? e.devEventData : e.devEmbeddedData.bVal;
  out.assign(src, src + e.devEventLen);
  return r;
}

void SetSpawnMode(int mode) { S().spawnMode.store(mode); }
unsigned SpawnCount() { return S().spawns.load(); }
void SetAppFinished(bool on) { S().finished.store(on); }
void SetYieldHook(std::function<void()> hook) { S().yieldHook = std::move(hook); }
void SetTxConfirmationHook(std::function<void(PduIdType)> hook) { S().txHook = std::move(hook); }
void SetRaiseHook(void (*hook)(woboDevID, woboEventID)) { S().raiseHook.store(hook); }
void SetRecording(bool on) { S().recording.store(on); }
uint64_t RxIndications() { return S().rxIndications.load(); }

std::vector<std::string> Errors() {
  std::lock_guard<std::recursive_mutex> l(S().lock);
  return S().errors;
}

}  // namespace canfake

using canfake::S;

woboDevID Os_ICUForCore[1] = {1};

extern "C" {

void woboLoadVM() {}

woboDevID woboRegisterVirtualDevice(woboTextPtr name, woboTextPtr info, woboTextPtr events, woboTextPtr actions,
                                    woboActionCallback onAction, woboStateCallback onState, void* tag) {
  std::lock_guard<std::recursive_mutex> l(S().lock);
  S().devices.push_back({name, info, events, actions, onAction, onState, tag});
  return static_cast<woboDevID>(S().devices.size() + 1);
}

woboErrType woboSendAction(woboDevID dev, woboAction* action) {
  canfake::Device d;
  {
    std::lock_guard<std::recursive_mutex> l(S().lock);
    if (dev < 2 || dev - 2u >= S().devices.size()) return WOBO_E_NO_HANDLER;
    d = S().devices[dev - 2u];
  }
  return d.onAction(d.tag, action);
}

woboErrType woboGetState(woboDevID dev, woboEvent* event) {
  canfake::Device d;
  {
    std::lock_guard<std::recursive_mutex> l(S().lock);
    if (dev < 2 || dev - 2u >= S().devices.size()) return WOBO_E_NO_HANDLER;
    d = S().devices[dev - 2u];
  }
  return d.onState(d.tag, event);
}

woboErrType woboRaiseEvent(woboDevID dev, woboEvent* event) {
  if (auto hook = S().raiseHook.load()) hook(dev, event->devEvent);
  if (!S().recording.load()) return 0;
  canfake::Raised r;
  r.dev = dev;
  r.event = event->devEvent;
  const uint8_t* src = event->devEventData != nullptr ? event->devEventData : event->devEmbeddedData.bVal;
  r.payload.assign(src, src + event->devEventLen);
  std::lock_guard<std::recursive_mutex> l(S().lock);
  S().raised.push_back(std::move(r));
  return 0;
}

woboDevID woboGetCoreICUID(woboUInt core) { return static_cast<woboDevID>(core == 0 ? 1 : 0); }
void woboEnterGlobalUninterruptibleSection() { canfake::Section().lock(); }
void woboLeaveGlobalUninterruptibleSection() { canfake::Section().unlock(); }
void woboEnterUninterruptibleSection() {}
void woboLeaveUninterruptibleSection() {}

woboErrType woboSpawnThread(woboThreadFunc func) {
  const int mode = S().spawnMode.load();
  if (mode == 2) return 3;
  S().spawns.fetch_add(1);
  if (mode == 1) std::thread(func).detach();
  return 0;
}

woboBoolean woboIsAppFinished() { return S().finished.load() ? 1 : 0; }

void woboYield(wobomillisecond) {
  if (S().yieldHook) {
    S().yieldHook();
  } else {
    std::this_thread::yield();
  }
}

Std_ReturnType Det_ReportError(uint16 ModuleId, uint8 InstanceId, uint8 ApiId, uint8 ErrorId) {
  canfake::Record({"Det", ModuleId, InstanceId, ApiId, ErrorId, {}});
  return E_OK;
}

void Dem_ReportErrorStatus(Dem_EventIdType EventId, Dem_EventStatusType EventStatus) {
  canfake::Record({"Dem", EventId, EventStatus, 0, 0, {}});
}

void mcal_error(const char* tag, const char* format, ...) {
  char text[256];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  std::lock_guard<std::recursive_mutex> l(S().lock);
  S().errors.push_back(std::string(tag) + ": " + text);
}

void CanIf_RxIndication(Can_HwHandleType Hrh, Can_IdType CanId, uint8 CanDlc, const uint8* CanSduPtr) {
  S().rxIndications.fetch_add(1);
  if (!S().recording.load()) return;
  canfake::Call c{"Rx", Hrh, CanId, CanDlc, 0, {}};
  if (CanSduPtr != nullptr) c.data.assign(CanSduPtr, CanSduPtr + (CanDlc <= 8 ? CanDlc : 8));
  canfake::Record(std::move(c));
}

void CanIf_TxConfirmation(PduIdType CanTxPduId) {
  canfake::Record({"TxConf", CanTxPduId, 0, 0, 0, {}});
  if (S().txHook) S().txHook(CanTxPduId);
}

void CanIf_ControllerBusOff(uint8 Controller) { canfake::Record({"BusOff", Controller, 0, 0, 0, {}}); }

void CanIf_ControllerModeIndication(uint8 Controller, CanIf_ControllerModeType ControllerMode) {
  canfake::Record({"Mode", Controller, ControllerMode, 0, 0, {}});
}

}  // extern "C"
