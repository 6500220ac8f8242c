/*
 * Calls made by the driver arrive at the extern "C" functions, which append them as records to one
 * process-wide state; tests read that state back as copies, so an append on another thread cannot
 * disturb a test's loop. Device texts, raised events, spawning and yielding belong to fakevm, and
 * those functions only forward there. Clear and SetRecording therefore act on both stores. A test
 * normally starts the devices, clears, exercises the driver and then filters the records by name.
 */
#include "CanFakes.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "Dem_Types.h"
#include "woboVM.h"

namespace canfake {
namespace {

struct State {
  std::recursive_mutex lock;
  std::vector<Call> calls;
  std::vector<std::string> errors;
  std::function<void(PduIdType)> txHook;
  std::atomic<bool> recording{true};
  std::atomic<uint64_t> rxIndications{0};
};

// Created on first use: the driver may report during static construction.
State& S() {
  // Never deleted, so calls that still arrive during static destruction find a live state.
  static State* s = new State;
  return *s;
}

// The driver's worker and its callers exclude each other through the global
// section, as with the library.
struct SectionLocks {
  SectionLocks() { fakevm::SetGlobalSectionLock(true); }
};
// The priority makes this run before static objects of default priority in other source files, so
// the lock setting is in place when their constructors run.
__attribute__((init_priority(102))) SectionLocks g_sectionLocks;

void Record(Call c) {
  // Tested before the mutex is taken, so a switched-off recording costs one atomic load and no
  // contention.
  if (!S().recording.load()) return;
  std::lock_guard<std::recursive_mutex> l(S().lock);
  S().calls.push_back(std::move(c));
}

std::string TextOf(const std::string& name, std::string fakevm::Device::*text) {
  // The member pointer selects which text is read; an unknown name gives an empty string, not a
  // failure.
  const fakevm::Device* d = fakevm::Find(name);
  return d != nullptr ? d->*text : std::string();
}

}  // namespace

woboDevID IdOf(const std::string& name) { return fakevm::IdOf(name); }
std::string ActionsText(const std::string& name) { return TextOf(name, &fakevm::Device::actions); }
std::string EventsText(const std::string& name) { return TextOf(name, &fakevm::Device::events); }
std::string InfoText(const std::string& name) { return TextOf(name, &fakevm::Device::info); }

void StartDevices() {
  const std::size_t n = fakevm::DeviceCount();
  // Device ids are taken to be consecutive from 2: three devices get the action as 2, 3 and 4.
  // Results are ignored.
  for (std::size_t i = 0; i < n; ++i) (void)fakevm::Control(static_cast<woboDevID>(i + 2), WOBO_CONTROL_START);
}

std::vector<Raised> RaisedOf(woboDevID dev, woboEventID event) { return fakevm::RaisedOf(dev, event); }

std::vector<Call> Calls(const std::string& what) {
  std::lock_guard<std::recursive_mutex> l(S().lock);
  std::vector<Call> out;
  for (auto& c : S().calls) {
    // An empty name selects all records, in the order they were appended.
    if (what.empty() || c.what == what) out.push_back(c);
  }
  return out;
}

void Clear() {
  // The count of receive indications, the hooks and the recording switch survive a clear, so tests
  // compare or reset those themselves.
  fakevm::ClearRecords();
  std::lock_guard<std::recursive_mutex> l(S().lock);
  S().calls.clear();
  S().errors.clear();
}

woboErrType Action(woboDevID dev, woboActionID id, const void* payload, std::size_t len) {
  return fakevm::ToolAction(dev, id, payload, len);
}

woboErrType Poll(woboDevID dev, woboEventID id, std::vector<uint8_t>& out) {
  return fakevm::ToolPoll(dev, id, nullptr, 0, out);
}

void SetSpawnMode(int mode) {
  // Values other than 1 and 2 fall back to recording only.
  fakevm::SetSpawnMode(mode == 2 ? fakevm::Spawn::kFail : mode == 1 ? fakevm::Spawn::kRun : fakevm::Spawn::kRecord);
}
unsigned SpawnCount() { return fakevm::SpawnCount(); }
void SetAppFinished(bool on) { fakevm::SetAppFinished(on); }
void SetYieldHook(std::function<void()> hook) { fakevm::SetYieldHook(std::move(hook)); }
void SetTxConfirmationHook(std::function<void(PduIdType)> hook) { S().txHook = std::move(hook); }

void SetRaiseHook(void (*hook)(woboDevID, woboEventID)) {
  if (hook == nullptr) {
    fakevm::SetRaiseHook(nullptr);
  } else {
    // Null is handled apart because a lambda around a null pointer would still count as a set hook
    // and crash when called.
    fakevm::SetRaiseHook([hook](const Raised& r) { hook(r.dev, r.event); });
  }
}

void SetRecording(bool on) {
  S().recording.store(on);
  fakevm::SetRecording(on);
}
uint64_t RxIndications() { return S().rxIndications.load(); }

std::vector<std::string> Errors() {
  std::lock_guard<std::recursive_mutex> l(S().lock);
  return S().errors;
}

}  // namespace canfake

using canfake::S;

extern "C" {

Std_ReturnType Det_ReportError(uint16 ModuleId, uint8 InstanceId, uint8 ApiId, uint8 ErrorId) {
  // The fields a to d hold module, instance, service and error: a Can_Write before initialisation
  // gives a = 80, c = 6 and d = CAN_E_UNINIT.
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
  // Text beyond 255 characters is cut off; the tag is added afterwards and does not count towards
  // that. These lines are kept even while recording is off.
  std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  std::lock_guard<std::recursive_mutex> l(S().lock);
  S().errors.push_back(std::string(tag) + ": " + text);
}

void CanIf_RxIndication(Can_HwHandleType Hrh, Can_IdType CanId, uint8 CanDlc, const uint8* CanSduPtr) {
  // Counted ahead of the recording check, so benchmarks can count frames without storing them.
  S().rxIndications.fetch_add(1);
  if (!S().recording.load()) return;
  canfake::Call c{"Rx", Hrh, CanId, CanDlc, 0, {}};
  // At most 8 bytes are copied, whatever the DLC: a DLC of 12 is recorded as 12 with 8 data bytes.
  // A null pointer leaves the data empty.
  if (CanSduPtr != nullptr) c.data.assign(CanSduPtr, CanSduPtr + (CanDlc <= 8 ? CanDlc : 8));
  canfake::Record(std::move(c));
}

void CanIf_TxConfirmation(PduIdType CanTxPduId) {
  canfake::Record({"TxConf", CanTxPduId, 0, 0, 0, {}});
  // Runs after the record is stored and with the mutex released, so the hook may write the next
  // frame and cause further records. It runs with recording off too.
  if (S().txHook) S().txHook(CanTxPduId);
}

void CanIf_ControllerBusOff(uint8 Controller) { canfake::Record({"BusOff", Controller, 0, 0, 0, {}}); }

void CanIf_ControllerModeIndication(uint8 Controller, CanIf_ControllerModeType ControllerMode) {
  canfake::Record({"Mode", Controller, ControllerMode, 0, 0, {}});
}

}  // extern "C"
