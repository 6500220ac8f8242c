/*
 * Takes the driver's outgoing C calls, turns each into a Call record or a logger line in one
 * process-wide state, and gives the tests copies of it. The lists are touched only under one lock,
 * so another thread can report while a test reads. Switching recording off stops the Call records
 * here and is passed on to the shared virtual-machine fake; logger lines and the receive count go
 * on. The device helpers look a device up by name and forward to that fake.
 */
#include "EthFakes.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "Dem_Types.h"
#include "EthIf.h"

namespace ethfake {
namespace {

struct State {
  std::recursive_mutex lock;
  std::vector<Call> calls;
  std::vector<std::string> logged;
  std::atomic<bool> recording{true};
  std::atomic<uint64_t> rxIndications{0};
};

// The state is allocated once and never freed, so a thread or static destructor that still reports
// at process exit finds a valid lock.
State& S() {
  static State* s = new State;
  return *s;
}

struct SectionLocks {
  SectionLocks() { fakevm::SetGlobalSectionLock(true); }
};
// Priority 102 runs this constructor before static objects without a priority, in other source
// files too, so the global section is already a real lock when their constructors run.
__attribute__((init_priority(102))) SectionLocks g_sectionLocks;

void Record(Call c) {
  if (!S().recording.load()) return;
  std::lock_guard<std::recursive_mutex> l(S().lock);
  S().calls.push_back(std::move(c));
}

void Log(const char* tag, const char* format, va_list ap) {
  char text[1024];
  // Longer texts are cut to 1023 characters and still terminated.
  std::vsnprintf(text, sizeof text, format, ap);
  std::lock_guard<std::recursive_mutex> l(S().lock);
  S().logged.push_back(std::string(tag) + ": " + text);
}

}  // namespace

void SetRecording(bool on) {
  S().recording.store(on);
  fakevm::SetRecording(on);
}

uint64_t RxIndications() { return S().rxIndications.load(std::memory_order_acquire); }

std::vector<Call> Calls(const std::string& what) {
  std::lock_guard<std::recursive_mutex> l(S().lock);
  std::vector<Call> out;
  for (auto& c : S().calls) {
    if (what.empty() || c.what == what) out.push_back(c);
  }
  return out;
}

std::vector<std::string> Logged() {
  std::lock_guard<std::recursive_mutex> l(S().lock);
  return S().logged;
}

// Logger lines and the receive count stay; a test interested in new ones has to compare with an
// earlier reading.
void Clear() {
  fakevm::ClearRecords();
  std::lock_guard<std::recursive_mutex> l(S().lock);
  S().calls.clear();
}

void StartDevices() {
  const std::size_t n = fakevm::DeviceCount();
  // Device ids are taken as consecutive from 2, so index 0 is device 2.
  for (std::size_t i = 0; i < n; ++i) (void)fakevm::Control(static_cast<woboDevID>(i + 2), WOBO_CONTROL_START);
}

woboErrType Act(const std::string& device, woboActionID id, const Payload& p) {
  return fakevm::ToolAction(fakevm::IdOf(device), id, p.Get().data(), p.Get().size());
}

std::vector<fakevm::Raised> RaisedOf(const std::string& device, woboEventID event) {
  return fakevm::RaisedOf(fakevm::IdOf(device), event);
}

}  // namespace ethfake

extern "C" {

Std_ReturnType Det_ReportError(uint16 ModuleId, uint8 InstanceId, uint8 ApiId, uint8 ErrorId) {
  ethfake::Record({"Det", ModuleId, InstanceId, ApiId, ErrorId, {}, {}});
  return E_OK;
}

void Dem_ReportErrorStatus(Dem_EventIdType EventId, Dem_EventStatusType EventStatus) {
  ethfake::Record({"Dem", EventId, EventStatus, 0, 0, {}, {}});
}

void mcal_error(const char* tag, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  ethfake::Log(tag, format, ap);
  va_end(ap);
}

void mcal_printf(const char* tag, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  ethfake::Log(tag, format, ap);
  va_end(ap);
}

void mcal_warn(const char* tag, const char* message) {
  std::lock_guard<std::recursive_mutex> l(ethfake::S().lock);
  ethfake::S().logged.push_back(std::string(tag) + ": " + message);
}

void EthIf_RxIndication(uint8 CtrlIdx, Eth_FrameType FrameType, boolean IsBroadcast, uint8* PhysAddrPtr,
                        uint8* DataPtr, uint16 LenByte) {
  // Counted before the recording check, so it rises with recording off as well. The record follows
  // later: another thread that sees the new count may not find the entry in Calls() yet.
  ethfake::S().rxIndications.fetch_add(1, std::memory_order_release);
  if (!ethfake::S().recording.load()) return;
  ethfake::Call c{"Rx", CtrlIdx, FrameType, IsBroadcast, LenByte, {}, {}};
  if (PhysAddrPtr != nullptr) c.addr.assign(PhysAddrPtr, PhysAddrPtr + 6);
  // Address and payload are copied, so the record does not depend on the driver's buffer after the
  // return.
  if (DataPtr != nullptr) c.data.assign(DataPtr, DataPtr + LenByte);
  ethfake::Record(std::move(c));
}

void EthIf_CtrlModeIndication(uint8 CtrlIdx, Eth_ModeType CtrlMode) {
  ethfake::Record({"Mode", CtrlIdx, CtrlMode, 0, 0, {}, {}});
}

}  // extern "C"
